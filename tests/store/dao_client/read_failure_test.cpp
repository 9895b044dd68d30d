// A read that fails is not "nothing found": the callers that write on the strength of a read
// (new ids, new codes, new tables, settings) stop with the error and write nothing.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "logic/services/settings_service.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "store/objectdb_dao/item_idao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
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
    // The record spoilt on the run's engine: on SQLite a column given a value of the wrong kind,
    // on the object database its stored bytes replaced by a few that are no record.
    void spoil(const std::string& table, const std::string& column, const DynValue& value, int64_t id) {
        if (onObjectDb()) {
            spoilt_.emplace_back(id, SyncAndStoreService::get().rawForTest(table, id));
            SyncAndStoreService::get().putRawForTest(table, id, "not a record");
        } else {
            auto rows = SqliteService::trySelectSqlSync("SELECT [" + column + "] FROM [" + table + "] WHERE [id] = ?", {id});
            ASSERT_TRUE(rows.ok() && !rows->empty()) << (rows.ok() ? "no row" : rows.error());
            spoilt_.emplace_back(id, rows->front().at(0));
            plant(table, column, value, id);
        }
    }
    // The record spoilt first put back as it was.
    void mendFirst(const std::string& table, const std::string& column) {
        ASSERT_FALSE(spoilt_.empty());
        const auto [id, was] = spoilt_.front();
        if (onObjectDb()) SyncAndStoreService::get().putRawForTest(table, id, std::get<std::string>(was));
        else plant(table, column, std::get<DynValue>(was), id);
    }
    // What the error of a read of that record names.
    std::string unreadable(const std::string& table, const std::string& column, int64_t id) const {
        const std::string n = std::to_string(id);
        return onObjectDb() ? "The record " + n + " of " + table + " cannot be read"
                            : "(table '" + table + "', column '" + column + "', row id " + n + ")";
    }
    // The codes of that filter, counted by the store of the run's engine.
    int64_t codes(const SqlFilterMap& filters) const {
        return must(onObjectDb() ? LookupCodeIDAO().getCountFilterSync(filters)
                                 : LookupCodeSDAO().getCountFilterSync(filters));
    }
    // Every code stored, counted without reading one.
    int64_t allCodes() const {
        return must(onObjectDb() ? LookupCodeIDAO().countAllSync() : LookupCodeSDAO().countAllSync());
    }
    // Whether the spoilt record is still as it was spoilt: nothing was written over it.
    bool stillSpoilt(const std::string& table, const std::string& column, int64_t id) const {
        if (onObjectDb()) return SyncAndStoreService::get().rawForTest(table, id) == "not a record";
        return count("SELECT COUNT(*) FROM [" + table + "] WHERE [id] = ? AND typeof([" + column + "]) = 'text'",
                     {id}) == 1;
    }
    // Each spoilt record's id and what it held: its stored bytes, or the column's value.
    std::vector<std::pair<int64_t, std::variant<std::string, DynValue>>> spoilt_;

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
    spoil("Item", "salePrice", DynValue("many"), item.id);

    const std::string where = unreadable("Item", "salePrice", item.id);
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
    EXPECT_NE(logText().find(onObjectDb() ? "ItemLDAO.getSync: " + where
                                          : "ItemLDAO.getSync: The stored record cannot be read " + where),
              std::string::npos);
}

TEST_F(ReadFailureTest, ACodeThatCannotBeReadIsNeverWrittenAgainAsANewOne) {
    // A setting whose stored code has an unreadable column: saving it must not add a second one.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("SHOP_NAME", DynValue("Old")), "");
    const SqlFilterMap bySetting = {{"lookupTableId", int64_t{1}}, {"code", std::string("SHOP_NAME")}};
    ASSERT_EQ(codes(bySetting), 1);
    const int64_t id = must(LookupCodeLDAO("PARAM").getByCode("SHOP_NAME"))->id;
    spoil("LookupCode", "externalIntId", DynValue("x9"), id);
    const int64_t stored = allCodes();
    const std::string where = unreadable("LookupCode", "externalIntId", id);
    const std::string error = SettingsService::saveSettingIsolateSync("SHOP_NAME", DynValue("New"));
    EXPECT_NE(error.find(where), std::string::npos) << error;
    EXPECT_EQ(allCodes(), stored);
    EXPECT_NE(SettingsService::removeSetting("SHOP_NAME").find(where), std::string::npos);
    EXPECT_TRUE(stillSpoilt("LookupCode", "externalIntId", id));
    if (!onObjectDb()) EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [deleted] = 1"), 0);

    // A code of a lookup table likewise: neither added again nor overwritten unseen. (The
    // setting put back first: the object database's key test of a code reads every code.)
    mendFirst("LookupCode", "externalIntId");
    LookupCodeLDAO units("UNIT");
    LookupCode kg = LookupCodeLDAO::create();
    kg.code = "KG";
    kg.valueAlphas[0] = "KG";
    ASSERT_EQ(units.save(kg), "");
    spoil("LookupCode", "externalIntId", DynValue("x9"), kg.id);
    const int64_t withKg = allCodes();
    const std::string kgWhere = unreadable("LookupCode", "externalIntId", kg.id);
    EXPECT_NE(units.createIfNotExist("KG", "Kilogram").find(kgWhere), std::string::npos);
    EXPECT_FALSE(units.getByCode("KG").ok());
    EXPECT_FALSE(units.getList().ok());
    EXPECT_EQ(units.getListCodeName().front().code, "ERROR");
    kg.valueAlphas[1] = "Kilogram";
    EXPECT_NE(LookupCodeLDAO::saveStaticSync(kg).find(kgWhere), std::string::npos);
    // The key of a code that cannot be read is not free: undeleting a twin is refused.
    LookupCode twin = kg;
    twin.id = 0;
    twin.deleted = true;
    const std::string undeleted = LookupCodeLDAO::delete_(twin);
    EXPECT_NE(undeleted.find(kgWhere), std::string::npos) << undeleted;
    EXPECT_TRUE(twin.deleted);
    EXPECT_EQ(allCodes(), withKg);
    EXPECT_TRUE(stillSpoilt("LookupCode", "externalIntId", kg.id));
    if (!onObjectDb()) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [code] = 'KG'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM [LookupCode] WHERE [valueAlphas] LIKE '%Kilogram%'"), 0);
    }
}

TEST_F(ReadFailureTest, ATableThatCannotBeLookedUpIsNotCreatedTwice) {
    ASSERT_TRUE(LookupTableLDAO::getByName("UNIT").ok());
    const int64_t tables = must(LookupTableLDAO::countAll());
    const int64_t unitId = must(LookupTableLDAO::getByName("UNIT")).id;
    spoil("LookupTable", "type", DynValue("general"), unitId);
    CacheService::clear();  // as a new session: the table's id is looked up again
    const std::string where = unreadable("LookupTable", "type", unitId);

    LookupCodeLDAO units("UNIT");
    EXPECT_EQ(units.lookupTableId(), 0);
    EXPECT_NE(units.getListSync().error().find(where), std::string::npos) << units.getListSync().error();
    EXPECT_FALSE(units.getByCode("KG").ok());  // would create the table
    LookupCode kg = LookupCodeLDAO::create();
    kg.code = "KG";
    const std::string saved = units.save(kg);
    EXPECT_NE(saved.find(where), std::string::npos) << saved;
    EXPECT_FALSE(LookupTableLDAO::getTableId("UNIT").ok());
    EXPECT_FALSE(LookupTableLDAO::getByName("UNIT").ok());
    EXPECT_EQ(must(LookupTableLDAO::countAll()), tables);
    EXPECT_EQ(codes({{"code", std::string("KG")}}), 0);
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
    const int64_t unitId = must(LookupTableLDAO::getByName("UNIT")).id;
    // The table of the highest number: UNIT, the last one made.
    spoil("LookupTable", "lookupTableId", DynValue("two"), unitId);
    const int64_t tables = must(LookupTableLDAO::countAll());

    // The next id would have been made up from an unreadable one (and clash with the settings').
    LookupTable vat = must(LookupTableLDAO::newSizedSync("VAT"));
    ASSERT_EQ(LookupTableLDAO::fill(vat), "");
    const std::string error = LookupTableLDAO::createAndSave(vat);
    // (The object database meets the spoilt record already where it looks the new name up.)
    if (onObjectDb())
        EXPECT_EQ(error.rfind("LookupTableLDAO.create('VAT'): " + unreadable("LookupTable", "lookupTableId", unitId), 0),
                  0u)
            << error;
    else
        EXPECT_EQ(error, "LookupTableLDAO.create('VAT'): LookupTable: the highest lookupTableId is not a number");
    EXPECT_EQ(LookupTableLDAO::lastError(), error);
    EXPECT_EQ(must(LookupTableLDAO::countAll()), tables);
}

}  // namespace
}  // namespace neska
