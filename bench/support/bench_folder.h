#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "om_api/item.h"

namespace neska::bench {

// A sandbox like the tests': documents, configuration and working folder in a temporary folder,
// removed again by runBenchmarks. The start-up hooks are installed, as in the program.
std::filesystem::path makeSandbox();

// Opens (creating it when new, with its start data) a company folder of the sandbox as a local-only folder;
// exits on failure.
void openFolder(const std::string& name);

// A code made of the prefix and the number in that many digits ("IT0000042").
std::string code(const char* prefix, int number, int digits = 7);

// Items "IT000000".. of that many, counted in stock (stock method 1), made once per count and width.
const std::vector<Item>& stockedItems(int count, int digits = 6);

// The benchmark main: the sandbox, the benchmarks given on the command line, then afterwards()
// (for figures printed at the end), and the sandbox removed.
int runBenchmarks(int argc, char** argv, const std::function<void()>& afterwards = {});

}  // namespace neska::bench
