#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/om_api/item.h"

namespace neska::bench {

// Smoke mode (NESKA_BENCH_SMOKE=1, as scripts/test runs every benchmark): small data and one
// iteration of each benchmark, so that one that no longer runs is seen at once. Its figures mean
// nothing.
bool smoke();

// The size of a benchmark's data: full when run by hand, small in smoke mode.
template <typename T>
T sized(T full, T small) {
    return smoke() ? small : full;
}

// For BENCHMARK(...)->Apply(...): that many iterations, or at least that many seconds, when run by
// hand; one iteration in smoke mode.
template <int64_t N>
void iterations(benchmark::internal::Benchmark* b) {
    b->Iterations(smoke() ? 1 : N);
}
template <int Seconds>
void minSeconds(benchmark::internal::Benchmark* b) {
    if (smoke())
        b->Iterations(1);
    else
        b->MinTime(Seconds);
}

// A sandbox like the tests': documents, configuration and working folder in a temporary folder,
// removed again by runBenchmarks. The start-up hooks are installed, as in the program.
std::filesystem::path makeSandbox();

// Opens (creating it when new, with its start data) a company folder of the sandbox as a local-only folder;
// exits on failure.
void openFolder(const std::string& name);

// A step of a benchmark's fixture: exits with status 1, the error on stderr, when it failed, so that
// no benchmark runs on data that is not there.
void check(const std::string& error, const char* what);

// A code made of the prefix and the number in that many digits ("IT0000042").
std::string code(const char* prefix, int number, int digits = 7);

// Items "IT000000".. of that many, counted in stock (stock method 1), made once per count and width.
const std::vector<Item>& stockedItems(int count, int digits = 6);

// The benchmark main: the sandbox, the benchmarks given on the command line, then afterwards()
// (for figures printed at the end), and the sandbox removed. Answers 1 when a benchmark reported
// an error (SkipWithError), each named on stderr; in smoke mode every benchmark runs once.
int runBenchmarks(int argc, char** argv, const std::function<void()>& afterwards = {});

}  // namespace neska::bench
