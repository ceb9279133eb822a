#pragma once

#include "commanderror.h"

#include <QString>
#include <optional>

// A text that is not a whole number where one is needed, or another entry that cannot be taken.
class ConvertError : public CommandError {
public:
    using CommandError::CommandError;
};

// The text-to-integer conversion of the input dialogs: leading blanks and one sign are accepted,
// then decimal digits up to the end of the text, within the signed 32-bit range. Anything else
// (an empty text, a blank or letter after the digits, a value out of range) throws ConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

// The same conversion without the error: nothing when the text is not a whole number.
std::optional<int> tryStrToInt(const QString& text);
