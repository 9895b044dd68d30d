// Every table of the registry is described once, by its record class's field table: the
// dictionary, the SQLite store and the server access take the table's name, its server code and
// every server key from there. The checks run over the registry, so a new table is checked the
// day it joins it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/tables.h"
#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/sync_tables.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/table_store_list.h"

namespace neska::test {
namespace {

// The SQLite store of a table and the empty record it makes.
struct StoreOfTable {
    std::unique_ptr<BaseSDAOCore> store;
    std::function<std::unique_ptr<BaseConvert>()> newRecord;
};
using StoresByTable = std::map<std::string, StoreOfTable>;

template <typename S>
void addStore(StoresByTable& out) {
    auto store = std::make_unique<S>();
    const std::string name = store->tableName();
    EXPECT_EQ(out.count(name), 0u) << "two stores for " << name;
    out[name] = {std::move(store), [] { return std::make_unique<typename S::Record>(S().newObject()); }};
}

template <typename... S>
StoresByTable storesByTable(StoreList<S...>) {
    StoresByTable out;
    (addStore<S>(out), ...);
    return out;
}

const FieldInfo* recordField(const RecordSchema& schema, std::string_view name) {
    if (const FieldInfo* f = schema.find(name)) return f;
    return schema.hasBaseFields ? BaseOM::baseSchema().find(name) : nullptr;
}

// Each field with a server name is a key of the record's server JSON, in the same order; get
// and set through the dictionary round-trip through the record member.
void checkDictionaryAgainstRecord(const DicTable& dic, BaseConvert& rec) {
    if (const auto* server = dynamic_cast<const BaseOM*>(&rec)) {
        Json j = recordToJson(*server);
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        size_t at = 0;
        for (const DicField& f : dic.fields()) {
            if (f.apiName.empty() || f.isComputed()) continue;
            auto pos = std::find(keys.begin() + static_cast<long>(at), keys.end(), f.apiName);
            EXPECT_NE(pos, keys.end()) << f.name << ": server name '" << f.apiName
                                       << "' missing from the JSON, or out of order";
            if (pos != keys.end()) at = static_cast<size_t>(pos - keys.begin()) + 1;
        }
    }
    for (const DicField& f : dic.fields()) {
        if (f.isComputed()) continue;
        SCOPED_TRACE(f.name);
        if (f.resize) {
            EXPECT_EQ(f.resize(rec, {{f.repeatCountKey, 2}}), "");
        }
        std::optional<int64_t> index = f.isList() ? std::optional<int64_t>(0) : std::nullopt;
        if (f.isList() && f.count(rec) == 0) continue;
        FieldValue v = f.get(rec, index);
        EXPECT_EQ(f.set(rec, index, v), "");
        EXPECT_EQ(f.get(rec, index), v);
        if (!f.isList()) {
            const FieldInfo* info = recordField(rec.schema(), f.name);
            ASSERT_NE(info, nullptr) << "no record property " << f.name;
            EXPECT_EQ(info->get(rec), v);
        }
    }
}

// Every field of the record reads and writes by its property name, and a value of another kind
// is refused without a change.
void checkFieldAccess(BaseConvert& rec) {
    const RecordSchema& s = rec.schema();
    auto* server = dynamic_cast<BaseOM*>(&rec);
    for (const FieldInfo& f : s.fields) {
        SCOPED_TRACE(f.property);
        auto get = [&] { return server ? server->getField(f.property) : RecordFields::get(rec, f.property); };
        auto set = [&](FieldValue v) {
            return server ? server->setField(f.property, std::move(v))
                          : RecordFields::set(rec, f.property, std::move(v));
        };
        auto v = get();
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(set(*v), "");
        EXPECT_TRUE(fieldValueFits(f.kind, *v));
        // A value of the wrong kind: a boolean for anything but a boolean, else a text.
        FieldValue wrong = f.kind == FieldKind::Bool ? FieldValue(std::string("x")) : FieldValue(true);
        EXPECT_NE(set(wrong), "");
        EXPECT_EQ(*get(), *v);
    }
    if (server) {
        // The base fields are reachable on every record that has them.
        EXPECT_EQ(server->setField("externalIntId", int64_t{7}), "");
        EXPECT_EQ(server->externalIntId, 7);
        EXPECT_NE(server->setField("noSuchField", std::string("x")), "");
    }
}

using TableRegistryTest = DictionaryTest;

TEST_F(TableRegistryTest, EveryTableTakesItsNamesFromItsRecordClass) {
    const Tables tables;
    StoresByTable stores = storesByTable(TableStores{});
    ASSERT_EQ(tables.tables().size(), Tables::tableNames().size());

    for (const auto& table : tables.tables()) {
        const DicTable& dic = *table;
        SCOPED_TRACE(dic.name);
        const RecordSchema& schema = dic.recordSchema();

        // The dictionary: the table's name and code, and every field's server key.
        EXPECT_EQ(dic.name, schema.className);
        EXPECT_EQ(dic.apiName, schema.serverTable);
        EXPECT_EQ(&dic.fields().schema(), &schema);
        EXPECT_FALSE(dic.fields().empty());
        for (const DicField& f : dic.fields()) {
            if (f.isComputed()) {
                EXPECT_EQ(f.apiName, "") << f.name;
                continue;
            }
            const FieldInfo* info = recordField(schema, f.name);
            ASSERT_NE(info, nullptr) << f.name << " is no field of " << schema.className;
            EXPECT_EQ(f.apiName, schema.serverTable.empty() ? std::string() : info->jsonKey) << f.name;
        }

        // The SQLite store: its table, its database and its columns.
        auto found = stores.find(dic.name);
        ASSERT_NE(found, stores.end()) << "no SQLite store";
        const BaseSDAOCore& store = *found->second.store;
        EXPECT_EQ(store.tableName(), schema.className);
        EXPECT_EQ(&store.dicTable().recordSchema(), &schema);
        EXPECT_EQ(store.isLocal(), schema.serverTable.empty());
        EXPECT_EQ(SqliteSchema::commonSet(dic) == SqliteSchema::CommonSet::none, schema.serverTable.empty());
        for (const std::string& column : SqliteSchema::columns(dic))
            EXPECT_TRUE(column == "id" || recordField(schema, column)) << "column " << column;

        // Its records: the store makes them of the table's class, and they agree with the dictionary.
        std::unique_ptr<BaseConvert> rec = found->second.newRecord();
        EXPECT_EQ(&rec->schema(), &schema);
        checkDictionaryAgainstRecord(dic, *rec);
        checkFieldAccess(*rec);
    }
    for (const auto& [name, store] : stores) EXPECT_NE(tables.find(name), nullptr) << name << " is not registered";

    // The server access: each one is that of a registered table with a server code.
    ASSERT_FALSE(SyncTables::entries().empty());
    for (const SyncTableEntry& entry : SyncTables::entries()) {
        if (!entry.serverTable) continue;
        const ServerTable* server = &entry.serverTable();
        SCOPED_TRACE(server->recordName);
        const DicTable* dic = tables.find(server->recordName);
        ASSERT_NE(dic, nullptr);
        EXPECT_FALSE(server->code.empty());
        EXPECT_EQ(server->code, dic->apiName);
        EXPECT_EQ(server->daoName, server->recordName + "DAO");
    }
}

// A store over the dictionary of another table, or server access to a table the server does not
// have, is a programming error found at once.
TEST_F(TableRegistryTest, AStoreOrServerAccessOfAnotherTableIsRefused) {
    struct ItemsOverUsers : BaseSDAO<Item> {
        ItemsOverUsers() : BaseSDAO(std::make_shared<DicUser>(), [] { return Item(); }) {}
    };
    EXPECT_THROW(ItemsOverUsers(), std::logic_error);

    EXPECT_THROW(ServerTable::of(ProcessData::recordSchema()), std::logic_error);
    const ServerTable codes = ServerTable::of(LookupCode::recordSchema());
    EXPECT_EQ(codes.code, "incodes");
    EXPECT_EQ(codes.daoName, "LookupCodeDAO");
    EXPECT_EQ(codes.recordName, "LookupCode");
    EXPECT_EQ(codes.noun, "lookupCode");
    EXPECT_EQ(codes.plural, "lookupCodes");
    EXPECT_EQ(ServerTable::of(Inventory::recordSchema(), "inventories").plural, "inventories");
}

// The registry holds every stored table, in the fixed order, each with its server code and
// group; the schema of a folder is made from it.
TEST_F(TableRegistryTest, HoldsEveryStoredTableInOrder) {
    struct Row {
        const char* name;
        const char* apiName;
        TableGroup group;
    } expected[] = {
        {"AccessRight", "rights", TableGroup::settings},       {"Action", "hist", TableGroup::crm},
        {"ActionFolder", "histfolder", TableGroup::crm},      {"ActionType", "histtype", TableGroup::crm},
        {"AdminLog", "AdminLog", TableGroup::admin},          {"AgentPos", "agentpos", TableGroup::pos},
        {"Analytics", "anacode", TableGroup::code},           {"AnalyticsStructure", "anastru", TableGroup::settings},
        {"Attachment", "attach", TableGroup::common},         {"Barcode", "barcode", TableGroup::item},
        {"BatchSerial", "lotser", TableGroup::item},          {"BookingCategory", "acc", TableGroup::settings},
        {"Color", "color", TableGroup::item},                 {"ColorGrid", "colrange", TableGroup::code},
        {"Contact", "pers", TableGroup::thirdParty},          {"CustomField", "field", TableGroup::dictionary},
        {"CustomTable", "table", TableGroup::dictionary},     {"Discount", "discount", TableGroup::document},
        {"Doc", "dochead", TableGroup::document},             {"DocPayment", "docpay", TableGroup::document},
        {"DocRow", "docdet", TableGroup::document},           {"Inventory", "stk", TableGroup::stock},
        {"Item", "art", TableGroup::item},                    {"ItemComponent", "artpart", TableGroup::item},
        {"ItemMinStock", "stkmin", TableGroup::item},         {"ItemOrder", "", TableGroup::local},
        {"ItemPrice", "price", TableGroup::item},             {"Journal", "jnl", TableGroup::document},
        {"LookupCode", "incodes", TableGroup::code},          {"LookupTable", "codes", TableGroup::code},
        {"Loyalty", "fidel", TableGroup::document},           {"Payment", "pay", TableGroup::document},
        {"ProcessBL", "", TableGroup::local},                 {"ProcessData", "", TableGroup::local},
        {"PurchaseVoucher", "purvouch", TableGroup::document}, {"SizeGrid", "category", TableGroup::item},
        {"Status", "status", TableGroup::code},               {"Synchronization", "", TableGroup::local},
        {"ThirdParty", "cust", TableGroup::thirdParty},       {"User", "user", TableGroup::settings},
        {"UserGroup", "ugroup", TableGroup::settings},
    };
    Tables tables;
    ASSERT_EQ(Tables::tableNames().size(), std::size(expected));
    ASSERT_EQ(tables.tables().size(), std::size(expected)) << "every table has its dictionary";
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DicTable& t = *tables.tables()[i];
        EXPECT_EQ(Tables::tableNames()[i], expected[i].name);
        EXPECT_EQ(t.name, expected[i].name);
        EXPECT_EQ(t.apiName, expected[i].apiName) << t.name;
        EXPECT_EQ(t.tableGroup, expected[i].group) << t.name;
        EXPECT_EQ(tables.find(expected[i].name), &t);
        EXPECT_FALSE(t.fields().empty()) << t.name;
    }
    EXPECT_EQ(tables.find("Nothing"), nullptr);
}

}  // namespace
}  // namespace neska::test
