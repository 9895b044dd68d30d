// The object-database engine on real files in a temporary folder: the service, the record
// format, the catalogue's layouts, the transactions and their announcements.

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "model/om_client/synchronization.h"
#include "store/dao_client/unit_of_work.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"
#include "store/objectdb_dao/record_codec.h"
#include "store/services/change_feed.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

std::shared_ptr<ObjectDb> openIn(const TempDir& dir, const std::string& name = "acme") {
    return ObjectDb::open(dir.path(), name, companyCollections());
}

// The collection of that name in the company's catalogue.
const CollectionDescriptor& describedCollection(const std::string& name) {
    for (const auto& c : companyCollections())
        if (c->name == name) return *c;
    throw std::logic_error("no collection " + name);
}

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// --- The service ---

TEST(SyncAndStoreServiceTest, OpensOnceClosesKeepsTheFileAndFailsWithoutADatabase) {
    SandboxHome home;
    SyncAndStoreService::close();
    EXPECT_FALSE(SyncAndStoreService::isOpen());
    EXPECT_EQ(errorOf([] { SyncAndStoreService::get(); }), "Object database was not opened");

    auto first = SyncAndStoreService::open("acme");
    EXPECT_EQ(SyncAndStoreService::open("acme"), first);  // the second open opens nothing
    EXPECT_TRUE(SyncAndStoreService::isOpen());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(SyncAndStoreService::getDbPath("acme")) / "acme.ndb"));
    // A new folder's database has every collection of the catalogue, empty.
    ASSERT_EQ(companyCollections().size(), 41u);
    for (const auto& c : companyCollections()) EXPECT_EQ(SyncAndStoreService::get().count(c->name), 0) << c->name;

    LookupCode code;
    code.code = "EUR";
    SyncAndStoreService::get().put(code);
    SyncAndStoreService::close();
    SyncAndStoreService::close();  // nothing the second time
    EXPECT_FALSE(SyncAndStoreService::isOpen());
    EXPECT_FALSE(first->isOpen());

    SyncAndStoreService::open("acme");
    auto again = SyncAndStoreService::get().get<LookupCode>(code.id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, "EUR");
    SyncAndStoreService::close();

    EXPECT_NE(errorOf([] { SyncAndStoreService::open(""); }), "");
    EXPECT_FALSE(SyncAndStoreService::isOpen());
}

// The debug output names the folder the database file goes to: the root folder, then the name.
TEST(SyncAndStoreServiceTest, AnOpeningWritesTheDatabasesFolderToTheDebugOutput) {
    SandboxHome home;
    SyncAndStoreService::close();
    const int before = LogService::terminalLevel();
    LogService::setTerminalLevel(0);
    ::testing::internal::CaptureStderr();
    SyncAndStoreService::open("acme");
    const std::string out = ::testing::internal::GetCapturedStderr();
    LogService::setTerminalLevel(before);
    SyncAndStoreService::close();
    const std::string line = "DB path: " + (FileTools::getRootDir() / "acme").string() + "\n";
    EXPECT_NE(out.find(line), std::string::npos) << out;
}

TEST(SyncAndStoreServiceTest, TheCatalogueIsInNameOrderWithTheCommonIndexesWhereTheRecordHasThem) {
    const auto& all = companyCollections();
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1]->name, all[i]->name);
    auto find = [&](const std::string& name) {
        for (const auto& c : all)
            if (c->name == name) return c;
        return std::shared_ptr<const CollectionDescriptor>();
    };
    struct Case {
        const char* collection;
        std::vector<std::string> indexes;
    };
    for (const Case& c : std::vector<Case>{
             {"LookupCode", {"externalIntId", "isToSynchronize", "sysUId", "lookupTableId_code"}},
             {"AdminLog", {"externalIntId", "isToSynchronize", "databaseTokenId", "created", "level_message"}},
             {"ProcessData", {"processId_rowOrder"}},
             {"Synchronization", {"start", "type_lastUpdate"}},
         }) {
        auto d = find(c.collection);
        ASSERT_TRUE(d) << c.collection;
        std::vector<std::string> names;
        for (const auto& i : d->indexes) names.push_back(i.name);
        EXPECT_EQ(names, c.indexes) << c.collection;
    }
    // Properties numbered in the ordinal order of their names; the id is the key, not a property.
    auto contact = find("Contact");
    EXPECT_EQ(contact->number("id"), -1);
    EXPECT_LT(contact->number("isVatValid"), contact->number("ismainAddress"));
    EXPECT_LT(contact->number("addrStreet"), contact->number("addrStreet2"));
    auto sync = find("Synchronization");
    EXPECT_GE(sync->number("tables"), 0);
    EXPECT_EQ(sync->number("tablesJson"), -1);
}

// --- Round trips ---

TEST(ObjectDbRecordTest, EveryKindComesBackAsItWasWritten) {
    TempDir dir;
    auto db = openIn(dir);

    LookupCode code;
    code.code = "\xF0\x9F\x98\x80 smile";  // beyond the Basic Multilingual Plane
    code.lookupTableId = std::numeric_limits<int64_t>::max();
    code.externalIntId = -5;
    code.valueAlphas = {"", "\xF0\x90\x8D\x88", "b"};
    code.valueNumerics = {19.99, 1234567.89, -0.0, 1e300};
    code.valueBooleans = {true, false, true};
    code.valueComment = "";  // a value, though empty
    code.sysCreationDateTime = DateTime::utc(1965, 7, 1, 12, 30, 15, 250);  // before 1970, written in UTC
    code.deleted = true;

    LookupCode empty;  // empty lists, no comment, no dates

    Item item;
    item.itemId = "A1";
    item.salePrice = 19.99;
    item.finalPrices = {};
    item.comment = std::nullopt;

    Synchronization sync;
    sync.tables = {SyncTable("item", 30), SyncTable("\xC3\xA9t\xC3\xA9", 0)};
    sync.tables[0].done = true;
    sync.tables[0].start = DateTime::local(2024, 1, 2, 3, 4, 5);
    sync.tables[1].errorMessage = "timeout";
    sync.end = std::nullopt;
    Synchronization noTables;

    struct Case {
        const char* what;
        BaseConvert* record;
    };
    for (const Case& c : std::vector<Case>{{"LookupCode", &code},
                                            {"LookupCode, empty", &empty},
                                            {"Item", &item},
                                            {"Synchronization", &sync},
                                            {"Synchronization, no tables", &noTables}}) {
        db->put(*c.record);
        const auto& d = *std::find_if(companyCollections().begin(), companyCollections().end(),
                                      [&](const auto& x) { return x->name == c.record->schema().className; });
        const int64_t id = d->idOf(*c.record);
        auto back = d->make();
        ASSERT_TRUE(db->get(d->name, id, *back)) << c.what;
        for (const PropertyDescriptor& p : d->properties) {
            if (!p.field) continue;
            FieldValue want = p.field->get(*c.record), got = p.field->get(*back);
            if (auto w = std::get_if<DateTime>(&want)) {
                // The same instant, read back in local time.
                ASSERT_TRUE(std::holds_alternative<DateTime>(got)) << c.what << " " << p.name;
                EXPECT_EQ(std::get<DateTime>(got).epochMicros(), w->epochMicros()) << c.what << " " << p.name;
                EXPECT_FALSE(std::get<DateTime>(got).isUtc()) << c.what << " " << p.name;
            } else if (auto v = std::get_if<std::vector<double>>(&want)) {
                auto g = std::get<std::vector<double>>(got);
                ASSERT_EQ(g.size(), v->size());
                for (size_t i = 0; i < g.size(); ++i) EXPECT_EQ(std::memcmp(&g[i], &(*v)[i], 8), 0) << p.name;
            } else {
                EXPECT_EQ(got, want) << c.what << " " << p.name;
            }
        }
    }
    auto s = db->get<Synchronization>(sync.id);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->tables.size(), 2u);
    EXPECT_EQ(s->tables[0].tableName, "item");
    EXPECT_EQ(s->tables[0].countToSync, 30);
    EXPECT_TRUE(s->tables[0].done);
    EXPECT_EQ(s->tables[0].start->epochMicros(), sync.tables[0].start->epochMicros());
    EXPECT_FALSE(s->tables[0].end);
    EXPECT_EQ(s->tables[1].errorMessage, "timeout");
    // Decimals keep double precision, integers their 64 bits.
    auto i = db->get<Item>(item.id);
    EXPECT_EQ(i->salePrice, 19.99);
    auto l = db->get<LookupCode>(code.id);
    EXPECT_EQ(l->valueNumerics[1], 1234567.89);
    EXPECT_EQ(l->lookupTableId, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(l->valueComment, std::optional<std::string>(""));
    auto e = db->get<LookupCode>(empty.id);
    EXPECT_FALSE(e->valueComment);
    EXPECT_FALSE(e->sysCreationDateTime);
}

TEST(ObjectDbRecordTest, ANewRecordPutTwiceIsOneRecordWithItsIdWrittenBack) {
    TempDir dir;
    auto db = openIn(dir);
    LookupCode code;
    ASSERT_EQ(code.id, kNewRecordId);
    db->put(code);
    EXPECT_EQ(code.id, 1);
    code.code = "second";
    db->put(code);
    EXPECT_EQ(code.id, 1);
    EXPECT_EQ(db->count("LookupCode"), 1);
    EXPECT_EQ(db->get<LookupCode>(1)->code, "second");
    // A list of new records: each its own id. A set id is stored under that id.
    std::vector<LookupCode> more(3);
    db->putAll(more);
    EXPECT_EQ(more[0].id, 2);
    EXPECT_EQ(more[2].id, 4);
    LookupCode placed;
    placed.id = 40;
    db->put(placed);
    LookupCode next;
    db->put(next);
    EXPECT_EQ(next.id, 41);
    // A removed last record's id is not handed out again.
    EXPECT_TRUE(db->remove("LookupCode", 41));
    EXPECT_FALSE(db->remove("LookupCode", 41));
    LookupCode after;
    db->put(after);
    EXPECT_EQ(after.id, 42);
}

// The next new id after each way records leave the end of a collection, in the same handle and
// after the file was closed and opened again: an id once handed out or placed is never handed
// out again, and a put that replaces a record takes none.
TEST(ObjectDbRecordTest, NoIdIsHandedOutTwiceWhateverLeavesTheEndOfACollection) {
    struct Case {
        const char* name;
        std::function<void(ObjectDb&)> step;  // after records 1..5 were put
        int64_t next;
    };
    auto removeIds = [](std::vector<int64_t> ids) {
        return [ids](ObjectDb& db) {
            ObjectDb::throwIfError(db.write([&]() -> std::string {
                for (int64_t id : ids) db.remove("LookupCode", id);
                return "";
            }));
        };
    };
    const std::vector<Case> cases = {
        {"nothing removed", [](ObjectDb&) {}, 6},
        {"the last removed", removeIds({5}), 6},
        {"the last three removed in one write", removeIds({5, 4, 3}), 6},
        {"one in the middle removed", removeIds({3}), 6},
        {"every record removed", removeIds({1, 2, 3, 4, 5}), 6},
        {"the collection cleared", [](ObjectDb& db) { db.clear("LookupCode"); }, 6},
        {"the last put again, then removed",
         [&](ObjectDb& db) {
             LookupCode five = *db.get<LookupCode>(5);
             five.code = "again";
             db.put(five);
             removeIds({5})(db);
         },
         6},
        {"a record placed at 20, then removed",
         [&](ObjectDb& db) {
             LookupCode placed;
             placed.id = 20;
             db.put(placed);
             removeIds({20})(db);
         },
         21},
        {"a record placed at 20 and removed in one write",
         [](ObjectDb& db) {
             ObjectDb::throwIfError(db.write([&]() -> std::string {
                 LookupCode placed;
                 placed.id = 20;
                 db.put(placed);
                 db.remove("LookupCode", 20);
                 return "";
             }));
         },
         21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reopen : {false, true}) {
            SCOPED_TRACE(reopen ? "opened again" : "same handle");
            TempDir dir;
            auto db = openIn(dir);
            std::vector<LookupCode> five(5);
            db->putAll(five);
            ASSERT_EQ(five[4].id, 5);
            c.step(*db);
            if (reopen) {
                ASSERT_TRUE(db->close());
                db.reset();
                db = openIn(dir);
            }
            LookupCode fresh;
            db->put(fresh);
            EXPECT_EQ(fresh.id, c.next);
            LookupCode another;
            db->put(another);
            EXPECT_EQ(another.id, c.next + 1);
        }
    }
}

// A record put again: a change of a value in no index leaves its entries as they are; a change
// of an indexed one (case alone in a text, a hashed text, a number, a flag) moves its entry,
// and the old value no longer finds it.
TEST(ObjectDbRecordTest, ARecordPutAgainKeepsOrMovesItsEntriesAsItsIndexedValuesChange) {
    TempDir dir;
    auto db = openIn(dir);
    LookupCode code;
    code.lookupTableId = 2;
    code.code = "ab";
    code.sysUId = "u1";
    code.valueNumerics = {1.5};
    db->put(code);
    LookupCode other;
    other.lookupTableId = 2;
    other.code = "zz";
    db->put(other);
    const int64_t entries = db->indexEntriesForTest("LookupCode");
    auto idsOf = [&](IndexRange r) { return db->ids("LookupCode", ObjectDbQuery::walk(std::move(r))); };
    auto byCode = [&](const std::string& c) {
        return idsOf(IndexRange::equalTo("lookupTableId_code", {DynValue(int64_t{2}), DynValue(c)}));
    };
    struct Case {
        const char* what;
        std::function<void(LookupCode&)> change;
        std::function<void()> check;
    };
    const std::vector<int64_t> it{code.id};
    const std::vector<int64_t> none;
    const std::vector<Case> cases = {
        {"a value in no index", [](LookupCode& r) { r.valueNumerics = {2.5}; }, [&] { EXPECT_EQ(byCode("ab"), it); }},
        {"the indexed code, by case alone", [](LookupCode& r) { r.code = "AB"; },
         [&] {
             EXPECT_EQ(byCode("AB"), it);
             EXPECT_EQ(byCode("ab"), none);
         }},
        {"the hashed sysUId", [](LookupCode& r) { r.sysUId = "u2"; },
         [&] {
             EXPECT_EQ(idsOf(IndexRange::equalTo("sysUId", {DynValue(std::string("u2"))})), it);
             EXPECT_EQ(idsOf(IndexRange::equalTo("sysUId", {DynValue(std::string("u1"))})), none);
         }},
        {"the server id and the flag to send", [](LookupCode& r) {
             r.externalIntId = 7;
             r.isToSynchronize = !r.isToSynchronize;
         },
         [&] {
             EXPECT_EQ(idsOf(IndexRange::equalTo("externalIntId", {DynValue(int64_t{7})})), it);
             EXPECT_EQ(idsOf(IndexRange::equalTo("isToSynchronize", {DynValue(!other.isToSynchronize)})), it);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookupCode stored = *db->get<LookupCode>(code.id);
        c.change(stored);
        db->put(stored);
        c.check();
        EXPECT_EQ(byCode("zz"), std::vector<int64_t>{other.id});
        EXPECT_EQ(db->indexEntriesForTest("LookupCode"), entries);
        EXPECT_EQ(db->checkIndexes("LookupCode"), "");
    }
}

// A put that finds the entries' values as stored writes the record alone: a change of exactly one
// property that an entry is made of (an index component, a value an entry carries, the search
// text), of one that none is made of, or of none, leaves the entries as a fresh build makes them.
// A document row (indexes with carried values) and an item (a search text over lists too).
TEST(ObjectDbRecordTest, APutChangingOneValueLeavesEveryEntryAsAFreshBuildWould) {
    TempDir dir;
    auto db = openIn(dir);
    // Another value than v, of the property's kind.
    auto otherThan = [](StoredKind kind, const FieldValue& v) -> FieldValue {
        switch (kind) {
            case StoredKind::Text:
            case StoredKind::OptText: {
                const std::string* t = std::get_if<std::string>(&v);
                return (t ? *t : std::string()) + "Zq";
            }
            case StoredKind::Int:
            case StoredKind::OptInt: {
                const int64_t* n = std::get_if<int64_t>(&v);
                return (n ? *n : 0) + 1;
            }
            case StoredKind::Double:
            case StoredKind::OptDouble: {
                const double* d = std::get_if<double>(&v);
                return (d ? *d : 0.0) + 1.5;
            }
            case StoredKind::Bool: return !std::get<bool>(v);
            case StoredKind::DateTime: {
                const DateTime* t = std::get_if<DateTime>(&v);
                return t ? DateTime::fromEpochMicros(t->epochMicros() + 86'400'000'000LL)
                         : DateTime::local(2026, 3, 4, 10, 30);
            }
            case StoredKind::ListText: {
                std::vector<std::string> list = std::get<std::vector<std::string>>(v);
                list.push_back("Zq");
                return list;
            }
            default: return v;
        }
    };
    auto check = [&](BaseConvert& record, const char* unindexed) {
        const CollectionDescriptor& d = describedCollection(record.schema().className);
        std::vector<size_t> changed;
        for (const IndexDescriptor& index : d.indexes) {
            for (const IndexComponent& comp : index.components) changed.push_back(comp.property);
            for (const size_t n : index.carried) changed.push_back(n);
        }
        for (const size_t n : d.searchText) changed.push_back(n);
        ASSERT_GE(d.number(unindexed), 0);
        changed.push_back(static_cast<size_t>(d.number(unindexed)));
        db->put(record);
        const int64_t entries = db->indexEntriesForTest(d.name);
        {
            SCOPED_TRACE("nothing changed");
            db->put(record);
            EXPECT_EQ(db->checkIndexes(d.name), "");
        }
        for (const size_t n : changed) {
            const PropertyDescriptor& p = d.properties[n];
            SCOPED_TRACE(d.name + "." + p.name);
            const FieldValue next = otherThan(p.kind, p.field->get(record));
            ASSERT_NE(next, p.field->get(record));
            p.field->set(record, FieldValue(next));
            db->put(record);
            EXPECT_EQ(db->checkIndexes(d.name), "");
            EXPECT_EQ(db->indexEntriesForTest(d.name), entries);
            EXPECT_EQ(db->property(d.name, d.idOf(record), static_cast<int64_t>(n)), next);
        }
    };
    DocRow row;
    row.doc_id = 3;
    row.rowOrder = 1;
    row.docRowId = "DR1";
    row.itemId = "IT1";
    row.journalId = "VF";
    row.journalType = "CI";
    row.vatCode = "21";
    row.vatPc = 21;
    row.amount = 10;
    row.amountVatIncluded = 12.1;
    row.date = DateTime::local(2026, 5, 2, 9, 30);
    row.thirdPartyId = "C1";
    check(row, "qty");
    Item item;
    item.itemId = "IT1";
    item.names = {"Chair", "Stoel"};
    item.familyCode = "FAM";
    check(item, "purchasePrice");
}

// Each field is stored in the bytes of its value whether the encoder reads it where it lies
// (FieldInfo::ref) or as the FieldValue its getter builds: every collection, its records once as
// their constructor leaves them (no value where a field may have none) and once with every field
// set, embedded records included. The bytes are the format older and newer builds read.
TEST(ObjectDbRecordTest, AFieldReadInPlaceIsStoredInTheBytesOfItsValue) {
    // The descriptor with fields that tell no place (the getters alone), embedded lists too.
    struct ByValue {
        std::vector<std::unique_ptr<FieldInfo>> fields;
        std::vector<std::unique_ptr<CollectionDescriptor>> embedded;
        CollectionDescriptor of(const CollectionDescriptor& d) {
            CollectionDescriptor copy = d;
            for (PropertyDescriptor& p : copy.properties) {
                if (p.field) {
                    fields.push_back(std::make_unique<FieldInfo>(*p.field));
                    fields.back()->ref = nullptr;
                    p.field = fields.back().get();
                }
                if (p.embedded) {
                    embedded.push_back(std::make_unique<CollectionDescriptor>(of(*p.embedded)));
                    p.embedded = embedded.back().get();
                }
            }
            return copy;
        }
    };
    auto valueOf = [](FieldKind kind) -> FieldValue {
        switch (kind) {
            case FieldKind::Text: return std::string("Zq \xC3\xA9");
            case FieldKind::OptText: return std::string();
            case FieldKind::Int: return int64_t{-7};
            case FieldKind::OptInt: return int64_t{0};
            case FieldKind::Double: return 19.99;
            case FieldKind::OptDouble: return -0.0;
            case FieldKind::Bool: return true;
            case FieldKind::DateTime: return DateTime::local(2026, 3, 4, 10, 30, 15, 250);
            case FieldKind::ListText: return std::vector<std::string>{"a", "", "\xF0\x9F\x98\x80"};
            case FieldKind::ListInt: return std::vector<int64_t>{1, std::numeric_limits<int64_t>::min()};
            case FieldKind::ListDouble: return std::vector<double>{1.5, -0.0, 1e300};
            case FieldKind::ListBool: return std::vector<bool>{true, false, true};
        }
        return {};
    };
    std::function<void(const CollectionDescriptor&, BaseConvert&)> fill = [&](const CollectionDescriptor& d,
                                                                               BaseConvert& record) {
        for (const PropertyDescriptor& p : d.properties) {
            if (p.field) {
                p.field->set(record, valueOf(p.field->kind));
            } else {
                p.access.clear(record);
                fill(*p.embedded, p.access.append(record));
                fill(*p.embedded, p.access.append(record));
            }
        }
    };
    ByValue byValue;
    for (const auto& d : companyCollections()) {
        SCOPED_TRACE(d->name);
        bool changed = false;
        const StoredLayout layout = StoredLayout::merge(*d, "", changed);
        const CollectionDescriptor plain = byValue.of(*d);
        const std::unique_ptr<BaseConvert> fresh = d->make(), full = d->make();
        fill(*d, *full);
        for (const BaseConvert* record : {fresh.get(), full.get()}) {
            const std::string bytes = RecordCodec::encode(*record, *d, layout);
            EXPECT_EQ(bytes, RecordCodec::encode(*record, plain, layout));
            EXPECT_EQ(RecordCodec::check(bytes), "");
            for (const IndexDescriptor& index : d->indexes)
                if (!index.carried.empty())
                    EXPECT_EQ(RecordCodec::encodeProperties(*record, *d, index.carried),
                              RecordCodec::encodeProperties(*record, plain, index.carried));
        }
    }
}

// A put that follows a read of one property of its record, in one write transaction, compares
// with the bytes that read found only while nothing was written since, and replaces the record
// found by that read only while it was the last one read: after any other write or read in
// between, the entries are still as a fresh build makes them and no other row is touched.
TEST(ObjectDbRecordTest, APutAfterAPropertyReadInItsTransactionSeesTheWritesBetween) {
    TempDir dir;
    auto db = openIn(dir);
    const int journalType = describedCollection("DocRow").number("journalType");
    ASSERT_GE(journalType, 0);
    struct Case {
        const char* what;
        std::function<void(DocRow&)> between;
    };
    DocRow second;
    const std::vector<Case> cases = {
        {"nothing", [](DocRow&) {}},
        {"a put of the row with another date", [&](DocRow& r) {
             DocRow other = r;
             other.date = DateTime::local(2026, 7, 1, 8);
             db->put(other);
         }},
        {"another row put", [&](DocRow&) {
             DocRow other;
             other.doc_id = 9;
             db->put(other);
         }},
        {"the row removed", [&](DocRow& r) { ASSERT_TRUE(db->remove("DocRow", r.id)); }},
        {"the collection cleared", [&](DocRow&) { db->clear("DocRow"); }},
        {"another row's journal type read",
         [&](DocRow&) { EXPECT_EQ(db->property("DocRow", second.id, journalType), FieldValue(std::string("SO"))); }},
        {"a row that is not there read",
         [&](DocRow&) { EXPECT_THROW(db->property("DocRow", 999'999, journalType), ObjectDbError); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->clear("DocRow");
        DocRow row;
        row.doc_id = 4;
        row.rowOrder = 1;
        row.journalType = "CI";
        row.date = DateTime::local(2026, 5, 2, 9, 30);
        db->put(row);
        second = DocRow();
        second.doc_id = 5;
        second.rowOrder = 1;
        second.journalType = "SO";
        db->put(second);
        ASSERT_EQ(db->write([&]() -> std::string {
            EXPECT_EQ(db->property("DocRow", row.id, journalType), FieldValue(std::string("CI")));
            c.between(row);
            row.rowOrder = 2;
            row.journalType = "CO";
            row.name = "a name that makes the record longer";
            db->put(row);
            return "";
        }),
                  "");
        EXPECT_EQ(db->checkIndexes("DocRow"), "");
        const std::optional<DocRow> back = db->get<DocRow>(row.id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rowOrder, 2);
        EXPECT_EQ(back->journalType, "CO");
        EXPECT_EQ(back->name, row.name);
        if (const std::optional<DocRow> other = db->get<DocRow>(second.id)) {
            EXPECT_EQ(other->doc_id, 5);
            EXPECT_EQ(other->journalType, "SO");
            EXPECT_EQ(other->name, "");
        }
    }
}

// Local date-times of one wall second and of more seconds than the writer keeps converted, and
// a UTC one between them: each comes back as the instant it was, to the microsecond.
TEST(ObjectDbRecordTest, LocalDateTimesOfOneSecondAndOfManyComeBackToTheMicrosecond) {
    TempDir dir;
    auto db = openIn(dir);
    std::vector<DateTime> times;
    for (int64_t micros : {0, 1, 999'999}) times.push_back(DateTime::local(2024, 3, 31, 1, 59, 59).addMicros(micros));
    for (int s = 0; s < 7; ++s) times.push_back(DateTime::local(1969, 12, 31, 23, 59, s).addMicros(s * 1'000));
    times.push_back(DateTime::utc(2024, 3, 31, 1, 59, 59, 500));
    times.push_back(DateTime::local(2024, 3, 31, 1, 59, 59).addMicros(42));
    for (const DateTime& t : times) {
        LookupCode code;
        code.sysCreationDateTime = t;
        db->put(code);
        const auto back = db->get<LookupCode>(code.id);
        ASSERT_TRUE(back && back->sysCreationDateTime) << code.id;
        EXPECT_EQ(back->sysCreationDateTime->epochMicros(), t.epochMicros()) << code.id;
    }
}

TEST(ObjectDbRecordTest, OnePropertyReadsByItsNumberAndAnUnknownNumberFails) {
    TempDir dir;
    auto db = openIn(dir);
    User user;
    user.userId = "ANN";
    db->put(user);
    const auto& d = **std::find_if(companyCollections().begin(), companyCollections().end(),
                                   [](const auto& x) { return x->name == "User"; });
    const int64_t n = static_cast<int64_t>(d.properties.size());
    EXPECT_EQ(db->property("User", user.id, d.number("userId")), FieldValue(std::string("ANN")));
    EXPECT_EQ(db->property("User", user.id, d.number("email")), FieldValue());
    EXPECT_EQ(db->property("User", user.id, n - 1), d.properties.back().field->get(user));
    EXPECT_EQ(errorOf([&] { db->property("User", user.id, n); }), "Unknown property with id " + std::to_string(n));
    EXPECT_EQ(errorOf([&] { db->property("User", user.id, -1); }), "Unknown property with id -1");
}

// A record written before some properties existed reads them as the constructor leaves them.
TEST(ObjectDbRecordTest, ARecordOfAnOlderLayoutReadsTheConstructorsDefaults) {
    TempDir dir;
    const RecordSchema& full = LookupCode::recordSchema();
    std::vector<FieldInfo> older;
    for (const FieldInfo& f : full.fields)
        if (f.property != "code" && f.property != "valueComment" && f.property != "valueNumerics") older.push_back(f);
    static const RecordSchema oldSchema("LookupCode", "codes", older);
    auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<LookupCode>(); };
    auto oldDescriptor = std::make_shared<const CollectionDescriptor>(CollectionDescriptor::fromSchema(oldSchema, make));
    LookupCode written;
    written.lookupCodeId = "K";
    written.code = "lost";
    written.valueComment = "lost";
    written.valueNumerics = {1.5};
    {
        auto db = ObjectDb::open(dir.path(), "acme", {oldDescriptor});
        db->put(written);
    }
    auto db = openIn(dir);
    auto back = db->get<LookupCode>(written.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lookupCodeId, "K");
    EXPECT_EQ(back->code, "");
    EXPECT_FALSE(back->valueComment);
    EXPECT_TRUE(back->valueNumerics.empty());
    const auto& d = **std::find_if(companyCollections().begin(), companyCollections().end(),
                                   [](const auto& x) { return x->name == "LookupCode"; });
    EXPECT_EQ(db->property("LookupCode", written.id, d.number("valueComment")), FieldValue());
    EXPECT_EQ(db->property("LookupCode", written.id, d.number("externalIntId")), FieldValue(int64_t{0}));
    // Written again, it keeps the new properties; the old file's slots stay where they were.
    back->code = "now";
    db->put(*back);
    EXPECT_EQ(db->get<LookupCode>(written.id)->code, "now");
}

// --- Damaged records ---

// The bytes with their checksum made right again, as if the damage were written so.
std::string resealed(std::string bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + 8), static_cast<uInt>(bytes.size() - 8));
    const uint32_t c = static_cast<uint32_t>(crc);
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(ObjectDbRecordTest, ADamagedRecordIsAnErrorNamingCollectionAndIdNeverHalfARecord) {
    TempDir dir;
    auto db = openIn(dir);
    LookupCode code;
    code.code = "MARKER";
    db->put(code);
    const std::string good = db->rawForTest("LookupCode", code.id);
    const size_t at = good.find("MARKER");
    ASSERT_NE(at, std::string::npos);
    // A new file's layout is the descriptor's own.
    const auto& d = **std::find_if(companyCollections().begin(), companyCollections().end(),
                                   [](const auto& x) { return x->name == "LookupCode"; });
    bool changed = false;
    const StoredLayout layout = StoredLayout::merge(d, "", changed);
    const int codeNumber = d.number("code");
    // Checked once, every property reads as a checked read of it and as the whole decode.
    {
        const CheckedRecord checked(good);
        LookupCode whole;
        checked.decode(d, layout, whole);
        EXPECT_EQ(whole.code, "MARKER");
        for (size_t n = 0; n < d.properties.size(); ++n) {
            if (d.properties[n].kind == StoredKind::ListEmbedded) continue;
            EXPECT_EQ(checked.property(d, layout, n), RecordCodec::decodeProperty(good, d, layout, n)) << n;
            EXPECT_EQ(checked.property(d, layout, n), d.properties[n].field->get(whole)) << n;
        }
    }

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string flipped = good;
    flipped[at] ^= 0x01;
    std::string badUtf8 = good;
    badUtf8[at] = '\xFF';
    std::string newer = good;
    newer[0] = 2;
    std::string versionZero = good;
    versionZero[0] = 0;
    std::string unknownHeader = good;
    unknownHeader[2] = 1;
    for (const Case& c : std::vector<Case>{
             {"bad checksum", flipped, "checksum does not match"},
             {"cut short", good.substr(0, good.size() - 3), "checksum does not match"},
             {"header only", good.substr(0, 6), "cut short"},
             {"invalid UTF-8", resealed(badUtf8), "not valid UTF-8"},
             {"newer format", resealed(newer), "newer than this program reads"},
             {"version 0", resealed(versionZero), "no known header"},
             {"a header byte set", resealed(unknownHeader), "no known header"},
         }) {
        db->putRawForTest("LookupCode", code.id, c.bytes);
        LookupCode into;
        const std::string e = errorOf([&] { db->get("LookupCode", code.id, into); });
        EXPECT_NE(e.find("LookupCode"), std::string::npos) << c.what << ": " << e;
        EXPECT_NE(e.find(std::to_string(code.id)), std::string::npos) << c.what << ": " << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << c.what << ": " << e;
        EXPECT_NE(errorOf([&] { db->find("LookupCode", {}); }), "") << c.what;
        // A count and the ids of a filter read only the properties the filter tests, the record
        // still checked: the damage is an error there too.
        ObjectDbQuery byCode;
        byCode.filter = ObjectDbFilter::where({"code", ObjectDbOp::equal, DynValue(std::string("MARKER")), true});
        EXPECT_NE(errorOf([&] { db->count("LookupCode", byCode); }).find(c.reason), std::string::npos) << c.what;
        EXPECT_NE(errorOf([&] { db->ids("LookupCode", byCode); }).find(c.reason), std::string::npos) << c.what;
        // A first match read into the caller's record, the record checked by the filter's test
        // (and not again by its decode): refused there too.
        LookupCode first;
        EXPECT_NE(errorOf([&] {
                      db->findInto(
                          "LookupCode", byCode, [&]() -> BaseConvert& { return first; },
                          [](std::unique_ptr<BaseConvert>) {});
                  }).find(c.reason),
                  std::string::npos)
            << c.what;
        // One property refuses it as the whole read does; a record checked once still refuses
        // what it holds wrongly at the read of that property.
        EXPECT_NE(errorOf([&] { db->property("LookupCode", code.id, codeNumber); }).find(c.reason), std::string::npos)
            << c.what;
        EXPECT_NE(errorOf([&] { CheckedRecord(c.bytes).property(d, layout, codeNumber); }).find(c.reason),
                  std::string::npos)
            << c.what;
        // The selecting pass of a search checks the header alone: a wrong checksum passes it (its
        // matches are read whole, and checked, before they are answered); a header does not.
        LookupCode probe;
        auto scan = [&](bool select) {
            return errorOf([&] {
                auto each = [](BaseConvert&) { return true; };
                if (select) db->scanPropertiesToSelect("LookupCode", {"code"}, probe, each);
                else db->scanProperties("LookupCode", {"code"}, probe, each);
            });
        };
        EXPECT_NE(scan(false).find(c.reason), std::string::npos) << c.what;
        const std::string what = c.what;
        if (what == "bad checksum") {
            EXPECT_EQ(scan(true), "");
            EXPECT_EQ(probe.code, "LARKER");
        }
        if (what == "header only" || what == "newer format") EXPECT_NE(scan(true).find(c.reason), std::string::npos) << c.what;
    }
    // Replacing a damaged record drops its old index entries all the same.
    LookupCode fresh;
    fresh.id = code.id;
    fresh.externalIntId = 7;
    db->put(fresh);
    EXPECT_EQ(db->checkIndexes("LookupCode"), "");
}

// The UTF-8 check of a stored text, wherever the character lies against the runs of eight plain
// bytes it skips at once.
TEST(ObjectDbRecordTest, TextsAreCheckedAsUtf8WhereverTheCharacterLies) {
    const std::string eight = "abcdefgh";
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{
             {"empty", "", true},
             {"eight plain", eight, true},
             {"sixteen plain and one", eight + eight + "i", true},
             {"two bytes across the eighth", "abcdefg\xC3\xA9", true},
             {"four bytes across the eighth", "abcdef\xF0\x9F\x98\x80" + eight, true},
             {"a bad byte after eight plain", eight + "\xFF", false},
             {"a bad byte first", "\xFF" + eight + "abcdefg", false},
             {"cut short at the end", eight + eight + "\xC3", false},
             {"a continuation byte alone", eight + "\x80" + eight, false},
             {"overlong", eight + "\xC0\x80", false},
             {"a surrogate", eight + "\xED\xA0\x80", false},
             {"beyond U+10FFFF", eight + "\xF4\x90\x80\x80", false},
             {"the last code point", eight + "\xF4\x8F\xBF\xBF", true},
         })
        EXPECT_EQ(RecordCodec::validUtf8(c.text), c.valid) << c.what;
}

// A text that is not valid UTF-8 is stored with each byte that starts no well-formed sequence
// as U+FFFD, in the record handed over too: every record written reads back, and its indexes
// hold what it holds. A bad text of an embedded record is refused and stores nothing.
TEST(ObjectDbRecordTest, ATextThatIsNotUtf8IsStoredWithEachBadByteReplaced) {
    TempDir dir;
    auto db = openIn(dir);
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string text;
        std::string stored;
    };
    for (const Case& c : std::vector<Case>{
             {"well-formed", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
             {"a Latin-1 accent", "caf\xE9", "caf" + r},
             {"cut short at the end", "abcdefgh\xC3", "abcdefgh" + r},
             {"a surrogate", "a\xED\xA0\x80" "b", "a" + r + r + r + "b"},
             {"overlong", "\xC0\xAF/", r + r + "/"},
             {"a stray continuation byte", "\x80x", r + "x"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordCodec::repairedUtf8(c.text), c.stored);
        LookupCode code;
        code.code = c.text;
        code.valueAlphas = {"ok", c.text};
        db->put(code);
        EXPECT_EQ(code.code, c.stored) << "the record handed over holds what is stored";
        LookupCode back;
        ASSERT_TRUE(db->get("LookupCode", code.id, back));
        EXPECT_EQ(back.code, c.stored);
        EXPECT_EQ(back.valueAlphas, (std::vector<std::string>{"ok", c.stored}));
    }
    EXPECT_EQ(db->checkIndexes("LookupCode"), "");

    Synchronization run;
    run.tables.resize(1);
    run.tables[0].tableName = "bad\xFF";
    EXPECT_NE(errorOf([&] { db->put(run); }).find("is not valid UTF-8"), std::string::npos);
    EXPECT_EQ(db->count("Synchronization"), 0);
}

TEST(ObjectDbRecordTest, ANewerDatabaseIsRefusedAtOpenAndLeftAsItIs) {
    TempDir dir;
    {
        auto db = openIn(dir);
        db->setDatabaseFormatForTest(ObjectDb::kDatabaseFormat + 1);
    }
    const auto before = std::filesystem::last_write_time(dir.path() / "acme.ndb");
    const std::string e = errorOf([&] { openIn(dir); });
    EXPECT_NE(e.find("newer program"), std::string::npos) << e;
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "acme.ndb"), before);
    // The refused open released the file: a later open in this process is not a second one.
    EXPECT_NE(errorOf([&] { openIn(dir); }).find("newer program"), std::string::npos);
}

// --- Transactions ---

TEST(ObjectDbTransactionTest, AWriteIsAllOrNothingAndNestedWritesJoinIt) {
    TempDir dir;
    auto db = openIn(dir);
    LookupCode a, b;
    const std::string failed = db->write([&]() -> std::string {
        db->put(a);
        EXPECT_EQ(db->write([&]() -> std::string {
            db->put(b);
            return "";
        }),
                  "");
        // Reads inside the transaction see its writes.
        EXPECT_EQ(db->count("LookupCode"), 2);
        return "no";
    });
    EXPECT_EQ(failed, "no");
    EXPECT_EQ(db->count("LookupCode"), 0);
    EXPECT_EQ(db->indexEntriesForTest("LookupCode"), 0);
    // An exception rolls back too and becomes the answer.
    EXPECT_EQ(db->write([&]() -> std::string {
        db->put(a);
        throw std::runtime_error("thrown");
    }),
              "thrown");
    EXPECT_EQ(db->count("LookupCode"), 0);
}

TEST(ObjectDbTransactionTest, AWriteOfAnotherFileInsideAWriteIsRefusedNotAWait) {
    TempDir dir;
    auto one = openIn(dir, "one");
    auto two = openIn(dir, "two");
    std::string inner;
    EXPECT_EQ(one->write([&]() -> std::string {
        inner = two->write([] { return std::string(); });
        return "";
    }),
              "");
    EXPECT_NE(inner.find("another database"), std::string::npos) << inner;
    // Closing a handle is refused while its thread writes on it.
    EXPECT_EQ(one->write([&]() -> std::string {
        EXPECT_FALSE(one->close());
        return "";
    }),
              "");
    EXPECT_TRUE(one->close());
}

TEST(ObjectDbTransactionTest, AUnitOfWorkOnThisEngineIsOneTransactionAnnouncedAfterItsCommit) {
    SandboxHome home;
    SessionService::setSqlite(false);
    struct Restore {
        ~Restore() {
            SyncAndStoreService::close();
            SessionService::setSqlite(true);
        }
    } restore;
    EXPECT_EQ(UnitOfWork::run([] { return std::string(); }), "Object database was not opened");
    SyncAndStoreService::open("acme");
    ObjectDb& db = SyncAndStoreService::get();
    std::vector<ChangeSet> seen;
    ChangeSubscription sub = ChangeFeed::subscribe({}, [&](const ChangeSet& s) { seen.push_back(s); });

    LookupCode code;
    User user;
    EXPECT_EQ(UnitOfWork::run([&]() -> std::string {
        db.put(code);
        db.put(user);
        EXPECT_TRUE(UnitOfWork::isOpen());
        EXPECT_TRUE(seen.empty());  // nothing before the commit
        return "";
    }),
              "");
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].find("LookupCode"));
    EXPECT_EQ(seen[0].find("LookupCode")->ids, std::vector<int64_t>{code.id});
    EXPECT_EQ(seen[0].find("User")->ids, std::vector<int64_t>{user.id});

    seen.clear();
    EXPECT_EQ(UnitOfWork::run([&]() -> std::string {
        LookupCode other;
        db.put(other);
        return "failed";
    }),
              "failed");
    EXPECT_TRUE(seen.empty());  // nothing of a rolled-back unit
    EXPECT_EQ(db.count("LookupCode"), 1);

    db.clear("LookupCode");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].find("LookupCode")->whole);
    EXPECT_EQ(db.count("User"), 1);  // another collection untouched
}

// An index over a decimal keeps -0 and 0 as one value and orders its keys as numbers: a walk for
// 0 (given as a decimal or as an integer) finds both zeros, a range around 0 holds them in order.
TEST(ObjectDbIndexTest, MinusZeroAndZeroAreOneKeyAndDecimalsOrderAsNumbers) {
    TempDir dir;
    auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<Item>(); };
    auto items = std::make_shared<const CollectionDescriptor>(
        CollectionDescriptor::fromSchema(Item::recordSchema(), make, {{{"salePrice"}}}));
    ASSERT_NE(items->findIndex("salePrice"), nullptr);
    auto db = ObjectDb::open(dir.path(), "acme", {items});
    std::vector<int64_t> ids;
    for (const double price : {-0.0, 1.5, -2.0, 0.0, 1e-300, -1e-300, 10.0, 9.5}) {
        Item item;
        item.salePrice = price;
        db->put(item);
        ids.push_back(item.id);
    }
    auto walk = [&](IndexRange r) { return db->ids("Item", ObjectDbQuery::walk(std::move(r))); };
    using Ids = std::vector<int64_t>;
    EXPECT_EQ(walk(IndexRange::equalTo("salePrice", {DynValue(0.0)})), (Ids{ids[0], ids[3]}));
    EXPECT_EQ(walk(IndexRange::equalTo("salePrice", {DynValue(-0.0)})), (Ids{ids[0], ids[3]}));
    EXPECT_EQ(walk(IndexRange::equalTo("salePrice", {DynValue(int64_t{0})})), (Ids{ids[0], ids[3]}));
    EXPECT_EQ(walk(IndexRange::equalTo("salePrice").lower(DynValue(-1.0)).upper(DynValue(1.0))),
              (Ids{ids[5], ids[0], ids[3], ids[4]}));
    EXPECT_EQ(walk(IndexRange::equalTo("salePrice").lower(DynValue(0.0), false).upper(DynValue(int64_t{10}), false)),
              (Ids{ids[4], ids[1], ids[7]}));
    EXPECT_EQ(walk(IndexRange::equalTo("salePrice").withValue()),
              (Ids{ids[2], ids[5], ids[0], ids[3], ids[4], ids[1], ids[7], ids[6]}));
    EXPECT_EQ(db->checkIndexes("Item"), "");
}

TEST(ObjectDbTransactionTest, AFullMapGrowsWhenNoTransactionIsOpen) {
    TempDir dir;
    ObjectDb::setInitialMapSizeForTest(int64_t{1} << 20);
    auto db = openIn(dir);
    ObjectDb::setInitialMapSizeForTest(0);
    const int64_t before = db->mapSize();
    std::vector<LookupCode> many(4000);
    for (size_t i = 0; i < many.size(); ++i) many[i].code = std::string(300, static_cast<char>('a' + i % 26));
    db->putAll(many);
    EXPECT_GT(db->mapSize(), before);
    EXPECT_EQ(db->count("LookupCode"), 4000);
    EXPECT_EQ(db->checkIndexes("LookupCode"), "");
}

// The map cannot grow under another thread's read: the write fails whole with its text, and
// grows and lands once that read has ended.
TEST(ObjectDbTransactionTest, AFullMapUnderAnotherThreadsReadFailsWritingNothingThenGrowsAfterIt) {
    TempDir dir;
    ObjectDb::setInitialMapSizeForTest(int64_t{1} << 20);
    auto db = openIn(dir);
    ObjectDb::setInitialMapSizeForTest(0);
    LookupCode first;
    first.code = "first";
    db->put(first);
    const int64_t before = db->mapSize();

    std::promise<void> reading;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread reader([&] {
        auto own = openIn(dir);
        LookupCode into;
        own->scanProperties("LookupCode", {"code"}, into, [&](BaseConvert&) {
            reading.set_value();
            released.wait();  // the read transaction stays open until the writer has failed
            return false;
        });
    });
    reading.get_future().wait();

    std::vector<LookupCode> many(4000);
    for (size_t i = 0; i < many.size(); ++i) many[i].code = std::string(300, static_cast<char>('a' + i % 26));
    const std::string e = errorOf([&] { db->putAll(many); });
    release.set_value();
    reader.join();
    EXPECT_NE(e.find("is full and cannot grow while a transaction is open: nothing was written"), std::string::npos) << e;
    EXPECT_EQ(db->count("LookupCode"), 1);
    EXPECT_EQ(db->mapSize(), before);
    EXPECT_EQ(db->checkIndexes("LookupCode"), "");

    for (LookupCode& c : many) c.id = 0;
    db->putAll(many);
    EXPECT_GT(db->mapSize(), before);
    EXPECT_EQ(db->count("LookupCode"), 4001);
    EXPECT_EQ(db->checkIndexes("LookupCode"), "");
}

// Four threads reading without pause never make a write fail: the map is reserved far larger
// than the file, and a map that fills (a small one here) grows once the readers' short
// transactions have ended.
TEST(ObjectDbTransactionTest, WritesUnderFourBusyReadersAllLandWhetherTheMapIsReservedOrGrows) {
    for (const int64_t initialMap : {int64_t{0}, int64_t{1} << 20}) {
        SCOPED_TRACE(initialMap);
        TempDir dir;
        ObjectDb::setInitialMapSizeForTest(initialMap);
        auto db = openIn(dir);
        ObjectDb::setInitialMapSizeForTest(0);
        const int64_t before = db->mapSize();
        LookupCode seed;
        seed.code = "seed";
        db->put(seed);
        std::atomic<bool> stop{false};
        std::atomic<int64_t> reads{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
            readers.emplace_back([&] {
                auto own = openIn(dir);
                while (!stop.load()) {
                    if (own->get<LookupCode>(seed.id) && own->count("LookupCode") >= 1) ++reads;
                }
            });
        }
        std::vector<std::string> failures;
        for (int i = 0; i < 3000; ++i) {
            LookupCode code;
            code.code = "code " + std::to_string(i) + std::string(200, 'x');
            code.externalIntId = i + 1;
            const std::string e = db->write([&]() -> std::string {
                db->put(code);
                return "";
            });
            if (!e.empty()) failures.push_back(e);
        }
        stop = true;
        for (std::thread& t : readers) t.join();
        EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
        EXPECT_EQ(db->count("LookupCode"), 3001);
        EXPECT_GT(reads.load(), 0);
        EXPECT_EQ(db->checkIndexes("LookupCode"), "");
        if (initialMap == 0) EXPECT_GE(before, int64_t{16} << 30);
        else EXPECT_GT(db->mapSize(), before);
    }
}

TEST(ObjectDbTransactionTest, TwoThreadsShareOneEnvironmentAndEveryWriteLands) {
    TempDir dir;
    auto main = openIn(dir);
    auto work = [&dir](int thread) {
        auto db = openIn(dir);  // the same file: the process's one environment, another handle
        for (int i = 0; i < 200; ++i) {
            LookupCode c;
            c.code = std::to_string(thread) + "-" + std::to_string(i);
            c.externalIntId = thread * 1000 + i;
            db->put(c);
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_EQ(main->count("LookupCode"), 400);
    EXPECT_EQ(main->checkIndexes("LookupCode"), "");
    // The handles of the threads are gone; this one still reads.
    EXPECT_EQ(main->count("LookupCode", {}), 400);
}

// A read outside a write renews the thread's read transaction: whatever read came before, each
// kind of read sees the write the thread committed just before it.
TEST(ObjectDbTransactionTest, EachReadSeesTheWriteOfItsThreadJustBefore) {
    TempDir dir;
    auto db = openIn(dir);
    const auto& d = **std::find_if(companyCollections().begin(), companyCollections().end(),
                                   [](const auto& x) { return x->name == "LookupCode"; });
    LookupCode c;
    c.code = "first";
    c.externalIntId = 7;
    db->put(c);
    struct Expected {
        std::string code;  // empty: no record
        int64_t externalIntId = 0;
        int64_t count = 0;
    };
    auto byExternal = [&](int64_t key) {
        return db->ids("LookupCode", ObjectDbQuery::walk(IndexRange::equalTo("externalIntId", {DynValue(key)})));
    };
    auto readAll = [&](const Expected& e) {
        const auto got = db->get<LookupCode>(c.id);
        EXPECT_EQ(got ? got->code : "", e.code);
        if (!e.code.empty()) {
            EXPECT_EQ(db->property("LookupCode", c.id, d.number("code")), FieldValue(e.code));
            EXPECT_EQ(byExternal(e.externalIntId), std::vector<int64_t>{c.id});
        }
        EXPECT_EQ(db->count("LookupCode"), e.count);
    };
    struct Step {
        const char* name;
        std::function<void()> write;
        Expected after;
    };
    const std::vector<Step> steps = {
        {"a put replaces the record", [&] {
             c.code = "second";
             c.externalIntId = 8;
             db->put(c);
         }, {"second", 8, 1}},
        {"a put of another record", [&] { LookupCode o; db->put(o); }, {"second", 8, 2}},
        {"a write of two puts", [&] {
             ObjectDb::throwIfError(db->write([&] {
                 c.code = "third";
                 db->put(c);
                 c.code = "fourth";
                 c.externalIntId = 9;
                 db->put(c);
                 return std::string();
             }));
         }, {"fourth", 9, 2}},
        {"a write that fails leaves the last", [&] {
             EXPECT_FALSE(db->write([&] {
                 LookupCode changed = c;
                 changed.code = "lost";
                 db->put(changed);
                 return std::string("refused");
             }).empty());
         }, {"fourth", 9, 2}},
        {"a remove", [&] { EXPECT_TRUE(db->remove("LookupCode", c.id)); }, {"", 0, 1}},
        {"a clear", [&] { db->clear("LookupCode"); }, {"", 0, 0}},
    };
    readAll({"first", 7, 1});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        readAll(step.after);
        EXPECT_TRUE(byExternal(7).empty());
    }
}

// Another thread's idle read transaction is aborted when the file's last handle closes; that
// thread then reads a newer state of a new environment and ends cleanly.
TEST(ObjectDbTransactionTest, IdleReadsOfOtherThreadsGoWhenTheLastHandleCloses) {
    TempDir dir;
    std::promise<std::shared_ptr<ObjectDb>> handed;
    std::promise<void> closed;
    std::shared_future<void> closedNow = closed.get_future().share();
    int64_t seenAfter = -1;
    std::thread reader([&] {
        auto db = openIn(dir);
        LookupCode c;
        db->put(c);
        EXPECT_EQ(db->count("LookupCode"), 1);  // leaves this thread's read transaction idle
        handed.set_value(db);
        db.reset();
        closedNow.wait();
        auto again = openIn(dir);
        seenAfter = again->count("LookupCode");
    });
    auto db = handed.get_future().get();
    LookupCode more;
    db->put(more);
    EXPECT_EQ(db->count("LookupCode"), 2);
    EXPECT_TRUE(db->close());  // the last handle: the environment closes
    {
        auto other = openIn(dir);
        LookupCode third;
        other->put(third);
    }
    closed.set_value();
    reader.join();
    EXPECT_EQ(seenAfter, 3);
}

// The page check of an opening runs outside the registry of open files: while one file's check
// is held, another file opens, is written, read and closed; a second opening of the held file
// waits for the first and shares its environment, the file checked once.
TEST(ObjectDbOpenTest, AnotherFileOpensAndClosesWhileAPageCheckRunsAndTheSameFileWaitsForIt) {
    using namespace std::chrono_literals;
    TempDir dir;
    {
        auto seed = openIn(dir, "held");
        LookupCode c;
        seed->put(c);
    }
    const std::filesystem::path held = dir.path() / "held.ndb";
    std::promise<void> checking;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> checksOfHeld{0};
    ObjectDb::setPageCheckHookForTest([&](const std::filesystem::path& file) {
        if (file.filename() != "held.ndb" || ++checksOfHeld > 1) return;
        checking.set_value();
        released.wait();
    });
    struct HookReset {
        ~HookReset() { ObjectDb::setPageCheckHookForTest({}); }
    } hookReset;
    std::shared_ptr<ObjectDb> first;
    std::shared_ptr<ObjectDb> second;
    std::thread opener([&] { first = openIn(dir, "held"); });
    checking.get_future().wait();

    std::future<int64_t> other = std::async(std::launch::async, [&] {
        auto db = openIn(dir, "other");
        LookupCode c;
        db->put(c);
        const int64_t count = db->count("LookupCode");
        return db->close() ? count : -1;
    });
    if (other.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the other file waits for the held file's check";
        release.set_value();
        opener.join();
        return;
    }
    EXPECT_EQ(other.get(), 1);

    std::thread again([&] { second = openIn(dir, "held"); });
    for (const auto giveUp = std::chrono::steady_clock::now() + 60s;
         ObjectDb::openingsWaitingForTest(held) == 0 && std::chrono::steady_clock::now() < giveUp;)
        std::this_thread::yield();
    EXPECT_EQ(ObjectDb::openingsWaitingForTest(held), 1) << "the second opening waits for the first";
    release.set_value();
    opener.join();
    again.join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(checksOfHeld.load(), 1);
    EXPECT_EQ(ObjectDb::handlesOpen(held), 2);
    EXPECT_EQ(second->count("LookupCode"), 1);
}

}  // namespace
}  // namespace neska::test
