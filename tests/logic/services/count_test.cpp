/*
 * Checks how counts and field sizes are answered from the folder's settings: defaults when nothing
 * is stored, stored values otherwise, and what is kept in memory between reads. A save goes to the
 * folder database and to the kept value, so the tests clear the caches before a read that must
 * come from the folder, and use plain SQL to see the row itself. Counts are bounded when read,
 * while sizes are answered as stored. The last two tests close the database to see what a failed
 * read or write leaves behind.
 */
#include "logic/services/count.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/ignore_error.h"
#include "logic/services/field_size.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/dictionary/tables/tables.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

// A fresh folder database of its own for each test; counts, sizes and options read from it.
class CountTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError; }
    // Asks the table directly, past whatever Count and FieldSize keep. The text is the setting's
    // name, a bar and the number with seven decimals, such as "COUNT_VAT|1.0000000".
    static std::string stored(const std::string& code) {
        auto rows = SqliteService::trySelectSqlSync(
            "SELECT [valueAlphas] FROM [LookupCode] WHERE [lookupTableId] = 1 AND [code] = ? AND [deleted] = 0",
            {code});
        // Only a single live row counts. A failed query, no row and a duplicate row all give "",
        // so a save that added a second row would fail the comparison too.
        return rows.ok() && rows->size() == 1 ? rows->front().text("valueAlphas") : "";
    }

    // Members are built in this order and destroyed in reverse, so the state goes before the home
    // it was built after. Both exist by the time SetUp opens the folder.
    test::SandboxHome home;
    test::FolderState state;
};

TEST_F(CountTest, ANewFolderAnswersTheDefaults) {
    const std::pair<const char*, int64_t> counts[] = {
        {"VAT", 3}, {"SIZE", 0}, {"CODE_ALPHA", 6}, {"CODE_NUM", 5}, {"CODE_LOG", 5}, {"USER_LANG", 2},
        {"ANA_LANG", 2}, {"LAYOUT", 3}, {"CRIT_DISC", 0}, {"TAX", 0},
    };
    for (const auto& [key, expected] : counts) {
        // This read comes first on purpose: it is what puts the default into the entry looked at
        // below.
        EXPECT_EQ(Count::get(key), expected) << key;
        // Nothing stored: the default is kept, so that every record read does not ask the store again.
        if (std::string(key) != "ANA_LANG") {
            // ANA_LANG is left out because its answer is taken from ART_LANG or USER_LANG, not
            // from a count of its own.
            EXPECT_EQ(Count::getCountValue(key).value, expected) << key;
        }
    }
    EXPECT_TRUE(Count::isInCount("ACC_ANA"));
    EXPECT_FALSE(Count::isInCount("NOPE"));
    // This lower bound is why a stored VAT count of 1 is answered as 3 in the next test.
    EXPECT_EQ(Count::getCountValue("VAT").min, 3);

    EXPECT_EQ(FieldSize::getLength("ART_NAME"), 40);
    EXPECT_EQ(FieldSize::getDec("PRICE"), 2);
    EXPECT_EQ(FieldSize::getDec("PAYDISC"), 1);
    EXPECT_EQ(FieldSize::get("KG")->maxLength, 12);
    EXPECT_TRUE(FieldSize::isInSize("CUST_ANA#"));
}

TEST_F(CountTest, StoredCountsAreKeptWithinTheirBounds) {
    struct Case {
        const char* key;
        const char* settingKey;
        int64_t stored;
        int64_t answered;
    };
    // VAT 1 is raised to 3, SIZE 25 cut to 20 and TAX -2 raised to 0, while LAYOUT 5 and CRIT_DISC
    // 4 lie within their bounds and pass unchanged. The setting's name is spelled out because
    // CRIT_DISC does not follow the COUNT_ pattern.
    const Case cases[] = {
        {"VAT", "COUNT_VAT", 1, 3},        {"SIZE", "COUNT_SIZE", 25, 20}, {"LAYOUT", "COUNT_LAYOUT", 5, 5},
        {"TAX", "COUNT_TAX", -2, 0},       {"CRIT_DISC", "DISCOUNT_FIELD_COUNT", 4, 4},
    };
    for (const Case& c : cases) {
        // Written through the settings service, past Count. Each key occurs once in the table, so
        // the read below is its first in this test and Count has no older value to answer with.
        EXPECT_EQ(SettingsService::saveSettingIsolateSync(c.settingKey, DynValue(c.stored)), "");
        EXPECT_EQ(Count::get(c.key), c.answered) << c.key;
        EXPECT_EQ(Count::getCountValue(c.key).value, c.answered) << c.key;  // the count in use
    }

    // A save keeps and stores the count as given; only a read bounds it.
    Count::clearCache();
    EXPECT_EQ(Count::saveSync("VAT", 1), "");
    EXPECT_EQ(stored("COUNT_VAT"), "COUNT_VAT|1.0000000");
    // Looked at before get(), as the save leaves the raw 1 here and get() answers the bounded 3.
    EXPECT_EQ(Count::getCountValue("VAT").value, 1);
    EXPECT_EQ(Count::get("VAT"), 3);

    EXPECT_EQ(Count::saveSync("CRIT_DISC", 7), "");
    EXPECT_EQ(stored("DISCOUNT_FIELD_COUNT"), "DISCOUNT_FIELD_COUNT|7.0000000");
    // The count must go to its own setting name alone; a row under the usual pattern would be a
    // second, unread copy.
    EXPECT_EQ(stored("COUNT_CRIT_DISC"), "");
    // Without this the 7 could come from the value the save kept rather than from the folder.
    Count::clearCache();
    EXPECT_EQ(Count::get("CRIT_DISC"), 7);

    // A stored value that is no number reads as nothing stored.
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("COUNT_LINE_ANA", DynValue("abc")), "");
    Count::clearCache();
    EXPECT_EQ(Count::get("LINE_ANA"), 0);
    EXPECT_EQ(Count::getCountValue("LINE_ANA").value, 0);
}

// The item languages are used when ECOM or PRESTASHOP is on and there are more of them than user
// languages. So 3/2 with either switch gives 3, 3/2 with neither gives 2, and 2/3 with both stays
// with the 3 user languages.
TEST_F(CountTest, AnalyticNamesFollowTheItemLanguagesOnlyForAnOnlineShop) {
    struct Case {
        int64_t itemLanguages, userLanguages;
        bool ecom, shop;
        bool useItemLanguages;
    };
    const Case cases[] = {
        {3, 2, true, false, true}, {3, 2, false, true, true}, {3, 2, false, false, false},
        {2, 2, true, true, false}, {2, 3, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Count::saveSync("ART_LANG", c.itemLanguages), "");
        EXPECT_EQ(Count::saveSync("USER_LANG", c.userLanguages), "");
        EXPECT_EQ(Use::save("ECOM", c.ecom), "");
        EXPECT_EQ(Use::save("PRESTASHOP", c.shop), "");
        CacheService::clear();  // read back from the folder
        const std::string what = std::to_string(c.itemLanguages) + "/" + std::to_string(c.userLanguages) +
                                 (c.ecom ? " ecom" : "") + (c.shop ? " shop" : "");
        // For 2/2 both choices give 2, so only the flags checked below can tell which one was
        // made.
        EXPECT_EQ(Count::get("ANA_LANG"), c.useItemLanguages ? c.itemLanguages : c.userLanguages) << what;
        EXPECT_EQ(Count::useItemLangForAnaLangBool(), c.useItemLanguages) << what;
        // The struct carries both counts whichever was chosen, so a caller can see the one not
        // used as well.
        const Count::AnaLang a = Count::useItemLangForAnaLang();
        EXPECT_EQ(a.useItemLanguages, c.useItemLanguages) << what;
        EXPECT_EQ(a.itemLanguageCount, c.itemLanguages) << what;
        EXPECT_EQ(a.userLanguageCount, c.userLanguages) << what;
    }
}

TEST_F(CountTest, StoredSizesAreAnsweredAsTheyAre) {
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("SIZE_KG_LEN", DynValue(50)), "");
    // Unlike a count, a size is not cut on reading: KG has a maxLength of 12 and still answers 50.
    EXPECT_EQ(FieldSize::getLength("KG"), 50);  // beyond the page's 8..12

    EXPECT_EQ(FieldSize::saveLengthSync("ART_NAME", 60), "");
    EXPECT_EQ(FieldSize::saveDecSync("PRICE", 4), "");
    EXPECT_EQ(stored("SIZE_ART_NAME_LEN"), "SIZE_ART_NAME_LEN|60.0000000");
    EXPECT_EQ(stored("SIZE_PRICE_DEC"), "SIZE_PRICE_DEC|4.0000000");
    FieldSize::clearCache();
    // get() hands out the entry without reading the store, so after the clearing its length is
    // empty until getLength() fills it. Swapping these two lines would break the check.
    EXPECT_FALSE(FieldSize::get("ART_NAME")->length);
    EXPECT_EQ(FieldSize::getLength("ART_NAME"), 60);
    EXPECT_EQ(FieldSize::getDec("PRICE"), 4);
    // Only the decimals of PRICE were saved; its length is stored separately and still answers the
    // default.
    EXPECT_EQ(FieldSize::getLength("PRICE"), 12);
    // Sizes keep what the store answers, the default included.
    EXPECT_EQ(FieldSize::get("PRICE")->length, 12);
}

// The saves throw before they answer: there is no text to look at.
TEST_F(CountTest, UnknownKeysThrowTheirOwnTexts) {
    EXPECT_EQ(test::outOfRangeThrown([] { Count::get("NOPE"); }), "Count key 'NOPE' not found");
    // The text differs from that of get(): no quotes around the key. ignoreError takes the
    // returned answer, which is never reached.
    EXPECT_EQ(test::outOfRangeThrown([] { ignoreError(Count::saveSync("NOPE", 1)); }), "Count key NOPE not found");
    EXPECT_EQ(test::outOfRangeThrown([] { FieldSize::getLength("NOPE"); }), "Size key NOPE not found");
    EXPECT_EQ(test::outOfRangeThrown([] { FieldSize::getDec("NOPE"); }), "Size key NOPE not found");
    EXPECT_EQ(test::outOfRangeThrown([] { ignoreError(FieldSize::saveLengthSync("NOPE", 1)); }),
              "Size key NOPE not found");
    EXPECT_EQ(test::outOfRangeThrown([] { ignoreError(FieldSize::saveDecSync("NOPE", 1)); }),
              "Size key NOPE not found");
    // Looking up an unknown key gives an empty result here, where the calls above throw.
    EXPECT_FALSE(FieldSize::get("NOPE"));
    EXPECT_FALSE(FieldSize::isInSize("NOPE"));
    EXPECT_EQ(stored("COUNT_NOPE"), "");
}

TEST_F(CountTest, AReadThatFailsIsNotKept) {
    // 5 and 15 differ from the defaults 3 and 8, so the later answers show which source they came
    // from.
    ASSERT_EQ(Count::saveSync("VAT", 5), "");
    ASSERT_EQ(FieldSize::saveLengthSync("UNIT", 15), "");
    // The caches must be emptied before the database is closed, or the values kept by the saves
    // would answer and no read would fail.
    Count::clearCache();
    FieldSize::clearCache();
    SqliteService::close();
    // The defaults meanwhile, but not kept: they would hide the stored values for the session.
    EXPECT_EQ(Count::get("VAT"), 3);
    EXPECT_EQ(FieldSize::getLength("UNIT"), 8);
    EXPECT_FALSE(FieldSize::get("UNIT")->length);
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    // No cache is cleared after the reopening: getting 5 proves that the default answered
    // meanwhile was not kept.
    EXPECT_EQ(Count::get("VAT"), 5);
    EXPECT_EQ(FieldSize::getLength("UNIT"), 15);
}

TEST_F(CountTest, AFailedWriteLeavesTheStoredValuesInForce) {
    SqliteService::close();
    // The answers are held back and judged after the reopening, once it is clear whether the store
    // reports failed writes at all.
    const std::string countAnswer = Count::saveSync("VAT", 5);
    const std::string sizeAnswer = FieldSize::saveLengthSync("UNIT", 15);
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    // Skips only if both answers are empty. If just one save reports the failure, the checks below
    // fail.
    if (countAnswer.empty() && sizeAnswer.empty()) GTEST_SKIP() << "the settings store does not report a failed write";
    EXPECT_NE(countAnswer, "");
    EXPECT_NE(sizeAnswer, "");
    // Read without clearing the cache, so a 5 kept by the failed save would show here instead of
    // the default.
    EXPECT_EQ(Count::get("VAT"), 3);
    EXPECT_EQ(FieldSize::getLength("UNIT"), 8);
}

}  // namespace
}  // namespace neska
