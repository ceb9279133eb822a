/*
 * Reads a table page by page through one statement, prepared on the first call and run again with
 * the project and a new lower id for each page.
 */
#include "rowpages.h"

#include "database.h"
#include "enginestatements.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlRecord>

RowPages::RowPages(Database& db, QString table, QStringList columns, int pageSize)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)), m_pageSize(pageSize) {}

RowPages::~RowPages() = default;

std::vector<QVariantList> RowPages::next(ProjectId project, qint64 afterId) {
    if (!m_query) {
        m_query = std::make_unique<QSqlQuery>(
            m_db.prepared(m_db.statements().rowsAfter.arg(m_table).arg(m_pageSize)));
    }
    m_db.run(*m_query, {project.value(), afterId});

    const QSqlRecord record = m_query->record();
    std::vector<int> source;
    // Found by name, so the result's own column order does not matter; a missing column gives -1,
    // which becomes a null below.
    for (const QString& column : m_columns)
        source.push_back(record.indexOf(column));

    std::vector<QVariantList> rows;
    while (m_query->next()) {
        QVariantList row;
        row.reserve(m_columns.size());
        for (const int at : source)
            row << (at >= 0 ? m_query->value(at) : QVariant());
        rows.push_back(std::move(row));
    }
    // Ends the read but keeps the statement prepared for the next page.
    m_query->finish();
    return rows;
}
