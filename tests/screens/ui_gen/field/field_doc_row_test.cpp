/*
 * Builds the controls of a document's header and rows and checks their names, labels, layout and
 * values. Each family works in the same way: a builder makes a control from a value, a getter
 * finds it by field name in a list of controls and reads it, and a setter rewrites it in place.
 * Labels and VAT choices also depend on stored records, so those tests run on a fixture that first
 * saves journals, third parties and VAT codes, while the plain tests need only controls in memory.
 * The expected code lists follow from that stored set, so changing a record there changes them
 * too.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/services/session_service.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/om_client/vat.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_doc.h"
#include "screens/ui_gen/field/field_row.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace field_doc_row_test {

using test::must;

// A missing control or a value that is not a string gives "?", which differs from the empty text
// that a zero quantity or rate shows. A comparison then fails with a readable text instead of
// dereferencing a null control.
std::string textOf(const GenControlPtr& c) {
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : "?";
}

// The codes come out in the key order of the items, not in the order the VAT codes were saved:
// "21" before "B6" before "E". Expected lists must be written in that order. A null control or one
// without items gives an empty list.
std::vector<std::string> codesOf(const GenControlPtr& dropdown) {
    std::vector<std::string> out;
    if (dropdown && dropdown->dropdownItems)
        for (const auto& [code, label] : *dropdown->dropdownItems) out.push_back(code);
    return out;
}

// Journals of each side, third parties of three countries and VAT codes of both sides, in a
// folder of Belgium.
class FieldDocRowTest : public test::FolderTest {
protected:
    // The base set-up runs first because the saves below write into its folder. The country code
    // is the reference for the VAT tests: a party in BE counts as national, one in FR as European.
    void SetUp() override {
        test::FolderTest::SetUp();
        SessionService::setCountryCode("BE");
        journal("VF", "CI");
        journal("AF", "SI");
        journal("FB", "FD");
        journal("TR", "KT");
        thirdParty("BEL", "BE");
        thirdParty("FRA", "FR");
        // type 1 purchase, 2 sale, 3 both; region 1 national, 2 European
        for (const Vat& v : {vatOf("21", 2, 1), vatOf("M21", 1, 1), vatOf("B6", 3, 1), vatOf("E", 2, 2),
                             vatOf("EM", 1, 2)})
            ASSERT_EQ(VatLDAO::save(v), "") << v.code;
    }
    // The country code lives in SessionService and not in the fixture, so it is emptied here to
    // keep BE from reaching tests that run later in the same process.
    void TearDown() override {
        SessionService::setCountryCode("");
        test::FolderTest::TearDown();
    }
    // ASSERT_EQ can be used here because the helper returns void. On failure it leaves only this
    // helper: SetUp goes on, and the test is still marked as failed with the code in its message.
    static void journal(const std::string& code, const std::string& type) {
        Journal j = must(JournalLDAO::create());
        j.journalId = code;
        j.type = type;
        j.name = "Journal " + code;
        ASSERT_EQ(JournalLDAO::save(j), "") << code;
    }
    // The same code serves as id and as code; the documents below refer to the party by
    // thirdPartyId. The country decides which VAT region a row is offered.
    static void thirdParty(const std::string& code, const std::string& country) {
        ThirdParty t = must(ThirdPartyLDAO::create());
        t.thirdPartyId = code;
        t.thirdPartyCode = code;
        t.name = "Party " + code;
        t.vatCountryCode = country;
        ASSERT_EQ(ThirdPartyLDAO::save(t), "") << code;
    }
    // Only builds the record; the loop in SetUp saves it. The single name "Name " plus the code is
    // what the drop-down later shows as the label of that code.
    static Vat vatOf(const std::string& code, int64_t type, int64_t region) {
        Vat v;
        v.code = code;
        v.names = {"Name " + code};
        v.type = type;
        v.region = region;
        return v;
    }
    // The document stays in memory, as the builders take it by its fields. Its id is derived from
    // the journal, so a log line can be tied to its case: journal "NONE" gives "D-NONE".
    static Doc docOf(const std::string& journalId, const std::string& thirdPartyId = "") {
        Doc d;
        d.docId = "D-" + journalId;
        d.journalId = journalId;
        d.thirdPartyId = thirdPartyId;
        return d;
    }
};

// The label is chosen by the type of the stored journal: VF was saved with type CI and gives
// "Customer", TR with type KT gives "Warehouse". Without a journal, or with one that is not
// stored, the neutral "Third party" is used instead of an error.
TEST_F(FieldDocRowTest, TheThirdPartyIsLabelledAsItsJournalCallsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"VF", "Customer"}, {"AF", "Supplier"}, {"FB", "Factory"}, {"TR", "Warehouse"},
        {"", "Third party"}, {"NONE", "Third party"},
    };
    for (const auto& [journalId, label] : cases) {
        // The table name "Customer" is passed in every case, even for supplier journals, so a
        // label taken from that argument instead of the journal would fail here.
        const GenControlPtr c = FieldDoc::thirdParty_idControl(docOf(journalId), "Customer", 17);
        EXPECT_EQ(c->label, label) << journalId;
        EXPECT_EQ(c->fieldName, "thirdParty_id");
        EXPECT_EQ(c->controlType, GenControlType::dropdown);
        EXPECT_EQ(c->childTableName, "Customer");
        EXPECT_TRUE(c->isNotEmpty);
        EXPECT_EQ(c->widthPercentage, 100);
        EXPECT_EQ(FieldDoc::thirdParty_idGet({c}), 17);
    }
    // A list without the control reads as 0, which is also how the item reader below says that
    // there is no record.
    EXPECT_EQ(FieldDoc::thirdParty_idGet({}), 0);
}

// Two filters apply together. The journal's type picks the side, where type 3 passes for both, and
// the party's country compared with the folder's picks the region. For AF with FRA the side leaves
// M21, B6 and EM, and the European region then leaves EM alone.
TEST_F(FieldDocRowTest, TheRowsVatCodesFollowTheJournalsSideAndThePartysCountry) {
    struct Case {
        const char* journalId;
        const char* thirdPartyId;
        std::vector<std::string> codes;
    };
    const std::vector<Case> cases = {
        {"VF", "BEL", {"21", "B6"}},              // a national sale
        {"AF", "BEL", {"B6", "M21"}},             // a national purchase
        {"FB", "BEL", {"B6", "M21"}},             // a factory buys
        {"VF", "FRA", {"E"}},                     // a European sale
        {"AF", "FRA", {"EM"}},                    // a European purchase
        {"VF", "", {"21", "B6", "E"}},            // no party: every region
        {"VF", "GONE", {"21", "B6", "E"}},        // an unknown party has no country
        {"", "BEL", {"ERROR"}},                   // a row needs its document's journal
        {"NONE", "BEL", {"ERROR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.journalId) + "/" + c.thirdPartyId);
        // The control is built even when the journal is missing: the list then holds the single
        // code "ERROR", and the name, label and layout checks below still hold.
        const GenControlPtr vat = FieldRow::vatCodeControl(docOf(c.journalId, c.thirdPartyId));
        EXPECT_EQ(codesOf(vat), c.codes);
        EXPECT_EQ(vat->fieldName, "rowVatCode");
        EXPECT_EQ(vat->label, "VAT code");
        EXPECT_EQ(vat->value, GenValue(""));
        EXPECT_EQ(vat->labelWidth, 100);
        EXPECT_EQ(vat->dropdownDisplayList, GenDropdownDisplay::codeAndName);
        EXPECT_EQ(vat->dropdownDisplayControl, GenDropdownDisplay::codeAndName);
    }
    // The items map a code to its name. The lookup uses at(), so a missing code throws rather than
    // comparing against an empty label.
    EXPECT_EQ(FieldRow::vatCodeControl(docOf("VF", "BEL"))->dropdownItems->at("21"), "Name 21");
    // The "ERROR" entry tells the user nothing about the cause; the log carries it, with the
    // document and the journal that was looked for.
    EXPECT_NE(logText().find("vatCodeControl(D-NONE) : the journal 'NONE' is not found"), std::string::npos);

    // Setter and getter exchange the bare code, although the drop-down displays code and name
    // together.
    GenControls row = {FieldRow::vatCodeControl(docOf("VF", "BEL"))};
    FieldRow::vatCodeSet(row, "B6");
    EXPECT_EQ(FieldRow::vatCodeGet(row), "B6");
}

// The reader answers 0 for a list that lacks its control and for a value of the wrong type, so a
// caller cannot tell these from "no item" by the result. The log is what separates them.
TEST_F(FieldDocRowTest, TheItemReaderNeedsItsControlAndSaysSoWithoutFailing) {
    EXPECT_EQ(FieldRow::item_idGet({FieldRow::nameControl(true, "x")}), 0);
    EXPECT_NE(logText().find("item_idGet : no control 'rowItem_id' in the list"), std::string::npos);

    // The first argument decides whether the label takes up room: true gives a label width of 100,
    // false gives 0. The row's quantity, price and name builders take the same flag.
    const GenControlPtr item = FieldRow::item_idControl(true, 42);
    EXPECT_EQ(item->childTableName, "Item");
    EXPECT_EQ(item->label, "Item");
    EXPECT_EQ(item->labelWidth, 100);
    EXPECT_EQ(FieldRow::item_idControl(false, 42)->labelWidth, 0);
    EXPECT_EQ(FieldRow::item_idGet({item}), 42);
    item->value = std::string("42");  // not an id: logged, read as none
    EXPECT_EQ(FieldRow::item_idGet({item}), 0);
}

// Builder and getter agree on the field name "vatTotalsExcluded", which is not the name of the
// record's field. Renaming it on one side only makes the getter find no control and return an
// empty text.
TEST(FieldDocTest, TheReferenceTravelsUnderTheNameTheSaveReads) {
    const GenControlPtr reference = FieldDoc::yourReferenceControl("PO-77");
    EXPECT_EQ(reference->fieldName, "vatTotalsExcluded");
    EXPECT_EQ(reference->label, "Reference");
    EXPECT_EQ(reference->maxLength, 20);
    EXPECT_EQ(FieldDoc::yourReferenceGet({reference}), "PO-77");
    // A form that named it after the record's field would lose it.
    EXPECT_EQ(FieldDoc::yourReferenceGet({Field::stringControl("yourReference", "", 20, "PO-77")}), "");
}

TEST(FieldDocTest, HeaderFieldsReadBackAsBuiltAndSet) {
    const GenControlPtr none = FieldDoc::comment(std::nullopt);
    EXPECT_EQ(none->value, GenValue(""));
    EXPECT_EQ(none->fieldName, "comment");
    EXPECT_EQ(none->maxLength, 250);
    EXPECT_TRUE(none->isMultiline);
    EXPECT_EQ(none->maxLines, 2);
    // Blanks around the text are gone by the time it is read, so a comment of blanks at either end
    // does not read back exactly as it was given.
    EXPECT_EQ(FieldDoc::commentGet({FieldDoc::comment(std::string(" Leave at the door "))}), "Leave at the door");

    // The rate keeps five decimals, shown, set and read back.
    GenControls rate = {FieldDoc::currencyRateControl(1.08105)};
    // The control holds text, so the rate makes a round trip through "1.08105". Exact comparison
    // of the doubles works because parsing those five decimals gives the same double as the
    // literal.
    EXPECT_EQ(textOf(rate[0]), "1.08105");
    EXPECT_EQ(rate[0]->maxLength, 16);
    EXPECT_EQ(FieldDoc::currencyRateGet(rate), 1.08105);
    FieldDoc::currencyRateSet(rate, 0.9);
    EXPECT_EQ(textOf(rate[0]), "0.90000");
    EXPECT_EQ(FieldDoc::currencyRateGet(rate), 0.9);
    // A rate of 0 shows as an empty field and not as "0.00000", the same rule as for quantities.
    EXPECT_EQ(textOf(FieldDoc::currencyRateControl(0)), "");

    const DateTime day = DateTime::local(2025, 3, 4);
    // Both dates stand in one list, so each getter has to select by field name; one that took the
    // first date it met would return the document's date as the due date.
    GenControls dates = {FieldDoc::dateControl(day), FieldDoc::dueDateControl(std::nullopt)};
    EXPECT_EQ(dates[0]->fieldName, "date");
    EXPECT_EQ(dates[1]->fieldName, "dueDate");
    EXPECT_EQ(dates[1]->label, "Due date");
    EXPECT_EQ(FieldDoc::dateGet(dates), day);
    EXPECT_EQ(FieldDoc::dueDateGet(dates), std::nullopt);
    // The general setter takes the field name as its last argument, and here it must change the
    // second control of the list.
    Field::dateSet(dates, day, "dueDate");
    EXPECT_EQ(FieldDoc::dueDateGet(dates), day);
    // A missing control and an empty date both read as nullopt.
    EXPECT_EQ(FieldDoc::dateGet({}), std::nullopt);
}

// The controls carry the code itself, not a record id. The set-up of this fixture stores no
// payment term, agent or currency, yet the codes are read back as given.
TEST_F(FieldDocRowTest, CodeFieldsOfTheHeaderShowTheirLookupTables) {
    GenControls codes = {FieldDoc::paymentTermControl("30D"), FieldDoc::agentCodeControl("AG"),
                         FieldDoc::currencyCodeControl("USD")};
    // The pairs stand in the order of the controls above, since the loop matches them by index.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"paymentTerm", "Payment term"}, {"agentCode", "Agent"}, {"currencyCode", "Currency"}};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(codes[i]->fieldName, names[i].first);
        EXPECT_EQ(codes[i]->label, names[i].second);
        EXPECT_EQ(codes[i]->widthPercentage, 100);
    }
    EXPECT_EQ(codes[0]->dropdownDisplayControl, GenDropdownDisplay::codeAndName);
    EXPECT_EQ(codes[1]->dropdownDisplayList, GenDropdownDisplay::codeAndName);
    // The currency differs from the other two: it shows its code alone, both when closed and in
    // the open list.
    EXPECT_EQ(codes[2]->dropdownDisplayControl, GenDropdownDisplay::code);
    EXPECT_EQ(codes[2]->dropdownDisplayList, GenDropdownDisplay::code);
    EXPECT_EQ(FieldDoc::agentCodeGet(codes), "AG");
    EXPECT_EQ(FieldDoc::currencyCodeGet(codes), "USD");
    FieldDoc::paymentTermSet(codes, "60D");
    EXPECT_EQ(FieldDoc::paymentTermGet(codes), "60D");
    // The setter moves previousValue along with the value, so after a change made by code the two
    // are equal.
    EXPECT_EQ(codes[0]->previousValue, GenValue("60D"));
}

// An index of 0 is a real size and gets its suffix; only an absent index leaves the name bare.
// Code that tests the index for zero instead of for presence would merge the first size with the
// field of the whole row.
TEST(FieldRowTest, PerSizeFieldsAddTheSizeIndex) {
    const std::vector<std::tuple<std::string, std::optional<int>, std::string>> cases = {
        {"rowQty", 2, "rowQty#2"}, {"rowQty", std::nullopt, "rowQty"}, {"rowUnitPrice", 0, "rowUnitPrice#0"},
        {"rowUnitPrice", 11, "rowUnitPrice#11"}};
    for (const auto& [name, index, expected] : cases) EXPECT_EQ(FieldRow::getFieldName(name, index), expected);
    EXPECT_EQ(FieldRow::getFieldName("rowQty"), "rowQty");
}

TEST(FieldRowTest, QuantitiesShowTheRowsThreeDecimalsAndAnUnchangedOneSavesAsStored) {
    // An assertion and not an expectation, because the next line dereferences the field.
    ASSERT_NE(DicDocRow().field("qty"), nullptr);
    EXPECT_EQ(FieldRow::qtyDecimals(), DicDocRow().field("qty")->decimals);
    // With an index the decimals come from the dictionary's "qtys" field and not from "qty", so
    // the two must be kept in step there.
    EXPECT_EQ(FieldRow::qtyDecimals(3), DicDocRow().field("qtys")->decimals);
    EXPECT_EQ(FieldRow::qtyDecimals(), 3);

    struct Case {
        double qty;
        std::optional<int> index;
        std::string name;
        std::string text;
    };
    // 0.1235 lies halfway between two values of three decimals, and how it rounds depends on its
    // binary form, so its expected text is taken from Field::numberText. The other texts can be
    // written out, such as 1234.568 for 1234.5678.
    const std::vector<Case> cases = {
        {0.125, std::nullopt, "rowQty", "0.125"},
        {0.1235, std::nullopt, "rowQty", Field::numberText(0.1235, 3)},
        {1234.5678, 1, "rowQty#1", "1234.568"},
        {-2.5, 4, "rowQty#4", "-2.500"},
        {0, std::nullopt, "rowQty", ""},
    };
    // The text is rounded but the quantity read back is not: 1234.5678 shows as "1234.568" and
    // still reads as 1234.5678 while nobody edits it. Parsing the shown text alone would lose the
    // last decimal on every save of an untouched row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.text);
        GenControls row = {FieldRow::qtyControl(true, c.qty, 40, c.index)};
        const GenControl& q = *row[0];
        EXPECT_EQ(q.fieldName, c.name);
        EXPECT_EQ(textOf(row[0]), c.text);
        EXPECT_EQ(q.label, "qty");
        EXPECT_TRUE(q.isButtons);
        EXPECT_TRUE(q.isNumeric);
        EXPECT_EQ(q.labelWidth, 100);
        EXPECT_EQ(q.widthPercentage, 40);
        // Saved without a change: the stored quantity exactly.
        EXPECT_EQ(c.index ? FieldRow::qtysGet(row, *c.index) : FieldRow::qtyGet(row), c.qty);
    }

    // The plain quantity and that of size 2 share a list under the names "rowQty" and "rowQty#2",
    // so setting one must leave the other as it is.
    GenControls row = {FieldRow::qtyControl(false, 1, 100), FieldRow::qtyControl(false, 1, 100, 2)};
    EXPECT_EQ(row[0]->labelWidth, 0);
    FieldRow::qtySet(row, 7);
    FieldRow::qtysSet(row, 2, 1.25);
    EXPECT_EQ(textOf(row[0]), "7.000");
    EXPECT_EQ(textOf(row[1]), "1.250");
    EXPECT_EQ(FieldRow::qtysGet(row, 2), 1.25);
    // What the user types is read as typed.
    row[0]->value = std::string("1,5");
    // A comma counts as the decimal point. The edited text takes precedence over the 7 that was
    // set before.
    EXPECT_EQ(FieldRow::qtyGet(row), 1.5);
    // A size without a control in the row reads as 0.
    EXPECT_EQ(FieldRow::qtysGet(row, 9), 0);
}

// Unlike quantities, these show two decimals whatever the size index: 12.5 becomes "12.50" and 4
// becomes "4.00".
TEST(FieldRowTest, PricesDiscountAndAmountKeepTwoDecimals) {
    GenControls row = {FieldRow::unitPriceControl(true, 12.5), FieldRow::unitPriceControl(false, 3, 1),
                       FieldRow::discountControl(5),
                       FieldRow::discountControl(7.5, {.isLabelWidth = false, .widthPercentage = 50}),
                       FieldRow::amountControl()};
    EXPECT_EQ(textOf(row[0]), "12.50");
    EXPECT_EQ(row[0]->labelWidth, 100);
    EXPECT_EQ(row[1]->fieldName, "rowUnitPrice#1");
    EXPECT_EQ(row[1]->labelWidth, 0);
    EXPECT_EQ(textOf(row[2]), "5.00");
    // Built without options, the discount takes the full label width and the full row; the next
    // control overrides both.
    EXPECT_EQ(row[2]->labelWidth, 100);
    EXPECT_EQ(row[2]->widthPercentage, 100);
    EXPECT_EQ(row[3]->labelWidth, 0);
    EXPECT_EQ(row[3]->widthPercentage, 50);

    // The amount is built empty and read-only, without a value from the caller. Its text comes
    // from amountSet, which works on it in spite of the read-only flag.
    const GenControl& amount = *row[4];
    EXPECT_EQ(amount.fieldName, "rowAmount");
    EXPECT_EQ(amount.label, "Amount");
    EXPECT_TRUE(amount.isReadOnly);
    EXPECT_EQ(amount.value, GenValue(""));
    EXPECT_EQ(amount.labelWidth, 100);

    FieldRow::unitPriceSet(row, 9.9);
    // The size index comes before the value: this sets size 1 to a price of 4. Both are plain
    // numbers, so swapping them would still compile.
    FieldRow::unitPricesSet(row, 1, 4);
    FieldRow::discountSet(row, 10);
    FieldRow::amountSet(row, 12.5);
    EXPECT_EQ(textOf(row[0]), "9.90");
    EXPECT_EQ(textOf(row[1]), "4.00");
    EXPECT_EQ(textOf(row[2]), "10.00");
    EXPECT_EQ(textOf(row[4]), "12.50");
    EXPECT_EQ(FieldRow::unitPriceGet(row), 9.9);
    EXPECT_EQ(FieldRow::unitPricesGet(row, 1), 4);
    EXPECT_EQ(FieldRow::discountGet(row), 10);
}

// Covers the name, comment, batch number and colour of a row. The callback given to the batch
// control records its call in a local flag captured by reference, so it must not outlive this
// test.
TEST(FieldRowTest, TextFieldsOfTheRowReadBackTrimmed) {
    bool asked = false;
    GenControls row = {
        FieldRow::nameControl(false, "Chair"), FieldRow::commentControl("note"),
        FieldRow::batchSerialNumberControl("SN1", [&asked](const GenControls&) -> std::optional<GenArgs> {
            asked = true;
            return std::nullopt;
        }, {}),
        FieldRow::colorIdControl("RED")};
    EXPECT_EQ(row[0]->maxLength, 50);
    EXPECT_EQ(row[0]->labelWidth, 0);
    EXPECT_EQ(row[1]->maxLength, 2000);
    EXPECT_TRUE(row[1]->isMultiline);
    EXPECT_EQ(row[1]->maxLines, 20);
    EXPECT_EQ(row[1]->labelWidth, 100);
    EXPECT_EQ(row[2]->childTableName, "BatchSerial");
    EXPECT_EQ(row[2]->maxLength, 15);
    EXPECT_TRUE(row[2]->willShow);
    // Calling an empty std::function would throw, so the test stops here if the control did not
    // keep the callback.
    ASSERT_TRUE(row[2]->getArgs);
    // The returned nullopt is ignored; the flag checked next shows that the callback handed to the
    // builder is the one that runs.
    row[2]->getArgs(row);
    EXPECT_TRUE(asked);
    // The list starts with the current colour alone, as its own code and name.
    EXPECT_EQ(row[3]->dropdownItems, (std::map<std::string, std::string>{{"RED", "RED"}}));
    EXPECT_EQ(row[3]->dropdownDisplayControl, GenDropdownDisplay::name);
    EXPECT_TRUE(row[3]->isButtons);
    EXPECT_TRUE(row[3]->willShow);

    FieldRow::nameSet(row, " Table ");
    FieldRow::commentSet(row, "fragile");
    FieldRow::batchSerialNumberSet(row, "SN2 ");
    // "BLUE" was not among the items the control was built with, and the setter takes it all the
    // same.
    FieldRow::colorIdSet(row, "BLUE");
    EXPECT_EQ(FieldRow::nameGet(row), "Table");
    EXPECT_EQ(FieldRow::commentGet(row), "fragile");
    EXPECT_EQ(FieldRow::batchSerialNumberGet(row), "SN2");
    EXPECT_EQ(FieldRow::colorIdGet(row), "BLUE");
    EXPECT_EQ(FieldRow::nameGet({}), "");
}

}  // namespace field_doc_row_test
}  // namespace neska
