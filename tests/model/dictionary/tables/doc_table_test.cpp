/*
 * Checks the field list of the document table, its value maps and labels, and the computed fields
 * of documents and rows, by comparing what field objects return for records filled in by hand. A
 * test finds a field by name, then reads the raw value with get and the printed form with toText,
 * and the two often differ. Much of the state is static and shared between tests: the cached field
 * list, the session's language and folder access, the database flag and the lookup hooks. Order
 * therefore matters: the database must be marked ready before a DicDoc is built for its computed
 * fields to exist, and a new language or folder reaches the labels and maps after clearFieldCaches
 * and a new construction.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "logic/services/field_size.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/dictionary/computed_fields.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/attachment.h"
#include "model/om_api/color.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "model/om_api/size_grid.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Each test starts with no field maps, no open database or folder, English labels and no lookups.
class DocTableTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the home exists before the
    // state object is made and is still there when that object is destroyed.
    SandboxHome home_;
    FolderState state_;

    // The computed fields find only what a test gives them; the state puts the installed ones back.
    void SetUp() override {
        DocLookups::paymentsOfDoc = nullptr;
        // Many tests install lambdas that capture their own locals by reference. Such a hook must
        // not be called after its test has ended, so a new test starts from null hooks and sets
        // what it needs.
        ComputedFieldLookups::paymentModeName = nullptr;
        ComputedFieldLookups::currencySymbol = nullptr;
        ComputedFieldLookups::lookupTableId = nullptr;
        ComputedFieldLookups::lookupCode = nullptr;
        ComputedFieldLookups::totalQty = nullptr;
        ComputedFieldLookups::rowQtyDecimals = nullptr;
        ComputedFieldLookups::rowUnitName = nullptr;
        ComputedFieldLookups::itemById = nullptr;
        ComputedFieldLookups::sizeGridById = nullptr;
        ComputedFieldLookups::colorById = nullptr;
        ComputedFieldLookups::itemPicture = nullptr;
    }

    // Hands the session an access record and opens no SQLite file. Tests that save settings call
    // SqliteService::open themselves.
    static void openFolder(const std::string& dbType, const std::string& dbName = "ACME") {
        CloudDbAccess access;
        access.dbType = dbType;
        access.dbName = dbName;
        SessionService::setCloudDbAccess(access);
    }

    // The field must exist: field() returns null for an unknown name and the result is
    // dereferenced at once. The nullopt index asks for the field as a whole, not one position of a
    // list.
    static std::string text(const DicTable& t, const char* field, const BaseConvert& r, std::string_view format = "") {
        return t.field(field)->toText(r, std::nullopt, format);
    }
};

// Keeps the order of fields(), so a comparison with the lists below checks positions as well as
// presence.
std::vector<std::string> fieldNames(const DicTable& t) {
    std::vector<std::string> names;
    for (const DicField& f : t.fields()) names.push_back(f.name);
    return names;
}

// 62 names in the order of the table. A field that is added or moved has to be changed here too,
// and the total of 70 checked further down counts these plus the 8 computed ones.
const std::vector<std::string> kStoredFields = {
    "docId", "journalId", "number", "journalType", "date", "currencyCode", "currencyRate", "agentCode",
    "analyticsIds", "comment", "yourReference", "timeCreation", "globalDiscountPc", "paymentTerm", "dueDate",
    "subscriptionFrequency", "subscriptionCount", "subscriptionInitialIndex", "status", "emailDate", "emailAddress",
    "isClosed", "isToSendToPeppol", "dateSentToPeppol", "isSelected", "peppolTechnicalStatus",
    "peppolBusinessStatus", "thirdPartyId", "thirdPartyCode", "thirdPartyName", "linkedThirdPartyId",
    "deliveryContactId", "invoiceContactId", "deliveryDateFrom", "deliveryDateTo", "deliveryModeCode",
    "totalBaseAmounts", "totalVatCodes", "totalVatPcs", "totalVatAmounts", "amountToPay", "amountPaid",
    "amountUnpaidDiscounted", "depositBalance", "depositTotal", "depositDeliverysJson", "isNew", "isEditing",
    "updateType", "bookingNumber", "posOperation", "structuredCommunication", "actionFolderId", "journalId2",
    "number2", "reminderNote", "reminderLevel", "purchaseVoucherId", "journalId3", "number3",
    "earlyPaymentDiscountPc", "earlyPaymentDiscountAmount"};

// Kept apart from the stored names because these are appended behind them, in this order, once the
// database is ready.
const std::vector<std::string> kComputedFields = {"month",     "year",     "payments",        "€",
                                                  "agentName", "totalQty", "totalBaseAmount", "totalVatAmount"};

TEST_F(DocTableTest, TableValuesKeyOrdersAndLocalFields) {
    DicDoc t;
    EXPECT_EQ(t.apiName, "dochead");
    EXPECT_EQ(t.tableGroup, TableGroup::document);
    EXPECT_EQ(t.displayName, "Documents");
    EXPECT_EQ(t.getSingular(), "the document");
    EXPECT_EQ(t.getPlural(), "documents");

    std::vector<std::string> keys, listed, local, lists;
    size_t withServerName = 0;
    // One pass sorts the names by property, so the lists compared afterwards also prove that no
    // other field has that property.
    for (const DicField& f : t.fields()) {
        if (f.isKey) keys.push_back(f.name);
        // An order of 0 means the field is not listed. Positive orders must run 1, 2, 3 in table
        // order: when "number" is reached two names are held, so its order has to be 3. A gap or a
        // swap ends the test here.
        if (f.order > 0) {
            ASSERT_EQ(f.order, static_cast<int>(listed.size()) + 1) << f.name;
            listed.push_back(f.name);
        }
        if (f.isLocal) local.push_back(f.name);
        // Joins the name with the key of its repeat count. Lists with the same key, such as the
        // four VAT ones, are resized together.
        if (f.isList()) lists.push_back(f.name + ":" + f.repeatCountKey);
        if (!f.apiName.empty()) ++withServerName;
        EXPECT_TRUE(f.useKey.empty()) << f.name;
    }
    EXPECT_EQ(keys, std::vector<std::string>{"docId"});
    EXPECT_EQ(listed, (std::vector<std::string>{"docId", "journalId", "number", "journalType", "date",
                                                "thirdPartyCode", "amountToPay"}));
    EXPECT_EQ(local, (std::vector<std::string>{"isToSendToPeppol", "dateSentToPeppol", "isSelected",
                                               "peppolTechnicalStatus", "peppolBusinessStatus", "isNew", "isEditing",
                                               "updateType"}));
    EXPECT_EQ(t.field("updateType")->apiName, "updatetype");
    // 62 fields less the 8 local ones leave 54; updateType, which is local but has a server name
    // as checked just above, accounts for one more.
    EXPECT_EQ(withServerName, 55u);
    EXPECT_EQ(lists, (std::vector<std::string>{"analyticsIds:DOC_ANA", "totalBaseAmounts:VAT", "totalVatCodes:VAT",
                                               "totalVatPcs:VAT", "totalVatAmounts:VAT"}));

    // These pairs look alike but carry different settings, so copying the definition of one to the
    // other would fail here.
    EXPECT_EQ(t.field("number")->lookup, "");
    EXPECT_EQ(t.field("number2")->lookup, "Doc");
    EXPECT_EQ(t.field("invoiceContactId")->lookup, "");
    EXPECT_EQ(t.field("deliveryContactId")->lookup, "Contact");
    EXPECT_EQ(t.field("paymentTerm")->family, "Header");
    EXPECT_EQ(t.field("paymentTerm")->subFamily, "Payment");
    EXPECT_EQ(t.field("earlyPaymentDiscountPc")->family, "Payment");
    EXPECT_EQ(t.field("earlyPaymentDiscountPc")->subFamily, "Paydisc");
    // Searches by the server's name, which for this field has nothing in common with its name in
    // the table.
    EXPECT_EQ(t.getDicFieldByApiName("THIRDGROUP")->name, "thirdPartyCode");
}

// Follows one shared list through three constructions: before the database is ready, the first one
// after that, and a later one that must change nothing.
TEST_F(DocTableTest, SizesAndComputedFieldsWaitForTheDatabase) {
    DicDoc early;
    EXPECT_FALSE(early.fieldsReady());
    EXPECT_EQ(fieldNames(early), kStoredFields);
    EXPECT_EQ(early.field("yourReference")->length, 20);
    EXPECT_EQ(early.field("thirdPartyName")->length, 40);
    EXPECT_EQ(early.field("earlyPaymentDiscountPc")->length, 4);
    EXPECT_EQ(early.field("month"), nullptr);

    // A width that the folder's sizes must replace at the first construction once it is open.
    const_cast<DicField*>(early.field("yourReference"))->length = 3;
    SqliteService::setDbReady(true);
    DicDoc ready;
    EXPECT_TRUE(ready.fieldsReady());
    // The same address shows that the list belongs to the cache and not to the DicDoc, so the
    // older table sees the appended fields as well.
    EXPECT_EQ(&ready.fields(), &early.fields());
    std::vector<std::string> all = kStoredFields;
    all.insert(all.end(), kComputedFields.begin(), kComputedFields.end());
    EXPECT_EQ(fieldNames(ready), all);
    // Lengths are taken from FieldSize by the legacy name. Fields without such a name have no size
    // to compare and are skipped.
    for (const DicField& f : ready.fields()) {
        if (f.legacyFieldName.empty()) continue;
        EXPECT_EQ(f.length, FieldSize::getLength(f.legacyFieldName)) << f.name;
    }
    EXPECT_EQ(ready.field("yourReference")->length, 20);
    EXPECT_EQ(ready.field("earlyPaymentDiscountPc")->decimals, 1);  // type F keeps its decimals

    for (const std::string& name : kComputedFields) {
        const DicField& f = *ready.field(name);
        EXPECT_TRUE(f.isComputed()) << name;
        // A computed field must carry no server name, lookup, list position, value map or resize
        // function, since there is no stored value behind it for these to act on.
        EXPECT_TRUE(f.apiName.empty() && f.lookup.empty() && f.order == 0 && !f.isKey && !f.isLocal && !f.map &&
                    !f.resize)
            << name;
    }
    EXPECT_EQ(ready.field("month")->label, "Month");
    EXPECT_EQ(ready.field("totalQty")->type, "F");
    EXPECT_EQ(ready.field("totalQty")->length, 12);

    DicDoc third;
    // 62 stored and 8 computed. If the computed fields were appended at every construction, this
    // would be 78.
    EXPECT_EQ(third.fields().size(), 70u);
    EXPECT_EQ(fieldNames(third), all);
}

TEST_F(DocTableTest, ValueMapsFollowTheFolderWhenTheMapIsBuilt) {
    // Built before any folder database is open: no journal types, for the rest of the run.
    DicDoc closed;
    // The map is present but empty, which differs from a field with no map at all. The check for a
    // value must come first, as the next line dereferences the optional.
    ASSERT_TRUE(closed.field("journalType")->map.has_value());
    EXPECT_TRUE(closed.field("journalType")->map->empty());
    SqliteService::setDbReady(true);
    // Marking the database ready adds the computed fields but does not rebuild a map that was
    // already made, so the list of types is still empty.
    EXPECT_TRUE(DicDoc().field("journalType")->map->empty());

    // Copies the codes out in map order, so the result stays valid when a temporary DicDoc is
    // passed in.
    const auto codes = [](const DicDoc& t) {
        std::vector<std::string> out;
        for (const auto& [code, label] : *t.field("journalType")->map) out.push_back(code);
        return out;
    };
    // The access has to be set before the next DicDoc is built, because the map is filled from the
    // session at that moment. Clearing the cache is what makes that construction build it again.
    openFolder("local-only");
    DicTable::clearFieldCaches();
    EXPECT_EQ(codes(DicDoc()), (std::vector<std::string>{"CI", "CC", "SI", "SC", "SP"}));

    openFolder("logistics");
    DicTable::clearFieldCaches();
    DicDoc cloud;
    const auto cloudCodes = codes(cloud);
    // Stops no test by itself, but front and back below rely on the list being filled.
    EXPECT_EQ(cloudCodes.size(), 17u);  // options "ORDER", "STOCK" and "PROD" are off
    EXPECT_EQ(cloudCodes.front(), "CA");
    EXPECT_EQ(cloudCodes.back(), "SG");
    EXPECT_EQ(cloud.field("journalType")->map->front().second, "customer price request");

    const DicValueMap& pos = *cloud.field("posOperation")->map;
    // ASSERT and not EXPECT: front() and back() on an empty map would be undefined, so a wrong
    // size must end the test.
    ASSERT_EQ(pos.size(), 10u);
    EXPECT_EQ(pos.front(), (std::pair<std::string, std::string>{"", "Sale"}));
    EXPECT_EQ(pos.back().first, "PC");

    // The statuses are kept as positions in their maps.
    const DicValueMap& technical = *cloud.field("peppolTechnicalStatus")->map;
    const DicValueMap& business = *cloud.field("peppolBusinessStatus")->map;
    // The highest positions read below are 10 and 8, so both sizes are settled first. Inserting a
    // code in the middle would shift the meaning of positions already kept in records.
    ASSERT_EQ(technical.size(), 11u);
    ASSERT_EQ(business.size(), 9u);
    EXPECT_EQ(technical[0], (std::pair<std::string, std::string>{"", "The document has not been sent yet."}));
    EXPECT_EQ(technical[1].first, "unknown");
    EXPECT_EQ(technical[10].first, "not-registered");
    EXPECT_EQ(business[8].first, "paid");
    EXPECT_EQ(business[0].second, "The business status is not defined.");
}

// Two kinds of text are told apart here: the table's display name follows the language at every
// construction, while field labels stay as they were when the cached list was built.
TEST_F(DocTableTest, LabelsInTheLanguageOfTheFirstConstruction) {
    SessionService::setLanguage("F");
    DicTable::clearFieldCaches();
    DicDoc french;
    EXPECT_EQ(french.displayName, "Documents");
    EXPECT_EQ(french.field("number")->label, "Numéro");
    EXPECT_EQ(french.field("bookingNumber")->label, "N° laison à la comptabilité");
    EXPECT_EQ(french.field("emailDate")->description, "Date d'envoi par email");
    EXPECT_EQ(french.field("journalId2")->description, "OFF->BCC, BCF->BCC, NEC->FAC, FAC->NC");
    // Expected in English although the session is French. The Dutch descriptions at the end of
    // this test are expected empty instead, so a missing text does not show up the same way in
    // every case.
    EXPECT_EQ(french.field("subscriptionInitialIndex")->description,
              "In the subscription journal = initial index, in the generated document = index of the day");
    EXPECT_EQ(french.field("docId")->label, "ID");

    SessionService::setLanguage("N");
    // No cache was cleared since the switch to Dutch, hence a Dutch display name next to a French
    // field label.
    DicDoc stillFrench;
    EXPECT_EQ(stillFrench.displayName, "Documenten");
    EXPECT_EQ(stillFrench.field("number")->label, "Numéro");

    DicTable::clearFieldCaches();
    DicDoc dutch;
    EXPECT_EQ(dutch.field("agentCode")->label, "Vertegenw.");
    EXPECT_EQ(dutch.field("emailDate")->description, "");
    EXPECT_EQ(dutch.field("journalId2")->description, "");
}

TEST_F(DocTableTest, ListFieldsUseTheStandardAccessors) {
    DicDoc t;
    Doc d;
    d.totalVatAmounts = {21.0, 6.0, 0.0};
    const DicField& amounts = *t.field("totalVatAmounts");
    EXPECT_EQ(amounts.count(d), 3);
    // A field that is not a list counts 0, not 1.
    EXPECT_EQ(t.field("amountToPay")->count(d), 0);
    // set reports a refusal as text and returns an empty string on success. Three values give the
    // range 0 to 2, so index 3 is just past the end.
    EXPECT_EQ(amounts.set(d, 3, 1.0), "set totalVatAmounts: index 3 is out [0 .. 2]");
    EXPECT_EQ(amounts.set(d, std::nullopt, 1.0), "set totalVatAmounts: index null is out [0 .. 2]");
    // An empty list has no valid index at all, which the message shows as an upper bound of -1.
    EXPECT_EQ(t.field("analyticsIds")->set(d, 0, std::string("A")), "set analyticsIds: index 0 is out [0 .. -1]");
    // Reading outside the list is not an error: it gives the zero value of the element type, 0.0
    // for amounts and an empty string for codes.
    EXPECT_EQ(t.field("totalBaseAmounts")->get(d, 5), FieldValue(0.0));
    EXPECT_EQ(t.field("totalVatCodes")->get(d, 0), FieldValue(std::string()));

    d.totalVatCodes = {"21", "6", "0", "12"};
    // Counts passed in replace the configured ones. With VAT at 2 the four codes are cut to the
    // first two, the empty percentages grow to two zeros, and the single analytics level gets an
    // empty string.
    EXPECT_EQ(t.resize(d, {{"VAT", 2}, {"DOC_ANA", 1}}), "");
    EXPECT_EQ(d.totalVatCodes, (std::vector<std::string>{"21", "6"}));
    EXPECT_EQ(d.totalVatPcs, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(d.analyticsIds, std::vector<std::string>{""});
    EXPECT_EQ(t.resize(d), "");  // the configured counts: 3 VAT positions, no analytics level
    // Went from three amounts to two in the first resize and back to three in the second.
    EXPECT_EQ(d.totalVatAmounts.size(), 3u);
    EXPECT_TRUE(d.analyticsIds.empty());

    EXPECT_EQ(text(t, "comment", d), "");
    // A missing date still fills the width asked for, so columns stay aligned in a printout.
    EXPECT_EQ(text(t, "dueDate", d, "l=4"), "    ");
}

// --- Computed fields of documents ---

TEST_F(DocTableTest, DocumentMonthYearAndTotals) {
    // Must precede the construction of the table: without it field("month") would be null and the
    // reads below would dereference it.
    SqliteService::setDbReady(true);
    DicDoc t;
    Doc d;
    d.date = DateTime::local(2024, 3, 5);
    d.totalVatAmounts = {21.0, 6.0, 0.0};
    d.totalBaseAmounts = {100.0, 0.005};
    // The raw value is the plain number 3, while the text is padded to two digits.
    EXPECT_EQ(t.field("month")->get(d, std::nullopt), FieldValue(int64_t{3}));
    EXPECT_EQ(text(t, "month", d), "03");
    EXPECT_EQ(t.field("year")->get(d, std::nullopt), FieldValue(int64_t{2024}));
    EXPECT_EQ(text(t, "year", d), "2024");
    EXPECT_EQ(text(t, "totalVatAmount", d), "27.00");
    EXPECT_EQ(t.field("totalBaseAmount")->get(d, std::nullopt), FieldValue(100.0 + 0.005));
    EXPECT_EQ(text(t, "totalBaseAmount", d), "100.00");  // 100.005 lies just below the half

    Doc empty;
    // A document without a date has month 0, and its text is two blanks instead of "00". The year
    // gives two blanks as well, not four.
    EXPECT_EQ(t.field("month")->get(empty, std::nullopt), FieldValue(int64_t{0}));
    EXPECT_EQ(text(t, "month", empty), "  ");
    EXPECT_EQ(text(t, "year", empty), "  ");
    EXPECT_EQ(text(t, "totalBaseAmount", empty), "0.00");
    EXPECT_EQ(text(t, "totalQty", empty), "");  // no row data access: nothing counted

    // Gives 12.5 for document 1 and a tiny amount for the others. 0.00001 rounds to zero at two
    // decimals, and a zero quantity prints as nothing, unlike the base amount, which prints
    // "0.00".
    ComputedFieldLookups::totalQty = [](const Doc& doc) { return doc.number == 1 ? 12.5 : 0.00001; };
    d.number = 1;
    EXPECT_EQ(t.field("totalQty")->get(d, std::nullopt), FieldValue(12.5));
    EXPECT_EQ(text(t, "totalQty", d), "12.50");
    EXPECT_EQ(text(t, "totalQty", empty), "");

    // Nothing is stored, compared or resized.
    Doc copy = d;
    // Setting a computed field reports no error and leaves the record as it was. The amounts are
    // compared with a copy because the empty message alone would not show that.
    EXPECT_EQ(t.field("totalVatAmount")->set(d, std::nullopt, 5.0), "");
    EXPECT_EQ(d.totalVatAmounts, copy.totalVatAmounts);
    EXPECT_TRUE(t.isSame(d, copy));
    EXPECT_EQ(t.field("month")->count(d), 0);

    // A record of another table is refused, never misread.
    DocRow row;
    EXPECT_THROW(t.field("month")->get(row, std::nullopt), DicTypeError);
    EXPECT_THROW(text(t, "payments", row), DicTypeError);
}

TEST_F(DocTableTest, DocumentPaymentsCurrencyAndAgent) {
    SqliteService::setDbReady(true);
    DicDoc t;
    Doc d;
    d.currencyCode = "USD";
    // The three cases of a payment line: a normal amount, a zero amount that must be left out of
    // the text, and a negative one. -2.125 is exact in binary, so it is a true half and shows that
    // halves round away from zero, to -2.13.
    std::vector<DocPayment> payments(3);
    payments[0].paymentModeCode = "CASH";
    payments[0].amount = 10.5;
    payments[1].paymentModeCode = "CARD";
    payments[1].amount = 0.0;
    payments[2].paymentModeCode = "BANK";
    payments[2].amount = -2.125;
    // The payments are placed on the record itself, so they can be printed while paymentsOfDoc is
    // still null.
    d.setDocPayments(payments);
    EXPECT_EQ(t.field("payments")->get(d, std::nullopt), FieldValue(std::string()));
    EXPECT_EQ(text(t, "payments", d), "CASH 10.50, BANK -2.13");
    // Knows one code and returns an empty name for the rest, in which case the code itself is
    // printed, as for BANK.
    ComputedFieldLookups::paymentModeName = [](const std::string& code) {
        return code == "CASH" ? std::string("Cash") : std::string();
    };
    EXPECT_EQ(text(t, "payments", d), "Cash 10.50, BANK -2.13");

    // A failing store is logged and shows nothing, never breaks the printout.
    Doc stored;
    stored.id = 7;
    DocLookups::paymentsOfDoc = [](const Doc&) -> std::vector<DocPayment> { throw std::runtime_error("disk"); };
    EXPECT_EQ(text(t, "payments", stored), "");

    EXPECT_EQ(text(t, "€", d), "");
    std::vector<std::string> asked;
    // Records the codes it is asked for. The single entry expected below also shows that printing
    // the field asks once.
    ComputedFieldLookups::currencySymbol = [&asked](const std::string& code) {
        asked.push_back(code);
        return std::string("€");
    };
    EXPECT_EQ(text(t, "€", d), "€");
    EXPECT_EQ(asked, std::vector<std::string>{""});  // the base currency, not the document's

    // The values mimic a lookup record: the first is the code itself, the second the name to
    // print. A table id of 0 stands for a table that was not found.
    struct Case {
        const char* what;
        std::string agentCode;
        int64_t tableId;
        std::vector<std::string> values;  // empty: no such code
        std::string shown;
    };
    const Case cases[] = {
        {"no agent", "", 5, {"JD", "John Doe"}, ""},
        {"no table", "jdoe", 0, {"JD", "John Doe"}, "Jdoe"},
        {"no such code", "JDOE smith", 5, {}, "Jdoe smith"},
        {"named code", "JD", 5, {"JD", "John Doe"}, "John Doe"},
        {"empty name", "JD", 5, {"JD", ""}, "JD"},
        {"blank name", "JD", 5, {"JD", "   "}, "JD"},
        {"no second value", "JD", 5, {"JD"}, "JD"},
    };
    // When no record is found, the agent code is printed with its first letter as a capital and
    // the rest in lower case: "JDOE smith" becomes "Jdoe smith". When a record is found but its
    // name is missing or blank, the code is printed unchanged, so "JD" does not become "Jd". Both
    // hooks hold a reference to the current case and are replaced in each round.
    for (const Case& c : cases) {
        ComputedFieldLookups::lookupTableId = [&c](const std::string& table) {
            return table == "AGENT" ? c.tableId : 0;
        };
        ComputedFieldLookups::lookupCode = [&c](int64_t tableId, const std::string& code) {
            std::shared_ptr<const LookupCode> none;
            // The check for an empty list must come first, because front() on an empty vector is
            // undefined.
            if (c.values.empty() || tableId != c.tableId || code != c.values.front()) return none;
            auto found = std::make_shared<LookupCode>();
            found->valueAlphas = c.values;
            // Converted to a pointer to const because the lambda's return type is deduced, and
            // both returns must then have the same type.
            return std::shared_ptr<const LookupCode>(found);
        };
        d.agentCode = c.agentCode;
        EXPECT_EQ(text(t, "agentName", d), c.shown) << c.what;
    }
}

// --- Computed fields of document rows ---

class DocRowComputedTest : public DocTableTest {
protected:
    // Starts without fields. SetUp appends the computed ones, so the stored fields of a row cannot
    // be found in this map.
    DicFieldMap rowFields_{"DocRow", DocRow::recordSchema()};

    void SetUp() override {
        // This override hides the base version, so the lookups are cleared only if it is called
        // here.
        DocTableTest::SetUp();
        appendDocRowComputedFields(rowFields_);
    }
    std::string shown(const char* field, const BaseConvert& r, std::string_view format = "") const {
        return rowFields_.find(field)->toText(r, std::nullopt, format);
    }
};

TEST_F(DocRowComputedTest, FieldsInOrderWithTheirSlots) {
    std::vector<std::string> names;
    for (const DicField& f : rowFields_) names.push_back(f.name);
    // The order is part of the check, and the absence of stored names proves that the map holds
    // nothing but the appended fields.
    EXPECT_EQ(names, (std::vector<std::string>{"month", "year", "description", "qtyUnit", "qtysPerSize", "discount%",
                                               "colorName", "image"}));
    const DicField& image = *rowFields_.find("image");
    EXPECT_TRUE(image.isLocal);
    EXPECT_EQ(image.type, "C");
    EXPECT_EQ(image.length, 255);
    EXPECT_EQ(image.label, "Image");
    EXPECT_EQ(image.description, "Computed local image path from item picture");
    for (const DicField& f : rowFields_) {
        EXPECT_TRUE(f.isComputed()) << f.name;
        if (f.name != "image") {
            EXPECT_TRUE(f.description.empty() && !f.isLocal) << f.name;
        }
    }

    // Labels are fixed while the fields are appended, so a second map has to be built after the
    // language changes.
    SessionService::setLanguage("N");
    DicFieldMap dutch("DocRow", DocRow::recordSchema());
    appendDocRowComputedFields(dutch);
    EXPECT_EQ(dutch.find("image")->label, "Afbeelding");
    EXPECT_EQ(dutch.find("image")->description, "Berekend lokaal afbeeldingspad");

    DocRow r;
    r.date = DateTime::local(2023, 11, 30);
    EXPECT_EQ(rowFields_.find("month")->get(r, std::nullopt), FieldValue(int64_t{11}));
    EXPECT_EQ(shown("month", r), "11");
    EXPECT_EQ(shown("year", r), "2023");
    // A document also has a date, but a field of the row table must throw for it and not read it
    // as a row.
    EXPECT_THROW(shown("month", Doc()), DicTypeError);
}

TEST_F(DocRowComputedTest, DescriptionJoinsCodeNameAndComment) {
    DocRow r;
    EXPECT_EQ(shown("description", r), "");
    r.itemId = "SHIRT";
    // The size "*" is not printed: the code line stays "SHIRT", without a separator, whereas a
    // real size such as "M" is added after " / ".
    r.size = "*";
    EXPECT_EQ(shown("description", r), "SHIRT");
    r.colorId = "RED";
    r.size = "M";
    r.name = "Shirt";
    EXPECT_EQ(shown("description", r), "SHIRT / RED / M\nShirt");
    r.comment = "Cotton";
    EXPECT_EQ(shown("description", r), "SHIRT / RED / M\nShirt\nCotton");
    r.itemId.clear();
    r.colorId.clear();
    r.size.clear();
    r.name.clear();
    // With the code and the name gone, the comment starts the text, with no empty lines in front
    // of it.
    EXPECT_EQ(shown("description", r), "Cotton");
    EXPECT_EQ(rowFields_.find("description")->get(r, std::nullopt), FieldValue(std::string()));

    // The folder's layout settings leave parts out.
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    // The comment "Cotton" is still set, so the row has all three parts again. Before the folder
    // was opened all three were printed, so each part that disappears from here on is due to a
    // saved setting.
    r.itemId = "SHIRT";
    r.name = "Shirt";
    // save returns an error text, empty on success. A save that failed would make the next
    // comparison meaningless, so the test stops there.
    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", false), "");
    EXPECT_EQ(shown("description", r), "Shirt\nCotton");
    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_PRINT_ROW_COMMENT", false), "");
    EXPECT_EQ(shown("description", r), "Shirt");
    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_PRINT_ROW_NAME", false), "");
    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", true), "");
    EXPECT_EQ(shown("description", r), "SHIRT");
}

TEST_F(DocRowComputedTest, QuantityWithItsUnit) {
    DocRow r;
    r.qty = 2.5;
    r.unit = "KG";
    EXPECT_EQ(shown("qtyUnit", r), "2.5 ");  // no unit data access: no name, the held decimals
    ComputedFieldLookups::rowQtyDecimals = [](const DocRow& row) {
        return row.unit == "KG" ? 3 : row.unit == "L" ? 1 : 0;
    };
    ComputedFieldLookups::rowUnitName = [](const DocRow& row) { return row.unit == "KG" ? "kilo" : row.unit; };
    EXPECT_EQ(shown("qtyUnit", r), "2.500 kilo");
    // Never fewer decimals than the quantity holds; the unit's decimals at least.
    const std::vector<std::tuple<double, std::string, std::string>> cases = {
        {1.5, "PCS", "1.5 PCS"}, {2.0, "PCS", "2 PCS"},  {1.25, "L", "1.25 L"},
        {2.0, "L", "2.0 L"},     {1.125, "KG", "1.125 kilo"}, {0.1 + 0.2, "PCS", "0.3 PCS"},
    };
    // The larger of the two counts of decimals wins: 1.25 in L needs two although the unit asks
    // for one, and 2.0 in L is shown with one. 0.1 + 0.2 is not exactly 0.3 in binary, yet it
    // prints "0.3", so the tail of the floating-point sum is not counted as decimals.
    for (const auto& [qty, unit, text] : cases) {
        r.qty = qty;
        r.unit = unit;
        EXPECT_EQ(shown("qtyUnit", r), text);
    }
    r.qty = 0.0;
    // A zero quantity drops the unit name as well, not just the number.
    EXPECT_EQ(shown("qtyUnit", r), "");
}

// Inside a batch each unit (a row's own, else its item's) and each layout setting is read once; a
// read that fails is asked again; a change made after the batch is seen by the next one.
TEST_F(DocRowComputedTest, ABatchReadsEachUnitAndLayoutSettingOnce) {
    int decimalsRead = 0, namesRead = 0;
    std::string kiloName = "kilo";
    bool failing = false;
    ComputedFieldLookups::rowQtyDecimals = [&](const DocRow& row) {
        // Counted before the throw, so a failed read is included in the total checked at the end
        // of the second batch.
        ++decimalsRead;
        if (failing) throw std::runtime_error("the unit cannot be read");
        // The flour row has no unit of its own and is recognised by its item. It must be
        // remembered apart from the nail row, whose unit is empty too.
        return row.unit == "KG" || row.itemId == "FLOUR" ? 3 : 0;
    };
    ComputedFieldLookups::rowUnitName = [&](const DocRow& row) {
        ++namesRead;
        return row.unit == "KG" || row.itemId == "FLOUR" ? kiloName : std::string("pc");
    };
    DocRow kg, pieces, flour;
    kg.qty = pieces.qty = flour.qty = 2;
    kg.unit = "KG";
    pieces.itemId = "NAIL";
    flour.itemId = "FLOUR";
    {
        ComputedFieldBatch batch;
        {
            ComputedFieldBatch inner;  // keeps the outer one's
            // The end of the inner batch must not drop what was read: the loop below prints the
            // same row again and the total of reads still has to be 3.
            EXPECT_EQ(shown("qtyUnit", kg), "2.000 kilo");
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown("qtyUnit", kg), "2.000 kilo");
            EXPECT_EQ(shown("qtyUnit", pieces), "2 pc");
            EXPECT_EQ(shown("qtyUnit", flour), "2.000 kilo");
        }
        // Ten texts were printed so far, one in the inner batch and nine in the loop, for three
        // different units.
        EXPECT_EQ(decimalsRead, 3);
        EXPECT_EQ(namesRead, 3);
        kiloName = "kilogram";
        // The new name is not seen yet, because the batch still holds the one it read first.
        EXPECT_EQ(shown("qtyUnit", kg), "2.000 kilo");
    }
    EXPECT_EQ(shown("qtyUnit", kg), "2.000 kilogram");
    decimalsRead = 0;
    {
        ComputedFieldBatch batch;
        failing = true;
        // The failing read of decimals is swallowed: the quantity falls back to the decimals it
        // holds, "2", and the name is still printed.
        EXPECT_EQ(shown("qtyUnit", kg), "2 kilogram");
        failing = false;
        EXPECT_EQ(shown("qtyUnit", kg), "2.000 kilogram");
        EXPECT_EQ(shown("qtyUnit", kg), "2.000 kilogram");
        // The first read failed and was not remembered, the second succeeded, and the third text
        // came from the batch without reading.
        EXPECT_EQ(decimalsRead, 2);
    }

    // The layout settings of the description, read once in a batch and again in the next one.
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    DocRow shirt;
    shirt.itemId = "SHIRT";
    shirt.name = "Shirt";
    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", true), "");
    {
        ComputedFieldBatch batch;
        EXPECT_EQ(shown("description", shirt), "SHIRT\nShirt");
        // Saved in the middle of the batch, so the next text still has the code line; it
        // disappears once the batch has ended.
        ASSERT_EQ(Settings::save("STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", false), "");
        EXPECT_EQ(shown("description", shirt), "SHIRT\nShirt");
    }
    EXPECT_EQ(shown("description", shirt), "Shirt");
}

TEST_F(DocRowComputedTest, QuantitiesPerSize) {
    auto item = std::make_shared<Item>();
    item->itemId = "SHIRT";
    item->sizeGridId = "SML";
    auto grid = std::make_shared<SizeGrid>();
    // The empty name in fourth place ends the grid, so XL and its quantity of 9 are never printed.
    grid->sizes = {"S", "M", "L", "", "XL"};
    // The pointer is copied but the item is shared, so the change of sizeGridId near the end of
    // this test is seen by the hook without installing it again.
    ComputedFieldLookups::itemById = [item](const std::string& id) {
        return id == item->itemId ? std::shared_ptr<const Item>(item) : nullptr;
    };
    ComputedFieldLookups::sizeGridById = [grid](const std::string& id) {
        return id == "SML" ? std::shared_ptr<const SizeGrid>(grid) : nullptr;
    };
    DocRow r;
    r.itemId = "SHIRT";
    r.qtys = {2, 0, 1, 0, 9};
    EXPECT_EQ(shown("qtysPerSize", r), "");  // option "SIZE" off

    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    ASSERT_EQ(Use::save("SIZE", true), "");
    Use::clearCache();  // read back from the folder
    // The text starts with a backslash and the letter n, two characters, not a line break. M has
    // quantity 0 and is skipped.
    EXPECT_EQ(shown("qtysPerSize", r), "\\nS:2, L:1");  // stops at the first empty size name
    // Quantities are printed as whole numbers, 2.5 as 3. NaN is not treated as zero, so it appears
    // in the text.
    r.qtys = {0, 2.5, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(shown("qtysPerSize", r), "\\nM:3, L:NaN");  // fewer quantities than sizes: the rest are 0
    // A value too large for plain digits is printed with an exponent, and a negative one is
    // printed like any other that is not zero.
    r.qtys = {1e21, -3};
    EXPECT_EQ(shown("qtysPerSize", r), "\\nS:1e+21, M:-3");
    r.qtys = {0, 0, 0};
    // Nothing to list means no leading marker either.
    EXPECT_EQ(shown("qtysPerSize", r), "");

    r.size = "M";
    // A row with a size of its own prints that size after a blank, in place of the list per size.
    EXPECT_EQ(shown("qtysPerSize", r), " M");
    r.size.clear();
    // From here the grid is unknown, and then the item as well. Both give an empty text although
    // the row has a quantity.
    item->sizeGridId = "NONE";
    r.qtys = {1};
    EXPECT_EQ(shown("qtysPerSize", r), "");
    r.itemId = "OTHER";
    EXPECT_EQ(shown("qtysPerSize", r), "");
}

TEST_F(DocRowComputedTest, SignedDiscount) {
    struct Case {
        double discount;
        const char* format;
        const char* shown;
    };
    // In the format, "-" turns the sign around, so 10 prints "-10" and -5.5 prints "+5.5"; "%"
    // adds the sign, "l=" sets the width and "a=r" aligns to the right. 7.5 with "-% l=6 a=r"
    // becomes "-7.5%", five characters, and gets one blank in front. A discount that rounds to
    // zero prints nothing, or blanks when a width is given.
    const Case cases[] = {
        {10, "-%", "-10%"},       {10, "", "10"},         {-5.5, "-", "+5.5"},           {-5.5, "", "-5.5"},
        {1.125, "%", "1.13%"},    {0.00001, "", ""},      {0.00001, "l=3", "   "},       {0, "-% l=6 a=r", "      "},
        {7.5, "-% l=6 a=r", " -7.5%"},
    };
    for (const Case& c : cases) {
        DocRow r;
        r.discountPc = c.discount;
        EXPECT_EQ(shown("discount%", r, c.format), c.shown) << c.discount << " " << c.format;
    }
}

TEST_F(DocRowComputedTest, ColorName) {
    auto item = std::make_shared<Item>();
    item->itemId = "SHIRT";
    item->colorGridId = "BASIC";
    auto red = std::make_shared<Color>();
    // With English labels the first name is printed.
    red->names = {"Red", "Rouge"};
    auto blank = std::make_shared<Color>();
    ComputedFieldLookups::itemById = [item](const std::string& id) {
        return id == "SHIRT" ? std::shared_ptr<const Item>(item) : nullptr;
    };
    ComputedFieldLookups::colorById = [red, blank](const std::string& grid, const std::string& color) {
        // A typed empty pointer and not nullptr, since the lambda's deduced return type must be
        // the same in all its returns.
        if (grid != "BASIC") return std::shared_ptr<const Color>();
        if (color == "RD") return std::shared_ptr<const Color>(red);
        if (color == "BL") return std::shared_ptr<const Color>(blank);
        return std::shared_ptr<const Color>();
    };
    DocRow r;
    r.itemId = "SHIRT";
    EXPECT_EQ(shown("colorName", r), "");
    r.colorId = "RD";
    // The raw value stays the colour code; the name appears in the text alone.
    EXPECT_EQ(rowFields_.find("colorName")->get(r, std::nullopt), FieldValue(std::string("RD")));
    EXPECT_EQ(shown("colorName", r), "Red");
    r.colorId = "BL";  // a colour without names
    EXPECT_EQ(shown("colorName", r), "BL");
    r.colorId = "GR";  // not in the item's grid
    EXPECT_EQ(shown("colorName", r), "GR");
    // Without an item there is no colour grid to search, so even a code that was found before is
    // printed as it is.
    r.itemId = "NOPE";
    r.colorId = "RD";
    EXPECT_EQ(shown("colorName", r), "RD");
}

TEST_F(DocRowComputedTest, ImageFromTheItemPicture) {
    TempDir root;
    // The root directory is static and outlives this test, so it is reset at the end, while the
    // temporary folder still exists.
    FileTools::setRootDir(root.path());
    auto picture = std::make_shared<Attachment>();
    std::vector<std::string> asked;
    // Holds the picture by reference, so the tests of other paths below need only change
    // picture->path.
    ComputedFieldLookups::itemPicture = [&picture, &asked](const std::string& itemId, const std::string& fileName) {
        asked.push_back(itemId + "|" + fileName);
        return itemId == "SHIRT" ? std::shared_ptr<const Attachment>(picture) : nullptr;
    };
    DocRow r;
    r.itemId = "SHIRT";
    picture->path = "ART\\shirt";
    EXPECT_EQ(shown("image", r), "");  // no folder open

    openFolder("logistics", "ACME");
    // The backslash in "ART\\shirt" has to be understood as a folder separator for the file to be
    // found here, on any platform.
    const auto dir = FileTools::getDbDataAttachDirSync("ACME") / "ART";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(shown("image", r), "");  // no picture file under any extension
    std::ofstream((dir / "shirt.png").string()) << "png";
    // Two files fit the path, which has no extension; the png is expected to be chosen over the
    // bmp.
    std::ofstream((dir / "shirt.bmp").string()) << "bmp";
    const std::string expected = (dir / "shirt.png").string();
    EXPECT_EQ(rowFields_.find("image")->get(r, std::nullopt), FieldValue(expected));
    EXPECT_EQ(shown("image", r), expected);
    // A width also cuts: the path is shortened to its first five characters.
    EXPECT_EQ(shown("image", r, "l=5"), expected.substr(0, 5));
    // The hook gets the item code twice, as the item and as the name of the picture.
    EXPECT_EQ(asked.back(), "SHIRT|SHIRT");

    // A path from outside never leads out of the attachment folder.
    std::ofstream((root.path() / "ACME" / "DATA" / "secret.png").string()) << "x";
    // The paths climb with "..", or start with a slash or backslash. The last begins in the
    // existing folder ART and climbs out from there, so looking at the start of a path would not
    // be enough. The field prints nothing and does not throw.
    for (const char* outside : {"..\\secret", "../secret", "/etc/secret", "\\secret", "ART/../../secret"}) {
        picture->path = outside;
        EXPECT_EQ(shown("image", r), "") << outside;
    }
    r.itemId = "OTHER";
    EXPECT_EQ(shown("image", r), "");
    FileTools::setRootDir(std::nullopt);
}

}  // namespace
}  // namespace neska::test
