#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/services/count.h"
#include "logic/services/settings_service.h"
#include "store/services/sqlite_service.h"
#include "support/comma_locale.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

// Settings written and read under a locale whose decimal mark is a comma, as the program runs
// for a Belgian user.
class SettingsCommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(locale.error(), "") << "the comma-decimal locale is needed for this test";
        // Under the C locale the test would prove nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    }

    test::SandboxHome home;
    test::FolderState state;
    test::CommaDecimalLocale locale;
};

TEST_F(SettingsCommaLocaleTest, DecimalSettingsReadBackAsWritten) {
    struct Case {
        const char* key;
        DynValue value;
        std::string alphas;  // as stored: the key, "|", the literal
        DynValue defaultValue;
        DynValue read;
    };
    const Case cases[] = {
        {"DEC", DynValue(1.5), "DEC|1.5000000", DynValue(0.0), DynValue(1.5)},
        {"NEG", DynValue(-0.125), "NEG|-0.1250000", DynValue(0.0), DynValue(-0.125)},
        {"BIG", DynValue(1234567.8912345), "BIG|1234567.8912345", DynValue(0.0), DynValue(1234567.8912345)},
        {"INT", DynValue(3), "INT|3.0000000", DynValue(0), DynValue(3)},
        {"INT_AS_DEC", DynValue(3), "INT_AS_DEC|3.0000000", DynValue(0.0), DynValue(3.0)},
        {"DEC_AS_INT", DynValue(2.75), "DEC_AS_INT|2.7500000", DynValue(0), DynValue(2)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(c.key, c.value), "") << c.key;
        auto rows = test::must(SqliteService::trySelectSqlSync(
            "SELECT [valueAlphas] FROM [LookupCode] WHERE [lookupTableId] = 1 AND [code] = ?", {c.key}));
        ASSERT_EQ(rows.size(), 1u) << c.key;
        EXPECT_EQ(rows.front().text("valueAlphas"), c.alphas) << c.key;
    }
    // Read from the store, not from what the saves left in the cache.
    CacheService::clear();
    for (const Case& c : cases)
        EXPECT_EQ(SettingsService::getSettingIsolateSync(c.key, c.defaultValue), c.read) << c.key;

    // A count is a setting too.
    ASSERT_EQ(Count::saveSync("SIZE", 4), "");
    CacheService::clear();
    EXPECT_EQ(Count::get("SIZE"), 4);
}

}  // namespace
}  // namespace neska
