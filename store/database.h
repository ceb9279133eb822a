#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The program's one connection to the graph store, an SQLite file in the working directory.
//
// open() creates the file with its tables and the demonstration project when it is absent.
// An existing file that is not a valid store is never written to: open() reports it, and every
// later use tries to open it again and throws until it succeeds.
class Database {
public:
    static constexpr auto DefaultFileName = "lumbrel.mdb";

    explicit Database(QString fileName = QString::fromLatin1(DefaultFileName));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when absent) and checks the store. Throws StoreError on failure.
    void open();
    bool isOpen() const { return m_open; }
    const QString& fileName() const { return m_fileName; }

    // The open connection; tries to open first when it is not. Throws StoreError.
    QSqlDatabase connection();

    // Runs one statement that returns no rows, with positional bound values, and answers how many
    // rows it inserted, changed or deleted. Throws StoreError.
    int exec(const QString& sql, const QVariantList& values = {});

    // Creates a new store file with the tables and the demonstration project. Throws StoreError.
    static void create(const QString& fileName);

private:
    void close();

    QString m_fileName;
    QString m_connectionName;
    bool m_open = false;
};

// Wraps statements in one transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    QSqlDatabase m_connection;
    bool m_done = false;
};
