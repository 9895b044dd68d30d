// The object database in a process whose address space is limited (ulimit -v): each case runs in
// a child process made for it, which limits its own address space and tells what it found.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/limited_child.h"
#include "support/sanitized_build.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

bool limitAddressSpace(int64_t bytes) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

std::vector<LookupCode> codes(int n, const std::string& text) {
    std::vector<LookupCode> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out[static_cast<size_t>(i)].code = "code " + std::to_string(i) + " " + text;
        out[static_cast<size_t>(i)].lookupTableId = i % 7;
    }
    return out;
}

// Under a limit of 4 GiB the reservation of the map is refused: the opening reserves what the
// limit allows, the database is written and read back, and opened again from its file.
TEST(ObjectDbAddressLimitTest, UnderAFourGibLimitTheDatabaseOpensWritesAndReadsBack) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
    TempDir dir;
    const ChildOutcome end = runForked([&]() -> std::string {
        if (!limitAddressSpace(int64_t{4} << 30)) return "setrlimit failed";
        {
            auto db = ObjectDb::open(dir.path(), "limited", companyCollections());
            if (db->mapSize() >= int64_t{4} << 30) return "a map of " + std::to_string(db->mapSize()) + " bytes";
            std::vector<LookupCode> written = codes(3000, std::string(200, 'x'));
            db->putAll(written);
            if (db->count("LookupCode") != 3000) return "count " + std::to_string(db->count("LookupCode"));
            const auto back = db->get<LookupCode>(written[1234].id);
            if (!back || back->code != written[1234].code) return "the record read back differs";
            db->close();
        }
        auto again = ObjectDb::open(dir.path(), "limited", companyCollections());
        if (again->count("LookupCode") != 3000) return "count after reopening " + std::to_string(again->count("LookupCode"));
        return again->checkIndexes("LookupCode");
    });
    EXPECT_TRUE(end.endedNormally()) << end.how();
    EXPECT_EQ(end.output, "");
}

// A map that fills grows by what the limit still allows; once nothing more fits, the write fails
// with its text, writing nothing, and what was written before reads back whole.
TEST(ObjectDbAddressLimitTest, AMapThatCannotGrowPastTheLimitFailsTheWriteWithItsText) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
    TempDir dir;
    const ChildOutcome end = runForked([&]() -> std::string {
        // Made before the limit: the one record written again and again under a new id.
        const std::string text(kMiB, 'y');
        LookupCode code;
        code.code = text;
        ObjectDb::setInitialMapSizeForTest(8 * kMiB);
        if (!limitAddressSpaceBeyondUse(96 * kMiB)) return "setrlimit failed";
        auto db = ObjectDb::open(dir.path(), "limited", companyCollections());
        int64_t written = 0;
        std::string failure;
        for (int i = 0; i < 200 && failure.empty(); ++i) {
            code.id = LookupCode().id;
            code.lookupTableId = i;
            failure = db->write([&]() -> std::string {
                db->put(code);
                return "";
            });
            if (failure.empty()) ++written;
        }
        if (failure.find("the address space leaves no room to grow it: nothing was written") == std::string::npos)
            return "written " + std::to_string(written) + ", then: " + failure;
        if (written < 8) return "only " + std::to_string(written) + " written";
        if (db->count("LookupCode") != written) return "count " + std::to_string(db->count("LookupCode"));
        int64_t whole = 0;
        for (const int64_t id : db->ids("LookupCode", {})) {
            const auto c = db->get<LookupCode>(id);
            whole += c && c->code == text;
        }
        if (whole != written) return std::to_string(whole) + " of " + std::to_string(written) + " whole";
        return "";
    });
    EXPECT_TRUE(end.endedNormally()) << end.how();
    EXPECT_EQ(end.output, "");
}

}  // namespace
}  // namespace neska::test
