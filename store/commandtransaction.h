#pragma once

class Database;

// One command's statements as one transaction that keeps what ran, however the command ends.
//
// Unlike Transaction, which stores all or nothing, the statements that completed keep their
// effect also when an error ends the command: the transaction is committed when the command
// ends, by commit() or, when an error leaves the scope early, by the destructor. Inside another
// transaction of the same store it is a savepoint that joins the enclosing one, so a routine that
// is a command of its own (the computed lengths) is also part of a larger one (the search). The
// outermost one takes the store's write lock at once, waiting for another process as any
// statement does.
//
// Never keep one open across a modal message: commit first.
class CommandTransaction {
public:
    explicit CommandTransaction(Database& db); // throws StoreError
    ~CommandTransaction();
    CommandTransaction(const CommandTransaction&) = delete;
    CommandTransaction& operator=(const CommandTransaction&) = delete;

    // Ends the transaction, keeping every statement's effect. Throws StoreError when the store
    // cannot commit; the transaction is then ended without its changes.
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};
