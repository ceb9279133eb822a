#pragma once

class Database;

// What an error that leaves a transaction's scope does with the statements that ran in it.
enum class OnError {
    UndoAll,     // all or nothing: the statements are undone
    KeepWhatRan, // a command's statements: those that completed keep their effect
};

// Wraps statements in one transaction of the store, ended by commit() or, when an error leaves
// the scope early, by the destructor as `onError` says. Inside another transaction of the same
// store it is a savepoint of it, so a routine that is a command of its own (the computed lengths)
// is also a part of a larger one (the search); what it keeps is then kept or undone with the
// enclosing one. The outermost one takes the store's write lock at once, waiting for another
// program as any statement does.
//
// Never keep one open across a modal message: commit first.
class Transaction {
public:
    explicit Transaction(Database& db, OnError onError = OnError::UndoAll); // throws StoreError
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Ends the transaction, keeping every statement's effect. Throws StoreError when the store
    // cannot commit; the transaction is then ended without its changes.
    void commit();

private:
    Database& m_db;
    OnError m_onError;
    bool m_done = false;
};
