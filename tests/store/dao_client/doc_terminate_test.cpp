/*
 * These tests close a sale document through DocLDAO and check what follows: the check before the
 * save, the date, the number, the customer made from an e-mail address, the ticket, and the export
 * request of a cloud folder. A test stores a journal first, then documents that name it, calls
 * DocLDAO and compares both the object in memory and the record read again from the store. The
 * ticket sender, the folder kind, the injected store faults and the log outlive a single call, so
 * tests put them back or compare counters before and after. The last fixture works against a local
 * REST server, whose answer supplies the number and the id.
 */
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/dao_client/doc_ldao.h"
#include "logic/email/email_sender.h"
#include "model/om_api/base_convert.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/ticket_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/doc_idao.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "store/services/sqlite_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;

DocLDAO::TerminateOptions terminateOptions(bool updated, bool toSynchronize, const std::string& email) {
    DocLDAO::TerminateOptions options;
    options.docLDAOupdated = updated;
    options.isToSynchronize = toSynchronize;
    options.sendToEmail = email;
    return options;
}

// Counts the tickets e-mailed while it lives; the sender is removed again at the end.
struct TerminateTicketSpy {
    struct Sent {
        std::string body;
        std::string address;
    };
    // In the order of sending, so an index matches the order in which the test terminated its
    // documents.
    std::vector<Sent> sent;
    // What the fake sender reports back. Empty counts as success; a text is an error that
    // terminateAndSave hands on to its caller.
    std::string answer;

    // Initialised before the constructor body runs, so it holds the sender that was installed
    // before the spy took its place.
    TicketLDAO::Sender previous = TicketLDAO::sender();

    // The ticket names no document: the sale is known by its ticket, composed again from the store.
    TerminateTicketSpy() {
        // The lambda keeps a pointer to this spy, so the spy must not be copied or moved while it
        // is installed. The destructor ends that use.
        TicketLDAO::setSender({nullptr, [this](const std::string& body, const std::vector<std::string>& recipients,
                                               const std::string& /*subject*/) {
                                   // Keeps the first recipient; an empty list gives an empty
                                   // address instead of a read past its end.
                                   sent.push_back({body, recipients.empty() ? std::string() : recipients[0]});
                                   return answer;
                               }});
    }
    ~TerminateTicketSpy() { TicketLDAO::setSender(previous); }
};

class TerminateTest : public test::FolderTest {
protected:
    // An ASSERT inside a void helper leaves the helper alone, so after a failure here the calling
    // test still runs on.
    static void saveJournal(const std::string& id, const std::string& type, int64_t startNumber = 0,
                            const std::string& counterCustomer = "") {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.warehouseCode = "W1";
        // The start number is a lower bound for numbering, not a number already given.
        j.number = startNumber;
        // Names the customer that stands for anonymous counter sales in this journal. The customer
        // order check and the e-mail conversion both depend on it.
        j.counterSaleThirdPartyId = counterCustomer;
        j.sysUId = "uid-tj-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // A document of the journal as the editor holds it; stored when asked.
    static Doc makeDoc(const std::string& journalId, int64_t number, bool store = true,
                       const std::string& thirdPartyId = "TP", bool deleted = false) {
        // Shared by the tests of one run, so ids do not repeat: the first call gives "TD1" and
        // "uid-td-1", the next "TD2" and "uid-td-2".
        static int made = 0;
        ++made;
        Doc doc;
        doc.docId = "TD" + std::to_string(made);
        doc.sysUId = "uid-td-" + std::to_string(made);
        doc.journalId = journalId;
        doc.number = number;
        doc.thirdPartyId = thirdPartyId;
        if (!thirdPartyId.empty()) test::storeDocThirdParty(thirdPartyId);
        // A fixed day well in the past, so a date replaced by the current time is easy to tell.
        doc.date = DateTime::local(2025, 3, 4, 10, 0);
        doc.deleted = deleted;
        // Set so that a test can see a successful terminate clear it and a refused one keep it.
        doc.isEditing = true;
        if (store) {
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        }
        return doc;
    }
    // The row is tied to its document by local id, so the document must be stored before. Document
    // "TD3" with order 1 gives the row id "TD3-R1". The row's number is not set here; numbering
    // has to write it.
    static void saveRow(const Doc& doc, int order) {
        DocRow r;
        r.doc_id = doc.id;
        r.rowOrder = order;
        r.itemId = "IT";
        r.docRowId = doc.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-tr-" + r.docRowId;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    // Reads the record afresh, so a test sees what was written and not what the object in memory
    // holds. The id must belong to a stored document, as the result is dereferenced unchecked.
    static Doc stored(int64_t id) { return *must(DocLDAO::getSync(id)); }
    // The highest number the journal ever gave, from the heads' store of the engine in use.
    static Result<int64_t> lastNumberWithDeleted(const std::string& journalId) {
        // Each engine has its own class for the heads, so the question goes to the one that the
        // session uses.
        if (SessionService::isSqlite()) return DocSDAO().getLastNumberWithDeletedSync(journalId);
        return DocIDAO().getLastNumberWithDeletedSync(journalId);
    }
};

// The next number is the larger of the start number and the highest number ever given plus one.
// J10 gives max(10, 57 + 1) = 58, JDEL gives max(10, 60 + 1) = 61 and JHIGH gives max(500, 20 + 1)
// = 500.
TEST_F(TerminateTest, NumbersFollowTheHighestEverGivenAndTheStartNumber) {
    saveJournal("J1000", "CI", 1000);
    saveJournal("J10", "CI", 10);
    makeDoc("J10", 57);
    // Stored after 57 though lower: numbering from the latest document instead of the highest
    // number would give 13.
    makeDoc("J10", 12);
    saveJournal("JDEL", "CI", 10);
    makeDoc("JDEL", 57);
    makeDoc("JDEL", 60, true, "TP", true);  // deleted: its number is never given again
    saveJournal("JHIGH", "CI", 500);
    makeDoc("JHIGH", 20);

    struct Case {
        const char* journal;
        std::vector<int64_t> expected;  // the numbers of documents numbered one after the other
    };
    const std::vector<Case> cases = {
        {"J1000", {1000, 1001}},
        {"J10", {58, 59}},
        {"JDEL", {61, 62}},
        {"JHIGH", {500, 501}},  // the start number wins over a lower last number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal);
        for (int64_t expected : c.expected) {
            // Number 0 means not numbered yet, which is what makes setNumberAndJustSaveSync assign
            // one.
            Doc doc = makeDoc(c.journal, 0);
            saveRow(doc, 1);
            saveRow(doc, 2);
            ASSERT_EQ(DocLDAO::setNumberAndJustSaveSync(doc), "");
            EXPECT_EQ(doc.number, expected);
            EXPECT_EQ(stored(doc.id).number, expected);
            // The rows hold a copy of the number, so numbering must update them together with the
            // head.
            const std::vector<DocRow> rows = must(DocRowLDAO::getListOfDocSync(doc));
            ASSERT_EQ(rows.size(), 2u);
            for (const DocRow& row : rows) EXPECT_EQ(row.number, expected);
        }
    }
    // The last number that the screens show still ignores deleted documents.
    EXPECT_EQ(must(DocLDAO::getLastNumber("JDEL")), 62);
    // The two answers agree here because the live 62 is above the deleted 60. The deleted 90 below
    // pulls them apart.
    EXPECT_EQ(must(lastNumberWithDeleted("JDEL")), 62);
    Doc deletedOnly = makeDoc("JDEL", 90, true, "TP", true);
    EXPECT_EQ(must(DocLDAO::getLastNumber("JDEL")), 62);
    EXPECT_EQ(must(lastNumberWithDeleted("JDEL")), 90);
    // A journal without documents answers 0, not an error.
    EXPECT_EQ(must(DocLDAO::getLastNumber("NONE")), 0);
    EXPECT_EQ(must(lastNumberWithDeleted("NONE")), 0);
}

TEST_F(TerminateTest, NumberingLeavesNumberedAndCloudDocumentsAloneAndReportsAMissingJournal) {
    saveJournal("JN", "CI", 1);
    Doc numbered = makeDoc("JN", 12);
    // Changed in memory alone. Had the call saved a document that already has a number, this text
    // would turn up in the store.
    numbered.comment = "not stored";
    EXPECT_EQ(DocLDAO::setNumberAndJustSaveSync(numbered), "");
    EXPECT_EQ(numbered.number, 12);
    EXPECT_EQ(stored(numbered.id).comment, std::nullopt);  // nothing written: the none it was stored with

    // A plain save accepts a document whose journal does not exist; numbering is the step that
    // needs the journal.
    Doc orphan = makeDoc("GONE", 0);
    EXPECT_EQ(DocLDAO::setNumberAndJustSaveSync(orphan), TS::lArgs("1395^Journal '{0}' not found", {"GONE"}));
    EXPECT_EQ(orphan.number, 0);
    EXPECT_EQ(stored(orphan.id).number, 0);
    EXPECT_NE(logText().find("DocLDAO.setNumber: journal GONE not found"), std::string::npos);

    // JN was stored above, so the refusal comes from the folder kind and not from a missing
    // journal.
    setFolderKind("logistics");
    Doc cloud = makeDoc("JN", 0);
    EXPECT_EQ(DocLDAO::setNumberAndJustSaveSync(cloud), TS::l("1394^Cannot set number in a non-local database"));
    EXPECT_EQ(cloud.number, 0);
    EXPECT_EQ(stored(cloud.id).number, 0);
}

// The refusal needs both conditions: a journal of type "CO" and the journal's own counter
// customer. Changing either one lets the document pass.
TEST_F(TerminateTest, ACustomerOrderNeedsARealCustomer) {
    saveJournal("CO1", "CO", 1, "CASH");
    saveJournal("CI1", "CI", 1, "CASH");
    struct Case {
        const char* journal;
        const char* thirdParty;
        bool dated;
        std::string message;
    };
    const std::string needsClient = TS::l("1400^You have to define the client before to register the order");
    const std::vector<Case> cases = {
        {"CO1", "CASH", true, needsClient},
        {"CO1", "ANN", true, ""},
        {"CI1", "CASH", true, ""},
        {"CO1", "CASH", false, "canSave"},  // the check of the save comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " " + c.thirdParty + (c.dated ? "" : " undated"));
        // Not stored, because the check works on the document as it is in memory.
        Doc doc = makeDoc(c.journal, 0, false, c.thirdParty);
        if (!c.dated) doc.date.reset();
        const ReturnActionMessage answer = DocLDAO::canTerminateAndSave(doc);
        // "canSave" is a marker and not a message: the expected text is then asked from canSave
        // itself. It must not be empty, or the case would pass without any refusal.
        const std::string expected = c.message == "canSave" ? DocLDAO::canSave(doc) : c.message;
        if (c.message == "canSave") {
            EXPECT_FALSE(expected.empty());
        }
        EXPECT_EQ(answer.message, expected);
        EXPECT_EQ(answer.result, expected.empty() ? 1 : 0);
    }
    EXPECT_NE(logText().find("docCanTerminateAndSave false " + needsClient), std::string::npos);
    // The line break right after the blank shows that an accepted document is logged with an empty
    // message.
    EXPECT_NE(logText().find("docCanTerminateAndSave true \n"), std::string::npos);
}

TEST_F(TerminateTest, TerminatingDatesNumbersAndSavesANewSaleAndKeepsAnOldDocument) {
    saveJournal("VS", "CI", 100);
    Doc sale = makeDoc("VS", 0);
    sale.isNew = true;
    // Dated yesterday, so the test can tell that a new document gets the time of its termination.
    sale.date = DateTime::now().addDays(-1);
    // Two clock readings enclose the call, as the exact time given to the document cannot be
    // known.
    const DateTime before = DateTime::now();
    ASSERT_EQ(DocLDAO::terminateAndSave(sale), "");
    const DateTime after = DateTime::now();
    ASSERT_TRUE(sale.date);
    EXPECT_GE(*sale.date, before);
    EXPECT_LE(*sale.date, after);
    EXPECT_FALSE(sale.isNew);
    EXPECT_FALSE(sale.isEditing);
    const Doc back = stored(sale.id);
    EXPECT_EQ(back.number, 100);
    ASSERT_TRUE(back.date);  // stored to the millisecond
    // Cutting to the millisecond can put the stored date before the first reading: a start at
    // 0.500 ms and a date at 0.600 ms are stored as 0 ms. The margin of 1000 microseconds covers
    // that.
    EXPECT_GE(*back.date, before.addMicros(-1000));
    EXPECT_LE(*back.date, after);
    EXPECT_FALSE(back.isNew);
    EXPECT_FALSE(back.isEditing);
    EXPECT_TRUE(DocLDAO::updated());

    // Not new: the date stays; already numbered: the number stays, also when terminated again.
    Doc old = makeDoc("VS", 12);
    const std::optional<DateTime> oldDate = old.date;
    ASSERT_EQ(DocLDAO::terminateAndSave(old, terminateOptions(false, true, "")), "");
    EXPECT_EQ(old.date, oldDate);
    EXPECT_EQ(stored(old.id).number, 12);
    EXPECT_EQ(stored(old.id).date, oldDate);
    // Follows docLDAOupdated of the last call: false here, while the default options above left it
    // true.
    EXPECT_FALSE(DocLDAO::updated());
    ASSERT_EQ(DocLDAO::terminateAndSave(sale), "");
    EXPECT_EQ(stored(sale.id).number, 100);
}

TEST_F(TerminateTest, TheExportIsAskedOnceAndOnlyInACloudFolder) {
    saveJournal("EX", "CI", 1);
    struct Case {
        const char* folder;
        bool toSynchronize;
        int64_t requests;
        bool numbered;
    };
    const std::vector<Case> cases = {
        {"logistics", true, 1, false},
        {"logistics", false, 0, false},
        {"local-only", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.toSynchronize ? " sync" : ""));
        setFolderKind(c.folder);
        Doc doc = makeDoc("EX", 0);
        // The counter runs on through the cases, so each case compares with its own starting
        // value.
        const int64_t requests = SyncServiceExport::requestCount();
        ASSERT_EQ(DocLDAO::terminateAndSave(doc, terminateOptions(true, c.toSynchronize, "")), "");
        EXPECT_EQ(SyncServiceExport::requestCount(), requests + c.requests);
        const Doc back = stored(doc.id);
        // A cloud folder leaves the document at number 0 and still saves it; a local one numbers
        // it.
        EXPECT_EQ(back.number != 0, c.numbered);
        // The stored mark is set just where an export was asked for. A local folder drops it even
        // though the options wanted it.
        EXPECT_EQ(back.isToSynchronize, c.requests == 1);
        EXPECT_FALSE(back.isEditing);
    }
    setFolderKind("local-only");
}

TEST_F(TerminateTest, AnEmailAddressTurnsTheCounterSaleIntoTheCustomersSale) {
    saveJournal("POS", "CI", 1, "CASH");
    TerminateTicketSpy spy;

    Doc first = makeDoc("POS", 0, true, "CASH");
    // Typed in mixed case on purpose: the customer is found under the lower-case address, while
    // the ticket goes to the address as typed.
    ASSERT_EQ(DocLDAO::terminateAndSave(first, terminateOptions(true, true, "Ann.Lee@Example.com")), "");
    const std::optional<ThirdParty> ann = must(ThirdPartyLDAO::getByEmail("ann.lee@example.com"));
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->isCustomer);
    EXPECT_EQ(first.thirdPartyId, ann->thirdPartyId);
    EXPECT_EQ(first.thirdPartyCode, ann->thirdPartyCode);
    EXPECT_EQ(first.thirdPartyName, ann->name);
    EXPECT_EQ(stored(first.id).thirdPartyId, ann->thirdPartyId);
    EXPECT_NE(logText().find("create customer by email for"), std::string::npos);
    // The typed address is no log's business.
    EXPECT_EQ(logText().find("Ann.Lee@Example.com"), std::string::npos);
    EXPECT_EQ(logText().find("ann.lee@example.com"), std::string::npos);

    // The same address again: the same customer.
    const size_t parties = must(ThirdPartyLDAO::getListFilter(0, {})).size();
    Doc second = makeDoc("POS", 0, true, "CASH");
    ASSERT_EQ(DocLDAO::terminateAndSave(second, terminateOptions(true, true, "ann.lee@example.com")), "");
    EXPECT_EQ(second.thirdPartyId, ann->thirdPartyId);
    EXPECT_EQ(must(ThirdPartyLDAO::getListFilter(0, {})).size(), parties);

    // A real customer keeps its sale; an address without "@" does nothing at all.
    Doc bob = makeDoc("POS", 0, true, "BOB");
    ASSERT_EQ(DocLDAO::terminateAndSave(bob, terminateOptions(true, true, "other@example.com")), "");
    EXPECT_EQ(bob.thirdPartyId, "BOB");
    Doc noAt = makeDoc("POS", 0, true, "CASH");
    ASSERT_EQ(DocLDAO::terminateAndSave(noAt, terminateOptions(true, true, "ann.example.com")), "");
    EXPECT_EQ(noAt.thirdPartyId, "CASH");
    EXPECT_FALSE(must(ThirdPartyLDAO::getByEmail("other@example.com")));

    // Four sales were terminated and three tickets went out: the address without "@" sent none,
    // and the sale of BOB did send one.
    ASSERT_EQ(spy.sent.size(), 3u);
    EXPECT_EQ(spy.sent[0].body, must(TicketLDAO::ticketText(stored(first.id))));
    EXPECT_EQ(spy.sent[0].address, "Ann.Lee@Example.com");
    EXPECT_EQ(spy.sent[1].body, must(TicketLDAO::ticketText(stored(second.id))));
    EXPECT_EQ(spy.sent[2].address, "other@example.com");

    // With the setting off the ticket still goes, to a sale that stays the counter sale.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("CREATE_CUSTOMER_WHEN_SENDING_EMAIL", DynValue(false)), "");
    Doc off = makeDoc("POS", 0, true, "CASH");
    ASSERT_EQ(DocLDAO::terminateAndSave(off, terminateOptions(true, true, "carl@example.com")), "");
    EXPECT_EQ(off.thirdPartyId, "CASH");
    EXPECT_FALSE(must(ThirdPartyLDAO::getByEmail("carl@example.com")));
    EXPECT_EQ(spy.sent.size(), 4u);
}

// The two cases stop at different points: the first before anything is written, the second while
// the number is being written, when a customer may already have been made from the address.
TEST_F(TerminateTest, ARefusedTerminateSendsNothingAndLeavesEverythingAsItWas) {
    saveJournal("RF", "CI", 1, "CASH");
    TerminateTicketSpy spy;
    struct Case {
        const char* name;
        const char* journal;
        bool dated;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"refused by the save's check", "RF", false, "check"},
        {"the number cannot be written", "RF", true, "numbering refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFolderKind("local-only");
        if (c.error != "check") {
            StoreFaults::clear();
            // Strikes updates of documents whose number is not 0. The saves that prepare the case
            // carry number 0 and pass, so the failure falls on the write of the new number.
            StoreFaults::failPuts("Doc", "numbering refused", StoreFaults::Put::update,
                                  [](const BaseConvert& r) { return static_cast<const Doc&>(r).number != 0; });
        }
        Doc doc = makeDoc(c.journal, 0, true, "CASH");
        // A new document would be dated now: the undated one must be an old one.
        doc.isNew = c.dated;
        if (!c.dated) doc.date.reset();
        // Saved again after the changes to isNew and date, so the store and the snapshot below
        // start out equal. It is an update with number 0, which the injected fault lets through.
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        // The state before the call, against which both the object and its stored record are
        // compared.
        const Doc given = doc;
        const std::string expected = c.error == "check" ? DocLDAO::canSave(doc) : c.error;
        ASSERT_FALSE(expected.empty());

        const std::string answer = DocLDAO::terminateAndSave(doc, terminateOptions(true, true, "dana@example.com"));
        // The check's message comes back unchanged, while the store's error is looked for within a
        // longer text.
        if (c.error == "check")
            EXPECT_EQ(answer, expected);
        else
            EXPECT_NE(answer.find(expected), std::string::npos) << answer;
        // The object in memory must be put back as well as the store; otherwise the caller would
        // go on with a number or customer that was not saved.
        EXPECT_EQ(doc.isNew, given.isNew);
        EXPECT_TRUE(doc.isEditing);
        EXPECT_EQ(doc.date, given.date);
        EXPECT_EQ(doc.number, 0);
        EXPECT_EQ(doc.thirdPartyId, "CASH");
        const Doc back = stored(doc.id);
        EXPECT_EQ(back.isNew, given.isNew);
        EXPECT_TRUE(back.isEditing);
        EXPECT_EQ(back.date, given.date);
        EXPECT_EQ(back.number, 0);
        EXPECT_EQ(back.thirdPartyId, "CASH");
        EXPECT_FALSE(must(ThirdPartyLDAO::getByEmail("dana@example.com")));  // rolled back
        EXPECT_TRUE(spy.sent.empty());
    }
    EXPECT_NE(logText().find("DocLDAO.setNumberAndJustSaveSync("), std::string::npos);
    // Removed before the next part, which is to be refused by the check and not by an injected
    // fault.
    StoreFaults::clear();

    // A cloud folder: a refused save asks for no export.
    setFolderKind("logistics");
    Doc cloud = makeDoc("RF", 0, true, "CASH");
    // The document is not marked as new, so terminating does not fill in the date and the save is
    // refused.
    cloud.date.reset();
    const int64_t requests = SyncServiceExport::requestCount();
    EXPECT_FALSE(DocLDAO::terminateAndSave(cloud).empty());
    EXPECT_EQ(SyncServiceExport::requestCount(), requests);
    EXPECT_TRUE(cloud.isEditing);
    setFolderKind("local-only");
}

// The ticket goes out after the save, so a mail error does not undo the sale. The numbers 1, 2 and
// 3 show that all three documents were saved in spite of their errors.
TEST_F(TerminateTest, TicketErrorsReachTheCallerAfterTheSave) {
    saveJournal("TK", "CI", 1, "CASH");
    {
        const TicketLDAO::Sender installed = TicketLDAO::sender();
        TicketLDAO::setSender({});
        Doc doc = makeDoc("TK", 0, true, "BOB");
        EXPECT_EQ(DocLDAO::terminateAndSave(doc, terminateOptions(true, true, "bob@example.com")),
                  "The ticket cannot be e-mailed: no e-mail service is set up");
        // Put back by hand, since no spy does it here. An ASSERT between the two setSender calls
        // could leave the test without a sender for what follows.
        TicketLDAO::setSender(installed);
        EXPECT_EQ(stored(doc.id).number, 1);
        EXPECT_FALSE(stored(doc.id).isEditing);
    }
    {
        // The program's own sender: a local-only folder has only the mail services, whose list
        // this folder's server does not give.
        Doc doc = makeDoc("TK", 0, true, "BOB");
        // A search backwards from position 0 can match only at the start, so this tests the prefix
        // and leaves the rest of the message open.
        EXPECT_EQ(DocLDAO::terminateAndSave(doc, terminateOptions(true, true, "bob@example.com"))
                      .rfind("Error loading Email provider:", 0),
                  0u);
        EXPECT_EQ(stored(doc.id).number, 2);
    }
    TerminateTicketSpy spy;
    spy.answer = "mail server down";
    Doc doc = makeDoc("TK", 0, true, "BOB");
    EXPECT_EQ(DocLDAO::terminateAndSave(doc, terminateOptions(true, true, "bob@example.com")), "mail server down");
    EXPECT_EQ(stored(doc.id).number, 3);
    EXPECT_FALSE(doc.isEditing);
    // A failed sending is not tried again.
    EXPECT_EQ(spy.sent.size(), 1u);
}

class TerminateCloudTest : public test::RestFolderTest {
protected:
    // Builds the JSON of a document as the server would answer it; nothing is stored. The id "SRV"
    // differs from the one sent, so the answer can be told from the request.
    static std::string storedDoc(int64_t sqlid, int64_t number) {
        Doc d;
        d.externalIntId = sqlid;
        d.number = number;
        d.docId = "SRV";
        return d.toJsonText();
    }
};

TEST_F(TerminateCloudTest, TheServerGivesTheNumberAndId) {
    struct Case {
        const char* name;
        int postStatus;
        std::string postBody;
        std::string message;  // "" when taken
    };
    const std::string noNumber = TS::l("1419^Cannot create the document on the server (number = 0)");
    const std::string noId = TS::l("1420^Cannot create the document on the server (sql id = 0)");
    const std::string failed = TS::l("1421^Cannot create the document on the server:\n");
    // Status 200 is not enough: the answer must be a single document object with both a number and
    // an id other than 0. A list around a valid document, or a bare id, counts as failed.
    const std::vector<Case> cases = {
        {"created", 200, storedDoc(77, 5), ""},
        {"no number", 200, storedDoc(77, 0), noNumber},
        {"number but no id", 200, storedDoc(0, 5), noId},
        {"server error", 500, "Exception: disk full", failed},
        {"not a document", 200, "[" + storedDoc(77, 5) + "]", failed},
        {"only an id", 200, "77", failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is captured by copy because the handler stays registered after the loop has
        // moved on.
        rest.addTableRoute("POST", "docrowpay", [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.postStatus;
            res.set_content(c.postBody, "application/json");
        });
        const int64_t postsBefore = rest.requestsTo("POST", "docrowpay");

        Doc doc;
        doc.docId = "NEW1";
        doc.journalId = "VF";
        doc.externalIntId = 0;
        const std::string message = DocLDAO::addDocInCloud(doc);
        // The general failure is a heading followed by its cause, so the heading is compared as a
        // prefix and something must follow it.
        if (c.message == failed) {
            EXPECT_EQ(message.rfind(failed, 0), 0u) << message;
            EXPECT_GT(message.size(), failed.size());
            EXPECT_EQ(message.find("[rethrow]"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, c.message);
        }
        // The number and the id are taken together or not at all: an answer with id 77 and number
        // 0 leaves both at 0 in the document.
        EXPECT_EQ(doc.externalIntId, c.message.empty() ? 77 : 0);
        EXPECT_EQ(doc.number, c.message.empty() ? 5 : 0);
        // One request for each call, also after status 500: a failed creation is not repeated.
        EXPECT_EQ(rest.requestsTo("POST", "docrowpay"), postsBefore + 1);
        if (!c.message.empty()) {
            EXPECT_NE(logText().find("DocLDAO.addDocInCloud("), std::string::npos);
        }
    }

    // The document's own JSON object goes alone: no list, no rows, no query; its answer stays
    // out of the log.
    bool sawPost = false;
    for (const test::ReceivedRequest& r : rest.requests()) {
        if (r.method == "POST" && r.path == "/docrowpay") {
            const nlohmann::json body = nlohmann::json::parse(r.body);
            ASSERT_TRUE(body.is_object());
            EXPECT_EQ(body.value("docheadid", ""), "NEW1");
            EXPECT_TRUE(r.params.empty());
            sawPost = true;
        }
    }
    // Without this the checks in the loop would pass unseen if no request had matched.
    EXPECT_TRUE(sawPost);
    EXPECT_EQ(logText().find("\"SRV\""), std::string::npos);
}

}  // namespace
}  // namespace neska
