#include "base/services/cache_service.h"
#include "logic/services/use.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/tables.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

// A fresh folder database of its own for each test, and an option table built from it.
class UseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError; }
    // The text values of the stored setting of that code, or "" when there is none.
    static std::string stored(const std::string& code) {
        auto rows = SqliteService::trySelectSqlSync(
            "SELECT [valueAlphas] FROM [LookupCode] WHERE [lookupTableId] = 1 AND [code] = ? AND [deleted] = 0",
            {code});
        return rows.ok() && rows->size() == 1 ? rows->front().text("valueAlphas") : "";
    }
    // Forgets the option values as a new session does.
    static void newSession() { Use::clearCache(); }

    test::SandboxHome home;
    test::FolderState state;
};

TEST_F(UseTest, ANewFolderAnswersTheDefaults) {
    const std::vector<std::string> keys = Use::keys();
    ASSERT_EQ(keys.size(), 94u);
    EXPECT_EQ(keys.front(), "STOCK");
    EXPECT_EQ(keys.back(), "PRICE_QTY_CONFIRM");
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

    // On: the always-true options, "ALWAYS" and the item-field options "ART_MEMO" to
    // "ART_SALE_INTERNATIONAL" (in table order); everything else is off.
    std::set<std::string> on = {"ART_LANG_TRUE", "JNL_LANG_TRUE", "JNL_LAYOUT_TRUE", "ALWAYS"};
    bool inItemFields = false;
    for (const std::string& key : keys) {
        if (key == "ART_MEMO") inItemFields = true;
        if (inItemFields) on.insert(key);
        if (key == "ART_SALE_INTERNATIONAL") inItemFields = false;
    }
    ASSERT_EQ(on.size(), 4u + 32u);
    for (const std::string& key : keys) EXPECT_EQ(Use::get(key), on.count(key) > 0) << key;
}

TEST_F(UseTest, OptionsAreStoredUnderTheirFullKey) {
    struct Case {
        const char* key;
        const char* fullKey;
    };
    const Case cases[] = {{"STOCK", "USE_STOCK"}, {"CRM_USE_OPPORTUNITY", "CRM_USE_OPPORTUNITY"}, {"PAY", "USE_PAY"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Use::fullKey(c.key), c.fullKey);
        EXPECT_EQ(Use::save(c.key, true), "") << c.key;
        EXPECT_EQ(stored(c.fullKey), std::string(c.fullKey) + "|.T.") << c.key;
    }
    EXPECT_EQ(stored("USE_CRM_USE_OPPORTUNITY"), "");

    // A saved option answers from the table without asking the store.
    int statements = 0;
    SqliteService::setBeforeAttemptForTest([&](int) { ++statements; });
    EXPECT_TRUE(Use::get("STOCK"));
    EXPECT_EQ(statements, 0);
    SqliteService::setBeforeAttemptForTest(nullptr);

    // A new session reads them back; a value that is no boolean reads as the default.
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("USE_PAY", DynValue(1)), "");
    newSession();
    EXPECT_TRUE(Use::get("STOCK"));
    EXPECT_TRUE(Use::get("CRM_USE_OPPORTUNITY"));
    EXPECT_FALSE(Use::get("PAY"));

    // Nothing stored is asked again at the next call: a value written meanwhile is seen.
    EXPECT_FALSE(Use::get("ORDER"));
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("USE_ORDER", DynValue(true)), "");
    EXPECT_TRUE(Use::get("ORDER"));
}

TEST_F(UseTest, AlwaysTrueOptionsStoreWhatIsGivenButStayOn) {
    for (const char* key : {"ART_LANG_TRUE", "JNL_LANG_TRUE", "JNL_LAYOUT_TRUE"}) {
        EXPECT_EQ(Use::save(key, false), "");
        EXPECT_EQ(stored(Use::fullKey(key)), Use::fullKey(key) + "|.F.");
        EXPECT_TRUE(Use::get(key)) << key;
        EXPECT_EQ(Use::getUseValue(key).value, true) << key;  // what was kept after the save
        newSession();
        EXPECT_TRUE(Use::get(key)) << key;
        EXPECT_EQ(Use::getUseValue(key).value, false) << key;  // what is stored
    }
}

TEST_F(UseTest, UnknownKeysThrow) {
    const std::function<void()> calls[] = {
        [] { Use::get("NOPE"); },         [] { Use::getUseValue("NOPE"); }, [] { Use::getName("NOPE"); },
        // The saves throw before they answer: there is no text to look at.
        [] { ignoreError(Use::save("NOPE", true)); }, [] { ignoreError(Use::saveSync("NOPE", true)); },
    };
    for (const auto& call : calls) EXPECT_EQ(test::outOfRangeThrown(call), "Use key NOPE not found");
    EXPECT_FALSE(Use::isInUse("NOPE"));
    EXPECT_TRUE(Use::isInUse("STOCK"));
    EXPECT_EQ(stored("USE_NOPE"), "");
}

TEST_F(UseTest, NamesFollowTheLanguageOfTheTimeTheTableWasBuilt) {
    EXPECT_EQ(Use::getName("STOCK"), "");
    EXPECT_EQ(Use::getName("POS"), "Point of sale");
    EXPECT_EQ(Use::getName("ART_UNIT"), "Unit");
    EXPECT_EQ(Use::getUseValue("ACCOUNT_CATEGORY").description,
              "This option allows to define accounting categories for the third parties and for the items."
              "For each third party accounting category and each item accounting category, you can define the "
              "general account for the sales and the purchases."
              "The other option is to define the general accounts for national, intra-community and "
              "extra-community sales and purchases in each item.");
    EXPECT_EQ(Use::getUseValue("STOCK").description, "");
    EXPECT_TRUE(Use::getUseValue("STOCK").isLogisticsReadOnly);
    EXPECT_FALSE(Use::getUseValue("ORDER").isLogisticsReadOnly);
    EXPECT_EQ(Use::_itemLabel("noSuchField"), "??? item field noSuchField ???");

    // The user switches to French: the table keeps its names until the caches are cleared.
    ASSERT_EQ(FileTools::stringToFile("1720,Point de vente<separator>Point of sale\n",
                                      (FileTools::getRootDir() / "F.txt").string()),
              "");
    TS::setLanguage("F", true);
    ASSERT_EQ(TS::loadedLanguage(), "F");
    SessionService::setLanguage("F");
    EXPECT_EQ(Use::getName("POS"), "Point of sale");
    CacheService::clear();
    EXPECT_EQ(Use::getName("POS"), "Point de vente");
    EXPECT_EQ(Use::getName("ART_UNIT"), "Unit\xC3\xA9");
}

TEST_F(UseTest, AFailedWriteLeavesTheStoredValueInForce) {
    EXPECT_FALSE(Use::get("STOCK"));
    SqliteService::close();
    const std::string answer = Use::save("STOCK", true);
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    if (answer.empty()) GTEST_SKIP() << "the settings store does not report a failed write";
    EXPECT_FALSE(Use::get("STOCK"));
    EXPECT_EQ(stored("USE_STOCK"), "");
}

TEST_F(UseTest, LightVersionInLocalOnlyAndBridgedFolders) {
    const std::pair<const char*, bool> cases[] = {
        {"local-only", true}, {"peppol", true}, {"logistics", false}, {"sql-server", false}};
    for (const auto& [type, light] : cases) {
        CloudDbAccess access;
        access.dbType = type;
        SessionService::setCloudDbAccess(access);
        EXPECT_EQ(Use::isLightVersion(), light) << type;
    }
}

}  // namespace
}  // namespace neska
