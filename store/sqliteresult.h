#pragma once

// The primary result codes of the SQLite engine that the store tells apart: the low byte of the
// extended code that the engine reports with a failed call.
namespace SqliteResult {

inline constexpr int Busy = 5;
inline constexpr int Locked = 6;
inline constexpr int ReadOnly = 8;
inline constexpr int IoError = 10;
inline constexpr int Corrupt = 11;
inline constexpr int Full = 13;
inline constexpr int CantOpen = 14;
inline constexpr int Protocol = 15;
inline constexpr int Constraint = 19;
inline constexpr int NotADatabase = 26;

// The primary code of an extended one.
constexpr int primary(int extended) {
    return extended & 0xff;
}

} // namespace SqliteResult
