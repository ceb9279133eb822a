#include "commandtransaction.h"

#include "database.h"
#include "storeerror.h"

CommandTransaction::CommandTransaction(Database& db) : m_db(db) {
    m_db.beginNested();
}

CommandTransaction::~CommandTransaction() {
    if (m_done)
        return;
    try {
        m_db.endNested(true);
    } catch (const StoreError&) {
        // The error that left the command is the one shown; the level is closed all the same.
    }
}

void CommandTransaction::commit() {
    m_done = true;
    m_db.endNested(true);
}
