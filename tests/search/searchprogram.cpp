// A second program on one store, for the tests of two programs at once: searches the user
// project of the store named on its command line with the wave, as the search command does, and
// tells on standard output what happened. At its first report of the wave it writes "searching"
// and waits for a line on standard input (or ten seconds) before it goes on, so that a test can
// act while it is mid-search. It ends with "route " or "error " and the report or the message,
// in Base64 (UTF-8).
#include "database.h"
#include "routereport.h"
#include "searchprogress.h"
#include "storeerror.h"
#include "wavesearch.h"

#include <QCoreApplication>
#include <cstdio>
#include <poll.h>

namespace {

void tell(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Waits for a line on standard input, or `ms` milliseconds.
void awaitLine(int ms) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, ms) > 0) {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return;
    }
}

struct Pausing final : SearchProgress {
    bool paused = false;
    bool reached(Phase phase, qint64) override {
        if (phase == Phase::Wave && !paused) {
            paused = true;
            tell("searching");
            awaitLine(10000);
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STORE\n", argv[0]);
        return 2;
    }
    try {
        Database db(QString::fromLocal8Bit(argv[1]));
        db.open();
        WaveSearch wave(db, ProjectId::User);
        if (!wave.findBegin() || !wave.findEnd() || !wave.checkConnected())
            throw CommandError(QStringLiteral("no search"));
        Pausing pausing;
        wave.setProgress(&pausing);
        const std::optional<RouteReport> report = wave.findRoute(LengthMode::HandEntered);
        tell("route " + (report ? report->message() : QString()).toUtf8().toBase64());
    } catch (const CommandError& error) {
        tell("error " + error.message().toUtf8().toBase64());
    }
    return 0;
}
