// Table files whose header or memo file does not hold what it claims: each is refused with its
// reason, by the table itself, by a query run and by a write-back, and nothing is read from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "stand_ins/dbf_server/dbf_table.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using test::DbfTestRow;

class DbfDamagedFilesTest : public test::DbfBridgeTest {
protected:
    // Overwrites bytes of a file in place.
    static void patch(const fs::path& file, std::streamoff at, const std::string& bytes) {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(f) << file;
        f.seekp(at);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(f) << file;
    }
    // A record count as the header stores it (little-endian).
    static std::string count(uint32_t n) {
        return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
                static_cast<char>((n >> 24) & 0xFF)};
    }
};

TEST_F(DbfDamagedFilesTest, ADamagedTableIsRefusedWithItsReasonAndNothingIsRead) {
    const fs::path table = pkg.table("incodes");
    struct Case {
        std::string what;
        std::function<void()> damage;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a header claiming 2 billion records", [&] { patch(table, 4, count(2'000'000'000)); },
         "is damaged: its header gives 2000000000 records of "},
        {"a header claiming one record more than the file holds", [&] { patch(table, 4, count(2)); },
         "is damaged: its header gives 2 records of "},
        {"a memo file with a block size of 0", [&] { patch(dbfMemoPath(table, true), 6, std::string(2, '\0')); },
         "' gives a block size of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pkg.rows("incodes", {DbfTestRow{{"incodesid", std::string("ƒ1")}, {"tableid", 7.0},
                                        {"vala1", std::string("CODE")}, {"memo", std::string("kept text")}}});
        c.damage();
        const std::string before = readFile(table);

        Result<std::shared_ptr<DbfTable>> opened = DbfTable::open(table);
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find(c.reason), std::string::npos) << opened.error();

        Result<DbfResults> read = DbfTools::readDbf({DbfQuery{.table = "incodes"}});
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().rfind("DBF server: query 1: ", 0), 0U) << read.error();
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();

        // A write-back into it is refused and its write file kept for a later one.
        pkg.put(pkg.data() / "incodes_TABCODE.csv", "tableid,vala1,vala2\n7,\"CODE\",\"new\"\n");
        const std::string written = DbfTools::writeAllInDbf();
        EXPECT_NE(written.find("incodes_TABCODE.csv: "), std::string::npos) << written;
        EXPECT_NE(written.find(c.reason), std::string::npos) << written;
        EXPECT_TRUE(exists(pkg.data() / "incodes_TABCODE.csv"));
        EXPECT_EQ(readFile(table), before);
        fs::remove(pkg.data() / "incodes_TABCODE.csv");
    }
}

}  // namespace
}  // namespace neska
