#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// The one error type of the store: every failed open, statement or check ends in it.
// The text is what the user is shown.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The engine's own words for a failed statement, or the driver's when the engine gave none.
inline QString sqlErrorText(const QSqlError& error) {
    const QString engine = error.databaseText().trimmed();
    return engine.isEmpty() ? error.text().trimmed() : engine;
}
