#pragma once

#include <functional>

// Runs the benchmarks registered, as Google Benchmark's own main does; an error of the program
// ends the run with its message. `cleanup` runs before the return, whatever happened, while the
// application object still lives.
int runBenchmarks(int argc, char** argv, const std::function<void()>& cleanup = {});
