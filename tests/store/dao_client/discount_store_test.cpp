/*
 * Runs the discounts' data access against the store engine in use and checks what comes back: list
 * search and paging, evaluation orders, number widths, value-list sizes, lookups by key and server
 * id, and pricing by journal. Discounts are written with justSaveSync, which lets a test store one
 * already marked deleted, and are then read through DiscountLDAO. Several tests run through a
 * table of cases and print a text or value that names the failing one.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The discounts' store on the engine of the run, through their data access, with records put by
// the tests themselves: what both engines answer alike.
class DiscountStoreTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(Count::saveSync("CRIT_DISC", 2), "");
    }

    // Returns the discount as saved, so a test can change a field and save the same record again.
    // With deleted set, the record goes in as a deleted one without a delete call.
    static Discount saved(std::vector<std::string> values, int64_t order, bool deleted = false, int64_t type = 0) {
        Discount d = must(DiscountLDAO::create());
        d.fieldValues = std::move(values);
        d.evaluationOrder = order;
        d.type = type;
        d.deleted = deleted;
        EXPECT_EQ(DiscountLDAO::justSaveSync(d), "");
        return d;
    }
    static std::vector<int64_t> orders(const std::vector<Discount>& list) {
        std::vector<int64_t> out;
        for (const Discount& d : list) out.push_back(d.evaluationOrder);
        return out;
    }
};

TEST_F(DiscountStoreTest, TheListSearchesOneCriterionValueWithCaseAndPagesAfterTheSearch) {
    saved({"shoes", "A"}, 3);
    saved({"Shoes", ""}, 1);
    saved({"", "boots"}, 2);
    saved({"sh", "oes"}, 4);  // the text spread over two values is in neither
    saved({"shoes", ""}, 9, true);
    using V = std::vector<int64_t>;
    // Search comes before paging: o matches orders 1, 2 and 3, an offset of 1 drops the first and
    // a count of 1 keeps 2.
    const struct {
        const char* why;
        DiscountLDAO::ListOptions options;
        V expected;
    } cases[] = {
        {"no text: every live rule by order", {}, V{1, 2, 3, 4}},
        {"a text inside one value, with its case", {.filter = "hoe"}, V{1, 3}},
        {"the case counts", {.filter = "shoe"}, V{3}},
        {"capitals find only capitals", {.filter = "SHOE"}, V{}},
        {"across two values: none", {.filter = "shoes"}, V{3}},
        {"a page counts the matches", {.count = 1, .filter = "o", .offset = 1}, V{2}},
        {"a page without text", {.count = 2, .offset = 1}, V{2, 3}},
        {"an offset without count counts for nothing", {.offset = 3}, V{1, 2, 3, 4}},
        {"the deleted ones alone", {.isDeleted = true}, V{9}},
    };
    for (const auto& c : cases) EXPECT_EQ(orders(must(DiscountLDAO::getList(c.options))), c.expected) << c.why;
}

TEST_F(DiscountStoreTest, TheHighestEvaluationOrderCountsDeletedRules) {
    const struct {
        const char* why;
        std::vector<std::tuple<int64_t, bool>> rules;  // order, deleted
        int64_t expected;
    } cases[] = {
        {"none", {}, 0},
        {"live ones", {{3, false}, {7, false}, {5, false}}, 7},
        {"a deleted rule ranks highest", {{3, false}, {12, true}}, 12},
        {"only deleted", {{4, true}}, 4},
    };
    for (const auto& c : cases) {
        // Without this the highest order of an earlier case, such as 7, would still count in the
        // later ones.
        DiscountLDAO::deleteAllSync();
        for (const auto& [order, deleted] : c.rules) saved({"", ""}, order, deleted);
        EXPECT_EQ(must(DiscountLDAO::getMaxEvaluationOrder()), c.expected) << c.why;
    }
}

TEST_F(DiscountStoreTest, TypesOrdersAndAmountsKeepTheirWidth) {
    // 3,000,000,000 is beyond a signed 32-bit number (2,147,483,647) and 300 beyond one byte
    // (255), so a narrower column would change them.
    Discount d = saved({"", ""}, int64_t{3'000'000'000}, false, 300);
    d.discountPc = 19.99;
    d.unitPrice = 1234567.25;
    d.finalPrice = -0.01;
    ASSERT_EQ(DiscountLDAO::justSaveSync(d), "");
    std::optional<Discount> back = must(DiscountLDAO::get(d.id));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->type, 300);
    EXPECT_EQ(back->evaluationOrder, int64_t{3'000'000'000});
    // Compared exactly: a double stored at single precision would not come back as 19.99.
    EXPECT_EQ(back->discountPc, 19.99);
    EXPECT_EQ(back->unitPrice, 1234567.25);
    EXPECT_EQ(back->finalPrice, -0.01);
    // The filter list sorts by type as a number.
    saved({"", ""}, 1, false, 2);
    saved({"", ""}, 2, false, 1);
    std::vector<int64_t> types;
    // Made in the order 300, 2, 1 and with evaluation orders that would put type 2 before type 1,
    // so the result shows the sort by type.
    for (const Discount& x : must(DiscountLDAO::getListFilter(0, {}))) types.push_back(x.type);
    EXPECT_EQ(types, (std::vector<int64_t>{1, 2, 300}));
}

TEST_F(DiscountStoreTest, OnlyTheDataAccessSizesTheCriterionListsToTheCount) {
    const struct {
        std::vector<std::string> stored;
        size_t byLocalId;  // DiscountLDAO::get: the count exactly
        size_t byKey;      // as stored, at least the count
    } cases[] = {
        {{"a", "b", "c", "d", "e"}, 2, 5},
        {{"a"}, 2, 2},
        {{}, 2, 2},
        {{"", "x"}, 2, 2},
    };
    for (const auto& c : cases) {
        Discount d = saved(c.stored, 1);
        // saved fills fieldValues alone; the second list needs its own save to be sized as well.
        d.fieldValueMaxs = c.stored;
        ASSERT_EQ(DiscountLDAO::justSaveSync(d), "");
        // With a count of 2, five values are cut to two, and one or none is filled up to two.
        const Discount read = must(DiscountLDAO::get(d.id)).value();
        EXPECT_EQ(read.fieldValues.size(), c.byLocalId) << c.stored.size();
        EXPECT_EQ(read.fieldValueMaxs.size(), c.byLocalId) << c.stored.size();
        // The lookup by key fills up in the same way but does not cut, so all five values are
        // there.
        const Discount byKey = must(DiscountLDAO::getByDiscountIdSync(d.discountId)).value();
        EXPECT_EQ(byKey.fieldValues.size(), c.byKey) << c.stored.size();
        // Elements come back in their order, empty ones included.
        for (size_t i = 0; i < c.stored.size(); ++i) EXPECT_EQ(byKey.fieldValues[i], c.stored[i]);
        for (size_t i = c.stored.size(); i < byKey.fieldValues.size(); ++i) EXPECT_EQ(byKey.fieldValues[i], "");
    }
}

TEST_F(DiscountStoreTest, KeysFindLiveRulesAndServerIdsFindDeletedOnes) {
    Discount live = saved({"", ""}, 1);
    Discount gone = saved({"", ""}, 2, true);
    // The deleted rule has the higher server id, 40 against 30, so the last id shows whether
    // deleted rules are taken into account.
    gone.externalIntId = 40;
    gone.isToSynchronize = true;
    ASSERT_EQ(DiscountLDAO::justSaveSync(gone), "");
    live.externalIntId = 30;
    ASSERT_EQ(DiscountLDAO::justSaveSync(live), "");
    // Not saved: it shares the key of live but is another record, so the same-key lookup finds
    // live for it, while live itself gets no match.
    Discount twin = must(DiscountLDAO::create());
    twin.discountId = live.discountId;

    EXPECT_EQ(must(DiscountLDAO::getByDiscountIdSync(live.discountId))->id, live.id);
    EXPECT_FALSE(must(DiscountLDAO::getByDiscountIdSync(gone.discountId)));
    EXPECT_FALSE(must(DiscountLDAO::getByDiscountIdSync(live.discountId.substr(1))));  // whole keys only
    EXPECT_EQ(must(DiscountLDAO::getByExternalIdSync(40))->id, gone.id);
    EXPECT_EQ(must(DiscountLDAO::getSameKeyObject(twin))->id, live.id);
    EXPECT_FALSE(must(DiscountLDAO::getSameKeyObject(live)));
    EXPECT_EQ(must(DiscountLDAO::getLastExternalIntId()), 40);
    // Unlike the last id, the list of server ids leaves the deleted rule out.
    EXPECT_EQ(must(DiscountLDAO::getExternalIds()), (std::vector<int64_t>{30}));
    EXPECT_EQ(must(DiscountLDAO::countAll()), 2);
    // A deleted rule marked to send is not counted among the records to send, as on SQLite.
    EXPECT_EQ(must(DiscountLDAO::countToSynchronize()), 0);
    EXPECT_EQ(must(DiscountLDAO::getCountFilter({{"deleted", true}})), 1);
}

TEST_F(DiscountStoreTest, PricingReadsTheKindAndVatFlagOfTheDocumentsJournal) {
    ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", true), "");
    // Overrides the count of 2 from SetUp, so the family is the single criterion.
    ASSERT_EQ(Count::saveSync("CRIT_DISC", 1), "");
    ASSERT_EQ(Settings::save("DISCOUNT_FIELD_1", "art.family"), "");
    for (auto [id, type, vat, deleted] : {std::tuple{"VF", "CI", true, false}, std::tuple{"VN", "CO", false, false},
                                          std::tuple{"AC", "SI", false, false}, std::tuple{"OLD", "SI", true, true}}) {
        Journal j = must(JournalLDAO::create());
        j.journalId = id;
        j.type = type;
        j.isVatIncluded = vat;
        // OLD is a supplier journal with VAT included; if its facts were read despite the
        // deletion, the sale rule would be passed over and the answer would be 5 percent, not the
        // price 40.
        j.deleted = deleted;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    Discount sale = saved({"shoes"}, 1, false, 2);
    sale.unitPrice = 40;
    sale.finalPrice = 48.4;
    ASSERT_EQ(DiscountLDAO::justSaveSync(sale), "");
    // Blank value and type 0, so this rule answers whenever the sale rule at order 1 does not
    // apply.
    Discount any = saved({""}, 2);
    any.discountPc = 5;
    ASSERT_EQ(DiscountLDAO::justSaveSync(any), "");
    Item item;
    item.familyCode = "shoes";
    const struct {
        const char* journal;
        DiscountPrice expected;
    } cases[] = {
        {"VF", {0, 48.4}},  // the sale rule, its price VAT included
        {"VN", {0, 40}},    // without VAT
        {"AC", {5, 0}},     // a supplier journal: the sale rule passed over
        {"OLD", {0, 40}},   // a deleted journal is none: every rule, prices without VAT
        {"", {0, 40}},
    };
    for (const auto& c : cases) {
        Doc doc;
        doc.journalId = c.journal;
        EXPECT_EQ(must(DiscountLDAO::getDiscountPrice(doc, DocRow{}, &item)), c.expected) << c.journal;
    }
    // The journal's facts alone: none for a deleted journal or an unknown code.
    const Journal facts = must(JournalLDAO::getPricingFactsSync("VF")).value();
    EXPECT_EQ(facts.type, "CI");
    EXPECT_TRUE(facts.isVatIncluded);
    EXPECT_FALSE(must(JournalLDAO::getPricingFactsSync("OLD")));
    EXPECT_FALSE(must(JournalLDAO::getPricingFactsSync("NOPE")));
}

}  // namespace
}  // namespace neska
