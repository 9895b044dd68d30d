// A writer killed by SIGKILL while it commits in a loop leaves, reopened, every record it
// reported committed, whole, nothing of an unfinished unit, and indexes that match the records.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Starts the helper in that mode; `in` reads what it prints.
pid_t start(const TempDir& dir, const char* mode, FILE*& in) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(NESKA_OBJECTDB_WRITER_CHILD, "objectdb_writer_child", dir.str().c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    in = fdopen(out[0], "r");
    return pid;
}

// Runs the writer until it has reported `reports` commits and a random moment more, kills it,
// and answers the last marker it reported.
int64_t runAndKill(const TempDir& dir, const char* mode, int reports, int extraMicros) {
    FILE* in = nullptr;
    const pid_t pid = start(dir, mode, in);
    int64_t last = 0;
    long long marker = 0;
    for (int i = 0; i < reports && std::fscanf(in, "%lld", &marker) == 1; ++i) last = marker;
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicros));
    kill(pid, SIGKILL);
    // What it reported before it died was committed too.
    while (std::fscanf(in, "%lld", &marker) == 1) last = marker;
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
    return last;
}

template <class T>
std::vector<int64_t> markers(ObjectDb& db) {
    std::vector<int64_t> out;
    for (const T& r : db.find<T>({})) out.push_back(r.externalIntId);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ObjectDbCrashTest, AWriterKilledWhileCommittingLosesNothingItReported) {
    TempDir dir;
    int64_t reported = 0;
    for (int round = 0; round < 3; ++round) {
        const int64_t last = runAndKill(dir, "loop", 50 + round * 20, 300 * round + 100);
        ASSERT_GT(last, 0);
        auto db = ObjectDb::open(dir.path(), "crash", companyCollections());
        const auto found = markers<LookupCode>(*db);
        // Each run starts its markers at 1: the reported ones of this run are all there, whole.
        for (int64_t m = 1; m <= last; ++m) {
            auto hits = db->ids("LookupCode", ObjectDbQuery::walk(IndexRange::equalTo("externalIntId", {DynValue(m)})));
            ASSERT_GE(hits.size(), 1u) << "marker " << m << " of round " << round;
            auto record = db->get<LookupCode>(hits.back());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->code.substr(0, 7 + std::to_string(m).size()), "record " + std::to_string(m));
        }
        EXPECT_EQ(db->checkIndexes("LookupCode"), "");
        reported += last;
        EXPECT_GE(static_cast<int64_t>(found.size()), reported);
    }
}

TEST(ObjectDbCrashTest, AUnitOverFourCollectionsKilledMidwayLeavesNothingOfIt) {
    TempDir dir;
    const int64_t last = runAndKill(dir, "unit", 60, 700);
    ASSERT_GT(last, 0);
    auto db = ObjectDb::open(dir.path(), "crash", companyCollections());
    const auto codes = markers<LookupCode>(*db);
    // The four collections hold the same units: every one whole, none in part.
    EXPECT_EQ(markers<User>(*db), codes);
    EXPECT_EQ(markers<Item>(*db), codes);
    EXPECT_EQ(markers<DocRow>(*db), codes);
    ASSERT_GE(static_cast<int64_t>(codes.size()), last);
    for (int64_t m = 1; m <= last; ++m) EXPECT_EQ(codes[static_cast<size_t>(m - 1)], m);
    // The document rows' entries with the values they carry.
    for (const char* c : {"LookupCode", "User", "Item", "DocRow"}) EXPECT_EQ(db->checkIndexes(c), "") << c;
    // And it writes on.
    LookupCode after;
    db->put(after);
    EXPECT_GT(after.id, static_cast<int64_t>(codes.size()));
}

// A reader killed while it reads leaves its slot in the file's reader table; the next opening of
// the file in a process clears it, though another process still holds the file open (so the
// table is not laid anew), and writes go on.
TEST(ObjectDbCrashTest, AReaderKilledWhileReadingIsClearedAtTheNextOpening) {
    TempDir dir;
    FILE* held = nullptr;
    const pid_t holder = start(dir, "hold", held);
    long long ready = 0;
    ASSERT_EQ(std::fscanf(held, "%lld", &ready), 1);
    ASSERT_GT(runAndKill(dir, "read", 3, 500), 0);
    auto db = ObjectDb::open(dir.path(), "crash", companyCollections());
    EXPECT_GE(db->staleReadersClearedForTest(), 1);
    LookupCode after;
    db->put(after);
    EXPECT_EQ(db->count("LookupCode"), 2);
    kill(holder, SIGKILL);
    std::fclose(held);
    int status = 0;
    waitpid(holder, &status, 0);
}

}  // namespace
}  // namespace neska::test
