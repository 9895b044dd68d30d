#include "support/folder_test.h"

#include <fnmatch.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace neska::test {

namespace {

// Whether the name matches one of the patterns of a gtest filter (':' between them, '*' and '?').
bool matchesFilter(const std::string& filter, const std::string& name) {
    size_t start = 0;
    while (start <= filter.size()) {
        size_t end = filter.find(':', start);
        if (end == std::string::npos) end = filter.size();
        const std::string pattern = filter.substr(start, end - start);
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
        start = end + 1;
    }
    return false;
}

// On CTest's SQLite run, a test that reads the run's engine has its second run on the object
// database: its suite is among those that CTest runs there, which the file named by
// NESKA_TEST_ENGINE_SUITES lists (the program's gtest filter, found in the sources at configure
// time). A fixture that the search does not see, or one added since the last configure, fails here
// instead of losing that run unseen.
void checkSecondRun() {
    const char* file = std::getenv("NESKA_TEST_ENGINE_SUITES");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!file || !info) return;
    static std::atomic<const ::testing::TestInfo*> checked{nullptr};
    if (checked.exchange(info) == info) return;
    std::ifstream in(file);
    std::string filter((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!filter.empty() && (filter.back() == '\n' || filter.back() == ' ')) filter.pop_back();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (!matchesFilter(filter, name)) {
        ADD_FAILURE() << name << " reads the engine of its run, but its suite has no second run on the object "
                      << "database: configure the build folder again, or build the fixture on FolderTest";
    }
}

}  // namespace

Engine runEngine() {
    const char* name = std::getenv("NESKA_TEST_ENGINE");
    if (name && std::string_view(name) == "objectdb") return Engine::objectDb;
    checkSecondRun();
    return Engine::sqlite;
}

const char* engineName(Engine engine) { return engine == Engine::objectDb ? "objectdb" : "sqlite"; }

}  // namespace neska::test
