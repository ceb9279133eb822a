#include "transaction.h"

#include "database.h"
#include "storeerror.h"

Transaction::Transaction(Database& db, OnError onError) : m_db(db), m_onError(onError) {
    m_db.beginNested(onError);
}

Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        m_db.endNested(m_onError == OnError::KeepWhatRan);
    } catch (const StoreError&) {
        // The error that left the scope is the one the user is told; the level is closed all
        // the same.
    }
}

void Transaction::commit() {
    m_done = true;
    m_db.endNested(true);
}
