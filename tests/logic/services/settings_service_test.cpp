/*
 * Saves settings through the settings service and checks three things against each other: the row
 * in the store, the value read back, and what stays in the cache. The fixture's lookup fetches the
 * row through the data access, past the service and its cache, and the wrapper struct renders its
 * columns as text or integer for comparison. Some tests make writes fail or close the store, then
 * clear the cached settings to tell a cached answer from a stored one. That order matters, because
 * a save leaves its value in the cache and a read straight after it need not reach the store.
 */
#include "logic/services/settings_service.h"

#include <gtest/gtest.h>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

// The stored code of a setting, read through the data access of the run's engine, its columns
// in the form the SQLite table holds them.
struct StoredSetting {
    LookupCode code;

    // Any name other than valueComment gives the joined valueAlphas. A null comment reads as "",
    // so callers cannot tell it from an empty one.
    std::string text(const std::string& column) const {
        if (column == "valueComment") return code.valueComment.value_or("");
        // valueAlphas: joined with "|", trailing empty values left out, a "|" inside escaped.
        size_t n = code.valueAlphas.size();
        while (n > 0 && code.valueAlphas[n - 1].empty()) --n;
        // For example, the values BAR and "a|b" (quotes included) give BAR|"a&#124;b". The escape
        // keeps a bar inside a value distinct from the separator.
        std::string joined;
        for (size_t i = 0; i < n; ++i)
            joined += (i ? "|" : "") + StringTools::replaceAll(code.valueAlphas[i], "|", "&#124;");
        return joined;
    }
    // Any name other than isToSynchronize gives the modification time.
    int64_t integer(const std::string& column) const {
        if (column == "isToSynchronize") return code.isToSynchronize ? 1 : 0;
        // sysModificationDateTime: milliseconds since 1970, 0 for none.
        return code.sysModificationDateTime ? code.sysModificationDateTime->millisecondsSinceEpoch() : 0;
    }
};

class SettingsStoreTest : public test::FolderTest {
protected:
    // The stored code of a key (deleted or not), when there is exactly one.
    static std::optional<StoredSetting> stored(const std::string& key) {
        // Settings are the codes of lookup table 1. The filter says nothing about deletion, so a
        // removed row that is still present would count too.
        auto codes = LookupCodeLDAO::getListFilter({{"lookupTableId", 1}, {"code", key}});
        // A failed read, no row and duplicate rows all give nullopt, so a save that inserted a
        // second row for a key would show up here as a missing setting.
        if (!codes.ok() || codes->size() != 1) return std::nullopt;
        return StoredSetting{codes->front()};
    }
};

TEST_F(SettingsStoreTest, ValuesAreStoredAsLiteralsAndReadBackInTheDefaultsType) {
    struct Case {
        const char* key;
        DynValue value;
        std::string alphas;  // as stored: the key, "|", the literal
        DynValue defaultValue;
    };
    // Integers and decimals share one form with seven decimals: 3 is stored as 3.0000000. The
    // literal therefore does not tell them apart, and the type of the default decides which one a
    // read returns. With a null default, as in WHEN, the date still comes back as a date.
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
    EXPECT_EQ(SettingsService::getSettingIsolateSync("INT", DynValue("x")), DynValue("x"));
    // A stored true is not turned into 1 for an integer default; the default 0 comes back.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("YES", DynValue(0)), DynValue(0));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("MISSING", DynValue(7)), DynValue(7));
}

TEST_F(SettingsStoreTest, ALongLiteralGoesToTheComment) {
    // The two quotes count towards the length: 38 letters make a literal of 40 characters, which
    // still fits, while 39 make 41, which moves to the comment.
    const std::string fits(38, 'a'), tooLong(39, 'b');
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("FITS", DynValue(fits)), "");
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("LONG", DynValue(tooLong)), "");
    EXPECT_EQ(stored("FITS")->text("valueComment"), "");
    // Only the key is left in valueAlphas, without a trailing bar, since text() drops empty values
    // at the end.
    EXPECT_EQ(stored("LONG")->text("valueAlphas"), "LONG");
    EXPECT_EQ(stored("LONG")->text("valueComment"), "\"" + tooLong + "\"");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("LONG", DynValue("")), DynValue(tooLong));

    // Back to a short value: the comment is emptied again.
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("LONG", DynValue("x")), "");
    EXPECT_EQ(stored("LONG")->text("valueComment"), "");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("LONG", DynValue("")), DynValue("x"));
}

TEST_F(SettingsStoreTest, TheSameValueTwiceWritesOnceAndSharedKeysAreExportedFromACloudFolder) {
    CloudDbAccess access;
    access.dbType = "logistics";
    // The access is set before the saves, so both rows are written while the session has a cloud
    // folder; the two keys then differ only in their synchronize flag.
    SessionService::setCloudDbAccess(access);
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("SHARED", DynValue(1)), "");
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("this_device", DynValue(1)), "");
    EXPECT_EQ(stored("SHARED")->integer("isToSynchronize"), 1);
    EXPECT_EQ(stored("this_device")->integer("isToSynchronize"), 0);

    const int64_t modified = stored("SHARED")->integer("sysModificationDateTime");
    // integer() gives 0 for a missing time, so without this check the comparison at the end could
    // pass as 0 against 0.
    ASSERT_NE(modified, 0);
    // Found, unchanged: nothing is written (a write would fail here).
    StoreFaults::failPuts("LookupCode", "written");
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("SHARED", DynValue(1)), "");
    StoreFaults::clear();
    EXPECT_EQ(stored("SHARED")->integer("sysModificationDateTime"), modified);
}

TEST_F(SettingsStoreTest, AClosedEngineGivesTheDefaultAndASaveSaysItFailed) {
    EXPECT_EQ(SettingsService::saveSettingIsolateSync("K", DynValue(5)), "");
    closeStore();
    EXPECT_EQ(SettingsService::getSettingIsolateSync("K", DynValue(1)), DynValue(5));  // from the cache
    // With the cached 5 gone, the next read has to go to the closed store. It returns the default
    // 1 and hides the failure, which readSettingIsolateSync reports instead.
    CacheService::clearSettings();
    EXPECT_EQ(SettingsService::getSettingIsolateSync("K", DynValue(1)), DynValue(1));
    // For the callers that act on it, the failed read is said, and nothing is cached.
    const Result<DynValue> read = SettingsService::readSettingIsolateSync("K", DynValue(1));
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), closedStoreText());
    // Had the default been cached after the failed read, later reads would take 1 for the stored
    // value although 5 was saved.
    EXPECT_FALSE(CacheService::getSetting("K"));
    const std::string error = SettingsService::saveSettingIsolateSync("K", DynValue(2));
    EXPECT_NE(error.find(closedStoreText()), std::string::npos) << error;
    EXPECT_FALSE(CacheService::getSetting("K"));
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheStoredValueInTheCache) {
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("COMPANY_NAME", DynValue("Old")), "");
    // The disk refuses every change from now on.
    StoreFaults::failPuts("LookupCode", "disk full", StoreFaults::Put::update);
    // The fault covers updates only, and the row already exists from the first save, so this save
    // is the one that hits it.
    const std::string error = SettingsService::saveSettingIsolateSync("COMPANY_NAME", DynValue("New"));
    EXPECT_NE(error.find("disk full"), std::string::npos) << error;
    EXPECT_EQ(SettingsService::getSettingIsolateSync("COMPANY_NAME", DynValue("")), DynValue("Old"));
    // The read before this line may be answered by the cache, the one after it must come from the
    // store. Both have to give Old, so the refused value has reached neither.
    CacheService::clearSettings();
    EXPECT_EQ(SettingsService::getSettingIsolateSync("COMPANY_NAME", DynValue("")), DynValue("Old"));
}

TEST_F(SettingsStoreTest, NeverCachedKeysAreReadFromTheDatabaseEveryTime) {
    const struct {
        const char* key;
        bool cacheable;
    } cases[] = {{"USE_MEMO_LANG", false}, {"SIZE_BARCODE_LEN", false}, {"no_cache_doc_updated", false},
                 {"synchronize_frequency", false}, {"CRM_USE_OPPORTUNITY", false}, {"COUNT_VAT", false},
                 {"last_mod_date_art", false}, {"last_ct_version_art", false}, {"is_initial_import_art", false},
                 {"COMPANY_PEPPOL_RECEIVE_LAST_DATE", false}, {"COMPANY_NAME", true}, {"pos_print_ticket", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SettingsService::_isCacheable(c.key), c.cacheable);
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(c.key, DynValue(1)), "");
        // For a cacheable key, the value 1 is in the cache from here on.
        EXPECT_EQ(SettingsService::getSettingIsolateSync(c.key, DynValue(0)), DynValue(1));
        // Another worker changes the value behind this one's back.
        LookupCode changed = *test::must(LookupCodeLDAO::getByTableIdCodeSyncStatic(1, c.key));
        // Index 0 holds the key and index 1 the literal. Saving through the data access bypasses
        // the settings service, so a cached 1 is not replaced.
        changed.valueAlphas[1] = "2.0000000";
        ASSERT_EQ(LookupCodeLDAO::justSaveSync(changed), "");
        // A cacheable key still answers 1 from the cache, while the others answer 2 from the
        // changed row.
        EXPECT_EQ(SettingsService::getSettingIsolateSync(c.key, DynValue(0)), DynValue(c.cacheable ? 1 : 2));
    }
}

TEST_F(SettingsStoreTest, RemovingASettingGivesTheDefaultAgain) {
    EXPECT_EQ(SettingsService::removeSetting("NEVER_SAVED"), "Setting NEVER_SAVED not found");
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("GONE", DynValue(4)), "");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("GONE", DynValue(0)), DynValue(4));
    EXPECT_EQ(SettingsService::removeSetting("GONE"), "");
    // The value 4 was readable just before, so the removal must also take it out of the cache, or
    // this read would still give 4.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("GONE", DynValue(0)), DynValue(0));
    // A removed key can be saved again, and the new value 6 is read rather than the old 4 or the
    // default.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("GONE", DynValue(6)), "");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("GONE", DynValue(0)), DynValue(6));
}

}  // namespace
}  // namespace neska
