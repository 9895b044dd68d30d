/*
 * Exercises the document store's local data access against a folder supplied by the base fixture:
 * lookups, saves, creation of sales and journal documents, import matching and preparation, due
 * dates, payments and totals. The fixture's helpers build records with unique keys and store them
 * through the same data-access classes the application code calls, so a test normally arranges
 * rows, calls one DocLDAO method and compares what is read back. Most rules are written as case
 * tables that run in a loop, with a scoped trace naming the failing case. One running counter
 * supplies the keys of documents and rows, and it carries on from test to test. Settings,
 * journals, third parties, terms and items have to be stored before the call that reads them.
 */
#include "store/dao_client/doc_ldao.h"

#include "base/tools/record_id.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class DocLDAOTest : public test::FolderTest {
protected:
    // Builds a document without storing it. The counter is raised first, so a call that brings it
    // to 5 gives docId "D5" and sysUId "uid-doc-5". The number is the caller's own, which lets a
    // test choose gaps, duplicates or 0 for an unnumbered document.
    static Doc docHead(const std::string& journalId, int64_t number, const std::string& name = "") {
        ++made;
        Doc doc;
        doc.sysUId = "uid-doc-" + std::to_string(made);
        doc.docId = "D" + std::to_string(made);
        doc.journalId = journalId;
        doc.number = number;
        doc.thirdPartyName = name;
        doc.date = DateTime::local(2025, 3, 4, 10, 0);
        return doc;
    }
    // Takes the document by value, so the local id assigned by the save lands in the copy and
    // comes back as the return value. A caller that goes on using its own document has to assign
    // that id, as the import and total-quantity tests do; otherwise its copy still looks unsaved.
    static int64_t storedDoc(Doc doc) {
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc.id;
    }
    static void storedJournal(Journal j) {
        j.sysUId = "uid-jnl-" + j.journalId;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Code, name and sysUId are derived from the id, so "CASH" is stored with the name "Name
    // CASH". The sale test relies on that text to prove that the name was looked up from the
    // stored third party.
    static void storedThirdParty(const std::string& id, const std::string& peppolEndpoint = "") {
        ThirdParty t;
        t.peppolEndpointID = peppolEndpoint;
        t.thirdPartyId = id;
        t.thirdPartyCode = "C-" + id;
        t.name = "Name " + id;
        t.sysUId = "uid-tp-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    // Rows draw on the same counter as documents, so storing a row also moves the next document
    // key on. Code that rebuilds a key from the counter must do so before any further helper call.
    static void storedRow(int64_t docId, const std::string& itemId, double qty, bool deleted = false) {
        ++made;
        DocRow r;
        r.doc_id = docId;
        r.itemId = itemId;
        r.qty = qty;
        r.deleted = deleted;
        r.docRowId = "R" + std::to_string(made);
        r.sysUId = "uid-row-" + std::to_string(made);
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    // The first numeric value is the number of days and the second the adjustment: in the due-date
    // test 3 moves the result to the end of the month, while 1 and 2 leave the day as counted. A
    // failed ASSERT here leaves only this helper, and the calling test runs on.
    static void storedTerm(const std::string& code, double days, double adjustment, bool isDefault) {
        LookupCodeLDAO terms("PAYDELAY");
        ASSERT_TRUE(terms.isTable("test"));
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueNumerics = {days, adjustment, 0.0};
        c.valueBooleans = {isDefault};
        ASSERT_EQ(terms.save(c), "");
    }
    // Counts elapsed hours rather than wall-clock time. The LL factors keep the product in 64
    // bits: 9 hours are 32,400,000,000 microseconds, which a 32-bit int can't hold.
    static DateTime hoursAgo(int hours) {
        return DateTime::fromEpochMicros(DateTime::now().epochMicros() - hours * 3600LL * 1000000LL);
    }

    // Never reset, so key values depend on which tests ran before in the same process. Tests
    // therefore read doc.docId or this counter instead of writing out a key such as "D1".
    static inline int made = 0;
};

TEST_F(DocLDAOTest, JournalNumberLookupAnswersCopiesAndSeesEveryWrite) {
    Journal adjustments;
    adjustments.journalId = "VF";
    adjustments.type = "KM";
    storedJournal(adjustments);
    Doc doc = docHead("VF", 5, "first");
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

    // The lookup hands out a copy. Changing the returned name must not show up in the next lookup,
    // which still answers "first"; if callers shared one object, an unsaved edit would leak into
    // other readers.
    std::optional<Doc> got = must(DocLDAO::getByJournalIdNumberSync("VF", 5));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, doc.id);
    got->thirdPartyName = "changed by a caller";
    EXPECT_EQ(must(DocLDAO::getByJournalIdNumberSync("VF", 5))->thirdPartyName, "first");

    // Each kind of write in between is seen by the next lookup.
    doc.thirdPartyName = "second";
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    EXPECT_EQ(must(DocLDAO::getByJournalIdNumberSync("VF", 5))->thirdPartyName, "second");
    doc.thirdPartyName = "third";
    ASSERT_EQ(DocLDAO::save(doc), "");
    EXPECT_EQ(must(DocLDAO::getByJournalIdNumberSync("VF", 5))->thirdPartyName, "third");
    std::vector<Doc> all{doc};
    all[0].thirdPartyName = "fourth";
    ASSERT_EQ(DocLDAO::justSaveAllSync(all), "");
    EXPECT_EQ(must(DocLDAO::getByJournalIdNumberSync("VF", 5))->thirdPartyName, "fourth");
    doc = all[0];  // the copy saved last: the other one was read before its save
    // Saving with the deleted flag hides the document from the journal and number lookup. The
    // physical delete further down is checked by local id as well, since there the record itself
    // must be gone.
    doc.deleted = true;
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    EXPECT_FALSE(must(DocLDAO::getByJournalIdNumberSync("VF", 5)));

    Doc other = docHead("VF", 6);
    ASSERT_EQ(DocLDAO::justSaveSync(other), "");
    ASSERT_TRUE(must(DocLDAO::getByJournalIdNumberSync("VF", 6)));
    ASSERT_EQ(DocLDAO::justDeleteSync(other), "");
    EXPECT_FALSE(must(DocLDAO::getByJournalIdNumberSync("VF", 6)));
    EXPECT_FALSE(must(DocLDAO::getSync(other.id)));

    // A miss is not remembered: a document stored meanwhile by any path is found.
    EXPECT_FALSE(must(DocLDAO::getByJournalIdNumberSync("VF", 7)));
    storedDoc(docHead("VF", 7, "imported"));
    EXPECT_EQ(must(DocLDAO::getByJournalIdNumberSync("VF", 7))->thirdPartyName, "imported");

    // The count of 0 covers flagged records too: VF 5 was only marked deleted above, and countAll
    // includes such records, as the export test shows with its count of 4.
    ASSERT_EQ(DocLDAO::deleteAllSync(), "");
    EXPECT_FALSE(must(DocLDAO::getByJournalIdNumberSync("VF", 7)));
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
}

// A phantom is a started sale that was left behind. It is reused when it is recent, has no rows
// and carries exactly the customer the new sale would get. The age limit lies between the 7 and 9
// hours tried here. An empty customer is compared like any other, so a phantom on "CASH" is
// refused when no counter customer is asked for.
TEST_F(DocLDAOTest, SaleTakesBackOnlyAnEmptyRecentSaleOfTheSameCustomer) {
    storedThirdParty("CASH");
    storedThirdParty("OTHER");
    Journal pos;
    pos.journalId = "POS";
    pos.type = "CT";
    pos.counterSaleThirdPartyId = "CASH";
    storedJournal(pos);

    // thirdPartyId is the customer already on the phantom, while setCounterSale decides whether
    // the new sale asks for the journal's counter customer, "CASH".
    struct Case {
        const char* name;
        int ageHours;
        const char* thirdPartyId;
        bool withRow;
        bool setCounterSale;
        bool takenBack;
    };
    const Case cases[] = {
        {"7 hours old", 7, "CASH", false, true, true},
        {"9 hours old", 9, "CASH", false, true, false},
        {"with a row", 7, "CASH", true, true, false},
        {"other customer", 7, "OTHER", false, true, false},
        {"no customer asked, none on it", 7, "", false, false, true},
        {"no customer asked, counter customer on it", 7, "CASH", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the documents of the previous case, including the phantom it refused. Without
        // this an older candidate could be taken back in place of the one being tested.
        ASSERT_EQ(DocLDAO::deleteAllSync(), "");
        Doc phantom = docHead("POS", 0);
        phantom.isNew = true;
        phantom.isEditing = true;
        phantom.thirdPartyId = c.thirdPartyId;
        phantom.date = hoursAgo(c.ageHours);
        const int64_t phantomId = storedDoc(phantom);
        if (c.withRow) storedRow(phantomId, "", 1);

        // A fixed moment that differs from the phantom's own date, so the later comparison proves
        // that a reused document is given the date and agent of the new sale.
        const DateTime at = DateTime::local(2026, 5, 6, 11, 30);
        Doc sale = must(DocLDAO::createSale(pos, "AGENT", at, c.setCounterSale));
        EXPECT_EQ(sale.id == phantomId, c.takenBack);
        EXPECT_EQ(sale.agentCode, "AGENT");
        EXPECT_EQ(sale.date, at);
        EXPECT_TRUE(sale.isNew);
        EXPECT_TRUE(sale.isEditing);
        EXPECT_EQ(sale.journalId, "POS");
        // A refused phantom leads to a fresh document whose id is still a new-record id, meaning
        // that createSale has not stored it. Its customer and name are filled only when the
        // counter sale was asked for.
        if (!c.takenBack) {
            EXPECT_TRUE(isNewRecordId(sale.id));
            EXPECT_EQ(sale.thirdPartyId, c.setCounterSale ? "CASH" : "");
            EXPECT_EQ(sale.thirdPartyName, c.setCounterSale ? "Name CASH" : "");
        }
    }
    // Both branches have run by now, so the log must hold a line for reuse and a line for
    // creation.
    const std::string log = logText();
    EXPECT_NE(log.find("): take back a phantom doc "), std::string::npos);
    EXPECT_NE(log.find("): create new "), std::string::npos);
}

TEST_F(DocLDAOTest, DocumentInJournalTakesItsBookingCompanyCurrency) {
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("COMPANY_CURRID", DynValue("USD")), "");
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("B2_COMPANY_CURRID", DynValue("GBP")), "");
    struct Case {
        const char* bookingCompany;
        const char* currency;
    };
    // The booking company prefixes the setting key: "B2" reads B2_COMPANY_CURRID and gets GBP,
    // while an empty one reads COMPANY_CURRID and gets USD. "B3" has no setting of its own and
    // ends on EUR, not on the USD of the unprefixed key.
    for (const Case& c : {Case{"", "USD"}, Case{"B2", "GBP"}, Case{"B3", "EUR"}}) {
        SCOPED_TRACE(c.bookingCompany);
        Journal j;
        j.journalId = "VF";
        j.type = "CI";
        j.initialStatus = "OPEN";
        j.bookingCompany = c.bookingCompany;
        Doc doc = must(DocLDAO::createInJournal(j, "AG", "IN"));
        EXPECT_EQ(doc.currencyCode, c.currency);
        EXPECT_EQ(doc.currencyRate, 1.0);
        EXPECT_EQ(doc.status, "OPEN");
        EXPECT_EQ(doc.journalType, "CI");
        EXPECT_EQ(doc.posOperation, "IN");
        EXPECT_TRUE(doc.date.has_value());
        EXPECT_TRUE(doc.sysCreationDateTime.has_value());
        EXPECT_FALSE(doc.docId.empty());
        EXPECT_FALSE(doc.sysUId.empty());
        EXPECT_TRUE(isNewRecordId(doc.id));
    }
    // Creating a document in a journal only prepares it in memory. Three were created in the loop
    // and none may have reached the table.
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
}

// The server id is tried first, but for a live import it counts only if the sysUId agrees too;
// otherwise the docId decides. An import marked deleted is matched by server id alone.
TEST_F(DocLDAOTest, ImportedDocumentIsMatchedByServerIdThenByDocId) {
    Doc byServer = docHead("VF", 1);
    byServer.externalIntId = 7;
    const int64_t serverMatch = storedDoc(byServer);
    const int64_t keyMatch = storedDoc(docHead("VF", 2));
    // The counter still holds the value used for the second document. It has to be read here,
    // because each docHead call in the loop below raises it again.
    const std::string keyOfSecond = "D" + std::to_string(made);

    struct Case {
        const char* name;
        int64_t externalIntId;
        bool deleted;
        std::string sysUId;
        int64_t expected;  // 0: none
    };
    // In the first case server id 7 belongs to a record with another sysUId, so the match falls
    // through to the docId and gives the second document. With server id 99 and the deleted flag
    // the answer is none, although the docId would have matched.
    const Case cases[] = {
        {"server id of another sysUId", 7, false, "someone-else", keyMatch},
        {"server id of the same sysUId", 7, false, byServer.sysUId, serverMatch},
        {"deleted with a known server id", 7, true, "someone-else", serverMatch},
        {"deleted with an unknown server id", 99, true, "x", 0},
        {"deleted without server id", 0, true, "x", 0},
        {"no server id", 0, false, "x", keyMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc imported = docHead("VF", 2);
        imported.docId = keyOfSecond;
        imported.externalIntId = c.externalIntId;
        imported.deleted = c.deleted;
        imported.sysUId = c.sysUId;
        std::optional<Doc> found = must(DocLDAO::getLocalObject(imported));
        EXPECT_EQ(found ? found->id : 0, c.expected);
    }
    // Case two agrees on the sysUId and case three is a deletion, so of the three imports with
    // server id 7 just the first one logs the conflict.
    EXPECT_EQ(countOf(logText(), "DocLDAO.getLocalObject: externalIntId 7 already exists with a different sysUId"), 1u);
}

// A date at midnight is treated as lacking a time of day and takes the creation time if both fall
// on the same day: 4 March 00:00 with a creation at 14:25 becomes 4 March 14:25. A creation on 5
// March leaves the date at midnight. With no date at all, the remaining creation times fill it.
TEST_F(DocLDAOTest, ImportPreparationFillsTheDatesAndClearsTheEditingState) {
    using D = DateTime;
    struct Case {
        const char* name;
        std::optional<DateTime> date;
        std::optional<DateTime> timeCreation;
        std::optional<DateTime> sysCreation;
        std::optional<DateTime> expectedDate;
        std::optional<DateTime> expectedTimeCreation;
    };
    const D midnight = D::local(2025, 3, 4);
    const D afternoon = D::local(2025, 3, 4, 14, 25);
    const D nextDay = D::local(2025, 3, 5, 14, 25);
    const D morning = D::local(2025, 3, 4, 9, 0);
    const Case cases[] = {
        {"midnight, created that day", midnight, afternoon, morning, afternoon, afternoon},
        {"midnight, created the next day", midnight, nextDay, morning, midnight, nextDay},
        {"with a time of day", morning, afternoon, morning, morning, afternoon},
        {"no date nor creation time", std::nullopt, std::nullopt, morning, morning, morning},
        {"no date, created at midnight", std::nullopt, afternoon, midnight, afternoon, afternoon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = docHead("VF", 1);
        doc.date = c.date;
        doc.timeCreation = c.timeCreation;
        doc.sysCreationDateTime = c.sysCreation;
        doc.isNew = true;
        doc.isEditing = true;
        doc.updateType = 3;
        ASSERT_EQ(DocLDAO::importBeforeSave(doc), "");
        EXPECT_EQ(doc.date, c.expectedDate);
        EXPECT_EQ(doc.timeCreation, c.expectedTimeCreation);
        EXPECT_FALSE(doc.isNew);
        EXPECT_FALSE(doc.isEditing);
        EXPECT_EQ(doc.updateType, 0);
    }

    // A deleted document is only reported.
    Doc deleted = docHead("VF", 2);
    deleted.deleted = true;
    deleted.isEditing = true;
    ASSERT_EQ(DocLDAO::importBeforeSave(deleted), "");
    EXPECT_TRUE(deleted.isEditing);
    EXPECT_NE(logText().find("is deleted"), std::string::npos);

    // An invoice gets its Peppol fields refreshed; one not stored yet is not stored here (the
    // import's own save follows), a stored one is.
    storedThirdParty("PEPPOL", "0208:0123456789");
    // The start date precedes the invoice date of 1 June 2026, and the customer has an endpoint,
    // so the refresh turns the send flag on.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))), "");
    Doc invoice = docHead("VF", 3);
    invoice.journalType = "CI";
    invoice.thirdPartyId = "PEPPOL";
    invoice.date = DateTime::local(2026, 6, 1, 10, 0);
    ASSERT_EQ(DocLDAO::importBeforeSave(invoice), "");
    EXPECT_TRUE(invoice.isToSendToPeppol);
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
    // The flag is cleared before storing so that its return can only come from the import
    // preparation. The local id must be put on the invoice, as it ties the object to its stored
    // record, and the check then reads the record rather than the object.
    invoice.isToSendToPeppol = false;
    invoice.id = storedDoc(invoice);
    ASSERT_EQ(DocLDAO::importBeforeSave(invoice), "");
    EXPECT_TRUE(must(DocLDAO::getSync(invoice.id))->isToSendToPeppol);

    // Missing values are decided explicitly: no date is never the same day as another, yet it
    // counts as having no time. One second past midnight is already a time of day.
    EXPECT_FALSE(DocLDAO::sameDay(std::nullopt, midnight));
    EXPECT_TRUE(DocLDAO::sameDay(midnight, afternoon));
    EXPECT_TRUE(DocLDAO::isTimeZero(std::nullopt));
    EXPECT_FALSE(DocLDAO::isTimeZero(D::local(2025, 3, 4, 0, 0, 1)));
}

// The 2020 creation time is overwritten by the document's date on every save, single or in a
// batch. The modification time is set only when the second argument is true, and a cleared
// synchronize mark stays cleared through such a save.
TEST_F(DocLDAOTest, StoringKeepsTheCreationTimeEqualToTheDate) {
    Doc doc = docHead("VF", 1);
    doc.timeCreation = DateTime::local(2020, 1, 1, 8, 0);
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    EXPECT_EQ(must(DocLDAO::getSync(doc.id))->timeCreation, doc.date);
    EXPECT_FALSE(doc.sysModificationDateTime);

    doc.date = DateTime::local(2025, 6, 1, 12, 0);
    doc.isToSynchronize = false;
    ASSERT_EQ(DocLDAO::justSaveSync(doc, true), "");
    const std::optional<Doc> stored = must(DocLDAO::getSync(doc.id));
    EXPECT_EQ(stored->timeCreation, DateTime::local(2025, 6, 1, 12, 0));
    EXPECT_TRUE(stored->sysModificationDateTime);
    EXPECT_FALSE(stored->isToSynchronize);

    std::vector<Doc> batch{docHead("VF", 2), docHead("VF", 3)};
    batch[1].date = DateTime::local(2025, 7, 1, 9, 15);
    ASSERT_EQ(DocLDAO::justSaveAllSync(batch), "");
    EXPECT_EQ(must(DocLDAO::getByJournalIdNumberSync("VF", 3))->timeCreation, DateTime::local(2025, 7, 1, 9, 15));
}

// Of the four documents just number 1 is marked, not being edited and not deleted, so both counts
// and the list must agree on it. countAll applies none of these conditions and gives 4.
TEST_F(DocLDAOTest, ExportCountsSkipDocumentsBeingEdited) {
    struct Case {
        bool marked, editing, deleted;
    };
    int n = 0;
    for (const Case& c : {Case{true, false, false}, Case{true, true, false}, Case{true, false, true},
                          Case{false, false, false}}) {
        Doc doc = docHead("VF", ++n);
        doc.isToSynchronize = c.marked;
        doc.isEditing = c.editing;
        doc.deleted = c.deleted;
        storedDoc(doc);
    }
    EXPECT_EQ(must(DocLDAO::countToSynchronize()), 1);
    EXPECT_EQ(must(DocLDAO::countUnsync()), 1);
    const std::vector<Doc> toSend = must(DocLDAO::getToSynchronize());
    ASSERT_EQ(toSend.size(), 1u);
    EXPECT_EQ(toSend[0].number, 1);
    EXPECT_EQ(must(DocLDAO::countAll()), 4);
}

TEST_F(DocLDAOTest, LinksNumbersAndDatesOfTheTable) {
    Doc old = docHead("VF", 1);
    old.date = DateTime::local(1999, 12, 31, 23, 0);
    storedDoc(old);
    Doc linked = docHead("VF", 4);
    linked.journalId2 = "VL";
    linked.number2 = 9;
    linked.date = DateTime::local(2024, 2, 1);
    storedDoc(linked);
    // The local id of `linked` was never set, because storedDoc worked on a copy; this copy is
    // therefore stored as a further record and needs its own sysUId and docId. Its number 8 and
    // its 2030 date would win as last number and last date if deleted documents were counted.
    Doc linkedDeleted = linked;
    linkedDeleted.sysUId = "uid-linked-deleted";
    linkedDeleted.docId = "LD";
    linkedDeleted.number = 8;
    linkedDeleted.deleted = true;
    linkedDeleted.date = DateTime::local(2030, 1, 1);
    storedDoc(linkedDeleted);
    Doc last = docHead("VC", 2);
    last.date = DateTime::local(2026, 1, 1);
    storedDoc(last);

    const std::vector<Doc> links = must(DocLDAO::getByJournalId2Number2("VL", 9));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].number, 4);
    EXPECT_TRUE(must(DocLDAO::getByJournalId2Number2("VL", 10)).empty());
    EXPECT_EQ(must(DocLDAO::getFirstInJournalId("VC"))->number, 2);
    EXPECT_FALSE(must(DocLDAO::getFirstInJournalId("VX")));
    EXPECT_EQ(must(DocLDAO::getLastNumber("VF")), 4);
    EXPECT_EQ(must(DocLDAO::getLastNumber("VX")), 0);
    EXPECT_EQ(must(DocLDAO::getByDocIdSync(last.docId))->journalId, "VC");
    EXPECT_FALSE(must(DocLDAO::getByDocIdSync("LD")));

    // The document of 1999 is live but is not answered as the first date; the one of February 2024
    // is.
    EXPECT_EQ(must(DocLDAO::getFirstDateOfDocuments()), DateTime::local(2024, 2, 1));
    EXPECT_EQ(must(DocLDAO::getLastDateOfDocuments()), DateTime::local(2026, 1, 1));
    ASSERT_EQ(DocLDAO::deleteAllSync(), "");
    EXPECT_FALSE(must(DocLDAO::getLastDateOfDocuments()));

    EXPECT_FALSE(DocLDAO::updated());
    ASSERT_EQ(DocLDAO::setUpdated(true), "");
    EXPECT_TRUE(DocLDAO::updated());
}

TEST_F(DocLDAOTest, DueDateAddsCalendarDaysOfTheTerm) {
    using D = DateTime;
    // Without any term: a week.
    EXPECT_EQ(must(DocLDAO::computeDueDate(D::local(2025, 1, 15), "30E")), D::local(2025, 1, 22));

    // The days are truncated: 30.7 counts as 30, so 10 October gives 9 November and not the 10th.
    // For "30E", 15 January plus 30 days is 14 February, which then moves to 28 February, or to
    // the 29th in 2024, with the time of day kept.
    storedTerm("30E", 30, 3, false);
    storedTerm("30S", 30, 2, false);
    storedTerm("1", 1, 1, false);
    storedTerm("30", 30.7, 1, false);
    struct Case {
        const char* name;
        std::optional<DateTime> date;
        const char* code;
        std::optional<DateTime> due;
    };
    // Days are added on the calendar, not as blocks of 24 hours. Where summer time ends between 10
    // October and 9 November, 720 elapsed hours would stop at 23:00 on 8 November, one day short.
    const Case cases[] = {
        {"end of month", D::local(2025, 1, 15, 10, 30), "30E", D::local(2025, 2, 28, 10, 30)},
        {"end of a leap February", D::local(2024, 1, 15), "30E", D::local(2024, 2, 29)},
        {"same day changes nothing", D::local(2025, 1, 15), "30S", D::local(2025, 2, 14)},
        {"unknown code, no default", D::local(2025, 1, 15), "NOPE", D::local(2025, 1, 22)},
        {"no date", std::nullopt, "30E", std::nullopt},
        {"one day over the spring change", D::local(2026, 3, 28), "1", D::local(2026, 3, 29)},
        {"thirty days over the autumn change", D::local(2026, 10, 10), "30", D::local(2026, 11, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(must(DocLDAO::computeDueDate(c.date, c.code)), c.due);
    }
    const DateTime dst = *must(DocLDAO::computeDueDate(D::local(2026, 3, 28), "1"));
    EXPECT_EQ(dst.hour(), 0);
    EXPECT_EQ(dst.day(), 29);

    EXPECT_FALSE(must(DocLDAO::getDefaultPaymentTerm()));
    // Once a default term exists it replaces the one-week fallback for an unknown or empty code:
    // 15 January now gives the 25th instead of the 22nd. A known code such as "30E" still uses its
    // own term.
    storedTerm("10", 10, 1, true);
    EXPECT_EQ(must(DocLDAO::getDefaultPaymentTerm())->code, "10");
    EXPECT_EQ(must(DocLDAO::computeDueDate(D::local(2025, 1, 15), "NOPE")), D::local(2025, 1, 25));
    EXPECT_EQ(must(DocLDAO::computeDueDate(D::local(2025, 1, 15), "")), D::local(2025, 1, 25));
    EXPECT_EQ(must(DocLDAO::computeDueDate(D::local(2025, 1, 15), "30E")), D::local(2025, 2, 28));
}

TEST_F(DocLDAOTest, PaymentIsRequiredByTheJournalOrThePayments) {
    struct Case {
        const char* journalType;
        bool isVatIncluded;
        bool isInputPayment;
        std::vector<double> payments;
        bool required;
    };
    // An order or delivery journal (CO, CD) requires payment when its prices include VAT, and a
    // journal flagged for payment input does so whatever its type. Failing both, a payment with a
    // non-zero amount is enough. The last case stores no journal, which must give false rather
    // than an error.
    const Case cases[] = {
        {"CI", true, false, {}, false},      {"CO", true, false, {}, true},   {"CD", true, false, {}, true},
        {"CO", false, false, {}, false},     {"CI", true, true, {}, true},    {"CI", false, false, {12.5}, true},
        {"CI", false, false, {0.0}, false},  {"", false, false, {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string journalId = "J" + std::to_string(++n);
        SCOPED_TRACE(journalId);
        if (c.journalType[0] != '\0') {
            Journal j;
            j.journalId = journalId;
            j.type = c.journalType;
            j.isVatIncluded = c.isVatIncluded;
            j.isInputPayment = c.isInputPayment;
            storedJournal(j);
        }
        Doc doc = docHead(journalId, 1);
        std::vector<DocPayment> payments;
        for (double amount : c.payments) {
            DocPayment p;
            p.amount = amount;
            payments.push_back(p);
        }
        // Added to every case: a deleted payment of 50 must not make payment required, or the
        // cases expecting false would fail.
        DocPayment removed;
        removed.amount = 50;
        removed.deleted = true;
        payments.push_back(removed);
        doc.setDocPayments(payments);
        EXPECT_EQ(must(DocLDAO::isPaymentRequired(doc)), c.required);
    }
}

TEST_F(DocLDAOTest, TotalQuantityLeavesOutMarkedItemsAndTotalsAddUp) {
    Item kept;
    kept.itemId = "BOX";
    kept.sysUId = "uid-item-box";
    ASSERT_EQ(ItemLDAO::justSaveSync(kept), "");
    Item outOfTotal;
    outOfTotal.itemId = "DEPOSIT";
    outOfTotal.isNotInTotalQty = true;
    outOfTotal.sysUId = "uid-item-deposit";
    ASSERT_EQ(ItemLDAO::justSaveSync(outOfTotal), "");

    Doc doc = docHead("VF", 1);
    EXPECT_EQ(must(DocLDAO::getTotalQtySync(doc)), 0.0);
    // The quantity is summed from the stored rows by local id, so the id has to be on the document
    // first; the unsaved document above gives 0.
    doc.id = storedDoc(doc);
    storedRow(doc.id, "DEPOSIT", 5);
    storedRow(doc.id, "DEPOSIT", 1);
    storedRow(doc.id, "BOX", 3);
    storedRow(doc.id, "", -2);
    storedRow(doc.id, "UNKNOWN", 4);
    storedRow(doc.id, "BOX", 100, true);
    storedRow(storedDoc(docHead("VF", 2)), "BOX", 50);
    // 3 for BOX, -2 for the row without an item and 4 for the unknown item make 5. Left out are
    // the DEPOSIT rows, the deleted row of 100 and the 50 that belongs to another document.
    EXPECT_EQ(must(DocLDAO::getTotalQtySync(doc)), 5.0);

    doc.totalBaseAmounts = {100.0, 20.5, 0.25};
    doc.totalVatAmounts = {21.0, 1.23};
    EXPECT_DOUBLE_EQ(DocLDAO::getTotalBaseAmount(doc), 120.75);
    EXPECT_DOUBLE_EQ(DocLDAO::getTotalVatAmount(doc), 22.23);
    EXPECT_EQ(DocLDAO::getTotalBaseAmount(Doc()), 0.0);
}

// The flag is the live item's: a deleted item marked out of the total no longer keeps its rows out,
// while the live item of that code does.
TEST_F(DocLDAOTest, TotalQuantityReadsTheFlagOfTheLiveItem) {
    Item gone;
    gone.itemId = "BAG";
    gone.isNotInTotalQty = true;
    gone.deleted = true;
    gone.sysUId = "uid-item-bag-gone";
    ASSERT_EQ(ItemLDAO::justSaveSync(gone), "");
    Item goneToo;
    goneToo.itemId = "CUP";
    goneToo.isNotInTotalQty = true;
    goneToo.deleted = true;
    goneToo.sysUId = "uid-item-cup-gone";
    ASSERT_EQ(ItemLDAO::justSaveSync(goneToo), "");
    Item live;
    live.itemId = "CUP";
    live.sysUId = "uid-item-cup";
    ASSERT_EQ(ItemLDAO::justSaveSync(live), "");

    Doc doc = docHead("VF", 3);
    doc.id = storedDoc(doc);
    storedRow(doc.id, "BAG", 2);
    storedRow(doc.id, "CUP", 0.5);
    storedRow(doc.id, "CUP", 0.25);
    // BAG has only a deleted item and counts with 2; CUP has a live, unmarked item and adds 0.5
    // and 0.25, giving 2.75. Marking the live CUP afterwards leaves the 2 of BAG, so the flag is
    // read anew on each call.
    EXPECT_DOUBLE_EQ(must(DocLDAO::getTotalQtySync(doc)), 2.75);

    live.isNotInTotalQty = true;
    ASSERT_EQ(ItemLDAO::justSaveSync(live), "");
    EXPECT_DOUBLE_EQ(must(DocLDAO::getTotalQtySync(doc)), 2.0);
}

// Number 0 means not numbered yet, and the label then falls back to the local id with a "#" before
// it. For a numbered document the local id 3 doesn't appear.
TEST_F(DocLDAOTest, LabelIsJournalAndNumberOrLocalId) {
    Doc numbered = docHead("VF", 12);
    numbered.id = 3;
    Doc unnumbered = docHead("VF", 0);
    unnumbered.id = 345;
    EXPECT_EQ(DocLDAO::getJnlNumber(numbered), "VF 12");
    EXPECT_EQ(DocLDAO::getJnlNumber(unnumbered), "VF #345");
}

}  // namespace
}  // namespace neska
