#pragma once

#include "commanderror.h"

#include <QSqlError>
#include <QString>

// The store's error: every failed open, statement or check of the store ends in it.
class StoreError : public CommandError {
public:
    using CommandError::CommandError;
};

// What a failed statement means to the user: for the engine's common failures (the file in use
// by another program, read-only, the disk full, the file damaged, the file not to be opened) a
// Chinese sentence saying what happened and what to do, followed by the engine's own words;
// otherwise the engine's words alone (the driver's when the engine gave none).
QString sqlErrorText(const QSqlError& error);
