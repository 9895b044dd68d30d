#include "support/bench_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "dao_client/local_db_only.h"
#include "services/base/file_tools.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/store/sqlite_service.h"
#include "wiring/app_hooks.h"

namespace fs = std::filesystem;

namespace neska::bench {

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

std::string code(const char* prefix, int number, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, digits, number);
    return buf;
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& afterwards) {
    const fs::path sandbox = makeSandbox();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterwards) afterwards();
    SqliteService::close();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(sandbox, ec);
    return 0;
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
