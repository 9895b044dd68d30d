// The dictionaries of document rows, document payments, journals, back-office payments,
// loyalty-card lines and purchase vouchers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/field_size.h"
#include "model/dictionary/tables/dic_doc_payment.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_loyalty.h"
#include "model/dictionary/tables/dic_payment.h"
#include "model/dictionary/tables/dic_purchase_voucher.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/payment.h"
#include "model/om_api/purchase_voucher.h"
#include "model/om_api/record_json.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Each test starts with no field maps, no open database and English labels.
class DocRowTablesTest : public ::testing::Test {
protected:
    // Members are built in the order written and destroyed in reverse, so the home exists before
    // the folder state and is still there while the state is torn down. Keep the two lines in this
    // order.
    SandboxHome home_;
    FolderState state_;
    // Sets the language first and then empties the field caches, so the next table constructed
    // builds its labels in that language. Setting the language alone changes the table's display
    // name but leaves the labels as they were first built, so call this before constructing the
    // table under test.
    static void rebuildIn(const char* language) {
        SessionService::setLanguage(language);
        DicTable::clearFieldCaches();
    }
};

// Keeps the order of fields(), so a comparison with an expected list checks the position of each
// field as well as its presence.
std::vector<std::string> names(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields()) out.push_back(f.name);
    return out;
}

// The fields with an order, by order.
std::vector<std::string> listColumns(const DicTable& t) {
    // Pairs compare by order number first and by name second, so two fields with the same order
    // would come out alphabetically. Fields whose order is 0 or less are left out. The result
    // shows the sequence only: a gap in the numbers does not appear in it.
    std::vector<std::pair<int, std::string>> ordered;
    for (const DicField& f : t.fields())
        if (f.order > 0) ordered.emplace_back(f.order, f.name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> out;
    for (auto& [order, name] : ordered) out.push_back(name);
    return out;
}

// Gives the key fields in field order. The result may be empty, as for payments, or hold several
// names, as for loyalty cards, where the journal and the number together form the key.
std::vector<std::string> keys(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields())
        if (f.isKey) out.push_back(f.name);
    return out;
}

// Collects the fields flagged isLocal, in field order. An empty result is a valid answer: the
// journal table has none.
std::vector<std::string> locals(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields())
        if (f.isLocal) out.push_back(f.name);
    return out;
}

TEST_F(DocRowTablesTest, TableValues) {
    struct Case {
        // Held by value as the general table type, so the checks in the loop read just what
        // DicTable itself carries, whichever table the row was built from.
        DicTable table;
        const char* apiName;
        const char* singular;
        const char* plural;
        const char* display;
        size_t fieldCount;
    };
    // The field counts are those of a folder that is not open yet. Document rows count 46 here and
    // 54 once the database is ready, because eight computed fields are added then.
    const Case cases[] = {
        {DicDocRow(), "docdet", "the_document row", "the_document rows", "Document rows", 46},
        {DicDocPayment(), "docpay", "the_document payment", "the_document payments", "Document payments (POS)", 19},
        {DicJournal(), "jnl", "the_journal", "the_journals", "Journals", 56},
        {DicPayment(), "pay", "the_payment", "the_payments", "Payments (back-office)", 5},
        {DicLoyalty(), "fidel", "the_loyalty card", "the_loyalty cards", "Loyalty cards (POS)", 9},
        {DicPurchaseVoucher(), "purvouch", "the_purchase voucher", "the_purchase vouchers",
         "Purchase vouchers follow-up table", 8},
    };
    for (const Case& c : cases) {
        // All rows of the list run through the same expectations, so the table name is added to
        // any failure message to tell which one failed.
        SCOPED_TRACE(c.table.name);
        EXPECT_EQ(c.table.apiName, c.apiName);
        EXPECT_EQ(c.table.singularKey, c.singular);
        EXPECT_EQ(c.table.pluralKey, c.plural);
        EXPECT_EQ(c.table.displayName, c.display);
        EXPECT_EQ(c.table.tableGroup, TableGroup::document);
        EXPECT_EQ(c.table.fields().size(), c.fieldCount);
    }

    // The caches are not cleared here: the display name is worked out at each construction from
    // the current language, unlike the field labels.
    SessionService::setLanguage("F");
    EXPECT_EQ(DicDocRow().displayName, "Lignes des documents");
    EXPECT_EQ(DicDocPayment().displayName, "Paiements des documents");
    EXPECT_EQ(DicLoyalty().displayName, "Carte de fidélité");
    SessionService::setLanguage("N");
    EXPECT_EQ(DicDocPayment().displayName, "Betaling documenten");
    EXPECT_EQ(DicJournal().displayName, "Dagboeken");
    EXPECT_EQ(DicPurchaseVoucher().displayName, "Aankoopbonnen");
}

// --- Document rows ---

TEST_F(DocRowTablesTest, DocRowFieldsAndComputedFieldsOnceTheFolderIsOpen) {
    // The 46 fields in their exact order. The same list is the start of the expected result after
    // opening, so a new stored field has to be added here once, and the counts 46 and 54 must be
    // raised with it.
    const std::vector<std::string> stored = {
        "docRowId", "doc_id", "journalId", "number", "rowOrder", "thirdPartyId", "date", "journalType", "barcode",
        "batchSerialNumber", "itemId", "colorId", "size", "indexOfSize", "name", "comment", "printStyle",
        "purchaseVoucherId", "unitPrice", "unitPrices", "discountPc", "discountPcs", "vatCode", "vatPc", "amount",
        "amountVatIncluded", "costAmount", "qty", "qtys", "dlv", "dlvs", "qtyPack", "unit", "analyticsIds",
        "deliveryDate", "updateType", "docRowId2", "docRowId3", "status", "warehouseCode", "archivedWarehouseCode",
        "warehouseCodeTo", "parentDocRowId", "compositionLevel", "isStockApplied", "isDeletedWithDoc"};
    // Built before the database is marked ready, so it shows the dictionary without computed
    // fields and with built-in lengths.
    DicDocRow early;
    EXPECT_EQ(names(early), stored);
    EXPECT_EQ(keys(early), std::vector<std::string>{"docRowId"});
    EXPECT_EQ(listColumns(early), (std::vector<std::string>{"docRowId", "journalId", "number", "rowOrder", "itemId",
                                                            "colorId", "size", "qty"}));
    EXPECT_EQ(locals(early),
              (std::vector<std::string>{"doc_id", "date", "journalType", "updateType", "warehouseCodeTo",
                                        "isStockApplied", "isDeletedWithDoc"}));
    EXPECT_EQ(early.field("updateType")->apiName, "updatetype");
    EXPECT_EQ(early.field("name")->length, 30);  // built-in until the folder's sizes are known

    // No cache is cleared between the two constructions, yet the second table has more fields.
    // Becoming ready is therefore enough for the next construction to give the full set.
    SqliteService::setDbReady(true);
    DicDocRow ready;
    std::vector<std::string> all = stored;
    // The computed fields come after the stored ones, so the position of a stored field is the
    // same before and after opening.
    for (const char* c : {"month", "year", "description", "qtyUnit", "qtysPerSize", "discount%", "colorName", "image"})
        all.push_back(c);
    EXPECT_EQ(names(ready), all);
    EXPECT_EQ(ready.field("name")->length, FieldSize::getLength("ART_NAME"));
    // The size is looked up under its own name, QTYI for the list of quantities, and not under the
    // field name. Comparing with getLength keeps the test independent of the actual number.
    EXPECT_EQ(ready.field("qtys")->length, FieldSize::getLength("QTYI"));
    EXPECT_EQ(ready.field("qtys")->decimals, 3);  // "F": decimals stay as declared
    // A further construction in the ready state still gives 46 + 8 = 54 fields, so the computed
    // ones are not appended a second time.
    EXPECT_EQ(DicDocRow().fields().size(), 54u);
}

TEST_F(DocRowTablesTest, DocRowListsResizeAndRefuseOutsideTheList) {
    DicDocRow t;
    DocRow row;
    // Five quantities, longer than the size asked for below, so that the first resize has to cut:
    // 1 2 3 4 5 becomes 1 2 3. The later resize to 4 pads with 0 and gives 1 2 3 0, so the values
    // that were cut do not come back.
    row.qtys = {1, 2, 3, 4, 5};
    row.analyticsIds = {"A"};
    const DicField& qtys = *t.field("qtys");
    // An empty string means success; a refusal returns its message. The count is passed under the
    // name of the list dimension, SIZE, not under the field name.
    EXPECT_EQ(qtys.resize(row, {{"SIZE", 3}}), "");
    EXPECT_EQ(row.qtys, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(qtys.count(row), 3);
    // Count 0 marks a field that is a single value and not a list, even though the row does hold a
    // quantity.
    EXPECT_EQ(t.field("qty")->count(row), 0);
    // Resizing through the table handles its list fields in one call, each by its own dimension:
    // qtys and dlvs follow SIZE (4), analyticsIds follows LINE_ANA (3) and discountPcs follows
    // DISCOUNT (2). Elements already there are kept and the new ones are 0 or the empty text.
    EXPECT_EQ(t.resize(row, {{"SIZE", 4}, {"LINE_ANA", 3}, {"DISCOUNT", 2}}), "");
    EXPECT_EQ(row.qtys, (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(row.dlvs, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(row.discountPcs, (std::vector<double>{0, 0}));
    EXPECT_EQ(row.analyticsIds, (std::vector<std::string>{"A", "", ""}));

    row.dlvs = {1, 2, 3};
    const DicField& dlvs = *t.field("dlvs");
    // Setting does not grow a list. With three elements the valid indexes are 0 to 2, so index 3
    // is refused with a message and the row stays unchanged; resize has to come first.
    EXPECT_EQ(dlvs.set(row, 3, 9.0), "set dlvs: index 3 is out [0 .. 2]");
    // A list field needs an index, so null is refused like a number outside the range.
    // Single-value fields are the ones addressed with nullopt.
    EXPECT_EQ(dlvs.set(row, std::nullopt, 9.0), "set dlvs: index null is out [0 .. 2]");
    EXPECT_EQ(row.dlvs, (std::vector<double>{1, 2, 3}));
    row.dlvs.clear();
    // The upper bound in the message is the element count minus one, so an empty list reads [0 ..
    // -1] and even index 0 is refused.
    EXPECT_EQ(dlvs.set(row, 0, 9.0), "set dlvs: index 0 is out [0 .. -1]");
    // Reading is more lenient than writing: an index outside the list gives the default of the
    // element type, 0.0 for numbers and the empty text for strings, with no error.
    EXPECT_EQ(t.field("unitPrices")->get(row, 7), FieldValue(0.0));
    EXPECT_EQ(t.field("analyticsIds")->get(row, 7), FieldValue(std::string()));
    // A newly built row holds no comment and no dates: shown as the empty text.
    DocRow fresh;
    for (const char* f : {"comment", "date", "deliveryDate"}) {
        EXPECT_EQ(t.field(f)->get(fresh, std::nullopt), FieldValue()) << f;
        // The format l=3 asks for a width of three, so an absent value comes out as three blanks
        // and not as an empty string.
        EXPECT_EQ(t.field(f)->toText(fresh, std::nullopt, "l=3"), "   ") << f;
    }
}

TEST_F(DocRowTablesTest, DocRowLabelsPerLanguage) {
    DicDocRow english;
    EXPECT_EQ(english.field("batchSerialNumber")->label, "Batch/Serial ID");
    // The empty descriptions are expected values, not gaps in the test. A text can exist in one
    // language alone: discountPcs has a description in French but none in English or Dutch.
    EXPECT_EQ(english.field("discountPc")->label, "%");
    EXPECT_EQ(english.field("discountPc")->description, "");
    EXPECT_EQ(english.field("discountPcs")->description, "");
    EXPECT_EQ(english.field("itemId")->family, "Item");
    EXPECT_EQ(english.field("compositionLevel")->family, "Compound item");
    EXPECT_EQ(english.field("analyticsIds")->legacyFieldName, "LINE_ANA#");

    // The labels stay in the language of the first construction; the table name follows.
    SessionService::setLanguage("F");
    // Built in French without clearing the caches, so it shows both behaviours side by side: a
    // French table name over English field labels.
    DicDocRow later;
    EXPECT_EQ(later.displayName, "Lignes des documents");
    EXPECT_EQ(later.field("itemId")->label, "Item");

    rebuildIn("F");
    DicDocRow french;
    EXPECT_EQ(french.field("batchSerialNumber")->label, "N° de lot/série");
    EXPECT_EQ(french.field("discountPc")->label, "%");
    EXPECT_EQ(french.field("discountPcs")->description, "% remise");
    EXPECT_EQ(french.field("docRowId2")->description, "BCC->OFF, NEC->BCC, BLF->BCF");
    EXPECT_EQ(french.field("itemId")->family, "Item");

    // The caches hold French labels at this point, so they must be emptied again before the Dutch
    // texts can be seen.
    rebuildIn("N");
    DicDocRow dutch;
    EXPECT_EQ(dutch.field("discountPc")->description, "% Korting");
    EXPECT_EQ(dutch.field("discountPcs")->description, "");
    EXPECT_EQ(dutch.field("amount")->label, "Bedrag BTW excl.");
}

// --- Document payments ---

TEST_F(DocRowTablesTest, DocPaymentFields) {
    DicDocPayment t;
    EXPECT_EQ(names(t), (std::vector<std::string>{"docPaymentId", "doc_id", "journalId", "number", "journalId2",
                                                  "number2", "operationPos", "paymentModeCode", "paymentId", "amount",
                                                  "discount", "comment", "account", "description", "currencyCode",
                                                  "currencyRate", "currencyAmount", "reference",
                                                  "isDeletedWithDoc"}));
    EXPECT_EQ(keys(t), std::vector<std::string>{"docPaymentId"});
    EXPECT_EQ(listColumns(t), (std::vector<std::string>{"docPaymentId", "journalId", "number", "operationPos",
                                                        "paymentModeCode", "amount"}));
    EXPECT_EQ(locals(t), (std::vector<std::string>{"doc_id", "isDeletedWithDoc"}));
    // The server names that do not follow the field names.
    EXPECT_EQ(t.field("comment")->apiName, "note");
    // The names cross over: the field comment travels as note, while the server's comment is the
    // field reference. Matching the two sides by equal names would put the text in the wrong
    // field.
    EXPECT_EQ(t.field("reference")->apiName, "comment");
    // The lookup by server name ignores case: COMMENT finds the field whose server name is
    // comment.
    EXPECT_EQ(t.getDicFieldByApiName("COMMENT")->name, "reference");
    EXPECT_EQ(t.getDicFieldByApiName("type")->name, "paymentModeCode");
    EXPECT_EQ(t.getDicFieldByApiName("lib")->name, "description");
    // No map at all, which differs from a map that is present but empty, as the journal type has
    // before the folder is open.
    EXPECT_FALSE(t.field("operationPos")->map.has_value());
    EXPECT_EQ(t.field("currencyRate")->decimals, 9);

    SqliteService::setDbReady(true);
    EXPECT_EQ(DicDocPayment().fields().size(), 19u);  // no computed field

    rebuildIn("N");
    DicDocPayment dutch;
    EXPECT_EQ(dutch.field("account")->label, "Algemeene rekening");
    // This description is expected in English although the labels are Dutch, so a text may stay
    // untranslated next to translated ones.
    EXPECT_EQ(dutch.field("reference")->description, "Reference for payment (Nr of cheque, ...)");
}

// --- Journals ---

TEST_F(DocRowTablesTest, JournalFieldsAndSections) {
    DicJournal t;
    // An assertion that stops the test, because the next lines index fields 0 and 55 directly and
    // would read out of range on a shorter list.
    ASSERT_EQ(t.fields().size(), 56u);
    EXPECT_EQ(t.fields()[0].name, "journalId");
    EXPECT_EQ(t.fields()[55].name, "structuredCommunicationPrefix");
    EXPECT_EQ(keys(t), std::vector<std::string>{"journalId"});
    EXPECT_EQ(listColumns(t), (std::vector<std::string>{"journalId", "type", "name", "warehouseCode"}));
    EXPECT_TRUE(locals(t).empty());
    EXPECT_EQ(t.field("isHidden")->apiName, "s_deleted");

    // Field name -> family / sub-family, one per section.
    const std::vector<std::tuple<const char*, const char*, const char*>> sections = {
        {"displayOrder", "", ""},
        {"backColor", "Options", ""},
        {"isNoUpdateBackorders", "Linked journals", ""},
        {"journalIdCreditNote", "Linked journals", "Journal"},
        {"isNoInputThirdParty", "Input", ""},
        {"counterSaleThirdPartyId", "Point of sale", ""},
        {"depositMinPc", "Point of sale", "Payment"},
        {"posIncomeAccountCode", "Point of sale", "Booking"},
        {"isIntrastatDelivery", "Intrastat", ""},
        {"isWarnNegStockWithSuppOrders", "Stock", ""},
        {"layoutSendAttachments", "Layout", ""},
        {"structuredCommunicationPrefix", "Book", ""},
    };
    // One field stands for each section. The empty string is a real expectation: displayOrder
    // belongs to no family, and backColor has a family but no sub-family.
    for (auto [name, family, sub] : sections) {
        EXPECT_EQ(t.field(name)->family, family) << name;
        EXPECT_EQ(t.field(name)->subFamily, sub) << name;
    }

    // Tests whether a map is present, not whether it has entries. The type field is therefore
    // listed although its map is still empty at this stage.
    std::vector<std::string> mapped;
    for (const DicField& f : t.fields())
        if (f.map) mapped.push_back(f.name);
    EXPECT_EQ(mapped, (std::vector<std::string>{"type", "warnNegativeStockSettings", "warnNegativeStockType"}));
    const DicValueMap& warn = *t.field("warnNegativeStockType")->map;
    // The entries are then read by position, so the size is checked first and ends the test if it
    // is wrong. Position and code agree in the entries checked: entry 2 has the code "2".
    ASSERT_EQ(warn.size(), 4u);
    EXPECT_EQ(warn[0], (std::pair<std::string, std::string>{"0", ""}));
    EXPECT_EQ(warn[2], (std::pair<std::string, std::string>{"2", "All available warehouses"}));
    EXPECT_EQ((*t.field("warnNegativeStockSettings")->map)[3].second, "No warning for this journal");
}

TEST_F(DocRowTablesTest, JournalTypesAreTakenOnceTheFolderIsOpen) {
    // The map is there but empty until the database is ready. Code that reads the journal types
    // must therefore use a table constructed after that.
    EXPECT_TRUE(DicJournal().field("type")->map->empty());
    SqliteService::setDbReady(true);
    DicJournal t;
    const DicValueMap& types = *t.field("type")->map;
    // Ends the test on a wrong count, since front() and back() on an empty map would be undefined
    // behaviour.
    ASSERT_EQ(types.size(), 17u);  // a cloud folder with the options off
    EXPECT_EQ(types.front().first, "CA");
    EXPECT_EQ(types.back().first, "SG");
    EXPECT_EQ(t.field("maxQty")->length, FieldSize::getLength("QTY"));
    EXPECT_EQ(t.field("maxQty")->decimals, 3);
    EXPECT_EQ(t.field("cashdrawStartingCash")->decimals, 2);
}

TEST_F(DocRowTablesTest, JournalLayoutLists) {
    DicJournal t;
    Journal j;
    // Without counts, resize falls back on the configured ones. The names then follow the number
    // of languages and the layout lists the number of layouts, each filled with the default of its
    // type: empty text, 0 or false.
    EXPECT_EQ(t.resize(j), "");  // the configured counts: 2 languages, 3 layouts
    EXPECT_EQ(j.names, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(j.layoutConditions, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(j.layoutCopys, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(j.layoutSendAttachments, (std::vector<bool>{false, false, false}));

    const DicField& copies = *t.field("layoutCopys");
    EXPECT_EQ(copies.set(j, 3, int64_t{2}), "set layoutCopys: index 3 is out [0 .. 2]");
    EXPECT_EQ(copies.get(j, 3), FieldValue(int64_t{0}));
    // A value must already have the type of the element. The text "2" is not converted to a
    // number, and just below an integer 1 is not taken as true.
    EXPECT_NE(copies.set(j, 0, std::string("2")), "");
    EXPECT_NE(t.field("layoutSendAttachments")->set(j, 0, int64_t{1}), "");
    // The names refuse an absent value, while the layout memos accept one and store the empty
    // text.
    EXPECT_NE(t.field("names")->set(j, 0, FieldValue()), "");
    EXPECT_EQ(j.layoutCopys, (std::vector<int64_t>{0, 0, 0}));

    // The layout memos take an absent value, kept as the empty text.
    const DicField& conditions = *t.field("layoutConditions");
    j.layoutConditions[1] = "D.total > 0";
    EXPECT_EQ(conditions.set(j, 1, FieldValue()), "");
    EXPECT_EQ(j.layoutConditions[1], "");
    // Accepting an absent value does not lift the range check: with three layouts, index 3 is
    // still refused.
    EXPECT_EQ(conditions.set(j, 3, FieldValue()), "set layoutConditions: index 3 is out [0 .. 2]");
    EXPECT_EQ(conditions.get(j, 3), FieldValue(std::string()));
    EXPECT_EQ(t.field("layoutPostPrints")->set(j, 0, std::string("x")), "");
    EXPECT_EQ(j.layoutPostPrints[0], "x");

    j.layoutCopys = {1, 2, 3};
    // Only the layout dimension is given, so 1 2 3 is cut to 1 and the first post-print text is
    // kept, while the names still have their two elements.
    EXPECT_EQ(t.resize(j, {{"LAYOUT", 1}}), "");
    EXPECT_EQ(j.layoutCopys, std::vector<int64_t>{1});
    EXPECT_EQ(j.layoutPostPrints, std::vector<std::string>{"x"});
    EXPECT_EQ(j.names.size(), 2u);
}

TEST_F(DocRowTablesTest, JournalLabelsPerLanguage) {
    DicJournal english;
    // In English these two fields have no label and carry their text in the description. French
    // fills the labels, yet bookingCompany keeps its English description there.
    EXPECT_EQ(english.field("bookingJournal")->label, "");
    EXPECT_EQ(english.field("bookingCompany")->label, "");
    EXPECT_EQ(english.field("bookingJournal")->description, "Accounting journal");
    EXPECT_EQ(english.field("bookingCompany")->description, "Company");
    EXPECT_EQ(english.field("isNotAskPayment")->description, "");
    EXPECT_EQ(english.field("isTodaysDate")->description, "");

    rebuildIn("F");
    DicJournal french;
    EXPECT_EQ(french.field("bookingJournal")->label, "Journal comptabilité");
    EXPECT_EQ(french.field("bookingCompany")->label, "Société comptabilité");
    EXPECT_EQ(french.field("bookingCompany")->description, "Company");
    EXPECT_EQ(french.field("isNotAskPayment")->description,
              "Ne pas proposer la saisie d'un paiement lors de la sauvegarde");
    // The two hints exist in different languages: isNotAskPayment has a text in French but not in
    // English or Dutch, and isTodaysDate has one in Dutch but not in English or French.
    EXPECT_EQ(french.field("isTodaysDate")->description, "");
    EXPECT_EQ(french.field("warnNegativeStockType")->description, "Alerte sur les dépôts de type ...");
    EXPECT_EQ(french.field("journalIdOrder")->subFamily, "Journal");

    rebuildIn("N");
    DicJournal dutch;
    EXPECT_EQ(dutch.field("isNotAskPayment")->description, "");
    EXPECT_EQ(dutch.field("isTodaysDate")->description, "Gebruik de datum van vandaag voor de nieuwe documenten");
    EXPECT_EQ(dutch.field("layoutPostPrints")->label, "Commando's na lay-out #");
    EXPECT_EQ(dutch.field("layouts")->family, "Layout");
}

// --- Back-office payments, loyalty cards, purchase vouchers ---

TEST_F(DocRowTablesTest, PaymentLoyaltyAndVoucherFields) {
    DicPayment payment;
    // Payments declare no key field, so code that identifies a record by its keys gets an empty
    // list for this table.
    EXPECT_TRUE(keys(payment).empty());
    EXPECT_EQ(listColumns(payment), (std::vector<std::string>{"paymentId", "date", "paymentModeCode", "amount"}));
    EXPECT_EQ(payment.field("date")->label, "date");
    EXPECT_EQ(payment.field("comment")->apiName, "memo");
    Payment p;
    EXPECT_EQ(payment.field("date")->get(p, std::nullopt), FieldValue());
    // With an empty format there is no width to fill, so the absent date gives an empty string and
    // no blanks.
    EXPECT_EQ(payment.field("date")->toText(p, std::nullopt, ""), "");

    DicLoyalty loyalty;
    EXPECT_EQ(keys(loyalty), (std::vector<std::string>{"journalId", "number"}));
    EXPECT_EQ(listColumns(loyalty),
              (std::vector<std::string>{"journalId", "number", "thirdPartyId", "amount", "isOpen"}));
    // The amount is the fourth column although its order is 5. The list above proves only the
    // sequence, so the number itself is checked here.
    EXPECT_EQ(loyalty.field("amount")->order, 5);
    EXPECT_EQ(loyalty.field("date")->label, "Date");
    EXPECT_EQ(loyalty.field("date")->type, "T");
    EXPECT_EQ(loyalty.field("loyaltyDiscountPc")->legacyFieldName, "DISCOUNT");
    Loyalty l;
    l.number = 7;
    // Both values have the wrong type, an integer for a flag and a text for a number. The calls
    // return a message and leave the record as it was: isOpen false and number 7.
    EXPECT_NE(loyalty.field("isOpen")->set(l, std::nullopt, int64_t{1}), "");
    EXPECT_NE(loyalty.field("number")->set(l, std::nullopt, std::string("8")), "");
    EXPECT_FALSE(l.isOpen);
    EXPECT_EQ(l.number, 7);
    EXPECT_EQ(loyalty.field("isOpen")->set(l, std::nullopt, true), "");
    EXPECT_TRUE(l.isOpen);

    DicPurchaseVoucher voucher;
    EXPECT_EQ(keys(voucher), std::vector<std::string>{"purchaseVoucherId"});
    // No voucher field has a positive order, so the table offers no list columns at all.
    EXPECT_TRUE(listColumns(voucher).empty());
    EXPECT_EQ(voucher.field("amount")->legacyFieldName, "PRICE");
    // Cut texts kept as they are.
    EXPECT_EQ(StringTools::length(voucher.field("docRowIdOut")->description), 60);
    EXPECT_EQ(StringTools::length(voucher.field("docRowIdIn")->description), 59);
    // The two blanks after "code" are part of the stored text and must stay in the expected
    // string.
    EXPECT_EQ(voucher.field("purchaseVoucherId")->description, "Internal Identification code  of a purchase voucher");

    SqliteService::setDbReady(true);
    DicLoyalty ready;
    EXPECT_EQ(ready.field("loyaltyDiscountPc")->length, FieldSize::getLength("DISCOUNT"));
    EXPECT_EQ(ready.field("loyaltyDiscountPc")->decimals, 2);  // "F": never the user decimals
    // The length comes from the folder size PRICE, the same name as the field's legacy name, and
    // not from its current name amount.
    EXPECT_EQ(DicPurchaseVoucher().field("amount")->length, FieldSize::getLength("PRICE"));
}

TEST_F(DocRowTablesTest, PaymentLoyaltyAndVoucherLabelsPerLanguage) {
    rebuildIn("F");
    // Constructed only for its effect: it fills the caches with French labels, which the table
    // built after the switch to English then still shows.
    DicPayment first;
    SessionService::setLanguage("E");
    DicPayment later;
    EXPECT_EQ(later.displayName, "Payments (back-office)");
    EXPECT_EQ(later.field("paymentId")->label, "Référence (numéro d'extrait)");

    // Clears the French payment labels and moves to Dutch. The expectations that follow mix
    // languages, since several voucher and loyalty descriptions have their text in English only at
    // this point.
    rebuildIn("N");
    DicPurchaseVoucher voucher;
    EXPECT_EQ(voucher.field("purchaseVoucherId")->label, "ID");
    EXPECT_EQ(voucher.field("thirdPartyIdBeneficiary")->description,
              "Internal customer code of the purchase voucher beneficiary");
    EXPECT_EQ(voucher.field("docRowIdOut")->description,
              "Internal Identification code of the document line (voucher g");
    EXPECT_EQ(voucher.field("validUntil")->description, "Limit valid date");
    DicLoyalty loyalty;
    EXPECT_EQ(loyalty.field("isOpen")->description, "Regel van de nog niet volle klantenkaart (waar of vals)");
    EXPECT_EQ(loyalty.field("amount")->description, "Amount of the sale");
    EXPECT_EQ(loyalty.field("number2")->label, "Gekoppeld nummer");
}

}  // namespace
}  // namespace neska::test
