/*
 * Times one WaveSearch on the user project with a single clock, which starts before the search
 * object is built, so its construction counts towards `connected`.
 */
#include "wavetiming.h"

#include "routereport.h"
#include "storeerror.h"
#include "wavesearch.h"

#include <QElapsedTimer>
#include <optional>

qint64 timedWaveSearch(Database& db, LengthMode mode, WavePhases& phases) {
    QElapsedTimer clock;
    clock.start();
    // Time since the start, not since the last call; the route phase therefore subtracts
    // `connected`.
    auto lap = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    WaveSearch wave(db, ProjectId::User);
    if (!wave.findBegin() || !wave.findEnd() || !wave.checkConnected())
        throw StoreError(QStringLiteral("no route"));
    phases.connected = lap();
    const std::optional<RouteReport> report = wave.findRoute(mode);
    if (!report)
        throw StoreError(QStringLiteral("no route"));
    phases.route = lap() - phases.connected;
    phases.iterations = wave.iterations();
    phases.reached = wave.reachedPoints();
    return report->total;
}
