#pragma once

#include <QtGlobal>
#include <functional>

// Told how much of a long piece of work is done, of how much; answers false when the user asks to
// stop it (a call may come every few thousand rows, or every round of a layout).
using CountedProgress = std::function<bool(qint64 done, qint64 total)>;

// Asked now and then while one long statement runs; answers false when the user asks to stop it.
using StillWanted = std::function<bool()>;
