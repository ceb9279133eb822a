#pragma once

#include "transaction.h"

// A command's transaction: what ran keeps its effect however the command ends.
class CommandTransaction : public Transaction {
public:
    explicit CommandTransaction(Database& db) : Transaction(db, OnError::KeepWhatRan) {}
};
