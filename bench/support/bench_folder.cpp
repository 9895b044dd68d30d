#include "support/bench_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "app/wiring/app_hooks.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/dao_client/local_db_only.h"
#include "store/services/sqlite_service.h"

namespace fs = std::filesystem;

namespace neska::bench {

bool smoke() {
    static const bool on = [] {
        const char* v = std::getenv("NESKA_BENCH_SMOKE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

namespace {

// Hands the runs on to the reporter that --benchmark_format chose, and keeps those that failed.
class FailureKeeper : public benchmark::BenchmarkReporter {
public:
    explicit FailureKeeper(benchmark::BenchmarkReporter& shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) failures.push_back(run.benchmark_name() + ": " + run.error_message);
        shown_.ReportRuns(runs);
    }
    void Finalize() override { shown_.Finalize(); }

    std::vector<std::string> failures;

private:
    benchmark::BenchmarkReporter& shown_;
};

}  // namespace

fs::path makeSandbox() {
    std::string tmpl = (fs::temp_directory_path() / "neska-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::exit(1);
    const fs::path root = tmpl;
    for (const char* sub : {"documents", "config", "work", "log"}) fs::create_directories(root / sub);
    setenv("NESKA_DOCUMENTS_DIR", (root / "documents").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs::current_path(root / "work");
    FileTools::setRootDir(std::nullopt);
    LogService::logPath = (root / "log").string() + "/";
    LogService::logLevelConsole = 5;  // errors only on the console
    AppHooks::install();
    return root;
}

void openFolder(const std::string& name) {
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = name;
    access.prefixId = "BE";
    SessionService::setCloudDbAccess(access);
    if (!SqliteService::open(name)) {
        std::fprintf(stderr, "cannot open %s: %s\n", name.c_str(), SqliteService::lastError.c_str());
        std::exit(1);
    }
    // A new folder gets its start data (journals, VAT codes, units...), as the program gives it.
    static std::set<std::string> started;
    if (!started.insert(name).second) return;
    if (std::string e = LocalDbOnly::initializeLocalDb(); !e.empty()) {
        std::fprintf(stderr, "cannot set up %s: %s\n", name.c_str(), e.c_str());
        std::exit(1);
    }
}

void check(const std::string& error, const char* what) {
    if (error.empty()) return;
    std::fprintf(stderr, "fixture: %s: %s\n", what, error.c_str());
    std::exit(1);
}

std::string code(const char* prefix, int number, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, digits, number);
    return buf;
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& afterwards) {
    const fs::path sandbox = makeSandbox();
    // In smoke mode each benchmark without a count of its own stops after its first iteration;
    // the command line can still say otherwise, as it comes after.
    std::vector<char*> args(argv, argv + argc);
    std::string once = "--benchmark_min_time=0";
    if (smoke()) args.insert(args.begin() + 1, once.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    FailureKeeper reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& failure : reporter.failures) std::fprintf(stderr, "failed: %s\n", failure.c_str());
    if (afterwards) afterwards();
    SqliteService::close();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(sandbox, ec);
    return reporter.failures.empty() ? 0 : 1;
}

const std::vector<Item>& stockedItems(int count, int digits) {
    // One list per shape: a later call with another count gets its own. Map nodes stay put, so
    // the references handed out stay valid.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<Item>> lists;
    std::lock_guard lock(mutex);
    auto [it, added] = lists.try_emplace({count, digits});
    if (added) {
        for (int i = 0; i < count; ++i) {
            Item item;
            item.itemId = code("IT", i, digits);
            item.stockMethod = 1;
            item.sysUId = "uid-" + item.itemId;
            it->second.push_back(std::move(item));
        }
    }
    return it->second;
}

}  // namespace neska::bench
