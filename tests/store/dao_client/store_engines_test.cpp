// What the data access answers alike on both engines where the object-database store could
// answer otherwise: each case runs on SQLite and, in CTest's second run, on the object database.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class StoreEnginesTest : public test::FolderTest {
protected:
    // A table stored as given (its number, name and deleted flag), without the creation's checks.
    static LookupTable storedTable(int64_t number, const std::string& name, bool deleted = false) {
        LookupTable t = must(LookupTableLDAO::newSizedSync(name));
        EXPECT_EQ(LookupTableLDAO::fill(t), "") << name;
        t.lookupTableId = number;
        t.deleted = deleted;
        EXPECT_EQ(LookupTableLDAO::justSaveSync(t), "") << name;
        return t;
    }
    static std::vector<std::string> names(const std::vector<LookupTable>& tables) {
        std::vector<std::string> out;
        for (const LookupTable& t : tables) out.push_back(t.name);
        return out;
    }
    static LookupCode codeOf(int64_t table, const std::string& code, bool deleted = false) {
        LookupCode c = LookupCodeLDAO::create();
        c.lookupTableId = table;
        c.code = code;
        c.valueAlphas[0] = code;
        c.deleted = deleted;
        return c;
    }
    static User userOf(const std::string& id, bool deleted = false) {
        User u = must(UserLDAO::create());
        u.userId = id;
        u.name = "Name of " + id;
        u.deleted = deleted;
        return u;
    }
    // work on a thread of its own with its own connections to the folder, as a worker has them.
    void onWorker(const std::function<void()>& work) {
        std::thread worker([&] {
            ASSERT_EQ(openOnThisThread(), "");
            work();
            closeOnThisThread();
        });
        worker.join();
    }
};

// The numbers of the lookup tables: the highest one counts deleted tables and keeps its width.
TEST_F(StoreEnginesTest, TableNumbersKeepTheirWidthAndADeletedOneIsNeverGivenAgain) {
    storedTable(1, "PARAM");
    storedTable(2, "UNIT");
    storedTable(7, "VAT", true);
    LookupTable next = must(LookupTableLDAO::newSizedSync("CURRENCY"));
    ASSERT_EQ(LookupTableLDAO::fill(next), "");
    ASSERT_EQ(LookupTableLDAO::createAndSave(next), "");
    EXPECT_EQ(next.lookupTableId, 8);

    storedTable(300, "COUNTRY");
    const std::optional<LookupTable> wide = must(LookupTableLDAO::getByLookupTableIdSync(300));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->lookupTableId, 300);
    EXPECT_EQ(must(LookupTableLDAO::getNameByLookupTableId(300)), "COUNTRY");
    LookupTable after = must(LookupTableLDAO::newSizedSync("ZIP"));
    ASSERT_EQ(LookupTableLDAO::fill(after), "");
    ASSERT_EQ(LookupTableLDAO::createAndSave(after), "");
    EXPECT_EQ(after.lookupTableId, 301);
}

// The list with the keyword of deleted records, a page deep; a deleted table keeps its server id.
TEST_F(StoreEnginesTest, TheDeletedKeywordListsTheDeletedTablesAPageDeep) {
    std::vector<LookupTable> tables;
    for (int i = 1; i <= 70; ++i) {
        LookupTable t = must(LookupTableLDAO::newSizedSync((i % 2 ? "VAT" : "Vat") + std::to_string(100 + i)));
        t.lookupTableId = 10 + i;
        t.deleted = i <= 65;
        tables.push_back(t);
    }
    LookupTable other = must(LookupTableLDAO::newSizedSync("OTHER"));
    other.lookupTableId = 90;
    other.deleted = true;
    other.externalIntId = 4711;
    tables.push_back(other);
    ASSERT_EQ(LookupTableLDAO::justSaveAllSync(tables), "");

    std::vector<std::string> expected;
    for (int i = 41; i <= 60; ++i)
        expected.push_back((i % 2 ? "VAT" : "Vat") + std::to_string(100 + i));
    // Names sort byte for byte: "VAT..." before "Vat...".
    std::vector<std::string> deletedVat;
    for (int i = 1; i <= 65; ++i) deletedVat.push_back((i % 2 ? "VAT" : "Vat") + std::to_string(100 + i));
    std::sort(deletedVat.begin(), deletedVat.end());
    expected.assign(deletedVat.begin() + 40, deletedVat.begin() + 60);
    EXPECT_EQ(names(must(LookupTableLDAO::getListDeletedFilter(20, "deleted vat", 40))), expected);
    EXPECT_EQ(names(must(LookupTableLDAO::getListDeletedFilter(20, "Deleted  VAT", 60))),
              std::vector<std::string>(deletedVat.begin() + 60, deletedVat.end()));
    // Without the keyword: the tables that are not deleted.
    EXPECT_EQ(names(must(LookupTableLDAO::getListDeletedFilter(0, "vat", 0))),
              (std::vector<std::string>{"VAT167", "VAT169", "Vat166", "Vat168", "Vat170"}));
    EXPECT_EQ(names(must(LookupTableLDAO::getListDeletedFilter(0, "deleted", 0))).size(), 66u);

    // As on SQLite, a deleted table is found by its server id: an import takes it, no twin.
    const std::optional<LookupTable> byServer = must(LookupTableLDAO::getByExternalIdSync(4711));
    ASSERT_TRUE(byServer);
    EXPECT_EQ(byServer->name, "OTHER");
}

// The codes a table counts: none that is empty or begins with a blank.
TEST_F(StoreEnginesTest, ATableCountsTheCodesFromTheExclamationMarkOn) {
    LookupCodeLDAO units("UNIT");
    ASSERT_TRUE(units.isTable("test"));
    const int64_t table = units.lookupTableId();
    std::vector<LookupCode> codes{codeOf(table, "!"), codeOf(table, "KG"), codeOf(table, " PC"), codeOf(table, ""),
                                  codeOf(table, "LB", true), codeOf(table + 1, "M")};
    ASSERT_EQ(LookupCodeLDAO::justSaveAllSync(codes), "");
    EXPECT_EQ(must(units.getCount()), 2);
}

// A code read back holds the folder's count of values, and the count, itself a stored setting,
// is read as stored (never fitted by asking itself again).
TEST_F(StoreEnginesTest, AStoredCountSizesTheListsOfTheCodesRead) {
    setSetting("COUNT_CODE_ALPHA", DynValue(int64_t{8}), true);
    LookupCodeLDAO units("UNIT");
    ASSERT_TRUE(units.isTable("test"));
    LookupCode kg = codeOf(units.lookupTableId(), "KG");
    kg.valueAlphas = {"KG", "Kilogram"};
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(kg), "");
    CacheService::clear();
    EXPECT_EQ(must(LookupCodeLDAO::getSync(kg.id))->valueAlphas.size(), 8u);
    const std::optional<LookupCode> byCode = must(units.getByCode("KG"));
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->valueAlphas.size(), 8u);
    EXPECT_EQ(byCode->valueAlphas[1], "Kilogram");
    EXPECT_EQ(settingOf("COUNT_CODE_ALPHA", DynValue(int64_t{0})), DynValue(int64_t{8}));
}

// A list value without elements selects nothing; an offset counts only with a count.
TEST_F(StoreEnginesTest, AnEmptyListSelectsNothingAndAnOffsetNeedsACount) {
    LookupCodeLDAO unit("UNIT");
    ASSERT_TRUE(unit.isTable("test"));
    std::vector<LookupCode> codes{codeOf(unit.lookupTableId(), "A"), codeOf(unit.lookupTableId(), "B"),
                                  codeOf(unit.lookupTableId(), "C")};
    ASSERT_EQ(LookupCodeLDAO::justSaveAllSync(codes), "");
    EXPECT_TRUE(must(LookupCodeLDAO::getListFilter({{"code", std::vector<DynValue>{}}})).empty());
    EXPECT_EQ(must(LookupCodeLDAO::getCountFilter({{"code", std::vector<DynValue>{}}})), 0);
    EXPECT_EQ(must(LookupCodeLDAO::getListFilter({{"code", std::vector<DynValue>{"C", "A"}}})).size(), 2u);
    const SqlFilterMap units{{"lookupTableId", unit.lookupTableId()}};
    EXPECT_EQ(must(LookupCodeLDAO::getListFilter(units, 0, 2)).size(), 3u);
    const std::vector<LookupCode> page = must(LookupCodeLDAO::getListFilter(units, 1, 2));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page.front().code, "C");
    EXPECT_TRUE(must(LookupCodeLDAO::getListFilter(units, 5, 3)).empty());
}

// A sort that leaves ties orders them by local id in the direction of its last key, as an index
// walked that way gives them, and a key on the id orders them as it says, on both engines; a page
// at an offset cuts the same order. (The object database walks an index either way when the sort
// is its order, sorts otherwise, and sorts by the id, which is no property of its records.)
TEST_F(StoreEnginesTest, TiesOfASortComeByLocalIdInTheDirectionOfItsLastKeyOnBothEngines) {
    LookupCodeLDAO unit("UNIT");
    ASSERT_TRUE(unit.isTable("test"));
    std::vector<LookupCode> codes;
    // Codes with ties, and a comment with ties of its own across the codes.
    const std::pair<const char*, const char*> saves[] = {{"B", "y"}, {"A", "x"}, {"B", "x"}, {"A", "y"}, {"B", "y"}};
    for (const auto& [code, comment] : saves) {
        codes.push_back(codeOf(unit.lookupTableId(), code));
        codes.back().valueComment = comment;
    }
    ASSERT_EQ(LookupCodeLDAO::justSaveAllSync(codes), "");
    const SqlFilterMap ofTheTable{{"lookupTableId", unit.lookupTableId()}};
    // The same codes without an equality on the table: the object database walks the whole index.
    const SqlFilterMap anyOfTheTable{{"lookupTableId", std::vector<DynValue>{DynValue(unit.lookupTableId())}}};
    auto listed = [&](const SqlFilterMap& filters, const std::vector<SqlSortProperty>& sort, int64_t count = 0,
                      int64_t offset = 0) {
        const SqlListQuery query{.count = count, .filters = filters, .offset = offset, .sortProperties = sort};
        std::vector<LookupCode> page = SessionService::isSqlite() ? must(LookupCodeSDAO().getListFilterSync(query))
                                                                  : must(LookupCodeIDAO().getListFilterSync(query));
        std::vector<int64_t> ids;
        for (const LookupCode& c : page) ids.push_back(c.id);
        return ids;
    };
    const std::vector<int64_t> saved = listed(ofTheTable, {SqlSortProperty::asc("id")});  // in the order of the saves
    ASSERT_EQ(saved.size(), 5u);
    const int64_t b1 = saved[0], a1 = saved[1], b2 = saved[2], a2 = saved[3], b3 = saved[4];
    using S = SqlSortProperty;
    using Ids = std::vector<int64_t>;
    struct Case {
        const char* what;
        std::vector<SqlSortProperty> sort;
        Ids expected;
        int64_t count = 0;
        int64_t offset = 0;
    };
    const Case cases[] = {
        {"upwards", {S::asc("code")}, {a1, a2, b1, b2, b3}},
        {"downwards", {S::desc("code")}, {b3, b2, b1, a2, a1}},
        {"a key every record shares, upwards", {S::asc("lookupTableId")}, {b1, a1, b2, a2, b3}},
        {"a key every record shares, downwards", {S::desc("lookupTableId")}, {b3, a2, b2, a1, b1}},
        {"two keys upwards", {S::asc("lookupTableId"), S::asc("code")}, {a1, a2, b1, b2, b3}},
        {"two keys downwards", {S::desc("lookupTableId"), S::desc("code")}, {b3, b2, b1, a2, a1}},
        {"mixed, the last downwards", {S::asc("code"), S::desc("valueComment")}, {a2, a1, b3, b1, b2}},
        {"mixed, the last upwards", {S::desc("valueComment"), S::asc("code")}, {a2, b1, b3, a1, b2}},
        {"the id alone upwards", {S::asc("id")}, {b1, a1, b2, a2, b3}},
        {"the id alone downwards", {S::desc("id")}, {b3, a2, b2, a1, b1}},
        {"the id the other way", {S::desc("code"), S::asc("id")}, {b1, b2, b3, a1, a2}},
        {"the id the other way, upwards", {S::asc("code"), S::desc("id")}, {a2, a1, b3, b2, b1}},
        {"the id the same way", {S::desc("code"), S::desc("id")}, {b3, b2, b1, a2, a1}},
        {"the id before another key", {S::desc("id"), S::asc("code")}, {b3, a2, b2, a1, b1}},
        {"a page across ties, downwards", {S::desc("code")}, {b2, b1}, 2, 1},
        {"a page across ties, upwards", {S::asc("code")}, {a2, b1}, 2, 1},
        {"the last page, downwards", {S::desc("code")}, {a2, a1}, 2, 3},
        {"a page of a key every record shares", {S::desc("lookupTableId")}, {a2, b2, a1}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(ofTheTable, c.sort, c.count, c.offset), c.expected);
        EXPECT_EQ(listed(anyOfTheTable, c.sort, c.count, c.offset), c.expected);
    }
}

// The records to send leave the deleted ones out (their deletion is posted apart); counts and
// the highest server id keep them.
TEST_F(StoreEnginesTest, TheRecordsToSendLeaveTheDeletedOnesOut) {
    std::vector<User> users{userOf("ANN"), userOf("BOB", true), userOf("CID")};
    users[0].isToSynchronize = true;
    users[1].isToSynchronize = true;
    users[1].externalIntId = 90;
    users[2].externalIntId = 12;
    ASSERT_EQ(UserLDAO::justSaveAllSync(users), "");
    EXPECT_EQ(must(UserLDAO::countToSynchronize()), 1);
    const std::vector<User> toSend = must(UserLDAO::getToSynchronize());
    ASSERT_EQ(toSend.size(), 1u);
    EXPECT_EQ(toSend.front().userId, "ANN");
    EXPECT_EQ(must(UserLDAO::countAll()), 3);
    EXPECT_EQ(must(UserLDAO::getLastExternalIntId()), 90);
    EXPECT_EQ(must(UserLDAO::getExternalIds()), (std::vector<int64_t>{12}));
    const std::optional<User> byServer = must(UserLDAO::getByExternalIdSync(90));
    ASSERT_TRUE(byServer);
    EXPECT_TRUE(byServer->deleted);
}

// A filter map reaches only the fields of its table, whatever a caller (a plug-in) puts in it.
TEST_F(StoreEnginesTest, AFilterMapNamesOnlyTheTablesFields) {
    User user = userOf("ANN");
    ASSERT_EQ(UserLDAO::save(user), "");
    for (const char* key : {"valueAlphas", "code?", "passwordHash2"}) {
        SCOPED_TRACE(key);
        const Result<std::vector<User>> list = UserLDAO::getListFilter(0, {{key, "x"}});
        ASSERT_FALSE(list.ok());
        EXPECT_NE(list.error().find("User"), std::string::npos) << list.error();
        EXPECT_FALSE(UserLDAO::getCountFilter({{key, "x"}}).ok());
    }
    EXPECT_EQ(must(UserLDAO::getListFilter(0, {{"userId", "ANN"}})).size(), 1u);
}

// Codes compare case-sensitively; the rights of one resource key come together.
TEST_F(StoreEnginesTest, GroupCodesAreCaseSensitiveAndRightsComeGroupedByKey) {
    UserGroup group = must(UserGroupLDAO::create());
    group.userGroupId = "ADM";
    ASSERT_EQ(UserGroupLDAO::save(group), "");
    EXPECT_TRUE(must(UserGroupLDAO::getByUserGroupIdSync("ADM")));
    EXPECT_FALSE(must(UserGroupLDAO::getByUserGroupIdSync("adm")));
    EXPECT_FALSE(must(UserGroupLDAO::getByUserGroupIdSync("ADM ")));

    std::vector<AccessRight> rights;
    for (const auto& [key, groupId] : std::vector<std::pair<const char*, const char*>>{
             {"M.STOCK", "ADM"}, {"J.VF", "SALES"}, {"M.ITEMS", "ADM"}, {"M.STOCK", "SALES"}, {"J.VF", "ADM"}}) {
        AccessRight r;
        r.sysUId = SessionService::sysUId();
        r.accessRightId = key;
        r.userGroupId = groupId;
        rights.push_back(r);
    }
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
    std::vector<std::string> keys;
    for (const AccessRight& r : must(AccessRightLDAO::getListStartsWith(""))) keys.push_back(r.accessRightId);
    EXPECT_EQ(keys, (std::vector<std::string>{"J.VF", "J.VF", "M.ITEMS", "M.STOCK", "M.STOCK"}));
}

// A missing setting leaves one verbose line naming its table and key, and no stored value of a
// secret setting ever reaches the log or the debug console.
TEST_F(StoreEnginesTest, ASettingsMissNamesTableAndKeyOnly) {
    const int terminal = LogService::terminalLevel();
    LogService::setTerminalLevel(0);
    LogService::logLevelConsole = 1;
    testing::internal::CaptureStderr();
    setSetting("SMTP_PASSWORD", DynValue(std::string("s3cr3t-value")));
    EXPECT_EQ(settingOf("SMTP_PASSWORD", DynValue(std::string())).asString(), "s3cr3t-value");
    EXPECT_EQ(settingOf("SMTP_PASSWORD_OLD", DynValue(std::string("none"))).asString(), "none");
    const std::string console = testing::internal::GetCapturedStderr();
    LogService::setTerminalLevel(terminal);
    EXPECT_EQ(countOf(console, "VER:LookupTable 1: code 'SMTP_PASSWORD_OLD' not found"), 1u) << console;
    EXPECT_EQ(console.find("s3cr3t-value"), std::string::npos) << console;
    const std::string log = logText();
    EXPECT_EQ(log.find("s3cr3t-value"), std::string::npos) << log;
}

// A setting missing at a read is found by the next read once it is written (the object store
// keeps a miss only while nothing more is committed to the database).
TEST_F(StoreEnginesTest, ASettingMissingAtOneReadIsFoundOnceWritten) {
    auto stored = [](const std::string& key) {
        return must(SessionService::isSqlite() ? BaseSDAOCore::getSettingsCount(key) : LookupCodeIDAO::getSettingsCount(key));
    };
    for (const char* key : {"COUNT_LATE", "COUNT_LATER"}) {
        EXPECT_EQ(stored(key), std::nullopt) << key;
        EXPECT_EQ(stored(key), std::nullopt) << key;
    }
    setSetting("COUNT_LATE", DynValue(int64_t{4}));
    EXPECT_EQ(stored("COUNT_LATE"), std::optional<int64_t>(4));
    // Another setting written after it was missed is found too; the first one stays.
    setSetting("COUNT_LATER", DynValue(int64_t{6}));
    EXPECT_EQ(stored("COUNT_LATER"), std::optional<int64_t>(6));
    EXPECT_EQ(stored("COUNT_LATE"), std::optional<int64_t>(4));
}

// Two workers saving one new code: the check of the key and the put are one transaction, so the
// second one finds the first one's record and refuses.
TEST_F(StoreEnginesTest, TheKeyCheckAndThePutAreOneTransaction) {
    std::atomic<bool> checked{false};
    std::string first;
    std::string second;
    auto saveIfFree = [](const std::string& name, const std::function<void()>& between) {
        User user = userOf("JD");
        user.name = name;
        return UnitOfWork::run([&]() -> std::string {
            Result<std::optional<User>> same = UserLDAO::getSameKeyObject(user);
            if (!same.ok()) return same.error();
            if (same.value()) return "taken by " + same.value()->name;
            between();
            return UserLDAO::save(user);
        });
    };
    std::thread other([&] {
        while (!checked.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        onWorker([&] { second = saveIfFree("second", [] {}); });
    });
    onWorker([&] {
        first = saveIfFree("first", [&] {
            checked.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
    });
    other.join();
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "taken by first");
    EXPECT_EQ(must(UserLDAO::countAll()), 1);
}

// A user stored before its password hash was kept reads no password (0), never the smallest
// integer. On SQLite the column of such a row is empty; on the object database the record lacks
// the property.
TEST_F(StoreEnginesTest, AUserWithoutStoredPasswordHashHasNoPassword) {
    User user = userOf("OLD");
    user.passwordHash = 1234;
    if (onObjectDb()) {
        // The folder's file written with a User collection that did not have the property yet.
        SyncAndStoreService::close();
        RecordSchema older = User::recordSchema();
        std::erase_if(older.fields, [](const FieldInfo& f) { return f.property == "passwordHash"; });
        auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<User>(); };
        std::vector<std::shared_ptr<const CollectionDescriptor>> collections{
            std::make_shared<const CollectionDescriptor>(CollectionDescriptor::fromSchema(older, make))};
        {
            std::shared_ptr<ObjectDb> db = ObjectDb::open(SyncAndStoreService::getDbPath("acme"), "acme", collections);
            db->put(user);
            db->close();
        }
        SyncAndStoreService::open("acme");
    } else {
        ASSERT_EQ(UserLDAO::save(user), "");
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [User] SET [passwordHash] = NULL", {}), "");
    }
    const std::optional<User> read = must(UserLDAO::getByUserId("OLD"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->passwordHash, 0);
}

// A decimal field is stored with its dictionary decimals, rounded half away from zero on the
// exact binary value, alone or in a batch, in a list too; the record saved keeps its own values.
TEST_F(StoreEnginesTest, ADecimalFieldIsStoredWithItsDictionaryDecimals) {
    struct Case {
        double given;
        double stored;
    };
    const std::vector<Case> cases = {
        {9.8333333333, 9.83}, {150.004, 150.0}, {0.125, 0.13},  {-0.125, -0.13},
        {2.675, 2.67},        {1.005, 1.0},     {-29.0, -29.0}, {0.005, 0.01},
    };
    std::vector<DocRow> rows;
    for (const Case& c : cases) {
        DocRow row;
        row.doc_id = 1;
        row.unitPrice = c.given;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
        EXPECT_EQ(row.unitPrice, c.given);
        rows.push_back(row);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].given);
        EXPECT_EQ(must(DocRowLDAO::getSync(rows[i].id))->unitPrice, cases[i].stored);
        rows[i].unitPrice = -cases[i].given;
    }
    ASSERT_EQ(DocRowLDAO::justSaveAllSync(rows), "");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].given);
        EXPECT_EQ(rows[i].unitPrice, -cases[i].given);
        EXPECT_EQ(must(DocRowLDAO::getSync(rows[i].id))->unitPrice, -cases[i].stored);
    }

    Doc doc;
    doc.totalBaseAmounts = {10.004, 0.125, 3.0};
    doc.amountToPay = 12.3456;
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    EXPECT_EQ(doc.totalBaseAmounts, (std::vector<double>{10.004, 0.125, 3.0}));
    const Doc stored = must(DocLDAO::getSync(doc.id)).value();
    ASSERT_GE(stored.totalBaseAmounts.size(), 3u);
    EXPECT_EQ(std::vector<double>(stored.totalBaseAmounts.begin(), stored.totalBaseAmounts.begin() + 3),
              (std::vector<double>{10.0, 0.13, 3.0}));
    EXPECT_EQ(stored.amountToPay, 12.35);
}

// A decimal filter compares alike on both engines at every magnitude: within 0.00001 a stored
// value equals the filter's, from it on it is greater or less; where doubles lie further apart
// than that (2^37 and more) only the same double is equal, and the next ones are greater and less.
TEST_F(StoreEnginesTest, ADecimalFilterComparesAlikeOnBothEnginesFromATenthToATrillionThousand) {
    std::vector<double> magnitudes;
    for (double v = 0.1; v <= 1.5e15; v *= 10) magnitudes.push_back(v);
    magnitudes.push_back(137438953472.0);  // 2^37
    // The stored rows of each magnitude (its own doc_id): the value, within the tolerance above
    // and below it (where that is another double), just beyond it above and below.
    enum Side { equal, above, below };
    struct Row {
        double rate;
        Side side;
    };
    std::vector<std::vector<Row>> rowsOf;
    std::vector<DocPayment> lines;
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        const double v = magnitudes[k];
        auto beyond = [v](double offset) {
            const double d = v + offset;
            return d != v ? d : std::nextafter(v, offset > 0 ? HUGE_VAL : -HUGE_VAL);
        };
        std::vector<Row> rows = {{v, equal}, {beyond(2.5e-5), above}, {beyond(-2.5e-5), below}};
        for (const double within : {v + 4e-6, v - 4e-6})
            if (within != v) rows.push_back({within, equal});
        for (size_t i = 0; i < rows.size(); ++i) {
            DocPayment line = must(DocPaymentLDAO::create());
            line.doc_id = static_cast<int64_t>(k + 1);
            line.docPaymentId = std::to_string(k) + "-" + std::to_string(i);
            line.currencyRate = rows[i].rate;
            lines.push_back(line);
        }
        rowsOf.push_back(rows);
    }
    ASSERT_EQ(DocPaymentLDAO::justSaveAllSync(lines), "");
    // Stored with the field's 9 decimals, far closer than any row lies to a bound.
    for (const DocPayment& line : must(DocPaymentLDAO::getListFilter(0, {}))) {
        const size_t k = static_cast<size_t>(line.doc_id - 1);
        const size_t i = std::stoul(line.docPaymentId.substr(line.docPaymentId.find('-') + 1));
        ASSERT_NEAR(line.currencyRate, rowsOf[k][i].rate, 1e-9) << line.docPaymentId;
    }

    struct Op {
        const char* suffix;
        std::vector<Side> selects;
    };
    const Op ops[] = {{"=", {equal}},         {">", {above}},          {"<", {below}},
                      {">=", {equal, above}}, {"<=", {equal, below}}, {"!=", {above, below}}};
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        for (const Op& op : ops) {
            SCOPED_TRACE(fmt::format("{} {:.17g}", op.suffix, magnitudes[k]));
            std::vector<std::string> expected, found;
            for (size_t i = 0; i < rowsOf[k].size(); ++i)
                if (std::find(op.selects.begin(), op.selects.end(), rowsOf[k][i].side) != op.selects.end())
                    expected.push_back(std::to_string(k) + "-" + std::to_string(i));
            const SqlFilterMap filter{{"doc_id", static_cast<int64_t>(k + 1)},
                                      {std::string("currencyRate") + op.suffix, magnitudes[k]}};
            for (const DocPayment& line : must(DocPaymentLDAO::getListFilter(0, filter))) found.push_back(line.docPaymentId);
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
            EXPECT_EQ(must(DocPaymentLDAO::getCountFilter(filter)), static_cast<int64_t>(expected.size()));
        }
    }
}

}  // namespace
}  // namespace neska
