#pragma once

#include "projectid.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class Database;

// The rows of one table of a project, read a page at a time in id order, as the editor grids show
// them: each row holds the values of the columns asked for, NULL for a column the table lacks. The
// statement is prepared once and run for each page.
class RowPages {
public:
    // `columns` must include "id". Names are matched without regard to case.
    RowPages(Database& db, QString table, QStringList columns, int pageSize);
    ~RowPages();
    RowPages(const RowPages&) = delete;
    RowPages& operator=(const RowPages&) = delete;

    // The next page of project `project`: at most pageSize rows whose id is above `afterId`.
    // Throws StoreError.
    std::vector<QVariantList> next(ProjectId project, qint64 afterId);

private:
    Database& m_db;
    QString m_table;
    QStringList m_columns;
    int m_pageSize;
    std::unique_ptr<QSqlQuery> m_query;
};
