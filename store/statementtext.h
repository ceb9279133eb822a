#pragma once

#include <QByteArray>
#include <QString>

// `sql` with its `?` marks numbered as the server's parameters ($1, $2, ...); marks inside
// quoted texts and names, comments and dollar-quoted bodies are left alone.
QByteArray numberedParameters(const QString& sql);
