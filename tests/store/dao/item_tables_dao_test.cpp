#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/dao/barcode_dao.h"
#include "store/dao/batch_serial_dao.h"
#include "store/dao/inventory_dao.h"
#include "store/dao/item_component_dao.h"
#include "store/dao/item_dao.h"
#include "store/dao/item_min_stock_dao.h"
#include "store/dao/item_price_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_component_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/barcode_idao.h"
#include "model/dictionary/tables/dic_inventory.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/om_api/barcode.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "store/services/store_faults.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using ServerJson = test::RestServer::Json;

class ItemTablesTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        for (const char* code : {"art", "price", "artpart", "stkmin", "barcode", "lotser", "stk"}) rest.addTable(code);
    }

    // A full import of the table, up to the server's highest id.
    template <typename Dao>
    void importAll(const std::string& code) {
        // Worked out at call time, so the records have to be on the server before this runs.
        int64_t highest = 0;
        for (const auto& s : rest.tables().all(code)) highest = std::max(highest, s.sqlid);
        ImportArgs a = importArgs(highest);
        Dao::importInStore(a);
    }
    // A changed-rows import of what the server changed after the version.
    template <typename Dao>
    void importChanged(int64_t sinceVersion) {
        // The version picks the rows here, so no highest id is worked out. The arguments point to
        // last, which lives in this frame until the import returns.
        LastModification last(sinceVersion, std::nullopt);
        ImportArgs a = importArgs(0, &last);
        Dao::importInStore(a);
    }
};

// --- Barcodes ---

struct StoredBarcode {
    std::string text;
    // No case expects -1, so a number that was not filled in cannot pass for the 0 of an empty
    // barcode.
    int64_t number = -1;
    bool deleted = false;
};

// Gives the first match in list order, or nothing when no record has the id. Deleted records count
// unless deletedToo is false, because the deletion check below needs to find one.
std::optional<StoredBarcode> importedBarcodeOf(const std::string& barcodeId, bool deletedToo = true) {
    std::vector<Barcode> all = must(BarcodeLDAO::getListFilter(0, {}));
    for (const Barcode& b : all)
        if (b.barcodeId == barcodeId && (deletedToo || !b.deleted)) return StoredBarcode{b.barcode, b.number, b.deleted};
    return std::nullopt;
}

// The number of an imported barcode comes from its trimmed text, on the bulk path and record by record.
TEST_F(ItemTablesTest, BarcodeNumberOfEveryImportPath) {
    // The text as the server sends it, then the text and the number expected in the store.
    struct Case {
        std::string text;
        std::string stored;
        int64_t number;
    };
    // Numbers in use stay unique: each pass has its own leading digit.
    auto casesOf = [](char lead) {
        // With '5' the first case expects 5 * 10^12 + 412345678905 = 5412345678905, and the second
        // 40 + 5 = 45. Eighteen digits still become a number, while nineteen digits, letters or a
        // dash give 1, and a text that is empty once trimmed gives 0.
        const std::string d(1, lead);
        return std::vector<Case>{
            {"  " + d + "412345678905 ", d + "412345678905", (lead - '0') * 1000000000000 + 412345678905},
            {"\t4" + d + "\n", "4" + d, 40 + (lead - '0')},
            {d + "23456789012345678", d + "23456789012345678", (lead - '0') * 100000000000000000 + 23456789012345678},
            {"1234567890123456789", "1234567890123456789", 1},
            {"ABC123", "ABC123", 1},
            {"12-34", "12-34", 1},
            {"", "", 0},
            {"   ", "", 0},
        };
    };
    // The full import runs first with ids F1 to F8, the changed rows follow with C1 to C8.
    // Separate ids keep the second pass from merely updating the records of the first.
    for (const bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "full import" : "changed rows");
        const std::vector<Case> cases = casesOf(bulk ? '5' : '6');
        const int64_t since = rest.tables().currentVersion();
        std::vector<ServerJson> seeded;
        int n = 0;
        for (const Case& c : cases) {
            const std::string id = std::string(bulk ? "F" : "C") + std::to_string(++n);
            seeded.push_back({{"barcodeid", id}, {"barcode", c.text}, {"artid", "A"}, {"uuid", "uuid-" + id}});
        }
        rest.seed("barcode", seeded);
        if (bulk)
            importAll<BarcodeDAO>("barcode");
        else
            importChanged<BarcodeDAO>(since);
        // Counted again from the start, so that each id meets the case it was seeded from.
        n = 0;
        for (const Case& c : cases) {
            const std::string id = std::string(bulk ? "F" : "C") + std::to_string(++n);
            SCOPED_TRACE("'" + c.text + "'");
            const auto b = importedBarcodeOf(id);
            ASSERT_TRUE(b);
            EXPECT_EQ(b->text, c.stored);
            EXPECT_EQ(b->number, c.number);
        }
    }

    // Deleted on the server while live here: stored deleted, its number derived again from the local text.
    const auto held = rest.tables().all("barcode");
    // The first record held is the first one seeded, F1, which is why the result is looked up
    // under that id.
    const int64_t sqlid = held.front().sqlid;
    {
        // Written straight through the store of the engine in use: the data access would derive the number.
        Barcode local = must(BarcodeLDAO::getByExternalIdSync(sqlid)).value();
        // Text and number are made to disagree so that the result shows its source: a kept number
        // would be 5, one from the server's text 5412345678905, and one from the local text 777.
        local.barcode = " 777 ";
        local.number = 5;
        ASSERT_EQ(onObjectDb() ? BarcodeIDAO().justSaveSync(local) : BarcodeSDAO().justSaveSync(local), "");
    }
    const int64_t since = rest.tables().currentVersion();
    ASSERT_TRUE(rest.tables().remove("barcode", sqlid));
    importChanged<BarcodeDAO>(since);
    const auto gone = importedBarcodeOf("F1");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->deleted);
    EXPECT_EQ(gone->text, "777");
    EXPECT_EQ(gone->number, 777);
}

// --- Stock ---

struct StockRow {
    // The local id: the same one before and after an import shows that the row was updated in
    // place and not replaced.
    int64_t id = 0;
    int64_t sqlid = 0;
    double qty = 0;
    bool deleted = false;
};

// Does not filter on deleted, so a deleted twin in the list would also break the expected size of
// 1.
std::vector<StockRow> stockRowsOf(const std::string& itemId) {
    std::vector<StockRow> out;
    for (const Inventory& i : must(InventoryLDAO::getListFilter(0, {})))
        if (i.itemId == itemId) out.push_back({i.id, i.externalIntId, i.stockQty, i.deleted});
    return out;
}

// Colour and batch stay as createSync leaves them and have to equal the empty ones of
// serverStockRow, or the two keys would differ. Neither the server id nor the server's uuid is
// set, so the key is what brings the rows together.
Inventory storedStockRow(const std::string& itemId, double qty, bool deleted) {
    Inventory i = must(InventoryLDAO::createSync());
    i.itemId = itemId;
    i.warehouseCode = "W1";
    i.stockQty = qty;
    i.deleted = deleted;
    EXPECT_EQ(InventoryLDAO::justSaveSync(i), "");
    return i;
}

ServerJson serverStockRow(const std::string& itemId, double qty, int64_t sqlid = 0) {
    ServerJson j = {{"artid", itemId}, {"color", ""}, {"stkid", "W1"}, {"lotserid", ""}, {"stock", qty}};
    // The uuid includes the server id, so two records of one key, such as TWICE with 10 and 11,
    // still have different uuids and can meet by their key alone.
    j["uuid"] = "uuid-stk-" + itemId + "-" + std::to_string(sqlid);
    // With 0 the id is left out, and the server gives the record one when it is seeded.
    if (sqlid) j["sqlid"] = sqlid;
    return j;
}

// A stock position from the server lands on the local one of its key, deleted or not: one row per key, always.
TEST_F(ItemTablesTest, StockPositionIsMatchedByKeyNeverDoubled) {
    // Revived, record by record: the local position was deleted here.
    const Inventory revived = storedStockRow("REV", 3, true);
    int64_t since = rest.tables().currentVersion();
    rest.seed("stk", {serverStockRow("REV", 5)});
    importChanged<InventoryDAO>(since);
    auto rev = stockRowsOf("REV");
    ASSERT_EQ(rev.size(), 1u);
    // The same local id as before: the deleted row itself came back to life, and no new one was
    // inserted next to it.
    EXPECT_EQ(rev[0].id, revived.id);
    EXPECT_FALSE(rev[0].deleted);
    EXPECT_EQ(rev[0].qty, 5);

    // Revived by a full import of a table that is not empty.
    const Inventory again = storedStockRow("BULK", 1, true);
    rest.seed("stk", {serverStockRow("BULK", 8)});
    // The server still holds REV, so this full import brings that position a second time along
    // with BULK.
    importAll<InventoryDAO>("stk");
    auto bulk = stockRowsOf("BULK");
    ASSERT_EQ(bulk.size(), 1u);
    EXPECT_EQ(bulk[0].id, again.id);
    EXPECT_FALSE(bulk[0].deleted);
    EXPECT_EQ(bulk[0].qty, 8);
}

// A full import into an empty stock table: a key held twice by the server (in one page, or in two
// windows) gives one row with the last one's values; a deleted server record stores nothing.
TEST_F(ItemTablesTest, FullStockImportKeepsOneRowPerKey) {
    // TWICE has neighbouring ids, 10 and 11, which arrive in one page. WIN has 20 and 50020, far
    // enough apart to fall into two windows of ids, so the second one meets a row that is already
    // stored.
    ASSERT_TRUE(rest.tables().put("stk", serverStockRow("TWICE", 1, 10), true));
    ASSERT_TRUE(rest.tables().put("stk", serverStockRow("TWICE", 2, 11), true));
    ASSERT_TRUE(rest.tables().put("stk", serverStockRow("WIN", 4, 20), true));
    ASSERT_TRUE(rest.tables().put("stk", serverStockRow("WIN", 6, 50020), true));
    ASSERT_TRUE(rest.tables().put("stk", serverStockRow("GONE", 9, 30), true));
    // Taken before the removal, so the changed-rows import at the end gets the deletion of 30 as
    // well as the new WIN. For the full import it plays no part.
    const int64_t since = rest.tables().currentVersion();
    ASSERT_TRUE(rest.tables().remove("stk", 30));
    importAll<InventoryDAO>("stk");

    auto twice = stockRowsOf("TWICE");
    ASSERT_EQ(twice.size(), 1u);
    // The record with the higher id, 11, comes last, so its quantity of 2 replaces the 1 of record
    // 10.
    EXPECT_EQ(twice[0].qty, 2);
    EXPECT_EQ(twice[0].sqlid, 11);
    auto win = stockRowsOf("WIN");
    ASSERT_EQ(win.size(), 1u) << "a key seen again in a later window updates its row";
    EXPECT_EQ(win[0].qty, 6);
    EXPECT_TRUE(stockRowsOf("GONE").empty());
    EXPECT_TRUE(stockRowsOf("").empty()) << "no row for a deleted record's empty stub";

    // The same key changed afterwards on the server: still one row.
    ServerJson changed = serverStockRow("WIN", 7, 50020);
    // The same server id, 50020, so this changes the record on the server and adds no third WIN.
    ASSERT_TRUE(rest.tables().put("stk", changed));
    importChanged<InventoryDAO>(since);
    win = stockRowsOf("WIN");
    ASSERT_EQ(win.size(), 1u);
    EXPECT_EQ(win[0].qty, 7);
    EXPECT_EQ(run.tables.back().errorMessage, "");
}

// --- Items: the unit check ---

std::optional<LookupCode> unitCodeOf(const std::string& code) {
    // A 0 stands for a table that does not exist. It is reported here, because the lookup below
    // would otherwise make a missing table look like a missing code.
    const int64_t table = must(LookupTableLDAO::getTableIdSync("UNIT", false));
    EXPECT_NE(table, 0);
    return must(LookupCodeLDAO::getByTableIdCodeSyncStatic(table, code));
}

ServerJson serverItemOf(const std::string& itemId, const std::string& unit) {
    return {{"artid", itemId}, {"unit", unit}, {"uuid", "uuid-art-" + itemId}};
}

// Every distinct unit of the run is made (description capitalised), on both import paths; a
// deleted item makes none; a failure of the check fails the table and keeps nothing of the page.
TEST_F(ItemTablesTest, ImportedItemsGetEveryMissingUnit) {
    LookupTable units = must(LookupTableLDAO::create());
    units.name = "UNIT";
    // The unit codes are found through this id, and unitCodeOf reads 0 as no table, so it must not
    // stay 0.
    if (units.lookupTableId == 0) units.lookupTableId = 77;
    ASSERT_EQ(LookupTableLDAO::saveSync(units, false, false), "");
    // One page with a repeated unit (KGS), an empty one and one in mixed case.
    rest.seed("art", {serverItemOf("I1", "KGS"), serverItemOf("I2", ""), serverItemOf("I3", "bOx"), serverItemOf("I4", "KGS")});
    importAll<ItemDAO>("art");
    ASSERT_TRUE(unitCodeOf("KGS"));
    // The code keeps the server's spelling and the description is capitalised: KGS gives Kgs, and
    // bOx gives Box.
    EXPECT_EQ(unitCodeOf("KGS")->valueAlphas[1], "Kgs");
    ASSERT_TRUE(unitCodeOf("bOx"));
    EXPECT_EQ(unitCodeOf("bOx")->valueAlphas[1], "Box");

    int64_t since = rest.tables().currentVersion();
    rest.seed("art", {serverItemOf("I5", "ltr")});
    // seed returns the records with the ids they were given; this one is kept so that the item can
    // be removed below.
    const int64_t doomed = rest.seed("art", {serverItemOf("I6", "pal")})[0]["sqlid"].get<int64_t>();
    importChanged<ItemDAO>(since);
    EXPECT_TRUE(unitCodeOf("ltr"));
    // Noted again after the import of I5 and I6, so that the next one starts from the removal
    // alone.
    since = rest.tables().currentVersion();
    ASSERT_TRUE(rest.tables().remove("art", doomed));
    importChanged<ItemDAO>(since);
    EXPECT_TRUE(must(ItemLDAO::getByExternalIdSync(doomed))->deleted);

    // The lookup table refuses a unit: the import fails with its text, nothing of the page stays.
    StoreFaults::failPuts(DicLookupCode().name, "unit refused", StoreFaults::Put::insert,
                          [](const BaseConvert& r) { return static_cast<const LookupCode&>(r).code == "BAD"; });
    since = rest.tables().currentVersion();
    // The store would take the unit of I7 and refuses that of I8. Item I7 and its unit must both
    // be missing afterwards, which shows that items and units of a page are kept or dropped
    // together.
    rest.seed("art", {serverItemOf("I7", "new"), serverItemOf("I8", "BAD")});
    LastModification last(since, std::nullopt);
    ImportArgs a = importArgs(0, &last);
    // Stays empty when the import throws nothing, and the search for the text then fails.
    std::string thrown;
    try {
        ItemDAO::importInStore(a);
    } catch (const std::exception& e) {
        thrown = e.what();
    }
    EXPECT_NE(thrown.find("unit refused"), std::string::npos) << thrown;
    EXPECT_FALSE(must(ItemLDAO::getByItemIdSync("I7"))) << "the page is rolled back";
    EXPECT_FALSE(unitCodeOf("new"));
    EXPECT_NE(run.tables.back().errorMessage.find("unit refused"), std::string::npos);
}


// --- Every table: import, post, delete ---

struct ItemTableRow {
    int64_t id = 0;
    int64_t sqlid = 0;
    std::string uuid;
    bool deleted = false;
    // Waiting to be posted; a successful post takes the mark away, a refused one leaves it.
    bool marked = false;
    std::string error;
};

// One table seen through its server access and its local side, records as server JSON.
struct ItemTableCase {
    std::string code;
    // The record of one key. It always has a uuid, by which the tests find the same record on both
    // sides.
    std::function<ServerJson(const std::string& key)> json;
    bool deletedStubMatches = true;  // stock never matches by server id
    // Saves past the server. An sqlid of 0 makes a record that the server has not numbered yet.
    std::function<int64_t(const ServerJson&, int64_t sqlid, bool marked)> store;  // the local id
    std::function<std::vector<ItemTableRow>()> rows;
    std::function<void(ImportArgs&)> import;
    // Two kinds of nothing: an empty function is a table without posting and throws when called,
    // so check it first; an empty result is a post that failed.
    std::function<std::optional<std::vector<ItemTableRow>>(Synchronization&)> post;  // none: no posting
};

template <typename R>
ItemTableRow itemTableRowOf(const R& r) {
    // Filled by position, so the order has to follow the fields of ItemTableRow. Swapping id and
    // sqlid would still compile, as both are of the same type.
    return {r.id, r.externalIntId, r.sysUId, r.deleted, r.isToSynchronize, r.synchronizeError};
}

// Builds the case of one table from its server access Dao and record type R. The local side is
// reached through the descriptor of Dao, so adding a table takes no more than its key fields and a
// way to list its records.
template <typename Dao, typename R>
ItemTableCase itemTableCase(std::string code, std::function<ServerJson(const std::string&)> keyJson,
                    std::function<std::vector<R>()> all, bool canPost = true) {
    ItemTableCase c;
    c.code = code;
    // Captured by copy, because the case outlives this call.
    c.json = [code, keyJson](const std::string& key) {
        ServerJson j = keyJson(key);
        j["uuid"] = "uuid-" + code + "-" + key;
        return j;
    };
    c.store = [](const ServerJson& j, int64_t sqlid, bool marked) {
        R r = fromJson<R>(j);
        // Set after the conversion, so that the arguments win over whatever the JSON says. Other
        // fields, such as deleted, do come from the JSON.
        r.externalIntId = sqlid;
        r.isToSynchronize = marked;
        EXPECT_EQ(Dao::descriptor().local.justSaveSync(r), "");
        return r.id;
    };
    c.rows = [all] {
        std::vector<ItemTableRow> out;
        for (const R& r : all()) out.push_back(itemTableRowOf(r));
        return out;
    };
    c.import = [](ImportArgs& a) { Dao::importInStore(a); };
    // The branch is compiled only for a Dao whose postList accepts these arguments; for others
    // post stays empty. canPost turns posting off at run time for a table that would pass this
    // check.
    if constexpr (requires(std::vector<R> v, Synchronization& s) {
                      Dao::postList(SessionService::apiParam(), false, v, s);
                  }) {
        if (canPost)
            c.post = [all](Synchronization& sync) -> std::optional<std::vector<ItemTableRow>> {
                auto marked = must(Dao::descriptor().local.getToSynchronize());
                // The export hands deleted records in too: they lose their mark and are never sent.
                for (const R& r : all())
                    if (r.deleted && r.isToSynchronize) marked.push_back(r);
                auto answer = Dao::postList(SessionService::apiParam(), false, marked, sync);
                // A failed post is passed on as an empty result, which the tests can tell from an
                // answer with no records.
                if (!answer) return std::nullopt;
                std::vector<ItemTableRow> out;
                for (const R& r : *answer) out.push_back(itemTableRowOf(r));
                return out;
            };
    }
    return c;
}

// One case for each table. The key k goes into one field and the others stay fixed, so two records
// of a table differ by k alone: in stkmin k is the artid, while stkid is W1 and color is empty.
std::vector<ItemTableCase> itemTables() {
    return {
        itemTableCase<ItemDAO, Item>(
            "art", [](const std::string& k) { return ServerJson{{"artid", k}}; },
            [] { return must(ItemLDAO::getListFilter(0, {})); }),
        itemTableCase<ItemPriceDAO, ItemPrice>(
            "price", [](const std::string& k) { return ServerJson{{"priceid", k}, {"type", 1}, {"id", "A"}}; },
            [] { return must(ItemPriceLDAO::getListFilter(0, {})); }),
        itemTableCase<ItemComponentDAO, ItemComponent>(
            "artpart", [](const std::string& k) { return ServerJson{{"artid", "P"}, {"artpartid", k}}; },
            [] { return must(ItemComponentLDAO::getListFilter({})); }),
        itemTableCase<ItemMinStockDAO, ItemMinStock>(
            "stkmin", [](const std::string& k) { return ServerJson{{"artid", k}, {"stkid", "W1"}, {"color", ""}}; },
            [] { return must(ItemMinStockLDAO::getListFilter(0, {})); }),
        itemTableCase<BarcodeDAO, Barcode>(
            "barcode", [](const std::string& k) { return ServerJson{{"barcodeid", k}, {"barcode", "4" + k}}; },
            [] { return must(BarcodeLDAO::getListFilter(0, {})); }),
        itemTableCase<BatchSerialDAO, BatchSerial>(
            "lotser", [](const std::string& k) { return ServerJson{{"artid", "A"}, {"color", ""}, {"lotserid", k}}; },
            [] { return must(BatchSerialLDAO::getListFilter(0, {})); }),
        [] {
            // Built in a lambda called on the spot, because this case needs a field changed after
            // it is made. The false at its end leaves post empty.
            ItemTableCase c = itemTableCase<InventoryDAO, Inventory>(
                "stk",
                [](const std::string& k) {
                    return ServerJson{{"artid", k}, {"color", ""}, {"stkid", "W1"}, {"lotserid", ""}};
                },
                [] { return must(InventoryLDAO::getListFilter(0, {})); }, false);
            // The server's deletion arrives as a stub without the key fields, and stock is matched
            // by key alone, so the local row stays live.
            c.deletedStubMatches = false;
            return c;
        }(),
    };
}

// The result points into rows and holds only while that vector stays as it is: after rows is
// filled anew, look the record up again. Gives nullptr when no row has the uuid.
const ItemTableRow* itemRowWith(const std::vector<ItemTableRow>& rows, const std::string& uuid) {
    for (const ItemTableRow& r : rows)
        if (r.uuid == uuid) return &r;
    return nullptr;
}

// Each table: a full import matches the local record by its key and inserts the new ones; a
// changed-rows import then updates, inserts and applies the server's deletion.
TEST_F(ItemTablesTest, EveryTableImportsInsertsUpdatesAndDeletes) {
    for (const ItemTableCase& t : itemTables()) {
        SCOPED_TRACE(t.code);
        // UPD will also exist locally, DEL is removed from the server later, and NEW is known to
        // the server alone.
        const ServerJson upd = t.json("UPD"), del = t.json("DEL"), fresh = t.json("NEW");
        // The answers come in the order seeded: held[0] is UPD, held[1] DEL and held[2] NEW, whose
        // id is the highest and therefore bounds the full import.
        const auto held = rest.seed(t.code, {upd, del, fresh});
        // Has the server's key and uuid but no server id, like a record made here before the first
        // import; the import has to supply the id.
        const int64_t updId = t.store(upd, 0, false);

        ImportArgs full = importArgs(held[2]["sqlid"].get<int64_t>());
        t.import(full);
        auto rows = t.rows();
        // UPD, DEL and NEW. A fourth row would mean that UPD was copied and not matched.
        ASSERT_EQ(rows.size(), 3u);
        ASSERT_TRUE(itemRowWith(rows, upd["uuid"]));
        EXPECT_EQ(itemRowWith(rows, upd["uuid"])->id, updId) << "matched, not copied";
        EXPECT_EQ(itemRowWith(rows, upd["uuid"])->sqlid, held[0]["sqlid"].get<int64_t>());
        ASSERT_TRUE(itemRowWith(rows, fresh["uuid"]));

        const int64_t since = rest.tables().currentVersion();
        ASSERT_TRUE(rest.tables().remove(t.code, held[1]["sqlid"].get<int64_t>()));
        const ServerJson later = t.json("LATER");
        rest.seed(t.code, {later});
        LastModification last(since, std::nullopt);
        ImportArgs changed = importArgs(0, &last);
        t.import(changed);
        rows = t.rows();
        // Three rows plus LATER. The deletion on the server does not take the local row away;
        // where it can be matched, it is flagged as deleted.
        ASSERT_EQ(rows.size(), 4u);
        ASSERT_TRUE(itemRowWith(rows, del["uuid"]));
        EXPECT_EQ(itemRowWith(rows, del["uuid"])->deleted, t.deletedStubMatches);
        ASSERT_TRUE(itemRowWith(rows, later["uuid"]));
        EXPECT_GT(itemRowWith(rows, later["uuid"])->sqlid, 0);
        EXPECT_EQ(run.tables.back().tableName, t.code);
        EXPECT_EQ(run.tables.back().errorMessage, "");
    }
}

// Each table that posts: a new record gets its server id, one the server has is updated, a
// deleted one is not sent; all lose their mark. Stock has no posting at all.
TEST_F(ItemTablesTest, PostsWriteTheAnswersBack) {
    Synchronization exportRun;
    exportRun.type = 1;
    // One run serves every table. Each post adds its entry at the end, so back() is the table just
    // posted.
    ASSERT_EQ(SynchronizationLDAO::startSync(exportRun), "");
    for (const ItemTableCase& t : itemTables()) {
        SCOPED_TRACE(t.code);
        if (!t.post) {
            EXPECT_EQ(t.code, "stk");
            continue;
        }
        // PNEW has no server id and is inserted, PON carries the id it got on the server and is
        // updated, and PGONE is deleted locally without ever having been sent.
        const ServerJson fresh = t.json("PNEW"), known = t.json("PON"), gone = t.json("PGONE");
        const int64_t knownSqlid = rest.seed(t.code, {known})[0]["sqlid"].get<int64_t>();
        const int64_t freshId = t.store(fresh, 0, true);
        t.store(known, knownSqlid, true);
        ServerJson goneJson = gone;
        // The conversion in store takes the flag over from the JSON, so the record is saved as
        // deleted and still marked.
        goneJson["deleted"] = true;
        t.store(goneJson, 0, true);

        // Counted after PON was seeded, so the one record more can only be PNEW.
        const size_t before = rest.tables().all(t.code).size();
        auto answer = t.post(exportRun);
        ASSERT_TRUE(answer) << logText();
        // PNEW and PON; the deleted record has no answer, although it was handed in.
        EXPECT_EQ(answer->size(), 2u);
        EXPECT_EQ(rest.tables().all(t.code).size(), before + 1) << "the deleted one is not sent";
        const auto rows = t.rows();
        const ItemTableRow* sent = itemRowWith(rows, fresh["uuid"]);
        ASSERT_TRUE(sent);
        // The server id is written into the row that was posted, not into a new one.
        EXPECT_EQ(sent->id, freshId);
        EXPECT_GT(sent->sqlid, 0);
        ASSERT_TRUE(rest.tables().find(t.code, sent->sqlid));
        // Looks up the id that was written back: had the answers been mixed up, it would lead to
        // the uuid of another record.
        EXPECT_EQ(rest.tables().find(t.code, sent->sqlid)->data["uuid"], fresh["uuid"]);
        // Goes over all rows, so it includes PGONE, which loses its mark without being sent.
        for (const ItemTableRow& r : rows) {
            EXPECT_FALSE(r.marked) << r.uuid;
            EXPECT_EQ(r.error, "") << r.uuid;
        }
        EXPECT_EQ(exportRun.tables.back().tableName, t.code);
        EXPECT_TRUE(exportRun.tables.back().done);
    }
}

// A refused record keeps its mark and carries the server's text, on items and prices.
TEST_F(ItemTablesTest, RefusedPostKeepsTheMark) {
    Synchronization exportRun;
    exportRun.type = 1;
    ASSERT_EQ(SynchronizationLDAO::startSync(exportRun), "");
    for (const ItemTableCase& t : itemTables()) {
        if (t.code != "art" && t.code != "price") continue;
        SCOPED_TRACE(t.code);
        const ServerJson ok = t.json("ROK"), bad = t.json("RBAD");
        // Both go out in the same post, so the refusal of one must not hold back the other.
        t.store(ok, 0, true);
        t.store(bad, 0, true);
        rest.rejectPosted(t.code, "[UUID] = '" + bad["uuid"].get<std::string>() + "'",
                          test::RestServer::PostReject::Error, "no such family");
        auto answer = t.post(exportRun);
        // A refused record is not a failed post: there is still an answer, and the refusal stands
        // on the record itself.
        ASSERT_TRUE(answer);
        const auto rows = t.rows();
        EXPECT_FALSE(itemRowWith(rows, ok["uuid"])->marked);
        EXPECT_TRUE(itemRowWith(rows, bad["uuid"])->marked);
        EXPECT_EQ(itemRowWith(rows, bad["uuid"])->error, "no such family");
        // Without a server id the record still counts as new when it is posted again.
        EXPECT_EQ(itemRowWith(rows, bad["uuid"])->sqlid, 0);
    }
}

// The server deletes of items, prices and numbers as their local deletes see them.
TEST_F(ItemTablesTest, ServerDeletesMapEveryStatus) {
    struct Table {
        std::string code;
        std::function<std::string(int64_t localId)> cloudDelete;
    };
    // Each function reads the record back by its local id, so the delete works with the server id
    // that the store holds.
    const std::vector<Table> tables = {
        {"art", [](int64_t id) { return ItemLDAO::cloudDelete(*must(ItemLDAO::getSync(id))); }},
        {"price", [](int64_t id) { return ItemPriceLDAO::cloudDelete(*must(ItemPriceLDAO::get(id))); }},
        {"lotser", [](int64_t id) { return BatchSerialLDAO::cloudDelete(*must(BatchSerialLDAO::get(id))); }},
    };
    struct Status {
        const char* name;
        // When false, the local record gets a server id that was never seeded, so that the delete
        // finds nothing.
        bool onServer;
        // Called once the record is in place, because a reference has to name the server id it was
        // given.
        std::function<void(const std::string& code, int64_t sqlid)> arrange;
        std::string message;  // "" : deleted
        bool goneOnServer;
    };
    // A record that is already gone counts as deleted, so 404 gives no message. The refusal of
    // deletes is set for the whole table and not lifted here, which is why 405 stands last.
    const std::vector<Status> statuses = {
        {"200", true, [](const std::string&, int64_t) {}, "", true},
        {"404", false, [](const std::string&, int64_t) {}, "", false},
        {"referenced", true,
         [&](const std::string& code, int64_t id) { rest.setReferencedBy(code, id, "docdet"); },
         "which is referenced in the table docdet", false},
        {"405", true, [&](const std::string& code, int64_t) { rest.denyDeletes(code); },
         TS::l("1023^Access to the cloud server denied"), false},
    };
    std::vector<ItemTableCase> all = itemTables();
    int n = 0;
    for (const Table& t : tables) {
        const ItemTableCase* c = nullptr;
        for (const ItemTableCase& x : all)
            if (x.code == t.code) c = &x;
        ASSERT_TRUE(c);
        for (const Status& s : statuses) {
            SCOPED_TRACE(t.code + " " + s.name);
            // n keeps counting across the tables and statuses, so no key is used twice.
            const ServerJson j = c->json("X" + std::to_string(++n));
            const int64_t sqlid = s.onServer ? rest.seed(t.code, {j})[0]["sqlid"].get<int64_t>() : 88888;
            const int64_t localId = c->store(j, sqlid, false);
            s.arrange(t.code, sqlid);
            const std::string message = t.cloudDelete(localId);
            if (s.message.empty()) {
                EXPECT_EQ(message, "");
            } else {
                EXPECT_NE(message.find(s.message), std::string::npos) << message;
                // The marker must not be left in the text that the caller gets.
                EXPECT_EQ(message.find("[rethrow]"), std::string::npos) << message;
            }
            if (s.onServer) {
                // A removed record can still be found on the server with its flag set, so the flag
                // is compared and not whether the record is there.
                EXPECT_EQ(rest.tables().find(t.code, sqlid)->deleted, s.goneOnServer);
            }
        }
        // No server id: nothing is sent.
        auto deletes = [&] {
            int64_t count = 0;
            for (const auto& r : rest.recorded()) count += r.method == "DELETE" ? 1 : 0;
            return count;
        };
        // The requests of the earlier deletes are still recorded, so the count before is compared
        // with the count after.
        const int64_t before = deletes();
        // Deletes on this table are refused by now, so an empty message is one more sign that no
        // request went out.
        const int64_t localOnly = c->store(c->json("LOCAL" + std::to_string(++n)), 0, false);
        EXPECT_EQ(t.cloudDelete(localOnly), "");
        EXPECT_EQ(deletes(), before);
    }
    // The 404 case returns no message, so the log is the place that tells of it.
    EXPECT_NE(logText().find("not found on the server"), std::string::npos);
}

}  // namespace
}  // namespace neska
