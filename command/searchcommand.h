#pragma once

#include "lengthmode.h"
#include "memorysearch.h"
#include "projectid.h"
#include "routereport.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CommandDialogs;
class Database;
class ProgressFactory;
class WaveObserver;

// What came of a search command.
struct SearchOutcome {
    enum class Result {
        NoStart,      // the project has no start point
        NoEnd,        // nor an end point
        NotConnected, // the end cannot be reached from the start
        NoLength,     // only edges without a length lead to the end
        Refused,      // the in-memory algorithm refused the project (a negative length, its size)
        Cancelled,    // the user stopped the connectivity check or the wave
        Found,        // the route is in `route`
    };
    Result result = Result::NoStart;
    QString beginCode; // the ends found, each as soon as it was found
    QString endCode;
    std::optional<RouteReport> route;
    QString shown;           // the last message the command showed
    qint64 milliseconds = 0; // how long the search itself ran
    qint64 settled = 0;      // the points it reached or settled
    // The in-memory search that found the route, for its matrix of all pairs.
    std::shared_ptr<const MemorySearch> memory;
};

// What the caller does between the command's steps, each optional.
struct SearchSteps {
    // Where the route's edges are marked, between "OK" and the report. Not owned.
    RouteMarker* marker = nullptr;
    // Told of every stage and iteration of the wave. Not owned.
    WaveObserver* observer = nullptr;
    // After the message that start and end are connected, before the wave runs.
    std::function<void()> beforeWave;
    // When the route is found, before "OK" shows.
    std::function<void(const SearchOutcome&)> found;
};

// The search command "求最短路": the ends found, the connectivity checked under a progress, the
// route found by the wave in the store or an algorithm in memory, each step told through the
// dialogs with the same messages, then the route marked and reported. A stop by the user is told
// and answered Cancelled; any other error ends the command as an exception.
class SearchCommand {
public:
    SearchCommand(Database& db, CommandDialogs& dialogs, ProgressFactory& progress);

    SearchOutcome run(ProjectId project, SearchAlgorithm algorithm, LengthMode mode,
                      const SearchSteps& steps = {});

private:
    SearchOutcome wave(ProjectId project, LengthMode mode, const SearchSteps& steps);
    SearchOutcome inMemory(ProjectId project, SearchAlgorithm algorithm, LengthMode mode,
                           const SearchSteps& steps);
    // Finds the ends into `outcome`; false, told, when one is missing.
    bool findEnds(SearchEnds& ends, SearchOutcome& outcome);
    void say(SearchOutcome& outcome, const QString& text);
    SearchOutcome& end(SearchOutcome& outcome, SearchOutcome::Result result, const QString& text);
    // The route told street by street on a road network (its lengths of `mode`), "OK", the route
    // marked, then the total and the route followed by `note`.
    void report(ProjectId project, LengthMode mode, SearchOutcome& outcome,
                const SearchSteps& steps, const QString& note);

    Database& m_db;
    CommandDialogs& m_dialogs;
    ProgressFactory& m_progress;
};
