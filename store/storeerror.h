#pragma once

#include "commanderror.h"

#include <QSqlError>
#include <QString>

// The store's error: every failed open, statement or check of the store ends in it.
class StoreError : public CommandError {
public:
    using CommandError::CommandError;
};

// The engine's own words for a failed statement, or the driver's when the engine gave none.
inline QString sqlErrorText(const QSqlError& error) {
    const QString engine = error.databaseText().trimmed();
    return engine.isEmpty() ? error.text().trimmed() : engine;
}
