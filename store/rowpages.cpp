#include "rowpages.h"

#include "database.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlRecord>

RowPages::RowPages(Database& db, QString table, QStringList columns, int pageSize)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)), m_pageSize(pageSize) {}

RowPages::~RowPages() = default;

std::vector<QVariantList> RowPages::next(ProjectId project, qint64 afterId) {
    if (!m_query) {
        auto query = std::make_unique<QSqlQuery>(m_db.connection());
        query->setForwardOnly(true);
        // A server types the key after which to read as the column's, too narrow for the
        // smallest key there is, which begins the reading.
        const QString sql =
            m_db.spelled(QStringLiteral("select * from %1 where dprid=? and id>? order by id"
                                        " limit %2"),
                         QStringLiteral("select * from %1 where dprid=? and id>cast(? as bigint)"
                                        " order by id limit %2"))
                .arg(m_table)
                .arg(m_pageSize);
        if (!query->prepare(sql))
            throw StoreError(query->lastError());
        m_query = std::move(query);
    }
    m_query->bindValue(0, project.value());
    m_query->bindValue(1, afterId);
    if (!m_query->exec())
        throw StoreError(m_query->lastError());

    const QSqlRecord record = m_query->record();
    std::vector<int> source;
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
    m_query->finish();
    return rows;
}
