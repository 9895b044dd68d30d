/*
 * Checks what the journal data access derives from a journal's type and VAT flag, and what saving,
 * deleting, listing and matching do to stored journals. The first tests mostly question journals
 * that are never saved. The others store journals and documents in the test folder, call one
 * operation and read the row back, so that both the object passed in and its stored copy are
 * compared. Steps within a test build on each other: delete_ toggles the deletion mark, so its
 * outcome depends on the calls before it. The last test runs in a cloud folder, where a scripted
 * server can refuse a change before it is made locally.
 */
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"

#include "logic/services/sync_service_export.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The names of the type predicates that answer true, in a fixed order.
std::string journalPredicatesOf(std::string_view type) {
    // The order of this table is the order of the words in the expected texts below. Type "KI"
    // answers "stock inventory invoice" because inventory stands before invoice here, so moving or
    // inserting a row means changing those texts too.
    const struct {
        const char* name;
        bool (*is)(std::string_view);
    } predicates[] = {
        {"customer", &JournalLDAO::isTypeCustomer},
        {"supplier", &JournalLDAO::isTypeSupplier},
        {"factory", &JournalLDAO::isTypeFactory},
        {"stock", &JournalLDAO::isTypeStock},
        {"transfer", &JournalLDAO::isTypeStockTransfer},
        {"inventory", &JournalLDAO::isTypeStockInventory},
        {"adjustment", &JournalLDAO::isTypeStockAdjustment},
        {"priceRequest", &JournalLDAO::isTypePriceRequest},
        {"quotation", &JournalLDAO::isTypeQuotation},
        {"preOrder", &JournalLDAO::isTypePreOrder},
        {"order", &JournalLDAO::isTypeOrder},
        {"delivery", &JournalLDAO::isTypeDelivery},
        {"invoice", &JournalLDAO::isTypeInvoice},
        {"creditNote", &JournalLDAO::isTypeCreditNote},
        {"consignment", &JournalLDAO::isTypeConsignment},
        {"returnConsignment", &JournalLDAO::isTypeReturnConsignment},
        {"repair", &JournalLDAO::isTypeRepair},
        {"returnRepair", &JournalLDAO::isTypeReturnRepair},
    };
    std::string out;
    for (const auto& p : predicates) {
        if (!p.is(type)) continue;
        // A separator goes in only once a name is there, so a type without predicates gives the
        // empty text, as "XY" expects.
        if (!out.empty()) out += " ";
        out += p.name;
    }
    return out;
}

// Never stored and without a code: enough for the functions that look at type and VAT flag alone.
Journal journalOfType(const std::string& type, bool isVatIncluded = false) {
    Journal j;
    j.type = type;
    j.isVatIncluded = isVatIncluded;
    return j;
}

// Some tests count or list every stored journal, so they hold only while the folder starts without
// any.
class JournalLDAOTest : public test::FolderTest {
protected:
    // Goes through create() and save(), so the returned journal carries its sysUId and the id of
    // its row, which the tests need for get() and delete_().
    static Journal storedJournal(const std::string& code, const std::string& type, int64_t displayOrder = 0,
                                 bool isVatIncluded = false, bool isHidden = false) {
        Journal j = must(JournalLDAO::create());
        j.journalId = code;
        j.type = type;
        j.name = "Journal " + code;
        j.displayOrder = displayOrder;
        j.isVatIncluded = isVatIncluded;
        j.isHidden = isHidden;
        // EXPECT rather than ASSERT, because ASSERT_* returns without a value and this function
        // has to return a journal.
        EXPECT_EQ(JournalLDAO::save(j), "") << code;
        return j;
    }
    // Journal and number together make the document's keys: "INV" and 3 give the docId "D-INV-3"
    // and the sysUId "uid-D-INV-3". The same pair must not be used twice in a test.
    static void storedDoc(const std::string& journalId, int64_t number, bool deleted = false) {
        Doc doc;
        doc.docId = "D-" + journalId + "-" + std::to_string(number);
        doc.journalId = journalId;
        doc.number = number;
        doc.deleted = deleted;
        doc.sysUId = "uid-" + doc.docId;
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    }
};

// One row per type. Types without initials of their own show the type itself in capitals: "CT"
// stays "CT", "xy" becomes "XY". The coefficient turns its sign with the party: an invoice is -1
// for a customer and 1 for a supplier, a credit note the reverse. Among the stock types only "KT"
// has the table "Warehouse"; the others carry that label but use "ThirdParty".
TEST_F(JournalLDAOTest, EveryTypeHasItsPredicatesInitialsCoefficientLabelListAndColour) {
    const struct {
        const char* type;
        const char* predicates;
        const char* initials;
        int coefficient;
        const char* label;
        const char* table;
        const char* colour;
    } cases[] = {
        {"CA", "customer priceRequest", "REQ", 0, "Customer", "Customer", "#4CAF50"},
        {"CP", "customer quotation", "OFF", 0, "Customer", "Customer", "#4CAF50"},
        {"CE", "customer preOrder", "PRE", 0, "Customer", "Customer", "#4CAF50"},
        {"CO", "customer order", "ORD", 0, "Customer", "Customer", "#4CAF50"},
        {"CD", "customer delivery", "DLV", -1, "Customer", "Customer", "#4CAF50"},
        {"CT", "customer", "CT", 0, "Customer", "Customer", "#4CAF50"},
        {"CB", "customer", "CB", 0, "Customer", "Customer", "#4CAF50"},
        {"CI", "customer invoice", "INV", -1, "Customer", "Customer", "#4CAF50"},
        {"CC", "customer creditNote", "CRN", 1, "Customer", "Customer", "#4CAF50"},
        {"CS", "customer consignment", "CSG", 0, "Customer", "Customer", "#4CAF50"},
        {"CR", "customer returnConsignment", "RCS", 0, "Customer", "Customer", "#4CAF50"},
        {"CM", "customer repair", "REP", 0, "Customer", "Customer", "#4CAF50"},
        {"CG", "customer returnRepair", "RPR", 0, "Customer", "Customer", "#4CAF50"},
        {"SA", "supplier priceRequest", "REQ", 0, "Supplier", "Supplier", "#F44336"},
        {"SP", "supplier quotation", "OFF", 0, "Supplier", "Supplier", "#F44336"},
        {"SE", "supplier preOrder", "PRE", 0, "Supplier", "Supplier", "#F44336"},
        {"SO", "supplier order", "ORD", 0, "Supplier", "Supplier", "#F44336"},
        {"SD", "supplier delivery", "DLV", 1, "Supplier", "Supplier", "#F44336"},
        {"SB", "supplier", "SB", 0, "Supplier", "Supplier", "#F44336"},
        {"SI", "supplier invoice", "INV", 1, "Supplier", "Supplier", "#F44336"},
        {"SC", "supplier creditNote", "CRN", -1, "Supplier", "Supplier", "#F44336"},
        {"SM", "supplier repair", "REP", 0, "Supplier", "Supplier", "#F44336"},
        {"SG", "supplier returnRepair", "RPR", 0, "Supplier", "Supplier", "#F44336"},
        // The kind predicates read the last letter only, whatever the party.
        {"KI", "stock inventory invoice", "IVY", 1, "Warehouse", "ThirdParty", "#03A9F4"},
        {"KT", "stock transfer", "TRF", -1, "Warehouse", "Warehouse", "#03A9F4"},
        {"KM", "stock adjustment repair", "ADJ", 1, "Warehouse", "ThirdParty", "#03A9F4"},
        {"KR", "stock returnConsignment", "KR", 0, "Warehouse", "ThirdParty", "#03A9F4"},
        {"FE", "factory preOrder", "PRE", 0, "Factory", "ThirdParty", "#E040FB"},
        {"FO", "factory order", "ORD", 0, "Factory", "ThirdParty", "#E040FB"},
        {"FF", "factory", "FF", 0, "Factory", "ThirdParty", "#E040FB"},
        {"FD", "factory delivery", "DLV", 1, "Factory", "ThirdParty", "#E040FB"},
        // Outside the type list.
        {"XY", "", "XY", 0, "Third party", "ThirdParty", "#FFFFFF"},
        {"xy", "", "XY", 0, "Third party", "ThirdParty", "#FFFFFF"},
        {"", "", "", 0, "Third party", "ThirdParty", "#FFFFFF"},
    };
    for (const auto& c : cases) {
        const Journal j = journalOfType(c.type);
        EXPECT_EQ(journalPredicatesOf(c.type), c.predicates) << c.type;
        EXPECT_EQ(JournalLDAO::initials(&j), c.initials) << c.type;
        EXPECT_EQ(JournalLDAO::getStockCoefficient(j), c.coefficient) << c.type;
        // The journal and its bare type have to agree, since both ways of asking exist.
        EXPECT_EQ(JournalLDAO::getStockCoefficientFromType(c.type), c.coefficient) << c.type;
        EXPECT_EQ(JournalLDAO::getThirdPartyLabel(&j), c.label) << c.type;
        EXPECT_EQ(JournalLDAO::getTableName(&j), c.table) << c.type;
        EXPECT_EQ(JournalLDAO::backColors(&j), c.colour) << c.type;
        // False even for customer types, because journalOfType leaves the VAT flag off. That is
        // also why their table above is "Customer" and not "CustomerPos".
        EXPECT_FALSE(JournalLDAO::isPOSsale(j)) << c.type;
    }

    // No journal at all.
    EXPECT_EQ(JournalLDAO::initials(nullptr), "???");
    // A null journal gets the label, table and colour of an unlisted type such as "XY"; only the
    // initials differ, having no type to show.
    EXPECT_EQ(JournalLDAO::getThirdPartyLabel(nullptr), "Third party");
    EXPECT_EQ(JournalLDAO::getTableName(nullptr), "ThirdParty");
    EXPECT_EQ(JournalLDAO::backColors(nullptr), "#FFFFFF");
}

// Both conditions are needed: "CI" without the flag stays "Customer", and "SI" or "KT" with the
// flag keep their own table.
TEST_F(JournalLDAOTest, PricesWithVatMakeACustomerJournalAPointOfSaleOne) {
    const struct {
        const char* type;
        bool isVatIncluded;
        bool isPosSale;
        const char* table;
    } cases[] = {
        {"CI", true, true, "CustomerPos"}, {"CD", true, true, "CustomerPos"}, {"CI", false, false, "Customer"},
        {"SI", true, false, "Supplier"},   {"KT", true, false, "Warehouse"},
    };
    for (const auto& c : cases) {
        const Journal j = journalOfType(c.type, c.isVatIncluded);
        EXPECT_EQ(JournalLDAO::isPOSsale(j), c.isPosSale) << c.type << c.isVatIncluded;
        EXPECT_EQ(JournalLDAO::getTableName(&j), c.table) << c.type << c.isVatIncluded;
    }
}

TEST_F(JournalLDAOTest, OnlyAdjustmentsAndInventoriesGoWithoutThirdParty) {
    for (const char* type : {"KM", "KI"}) EXPECT_FALSE(JournalLDAO::isThirdPartyRequired(type)) << type;
    // Required is the default: an incomplete type "K" and the empty type need a third party too,
    // and so do the stock types "KT" and "KR".
    for (const char* type : {"KT", "KR", "CI", "SI", "FD", "K", ""})
        EXPECT_TRUE(JournalLDAO::isThirdPartyRequired(type)) << type;
}

// The journals are saved against their display order, I2 before I1, so the expected list shows
// sorting and not the order of saving. IN, IH and IX each differ from a valid target in one
// respect: the VAT flag, the hidden flag, the deletion mark.
TEST_F(JournalLDAOTest, TransformTargetsKeepTheVatFlagTheRightsAndTheDisplayOrder) {
    storedJournal("I2", "CI", 2, true);
    storedJournal("I1", "CI", 1, true);
    storedJournal("IN", "CI", 0, false);
    storedJournal("IH", "CI", 0, true, /*isHidden=*/true);
    Journal gone = storedJournal("IX", "CI", 0, true);
    ASSERT_EQ(JournalLDAO::delete_(gone), "");
    storedJournal("CR", "CC", 0, true);  // not a target of a delivery
    const Journal delivery = storedJournal("DV", "CD", 0, true);

    EXPECT_EQ(must(JournalLDAO::getTransformToJournals(&delivery)),
              (Maps::CodeLabels{{"I1", "Journal I1"}, {"I2", "Journal I2"}}));
    // Each target was asked for the right to add documents to it.
    EXPECT_EQ(countOf(logText(), "RightService.canAdd: J.I1 => true"), 1u);
    // The deleted journal is dropped before the rights are asked. Both counts are taken after a
    // single call, as another call might add lines to the log.
    EXPECT_EQ(countOf(logText(), "RightService.canAdd: J.IX"), 0u);

    // The source journal need not be stored; its type and flag decide. Without VAT the choice
    // turns round and IN is the one match.
    const Journal plain = journalOfType("CD", false);
    EXPECT_EQ(must(JournalLDAO::getTransformToJournals(&plain)), (Maps::CodeLabels{{"IN", "Journal IN"}}));

    // An invoice journal whose credit notes are all VAT-included, a type without targets, no
    // journal: the one "nothing" entry.
    const Maps::CodeLabels none{{"", "<No journal available>"}};
    const Journal invoice = journalOfType("CI", false);
    EXPECT_EQ(must(JournalLDAO::getTransformToJournals(&invoice)), none);
    const Journal credit = journalOfType("CC", true);
    EXPECT_EQ(must(JournalLDAO::getTransformToJournals(&credit)), none);
    EXPECT_EQ(must(JournalLDAO::getTransformToJournals(nullptr)), none);

    EXPECT_EQ(JournalLDAO::map().at("CA"), (std::vector<std::string>{"CP", "CO", "CD", "CI"}));
    EXPECT_EQ(JournalLDAO::map().at("SI"), (std::vector<std::string>{"SC"}));
    // A type without targets has no key, rather than a key with an empty list, so at() must not be
    // used on it unchecked.
    EXPECT_EQ(JournalLDAO::map().count("KT"), 0u);
}

TEST_F(JournalLDAOTest, AJournalOfStoredDocumentsCannotBeDeleted) {
    Journal journal = storedJournal("INV", "CI");
    storedJournal("OTH", "CI");
    storedDoc("OTH", 1);
    storedDoc("INV", 9, /*deleted=*/true);
    // Only deleted documents and those of other journals: nothing holds it.
    EXPECT_EQ(must(DocListLDAO::getDocUsingJournal(journal)), "");

    // The steps add up, one document more each time, saved in the order 3, 1, 2. The answer sorts
    // by number and names three documents at most: the fourth turns into "..." and the fifth
    // changes nothing.
    const struct {
        int64_t number;
        const char* answer;
    } steps[] = {
        {3, "INV - 3"},
        {1, "INV - 1, INV - 3"},
        {2, "INV - 1, INV - 2, INV - 3"},
        {4, "INV - 1, INV - 2, INV - 3, ..."},
        {5, "INV - 1, INV - 2, INV - 3, ..."},
    };
    for (const auto& s : steps) {
        storedDoc("INV", s.number);
        EXPECT_EQ(must(DocListLDAO::getDocUsingJournal(journal)), s.answer) << s.number;
    }

    EXPECT_EQ(JournalLDAO::delete_(journal),
              "The journal 'INV' is used in the following documents:\nINV - 1, INV - 2, INV - 3, ...");
    // A refused deletion must leave both the caller's object and the stored row unmarked.
    EXPECT_FALSE(journal.deleted);
    EXPECT_FALSE(must(JournalLDAO::get(journal.id))->deleted);

    // A journal that cannot be checked is not deleted either.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TABLE [Doc]", {}), "");
    // An empty answer from the document check means the journal is free, so the failed query has
    // to come back as an error; read as empty, it would let the deletion through.
    EXPECT_NE(JournalLDAO::delete_(journal), "");
    EXPECT_FALSE(must(JournalLDAO::get(journal.id))->deleted);
}

TEST_F(JournalLDAOTest, DeletingTwiceUndeletesAndATakenCodeStaysDeleted) {
    Journal journal = storedJournal("CD1", "CD");
    ASSERT_EQ(JournalLDAO::delete_(journal), "");
    const Journal stored = *must(JournalLDAO::get(journal.id));
    EXPECT_TRUE(stored.deleted);
    // Nothing is left to send in this folder, whereas a save in the cloud folder below sets the
    // flag.
    EXPECT_FALSE(stored.isToSynchronize);
    // Gone by code and from the lists, still there by id.
    EXPECT_FALSE(must(JournalLDAO::getByJournalIdSync("CD1")));
    EXPECT_TRUE(must(JournalLDAO::getJournalsOfTypesSync({"CD"})).empty());
    // These two lookups include deleted journals, unlike getByJournalIdSync, so a code and an id
    // still lead to each other after a deletion.
    EXPECT_EQ(must(JournalLDAO::get_idFromJournalId("CD1")), journal.id);
    EXPECT_EQ(must(JournalLDAO::getJournalIdFrom_idSync(journal.id)), "CD1");

    // The first call also set the mark on this object, so the same call now takes the way back.
    ASSERT_EQ(JournalLDAO::delete_(journal), "");
    EXPECT_FALSE(journal.deleted);
    EXPECT_EQ(must(JournalLDAO::getByJournalIdSync("CD1"))->id, journal.id);

    // Deleted once more, the journal gives up its code: only live journals count for uniqueness,
    // and the successor can be saved under "CD1".
    ASSERT_EQ(JournalLDAO::delete_(journal), "");
    Journal successor = storedJournal("CD1", "CD");
    // The refusal comes before any change, so object and row both stay deleted and the code keeps
    // leading to the successor.
    EXPECT_EQ(JournalLDAO::undelete(journal), "Another journal with the same key 'CD1' already exists");
    EXPECT_TRUE(journal.deleted);
    EXPECT_TRUE(must(JournalLDAO::get(journal.id))->deleted);
    EXPECT_EQ(must(JournalLDAO::getByJournalIdSync("CD1"))->id, successor.id);

    // A bridged folder cannot bring a journal back.
    ASSERT_EQ(JournalLDAO::delete_(successor), "");
    // Switched only after the deletion, so that just the undelete runs in a bridged folder.
    setFolderKind("peppol");
    EXPECT_EQ(JournalLDAO::delete_(successor), "Cannot undelete in DBF mode");
    EXPECT_TRUE(must(JournalLDAO::get(successor.id))->deleted);
}

TEST_F(JournalLDAOTest, ACodeIsRequiredAndListsSearchCodeAndNames) {
    // create() fills the sysUId but no code, and the save is refused for it without leaving a row
    // behind.
    Journal nameless = must(JournalLDAO::create());
    EXPECT_FALSE(nameless.sysUId.empty());
    EXPECT_NE(JournalLDAO::save(nameless), "");
    EXPECT_EQ(must(JournalLDAO::countAll()), 0);

    storedJournal("B", "CI", 3);
    Journal a = storedJournal("A", "SI", 1);
    a.names = {"Achats", "Inkoop"};
    ASSERT_EQ(JournalLDAO::save(a), "");
    storedJournal("C", "CD", 2);
    Journal d = storedJournal("D", "CO", 0);
    ASSERT_EQ(JournalLDAO::delete_(d), "");

    // Keeps the order of the result, so the comparisons check the sorting as well as the content.
    const auto codes = [](const Result<std::vector<Journal>>& found) {
        std::vector<std::string> out;
        for (const Journal& j : must(found)) out.push_back(j.journalId);
        return out;
    };
    // With display orders A 1, C 2 and B 3 the full list is A, C, B. The search ignores case and
    // reads every name: "inkoop" finds A by its second one.
    const struct {
        const char* search;
        bool deleted;
        std::vector<std::string> codes;
    } cases[] = {
        {"", false, {"A", "C", "B"}},
        {"inkoop", false, {"A"}},
        {"Journal B", false, {"B"}},
        {"c", false, {"A", "C"}},  // "Achats" and the code "C"
        {"", true, {"D"}},
    };
    for (const auto& c : cases) EXPECT_EQ(codes(JournalLDAO::getList(0, c.search, c.deleted)), c.codes) << c.search;
    // The first argument limits the rows, 0 meaning no limit, and the last skips some: of A, C, B
    // it passes over A and takes one, C.
    EXPECT_EQ(codes(JournalLDAO::getList(1, "", false, 1)), (std::vector<std::string>{"C"}));
    EXPECT_EQ(codes(JournalLDAO::getJournalsOfTypesSync({"CI", "CD"})), (std::vector<std::string>{"C", "B"}));
    // No types asked means no journals, not all of them.
    EXPECT_TRUE(must(JournalLDAO::getJournalsOfTypesSync({})).empty());
    // The deleted D is counted as well; the refused nameless journal is not.
    EXPECT_EQ(must(JournalLDAO::countAll()), 4);
}

TEST_F(JournalLDAOTest, TheMapKeepsTheLaterNameOfACode) {
    Journal a1, b, a2;
    a1.journalId = "A";
    a1.name = "first";
    b.journalId = "B";
    b.name = "bee";
    a2.journalId = "A";
    a2.name = "second";
    // The two journals of code "A" stand apart in the list, so the later one has to overwrite the
    // entry made first.
    EXPECT_EQ(JournalLDAO::getMap({a1, b, a2}), (Maps::CodeLabels{{"A", "second"}, {"B", "bee"}}));
    EXPECT_TRUE(JournalLDAO::getMap({}).empty());
}

TEST_F(JournalLDAOTest, OnlyVisibleLiveSaleJournalsTellTheVatOfSales) {
    const auto flags = [] {
        return std::pair{must(JournalLDAO::isSaleJournalWithVatSync()),
                         must(JournalLDAO::isSaleJournalWithoutVatSync())};
    };
    EXPECT_EQ(flags(), std::pair(false, false));
    // Each of these four would turn a flag on if it were wrongly counted: the first three the one
    // without VAT, the quotation the one with VAT. Both flags staying false therefore proves every
    // exclusion.
    storedJournal("HID", "CI", 0, false, /*isHidden=*/true);
    Journal gone = storedJournal("DEL", "CD", 0, false);
    ASSERT_EQ(JournalLDAO::delete_(gone), "");
    storedJournal("PUR", "SI", 0, false);  // a purchase journal
    storedJournal("OFR", "CP", 0, true);   // not a sale type
    EXPECT_EQ(flags(), std::pair(false, false));

    storedJournal("ORD", "CO", 0, false);
    EXPECT_EQ(flags(), std::pair(false, true));
    // The flags are independent: a credit note with VAT sets the first and leaves the second as
    // the order made it.
    storedJournal("CRN", "CC", 0, true);
    EXPECT_EQ(flags(), std::pair(true, true));
}

TEST_F(JournalLDAOTest, AnImportUnderATakenServerIdIsMatchedByCodeOnly) {
    Journal local = storedJournal("INV", "CI");
    local.externalIntId = 5;
    ASSERT_EQ(JournalLDAO::justSaveSync(local), "");

    Journal imported;
    imported.externalIntId = 5;
    imported.sysUId = "other-uuid";
    imported.journalId = "NEW";
    // The server id 5 is found, but under another sysUId, so that match is dropped and logged. The
    // code "NEW" is then tried and belongs to no journal.
    EXPECT_FALSE(must(JournalLDAO::getLocalObject(imported)));
    EXPECT_EQ(countOf(logText(), "JournalIDAO.getLocalObject: externalIntId 5 already exists with a different sysUId:"),
              1u);

    // With id and sysUId both equal, the differing code "NEW" no longer matters.
    imported.sysUId = local.sysUId;
    EXPECT_EQ(must(JournalLDAO::getLocalObject(imported))->id, local.id);
    imported.externalIntId = 0;
    imported.journalId = "INV";
    EXPECT_EQ(must(JournalLDAO::getLocalObject(imported))->id, local.id);
}

using JournalCloudTest = test::CloudFolderTest;

TEST_F(JournalCloudTest, DeleteAsksTheServerFirstAndUndeleteChecksItsKeys) {
    Journal journal = must(JournalLDAO::create());
    journal.journalId = "O'NE";
    journal.type = "CI";
    ASSERT_EQ(JournalLDAO::save(journal), "");
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "jnl");
    // In a cloud folder a save marks the journal for synchronizing and starts an export of its own
    // table.
    EXPECT_TRUE(journal.isToSynchronize);

    // Gives the journal a server id by hand; the path "/jnl/300" and the filter further down are
    // built from it.
    journal.externalIntId = 300;
    ASSERT_EQ(JournalLDAO::justSaveSync(journal), "");
    server.del("/jnl/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("", "text/plain");
    });
    EXPECT_EQ(JournalLDAO::delete_(journal), "Access to the cloud server denied");
    // The server's refusal has to arrive before the local mark is set, otherwise the journal would
    // be deleted here and alive there.
    EXPECT_FALSE(journal.deleted);
    EXPECT_FALSE(must(JournalLDAO::get(journal.id))->deleted);

    // Registered for the same pattern, this answer has to replace the 405, or the deletion would
    // be refused again.
    server.del("/jnl/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(JournalLDAO::delete_(journal), "");
    EXPECT_EQ(server.requests().back().path, "/jnl/300");
    EXPECT_TRUE(must(JournalLDAO::get(journal.id))->deleted);

    // The server holds a journal of the same code under another uuid: only the code line.
    server.get("/jnl", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":301,"uuid":"u-301","jnl":"O'NE","name":"Other"}])", "application/json");
    });
    // The journal is deleted by now, so delete_ undeletes, and that asks the server who else holds
    // one of its keys.
    EXPECT_EQ(JournalLDAO::delete_(journal), "Another journal with the same key already exists on the server.\n"
                                             "Other has the same key:\n- journalId/jnl = O'NE");
    EXPECT_TRUE(must(JournalLDAO::get(journal.id))->deleted);
    // One request looks for the server id, the uuid and the code together. The quote in the code
    // is doubled, O'NE becoming 'O''NE', so that it does not end the SQL text early.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 300 OR [uuid] = '" + journal.sysUId + "' OR [jnl] = 'O''NE' ");

    // An empty list means no journal on the server holds a key, and the same call now succeeds.
    server.get("/jnl", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    EXPECT_EQ(JournalLDAO::delete_(journal), "");
    EXPECT_FALSE(must(JournalLDAO::get(journal.id))->deleted);
}

}  // namespace
}  // namespace neska
