/*
 * Checks how a document row gets its discount: settings name the item fields used as criteria,
 * stored discounts hold one value per criterion, and the lookup takes the lowest evaluation order
 * whose values, dates and type fit the item and the document. The fixture stores the option, the
 * criteria count, the two settings and four journals that the lookup reads, so a test changes one
 * of these or saves discounts, then compares the resulting price or percentage. Listing, key
 * checks and the sizing of the value lists are tested on the same data.
 */
#include "store/dao_client/discount_ldao.h"

#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "store/dao_client/journal_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class DiscountLDAOTest : public test::FolderTest {
protected:
    // Two criteria: the family, then the first analytics level; a sale journal with prices VAT
    // included, one without, a supplier and a stock journal.
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", true), "");
        ASSERT_EQ(Count::saveSync("CRIT_DISC", 2), "");
        ASSERT_EQ(Settings::save("DISCOUNT_FIELD_1", "art.family"), "");
        ASSERT_EQ(Settings::save("DISCOUNT_FIELD_2", "art.ANA1"), "");
        for (auto [id, type, vat] : {std::tuple{"VF", "CI", true}, std::tuple{"VN", "CO", false},
                                     std::tuple{"AC", "SI", false}, std::tuple{"ST", "KT", true}}) {
            Journal j;
            j.journalId = id;
            j.type = type;
            j.isVatIncluded = vat;
            j.sysUId = std::string("uid-") + id;
            ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        }
        item.itemId = "BOOT";
        item.familyCode = "shoes";
        // BRAND1 is the value for the second criterion; X sits at the second level, which no
        // setting names.
        item.analyticsIds = {"BRAND1", "X"};
    }

    // By default a 10 percent discount without prices that fits purchases and sales. It uses
    // EXPECT since an ASSERT cannot be used in a function that returns a value.
    static Discount saved(std::vector<std::string> values, int64_t order, double pc = 10, double unitPrice = 0,
                          double finalPrice = 0, int64_t type = 0) {
        Discount d = must(DiscountLDAO::create());
        d.fieldValues = std::move(values);
        d.evaluationOrder = order;
        d.discountPc = pc;
        d.unitPrice = unitPrice;
        d.finalPrice = finalPrice;
        d.type = type;
        EXPECT_EQ(DiscountLDAO::save(d), "");
        return d;
    }
    // The default date, noon on 1 June 2024, can be replaced, and std::nullopt gives a document
    // without date.
    static Doc docOf(const std::string& journalId, std::optional<DateTime> date = DateTime::local(2024, 6, 1, 12)) {
        Doc doc;
        doc.journalId = journalId;
        doc.date = date;
        return doc;
    }
    DiscountPrice priceFor(const Doc& doc) const { return priceFor(doc, &item); }
    // The row is empty, so the item passed in is the source of the criterion values; null stands
    // for a row without item.
    static DiscountPrice priceFor(const Doc& doc, const Item* forItem) {
        return must(DiscountLDAO::getDiscountPrice(doc, DocRow{}, forItem));
    }

    Item item;
};

TEST_F(DiscountLDAOTest, ACriteriaSettingNamesAnItemFieldOrAnAnalyticsLevel) {
    std::optional<TableDicField> family = must(DiscountLDAO::getTableDicField("art.family"));
    ASSERT_TRUE(family.has_value());
    EXPECT_EQ(family->tableAlias, "I");
    EXPECT_EQ(family->dicField.name, "familyCode");
    EXPECT_EQ(family->analyticsIndex, -1);
    EXPECT_EQ(family->analyticsEntity, "");
    std::optional<TableDicField> level = must(DiscountLDAO::getTableDicField("art.ANA2"));
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->dicField.name, "analyticsIds");
    // Levels count from 1 in the setting and from 0 in the list: ANA2 gives index 1, and a field
    // that is no level gives -1.
    EXPECT_EQ(level->analyticsIndex, 1);
    EXPECT_EQ(level->analyticsEntity, "A");
    for (const char* text : {"doc.family", "family", "art.family.x", "art.ANA0", "art.ANAx", "art.nosuchfield", ""})
        EXPECT_FALSE(must(DiscountLDAO::getTableDicField(text)).has_value()) << text;

    // The list ends at the first setting that is missing or not understood.
    for (const char* second : {"doc.family", "family", "art.ANA0"}) {
        // The first setting still stands, so each bad second one leaves a list of one field and a
        // log line quoting its text.
        ASSERT_EQ(Settings::save("DISCOUNT_FIELD_2", second), "");
        std::vector<TableDicField> fields = must(DiscountLDAO::getListTableDicFields());
        ASSERT_EQ(fields.size(), 1u) << second;
        EXPECT_NE(logText().find(std::string("DISCOUNT_FIELD_2 '") + second + "' not found"), std::string::npos);
    }
    ASSERT_EQ(Settings::remove("DISCOUNT_FIELD_1"), "");
    EXPECT_TRUE(must(DiscountLDAO::getListTableDicFields()).empty());
    EXPECT_NE(logText().find("DISCOUNT_FIELD_1 not defined"), std::string::npos);
}

TEST_F(DiscountLDAOTest, NoDiscountAppliesWithoutTheOptionOrWithoutCriteria) {
    saved({"", ""}, 1, 15);
    // Shows that the discount applies while everything is set, so the empty results below come
    // from the one thing taken away each time.
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{15, 0}));
    ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", false), "");
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{}));
    ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", true), "");
    ASSERT_EQ(Count::saveSync("CRIT_DISC", 0), "");
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{}));
    ASSERT_EQ(Count::saveSync("CRIT_DISC", 2), "");
    ASSERT_EQ(Settings::remove("DISCOUNT_FIELD_1"), "");
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{}));
}

TEST_F(DiscountLDAOTest, FilledCriteriaMatchExactlyAndBlanksMatchAnything) {
    struct Case {
        std::vector<std::string> values;
        bool matches;
    } cases[] = {
        {{"shoes", "BRAND1"}, true},
        {{"shoes", ""}, true},
        {{"   ", " "}, true},
        {{"", "BRAND1"}, true},
        {{"Shoes", ""}, false},   // case counts
        {{"shoes ", ""}, false},  // so does a trailing blank
        {{"shoes", "brand1"}, false},
        {{"shoes", "X"}, false},  // only the first level is a criterion
        // Values beyond the configured criteria are not looked at.
        {{"shoes", "BRAND1", "anything"}, true},
        {{"", "", "anything"}, true},
    };
    for (const Case& c : cases) {
        // One discount at a time, so a result of 0 means that this one did not match.
        DiscountLDAO::deleteAllSync();
        saved(c.values, 1, 12);
        EXPECT_EQ(priceFor(docOf("VF")).discountPc, c.matches ? 12 : 0)
            << c.values[0] << "|" << c.values[1] << (c.values.size() > 2 ? "|" + c.values[2] : "");
    }
    // An absent item is an empty one: only blank criteria match it.
    DiscountLDAO::deleteAllSync();
    saved({"shoes", ""}, 1, 12);
    saved({"", ""}, 2, 3);
    // The order 1 discount asks for shoes and is passed over, so the blank one at order 2 gives
    // its 3 percent.
    EXPECT_EQ(priceFor(docOf("VF"), nullptr), (DiscountPrice{3, 0}));
}

TEST_F(DiscountLDAOTest, TheFirstLiveDiscountInEvaluationOrderGivesItsPriceOrItsPercentage) {
    Discount first = saved({"shoes", ""}, 5, 0, 40, 48.4);
    // At order 1 it would win with 99 percent if deleted discounts were considered.
    Discount gone = saved({"", ""}, 1, 99);
    ASSERT_EQ(DiscountLDAO::delete_(gone), "");
    saved({"", "BRAND1"}, 7, 20);
    // The unit price matching the journal's prices, the percentage then 0.
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{0, 48.4}));
    // VF has prices VAT included and takes finalPrice; VN and AC take unitPrice.
    EXPECT_EQ(priceFor(docOf("VN")), (DiscountPrice{0, 40}));
    EXPECT_EQ(priceFor(docOf("AC")), (DiscountPrice{0, 40}));

    // Its chosen price 0: its percentage, price 0; the other price does not count.
    first.unitPrice = 0;
    first.discountPc = 8;
    ASSERT_EQ(DiscountLDAO::save(first), "");
    // For VN the unit price is now 0, so the 8 percent apply; for VF the final price is still 48.4
    // and wins over the percentage.
    EXPECT_EQ(priceFor(docOf("VN")), (DiscountPrice{8, 0}));
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{0, 48.4}));

    // Once deleted, the next in order takes over at the next row.
    ASSERT_EQ(DiscountLDAO::delete_(first), "");
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{20, 0}));
    EXPECT_EQ(must(DiscountLDAO::getMaxEvaluationOrder()), 7);
}

TEST_F(DiscountLDAOTest, ThePeriodHoldsTheDocumentDateBothBoundsIncluded) {
    const DateTime to = DateTime::local(2024, 6, 30, 18, 0, 0);
    Discount until = saved({"", ""}, 1, 10);
    until.dateTo = to;
    ASSERT_EQ(DiscountLDAO::save(until), "");
    Discount within = saved({"", ""}, 2, 20);
    within.dateFrom = DateTime::local(2024, 7, 1);
    within.dateTo = DateTime::local(2024, 7, 31, 23, 59, 59);
    ASSERT_EQ(DiscountLDAO::save(within), "");
    saved({"", ""}, 3, 30);  // no dates

    struct Case {
        // Discounts are tried by order, so the expected percentage tells which period held the
        // date: one second after the end of the first, 10 gives way to 30, as July has not begun.
        // A missing date fits neither dated discount, not even the one with just an end.
        std::optional<DateTime> date;
        double pc;
    } cases[] = {
        {DateTime::local(2001, 1, 1), 10}, {to, 10}, {to.addSeconds(1), 30},
        {DateTime::local(2024, 7, 1), 20},   {DateTime::local(2024, 7, 31, 23, 59, 59), 20},
        {DateTime::local(2024, 8, 1), 30},   {std::nullopt, 30},  // a document without date
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceFor(docOf("VN", c.date)).discountPc, c.pc) << (c.date ? c.date->toIso8601() : "no date");
}

TEST_F(DiscountLDAOTest, ADiscountTypePricesOnlyItsSideAndADocumentWithoutJournalIsPricedAsAnOtherOne) {
    saved({"", ""}, 1, 11, 0, 0, 1);  // purchase
    saved({"", ""}, 2, 22, 0, 0, 2);  // sale
    saved({"", ""}, 3, 33, 5, 6, 0);  // either
    // Order 1 is for purchases and is passed over for a sale journal, so order 2 answers; the
    // discount for either side, last in order, is not reached.
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{22, 0}));
    EXPECT_EQ(priceFor(docOf("VN")), (DiscountPrice{22, 0}));
    EXPECT_EQ(priceFor(docOf("AC")), (DiscountPrice{11, 0}));
    // A stock journal, no journal at all, or a code no journal has: every type applies.
    EXPECT_EQ(priceFor(docOf("ST")), (DiscountPrice{11, 0}));
    EXPECT_EQ(priceFor(docOf("")), (DiscountPrice{11, 0}));
    EXPECT_EQ(priceFor(docOf("NOPE")), (DiscountPrice{11, 0}));

    // Without journal the price without VAT is taken.
    DiscountLDAO::deleteAllSync();
    saved({"", ""}, 1, 0, 5, 6, 2);
    EXPECT_EQ(priceFor(docOf("")), (DiscountPrice{0, 5}));
    EXPECT_EQ(priceFor(docOf("VF")), (DiscountPrice{0, 6}));
    // The sale discount is the only one stored, so a supplier journal finds nothing and gets the
    // default price.
    EXPECT_EQ(priceFor(docOf("AC")), (DiscountPrice{}));
}

// Among many discounts only those whose criteria can match are judged; the verbose log judges
// every one in order: both give the same answer for every kind of row, journal and date.
TEST_F(DiscountLDAOTest, AmongManyDiscountsTheAnswerIsTheOneOfJudgingEachInOrder) {
    const char* families[] = {"shoes", "boots", "", " ", "Shoes"};
    const char* brands[] = {"BRAND1", "BRAND2", "", "X"};
    std::vector<Discount> all;
    for (int i = 0; i < 120; ++i) {
        Discount d = must(DiscountLDAO::create());
        // The pairs repeat after 20 discounts, so each pair occurs six times, at different orders
        // and twice for each type.
        d.fieldValues = {families[i % 5], brands[(i / 5) % 4]};
        d.evaluationOrder = 120 - i;  // the order of the store, not of the making
        d.type = i % 3;
        d.discountPc = i % 50;
        // Every seventh discount has prices, such as 7 and 8.47 for i = 7, so both ways of giving
        // a discount are compared; at i = 0 they are 0.
        d.unitPrice = i % 7 == 0 ? i : 0;
        d.finalPrice = i % 7 == 0 ? i * 1.21 : 0;
        // Odd numbers such as 1 and 5 start in July, even ones such as 2 and 8 end in May, so no
        // discount has both bounds.
        if (i % 4 == 1) d.dateFrom = DateTime::local(2024, 7, 1);
        if (i % 6 == 2) d.dateTo = DateTime::local(2024, 5, 31);
        all.push_back(std::move(d));
    }
    ASSERT_EQ(DiscountLDAO::justSaveAllSync(all), "");
    std::vector<Item> items;
    for (const char* family : {"shoes", "boots", "Shoes", "hats", ""})
        for (const char* brand : {"BRAND1", "BRAND2", "X", ""}) {
            Item it;
            it.itemId = std::string("IT-") + family + brand;
            it.familyCode = family;
            it.analyticsIds = {brand};
            items.push_back(it);
        }
    std::vector<const Item*> rows{nullptr};  // a row of no item too
    // Pointers are taken once items is complete, since growing the vector could move its elements.
    for (const Item& it : items) rows.push_back(&it);
    const int level = LogService::logLevelConsole;
    int matched = 0;
    for (const char* journal : {"VF", "VN", "AC", "ST", "", "NOPE"})
        for (const std::optional<DateTime>& date :
             {std::optional<DateTime>(DateTime::local(2024, 6, 1)), std::optional<DateTime>(DateTime::local(2024, 8, 1)),
              std::optional<DateTime>()})
            for (const Item* it : rows) {
                // Level 2 gives the narrowed search and level 1 the verbose one that judges each
                // discount. The output of the second is captured so that it does not flood the
                // test's own, and the level is put back before the comparison.
                LogService::logLevelConsole = 2;
                const DiscountPrice quick = priceFor(docOf(journal, date), it);
                LogService::logLevelConsole = 1;
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                const DiscountPrice judged = priceFor(docOf(journal, date), it);
                testing::internal::GetCapturedStdout();
                testing::internal::GetCapturedStderr();
                LogService::logLevelConsole = level;
                EXPECT_EQ(quick, judged) << journal << " " << (it ? it->itemId : "no item");
                // Guards against two empty answers agreeing all along: 6 journals, 3 dates and 21
                // rows make 378 lookups.
                if (quick != DiscountPrice{}) ++matched;
            }
    EXPECT_GT(matched, 200);  // most rows find a discount, not all the same one
}

TEST_F(DiscountLDAOTest, TheListKeepsTheOrderAndSearchesTheCriterionValuesWithCase) {
    saved({"shoes", "A"}, 3);
    saved({"Shoes", ""}, 1);
    saved({"", "boots"}, 2);
    Discount gone = saved({"shoes", ""}, 9);
    ASSERT_EQ(DiscountLDAO::delete_(gone), "");
    auto orders = [](const std::vector<Discount>& list) {
        std::vector<int64_t> out;
        for (const Discount& d : list) out.push_back(d.evaluationOrder);
        return out;
    };
    using V = std::vector<int64_t>;
    EXPECT_EQ(orders(must(DiscountLDAO::getList())), (V{1, 2, 3}));
    // Both shoes and Shoes contain hoe, while shoe leaves out the capitalised one.
    EXPECT_EQ(orders(must(DiscountLDAO::getList({.filter = "hoe"}))), (V{1, 3}));
    EXPECT_EQ(orders(must(DiscountLDAO::getList({.filter = "shoe"}))), (V{3}));
    // The letter o is in orders 1, 2 and 3; skipping one and taking one leaves 2.
    EXPECT_EQ(orders(must(DiscountLDAO::getList({.count = 1, .filter = "o", .offset = 1}))), (V{2}));
    EXPECT_EQ(orders(must(DiscountLDAO::getList({.isDeleted = true}))), (V{9}));
    // The highest order counts deleted discounts.
    EXPECT_EQ(must(DiscountLDAO::getMaxEvaluationOrder()), 9);
}

TEST_F(DiscountLDAOTest, ADiscountNeedsItsKeyAndIsSizedByTheCriteriaCount) {
    Discount d = must(DiscountLDAO::create());
    EXPECT_FALSE(d.discountId.empty());
    EXPECT_EQ(d.fieldValues.size(), 2u);
    EXPECT_EQ(d.fieldValueMaxs.size(), 2u);
    const std::string key = d.discountId;
    d.discountId = "";
    EXPECT_EQ(DiscountLDAO::save(d), "discountId is mandatory");
    d.discountId = key;
    ASSERT_EQ(DiscountLDAO::save(d), "");
    ASSERT_EQ(DiscountLDAO::delete_(d), "");
    Discount twin = must(DiscountLDAO::create());
    // Deleting d freed its key, so twin can be saved with it; from then on a second delete_ of d
    // is refused by the key check.
    twin.discountId = key;
    ASSERT_EQ(DiscountLDAO::save(twin), "");
    EXPECT_EQ(DiscountLDAO::delete_(d), "Another discount with the same key '" + key + "' already exists");
    // Read back, a discount is sized to the count of the moment.
    ASSERT_EQ(Count::saveSync("CRIT_DISC", 4), "");
    // twin was saved with two values and comes back with four.
    std::optional<Discount> read = must(DiscountLDAO::get(twin.id));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->fieldValues.size(), 4u);
}

}  // namespace
}  // namespace neska
