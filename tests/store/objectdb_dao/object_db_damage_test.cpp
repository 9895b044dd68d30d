// A database file with a damaged page (zeroed, or random bytes) over a leaf or a branch page is
// refused with a text by the file check and by the program's own opening, which leaves the file as
// it was: never an abort, never records that were not stored. Each damaged file is looked at by a
// child program, whose abort would otherwise take the test down with it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPage = 4096;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the probe child printed, by line name ("check", "open", "count", "list", "indexes"), and
// how it ended.
struct Probe {
    std::map<std::string, std::string> lines;
    int status = 0;
    bool endedByItself() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

Probe probeFolder(const fs::path& folder) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(NESKA_OBJECTDB_WRITER_CHILD, "objectdb_writer_child", folder.c_str(), "probe", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    Probe p;
    char buf[8192];
    while (std::fgets(buf, sizeof buf, in)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) p.lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    std::fclose(in);
    waitpid(pid, &p.status, 0);
    return p;
}

// A compacted copy of a database of 1,500 third parties and 2,000 codes: every page of it is in use.
std::string soundDatabase(const TempDir& dir) {
    {
        fs::create_directories(dir.path() / "build");
        auto db = ObjectDb::open(dir.path() / "build", "build", companyCollections());
        std::vector<ThirdParty> parties(1500);
        for (size_t i = 0; i < parties.size(); ++i) {
            parties[i].thirdPartyId = "C" + std::to_string(100000 + i);
            parties[i].name = "Customer " + std::to_string(i) + " of the street " + std::string(i % 40, 'x');
            parties[i].externalIntId = static_cast<int64_t>(i + 1);
            parties[i].sysUId = "u" + std::to_string(i);
        }
        db->putAll(parties);
        std::vector<LookupCode> codes(2000);
        for (size_t i = 0; i < codes.size(); ++i) {
            codes[i].code = "code " + std::to_string(i);
            codes[i].lookupTableId = static_cast<int>(i % 7);
        }
        db->putAll(codes);
        db->writeCompactedCopy(dir.path() / "sound.ndb");
    }
    return readAll(dir.path() / "sound.ndb");
}

// The pages of the file whose header carries their own number and these flags.
std::vector<size_t> pagesOfKind(const std::string& file, uint16_t flags) {
    std::vector<size_t> out;
    for (size_t pg = 2; (pg + 1) * kPage <= file.size(); ++pg) {
        uint64_t number;
        uint16_t f;
        std::memcpy(&number, file.data() + pg * kPage, 8);
        std::memcpy(&f, file.data() + pg * kPage + 10, 2);
        if (number == pg && f == flags) out.push_back(pg);
    }
    return out;
}

TEST(ObjectDbDamageTest, ASoundCopyIsReadWhole) {
    TempDir dir;
    const std::string sound = soundDatabase(dir);
    fs::create_directories(dir.path() / "probe");
    writeAll(dir.path() / "probe" / "crash.ndb", sound);
    const Probe p = probeFolder(dir.path() / "probe");
    ASSERT_TRUE(p.endedByItself()) << p.status;
    EXPECT_EQ(p.lines.at("check"), "");
    EXPECT_EQ(p.lines.at("open"), "");
    EXPECT_EQ(p.lines.at("count"), "1500");
    EXPECT_EQ(p.lines.at("list"), "1500");
    EXPECT_EQ(p.lines.at("indexes"), "");
}

TEST(ObjectDbDamageTest, ADamagedLeafOrBranchPageIsRefusedWithATextAndTheFileIsLeftAsItWas) {
    TempDir dir;
    const std::string sound = soundDatabase(dir);
    const std::vector<size_t> leaves = pagesOfKind(sound, 0x02);
    const std::vector<size_t> branches = pagesOfKind(sound, 0x01);
    ASSERT_GE(leaves.size(), 50u);
    ASSERT_GE(branches.size(), 2u);
    struct Case {
        const char* what;
        size_t page;
    };
    const std::vector<Case> places = {
        {"first leaf", leaves.front()},       {"middle leaf", leaves[leaves.size() / 2]},
        {"last leaf", leaves.back()},         {"first branch", branches.front()},
        {"middle branch", branches[branches.size() / 2]}, {"last branch", branches.back()},
    };
    std::mt19937 random(122);
    int n = 0;
    for (const Case& place : places) {
        for (const bool zeroed : {true, false}) {
            SCOPED_TRACE(std::string(place.what) + " page " + std::to_string(place.page) + (zeroed ? " zeroed" : " random"));
            std::string damaged = sound;
            for (size_t i = 0; i < kPage; ++i)
                damaged[place.page * kPage + i] = zeroed ? '\0' : static_cast<char>(random() & 0xFF);
            const fs::path folder = dir.path() / ("probe" + std::to_string(++n));
            fs::create_directories(folder);
            writeAll(folder / "crash.ndb", damaged);

            const Probe p = probeFolder(folder);
            ASSERT_TRUE(p.endedByItself()) << "the child ended with " << p.status;
            EXPECT_NE(p.lines.at("check"), "");
            EXPECT_NE(p.lines.at("check").find("is no readable object database"), std::string::npos) << p.lines.at("check");
            // The program's own opening refuses it, and so never answers from it.
            EXPECT_NE(p.lines.at("open").find("is no readable object database"), std::string::npos) << p.lines.at("open");
            EXPECT_EQ(p.lines.count("list"), 0u);
            EXPECT_EQ(readAll(folder / "crash.ndb"), damaged);
        }
    }
}

// An empty file is no database: refused by the opening and the check, and left as it is. Only a
// file that the opening creates starts empty.
TEST(ObjectDbDamageTest, AnEmptyFileIsRefusedLikeACutOne) {
    TempDir dir;
    const std::string sound = soundDatabase(dir);
    for (const size_t bytes : {size_t{0}, kPage, 2 * kPage, sound.size() / 2}) {
        SCOPED_TRACE(bytes);
        const fs::path folder = dir.path() / ("cut" + std::to_string(bytes));
        fs::create_directories(folder);
        writeAll(folder / "crash.ndb", sound.substr(0, bytes));
        const Probe p = probeFolder(folder);
        ASSERT_TRUE(p.endedByItself()) << p.status;
        EXPECT_NE(p.lines.at("check").find("is no readable object database"), std::string::npos) << p.lines.at("check");
        EXPECT_NE(p.lines.at("open"), "");
        EXPECT_EQ(fs::file_size(folder / "crash.ndb"), bytes);
    }
    const fs::path fresh = dir.path() / "fresh";
    fs::create_directories(fresh);
    auto db = ObjectDb::open(fresh, "crash", companyCollections());
    EXPECT_EQ(db->count("ThirdParty"), 0);
}

}  // namespace
}  // namespace neska::test
