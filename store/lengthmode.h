#pragma once

#include <QString>

// Which of an edge's two lengths the searches and the drawing use: the one typed in by hand
// (`length`) or the one computed from the end points' coordinates (`lengthCal`).
enum class LengthMode { HandEntered, Computed };

// The edges' column holding the lengths of `mode`; the one place its spelling is chosen, so a
// statement that splices it in never splices text from elsewhere.
inline QString lengthColumn(LengthMode mode) {
    return mode == LengthMode::HandEntered ? QStringLiteral("length") : QStringLiteral("lengthCal");
}
