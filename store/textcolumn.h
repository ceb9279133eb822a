#pragma once

#include <QString>

// The width of the text columns of points and edges (codes, names, notes), in UTF-16 units.
inline constexpr int TextColumnLength = 50;

// `text` cut to at most `limit` UTF-16 units by whole characters: a character that would be
// split (the two halves of a surrogate pair) is left out whole, as is a first half that ends the
// text without its second.
QString fitTextColumn(const QString& text, int limit = TextColumnLength);
