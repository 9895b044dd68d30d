// The collection of document heads in the object database, on a real file: its property table
// against its descriptor, its eight indexes, and what its index walks deliver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/doc.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Checks the Doc collection at two levels: what its descriptor declares, and what a database
// opened on a temporary folder does with it. The descriptor tests compare property numbers, kinds
// and index components with tables written out by hand. The file tests save heads, then compare
// the ids an index walk yields, order included, with the ids the saves gave. Those that change,
// remove or reopen heads also ask the database to check its indexes against the records. The last
// test writes with a descriptor of fewer indexes, closes, and reopens the same folder with the
// full list.
const CollectionDescriptor& docDescriptor() {
    // The first star reads the iterator, the second the pointer it stands on, so the list must
    // hold a collection named Doc. The reference returned points into that list's own descriptor,
    // not into a copy.
    return **std::find_if(companyCollections().begin(), companyCollections().end(),
                          [](const auto& d) { return d->name == "Doc"; });
}

// A property's place in the table is its expected number: actionFolderId is 0, date 11, docId 21,
// yourReference 72. A field added to the record therefore needs its row at its sorted place, which
// shifts every number after it, and both counts below raised.
TEST(DocCollectionTest, ThePropertiesAreTheHeadsFieldsNumberedInTheOrdinalOrderOfTheirNames) {
    using K = StoredKind;
    // Every property with its number and the kind the record holds (decimals as doubles,
    // integers at 64 bits: the engine keeps the record's own width).
    const std::vector<std::pair<std::string, StoredKind>> table = {
        {"actionFolderId", K::Text},          {"agentCode", K::Text},
        {"amountPaid", K::Double},            {"amountToPay", K::Double},
        {"amountUnpaidDiscounted", K::Double}, {"analyticsIds", K::ListText},
        {"bookingNumber", K::Int},            {"comment", K::OptText},
        {"currencyCode", K::Text},            {"currencyRate", K::Double},
        {"customs", K::Text},                 {"date", K::DateTime},
        {"dateSentToPeppol", K::DateTime},    {"deleted", K::Bool},
        {"deliveryContactId", K::Text},       {"deliveryDateFrom", K::DateTime},
        {"deliveryDateTo", K::DateTime},      {"deliveryModeCode", K::Text},
        {"depositBalance", K::Double},        {"depositDeliverysJson", K::OptText},
        {"depositTotal", K::Double},          {"docId", K::Text},
        {"dueDate", K::DateTime},             {"earlyPaymentDiscountAmount", K::OptDouble},
        {"earlyPaymentDiscountPc", K::OptDouble}, {"emailAddress", K::Text},
        {"emailDate", K::DateTime},           {"externalIntId", K::Int},
        {"globalDiscountPc", K::Double},      {"invoiceContactId", K::Text},
        {"isClosed", K::Int},                 {"isEditing", K::Bool},
        {"isNew", K::Bool},                   {"isSelected", K::Bool},
        {"isToSendToPeppol", K::Bool},        {"isToSynchronize", K::Bool},
        {"journalId", K::Text},               {"journalId2", K::Text},
        {"journalId3", K::Text},              {"journalType", K::Text},
        {"linkedThirdPartyId", K::Text},      {"number", K::Int},
        {"number2", K::OptInt},               {"number3", K::OptInt},
        {"options", K::Text},                 {"paymentTerm", K::Text},
        {"peppolBusinessStatus", K::Int},     {"peppolTechnicalStatus", K::Int},
        {"posOperation", K::Text},            {"purchaseVoucherId", K::Text},
        {"reminderLevel", K::OptInt},         {"reminderNote", K::OptText},
        {"status", K::Text},                  {"structuredCommunication", K::Text},
        {"subscriptionCount", K::Int},        {"subscriptionFrequency", K::Int},
        {"subscriptionInitialIndex", K::Double}, {"synchronizeError", K::Text},
        {"sysCreationDateTime", K::DateTime}, {"sysCreationUserId", K::Text},
        {"sysModificationDateTime", K::DateTime}, {"sysModificationUserId", K::Text},
        {"sysUId", K::Text},                  {"thirdPartyCode", K::Text},
        {"thirdPartyId", K::Text},            {"thirdPartyName", K::Text},
        {"timeCreation", K::DateTime},        {"totalBaseAmounts", K::ListDouble},
        {"totalVatAmounts", K::ListDouble},   {"totalVatCodes", K::ListText},
        {"totalVatPcs", K::ListDouble},       {"updateType", K::Int},
        {"yourReference", K::Text},
    };
    const CollectionDescriptor& d = docDescriptor();
    // Both sizes are asserted, not merely expected, because the loop below indexes the two lists
    // with the same i and would run past the shorter one.
    ASSERT_EQ(d.properties.size(), 73u);
    ASSERT_EQ(table.size(), 73u);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(d.properties[i].name, table[i].first) << i;
        // Tests the lookup from name to number, the reverse of the line above, so the two
        // directions cannot drift apart.
        EXPECT_EQ(d.number(table[i].first), static_cast<int>(i)) << table[i].first;
        EXPECT_EQ(d.properties[i].kind, table[i].second) << table[i].first;
    }
    // The object id is no property.
    EXPECT_EQ(d.number("id"), -1);
    // Working state of the record is not stored.
    EXPECT_EQ(d.number("deposits"), -1);
    EXPECT_EQ(d.number("breakingValue"), -1);
}

TEST(DocCollectionTest, EightIndexesEachNamedAfterItsPropertiesWithTheirKinds) {
    const CollectionDescriptor& d = docDescriptor();
    std::vector<std::string> names;
    for (const IndexDescriptor& i : d.indexes) names.push_back(i.name);
    // Comparing whole vectors fixes the order of the indexes as well as their names and count. An
    // index over several properties has their names joined by underscores, in component order.
    EXPECT_EQ(names, (std::vector<std::string>{"externalIntId", "isToSynchronize", "sysUId", "docId",
                                               "journalId_number", "date", "thirdPartyId",
                                               "isToSendToPeppol_peppolTechnicalStatus_date"}));
    struct Case {
        const char* index;
        // In the cases below every text property is hashed, while numbers, dates and flags are
        // not.
        std::vector<std::pair<std::string, bool>> components;  // property, hashed
    };
    // The cases are looked up by name, so their order here is free; the order was settled by the
    // comparison above.
    for (const Case& c : std::vector<Case>{
             {"docId", {{"docId", true}}},
             {"journalId_number", {{"journalId", true}, {"number", false}}},
             {"date", {{"date", false}}},
             {"thirdPartyId", {{"thirdPartyId", true}}},
             {"isToSendToPeppol_peppolTechnicalStatus_date",
              {{"isToSendToPeppol", false}, {"peppolTechnicalStatus", false}, {"date", false}}},
             {"externalIntId", {{"externalIntId", false}}},
             {"isToSynchronize", {{"isToSynchronize", false}}},
             {"sysUId", {{"sysUId", true}}},
         }) {
        const IndexDescriptor* i = d.findIndex(c.index);
        ASSERT_TRUE(i) << c.index;
        ASSERT_EQ(i->components.size(), c.components.size()) << c.index;
        for (size_t k = 0; k < c.components.size(); ++k) {
            // A component holds the number of its property, not its name, so it is resolved
            // through the property list: for the index docId that number is 21.
            EXPECT_EQ(d.properties[i->components[k].property].name, c.components[k].first) << c.index;
            EXPECT_EQ(i->components[k].hashed, c.components[k].second) << c.index;
            EXPECT_FALSE(i->components[k].foldCase) << c.index;
        }
    }
}

// Each test gets its own fixture object, hence its own folder and database; no head written by one
// test is seen by another.
class DocCollectionFileTest : public ::testing::Test {
protected:
    void SetUp() override { db = ObjectDb::open(dir.path(), "acme", companyCollections()); }
    // Returns the head after the save, so the caller holds the id its record was stored under. The
    // sysUId is derived from the docId and differs between heads as long as their docIds do.
    Doc put(const std::string& docId, const std::string& journalId, int64_t number, std::optional<DateTime> date) {
        Doc d;
        d.docId = docId;
        d.journalId = journalId;
        d.number = number;
        d.date = date;
        d.sysUId = "uid-" + docId;
        db->put(d);
        return d;
    }
    // Gives the ids in the order of the index, so the expected lists are compared position by
    // position.
    std::vector<int64_t> walk(const IndexRange& range) const { return db->ids("Doc", ObjectDbQuery::walk(range)); }

    // Declared before the database pointer because members are destroyed in reverse order: the
    // pointer lets go of the database before the folder object ends.
    TempDir dir;
    std::shared_ptr<ObjectDb> db;
};

TEST_F(DocCollectionFileTest, AHeadWithoutDateIsFoundByItsKeysButNeverByTheDateWalks) {
    // Written first but numbered 3, so the walk of journal VF must give the second head (number 1)
    // before this one; an answer in the order of writing would fail.
    const Doc undated = put("D1", "VF", 3, std::nullopt);
    const Doc early = put("D2", "VF", 1, DateTime::local(2025, 1, 2, 10, 0));
    const Doc late = put("D3", "VK", 1, DateTime::local(2025, 6, 1, 9, 0));
    struct Case {
        const char* what;
        IndexRange range;
        std::vector<int64_t> ids;
    };
    // A range may fix only the leading components: with VF alone the number stays free and orders
    // the walk, 1 then 3. The undated head must be absent both under withValue and under a lower
    // bound, and the flag given with the bound decides whether the head exactly on it is
    // delivered.
    const std::vector<Case> cases = {
        {"key", IndexRange::equalTo("docId", {DynValue(std::string("D1"))}), {undated.id}},
        {"key, case-sensitive", IndexRange::equalTo("docId", {DynValue(std::string("d1"))}), {}},
        {"journal and number", IndexRange::equalTo("journalId_number", {DynValue(std::string("VF")), DynValue(int64_t{3})}),
         {undated.id}},
        {"journal by number", IndexRange::equalTo("journalId_number", {DynValue(std::string("VF"))}),
         {early.id, undated.id}},
        {"journal downwards", IndexRange::equalTo("journalId_number", {DynValue(std::string("VF"))}).downwards(),
         {undated.id, early.id}},
        {"dated", IndexRange::equalTo("date").withValue(), {early.id, late.id}},
        {"dated downwards", IndexRange::equalTo("date").withValue().downwards(), {late.id, early.id}},
        {"after a date, bound excluded", IndexRange::equalTo("date").lower(DynValue(*early.date), false), {late.id}},
        {"after a date, bound included", IndexRange::equalTo("date").lower(DynValue(*early.date), true),
         {early.id, late.id}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.range), c.ids) << c.what;
    // An empty report means the check found no difference between the index entries and the
    // records.
    EXPECT_EQ(db->checkIndexes("Doc"), "");
}

TEST_F(DocCollectionFileTest, TheVatListsKeepTheirLengthsAndOrderAndNullTextsStayNull) {
    Doc d;
    d.docId = "D1";
    d.totalVatCodes = {"21", "6", "0"};
    // 0.1 has no exact binary form, and the comparison below allows no tolerance, so the value
    // must come back as the very same double.
    d.totalBaseAmounts = {100.0, 0.1, 12345678.9};
    d.totalVatPcs = {21.0, 6.0, 0.0};
    d.totalVatAmounts = {21.0, 0.006, 0.0};
    d.comment = std::nullopt;
    // An empty text beside the null comment above: the two must stay distinct, null coming back
    // without a value and this one as a present, empty string.
    d.reminderNote = std::string();
    d.number2 = std::nullopt;
    db->put(d);
    const std::optional<Doc> back = db->get<Doc>(d.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->totalVatCodes, d.totalVatCodes);
    EXPECT_EQ(back->totalBaseAmounts, d.totalBaseAmounts);
    EXPECT_EQ(back->totalVatPcs, d.totalVatPcs);
    EXPECT_EQ(back->totalVatAmounts, d.totalVatAmounts);
    EXPECT_FALSE(back->comment.has_value());
    EXPECT_EQ(back->reminderNote, std::optional<std::string>(""));
    EXPECT_FALSE(back->number2.has_value());
}

// The Peppol index follows each save and removal of a head: a changed status or flag moves its
// entry, a removed head leaves none; its walk from a date answers as the heads themselves.
TEST_F(DocCollectionFileTest, ThePeppolIndexFollowsTheSavesAndRemovalsOfTheHeads) {
    const DateTime day = DateTime::local(2025, 3, 1, 10);
    // Fixes the flag and the status and leaves the date free, so the ids come in date order.
    // Without a start date the walk covers all the marked heads of that status.
    auto walked = [&](int64_t status, std::optional<DateTime> from) {
        IndexRange r = IndexRange::equalTo("isToSendToPeppol_peppolTechnicalStatus_date", {DynValue(true), DynValue(status)});
        if (from) r.lower(DynValue(*from));
        return walk(r);
    };
    std::vector<Doc> heads;
    for (int i = 0; i < 6; ++i) {
        Doc d;
        d.docId = "P" + std::to_string(i);
        d.journalId = "VF";
        d.number = i + 1;
        // One day apart, so date order equals the order of i and the expected lists can be written
        // straight from the indexes of heads.
        d.date = day.addSeconds(int64_t{86400} * i);
        // Heads 0 to 4 are marked and head 5 is not, while the statuses alternate 0, 1, 0, 1, 0,
        // 1. Head 5 has status 1 and is missing from that walk only because of its flag.
        d.isToSendToPeppol = i != 5;
        d.peppolTechnicalStatus = i % 2;
        db->put(d);
        // Copied after the save so that the copy carries the id; the later saves then replace the
        // same record instead of adding one.
        heads.push_back(d);
    }
    EXPECT_EQ(walked(0, std::nullopt), (std::vector<int64_t>{heads[0].id, heads[2].id, heads[4].id}));
    EXPECT_EQ(walked(1, std::nullopt), (std::vector<int64_t>{heads[1].id, heads[3].id}));
    // From a date on, that instant included.
    EXPECT_EQ(walked(0, heads[2].date), (std::vector<int64_t>{heads[2].id, heads[4].id}));
    // A head sent (another status), one no longer marked, one removed, one marked again.
    heads[0].peppolTechnicalStatus = 1;
    db->put(heads[0]);
    heads[2].isToSendToPeppol = false;
    db->put(heads[2]);
    ASSERT_TRUE(db->remove("Doc", heads[3].id));
    heads[5].isToSendToPeppol = true;
    db->put(heads[5]);
    // Status 0 held heads 0, 2 and 4; head 0 went to status 1 and head 2 lost its mark, which
    // leaves 4.
    EXPECT_EQ(walked(0, std::nullopt), (std::vector<int64_t>{heads[4].id}));
    // Status 1 held heads 1 and 3; 3 was removed, 0 and 5 came in. Head 0 stands first although it
    // joined late, since its date is the earliest.
    EXPECT_EQ(walked(1, std::nullopt), (std::vector<int64_t>{heads[0].id, heads[1].id, heads[5].id}));
    EXPECT_EQ(db->checkIndexes("Doc"), "");
}

// A folder written before the Peppol index existed gets it at its next opening, built from the
// heads it holds.
TEST(DocCollectionTest, AnOlderFolderGetsThePeppolIndexAtItsNextOpening) {
    TempDir dir;
    auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<Doc>(); };
    // The same record fields with a shorter list of indexes, none on the Peppol flag. A trailing #
    // marks a hashed component, the rest are kept in order.
    auto older = std::make_shared<const CollectionDescriptor>(CollectionDescriptor::fromSchema(
        Doc::recordSchema(), make, {{{"docId#"}}, {{"journalId#", "number"}}, {{"date"}}, {{"thirdPartyId#"}}}));
    std::vector<int64_t> marked;
    {
        auto db = ObjectDb::open(dir.path(), "acme", {older});
        for (int i = 0; i < 4; ++i) {
            Doc d;
            d.docId = "O" + std::to_string(i);
            d.date = DateTime::local(2025, 1, 1 + i, 9);
            d.isToSendToPeppol = i % 2 == 0;
            db->put(d);
            // Collects heads 0 and 2 in the order written, which is also their date order, so the
            // list can be compared directly with the walk after reopening.
            if (d.isToSendToPeppol) marked.push_back(d.id);
        }
        EXPECT_EQ(db->checkIndexes("Doc"), "");
        // The folder is opened again below, so the first database must have closed successfully
        // before the test goes on.
        ASSERT_TRUE(db->close());
    }
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    // The status was never set on these heads; finding them under 0 relies on that being the
    // record's default.
    EXPECT_EQ(db->ids("Doc", ObjectDbQuery::walk(IndexRange::equalTo("isToSendToPeppol_peppolTechnicalStatus_date",
                                                                    {DynValue(true), DynValue(int64_t{0})}))),
              marked);
    EXPECT_EQ(db->checkIndexes("Doc"), "");
}

}  // namespace
}  // namespace neska::test
