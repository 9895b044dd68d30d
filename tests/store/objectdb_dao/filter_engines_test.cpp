// One table of filters run against both stores: the SQLite store (a real database file) and the
// object-database reading over the same records, as read back from that file. Both read the
// filter grammar, so each filter must select the same records on both.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/dao_sqlite/sdao_fixture.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Checks that a filter or a sorted page gives one result whether SQLite runs it or the
// object-database code does. Each test starts from four items saved through the SQLite store and
// read back, so both sides work on equal records. The filter tables run a query on each side,
// reduce the answers to sorted item codes and compare both with a hand-written list, so two stores
// wrong in the same way still fail. The paging test instead copies the rows with their ids into a
// real object database and compares ids in order.
Item item(const char* id, const char* family, std::optional<std::string> comment, const char* supplierReference,
          double salePrice, int64_t delay, bool hidden) {
    Item r;
    r.itemId = id;
    r.familyCode = family;
    r.comment = std::move(comment);
    r.supplierReference = supplierReference;
    r.salePrice = salePrice;
    r.purchaseDelayInDay = delay;
    r.isHidden = hidden;
    r.names = {std::string(id) + " name"};
    return r;
}

using Ids = std::vector<std::string>;

class FilterEnginesTest : public SdaoTest {
protected:
    const DateTime created_ = DateTime::local(2024, 3, 1, 9, 30);

    // A fatal assertion in here keeps the test body from running, so no test compares the two
    // sides over a half-filled table.
    void SetUp() override {
        SdaoTest::SetUp();
        // The values are near misses of one another: "500" beside "50% off" and "AXB" beside "A_B"
        // would be found too if % or _ acted as wildcards. The expected lists of the tests below
        // depend on these values, so a change here means checking them all.
        std::vector<Item> items = {
            item("A1", "CHAIR", "50% off", "A_B", 12.5, 3, false),
            item("b2", "chair", "A_B", "AXB", 2.0, 15, true),
            item("C3", "TABLE", "500", "a\\b", 0.0, 0, false),
            item("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", std::nullopt, "50%", 0.0, 7, false),  // "Été", "été"
        };
        // Only A1 gets a creation date-time; the null filter and the date sorts below count on the
        // other three having none.
        items[0].sysCreationDateTime = created_;
        for (Item& r : items) ASSERT_EQ(store_.justSaveSync(r), "");
        stored_ = test::must(store_.getListFilterSync());
        ASSERT_EQ(stored_.size(), items.size());
    }

    // Filters promise no order, so answers are compared as sorted lists. The comparison is by
    // bytes: capitals come before small letters and the accented code comes last.
    static Ids sorted(Ids ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Ids onSqlite(const SqlListQuery& query) const {
        Ids ids;
        for (const Item& r : test::must(store_.getListFilterSync(query))) ids.push_back(r.itemId);
        return sorted(ids);
    }

    // Opens no object database: the query is turned into one filter, which is then tried on each
    // record of stored_ in memory.
    Ids onObjectDb(const SqlListQuery& query) const {
        ObjectDbFilter f;
        const std::string error =
            ObjectDbFilter::fromFilters(query.filters, query.search, query.listSearchProperties, Item::recordSchema(), f);
        // A fatal assertion cannot stand in a function that returns a value, so a refused filter
        // is recorded as a failure and the loop below still runs.
        EXPECT_EQ(error, "");
        Ids ids;
        for (const Item& r : stored_)
            if (f.matches(r)) ids.push_back(r.itemId);
        return sorted(ids);
    }

    ItemSDAO store_;
    // What onObjectDb searches. A test that saves more items must read this list again, or the new
    // items are found on the SQLite side alone.
    std::vector<Item> stored_;
};

TEST_F(FilterEnginesTest, EveryFilterSelectsTheSameRecordsOnBothStores) {
    const std::string ete = "\xC3\x89t\xC3\xA9";
    struct Case {
        const char* what;
        SqlListQuery query;
        Ids expected;
    };
    // Members left out of a query keep their defaults, and the named ones must follow the order of
    // their declaration. To trace a case: "search and filter" drops b2 because it is hidden, then
    // finds "a" in the family codes CHAIR and TABLE but in neither column of the accented item,
    // leaving A1 and C3.
    const Case cases[] = {
        {"no suffix is exact", {.filters = {{"familyCode", "CHAIR"}}}, {"A1"}},
        {"= is exact", {.filters = {{"familyCode=", "chair"}}}, {"b2"}},
        {"== is exact", {.filters = {{"familyCode==", "Chair"}}}, {}},
        {"not equal", {.filters = {{"familyCode!=", "CHAIR"}}}, {"C3", "b2", ete}},
        {"contains, ASCII case ignored", {.filters = {{"familyCode?", "HAI"}}}, {"A1", "b2"}},
        {"other letters keep their case", {.filters = {{"familyCode?", "\xC3\x89T"}}}, {}},
        {"starts with", {.filters = {{"familyCode[", "t"}}}, {"C3"}},
        {"ends with", {.filters = {{"familyCode]", "IR"}}}, {"A1", "b2"}},
        {"% is a character", {.filters = {{"comment?", "50%"}}}, {"A1"}},
        {"_ is a character", {.filters = {{"supplierReference?", "A_B"}}}, {"A1"}},
        {"_ is not any character", {.filters = {{"supplierReference[", "A_"}}}, {"A1"}},
        {"ends with %", {.filters = {{"supplierReference]", "%"}}}, {ete}},
        {"the escape character is a character", {.filters = {{"supplierReference?", "\\"}}}, {"C3"}},
        {"decimal greater", {.filters = {{"salePrice>", 2.0}}}, {"A1"}},
        {"decimal greater or equal", {.filters = {{"salePrice>=", 2}}}, {"A1", "b2"}},
        {"integer less or equal", {.filters = {{"purchaseDelayInDay<=", 3}}}, {"A1", "C3"}},
        {"boolean", {.filters = {{"isHidden", true}}}, {"b2"}},
        {"booleans order false first", {.filters = {{"isHidden>", false}}}, {"b2"}},
        {"nothing above true", {.filters = {{"isHidden>", true}}}, {}},
        {"an integer by its text", {.filters = {{"purchaseDelayInDay[", 1}}}, {"b2"}},
        {"a decimal by its text", {.filters = {{"salePrice?", "2.5"}}}, {"A1"}},
        {"a list is one of", {.filters = {{"itemId", {"A1", "C3", "zz"}}}}, {"A1", "C3"}},
        {"a list is one of, whatever the suffix", {.filters = {{"itemId!=", {"A1"}}}}, {"A1"}},
        {"an empty list selects nothing", {.filters = {{"itemId", std::vector<DynValue>{}}}}, {}},
        {"keys are all required", {.filters = {{"isHidden", false}, {"familyCode?", "a"}}}, {"A1", "C3"}},
        {"a date-time", {.filters = {{"sysCreationDateTime>=", created_}}}, {"A1"}},
        {"null is an absent date-time", {.filters = {{"sysCreationDateTime", DynValue()}}}, {"C3", "b2", ete}},
        {"search: any column, % a character",
         {.listSearchProperties = {"comment", "supplierReference"}, .search = "50%"},
         {"A1", ete}},
        {"search: _ a character, ASCII case ignored",
         {.listSearchProperties = {"supplierReference"}, .search = "a_b"},
         {"A1"}},
        {"search and filter",
         {.filters = {{"isHidden", false}}, .listSearchProperties = {"comment", "familyCode"}, .search = "a"},
         {"A1", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected codes are sorted as well, so a case may list them in whatever order reads
        // best.
        EXPECT_EQ(onSqlite(c.query), sorted(c.expected));
        EXPECT_EQ(onObjectDb(c.query), sorted(c.expected));
    }
}

// Decimals are equal within 0.00001 on both stores, greater or less only beyond it: a computed
// 0.1 + 0.2 finds a stored 0.3, 19.990001 finds 19.99; an integer value compares exactly.
TEST_F(FilterEnginesTest, DecimalsAreEqualWithinTheStoresToleranceOnBoth) {
    // The loop variable is a copy because the elements of a braced list are const, while the copy
    // can be changed by the save.
    for (Item r : {item("D4", "X", std::nullopt, "", 0.3, 1, false), item("E5", "X", std::nullopt, "", 19.99, 1, false)})
        ASSERT_EQ(store_.justSaveSync(r), "");
    // Without this second reading D4 and E5 would be missing from the object-database side.
    stored_ = test::must(store_.getListFilterSync());
    const std::string ete = "\xC3\x89t\xC3\xA9";
    struct Case {
        const char* what;
        SqlListQuery query;
        Ids expected;
    };
    // The values sit just inside or outside the tolerance. Against the stored 19.99, 19.989991 is
    // 0.000009 away and matches, while 19.99002 is 0.00002 away and does not. The same rule moves
    // the ordered operators: 12.5 passes >= 12.500005, and 0.0 fails < 0.000001 because the two
    // count as equal.
    const Case cases[] = {
        {"a computed sum", {.filters = {{"salePrice==", 0.1 + 0.2}}}, {"D4"}},
        {"within the tolerance", {.filters = {{"salePrice", 19.990001}}}, {"E5"}},
        {"just below", {.filters = {{"salePrice", 19.989991}}}, {"E5"}},
        {"beyond the tolerance", {.filters = {{"salePrice", 19.99002}}}, {}},
        {"a zero computed", {.filters = {{"salePrice", 0.1 + 0.2 - 0.3}}}, {"C3", ete}},
        {"not greater within it", {.filters = {{"salePrice>", 19.989995}}}, {}},
        {"greater or equal within it", {.filters = {{"salePrice>=", 12.500005}}}, {"A1", "E5"}},
        {"not less within it", {.filters = {{"salePrice<", 0.000001}}}, {}},
        {"less or equal within it", {.filters = {{"salePrice<=", 0.299995}}}, {"C3", ete, "D4"}},
        {"not equal", {.filters = {{"salePrice!=", 0.000001}}}, {"A1", "b2", "D4", "E5"}},
        {"one of a list", {.filters = {{"salePrice", {DynValue(2.000001), DynValue(99.0), DynValue(0.30000001)}}}},
         {"b2", "D4"}},
        {"an integer value is exact", {.filters = {{"salePrice", 2}}}, {"b2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(onSqlite(c.query), sorted(c.expected));
        EXPECT_EQ(onObjectDb(c.query), sorted(c.expected));
    }
}

// A page of a sorted list over the same records (with their local ids) is the same on both
// stores: texts byte for byte both ways, no value first, then offset and count. Ties come by
// local id in the direction of the last key on both, also those of a key that an index orders
// with another column after it (family, then item code).
TEST_F(FilterEnginesTest, ASortedPageIsTheSameOnBothStores) {
    // Repeats family codes and prices of the first four items on purpose: with these, "chair" and
    // the price 2.0 each occur four times, so the order among ties is really tested.
    const std::vector<std::pair<const char*, double>> more = {
        {"chair", 2.0}, {"CHAIR", 12.5}, {"chair", 2.0}, {"TABLE", 0.0}, {"", 5.0}, {"chair", 7.0}, {"\xC3\xA9t\xC3\xA9", 2.0}};
    for (size_t i = 0; i < more.size(); ++i) {
        // The temporary code text lives until the call ends, and item() copies it into the record,
        // so the pointer is not kept.
        Item r = item(("T" + std::to_string(i)).c_str(), more[i].first, std::nullopt, "", more[i].second,
                      static_cast<int64_t>(i % 3), false);
        // Dates T0, T2, T4 and T6, which with A1 makes five dated records and six without a date.
        if (i % 2 == 0) r.sysCreationDateTime = created_;
        ASSERT_EQ(store_.justSaveSync(r), "");
    }
    // Declared before the database so that it is destroyed after it, once the files are no longer
    // in use.
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "pages", companyCollections());
    // Read back rather than collected while saving, so that each record carries its local id, on
    // which the ties depend.
    std::vector<Item> all = test::must(store_.getListFilterSync());
    ASSERT_EQ(all.size(), 4 + more.size());
    db->putAll(all);  // each under the id the SQLite store gave it
    using S = SqlSortProperty;
    struct Case {
        const char* what;
        std::vector<SqlSortProperty> sort;
        int64_t offset;
        int64_t count;
    };
    // Several pages cut through ties. Prices downwards run 12.5, 12.5, 7, 5, then four times 2.0:
    // offset 2 and count 4 take 7, 5 and two of the four. Dates upwards at offset 8 skip the six
    // undated records and two dated ones, so three rows come back although five were asked for.
    const Case cases[] = {
        {"text upwards", {S{"familyCode", SqlSort::asc}, S{"itemId", SqlSort::asc}}, 0, 0},
        {"text downwards", {S{"familyCode", SqlSort::desc}, S{"itemId", SqlSort::desc}}, 0, 0},
        {"text upwards, ties by id", {S{"familyCode", SqlSort::asc}}, 0, 0},
        {"text downwards, ties by id, a page", {S{"familyCode", SqlSort::desc}}, 3, 5},
        {"decimal downwards, a page", {S{"salePrice", SqlSort::desc}}, 2, 4},
        {"two keys", {S{"purchaseDelayInDay", SqlSort::asc}, S{"familyCode", SqlSort::desc}}, 1, 5},
        {"no value first, the last page", {S{"sysCreationDateTime", SqlSort::asc}}, 8, 5},
        {"dates downwards", {S{"sysCreationDateTime", SqlSort::desc}}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SqlListQuery sql;
        sql.sortProperties = c.sort;
        sql.offset = c.offset;
        sql.count = c.count;
        // Hides the fixture's method of the same name inside this loop. The ids stay in the order
        // received, since that order is what is being tested.
        std::vector<int64_t> onSqlite;
        for (const Item& r : test::must(store_.getListFilterSync(sql))) onSqlite.push_back(r.id);
        ObjectDbQuery q;
        // The object database takes a descending flag for each key where the SQLite query takes a
        // direction; the order of the keys must be kept.
        for (const SqlSortProperty& s : c.sort) q.sort.push_back({s.property, s.sort == SqlSort::desc});
        q.offset = c.offset;
        q.limit = c.count;
        EXPECT_EQ(db->ids("Item", q), onSqlite);
        // Two empty pages would be equal too, so this keeps a case from passing on nothing. It
        // also shows that a count of 0 does not ask for zero rows.
        EXPECT_FALSE(onSqlite.empty());
    }
}

// A key that names no field is refused by both, with the same text: "<>" is not an operator.
TEST_F(FilterEnginesTest, KeysOfNoFieldAreRefusedAlike) {
    const SqlFilter sql(store_.dicTable());
    // In "itemId<>" the last character is read as the operator, which leaves "itemId<" as the
    // field name. The second query puts a valid key beside the unknown one: one bad key refuses
    // the whole filter.
    const SqlListQuery queries[] = {
        {.filters = {{"itemId<>", "A1"}}},
        {.filters = {{"deleted", false}, {"nothere", 1}}},
        {.listSearchProperties = {"comment", "nothere"}, .search = "x"},
    };
    // Matched to the queries by position, so a query added above needs its text added here.
    const char* errors[] = {"Field itemId< not found in Item", "Field nothere not found in Item",
                            "Field nothere not found in Item"};
    for (size_t i = 0; i < std::size(queries); ++i) {
        SqlStatement statement;
        EXPECT_EQ(sql.listStatement(queries[i], statement), errors[i]);
        // Starts from a known value, so the check after the call can tell whether a refused filter
        // was partly written.
        ObjectDbFilter f = ObjectDbFilter::orGroup({});
        EXPECT_EQ(ObjectDbFilter::fromFilters(queries[i].filters, queries[i].search, queries[i].listSearchProperties,
                                              Item::recordSchema(), f),
                  errors[i]);
        EXPECT_EQ(f, ObjectDbFilter::orGroup({})) << "left as it was";
        // The store refuses the same filter with an error, never as "nothing found".
        EXPECT_FALSE(store_.getListFilterSync(queries[i]).ok());
    }
}

}  // namespace
}  // namespace neska::test
