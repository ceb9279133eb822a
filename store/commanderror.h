#pragma once

#include <QString>
#include <stdexcept>

// The error that ends a command: its text is what the user is shown. Every error type of the
// program derives from it, so the one guard around each command (and each editor slot) catches
// them all and no exception crosses the event loop.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
