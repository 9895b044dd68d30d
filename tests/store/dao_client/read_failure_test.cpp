// A read that fails is not "nothing found": the callers that write on the strength of a read
// (new ids, new codes, new tables, settings) stop with the error and write nothing.

#include "logic/services/settings_service.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/item_idao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

struct ItemOps : TableLDAO<ItemOps, Item, ItemSDAO, ItemIDAO> {
    static constexpr const char* kClassName = "ItemLDAO";
    static constexpr const char* kCollection = "items";

    static Result<std::optional<Item>> getLocalByKey(const Item& imported) {
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.itemId); });
    }
};

class ReadFailureTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        BaseLDAO::clearCache();
    }
    void TearDown() override {
        BaseLDAO::clearCache();
        test::FolderTest::TearDown();
    }
    static void plant(const std::string& table, const std::string& column, const DynValue& value, int64_t id) {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [" + table + "] SET [" + column + "] = ? WHERE [id] = ?",
                                                   {value, id}),
                  "");
    }
    static int64_t count(const std::string& sql, const SqlValues& values = {}) {
        auto rows = SqliteService::trySelectSqlSync(sql, values);
        EXPECT_TRUE(rows.ok()) << rows.error();
        return rows.ok() && !rows->empty() ? rows->front().at(0).asInt() : -1;
    }
};

TEST_F(ReadFailureTest, AnUnreadableColumnFailsTheWholeRecordInEveryRead) {
    Item item = must(ItemOps::createBase());
    item.itemId = "A1";
    item.isToSynchronize = true;
    ASSERT_EQ(ItemOps::justSaveSync(item), "");
    plant("Item", "salePrice", DynValue("many"), item.id);

    const std::string where = "(table 'Item', column 'salePrice', row id " + std::to_string(item.id) + ")";
    const std::vector<std::pair<const char*, std::string>> reads = {
        {"getSync", ItemOps::getSync(item.id).error()},
        {"getBySysUIdSync", ItemOps::getBySysUIdSync(item.sysUId).error()},
        {"getByExternalIdSync", ItemOps::getByExternalIdSync(0).error()},
        {"getListFilter", ItemOps::getListFilter(0, {}).error()},
        {"getToSynchronize", ItemOps::getToSynchronize().error()},
        {"getLocalObject", ItemOps::getLocalObject(item).error()},
    };
    for (const auto& [read, error] : reads) EXPECT_NE(error.find(where), std::string::npos) << read << ": " << error;
    // The count does not read the row: it still answers.
    EXPECT_EQ(must(ItemOps::countAll()), 1);
    // Each failure is logged with the operation that met it.
    EXPECT_NE(logText().find("ItemLDAO.getSync: The stored record cannot be read " + where), std::string::npos);
}

TEST_F(ReadFailureTest, ACodeThatCannotBeReadIsNeverWrittenAgainAsANewOne) {
    // A setting whose stored code has an unreadable column: saving it must not add a second one.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("SHOP_NAME", DynValue("Old")), "");
    const std::string bySetting = "SELECT COUNT(*) FROM [LookupCode] WHERE [lookupTableId] = 1 AND [code] = ?";
    ASSERT_EQ(count(bySetting, {"SHOP_NAME"}), 1);
    const int64_t id = count("SELECT [id] FROM [LookupCode] WHERE [code] = ?", {"SHOP_NAME"});
    plant("LookupCode", "externalIntId", DynValue("x9"), id);
    const std::string error = SettingsService::saveSettingIsolateSync("SHOP_NAME", DynValue("New"));
    EXPECT_NE(error.find("table 'LookupCode', column 'externalIntId', row id " + std::to_string(id)),
              std::string::npos)
        << error;
    EXPECT_EQ(count(bySetting, {"SHOP_NAME"}), 1);
    EXPECT_NE(SettingsService::removeSetting("SHOP_NAME").find("column 'externalIntId'"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [deleted] = 1"), 0);

    // A code of a lookup table likewise: neither added again nor overwritten unseen.
    LookupCodeLDAO units("UNIT");
    LookupCode kg = LookupCodeLDAO::create();
    kg.code = "KG";
    kg.valueAlphas[0] = "KG";
    ASSERT_EQ(units.save(kg), "");
    plant("LookupCode", "externalIntId", DynValue("x9"), kg.id);
    EXPECT_NE(units.createIfNotExist("KG", "Kilogram").find("column 'externalIntId'"), std::string::npos);
    EXPECT_FALSE(units.getByCode("KG").ok());
    EXPECT_FALSE(units.getList().ok());
    EXPECT_EQ(units.getListCodeName().front().code, "ERROR");
    kg.valueAlphas[1] = "Kilogram";
    EXPECT_NE(LookupCodeLDAO::saveStaticSync(kg).find("column 'externalIntId'"), std::string::npos);
    // The key of a code that cannot be read is not free: undeleting a twin is refused.
    LookupCode twin = kg;
    twin.id = 0;
    twin.deleted = true;
    EXPECT_NE(LookupCodeLDAO::delete_(twin).find("column 'externalIntId'"), std::string::npos);
    EXPECT_TRUE(twin.deleted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [code] = 'KG'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [valueAlphas] LIKE '%Kilogram%'"), 0);
}

TEST_F(ReadFailureTest, ATableThatCannotBeLookedUpIsNotCreatedTwice) {
    ASSERT_TRUE(LookupTableLDAO::getByName("UNIT").ok());
    const int64_t tables = must(LookupTableLDAO::countAll());
    const int64_t unitId = count("SELECT [id] FROM [LookupTable] WHERE [name] = 'UNIT'");
    plant("LookupTable", "type", DynValue("general"), unitId);
    CacheService::clear();  // as a new session: the table's id is looked up again

    LookupCodeLDAO units("UNIT");
    EXPECT_EQ(units.lookupTableId(), 0);
    EXPECT_NE(units.getListSync().error().find("table 'LookupTable', column 'type'"), std::string::npos);
    EXPECT_FALSE(units.getByCode("KG").ok());  // would create the table
    LookupCode kg = LookupCodeLDAO::create();
    kg.code = "KG";
    EXPECT_NE(units.save(kg).find("column 'type'"), std::string::npos);
    EXPECT_FALSE(LookupTableLDAO::getTableId("UNIT").ok());
    EXPECT_FALSE(LookupTableLDAO::getByName("UNIT").ok());
    EXPECT_EQ(must(LookupTableLDAO::countAll()), tables);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [code] = 'KG'"), 0);
}

TEST_F(ReadFailureTest, AFailedExistenceCheckStopsTheDrawingOfIds) {
    // A table that cannot be read: the duplicate test cannot run, so no id is handed out.
    StoreFaults::failReads("Item", "no such table: Item");
    for (const auto& [what, error] : std::vector<std::pair<const char*, std::string>>{
             {"createBase", ItemOps::createBase().error()},
             {"drawSysUId", ItemOps::drawSysUId().error()},
             {"drawId", ItemOps::drawId().error()},
         }) {
        EXPECT_NE(error.find("no such table: Item"), std::string::npos) << what << ": " << error;
    }
    EXPECT_NE(logText().find("ItemLDAO.drawSysUId: "), std::string::npos);

    // The folder may ask for no test: then an id is drawn without one.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("CHECK_DOUBLE_UID", false), "");
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("CHECK_DOUBLE_ID", false), "");
    BaseLDAO::clearCache();
    EXPECT_TRUE(ItemOps::createBase().ok());
    EXPECT_TRUE(ItemOps::drawId().ok());
}

TEST_F(ReadFailureTest, AClosedDatabaseStopsTheDrawingOfIdsAndWritesNothing) {
    ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
    LookupTable unit = must(LookupTableLDAO::newSizedSync("UNIT"));
    ASSERT_EQ(LookupTableLDAO::fill(unit), "");
    const int64_t tables = must(LookupTableLDAO::countAll());

    closeStore();
    const std::string closed = closedStoreText();
    EXPECT_EQ(ItemOps::createBase().error(), closed);
    EXPECT_EQ(ItemOps::drawId().error(), closed);
    EXPECT_EQ(LookupTableLDAO::create().error(), closed);
    EXPECT_EQ(AnalyticsStructureLDAO::getByEntityLevelCreateSync("A", "1").error(), closed);
    EXPECT_NE(LookupTableLDAO::createAndSave(unit).find(closed), std::string::npos);
    EXPECT_EQ(unit.lookupTableId, 0);
    EXPECT_NE(LookupTableLDAO::getByName("VAT").error().find(closed), std::string::npos);
    EXPECT_NE(LookupTableLDAO::lastError().find(closed), std::string::npos);

    reopenStore();
    EXPECT_EQ(must(LookupTableLDAO::countAll()), tables);
}

TEST_F(ReadFailureTest, AnUnreadableHighestTableIdGivesNoNewTable) {
    ASSERT_TRUE(LookupTableLDAO::getByName("UNIT").ok());
    const int64_t unitId = count("SELECT [id] FROM [LookupTable] WHERE [name] = 'UNIT'");
    plant("LookupTable", "lookupTableId", DynValue("two"), unitId);
    const int64_t tables = must(LookupTableLDAO::countAll());

    // The next id would have been made up from an unreadable one (and clash with the settings').
    LookupTable vat = must(LookupTableLDAO::newSizedSync("VAT"));
    ASSERT_EQ(LookupTableLDAO::fill(vat), "");
    const std::string error = LookupTableLDAO::createAndSave(vat);
    EXPECT_EQ(error, "LookupTableLDAO.create('VAT'): LookupTable: the highest lookupTableId is not a number");
    EXPECT_EQ(LookupTableLDAO::lastError(), error);
    EXPECT_EQ(must(LookupTableLDAO::countAll()), tables);
}

}  // namespace
}  // namespace neska
