/*
 * Tests the field dictionaries of actions, action types and point-of-sale agents against the
 * records they describe. One test per table compares field names, order, keys and sections with
 * literal lists. Others drive get, set, resize and toText on a record through the field objects,
 * or switch the UI language to check labels and fallbacks. A write answers with an empty string on
 * success and a message on refusal. Language, field caches and the database flag are shared
 * through static calls, so they must be put in place before a table is constructed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "model/dictionary/string_from.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/dictionary/tables/dic_action_type.h"
#include "model/dictionary/tables/dic_agent_pos.h"
#include "model/om_api/action.h"
#include "model/om_api/action_type.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/record_json.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Each test starts with no field maps, no open database and English labels.
class FollowUpTablesTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the sandbox home exists
    // before the folder state is set up and is still there when that state is torn down.
    SandboxHome home_;
    FolderState state_;

    // The field maps built afresh in that language.
    static void reset(const std::string& language) {
        SessionService::setLanguage(language);
        // Labels are taken when a table's field map is first built and then kept. Without clearing
        // the caches, a table already used in this process would go on showing its earlier
        // language.
        DicTable::clearFieldCaches();
        // A raised flag makes newly built tables settle their field sizes from the configuration,
        // so it is lowered again along with the rest.
        SqliteService::setDbReady(false);
    }
};

// Keeps the order of fields(), so comparing the result with a literal list checks the sequence as
// well as the names. A field inserted in the middle of a table breaks the comparison.
std::vector<std::string> fieldNames(const DicTable& t) {
    std::vector<std::string> names;
    for (const DicField& f : t.fields()) names.push_back(f.name);
    return names;
}

std::vector<std::string> keyFields(const DicTable& t) {
    std::vector<std::string> keys;
    for (const DicField& f : t.fields())
        if (f.isKey) keys.push_back(f.name);
    return keys;
}

// --- Actions ---

TEST_F(FollowUpTablesTest, ActionFieldsAndSlots) {
    DicAction t;
    EXPECT_EQ(t.apiName, "hist");
    EXPECT_EQ(t.tableGroup, TableGroup::crm);
    EXPECT_EQ(t.getSingular(), "the action");
    // The list gives declaration order, which is separate from the order attribute checked below:
    // subject stands fifth here but has order 3.
    EXPECT_EQ(fieldNames(t),
              (std::vector<std::string>{
                  "actionId",       "actionTypeId",   "thirdPartyId",     "contactId",        "subject",
                  "body",           "bodyInRawText",  "location",         "status",           "priority",
                  "userId",         "dueDate",        "actionFolderId",   "docJournalId",     "docNumber",
                  "linkedActionId", "closeDate",      "closeUserId",      "analyticss",       "startDate",
                  "startTime",      "endDate",        "endTime",          "hoursToBill",      "elapsedSeconds",
                  "billingStatus",  "unitPrice",      "qty",              "discountPc",       "travelUnitPrice",
                  "travelCount",    "travelDiscountPc", "invoiceJournalId", "invoiceNumber", "invoiceDocRowId"}));
    EXPECT_EQ(keyFields(t), std::vector<std::string>{"actionId"});
    EXPECT_EQ(t.field("actionTypeId")->order, 2);
    EXPECT_EQ(t.field("subject")->order, 3);
    EXPECT_EQ(t.field("docNumber")->lookup, "Doc");
    EXPECT_EQ(t.field("userId")->lookup, "User");
    // closeUserId holds a user id like userId, but has no lookup attached. The empty string is how
    // a field says so.
    EXPECT_EQ(t.field("closeUserId")->lookup, "");
    EXPECT_EQ(t.getDicFieldByApiName("InvoiceTyp")->name, "billingStatus");

    int lists = 0;
    // isList() counts as 1 or 0 in the sum, so a second repeating field in this table would make
    // the total 2.
    for (const DicField& f : t.fields()) lists += f.isList();
    EXPECT_EQ(lists, 1);
    const DicField& ana = *t.field("analyticss");
    // Two different keys meet here: HIST_ANA finds the number of repetitions, and the one ending
    // in # finds the size of one entry. Resize takes the former.
    EXPECT_EQ(ana.repeatCountKey, "HIST_ANA");
    EXPECT_EQ(ana.legacyFieldName, "HIST_ANA#");

    // Sections.
    EXPECT_EQ(t.field("actionTypeId")->family, "");
    EXPECT_EQ(t.field("contactId")->family, "Third party");
    EXPECT_EQ(t.field("location")->subFamily, "Description");
    EXPECT_EQ(t.field("actionFolderId")->subFamily, "Classification");
    EXPECT_EQ(t.field("closeUserId")->subFamily, "Closing");
    EXPECT_EQ(t.field("elapsedSeconds")->family, "Timesheet");
    // A section does not run on from earlier fields. closeUserId has a subsection, while
    // elapsedSeconds, later in the table, has a family and an empty subFamily.
    EXPECT_EQ(t.field("elapsedSeconds")->subFamily, "");
    EXPECT_EQ(t.field("travelDiscountPc")->family, "Billing");
    EXPECT_EQ(t.field("travelDiscountPc")->subFamily, "Travel");
    EXPECT_EQ(t.field("invoiceDocRowId")->subFamily, "Invoice");
}

TEST_F(FollowUpTablesTest, ActionValueMaps) {
    DicAction t;
    // The pairs compare in order, stored number first and label second, with 0 as the blank
    // choice. They carry numbers as text although the record field itself refuses a string, as
    // ActionValueKinds shows.
    EXPECT_EQ(t.field("priority")->map,
              (DicValueMap{{"0", ""}, {"1", "Low"}, {"2", "Normal"}, {"3", "High"}}));
    EXPECT_EQ(t.field("billingStatus")->map,
              (DicValueMap{{"0", ""}, {"1", "No billing"}, {"2", "To check"}, {"3", "To bill"}}));
    // A field without a fixed set of values has no map at all, not an empty one, so code must test
    // has_value() before reading through it.
    EXPECT_FALSE(t.field("status")->map.has_value());
}

TEST_F(FollowUpTablesTest, ActionSettlingKeepsCountAndDeclaredDecimals) {
    // The flag has to be raised before the table is constructed, because the test expects the
    // fields to be settled as soon as the constructor returns.
    SqliteService::setDbReady(true);
    DicAction t;
    EXPECT_TRUE(t.fieldsReady());
    // Settling changes sizes but neither adds nor drops fields. analyticss counts as one of the
    // 35, however many entries the configuration gives it.
    EXPECT_EQ(t.fields().size(), 35u);
    EXPECT_EQ(t.field("subject")->length, 120);
    EXPECT_EQ(t.field("analyticss")->length, 10);
    // Decimal fields take the configured length only: QTY's three decimals do not reach qty.
    EXPECT_EQ(t.field("qty")->length, 10);
    EXPECT_EQ(t.field("qty")->decimals, 2);
    EXPECT_EQ(t.field("unitPrice")->decimals, 2);
}

TEST_F(FollowUpTablesTest, ActionAnalyticsList) {
    DicAction t;
    const DicField& ana = *t.field("analyticss");
    Action a;
    EXPECT_EQ(ana.count(a), 0);
    // The upper bound in the message is the list size minus one, so an empty list reads [0 .. -1]
    // and even index 0 is refused. A write does not grow the list; resize has to come first.
    EXPECT_EQ(ana.set(a, 0, std::string("X")), "set analyticss: index 0 is out [0 .. -1]");

    EXPECT_EQ(t.resize(a), "");  // no count configured: none
    EXPECT_TRUE(a.analyticss.empty());

    a.analyticss = {"A1"};
    // The count passed in takes the place of the configured one. Growing from 1 to 3 keeps A1 at
    // index 0 and fills the two new places with empty strings.
    EXPECT_EQ(ana.resize(a, {{"HIST_ANA", 3}}), "");
    EXPECT_EQ(a.analyticss, (std::vector<std::string>{"A1", "", ""}));
    EXPECT_EQ(ana.set(a, 2, std::string("C3")), "");
    EXPECT_EQ(ana.get(a, 2), FieldValue(std::string("C3")));

    // Reading is lenient where writing is not: just past the end, negative and null indexes each
    // give a blank of the field's own type, with no error.
    for (std::optional<int64_t> bad : {std::optional<int64_t>(3), std::optional<int64_t>(-1), std::optional<int64_t>()})
        EXPECT_EQ(ana.get(a, bad), FieldValue(std::string()));
    EXPECT_EQ(ana.toText(a, 3, ""), StringFrom::outOfRangeText(3, 3));
    EXPECT_EQ(ana.toText(a, std::nullopt, ""), " index null ");
    EXPECT_EQ(ana.set(a, 3, std::string("X")), "set analyticss: index 3 is out [0 .. 2]");
    EXPECT_EQ(ana.set(a, std::nullopt, std::string("X")), "set analyticss: index null is out [0 .. 2]");
    // The two refused writes left the list alone. Only the accepted one at index 2 shows.
    EXPECT_EQ(a.analyticss, (std::vector<std::string>{"A1", "", "C3"}));
}

TEST_F(FollowUpTablesTest, ActionValueKinds) {
    DicAction t;
    Action a;
    const DicField& price = *t.field("unitPrice");
    // The kind of value must match exactly. An integer 5 is not widened for a decimal field, and
    // the refusal leaves the price at 0.0, while 5.0 is taken.
    EXPECT_NE(price.set(a, std::nullopt, int64_t{5}), "");
    EXPECT_EQ(a.unitPrice, 0.0);
    EXPECT_EQ(price.set(a, std::nullopt, 5.0), "");
    EXPECT_EQ(a.unitPrice, 5.0);

    a.dueDate = DateTime();
    a.closeDate = DateTime();
    // std::monostate stands for "no value". These dates are optional in the record, so it clears
    // them; subject, further down, cannot be absent and refuses it.
    EXPECT_EQ(t.field("dueDate")->set(a, std::nullopt, std::monostate{}), "");
    EXPECT_EQ(t.field("closeDate")->set(a, std::nullopt, std::monostate{}), "");
    EXPECT_FALSE(a.dueDate.has_value());
    EXPECT_FALSE(a.closeDate.has_value());

    EXPECT_NE(t.field("subject")->set(a, std::nullopt, std::monostate{}), "");
    EXPECT_NE(t.field("priority")->set(a, std::nullopt, std::string("2")), "");
    // The l=5 format pads to a width of five, so a body without text comes out as five spaces, not
    // as an empty string.
    EXPECT_EQ(t.field("body")->toText(a, std::nullopt, "l=5"), "     ");

    AgentPos other;
    // A record of the wrong type is handled in two ways: get has no channel for a message and
    // throws, while set returns its refusal as text. Callers of get must pass the matching record.
    EXPECT_THROW(t.field("subject")->get(other, std::nullopt), DicTypeError);
    EXPECT_NE(t.field("subject")->set(other, std::nullopt, std::string("x")), "");
}

// The label and description of one field, and the display name, in each UI language.
TEST_F(FollowUpTablesTest, ActionLanguages) {
    struct Case {
        const char* language;
        const char* displayName;
        const char* contactLabel;
        const char* contactDescription;
        const char* priorityDescription;
        const char* lowPriority;
    };
    // The D row expects the same texts as E, which pins the fallback to English for a language
    // without its own. The F row shows that fallback also works text by text: a missing
    // description stays empty there.
    for (const Case& c : {
             Case{"E", "Actions", "Contact person", "", "1=low, 2=average, 3=high", "Low"},
             Case{"F", "Actions", "Contact (personne)", "", "Priorité (1=basse, 2=moyenne, 3=haute)", "Low"},
             Case{"N", "Acties", "Contact (persoon)", "Interne referentie van de 'kind'-tabel",
                  "Voorrang (1=lage, 2=middelmatige, 3=hoge)", "Low"},
             Case{"D", "Actions", "Contact person", "", "1=low, 2=average, 3=high", "Low"},
         }) {
        SCOPED_TRACE(c.language);
        // Must come before the table is built. Each pass constructs DicAction again, and without
        // the reset the second pass would still see the English labels of the first.
        reset(c.language);
        DicAction t;
        EXPECT_EQ(t.displayName, c.displayName);
        EXPECT_EQ(t.field("contactId")->label, c.contactLabel);
        EXPECT_EQ(t.field("contactId")->description, c.contactDescription);
        EXPECT_EQ(t.field("priority")->description, c.priorityDescription);
        // No translation list is loaded in tests: the numbered labels fall back to English.
        EXPECT_EQ(t.field("priority")->map->at(1).second, c.lowPriority);
        EXPECT_EQ(t.field("actionId")->label, "ID");
        EXPECT_EQ(t.field("docJournalId")->description, "Quotation or Peppol invoice journal");
        EXPECT_EQ(t.field("body")->subFamily, "Description");
    }
    reset("F");
    EXPECT_EQ(DicAction().field("actionFolderId")->label, "Dossier");
    reset("N");
    EXPECT_EQ(DicAction().field("body")->label, "Body");
    EXPECT_EQ(DicAction().field("hoursToBill")->label, "Te faktureren uren");
}

// --- Action types ---

TEST_F(FollowUpTablesTest, ActionTypeFieldsAndSlots) {
    DicActionType t;
    EXPECT_EQ(t.apiName, "histtype");
    // These are the raw keys, prefix included. The readable form comes from getSingular and
    // getPlural, as in "the action" for the action table.
    EXPECT_EQ(t.singularKey, "the_action type");
    EXPECT_EQ(t.pluralKey, "the_action types");
    EXPECT_EQ(t.tableGroup, TableGroup::crm);
    EXPECT_EQ(fieldNames(t),
              (std::vector<std::string>{"actionTypeId", "code", "names", "isTimerStarted", "isChangeUserIdNotified",
                                        "itemId", "travelItemId", "hideDescription", "hideAction", "hideThirdParty",
                                        "hideTimesheet", "hideStartStopWatch", "hideBilling", "hideLinkedDocuments",
                                        "fieldSettings"}));
    EXPECT_EQ(keyFields(t), std::vector<std::string>{"actionTypeId"});
    EXPECT_EQ(t.field("code")->order, 2);
    EXPECT_EQ(t.field("travelItemId")->lookup, "Item");
    EXPECT_EQ(t.field("names")->family, "");
    EXPECT_EQ(t.field("isChangeUserIdNotified")->family, "Options");
    EXPECT_EQ(t.field("itemId")->family, "Billing");
    EXPECT_EQ(t.field("fieldSettings")->family, "Form settings");

    // The first table was built with the flag down, so a second one is constructed after raising
    // it to see the settled state.
    SqliteService::setDbReady(true);
    DicActionType settled;
    EXPECT_TRUE(settled.fieldsReady());
    EXPECT_EQ(settled.fields().size(), 15u);
}

TEST_F(FollowUpTablesTest, ActionTypeNamesAndMemo) {
    DicActionType t;
    const DicField& names = *t.field("names");
    ActionType r;
    // With no counts passed, resize falls back on the configuration, which gives two user
    // languages here. Compare the analytics list of an action, whose configured count is none.
    EXPECT_EQ(t.resize(r), "");  // the configured count of user languages
    EXPECT_EQ(r.names.size(), 2u);
    r.names = {"a", "b", "c"};
    // Shrinking cuts from the end: of a, b and c with a count of 1, only a remains. After that
    // index 1 is refused for writing and reads as an empty string.
    EXPECT_EQ(names.resize(r, {{"USER_LANG", 1}}), "");
    EXPECT_EQ(r.names, std::vector<std::string>{"a"});
    EXPECT_EQ(names.set(r, 1, std::string("x")), "set names: index 1 is out [0 .. 0]");
    EXPECT_EQ(names.get(r, 1), FieldValue(std::string()));
    EXPECT_EQ(names.count(r), 1);
    // A field that does not repeat reports a count of 0, not 1, so the count cannot be used to ask
    // whether it holds a value.
    EXPECT_EQ(t.field("code")->count(r), 0);

    EXPECT_EQ(t.field("fieldSettings")->toText(r, std::nullopt, "l=3"), "   ");
    EXPECT_EQ(t.field("fieldSettings")->set(r, std::nullopt, std::monostate{}), "");
    EXPECT_NE(t.field("hideBilling")->set(r, std::nullopt, int64_t{1}), "");
}

TEST_F(FollowUpTablesTest, ActionTypeLanguages) {
    reset("F");
    DicActionType f;
    EXPECT_EQ(f.displayName, "Types d'action");
    EXPECT_EQ(f.field("travelItemId")->label, "Article facturation déplac.");
    EXPECT_EQ(f.field("isChangeUserIdNotified")->description,
              "Notification par e-mail lors du changement d'utilisateur (suivi par)");
    // French has no text of its own for this description, so the English one shows, while the
    // label and display name checked above are translated.
    EXPECT_EQ(f.field("hideAction")->description, "Hide the 'action' group of the action form");
    EXPECT_EQ(f.field("isTimerStarted")->family, "Options");

    reset("N");
    DicActionType n;
    EXPECT_EQ(n.displayName, "Soorten acties");
    EXPECT_EQ(n.field("hideStartStopWatch")->label, "Verberg chrnonometer");
    EXPECT_EQ(n.field("actionTypeId")->label, "ID");
}

// --- Point-of-sale agents ---

TEST_F(FollowUpTablesTest, AgentPosFieldsAndSlots) {
    DicAgentPos t;
    EXPECT_EQ(t.apiName, "agentpos");
    EXPECT_EQ(t.displayName, "Agent for POS");
    EXPECT_EQ(t.tableGroup, TableGroup::pos);
    EXPECT_EQ(t.getPlural(), "agents");
    EXPECT_EQ(fieldNames(t),
              (std::vector<std::string>{
                  "agentPosId", "agentCode", "name", "isGetPassword", "password", "picture", "comment", "displayOrder",
                  "canAddCashdrawOpening", "canCloseCashdrawer", "canAddBankTransfer", "canAddExpense",
                  "canAddRevenue", "canAddCustomerPayment", "canAddSupplierPayment", "canModifyHisCashTransactions",
                  "canModifyAllCashTransactions", "canModifyPrice", "canModifyDiscount", "canModifyDescription",
                  "canModifyPreviousRows", "canModifyHisSales", "canModifyAllSales", "canModifyHisOrders",
                  "canModifyAllOrders", "canModifyAllDocuments", "canModifyHisPayments", "canModifyAllPayments",
                  "canModifyCustomers", "canNegativeStock"}));
    EXPECT_EQ(keyFields(t), std::vector<std::string>{"agentPosId"});
    // Collected separately because they are separate attributes: isLocal marks a field kept on
    // this side, an empty apiName one without a server name. In this table the two pick out the
    // same field.
    std::vector<std::string> local, unsent;
    for (const DicField& f : t.fields()) {
        if (f.isLocal) local.push_back(f.name);
        if (f.apiName.empty()) unsent.push_back(f.name);
    }
    EXPECT_EQ(local, std::vector<std::string>{"name"});
    EXPECT_EQ(unsent, std::vector<std::string>{"name"});
    EXPECT_EQ(t.field("agentCode")->lookup, "AGENT");
    EXPECT_EQ(t.field("agentCode")->order, 2);
    EXPECT_EQ(t.field("canAddSupplierPayment")->family, "Cashdrawer");
    EXPECT_EQ(t.field("canAddSupplierPayment")->subFamily, "Can add");
    EXPECT_EQ(t.field("canModifyAllCashTransactions")->subFamily, "Can modify");
    EXPECT_EQ(t.field("canModifyPreviousRows")->family, "Ticket detail");
    EXPECT_EQ(t.field("canModifyAllPayments")->family, "Review history");
    EXPECT_EQ(t.field("canNegativeStock")->family, "Miscellaneous");
    EXPECT_EQ(t.field("displayOrder")->family, "");

    // Nothing repeats: a table-wide resize leaves the record as it is.
    AgentPos r;
    r.agentPosId = "AG1";
    r.canModifyPrice = true;
    // A copy taken before the resize gives isSame something to compare with. Setting a code and a
    // permission first makes sure that a record wiped back to its defaults would be noticed.
    const AgentPos before = r;
    EXPECT_EQ(t.resize(r), "");
    EXPECT_TRUE(t.isSame(before, r));
    for (const DicField& f : t.fields()) {
        EXPECT_EQ(f.count(r), 0) << f.name;
        // Fields that do not repeat carry no resize function, so code that goes through the fields
        // itself must test for one before calling it.
        EXPECT_FALSE(f.resize) << f.name;
    }
    EXPECT_EQ(t.field("comment")->toText(r, std::nullopt, "l=4"), "    ");
}

TEST_F(FollowUpTablesTest, AgentPasswordIsShownMasked) {
    DicAgentPos t;
    const DicField& pw = *t.field("password");
    AgentPos r;
    // An unset password prints as nothing, without the mask, so a user can still tell whether one
    // has been set.
    EXPECT_EQ(pw.toText(r, std::nullopt, ""), "");
    // The samples have 7, 1 and 24 characters and must give the same text, so the mask does not
    // reveal the length. The one-character sample also requires that this character does not occur
    // in the mask.
    for (const std::string secret : {"s3cret!", "x", "a-much-longer-passphrase"}) {
        r.password = secret;
        const std::string shown = pw.toText(r, std::nullopt, "");
        EXPECT_EQ(shown, DicAgentPos::kPasswordMask);
        EXPECT_EQ(shown.find(secret), std::string::npos);
        EXPECT_EQ(pw.get(r, std::nullopt), FieldValue(secret));  // storing and export read the real value
    }
    // Width applies after masking: the mask takes 8 places and l=10 adds 2 spaces. The padding
    // therefore depends on the mask, not on the password.
    EXPECT_EQ(pw.toText(r, std::nullopt, "l=10"), std::string(DicAgentPos::kPasswordMask) + "  ");
    EXPECT_EQ(pw.set(r, std::nullopt, std::string("new")), "");
    EXPECT_EQ(r.password, "new");
    Action other;
    // The masked text still reads the record to see whether a password is set, so a record of
    // another type throws here just as it does for get.
    EXPECT_THROW(pw.toText(other, std::nullopt, ""), DicTypeError);
}

TEST_F(FollowUpTablesTest, AgentPosLanguages) {
    // English: only one permission explains itself.
    DicAgentPos e;
    std::vector<std::string> described;
    for (const DicField& f : e.fields())
        if (!f.description.empty()) described.push_back(f.name);
    EXPECT_EQ(described, std::vector<std::string>{"canModifyPreviousRows"});

    reset("F");
    DicAgentPos f;
    EXPECT_EQ(f.displayName, "Vendeurs POS");
    EXPECT_EQ(f.field("agentPosId")->label, "ID");
    EXPECT_EQ(f.field("canNegativeStock")->label, "Passage en stock négatif");
    EXPECT_EQ(f.field("canNegativeStock")->description, "Autorisé");
    bool fromPassword = false;
    for (const DicField& x : f.fields()) {
        // Once the password field is reached this stays true for the rest of the loop. The fields
        // before it must have no French description and those from it on must have one, so the
        // check depends on field order.
        fromPassword = fromPassword || x.name == "password";
        if (fromPassword) EXPECT_FALSE(x.description.empty()) << x.name;
        else EXPECT_TRUE(x.description.empty()) << x.name;
    }
    EXPECT_EQ(f.field("canModifyPrice")->family, "Ticket detail");

    reset("N");
    DicAgentPos n;
    EXPECT_EQ(n.displayName, "Verkopers POS");
    EXPECT_EQ(n.field("agentPosId")->label, "Interne referentie");
    EXPECT_EQ(n.field("canModifyDiscount")->label, "Kortin");
    // Without a Dutch text this description stays empty, whereas French fills it. Translations
    // have to be checked per language and per field.
    EXPECT_EQ(n.field("canCloseCashdrawer")->description, "");
    EXPECT_EQ(n.field("canModifyAllDocuments")->description, "Recht om de  te wijzigen");
}

}  // namespace
}  // namespace neska::test
