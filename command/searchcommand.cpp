#include "searchcommand.h"

#include "commanddialogs.h"
#include "commandprogress.h"
#include "dataset.h"
#include "placement.h"
#include "projectplaces.h"
#include "projectunits.h"
#include "routedirections.h"
#include "routestreets.h"
#include "searchmessages.h"
#include "searchrules.h"
#include "transaction.h"
#include "wavesearch.h"

#include <QElapsedTimer>

namespace {

// "P3（甲路/乙路）", or the code alone when the point has no name of its own.
QString pointText(const QString& code, const RouteStreets& streets) {
    const QString name = streets.points.value(code).name;
    return name.isEmpty() || name == code ? code : code + QStringLiteral("（") + name + u'）';
}

// The route told street by street, from its points' places, its edges' street names and bends.
// Hand-entered lengths are the file's times the project's factor; computed ones are distances on
// the canvas, where a road network has a pixel a metre (a wide one a pixel ten or more metres).
QStringList directionsOf(Database& db, ProjectId project, LengthMode mode,
                         const RouteReport& route) {
    const RouteStreets streets = readRouteStreets(db, project, route.points, route.edges);
    // A point or edge gone since the route was read (another program's edit) leaves the route
    // told by its points alone rather than by places it no longer has.
    for (const QString& code : route.points)
        if (!streets.points.contains(code))
            return {};
    for (const QString& code : route.edges)
        if (!streets.edges.contains(code))
            return {};
    DirectionsRoute walked;
    walked.from = pointText(route.points.first(), streets);
    walked.to = pointText(route.points.last(), streets);
    walked.factor = mode == LengthMode::HandEntered
                        ? lengthFactorOf(db, project)
                        : Placement::fromText(placeOf(db, project)).scale();
    for (const QString& code : route.points)
        walked.points.push_back(QPointF(streets.points.value(code).place));
    for (qsizetype i = 0; i < route.edges.size(); ++i) {
        const StreetEdge edge = streets.edges.value(route.edges[i]);
        walked.edges.push_back(
            {route.lengths.value(i), edge.street, edge.bends, edge.pcode1 != route.points[i]});
    }
    return directionLines(walked);
}

} // namespace

SearchCommand::SearchCommand(Database& db, CommandDialogs& dialogs, ProgressFactory& progress)
    : m_db(db), m_dialogs(dialogs), m_progress(progress) {}

SearchOutcome SearchCommand::run(ProjectId project, SearchAlgorithm algorithm, LengthMode mode,
                                 const SearchSteps& steps) {
    if (algorithm == SearchAlgorithm::Wave)
        return wave(project, mode, steps);
    return inMemory(project, algorithm, mode, steps);
}

void SearchCommand::say(SearchOutcome& outcome, const QString& text) {
    outcome.shown = text;
    m_dialogs.message(text);
}

SearchOutcome& SearchCommand::end(SearchOutcome& outcome, SearchOutcome::Result result,
                                  const QString& text) {
    outcome.result = result;
    say(outcome, text);
    return outcome;
}

bool SearchCommand::findEnds(SearchEnds& ends, SearchOutcome& outcome) {
    if (!ends.findBegin()) {
        end(outcome, SearchOutcome::Result::NoStart, SearchMessages::noStart());
        return false;
    }
    outcome.beginCode = ends.beginCode();
    if (!ends.findEnd()) {
        end(outcome, SearchOutcome::Result::NoEnd, SearchMessages::noEnd());
        return false;
    }
    outcome.endCode = ends.endCode();
    return true;
}

void SearchCommand::report(ProjectId project, LengthMode mode, SearchOutcome& outcome,
                           const SearchSteps& steps, const QString& note) {
    outcome.result = SearchOutcome::Result::Found;
    // On a road network the route is also told street by street; a drawn graph keeps its points.
    if (!outcome.route->points.isEmpty() && liesOnEarth(m_db, project))
        outcome.route->directions = directionsOf(m_db, project, mode, *outcome.route);
    if (steps.found)
        steps.found(outcome);
    say(outcome, SearchMessages::found());
    if (steps.marker)
        outcome.route->mark(*steps.marker);
    say(outcome, outcome.route->message() + note);
}

SearchOutcome SearchCommand::wave(ProjectId project, LengthMode mode, const SearchSteps& steps) {
    SearchOutcome outcome;
    WaveSearch search(m_db, project);
    if (!findEnds(search, outcome))
        return outcome;
    // Each stage is one transaction, committed before its message shows; a long one shows its
    // progress and may be stopped, which keeps what ran before.
    try {
        bool connected = false;
        {
            const std::unique_ptr<SearchProgress> progress = m_progress.searchProgress();
            search.setProgress(progress.get());
            connected = search.checkConnected();
            search.setProgress(nullptr);
        }
        if (!connected)
            return end(outcome, SearchOutcome::Result::NotConnected,
                       SearchMessages::notConnected());
        say(outcome, SearchMessages::connected());
        if (steps.beforeWave)
            steps.beforeWave();

        QElapsedTimer clock;
        {
            const std::unique_ptr<SearchProgress> progress = m_progress.searchProgress();
            search.setProgress(progress.get());
            search.setObserver(steps.observer);
            clock.start();
            outcome.route = search.findRoute(mode);
            search.setProgress(nullptr);
            search.setObserver(nullptr);
        }
        outcome.milliseconds = clock.elapsed();
    } catch (const SearchCancelled& cancelled) {
        search.setProgress(nullptr);
        search.setObserver(nullptr);
        return end(outcome, SearchOutcome::Result::Cancelled, cancelled.message());
    }
    outcome.settled = search.reachedPoints();
    if (!outcome.route)
        return end(outcome, SearchOutcome::Result::NoLength, SearchMessages::noLength());
    report(project, search.lengthMode(), outcome, steps,
           waveNegativeLengthNote(m_db, project, search.lengthMode()));
    return outcome;
}

SearchOutcome SearchCommand::inMemory(ProjectId project, SearchAlgorithm algorithm, LengthMode mode,
                                      const SearchSteps& steps) {
    SearchOutcome outcome;
    auto search = std::make_shared<MemorySearch>(m_db, project, algorithm);
    if (!findEnds(*search, outcome))
        return outcome;

    switch (search->run(mode)) {
    case MemorySearch::Outcome::Refused:
        return end(outcome, SearchOutcome::Result::Refused, search->refusal());
    case MemorySearch::Outcome::NotConnected:
        return end(outcome, SearchOutcome::Result::NotConnected, SearchMessages::notConnected());
    case MemorySearch::Outcome::NoLength:
        say(outcome, SearchMessages::connected());
        return end(outcome, SearchOutcome::Result::NoLength, SearchMessages::noLength());
    case MemorySearch::Outcome::Found:
        break;
    }
    say(outcome, SearchMessages::connected());
    // The route is stored and read back together, before any message, so another program's
    // search meanwhile cannot change what is reported.
    {
        Transaction transaction(m_db, OnError::KeepWhatRan);
        search->writeRoute();
        DataSet query(m_db);
        outcome.route = ReadRoute(query, project, outcome.endCode, search->lengthMode());
        transaction.commit();
    }
    outcome.milliseconds = search->milliseconds();
    outcome.settled = search->settled();
    outcome.memory = search;
    report(project, search->lengthMode(), outcome, steps,
           QStringLiteral("\n\r") + search->summary());
    return outcome;
}
