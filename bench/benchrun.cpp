/*
 * Hands the command line to Google Benchmark and runs what is registered; a CommandError becomes a
 * logged message and exit code 1, with cleanup and Shutdown still following.
 */
#include "benchrun.h"

#include "commanderror.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

int runBenchmarks(int argc, char** argv, const std::function<void()>& cleanup) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int result = 0;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const CommandError& error) {
        qCritical("%s", qPrintable(error.message()));
        result = 1;
    }
    if (cleanup)
        cleanup();
    benchmark::Shutdown();
    return result;
}
