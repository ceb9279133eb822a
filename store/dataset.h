#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class Database;

// One statement kept in its prepared form until a different text is asked for.
class PreparedStatement {
public:
    // Binds `values` by position and runs the statement (through Database::runStatement(), as
    // every statement); throws StoreError.
    QSqlQuery& run(Database& db, const QString& sql, const QVariantList& values);

private:
    std::unique_ptr<QSqlQuery> m_query;
    QString m_text;
};

// The rows of a statement that has run, each value as the engine gives it; the statement is
// finished.
std::vector<QVariantList> allRows(QSqlQuery& query);

// A query object on the store's connection, in the manner of a classic data set.
//
// open() runs a select with positional bound values and keeps a snapshot of its rows, which later
// statements do not change. The rows are walked with first() / next() / eof(). Fields are read by
// name without regard to case; NULL (or any field of an empty result) reads as "", 0 or false.
//
// append() or edit(), then setField() and post(), insert or change a row of the table named after
// the select's first "from". Moving to another row posts a pending change; close() drops it.
// execute() runs a statement that returns no rows. A statement run again with the same text reuses
// its prepared form, so a loop binds new values without preparing anew.
class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(Database& db);
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void open(const QString& sql, const QVariantList& values = {});
    void execute(const QString& sql, const QVariantList& values = {});
    void close();

    // The store this query object runs on.
    Database& database() const { return m_db; }
    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }

    void first();
    void next();
    bool eof() const;
    int recordCount() const;
    int recNo() const { return m_row; } // zero-based; equals recordCount() past the end

    bool hasField(const QString& field) const;
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    int integer(const QString& field) const;
    qint64 integer64(const QString& field) const;
    bool boolean(const QString& field) const;

    void append();
    void edit();
    void setField(const QString& field, const QVariant& value);
    void post();
    void cancel();

private:
    int columnIndex(const QString& field) const; // -1 when absent
    void postPending();

    Database& m_db;
    State m_state = State::Inactive;
    QString m_table;
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    std::vector<QVariantList> m_rows;
    int m_row = 0;
    QVariantList m_pending;  // the row being appended or edited
    std::vector<bool> m_set; // which pending fields were set

    PreparedStatement m_statement; // the last select or execute
    PreparedStatement m_writes;    // the last insert or update of a posted row
    PreparedStatement m_readBack;  // reads an inserted row back
};
