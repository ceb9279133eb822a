#pragma once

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
