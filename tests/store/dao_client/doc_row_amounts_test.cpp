/*
 * Checks how DocRowLDAO fills the price, discount, VAT and amounts of a document row, with exact
 * doubles as the expected values. The fixture stores journals, size grids, VAT codes and two items
 * in the test folder; the tests then build an unsaved document that names a journal by id, pass it
 * with a row, and read the results from that same row. The calls return an error text, and the
 * empty string means success. The journal decides which side's prices apply and whether they
 * include VAT, so most cases are a choice of journal, item and quantities.
 */
#include <clocale>
#include <memory>
#include <utility>

#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/row_vat_hooks.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "model/om_api/doc.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "base/tools/numeric_tools.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Journals of each side, items with and without sizes, the VAT codes they take, one third party.
class DocRowAmountsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(Use::saveSync("SIZE", true), "");
        // VX and VI share a type and differ only in the VAT flag, so the same row can be worked
        // out both ways. AC takes purchase prices, PR pairs with the production grid, and CO is
        // the order journal whose delivery lists are sized.
        for (auto [id, type, vatIncluded] :
             {std::tuple{"VX", "CI", false}, std::tuple{"VI", "CI", true}, std::tuple{"AC", "SI", false},
              std::tuple{"PR", "FD", false}, std::tuple{"CO", "CO", false}}) {
            Journal j;
            j.journalId = id;
            j.type = type;
            j.isVatIncluded = vatIncluded;
            j.sysUId = std::string("uid-") + id;
            ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        }
        // Each grid keeps per-size prices for one side only.
        for (auto [id, sale, purchase, production] :
             {std::tuple{"GS", true, false, false}, std::tuple{"GP", false, true, false},
              std::tuple{"GF", false, false, true}}) {
            SizeGrid g;
            g.sizeGridId = id;
            g.sysUId = std::string("uid-") + id;
            g.isSalePricePerSize = sale;
            g.isPurchasePricePerSize = purchase;
            g.isProductionCostPerSize = production;
            g.sizes = {"S", "M", "L"};
            ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
        }
        // Rows here end up with 21 when nothing more specific is set; R6 is reached only through a
        // third party's sale VAT code. The different rates make the source of a code visible in
        // the amounts.
        for (auto [code, pc] : {std::pair{"21", 21.0}, std::pair{"R6", 6.0}}) {
            Vat v;
            v.code = code;
            v.names = {code};
            v.vatPcToPay = pc;
            ASSERT_EQ(VatLDAO::save(v), "");
        }
        // The sale price 12 and the purchase price 8 lie on either side of the net price 9.50 used
        // later, so a cap shows on the sale side and not on the purchase side. The family is what
        // the criteria discount matches.
        plain.itemId = "PLAIN";
        plain.sysUId = "uid-plain";
        plain.familyCode = "tools";
        plain.salePrice = 12;
        plain.purchasePrice = 8;
        ASSERT_EQ(ItemLDAO::justSaveSync(plain), "");
        // The price lists follow the order S, M, L of the grid and have its length. The single
        // price 11 is neither one of the sizes' prices nor their mean (12), so a test can tell
        // which source was used.
        sized.itemId = "SHIRT";
        sized.sysUId = "uid-shirt";
        sized.sizeGridId = "GS";
        sized.salePrice = 11;
        sized.salePrices = {10, 12, 14};
        sized.purchasePrice = 5;
        sized.purchasePrices = {4, 5, 6};
        sized.finalPrices = {0, 0, 0};
        ASSERT_EQ(ItemLDAO::justSaveSync(sized), "");
    }

    // ASSERT_EQ returns from the function it stands in, so this helper has to be void, and a
    // failed save ends the helper but not the calling test.
    static void saveParty(const std::string& id, double discountPc, const std::string& saleVatCode = "") {
        ThirdParty t;
        t.thirdPartyId = id;
        t.sysUId = "uid-" + id;
        t.discountPc = discountPc;
        t.saleVatCode = saleVatCode;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    // The document is not stored: the row calls get it as an argument and look up the journal and
    // third party by these ids. An empty thirdPartyId means that there is none.
    static Doc docOf(const std::string& journalId, const std::string& thirdPartyId = "") {
        Doc doc;
        doc.journalId = journalId;
        doc.thirdPartyId = thirdPartyId;
        doc.date = DateTime::local(2024, 6, 1, 12);
        return doc;
    }

    // Filled by SetUp with the values it stores, so a test can pass the item directly while
    // look-ups by id find the same data.
    Item plain;
    Item sized;
};

// The figures a row must show, whatever the process locale: each as its exact double.
void expectWorkedExamples(const Item& plain, const Item& sized) {
    // VAT is worked out from the amount already rounded to cents. First case: 3 x 19.99 x 0.9 =
    // 53.973, rounded to 53.97; 53.97 x 1.21 = 65.3037 gives 65.30, where the unrounded 53.973
    // would have given 65.31. With VAT included the way is reversed: 2 x 12.10 = 24.20 is the
    // gross amount and 24.20 / 1.21 = 20.00 the net one.
    struct Case {
        const char* what;
        const char* journalId;
        const Item* item;
        double qty, unitPrice, discountPc, vatPc;
        // Empty lists stand for a row without sizes. With sizes the amount is summed per size: 1 x
        // 10 + 2 x 12 = 34.00, and the unit price is the rounded mean 34 / 3 = 11.33. Multiplying
        // back would give 33.99, so the amount must not be derived from that mean.
        std::vector<double> qtys, unitPrices;
        // expected
        double rowQty, rowUnitPrice, amount, amountVatIncluded;
        int64_t indexOfSize;
        const char* vatCode;
        // Without any quantity the VAT code and rate are cleared, although the row came in with
        // 21. The unit price is then the mean of the prices that are not zero: 10, 0, 20 gives 30
        // / 2 = 15.
        double rowVatPc;
    } cases[] = {
        {"VAT excluded, 3 x 19.99 -10 %", "VX", &plain, 3, 19.99, 10, 21, {}, {}, 3, 19.99, 53.97, 65.30, 0, "21", 21},
        {"VAT included, 2 x 12.10", "VI", &plain, 2, 12.10, 0, 21, {}, {}, 2, 12.10, 20.00, 24.20, 0, "21", 21},
        {"per size 1 x 10 + 2 x 12", "VX", &sized, 0, 0, 0, 21, {1, 2, 0}, {10, 12, 0}, 3, 11.33, 34.00, 41.14, 0,
         "21", 21},
        {"per size, no quantity, prices 10 0 20", "VX", &sized, 0, 0, 0, 21, {0, 0, 0}, {10, 0, 20}, 0, 15, 0, 0, 0,
         "", 0},
        {"per size with a discount, VAT included", "VI", &sized, 0, 0, 10, 21, {1, 2, 0}, {10, 12, 0}, 3, 11.33, 25.29,
         30.60, 0, "21", 21},
    };
    for (const Case& c : cases) {
        Doc doc;
        doc.journalId = c.journalId;
        DocRow row;
        row.itemId = c.item->itemId;
        row.qty = c.qty;
        row.unitPrice = c.unitPrice;
        row.discountPc = c.discountPc;
        row.vatCode = "21";
        row.vatPc = c.vatPc;
        row.qtys = c.qtys;
        row.unitPrices = c.unitPrices;
        // The delivered quantities get the same length as the quantities, so the per-size lists of
        // the row match one another.
        row.dlvs.assign(c.qtys.size(), 0.0);
        ASSERT_EQ(DocRowLDAO::updateAmount(doc, row, c.item), "") << c.what;
        EXPECT_EQ(row.qty, c.rowQty) << c.what;
        EXPECT_EQ(row.unitPrice, c.rowUnitPrice) << c.what;
        EXPECT_EQ(row.amount, c.amount) << c.what;
        EXPECT_EQ(row.amountVatIncluded, c.amountVatIncluded) << c.what;
        EXPECT_EQ(row.indexOfSize, c.indexOfSize) << c.what;
        EXPECT_EQ(row.size, "") << c.what;
        EXPECT_EQ(row.vatCode, c.vatCode) << c.what;
        EXPECT_EQ(row.vatPc, c.rowVatPc) << c.what;
    }
    // A row without sizes keeps its one size in step with the single values.
    Doc doc;
    // This row starts with empty lists; the call itself has to create the one-element lists from
    // qty and unitPrice.
    doc.journalId = "VX";
    DocRow row;
    row.itemId = plain.itemId;
    row.qty = 3;
    row.unitPrice = 19.99;
    ASSERT_EQ(DocRowLDAO::updateAmount(doc, row, &plain), "");
    EXPECT_EQ(row.qtys, std::vector<double>{3});
    EXPECT_EQ(row.unitPrices, std::vector<double>{19.99});
}

TEST_F(DocRowAmountsTest, TheWorkedExamplesGiveTheirRoundedAmounts) {
    expectWorkedExamples(plain, sized);
    // The rounding is half away from zero on the binary value: 1.005 is stored just below.
    EXPECT_EQ(DocRowLDAO::rowComputeAmount(1, 1.005, 0), 1.0);
    // 0.125 has an exact binary form, so it is a true tie and shows the direction of rounding: up
    // to 0.13, and for the negative quantity down to -0.13.
    EXPECT_EQ(DocRowLDAO::rowComputeAmount(1, 0.125, 0), 0.13);
    EXPECT_EQ(DocRowLDAO::rowComputeAmount(-1, 0.125, 0), -0.13);
}

TEST_F(DocRowAmountsTest, TheWorkedExamplesHoldUnderACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    ASSERT_EQ(locale.error(), "") << "the comma-decimal locale is needed for this test";
    // Proves that the C library really formats with a comma now. Otherwise the figures below would
    // pass without testing anything new.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectWorkedExamples(plain, sized);
    // The price logged when a net price caps it is written with a point.
    LogService::logLevel = 2;
    DocRow row;
    ASSERT_EQ(DocRowLDAO::initializePrice(docOf("VX"), row, &plain, 9.5), "");
    EXPECT_EQ(row.unitPrice, 9.5);
    EXPECT_NE(logText().find("docRow.unitPrice (12.00) -> 9.5"), std::string::npos) << logText();
}

TEST_F(DocRowAmountsTest, TheOnlySizeWithAQuantityNamesTheRow) {
    // indexOfSize counts from 1, and 0 means that no size or more than one has a quantity. {0, 4,
    // 0} gives 2 and "M"; {1, 0, 2} gives 0 and no name, while qty is still the sum 3. A negative
    // quantity counts as one.
    struct Case {
        std::vector<double> qtys;
        int64_t indexOfSize;
        const char* size;
        double qty;
    } cases[] = {
        {{0, 0, 2}, 3, "L", 2}, {{0, 4, 0}, 2, "M", 4}, {{1, 0, 2}, 0, "", 3}, {{0, 0, 0}, 0, "", 0},
        {{-1, 0, 0}, 1, "S", -1},
    };
    for (const Case& c : cases) {
        DocRow row;
        row.itemId = sized.itemId;
        // A left-over name must be replaced, or cleared when no single size remains.
        row.size = "stale";
        row.qtys = c.qtys;
        row.unitPrices = {10, 12, 14};
        row.dlvs = {0, 0, 0};
        ASSERT_EQ(DocRowLDAO::updateAmount(docOf("VX"), row, &sized), "");
        EXPECT_EQ(row.indexOfSize, c.indexOfSize) << c.qtys[0] << c.qtys[1] << c.qtys[2];
        EXPECT_EQ(row.size, c.size) << c.qtys[0] << c.qtys[1] << c.qtys[2];
        EXPECT_EQ(row.qty, c.qty);
    }
}

TEST_F(DocRowAmountsTest, TheDiscountIsTheLargerOfTheThirdPartysAndTheCriteriaOne) {
    struct Case {
        std::optional<double> partyPc;  // none: the document has no third party
        double criteriaPc;
        double expected;
    } cases[] = {{5, 8, 8}, {10, 8, 10}, {std::nullopt, 8, 8}, {5, 0, 5}, {std::nullopt, 0, 0}};
    for (const Case& c : cases) {
        std::string party;
        if (c.partyPc) {
            // The id is built from the percentage, so the two cases with 5 share one third party;
            // the look-up keeps it from being stored a second time.
            party = "P" + NumericTools::formatShortest(*c.partyPc);
            if (!must(ThirdPartyLDAO::getByThirdPartyIdSync(party))) saveParty(party, *c.partyPc);
        }
        DocRow row;
        // 99 is larger than any candidate, so it would show up if the old discount of the row took
        // part in the comparison.
        row.discountPc = 99;
        ASSERT_EQ(DocRowLDAO::initializeDiscount(docOf("VX", party), row, c.criteriaPc), "");
        EXPECT_EQ(row.discountPc, c.expected) << c.partyPc.value_or(-1) << " / " << c.criteriaPc;
    }
    // A third party that is not there counts as 0.
    DocRow row;
    ASSERT_EQ(DocRowLDAO::initializeDiscount(docOf("VX", "GONE"), row, 3), "");
    EXPECT_EQ(row.discountPc, 3);
}

TEST_F(DocRowAmountsTest, ANetPriceCapsHigherPricesOnly) {
    LogService::logLevel = 2;
    // The net price is compared with each price by itself. Net 12 leaves the single price 11 and
    // the sizes at 10 and 12, and lowers only 14 to 12. A net price of 0 means that there is none,
    // not that the item is free.
    struct Case {
        double netPrice;
        double unitPrice;
        std::vector<double> unitPrices;
        bool logged;
    } cases[] = {
        // The sized item sells at 11, per size 10 / 12 / 14.
        {9.5, 9.5, {9.5, 9.5, 9.5}, true},
        {12, 11, {10, 12, 12}, true},
        {20, 11, {10, 12, 14}, false},
        {0, 11, {10, 12, 14}, false},
    };
    for (const Case& c : cases) {
        // The log grows over all cases, so the length before the call is kept to see whether this
        // one wrote anything.
        const size_t logged = logText().size();
        DocRow row;
        ASSERT_EQ(DocRowLDAO::initializePrice(docOf("VX"), row, &sized, c.netPrice), "");
        EXPECT_EQ(row.unitPrice, c.unitPrice) << c.netPrice;
        EXPECT_EQ(row.unitPrices, c.unitPrices) << c.netPrice;
        EXPECT_EQ(row.qtys, std::vector<double>(3, 0.0));
        EXPECT_EQ(logText().size() > logged, c.logged) << c.netPrice << logText();
    }
    const size_t logged = logText().size();
    DocRow row;
    ASSERT_EQ(DocRowLDAO::initializePrice(docOf("VX"), row, &sized, 13), "");
    const std::string lines = logText().substr(logged);
    // The index in the log text counts from 0, so [2] is size L, unlike indexOfSize. With net 13
    // only the 14 is above the cap, which leaves exactly one line and none for the single price.
    EXPECT_NE(lines.find("docRow.unitPrice[2] (14.00) -> 13"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("docRow.unitPrice ("), std::string::npos) << lines;
    EXPECT_EQ(countOf(lines, "docRow.unitPrice"), 1u) << lines;

    // The plain item sells at 12 (capped at 9.50) and is bought at 8 (left alone).
    for (auto [journal, net, expected] :
         {std::tuple{"VX", 9.5, 9.5}, std::tuple{"AC", 9.5, 8.0}, std::tuple{"VX", 0.0, 12.0}}) {
        DocRow one;
        ASSERT_EQ(DocRowLDAO::initializePrice(docOf(journal), one, &plain, net), "");
        EXPECT_EQ(one.unitPrice, expected) << journal << " " << net;
        EXPECT_EQ(one.unitPrices, std::vector<double>{expected});
    }
}

TEST_F(DocRowAmountsTest, PriceListsFollowTheSizeCountAndOrderJournalsSizeTheirDeliveries) {
    // Quantities are kept from the start; prices start again; deliveries only for orders.
    for (auto [journal, dlvs] : {std::pair{"CO", std::vector<double>{1, 0, 0}}, std::pair{"VX", std::vector<double>{1}}}) {
        DocRow row;
        // One row goes through both calls below. Without an item it shrinks to one size and the 3,
        // 4 and 5 are dropped for good; with the sized item it grows to three again, filled with
        // zeros: {2, 0, 0}.
        row.qtys = {2, 3, 4, 5};
        row.unitPrices = {9, 9, 9, 9};
        row.dlvs = {1};
        row.unitPrice = 99;
        ASSERT_EQ(DocRowLDAO::initializePrice(docOf(journal), row, nullptr, 0), "") << journal;
        // No item: one size, no price looked up.
        EXPECT_EQ(row.qtys, std::vector<double>{2}) << journal;
        EXPECT_EQ(row.unitPrices, std::vector<double>{0}) << journal;
        EXPECT_EQ(row.unitPrice, 99);
        ASSERT_EQ(DocRowLDAO::initializePrice(docOf(journal), row, &sized, 0), "") << journal;
        EXPECT_EQ(row.qtys, (std::vector<double>{2, 0, 0})) << journal;
        EXPECT_EQ(row.dlvs, journal == std::string("CO") ? dlvs : std::vector<double>{1}) << journal;
    }
}

TEST_F(DocRowAmountsTest, TheGridKeepsPricesPerSizeForTheJournalsSideOnly) {
    // Only the pairs where the grid's flag fits the journal's side work per size: VX with GS, AC
    // with GP, PR with GF. A grid id that is not stored counts as a grid without prices per size.
    struct Case {
        const char* journalId;
        const char* gridId;
        bool perSize;
    } cases[] = {
        {"VX", "GS", true},  {"VX", "GP", false}, {"VX", "GF", false}, {"AC", "GS", false}, {"AC", "GP", true},
        {"AC", "GF", false}, {"PR", "GS", false}, {"PR", "GP", false}, {"PR", "GF", true},  {"VX", "NOPE", false},
    };
    for (const Case& c : cases) {
        // A copy, so that changing the grid does not leak into the next case.
        Item item = sized;
        item.sizeGridId = c.gridId;
        DocRow row;
        row.qtys = {1, 2, 0};
        row.unitPrices = {10, 12, 0};
        // 5 is far from the listed prices, so the two ways differ clearly: 1 x 10 + 2 x 12 = 34
        // per size, against 3 x 5 = 15 with the single price, which then overwrites the whole
        // list.
        row.unitPrice = 5;
        row.vatPc = 21;
        ASSERT_EQ(DocRowLDAO::rowUpdateAmountSize(docOf(c.journalId), row, item, 3, false), "") << c.journalId;
        EXPECT_EQ(row.qty, 3);
        EXPECT_EQ(row.indexOfSize, 0);
        if (c.perSize) {
            EXPECT_EQ(row.unitPrice, 11.33) << c.journalId << " " << c.gridId;
            EXPECT_EQ(row.amount, 34) << c.journalId << " " << c.gridId;
            EXPECT_EQ(row.unitPrices, (std::vector<double>{10, 12, 0}));
        } else {
            EXPECT_EQ(row.unitPrice, 5) << c.journalId << " " << c.gridId;
            EXPECT_EQ(row.amount, 15) << c.journalId << " " << c.gridId;
            EXPECT_EQ(row.amountVatIncluded, 18.15);
            EXPECT_EQ(row.unitPrices, (std::vector<double>{5, 5, 5}));
        }
    }
}

TEST_F(DocRowAmountsTest, FillingARowReadsPriceDiscountAndVatFromTheFolder) {
    // A criteria discount on the family "tools": first a net price of 9.50, then 8 %.
    ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", true), "");
    ASSERT_EQ(Count::saveSync("CRIT_DISC", 1), "");
    ASSERT_EQ(Settings::save("DISCOUNT_FIELD_1", "art.family"), "");
    Discount d = must(DiscountLDAO::create());
    // Matches the first criteria field, set to art.family above, against the family code of the
    // plain item.
    d.fieldValues = {"tools"};
    d.evaluationOrder = 1;
    d.unitPrice = 9.5;
    ASSERT_EQ(DiscountLDAO::save(d), "");
    saveParty("CUST", 5, "R6");

    DocRow row;
    row.qty = 2;
    // The item's 12 is capped to the net price 9.50. The criteria give no percentage at this
    // point, so the 5 % of the third party applies, and its VAT code R6 is used instead of 21.
    ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(docOf("VX", "CUST"), &plain, row), "");
    EXPECT_EQ(row.itemId, "PLAIN");
    EXPECT_EQ(row.unitPrice, 9.5);
    EXPECT_EQ(row.discountPc, 5);
    EXPECT_EQ(row.vatCode, "R6");
    EXPECT_EQ(row.vatPc, 6);
    EXPECT_EQ(row.amount, 18.05);             // 2 x 9.50 x 0.95
    EXPECT_EQ(row.amountVatIncluded, 19.13);  // 18.05 x 1.06 = 19.133

    d.unitPrice = 0;
    d.discountPc = 8;
    ASSERT_EQ(DiscountLDAO::save(d), "");
    // The same row is filled again. The price comes back to 12, so it is read from the item anew
    // and not from the 9.5 left in the row; of 5 % and 8 % the larger one is taken.
    ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(docOf("VX", "CUST"), &plain, row), "");
    EXPECT_EQ(row.unitPrice, 12);
    EXPECT_EQ(row.discountPc, 8);
    EXPECT_EQ(row.amount, 22.08);            // 2 x 12 x 0.92
    EXPECT_EQ(row.amountVatIncluded, 23.4);  // 22.08 x 1.06 = 23.4048

    // Nothing asked: what the user typed stays, the amounts follow it.
    row.unitPrice = 20;
    row.discountPc = 0;
    row.vatCode = "21";
    row.vatPc = 21;
    ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(docOf("VX", "CUST"), &plain, row,
                                                            {.initDiscount = false, .initPrice = false, .initVat = false}),
              "");
    EXPECT_EQ(row.unitPrice, 20);
    EXPECT_EQ(row.vatCode, "21");
    EXPECT_EQ(row.amount, 40);
    EXPECT_EQ(row.amountVatIncluded, 48.4);
    // ... except a missing VAT code, which is always filled.
    row.vatCode.clear();
    ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(docOf("VX", "CUST"), &plain, row,
                                                            {.initDiscount = false, .initPrice = false, .initVat = false}),
              "");
    // The code and its rate are filled together: the 21 % still in the row gives way to 6 %, so 40
    // becomes 42.4 and not 48.4.
    EXPECT_EQ(row.vatCode, "R6");
    EXPECT_EQ(row.amountVatIncluded, 42.4);
}

TEST_F(DocRowAmountsTest, WithSizesOffTheListsStayEmpty) {
    // SetUp switched sizes on; without them the sized item is treated like a plain one and sells
    // at its single price 11, so 3 x 11 = 33.
    ASSERT_EQ(Use::saveSync("SIZE", false), "");
    DocRow row;
    row.qty = 3;
    ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(docOf("VX"), &sized, row), "");
    EXPECT_TRUE(row.unitPrices.empty());
    EXPECT_TRUE(row.qtys.empty());
    EXPECT_EQ(row.indexOfSize, 0);
    EXPECT_EQ(row.unitPrice, 11);
    EXPECT_EQ(row.amount, 33);
    EXPECT_EQ(row.amountVatIncluded, 39.93);
}

TEST_F(DocRowAmountsTest, ARowWithoutItemAndQuantityLosesItsVatCode) {
    // The quantity alone decides: a row with price 5 but quantity 0 loses its code, while -1 keeps
    // it. Prices are not initialised here, so the typed ones stay.
    struct Case {
        double qty, unitPrice;
        const char* vatCode;
        double vatPc;
    } cases[] = {{0, 0, "", 0}, {0, 5, "", 0}, {2, 5, "21", 21}, {-1, 5, "21", 21}};
    for (const Case& c : cases) {
        DocRow row;
        row.itemId = "OLD";
        row.qty = c.qty;
        row.unitPrice = c.unitPrice;
        ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(docOf("VX"), nullptr, row, {.initPrice = false}), "");
        EXPECT_EQ(row.itemId, "");
        EXPECT_EQ(row.vatCode, c.vatCode) << c.qty;
        EXPECT_EQ(row.vatPc, c.vatPc) << c.qty;
        EXPECT_EQ(row.amount, c.qty * c.unitPrice);
    }
}

TEST_F(DocRowAmountsTest, ADocumentWithoutJournalIsRefusedAndTheRowKept) {
    DocRow row;
    row.qty = 2;
    row.unitPrice = 3;
    row.vatCode = "21";
    const DocRow before = row;
    const Doc doc = docOf("NOJNL");
    // The same row passes through all five calls in the order written, so a change made by any of
    // them would show in the comparison with the copy below.
    const std::string answers[] = {
        DocRowLDAO::rowComputePriceDiscountVatAmounts(doc, &plain, row),
        DocRowLDAO::initializePrice(doc, row, &plain, 0),
        DocRowLDAO::initializeVatCodePercentage(doc, row, &plain),
        DocRowLDAO::updateAmount(doc, row, &plain),
        DocRowLDAO::rowUpdateAmountSize(doc, row, sized, 3, false),
    };
    for (const std::string& e : answers) EXPECT_NE(e.find("NOJNL"), std::string::npos) << e;
    EXPECT_EQ(row.toString(), before.toString());
    EXPECT_EQ(row.amount, 0);
    EXPECT_EQ(row.itemId, "");

    // Before start-up has wired the VAT codes, a row cannot take one.
    auto defaultCode = std::exchange(RowVatHooks::defaultVatCodeOfDoc, nullptr);
    // The hook is static and shared by all tests in the process. EXPECT lets the test go on after
    // a failure, so the next line still puts the hook back; ASSERT would return and leave it empty
    // for later tests.
    EXPECT_EQ(DocRowLDAO::initializeVatCodePercentage(docOf("VX"), row, &plain), RowVatHooks::kNotInstalled);
    RowVatHooks::defaultVatCodeOfDoc = std::move(defaultCode);
    EXPECT_EQ(row.vatCode, "21");
    ASSERT_EQ(DocRowLDAO::initializeVatCodePercentage(docOf("VX"), row, &plain), "");
    EXPECT_EQ(row.vatPc, 21);
}

}  // namespace
}  // namespace neska
