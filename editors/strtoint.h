#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// A text that is not a whole number where one is needed. The text is what the user is shown.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The text-to-integer conversion of the input dialogs: leading blanks and one sign are accepted,
// then decimal digits up to the end of the text, within the signed 32-bit range. Anything else
// (an empty text, a blank or letter after the digits, a value out of range) throws ConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

// The same conversion without the error: nothing when the text is not a whole number.
std::optional<int> tryStrToInt(const QString& text);
