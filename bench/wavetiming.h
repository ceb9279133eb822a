#pragma once

#include "lengthmode.h"

#include <QtGlobal>

class Database;

// The wave iterations of a timed search and the wall time of its phases in milliseconds.
struct WavePhases {
    int iterations = 0;
    qint64 reached = 0;
    double connected = 0; // start and end look-ups, connectivity check
    double route = 0;     // reset, wave, route read back: findRoute
};

// The search as the command runs it on the user project, without a window or messages, its
// phases timed into `phases`. Returns the total; throws StoreError when there is no route.
qint64 timedWaveSearch(Database& db, LengthMode mode, WavePhases& phases);
