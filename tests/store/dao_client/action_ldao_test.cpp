/*
 * Checks how actions are stored and how Peppol actions drive the status fields of their document.
 * A send is recorded as an action, from an access-point document or from a bare status text; later
 * checks and deletes change that action, and the document then mirrors its latest Peppol action.
 * Actions are tied to documents by journal id and number. Further tests cover the list filter,
 * delete and undelete with and without a server, the queue file for the bridge, and reads of a
 * closed store.
 */
#include "store/dao_client/action_ldao.h"

#include "base/services/file_tools.h"
#include "base/services/toast.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/services/maps.h"
#include "store/dao_client/access_point_hooks.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/access_point_server.h"
#include "support/cloud_folder_test.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {
namespace {

using test::must;

// Builds an access-point answer with a fixed creation time and transmission id, so the tests can
// compare the action's start time, the document's sent date and the body text exactly. Errors are
// left unset unless the caller passes them.
ZaviviOutboundDocument actionOutbound(const std::string& id, const std::string& technical, const std::string& business,
                                      std::optional<std::vector<ZaviviError>> errors = std::nullopt) {
    ZaviviOutboundDocument o;
    o.id = id;
    ZaviviOutboundDocumentAttribute a;
    a.createdAt = DateTime::local(2026, 3, 1, 9, 15);
    a.technicalStatus = technical;
    a.businessStatus = business;
    a.transmissionId = "tx-9";
    a.errors = std::move(errors);
    o.attributes = a;
    return o;
}

// Gives each test an invoice journal VF, a credit journal NC, a customer C1 with a Peppol
// endpoint, and the company settings for the access point. A test that wants a refusal takes one
// of these away or uses a journal that is not here.
class ActionPeppolTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        addJournal("VF", "CI");
        addJournal("NC", "CO");
        ThirdParty t;
        t.sysUId = "tp-1";
        t.thirdPartyId = "C1";
        t.peppolEndpointID = "0208:0123456749";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        ASSERT_EQ(Settings::save("COMPANY_ZAVIVI_UUID", DynValue("sup-1")), "");
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))), "");
    }
    // A failed ASSERT in this helper leaves only the helper, not SetUp; the test is still marked
    // as failed.
    static void addJournal(const std::string& id, const std::string& type) {
        Journal j;
        j.sysUId = "j-" + id;
        j.journalId = id;
        j.type = type;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Stores a document without checking that its journal exists, which lets a test make an
    // orphan. EXPECT is used because ASSERT cannot stand in a function that returns a value. The
    // sysUId is built from journal and number, so VF and 12 give "d-VF12", and a pair must not be
    // repeated within a test.
    static Doc addDoc(const std::string& journalId, int64_t number, const std::string& type = "CI") {
        Doc d;
        d.sysUId = "d-" + journalId + std::to_string(number);
        d.journalId = journalId;
        d.number = number;
        d.journalType = type;
        d.thirdPartyId = "C1";
        d.date = DateTime::local(2026, 2, 1);
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    // Reads the stored row again by id, so that the checks see what was written and not the
    // caller's copy in memory. A missing row makes value() throw and fails the test.
    static Doc reread(const Doc& d) { return must(DocLDAO::getSync(d.id)).value(); }
    static Action last(const Doc& d) { return must(ActionLDAO::getLastPeppolActionByDocSync(d)).value(); }
};

// The slash appears only with a business status; an empty one must not leave "sent/".
TEST_F(ActionPeppolTest, StatusTextJoinsANonEmptyBusinessStatus) {
    EXPECT_EQ(ActionLDAO::getStatuses("sent", ""), "sent");
    EXPECT_EQ(ActionLDAO::getStatuses("sent", "acknowledged"), "sent/acknowledged");
}

TEST_F(ActionPeppolTest, SentSendIsClosedAndCopiedToTheDocument) {
    Doc doc = addDoc("VF", 12);
    ASSERT_EQ(ActionLDAO::savePeppolSend(doc, actionOutbound("out-1", "sent", "acknowledged")), "");
    const Action a = last(doc);
    EXPECT_EQ(a.actionTypeId, "PEPPOL");
    EXPECT_EQ(a.sysUId, "out-1");
    // The subject holds the joined status text, while status holds the short outcome: "sent" gives
    // OK and a close date, so nothing is left open for this send.
    EXPECT_EQ(a.subject, "sent/acknowledged");
    EXPECT_EQ(a.status, "OK");
    EXPECT_TRUE(a.closeDate);
    EXPECT_EQ(a.startTime, "09:15:00");
    const std::string body = a.body.value_or("");
    ASSERT_EQ(body.front(), '[');
    // The text inside the brackets is not compared; the comparison starts at the first closing
    // bracket and covers the rest of the body exactly.
    EXPECT_EQ(body.substr(body.find(']')), "] sending VF-12 status: sent/acknowledged\n  => id: 'out-1'\n"
                                           "  => transmission id: 'tx-9'\n");
    const Doc stored = reread(doc);
    EXPECT_TRUE(stored.isToSendToPeppol);
    // The document keeps the statuses as numbers: technical "sent" is 4 and business
    // "acknowledged" is 2.
    EXPECT_EQ(stored.peppolTechnicalStatus, 4);
    EXPECT_EQ(stored.peppolBusinessStatus, 2);
    EXPECT_EQ(stored.dateSentToPeppol->millisecondsSinceEpoch(), DateTime::local(2026, 3, 1, 9, 15).millisecondsSinceEpoch());

    // The same access-point document is never recorded twice.
    const std::string same = ActionLDAO::savePeppolSend(doc, actionOutbound("out-1", "sent", ""));
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with this message. What follows it is left open.
    EXPECT_EQ(same.rfind("ActionLDAO.savePeppolSend(VF-12):\nan action already exists with the same sysUId 'out-1'", 0), 0u)
        << same;
    // A second document may not take over the id either; the refusal names the document that
    // already holds it.
    Doc other = addDoc("VF", 13);
    EXPECT_EQ(ActionLDAO::savePeppolSend(other, actionOutbound("out-1", "sent", "")),
              "Sending VF-13 to Peppol error:\nthe action 'out-1' is already linked to another document: VF-12");
    // Both refusals must leave the store untouched, so the first action is still the only one.
    EXPECT_EQ(must(ActionLDAO::countAll()), 1);
}

TEST_F(ActionPeppolTest, RejectionAndNotRegisteredKeepTheirErrors) {
    Doc doc = addDoc("VF", 20);
    ASSERT_EQ(ActionLDAO::savePeppolSend(
                  doc, actionOutbound("out-r", "rejected", "", std::vector<ZaviviError>{{"a", "b"}, {"c", "d"}})),
              "");
    Action a = last(doc);
    EXPECT_EQ(a.status, "KO");
    EXPECT_TRUE(a.closeDate);
    // Each further error is indented by 13 spaces, the length of "  => errors: ", so "c - d" lines
    // up under "a - b" in the body.
    const std::string errors = "a - b\n" + std::string(13, ' ') + "c - d";
    EXPECT_EQ(a.bodyInRawText.value_or(""), errors);
    EXPECT_NE(a.body->find("  => transmission id: 'tx-9'\n  => errors: " + errors + "\n"), std::string::npos);
    EXPECT_EQ(reread(doc).peppolTechnicalStatus, 7);

    Doc refused = addDoc("VF", 21);
    // Here there is no access-point document at all, only a status text. The action must still get
    // a sysUId of its own, which is checked below.
    ASSERT_EQ(ActionLDAO::savePeppolSend(refused, std::nullopt, "not-registered"), "");
    a = last(refused);
    EXPECT_EQ(a.status, "KO");
    EXPECT_EQ(a.subject, "not-registered");
    EXPECT_FALSE(a.sysUId.empty());
    // The expected text is looked up by its code in the map, so the test follows any change of
    // wording there.
    std::string explanation;
    for (const auto& [code, text] : Maps::zaviviOutboundDocumentTechnicalStatus())
        if (code == "not-registered") explanation = text;
    EXPECT_EQ(a.bodyInRawText.value_or(""), explanation);
    // Without an access-point document the body has no heading line and no transmission id, just
    // the errors.
    EXPECT_EQ(a.body.value_or(""), "  => errors: " + explanation + "\n");
    EXPECT_EQ(reread(refused).peppolTechnicalStatus, 10);

    // A send needs a status, either from the access-point document or as text, and an access-point
    // document must have an id. An empty id is refused even when the status is filled.
    EXPECT_EQ(ActionLDAO::savePeppolSend(refused), "Peppol technical status is empty");
    EXPECT_EQ(ActionLDAO::savePeppolSend(refused, actionOutbound("", "sent", "")), "Peppol id is empty");
}

TEST_F(ActionPeppolTest, CheckStoresOnlyAChangedStatus) {
    test::AccessPointServer ap;
    ap.start();
    std::vector<std::string> toasts;
    // The sink writes into a local vector by reference, so it has to be replaced before this test
    // returns.
    Toast::setSink([&](const ToastRequest& r) { toasts.push_back(r.message); });

    Doc doc = addDoc("VF", 30);
    ASSERT_EQ(ActionLDAO::savePeppolSend(doc, actionOutbound("out-c", "created", "")), "");
    Action a = last(doc);
    // "created" is not a final status: the action waits and stays open, and the document gets
    // technical status 2.
    EXPECT_EQ(a.status, "WAIT");
    EXPECT_FALSE(a.closeDate);
    EXPECT_EQ(reread(doc).peppolTechnicalStatus, 2);

    test::AccessPointServer::Outbound sent;
    sent.technicalStatus = "sent";
    sent.transmissionId = "tx-1";
    // The answer is filed under the company id from the settings, the kind of document and the
    // sysUId of the action. All three must agree with what the check asks for, or the server has
    // no answer for VF-30.
    ap.setOutbound("sup-1", "invoices", "out-c", sent);
    ASSERT_EQ(ActionLDAO::updatePeppolStatus(doc), "");
    a = last(doc);
    EXPECT_EQ(a.subject, "sent");
    EXPECT_EQ(a.status, "OK");
    EXPECT_TRUE(a.closeDate);
    // The subject has moved to "sent", while the line added to the body shows "created" together
    // with the new transmission id.
    EXPECT_NE(a.body->find("] check VF-30 status: created\n  => transmission id: 'tx-1'\n"), std::string::npos);
    EXPECT_EQ(reread(doc).peppolTechnicalStatus, 4);

    const std::string body = *a.body;
    // The status is the same as before, so this check adds nothing to the body and tells the user
    // with one toast.
    ASSERT_EQ(ActionLDAO::updatePeppolStatus(doc), "");
    EXPECT_EQ(*last(doc).body, body);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Status VF-30 already 'sent'"}));
    // In an in-process worker the same check succeeds silently, so the number of toasts stays at
    // one. The flag belongs to the session and is put back at once.
    SessionService::setInProcessWorker(true);
    ASSERT_EQ(ActionLDAO::updatePeppolStatus(doc), "");
    SessionService::setInProcessWorker(false);
    EXPECT_EQ(toasts.size(), 1u);

    // A failing access point: its text; for a not-registered document the hint to send again.
    ap.failWith(500, "down");
    EXPECT_FALSE(ActionLDAO::updatePeppolStatus(doc).empty());
    Doc refused = addDoc("VF", 31);
    ASSERT_EQ(ActionLDAO::savePeppolSend(refused, std::nullopt, "not-registered"), "");
    EXPECT_EQ(ActionLDAO::updatePeppolStatus(refused).rfind("The document was not yet sent to Peppol because", 0), 0u);
    Toast::setSink({});
    ap.stop();
}

TEST_F(ActionPeppolTest, CheckRefusals) {
    // The action is stored by hand so that NC-1 counts as sent. The refusal then comes from the
    // journal type and not from a missing send.
    Doc credit = addDoc("NC", 1, "CO");
    Action a = must(ActionLDAO::create());
    a.actionTypeId = "PEPPOL";
    a.subject = "sent";
    a.status = "OK";
    a.docJournalId = "NC";
    a.docNumber = 1;
    ASSERT_EQ(ActionLDAO::save(a), "");
    EXPECT_EQ(ActionLDAO::updatePeppolStatus(credit), "Document NC-1 journal type 'CO' not supported by Peppol");

    Doc unsent = addDoc("VF", 40);
    EXPECT_EQ(ActionLDAO::updatePeppolStatus(unsent).rfind("The document VF-40 was not yet sent to Peppol", 0), 0u);

    // No journal ZZ was added. Recording the send works without it, but the check needs the
    // journal and refuses.
    Doc orphan = addDoc("ZZ", 1);
    ASSERT_EQ(ActionLDAO::savePeppolSend(orphan, actionOutbound("out-z", "created", "")), "");
    EXPECT_EQ(ActionLDAO::updatePeppolStatus(orphan), "The journal 'ZZ' of document ZZ-1 does not exist");

    Doc doc = addDoc("VF", 41);
    ASSERT_EQ(ActionLDAO::savePeppolSend(doc, actionOutbound("out-41", "created", "")), "");
    // The send is recorded before the company id is emptied, so the missing registration is what
    // stops the check.
    ASSERT_EQ(Settings::save("COMPANY_ZAVIVI_UUID", DynValue("")), "");
    EXPECT_EQ(ActionLDAO::updatePeppolStatus(doc), AccessPointHooks::pleaseRegister(""));
}

// Deleting the latest Peppol action must give the document the statuses of the one before it, and
// clear them when none is left.
TEST_F(ActionPeppolTest, DeleteFallsBackToThePreviousAction) {
    Doc doc = addDoc("VF", 50);
    ASSERT_EQ(ActionLDAO::savePeppolSend(doc, actionOutbound("out-a", "rejected", "")), "");
    ASSERT_EQ(ActionLDAO::savePeppolSend(doc, actionOutbound("out-b", "sent", "paid")), "");
    EXPECT_EQ(reread(doc).peppolBusinessStatus, 8);

    // Both sends have the same creation time, so the one stored last counts as the latest: out-b.
    Action b = last(doc);
    ASSERT_EQ(ActionLDAO::delete_(b), "");
    Doc stored = reread(doc);
    // The values come from out-a again: 7 for "rejected", and 0 because it had no business status.
    // The 8 of "paid" must not remain.
    EXPECT_EQ(stored.peppolTechnicalStatus, 7);
    EXPECT_EQ(stored.peppolBusinessStatus, 0);
    Action a = last(doc);
    EXPECT_EQ(a.sysUId, "out-a");
    ASSERT_EQ(ActionLDAO::delete_(a), "");
    stored = reread(doc);
    // With no action left, the status and the sent date are cleared, but the document stays marked
    // for sending.
    EXPECT_EQ(stored.peppolTechnicalStatus, 0);
    EXPECT_FALSE(stored.dateSentToPeppol);
    EXPECT_TRUE(stored.isToSendToPeppol);
}

// The action and the document fields must be written together or not at all; otherwise a document
// could show a send that has no action.
TEST_F(ActionPeppolTest, RefusedSaveLeavesTheDocumentAsItWas) {
    Doc doc = addDoc("VF", 60);
    // Each engine has its own way to make the insert fail. The object store gets an injected fault
    // and SQLite a trigger that aborts, and both hit only inserts of Action, so the document
    // itself could still be written.
    if (onObjectDb())
        StoreFaults::failPuts("Action", "refused", StoreFaults::Put::insert);
    else
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(
                      "CREATE TRIGGER refuseAction BEFORE INSERT ON Action BEGIN SELECT RAISE(ABORT, 'refused'); END", {}),
                  "");
    EXPECT_NE(ActionLDAO::savePeppolSend(doc, actionOutbound("out-x", "sent", "")), "");
    const Doc stored = reread(doc);
    EXPECT_EQ(stored.peppolTechnicalStatus, 0);
    // The flag is checked as well as the status, because a successful send sets it to true.
    EXPECT_FALSE(stored.isToSendToPeppol);
    EXPECT_FALSE(stored.dateSentToPeppol);
}

TEST_F(ActionPeppolTest, ListFiltersByNumberStatusOrBody) {
    auto add = [](int64_t number, const std::string& status, const std::string& body) {
        Action a = must(ActionLDAO::create());
        a.actionTypeId = "CALL";
        a.subject = "s";
        a.status = status;
        a.docNumber = number;
        a.body = body;
        EXPECT_EQ(ActionLDAO::save(a), "");
        return a.actionId;
    };
    // Each action can be found by a different field: the first by its document number, the second
    // by status or body, the third by a percent sign in the body.
    const std::string n123 = add(123, "OK", "visit");
    const std::string wait = add(7, "WAIT", "phone call");
    const std::string pct = add(8, "TODO", "50% done");
    auto ids = [](const std::string& filter) {
        std::vector<std::string> out;
        for (const Action& a : must(ActionLDAO::getList(0, filter, false))) out.push_back(a.actionId);
        return out;
    };
    EXPECT_EQ(ids("123"), (std::vector<std::string>{n123}));
    // The status is stored as "WAIT", so this match ignores case.
    EXPECT_EQ(ids("wait"), (std::vector<std::string>{wait}));
    EXPECT_EQ(ids("phone"), (std::vector<std::string>{wait}));
    EXPECT_EQ(ids("50%"), (std::vector<std::string>{pct}));
    // Percent and underscore are plain characters in a filter. As wildcards, "5_%" would match
    // "50% done".
    EXPECT_TRUE(ids("5_%").empty());
    EXPECT_EQ(ids("").size(), 3u);
    EXPECT_TRUE(must(ActionLDAO::getList(0, "", true)).empty());

    Action bad = must(ActionLDAO::create());
    // With both fields empty the type is reported first; the subject is reported once the type is
    // filled.
    EXPECT_EQ(ActionLDAO::canSave(bad), "type is mandatory");
    bad.actionTypeId = "CALL";
    EXPECT_EQ(ActionLDAO::canSave(bad), "subject is mandatory");
}

using ActionCloudTest = test::CloudFolderTest;

TEST_F(ActionCloudTest, DeleteAsksTheServerAndUndeleteChecksItsKeys) {
    Action a = must(ActionLDAO::create());
    a.actionTypeId = "CALL";
    a.subject = "s";
    a.status = "OK";
    ASSERT_EQ(ActionLDAO::save(a), "");
    // Setting a server id makes the action one that the server knows; 300 then has to appear in
    // the path of the delete request.
    a.externalIntId = 300;
    ASSERT_EQ(ActionLDAO::justSaveSync(a), "");
    server.del("/hist/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(ActionLDAO::delete_(a), "");
    EXPECT_EQ(server.requests().back().path, "/hist/300");
    // The row is kept and only marked as deleted, so it can still be read by local id.
    EXPECT_TRUE(must(ActionLDAO::getSync(a.id))->deleted);

    const std::string id = a.actionId;
    // The server answers with record 301, which holds the same histid as action 300. The id is
    // captured by value because the handler is kept by the server and runs later.
    server.get("/hist", [id](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":301,"uuid":"u-301","histid":")" + id + R"("}])", "application/json");
    });
    // Calling delete_ on a deleted action means undelete. The uuid of the server's record differs,
    // so only actionId/histid is listed as the clash.
    EXPECT_EQ(ActionLDAO::delete_(a), "Another action with the same key already exists on the server.\n" + id +
                                          " has the same unique identifier(s):\n- actionId/histid = " + id);
    // The query joins the three identifiers with OR, so a record that shares any one of them is
    // found.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 300 OR [uuid] = '" + a.sysUId + "' OR [histid] = '" + id + "' ");
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

using ActionUndeleteTest = test::FolderTest;

// A deleted action does not reserve its key: another action can be saved with it, and the first
// can then no longer be brought back.
TEST_F(ActionUndeleteTest, UndeleteIsRefusedWhileAnotherActionHoldsTheKey) {
    Action a = test::must(ActionLDAO::create());
    a.actionTypeId = "CALL";
    a.subject = "s";
    a.status = "OK";
    ASSERT_EQ(ActionLDAO::save(a), "");
    ASSERT_EQ(ActionLDAO::delete_(a), "");
    Action b = test::must(ActionLDAO::create());
    b.actionId = a.actionId;
    b.actionTypeId = "CALL";
    b.subject = "t";
    b.status = "OK";
    ASSERT_EQ(ActionLDAO::save(b), "");
    // This second delete_ would undelete the action, which would leave two live actions with one
    // key.
    EXPECT_EQ(ActionLDAO::delete_(a), "Another Action with the same key '" + a.actionId + "' already exists");
    EXPECT_TRUE(test::must(ActionLDAO::getSync(a.id))->deleted);
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

using ActionDbfTest = test::FolderTest;

TEST_F(ActionDbfTest, OnlyPeppolActionsAreQueuedForTheBridge) {
    // A package beside the program: the write files go to the DATA folder of the database.
    const std::filesystem::path root = home.work() / "data";
    const std::filesystem::path data = root / "acme" / "DATA";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(home.work() / "bin");
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    // The ini and the program file are put one level above the current folder. The current folder
    // belongs to the whole process, so the old one is kept and set back at the end.
    std::filesystem::current_path(home.work() / "bin");
    ASSERT_EQ(FileTools::stringToFile("DataPath=" + root.string() + "/\n", (home.work() / "tarn.ini").string()), "");
    ASSERT_EQ(FileTools::stringToFile("", (home.work() / "tarn.exe").string()), "");
    SessionService::setDbfPackage("Tarn");
    setFolderKind("peppol");

    // Returns the key of the new action, which is then searched for in the written file.
    auto add = [](const std::string& type) {
        Action a = test::must(ActionLDAO::create());
        a.actionTypeId = type;
        a.subject = "s";
        a.status = "OK";
        EXPECT_EQ(ActionLDAO::save(a), "");
        return a.actionId;
    };
    const std::string call = add("CALL");
    const std::string peppol = add("PEPPOL");
    const auto [csv, error] = FileTools::fileToString((data / "hist_histid.csv").string());
    ASSERT_EQ(error, "");
    // Both actions were saved in the same way and differ only in type, so the type decides which
    // key reaches the file.
    EXPECT_NE(csv.find(peppol), std::string::npos);
    EXPECT_EQ(csv.find(call), std::string::npos);

    SessionService::setDbfPackage("");
    std::filesystem::current_path(oldCwd);
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

using ActionStoreTest = test::FolderTest;

// Stores an action with just the fields that decide which one is the last: journal, number, type,
// start and the deleted flag. The result carries the stored id, which the tests compare.
Action storedAction(const std::string& journalId, int64_t number, const std::string& type,
                    std::optional<DateTime> start, bool deleted = false) {
    Action a = test::must(ActionLDAO::create());
    a.actionTypeId = type;
    a.subject = "s";
    a.status = "OK";
    a.docJournalId = journalId;
    a.docNumber = number;
    a.startDate = start;
    a.deleted = deleted;
    EXPECT_EQ(ActionLDAO::justSaveSync(a), "");
    return a;
}

TEST_F(ActionStoreTest, TheLastPeppolActionIsTheLatestStartTiesByTheHighestId) {
    const DateTime early = DateTime::local(2026, 3, 1, 9, 0);
    const DateTime late = DateTime::local(2026, 3, 2, 9, 0);
    // The document is never saved; the search needs only its journal id and number.
    Doc doc;
    doc.journalId = "VF";
    doc.number = 12;
    // Turns "none found" into 0, which is not the id of a stored action.
    auto lastId = [&](const Doc& d) {
        const auto found = test::must(ActionLDAO::getLastPeppolActionByDocSync(d));
        return found ? found->id : 0;
    };
    EXPECT_EQ(lastId(doc), 0);

    // Without any start date: the highest id of the undated ones.
    const Action undatedA = storedAction("VF", 12, "PEPPOL", std::nullopt);
    const Action undatedB = storedAction("VF", 12, "PEPPOL", std::nullopt);
    EXPECT_EQ(lastId(doc), undatedB.id);
    // A dated action comes before the undated ones, whatever its id.
    const Action firstOfTwo = storedAction("VF", 12, "PEPPOL", early);
    EXPECT_EQ(lastId(doc), firstOfTwo.id);
    // Two actions of one start: the one stored last.
    const Action secondOfTwo = storedAction("VF", 12, "PEPPOL", early);
    EXPECT_EQ(lastId(doc), secondOfTwo.id);
    // A later start wins over a higher id.
    const Action latest = storedAction("VF", 12, "PEPPOL", late);
    // Stored after the latest one, so it has a higher id but an earlier start, and must lose.
    storedAction("VF", 12, "PEPPOL", early);
    EXPECT_EQ(lastId(doc), latest.id);
    // Not counted: deleted, another type (letter case too), another document.
    const DateTime later = DateTime::local(2026, 3, 3, 9, 0);
    // Each of these starts a day after the expected action, so any one of them would win if it
    // were wrongly counted.
    storedAction("VF", 12, "PEPPOL", later, true);
    storedAction("VF", 12, "peppol", later);
    storedAction("VF", 12, "CALL", later);
    storedAction("VF", 13, "PEPPOL", later);
    storedAction("vf", 12, "PEPPOL", later);
    EXPECT_EQ(lastId(doc), latest.id);
    Doc other = doc;
    // Number 14 has no actions, and those of 12 and 13 must not be returned for it.
    other.number = 14;
    EXPECT_EQ(lastId(other), 0);
    (void)undatedA;
}

// Each read must pass on the error of the closed store. An empty result would be taken for a
// document without a send or for a free key.
TEST_F(ActionStoreTest, ReadsOfAClosedStoreAreErrors) {
    const Action a = storedAction("VF", 1, "PEPPOL", DateTime::local(2026, 3, 1, 9, 0));
    Doc doc;
    doc.journalId = "VF";
    doc.number = 1;
    closeStore();
    const std::string closed = closedStoreText();
    EXPECT_EQ(ActionLDAO::getSync(a.id).error(), closed);
    EXPECT_EQ(ActionLDAO::getLastPeppolActionByDocSync(doc).error(), closed);
    EXPECT_EQ(ActionLDAO::getSameKeyObject(a).error(), closed);
    EXPECT_EQ(ActionLDAO::getListFilter(0, {}).error(), closed);
    EXPECT_EQ(ActionLDAO::getList(0, "call", false, 0).error(), closed);
    EXPECT_EQ(ActionLDAO::countAll().error(), closed);
    reopenStore();
    // After reopening, the same action is found again.
    EXPECT_EQ(test::must(ActionLDAO::getLastPeppolActionByDocSync(doc))->id, a.id);
}

}  // namespace
}  // namespace neska
