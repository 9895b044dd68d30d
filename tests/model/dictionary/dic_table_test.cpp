/*
 * Checks whole dictionaries: the life of the field map, the operations on complete records, and
 * the registry of tables. A thread's instances share one field map, which starts with the declared
 * sizes and is completed with user sizes and computed fields once the database is ready. What an
 * instance shows therefore depends on the order in which a test sets the language, reports the
 * database ready, clears the caches and creates dictionaries. The later tests use such a
 * dictionary to resize and compare records and to look up words and server names.
 */
#include "model/dictionary/dic_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "model/dictionary/tables/tables.h"
#include "model/om_api/user.h"
#include "sample_table.h"

namespace neska::test {
namespace {

using DicTableTest = DictionaryTest;

// The sample table with one computed field, as documents and document rows have.
class DicSampleWithTotal : public DicTable {
public:
    DicSampleWithTotal()
        : DicTable(SampleRecord::recordSchema(), "the_sample", "the_samples", "Sample", TableGroup::common) {
        // Hands over a function that fills a map, not a filled map, since an instance may find the
        // thread's map already built.
        attachFields(&buildSampleFields);
    }

protected:
    // Runs when the map is completed, not when it is first built: the table has 14 fields before
    // the database is ready and 15 after.
    void appendComputedFields(DicFieldMap& m) const override {
        m.add({.name = "total", .apiName = "", .type = "F", .length = 12, .decimals = 2, .family = "=",
               .toText = [](const BaseConvert&, std::optional<int64_t>, std::string_view) { return std::string(); },
               .get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
                   return static_cast<const SampleRecord&>(r).price * 2;
               }});
    }
};

// A definition whose size key the user sizes do not know.
void buildWithUnknownSize(DicFieldMap& m) {
    // The order of the two fields matters. The first has a size key that is known and is adjusted,
    // the second then fails, so a test can see how far the adjustment came.
    m.add({.name = "name", .apiName = "name", .type = "C", .length = 10, .legacyFieldName = "CUSTREF"});
    m.add({.name = "tags", .apiName = "tags", .type = "C", .length = 8, .repeatCountKey = "CUST_ANA",
           .legacyFieldName = "NO_SUCH_SIZE"});
}
// Named "Sample" like the other dictionaries here, and clearFieldCache goes by that name. A test
// keeps to one of these classes, so their maps do not meet within it.
class DicBadSize : public DicTable {
public:
    DicBadSize() : DicTable(SampleRecord::recordSchema(), "the_sample", "the_samples", "Sample", TableGroup::common) {
        attachFields(&buildWithUnknownSize);
    }
};

TEST_F(DicTableTest, SizesWaitForTheDatabaseAndApplyOnce) {
    // Created before the database is ready, so it shows the sizes from the definitions: length 10
    // and 4 decimals for the price.
    DicSample early;
    EXPECT_FALSE(early.fieldsReady());
    EXPECT_EQ(early.field("price")->length, 10);
    EXPECT_EQ(early.field("price")->decimals, 4);
    EXPECT_EQ(early.fields().size(), 14u);

    // Creating the next dictionary after this is what completes the map; because the map is
    // shared, the earlier instance sees the new sizes too.
    SqliteService::setDbReady(true);
    DicSample later;
    EXPECT_TRUE(later.fieldsReady());
    EXPECT_EQ(&later.fields(), &early.fields());  // one map for every instance of the thread
    const DicField& price = *later.field("price");
    const DicField& rate = *later.field("rate");
    EXPECT_EQ(price.length, 12);  // "N": length and decimals from the user sizes
    EXPECT_EQ(price.decimals, 2);
    EXPECT_EQ(rate.length, 10);  // "F": the length only
    EXPECT_EQ(rate.decimals, 4);
    EXPECT_EQ(later.field("tags")->length, 10);
    EXPECT_EQ(later.field("name")->length, 10);  // no size key

    // Going back to "not ready" does not undo anything: the sizes are already in the shared map,
    // and the third instance finds it complete.
    SqliteService::setDbReady(false);
    DicSample third;
    EXPECT_TRUE(third.fieldsReady());
    EXPECT_EQ(third.field("price")->length, 12);
}

TEST_F(DicTableTest, ComputedFieldsJoinOnceTheDatabaseIsReady) {
    EXPECT_EQ(DicSampleWithTotal().fields().size(), 14u);
    SqliteService::setDbReady(true);
    DicSampleWithTotal t;
    // Fatal, because the next line reads index 14.
    ASSERT_EQ(t.fields().size(), 15u);
    EXPECT_EQ(t.fields()[14].name, "total");
    // A further instance must not append the computed field a second time.
    EXPECT_EQ(DicSampleWithTotal().fields().size(), 15u);

    // Compared, resized and checked by nobody.
    SampleRecord a, b;
    a.price = 1;
    b.price = 1;
    EXPECT_TRUE(t.isSame(a, b));
    EXPECT_EQ(t.resize(a), "");
}

TEST_F(DicTableTest, AFailingSizeKeyLeavesTheMapToBeCompletedLater) {
    SqliteService::setDbReady(true);
    DicBadSize t;
    // The constructor does not throw over the unknown key. The map stays usable but is not marked
    // ready: the name has gone from 10 to 20, while the tags keep their declared 8.
    EXPECT_FALSE(t.fieldsReady());
    EXPECT_EQ(t.field("name")->length, 20);  // adjusted before the failure
    EXPECT_EQ(t.field("tags")->length, 8);
    EXPECT_FALSE(DicBadSize().fieldsReady());
}

TEST_F(DicTableTest, FieldMapsAreRebuiltAfterTheCachesAreCleared) {
    SessionService::setLanguage("N");
    DicSample dutch;
    EXPECT_EQ(dutch.field("name")->label, "Naam");
    EXPECT_EQ(dutch.displayName, "Voorbeeld");

    SessionService::setLanguage("F");
    // Labels are translated while the map is built, whereas the display name is taken for each
    // instance, so after a change of language the two can differ until the caches are cleared.
    DicSample stillDutch;
    EXPECT_EQ(stillDutch.field("name")->label, "Naam");  // the map of the thread stands
    EXPECT_EQ(stillDutch.displayName, "Exemple");        // the display name follows at once

    SqliteService::setDbReady(true);
    DicSample sized;
    EXPECT_EQ(sized.field("price")->length, 12);

    // A new folder or language: nothing of the earlier map carries over.
    Tables::clearCaches();
    // Switched off again so that the price shows its declared 10; a length of 12 would mean that
    // sizes had survived the clearing.
    SqliteService::setDbReady(false);
    DicSample fresh;
    EXPECT_EQ(fresh.field("name")->label, "Nom");
    EXPECT_EQ(fresh.field("price")->length, 10);
    EXPECT_FALSE(fresh.fieldsReady());
    // Clearing takes away the ready state even for an instance whose sizes had been applied, while
    // its fields stay readable.
    EXPECT_FALSE(dutch.fieldsReady());
    EXPECT_EQ(dutch.field("name")->label, "Naam");  // an older instance keeps a valid map

    SessionService::setLanguage("X");
    // Clears a single table by name, without touching the rest. Under the language "X" the label
    // comes out as the English "Name".
    DicTable::clearFieldCache("Sample");
    EXPECT_EQ(DicSample().field("name")->label, "Name");
}

TEST_F(DicTableTest, AWorkerThreadBuildsItsOwnMap) {
    SessionService::setLanguage("N");
    SqliteService::setDbReady(true);
    DicSample main;
    std::string workerLabel;
    int workerLength = 0;
    bool workerReady = true;
    // The language, the ready state and the map all belong to a thread, so the worker sees neither
    // the "N" nor the open database set above.
    std::thread worker([&] {
        // A fresh thread: English, no database opened yet.
        DicSample t;
        workerLabel = t.field("name")->label;
        workerLength = t.field("price")->length;
        workerReady = t.fieldsReady();
    });
    // The results are written by the worker without a lock; joining first is what makes reading
    // them below well defined.
    worker.join();
    EXPECT_EQ(workerLabel, "Name");
    EXPECT_EQ(workerLength, 10);
    EXPECT_FALSE(workerReady);
    // The worker's build must leave this thread's map as it was.
    EXPECT_EQ(main.field("name")->label, "Naam");
    EXPECT_EQ(main.field("price")->length, 12);
}

TEST_F(DicTableTest, ResizeGivesEveryCountedListItsLength) {
    DicSample t;
    SampleRecord r;
    r.tags = {"A", "B", "C", "D", "E"};
    r.amounts = {1.0};
    r.flags = {true, false, true, true};
    // Tags take the count passed and shrink from 5 to 2. The amounts are not mentioned, so their
    // configured count of 3 applies and two zeros are added.
    EXPECT_EQ(t.resize(r, {{"CUST_ANA", 2}}), "");
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.amounts, (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(r.flags.size(), 4u);  // repeat key "0"
    EXPECT_EQ(t.resize(r), "");
    EXPECT_TRUE(r.tags.empty());  // "CUST_ANA" is 0 by default
}

TEST_F(DicTableTest, IsSameComparesDataAndCommonFields) {
    DicSample t;
    SampleRecord base;
    base.sampleId = "S1";
    base.tags = {"A", "B"};
    base.amounts = {1.0};
    base.when = DateTime::local(2024, 5, 1, 10, 0, 0, 100);
    base.sysCreationDateTime = DateTime::local(2024, 5, 1, 10, 0, 0, 100);
    // NaN is unequal to any number, zero included, so a trailing NaN is a real difference where a
    // trailing 0.0 is not.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(SampleRecord&)> change;
        bool same;
    };
    // Empty elements at the end of a list do not count, so differing lengths alone do not make
    // records differ. Dates are compared to the second: 100 and 900 milliseconds match. The local
    // id and the synchronisation error are left out of the comparison, while the server id, the
    // uuid and the flags take part.
    const Case cases[] = {
        {"unchanged", [](SampleRecord&) {}, true},
        {"trailing empty texts", [](SampleRecord& r) { r.tags = {"A", "B", "", ""}; }, true},
        {"one more text", [](SampleRecord& r) { r.tags = {"A", "B", "C"}; }, false},
        {"shorter list", [](SampleRecord& r) { r.tags = {"A"}; }, false},
        {"trailing zero", [](SampleRecord& r) { r.amounts = {1.0, 0.0}; }, true},
        {"trailing NaN", [nan](SampleRecord& r) { r.amounts = {1.0, nan}; }, false},
        {"scalar text", [](SampleRecord& r) { r.name = "x"; }, false},
        {"memo absent vs empty", [](SampleRecord& r) { r.note = ""; }, false},
        {"local field", [](SampleRecord& r) { r.localNote = "x"; }, false},
        {"creation within the second",
         [](SampleRecord& r) { r.sysCreationDateTime = DateTime::local(2024, 5, 1, 10, 0, 0, 900); }, true},
        {"creation a second later",
         [](SampleRecord& r) { r.sysCreationDateTime = DateTime::local(2024, 5, 1, 10, 0, 1, 100); }, false},
        {"no modification vs one",
         [](SampleRecord& r) { r.sysModificationDateTime = DateTime::local(2024, 5, 1); }, false},
        {"synchronisation error", [](SampleRecord& r) { r.synchronizeError = "boom"; }, true},
        {"local id", [](SampleRecord& r) { r.id = 5; }, true},
        {"server id", [](SampleRecord& r) { r.externalIntId = 5; }, false},
        {"uuid", [](SampleRecord& r) { r.sysUId = "u"; }, false},
        {"deleted", [](SampleRecord& r) { r.deleted = true; }, false},
        {"customs", [](SampleRecord& r) { r.customs = "{}"; }, false},
        {"to synchronise", [](SampleRecord& r) { r.isToSynchronize = true; }, false},
        {"modifier", [](SampleRecord& r) { r.sysModificationUserId = "JO"; }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy per row, so that the changes do not add up.
        SampleRecord other = base;
        c.change(other);
        EXPECT_EQ(t.isSame(base, other), c.same) << c.what;
        // Compared both ways round, because the longer list may be on either side and its extra
        // elements must be looked at in both cases.
        EXPECT_EQ(t.isSame(other, base), c.same) << c.what;
    }
    User u;
    // A record of another type is simply not the same; unlike the field readers, isSame does not
    // throw here.
    EXPECT_FALSE(t.isSame(base, u));
}

TEST_F(DicTableTest, SameTimeIgnoresTheFractionOfASecond) {
    const auto at = [](int ms) { return std::optional<DateTime>(DateTime::local(2024, 5, 1, 10, 0, 0, ms)); };
    EXPECT_TRUE(DicTable::sameTime(std::nullopt, std::nullopt));
    EXPECT_FALSE(DicTable::sameTime(at(0), std::nullopt));
    EXPECT_FALSE(DicTable::sameTime(std::nullopt, at(0)));
    EXPECT_TRUE(DicTable::sameTime(at(100), at(900)));
    // The time of day is equal and the date is not, so comparing the clock time alone would fail
    // this.
    EXPECT_FALSE(DicTable::sameTime(at(0), DateTime::local(2024, 5, 2, 10, 0, 0)));
}

TEST_F(DicTableTest, WordsMessagesAndServerNames) {
    DicSample t;
    // The message uses the field's label unless a text is passed in its place. An unknown field
    // gives a message of its own instead of an exception.
    EXPECT_EQ(t.required("name"), "The field 'Name' is required");
    EXPECT_EQ(t.required("name", std::string("Customer name")), "The field 'Customer name' is required");
    EXPECT_EQ(t.required("nosuch"), "Field nosuch not found in the table Sample");

    // Fatal, since the next line follows the pointer. The lookup goes from the server's key to the
    // field and gives null for an unknown one.
    ASSERT_NE(t.getDicFieldByApiName("SMPID"), nullptr);
    EXPECT_EQ(t.getDicFieldByApiName("SMPID")->name, "sampleId");
    EXPECT_EQ(t.getDicFieldByApiName("payid")->name, "paymentId");
    EXPECT_EQ(t.getDicFieldByApiName("nosuch"), nullptr);
    EXPECT_EQ(t.getDicFieldByApiName(""), nullptr);  // local fields have no server name to find

    EXPECT_EQ(t.getSingular(), "the sample");
    // With true the leading article is dropped. A word without an article, as in the instance
    // below, comes back unchanged either way.
    EXPECT_EQ(t.getSingular(true), "sample");
    EXPECT_EQ(t.getPlural(), "samples");
    DicSample bare;
    // The keys are read when a word is asked for, so changing them after construction takes
    // effect, and for this instance alone.
    bare.singularKey = "sample";
    bare.pluralKey = "samples";
    EXPECT_EQ(bare.getSingular(), "sample");
    EXPECT_EQ(bare.getSingular(true), "sample");
    EXPECT_EQ(bare.getPlural(), "samples");

    EXPECT_EQ(toString(TableGroup::thirdParty), "TableGroup.thirdParty");
    EXPECT_EQ(toString(TableGroup::local), "TableGroup.local");
}

TEST_F(DicTableTest, TheRegistryKeepsTheStoredTablesInOrder) {
    const auto& names = Tables::tableNames();
    // The number is fixed, so registering or removing a table means changing it here as well.
    ASSERT_EQ(names.size(), 41u);
    EXPECT_EQ(names.front(), "AccessRight");
    EXPECT_EQ(names.back(), "UserGroup");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Looking at neighbours is enough to rule out duplicates, because the names were just shown to
    // be sorted.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

    Tables tables;
    size_t at = 0;
    for (const auto& t : tables.tables()) {  // registered dictionaries, each under its own name, in order
        // The search starts behind the previous match, so a dictionary that is out of order or
        // present twice is not found. Names without a dictionary are merely skipped.
        auto it = std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), t->name);
        ASSERT_NE(it, names.end()) << t->name;
        at = static_cast<size_t>(it - names.begin()) + 1;
        EXPECT_EQ(tables.find(t->name), t.get());
        // Holds in both directions: a local table has no server name, and a table of another group
        // must have one.
        EXPECT_EQ(t->apiName.empty(), t->tableGroup == TableGroup::local) << t->name;
    }
    // The sample dictionary exists for tests and must not have entered the registry.
    EXPECT_EQ(tables.find("Sample"), nullptr);
}

}  // namespace
}  // namespace neska::test
