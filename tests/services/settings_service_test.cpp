/*
 * Checks how settings are written to and read from the LookupCode table of a real SQLite folder. A
 * value is saved as a text literal behind its key, and the type of the default passed to the read
 * decides how that literal comes back. The tests look at the stored row as well as the value read,
 * which covers the text format, the move of long literals to the comment, skipped writes and a
 * closed engine.
 */
#include "services/settings_service.h"

#include <gtest/gtest.h>

#include "services/log_service.h"
#include "services/session_service.h"
#include "services/sqlite_service.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These calls return references to the session's state, so what an earlier test left there
        // is overwritten before the folder is opened.
        SessionService::isDbReady() = false;
        SessionService::apiParam().cloudDbAccess.reset();
        LogService::logPath = logs.str();
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the database is closed while the
        // temporary folders still exist.
        SqliteService::close();
        SessionService::apiParam().cloudDbAccess.reset();
        LogService::resetStateForTest();
    }
    // The stored code of a key: its text values and its comment.
    static std::optional<SqlRow> stored(const std::string& key) {
        auto rows = SqliteService::trySelectSqlSync(
            "SELECT * FROM [LookupCode] WHERE [lookupTableId] = 1 AND [code] = ?", {key});
        // Anything but exactly one row gives nullopt, so a save that added a second row for the
        // same key would fail the tests too.
        if (!rows || rows->size() != 1) return std::nullopt;
        return rows->front();
    }

    test::SandboxHome home;
    test::TempDir logs;
};

TEST_F(SettingsStoreTest, ValuesAreStoredAsLiteralsAndReadBackInTheDefaultsType) {
    struct Case {
        const char* key;
        DynValue value;
        std::string alphas;  // as stored: the key, "|", the literal
        DynValue defaultValue;
    };
    // Numbers are written with seven decimals whether whole or not, an empty value becomes a blank
    // date, and dates go day first with milliseconds. A "|" inside a text is escaped because the
    // same sign separates the key from the literal.
    const Case cases[] = {
        {"TEXT", DynValue("abc"), "TEXT|\"abc\"", DynValue("")},
        {"INT", DynValue(3), "INT|3.0000000", DynValue(0)},
        {"NEG", DynValue(-12), "NEG|-12.0000000", DynValue(0)},
        {"DEC", DynValue(1.5), "DEC|1.5000000", DynValue(0.0)},
        {"YES", DynValue(true), "YES|.T.", DynValue(false)},
        {"NONE", DynValue(), "NONE|CTOD(\"  /  /    \")", DynValue()},
        {"WHEN", DynValue(DateTime::local(2024, 3, 5, 14, 7, 9, 42)), "WHEN|CTOT(\"05/03/2024 14:07:09.042\")", DynValue()},
        {"BAR", DynValue("a|b"), "BAR|\"a&#124;b\"", DynValue("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsService::saveSettingIsolateSync(c.key, c.value), "");
        auto row = stored(c.key);
        ASSERT_TRUE(row) << c.key;
        EXPECT_EQ(row->text("valueAlphas"), c.alphas) << c.key;
        EXPECT_EQ(row->text("valueComment"), "") << c.key;
        EXPECT_EQ(SettingsService::getSettingIsolateSync(c.key, c.defaultValue), c.value) << c.key;
    }
    // An integer reads as a decimal for a decimal default; a text never reads for a number.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("INT", DynValue(0.0)), DynValue(3.0));
    // A stored number does not turn into text: the caller gets its own default back.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("INT", DynValue("x")), DynValue("x"));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("YES", DynValue(0)), DynValue(0));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("MISSING", DynValue(7)), DynValue(7));
}

TEST_F(SettingsStoreTest, ALongLiteralGoesToTheComment) {
    // The quotes count towards the length: 38 letters make a literal of 40 characters, which stays
    // beside the key, and 39 make 41, which moves to the comment.
    const std::string fits(38, 'a'), tooLong(39, 'b');
    SettingsService::saveSettingIsolateSync("FITS", DynValue(fits));
    SettingsService::saveSettingIsolateSync("LONG", DynValue(tooLong));
    EXPECT_EQ(stored("FITS")->text("valueComment"), "");
    // The key stands alone here, without the "|", once the literal is in the comment.
    EXPECT_EQ(stored("LONG")->text("valueAlphas"), "LONG");
    EXPECT_EQ(stored("LONG")->text("valueComment"), "\"" + tooLong + "\"");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("LONG", DynValue("")), DynValue(tooLong));

    // Back to a short value: the comment is emptied again.
    SettingsService::saveSettingIsolateSync("LONG", DynValue("x"));
    EXPECT_EQ(stored("LONG")->text("valueComment"), "");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("LONG", DynValue("")), DynValue("x"));
}

TEST_F(SettingsStoreTest, TheSameValueTwiceWritesOnceAndSharedKeysAreExportedFromACloudFolder) {
    CloudDbAccess access;
    access.dbType = "logistics";
    SessionService::apiParam().cloudDbAccess = access;
    SettingsService::saveSettingIsolateSync("SHARED", DynValue(1));
    SettingsService::saveSettingIsolateSync("this_device", DynValue(1));
    EXPECT_EQ(stored("SHARED")->integer("isToSynchronize"), 1);
    // In the same cloud folder this key is not marked for synchronizing, while the ordinary key
    // is.
    EXPECT_EQ(stored("this_device")->integer("isToSynchronize"), 0);

    const int64_t modified = stored("SHARED")->integer("sysModificationDateTime");
    // Two zeros would also compare equal below, so the check for an unchanged time means something
    // only if a time was stored.
    ASSERT_NE(modified, 0);
    int statements = 0;
    SqliteService::setBeforeAttemptForTest([&](int) { ++statements; });
    SettingsService::saveSettingIsolateSync("SHARED", DynValue(1));
    // The hook holds a reference to the local counter, so it must be removed before the test ends.
    SqliteService::setBeforeAttemptForTest(nullptr);
    // The single statement is the search for the code; a write would raise the count.
    EXPECT_EQ(statements, 1);  // found, unchanged
    EXPECT_EQ(stored("SHARED")->integer("sysModificationDateTime"), modified);
}

TEST_F(SettingsStoreTest, AClosedEngineGivesTheDefault) {
    SettingsService::saveSettingIsolateSync("K", DynValue(5));
    // TearDown closes again after this, so close() has to accept an engine that is already closed.
    SqliteService::close();
    EXPECT_EQ(SettingsService::getSettingIsolateSync("K", DynValue(1)), DynValue(1));
    // An empty result here means no error was reported, not that the value was stored.
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("K", DynValue(2)), "");
}

}  // namespace
}  // namespace neska
