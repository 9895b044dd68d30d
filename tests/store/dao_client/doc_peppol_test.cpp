/*
 * Checks which documents go out over Peppol, how their status fields follow from the last send
 * action, and which work lists and counts they end up in. The fixture stores journals and third
 * parties; a test then builds a document head, stores it, attaches actions to it, calls the status
 * or list methods and reads the row back. An action ties to its document by journal id and number,
 * and its subject carries the status words that the refresh turns into numeric fields. Company
 * settings are shared state: the start date, the status lists and the check window steer the
 * results, so a test saves them before the calls that depend on them.
 */
#include <optional>
#include <string>
#include <vector>

#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/services/settings/settings.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_extend/peppol_status_texts.h"
#include "store/dao_sqlite/doc_list_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The void helpers use ASSERT, which leaves only the helper itself, so the test body runs on after
// a failed save. Helpers that return a value have to use EXPECT, because ASSERT needs a void
// function.
class DocPeppolTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // "CI" and "CC" are the journal types the tests expect to be sendable; "CO" is the
        // counterexample, refused even when the third party has an endpoint.
        docPeppolJournal("VF", "CI");
        docPeppolJournal("NC", "CC");
        docPeppolJournal("CO", "CO");
        // The four ids stand for the address data a customer can have: an endpoint, a VAT number
        // with its country, a VAT number alone, or nothing. The first two are enough for sending,
        // the last two are not.
        docPeppolThirdParty("EP", "0208:0123456789", "", "");
        docPeppolThirdParty("VAT", "", "BE", "0123456789");
        docPeppolThirdParty("VATONLY", "", "", "0123456789");
        docPeppolThirdParty("NONE", "", "", "");
        // The default start date is today: every test sets its own.
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))), "");
    }

    // With an empty booking company the start date comes from COMPANY_PEPPOL_START_DATE; with "BC"
    // it comes from BC_COMPANY_PEPPOL_START_DATE. A subscription journal keeps its documents out
    // of the re-evaluation after a start date change.
    static void docPeppolJournal(const std::string& id, const std::string& type, bool subscription = false,
                                 const std::string& bookingCompany = "") {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.isSubscription = subscription;
        j.bookingCompany = bookingCompany;
        j.sysUId = "uid-peppol-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static void docPeppolThirdParty(const std::string& id, const std::string& endpoint, const std::string& vatCountry,
                                    const std::string& vatNumber) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = "Name " + id;
        t.peppolEndpointID = endpoint;
        t.vatCountryCode = vatCountry;
        t.vatNumber = vatNumber;
        t.sysUId = "uid-peppol-tp-" + id;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    // A document head as given, stored without any rule.
    static Doc docPeppolHead(const std::string& journalId, const std::string& type, const DateTime& date,
                             int64_t technical = 0, bool toSend = true) {
        // One counter serves all tests of the process and is not reset, so ids and numbers do not
        // repeat between heads. It is raised before use, so the first number is 1; zero would mark
        // an unnumbered document, which the work lists leave out.
        static int64_t made = 0;
        ++made;
        Doc d;
        d.docId = "PP" + std::to_string(made);
        d.sysUId = "uid-peppol-doc-" + std::to_string(made);
        d.journalId = journalId;
        d.journalType = type;
        d.number = made;
        // "EP" has an endpoint, so a head in an invoice journal qualifies unless the test changes
        // something else.
        d.thirdPartyId = "EP";
        d.date = date;
        d.isToSendToPeppol = toSend;
        d.peppolTechnicalStatus = technical;
        return d;
    }
    // Works on its own copy and returns it after the save. Callers must go on with the returned
    // document, because later rereads find the row by its id.
    static Doc docPeppolStored(Doc d) {
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    // The subject is "technical" or "technical/business", such as "accepted/paid", and the
    // optional reason becomes the action's body. The document's number must be set beforehand,
    // since it is half of the link between the two.
    static Action docPeppolAction(const Doc& doc, const std::string& subject, const std::optional<DateTime>& start,
                                  const std::optional<std::string>& reason = std::nullopt) {
        Action a = must(ActionLDAO::create());
        a.actionTypeId = std::string(Action::kPeppolActionType);
        a.subject = subject;
        a.bodyInRawText = reason;
        a.docJournalId = doc.journalId;
        a.docNumber = doc.number;
        a.startDate = start;
        EXPECT_EQ(ActionLDAO::justSaveSync(a), "");
        return a;
    }
    // Reads by id, not by journal and number, so a test can compare the stored row with what the
    // head lookup answers.
    static Doc docPeppolReread(const Doc& d) { return *must(DocLDAO::getSync(d.id)); }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    static std::vector<std::string> docPeppolIds(const std::vector<Doc>& docs) {
        std::vector<std::string> ids;
        for (const Doc& d : docs) ids.push_back(d.docId);
        return ids;
    }
};

// Listed statuses are whole entries of the comma list, never a part of one.
TEST_F(DocPeppolTest, ListedStatusesAreWholeEntries) {
    const std::string rejected = "invalid,rejected,send-error,not-registered";
    struct Case {
        std::string list;
        std::string status;
        bool listed;
    };
    // Only the part of the status before the slash is compared: "send-error/paid" is looked up as
    // "send-error" and found, "sent/rejected" as "sent" and not found. "/rejected" has nothing
    // before the slash, and an empty status is not listed even where the list has an empty entry,
    // as in "invalid,,rejected". Blanks around an entry do not count.
    const std::vector<Case> cases = {
        {rejected, "send-error", true},
        {rejected, "send-error/paid", true},
        {rejected, "error", false},
        {rejected, "", false},
        {rejected, "/rejected", false},
        {rejected, "send", false},
        {rejected, "not-registered-x", false},
        {rejected, "sent/rejected", false},
        {" invalid , rejected ,send-error ", "rejected", true},
        {" invalid , rejected ,send-error ", "send-error", true},
        {"invalid,,rejected", "", false},
        {"", "", false},
        {",", "", false},
        {"sending", "sen", false},
        {"sending", "sending", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeppolStatusTexts::isListed(c.list, c.status), c.listed) << "'" << c.list << "' / '" << c.status << "'";

    // The same through the company settings and the Peppol tools.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_REJECTED_STATUSES", DynValue(" send-error , invalid")), "");
    // The saved list has blanks around its entries and a business part is added to one status, so
    // trimming and cutting at the slash are checked through the settings too.
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusRejected("send-error"));
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusRejected("invalid/paid"));
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusRejected("error"));
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusRejected(""));
    // An empty status is neither rejected nor to check. The check list is not saved in this test,
    // so "created" below is found in the default list.
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusToCheck(""));
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusToCheck("created"));
}

TEST_F(DocPeppolTest, StatusTextsAndColours) {
    struct Technical {
        std::string subject;
        std::string text;
        std::string colour;
    };
    // The text is the part before the slash, with "send-error" written as two words while
    // "not-registered" keeps its hyphen. Red goes with the four rejected statuses and orange with
    // the three to check; anything else is green, including the empty subject and "error", which
    // is no entry of either list.
    const std::vector<Technical> technical = {
        {"", "", "green"},
        {"unknown", "unknown", "orange"},
        {"created", "created", "orange"},
        {"sending/in-process", "sending", "orange"},
        {"sent", "sent", "green"},
        {"acknowledged", "acknowledged", "green"},
        {"accepted/paid", "accepted", "green"},
        {"rejected", "rejected", "red"},
        {"invalid", "invalid", "red"},
        {"send-error", "send error", "red"},
        {"not-registered", "not-registered", "red"},
        {"error", "error", "green"},
    };
    for (const Technical& c : technical) {
        EXPECT_EQ(ZaviviTools::getTechnicalStatusText(c.subject), c.text) << c.subject;
        EXPECT_EQ(ZaviviTools::getTechnicalStatusColor(c.subject), c.colour) << c.subject;
    }
    struct Business {
        std::string name;
        std::string text;
        std::string colour;
    };
    // Business statuses have colours of their own: "unknown" is grey here but orange as a
    // technical status. An empty name gives an empty text and grey, which is what a document
    // without a business answer shows.
    const std::vector<Business> business = {
        {"", "", "grey"},
        {"unknown", "unknown", "grey"},
        {"acknowledged", "acknowledged", "green"},
        {"in-process", "in-process", "orange"},
        {"under-query", "under-query", "orange"},
        {"conditionally-accepted", "conditionally-accepted", "orange"},
        {"rejected", "rejected", "red"},
        {"accepted", "accepted", "green"},
        {"paid", "paid", "green"},
        {"refunded", "refunded", "grey"},
    };
    for (const Business& c : business) {
        EXPECT_EQ(ZaviviTools::getBusinessStatusText(c.name), c.text) << c.name;
        EXPECT_EQ(ZaviviTools::getBusinessStatusColor(c.name), c.colour) << c.name;
    }

    struct Inbound {
        std::optional<int64_t> level;
        std::string text;
        std::string colour;
    };
    // The status of a received document is kept in its reminder level. Levels 1 to 6 have a text;
    // 0, 7, a negative level and no level at all give an empty text and grey. "acknowledged" is
    // orange here, not green as in the two tables above.
    const std::vector<Inbound> inbound = {
        {1, "imported", "blue"}, {2, "warning", "orange"}, {3, "error", "red"},     {4, "acknowledged", "orange"},
        {5, "accepted", "green"}, {6, "rejected", "grey"}, {0, "", "grey"},         {7, "", "grey"},
        {-1, "", "grey"},         {std::nullopt, "", "grey"},
    };
    for (const Inbound& c : inbound) {
        Doc d;
        d.reminderLevel = c.level;
        const auto [text, colour] = DocLDAO::getReceivePeppolStatus(d);
        // The -99 only labels a failure for the row without a level; it is not a tested value.
        EXPECT_EQ(text, c.text) << c.level.value_or(-99);
        EXPECT_EQ(colour, c.colour) << c.level.value_or(-99);
    }
}

TEST_F(DocPeppolTest, WhichDocumentsAreToSend) {
    const DateTime march = DateTime::local(2026, 3, 1);
    struct Case {
        const char* what;
        std::string journalId;
        std::string type;
        std::string thirdParty;
        std::string posOperation;
        bool withoutDate;
    };
    // A document qualifies when its journal is of an invoice or credit note type, it has no point
    // of sale operation, and its third party exists with an endpoint or with both VAT country and
    // number. Each false row breaks one of these conditions and keeps the others, so a failure
    // points at one rule.
    const std::vector<Case> cases = {
        {"invoice with endpoint", "VF", "CI", "EP", "", true},
        {"credit note with VAT", "NC", "CC", "VAT", "", true},
        {"VAT number without country", "VF", "CI", "VATONLY", "", false},
        {"neither endpoint nor VAT", "VF", "CI", "NONE", "", false},
        {"no third party", "VF", "CI", "", "", false},
        {"unknown third party", "VF", "CI", "GHOST", "", false},
        {"point of sale", "VF", "CI", "EP", "SALE", false},
        {"customer order", "CO", "CO", "EP", "", false},
    };
    // 1 March lies after the fixture's start date of 1 January, so the check with the date and the
    // one without must agree. The heads are not stored: both checks work on the document as
    // passed.
    for (const Case& c : cases) {
        Doc d = docPeppolHead(c.journalId, c.type, march);
        d.thirdPartyId = c.thirdParty;
        d.posOperation = c.posOperation;
        EXPECT_EQ(DocXDAO::isToSendToPeppolWithoutDate(d), c.withoutDate) << c.what;
        EXPECT_EQ(DocXDAO::isToSendToPeppol(d), c.withoutDate) << c.what << " (after the start date)";
    }

    // The start date of the journal's booking company: a document of that very moment is sent,
    // one a second earlier or without a date is not.
    docPeppolJournal("VB", "CI", false, "BC");
    ASSERT_EQ(Settings::save("BC_COMPANY_PEPPOL_START_DATE", DynValue(march)), "");
    EXPECT_TRUE(DocXDAO::isToSendToPeppol(docPeppolHead("VB", "CI", march)));
    // One second before 1 March is still after the 1 January of the general company setting. This
    // line would therefore fail if the booking company's own start date were not the one read.
    EXPECT_FALSE(DocXDAO::isToSendToPeppol(docPeppolHead("VB", "CI", march.addSeconds(-1))));
    Doc undated = docPeppolHead("VB", "CI", march);
    undated.date = std::nullopt;
    EXPECT_FALSE(DocXDAO::isToSendToPeppol(undated));
    // Without a date the dated check refuses, yet the other conditions hold, so the check without
    // date still accepts.
    EXPECT_TRUE(DocXDAO::isToSendToPeppolWithoutDate(undated));
}

TEST_F(DocPeppolTest, RefreshFromTheLastAction) {
    const DateTime sentAt = DateTime::local(2026, 3, 2, 9, 30);
    struct Case {
        std::optional<std::string> subject;  // none: no action
        int64_t technical;
        int64_t business;
    };
    // Technical and business words are numbered separately: "accepted/paid" gives 6 and 8. A word
    // that is not known falls back to 1, as both halves of "foo/bar" show, while a missing or
    // empty half gives 0, as after the slash of "send-error/".
    const std::vector<Case> cases = {
        {std::nullopt, 0, 0}, {"sent", 4, 0}, {"accepted/paid", 6, 8}, {"foo/bar", 1, 1},
        {"not-registered", 10, 0}, {"send-error/", 9, 0},
    };
    for (const Case& c : cases) {
        // Starts with status 5 and the send flag off, so the expected values can only come from
        // the refresh. Even the case without an action must turn the flag on and take 5 back to 0.
        Doc d = docPeppolStored(docPeppolHead("VF", "CI", DateTime::local(2026, 3, 1), 5, false));
        // Set after the store, so the 3 is in the passed document and not taken from the row; the
        // refresh must replace it too.
        d.peppolBusinessStatus = 3;
        if (c.subject) docPeppolAction(d, *c.subject, sentAt);
        ASSERT_EQ(DocXDAO::updatePeppolStatusFromAction(d), "");
        const Doc stored = docPeppolReread(d);
        const std::string what = c.subject.value_or("(none)");
        EXPECT_TRUE(stored.isToSendToPeppol) << what;
        EXPECT_EQ(stored.peppolTechnicalStatus, c.technical) << what;
        EXPECT_EQ(stored.peppolBusinessStatus, c.business) << what;
        // The sent date is present exactly when there is an action to take it from.
        EXPECT_EQ(stored.dateSentToPeppol.has_value(), c.subject.has_value()) << what;
    }

    // The action with the highest id counts; a deleted one does not.
    Doc d = docPeppolStored(docPeppolHead("VF", "CI", DateTime::local(2026, 3, 1), 0));
    docPeppolAction(d, "created", sentAt);
    // Deleting is a flag saved on the action here, so the row is still there with the higher id
    // and has to be skipped by the refresh.
    Action later = docPeppolAction(d, "rejected", sentAt.addDays(1));
    later.deleted = true;
    ASSERT_EQ(ActionLDAO::justSaveSync(later), "");
    ASSERT_EQ(DocXDAO::updatePeppolStatusFromAction(d), "");
    // 2 is "created"; the deleted "rejected" would have given 7 and a sent date one day later.
    EXPECT_EQ(docPeppolReread(d).peppolTechnicalStatus, 2);
    EXPECT_EQ(docPeppolReread(d).dateSentToPeppol->millisecondsSinceEpoch(), sentAt.millisecondsSinceEpoch());

    // A second refresh from the same action finds nothing changed and stores nothing: a change
    // made to the stored row meanwhile stays.
    Doc changed = docPeppolReread(d);
    // The edit goes through a second copy, while d still holds the document without the comment.
    // If the refresh stored d although its Peppol fields are unchanged, the comment would be lost.
    changed.comment = "edited elsewhere";
    ASSERT_EQ(DocLDAO::justSaveSync(changed), "");
    ASSERT_EQ(DocXDAO::updatePeppolStatusFromAction(d), "");
    EXPECT_EQ(docPeppolReread(d).comment.value_or(""), "edited elsewhere");

    // A document that is not for Peppol keeps its fields.
    Doc order = docPeppolStored(docPeppolHead("CO", "CO", DateTime::local(2026, 3, 1), 7));
    // "sent" would give 4 if the refresh applied; the 7 must survive because the journal type is
    // not one for Peppol.
    docPeppolAction(order, "sent", sentAt);
    ASSERT_EQ(DocXDAO::updatePeppolStatusFromAction(order), "");
    EXPECT_EQ(docPeppolReread(order).peppolTechnicalStatus, 7);
}

// The head lookup by journal and number keeps the last head it read: every Peppol status write
// must drop it, or the next lookup answers the head as it was before.
TEST_F(DocPeppolTest, StatusWritesAreSeenByTheHeadLookup) {
    const DateTime sentAt = DateTime::local(2026, 3, 2, 9, 30);
    const Doc d = docPeppolStored(docPeppolHead("VF", "CI", DateTime::local(2026, 3, 1), 0));
    // Reads through the remembered head on purpose. Reading by id instead would not show whether
    // that head was dropped.
    const auto looked = [&d] { return *must(DocLDAO::getByJournalIdNumberSync("VF", d.number)); };
    // This first lookup matters: it fills the remembered head with status 0, so a later write that
    // failed to drop it would still answer 0.
    ASSERT_EQ(looked().peppolTechnicalStatus, 0);
    // Cleared so that the true expected below must come from a write made after this point.
    ASSERT_EQ(DocLDAO::setUpdated(false), "");

    // A refresh from a new action.
    const Action sent = docPeppolAction(d, "sent", sentAt);
    // The refresh changes the document it is given, so it gets a copy and d stays as first stored.
    Doc copy = d;
    ASSERT_EQ(DocXDAO::updatePeppolStatusFromAction(copy), "");
    EXPECT_EQ(looked().peppolTechnicalStatus, 4);
    ASSERT_TRUE(looked().dateSentToPeppol);
    EXPECT_EQ(looked().dateSentToPeppol->millisecondsSinceEpoch(), sentAt.millisecondsSinceEpoch());
    EXPECT_TRUE(DocLDAO::updated());

    // A send recorded without the network.
    copy = looked();
    // Records the outcome as an action of its own and updates the head in the same call, so no
    // separate refresh follows.
    ASSERT_EQ(ActionLDAO::savePeppolSend(copy, std::nullopt, "not-registered"), "");
    EXPECT_EQ(looked().peppolTechnicalStatus, 10);

    // The delete of the last action reads the head through the lookup and writes it back.
    Action last = *must(ActionLDAO::getLastPeppolActionByDocSync(d));
    // Makes sure the action about to be deleted is the newly recorded one. With it gone, "sent" is
    // the last action again and the status returns from 10 to 4.
    ASSERT_NE(last.id, sent.id);
    ASSERT_EQ(ActionLDAO::delete_(last), "");
    EXPECT_EQ(looked().peppolTechnicalStatus, 4);
    // The row and the lookup must agree; checking only one would miss a head that was refreshed
    // but not stored, or the reverse.
    EXPECT_EQ(docPeppolReread(d).peppolTechnicalStatus, 4);
}

TEST_F(DocPeppolTest, StatusListsFromTheSettings) {
    // The defaults.
    EXPECT_EQ(DocXDAO::getStatusesToCheck(), (std::vector<int64_t>{1, 2, 3}));
    // The indexes follow the order of the words in the setting, not their numeric order, which is
    // why 8 comes before 7. The statuses to resend are the same list without 10, "not-registered".
    EXPECT_EQ(DocXDAO::getStatusesRejected(), (std::vector<int64_t>{8, 7, 9, 10}));
    EXPECT_EQ(DocXDAO::getStatusesToResend(), (std::vector<int64_t>{8, 7, 9}));
    EXPECT_EQ(DocXDAO::getStatusesToSend(), (std::vector<int64_t>{0}));

    struct Case {
        std::string setting;
        std::vector<int64_t> indexes;
    };
    // Blanks are trimmed, and empty entries and words that name no status, such as "bogus" or
    // "error", are dropped. Order and duplicates stay, so the last row gives 10, 7, 10.
    const std::vector<Case> cases = {
        {"unknown,  created  ,sending,bogus", {1, 2, 3}},
        {"sending,unknown", {3, 1}},
        {"", {}},
        {",, ,", {}},
        {"error,send", {}},
        {"not-registered,rejected,not-registered", {10, 7, 10}},
    };
    // The settings of the last round outlive the loop, and the check after it relies on them: 10,
    // 7, 10 without the first 10 is 7, 10. A new case must therefore go before the last one.
    for (const Case& c : cases) {
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_CHECK_STATUSES", DynValue(c.setting)), "");
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_REJECTED_STATUSES", DynValue(c.setting)), "");
        EXPECT_EQ(DocXDAO::getStatusesToCheck(), c.indexes) << c.setting;
        EXPECT_EQ(DocXDAO::getStatusesRejected(), c.indexes) << c.setting;
    }
    // Only the first "not-registered" goes.
    EXPECT_EQ(DocXDAO::getStatusesToResend(), (std::vector<int64_t>{7, 10}));
}

TEST_F(DocPeppolTest, CanSendAndStatusDisplay) {
    const DateTime at = DateTime::local(2026, 3, 2, 9, 30);
    // A document with no action at all can be sent, and its status shows as "not sent" in blue
    // with no reason.
    Doc never = docPeppolStored(docPeppolHead("VF", "CI", at));
    EXPECT_TRUE(DocXDAO::canSendToPeppol(never));
    const DocLDAO::PeppolStatusView none = must(DocLDAO::getPeppolStatus(never));
    EXPECT_EQ(none.technicalText, "not sent");
    EXPECT_EQ(none.technicalColour, "blue");
    EXPECT_EQ(none.rejectionReason, "");
    EXPECT_EQ(none.businessText, "");
    EXPECT_EQ(none.businessColour, "grey");

    struct Case {
        std::string subject;
        std::optional<std::string> body;
        bool canSend;
        std::string technicalText;
        std::string technicalColour;
        std::string reason;
        std::string businessText;
        std::string businessColour;
    };
    // Sending again is possible after a rejected status, which here includes "not-registered"
    // although the resend list leaves it out. The body is shown as the reason only for those
    // statuses: "ignored" on "sent" and "why" on "error" give an empty reason. A rejection without
    // a body gives an empty one too.
    const std::vector<Case> cases = {
        {"sent/paid", "ignored", false, "sent", "green", "", "paid", "green"},
        {"created", std::nullopt, false, "created", "orange", "", "", "grey"},
        {"rejected/rejected", "bad VAT", true, "rejected", "red", "bad VAT", "rejected", "red"},
        {"send-error", std::nullopt, true, "send error", "red", "", "", "grey"},
        {"error", "why", false, "error", "green", "", "", "grey"},
        {"not-registered", "no endpoint", true, "not-registered", "red", "no endpoint", "", "grey"},
    };
    for (const Case& c : cases) {
        Doc d = docPeppolStored(docPeppolHead("VF", "CI", at));
        // Both actions start at the same moment, so only their order of creation can decide. If
        // this first one counted, the rows would all read "sent".
        docPeppolAction(d, "sent", at);
        docPeppolAction(d, c.subject, at, c.body);
        EXPECT_EQ(DocXDAO::canSendToPeppol(d), c.canSend) << c.subject;
        const DocLDAO::PeppolStatusView v = must(DocLDAO::getPeppolStatus(d));
        EXPECT_EQ(v.technicalText, c.technicalText) << c.subject;
        EXPECT_EQ(v.technicalColour, c.technicalColour) << c.subject;
        EXPECT_EQ(v.rejectionReason, c.reason) << c.subject;
        EXPECT_EQ(v.businessText, c.businessText) << c.subject;
        EXPECT_EQ(v.businessColour, c.businessColour) << c.subject;
    }

    // Not for Peppol at all: never sendable.
    Doc pos = docPeppolHead("VF", "CI", at);
    pos.posOperation = "SALE";
    EXPECT_FALSE(DocXDAO::canSendToPeppol(docPeppolStored(pos)));
}

TEST_F(DocPeppolTest, WorkListsAndTheirCounts) {
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))), "");
    // The check window is measured from the current time, so sent dates are set relative to it
    // while document dates stay fixed.
    const DateTime now = DateTime::now();
    // Gives the document a readable id in place of the counted one, so that the lists below can be
    // compared by name.
    auto store = [](Doc d, const std::string& id) {
        d.docId = id;
        return docPeppolStored(d);
    };
    // Only sets the sent date on a copy; the result still has to go through store.
    auto sentDaysAgo = [&](Doc d, int64_t days) {
        d.dateSentToPeppol = now.addDays(-days);
        return d;
    };
    const DateTime jan = DateTime::local(2026, 1, 10);
    const DateTime feb = DateTime::local(2026, 2, 10);
    const DateTime mar = DateTime::local(2026, 3, 10);

    // To send.
    store(docPeppolHead("VF", "CI", feb), "send-feb");
    Doc sendMar = docPeppolHead("NC", "CC", mar);
    // Makes no difference to the plain lists; the filter on selected documents further down must
    // find just this one.
    sendMar.isSelected = true;
    store(sendMar, "send-mar");
    // Dated at the very start moment, which still counts, while the next head is one minute too
    // early.
    store(docPeppolHead("VF", "CI", DateTime::local(2026, 1, 1)), "send-at-start");
    // In no list.
    store(docPeppolHead("VF", "CI", DateTime::local(2025, 12, 31, 23, 59)), "before-start");
    Doc unnumbered = docPeppolHead("VF", "CI", feb);
    unnumbered.number = 0;
    store(unnumbered, "unnumbered");
    Doc editing = docPeppolHead("VF", "CI", feb);
    editing.isEditing = true;
    store(editing, "editing");
    Doc deleted = docPeppolHead("VF", "CI", feb);
    deleted.deleted = true;
    store(deleted, "deleted");
    // The lists go by the stored send flag: this head meets the other conditions and is left out.
    // The order after it has the flag on and is left out for its journal.
    store(docPeppolHead("VF", "CI", feb, 0, false), "not-to-send");
    store(docPeppolHead("CO", "CO", feb), "order");
    Doc editingRejected = docPeppolHead("VF", "CI", feb, 7);
    editingRejected.isEditing = true;
    store(editingRejected, "editing-rejected");
    // Status 2 keeps it out of both send lists; with a sent date of yesterday it does belong to
    // the check list below.
    store(sentDaysAgo(docPeppolHead("VF", "CI", feb, 2), 1), "created-1");
    // To resend.
    store(docPeppolHead("VF", "CI", jan, 7), "rejected-jan");
    Doc sendError = docPeppolHead("NC", "CC", mar, 9);
    // Gives the filter on the business status one document to find among those to resend.
    sendError.peppolBusinessStatus = 6;
    store(sendError, "send-error-mar");
    store(docPeppolHead("VF", "CI", feb, 10), "not-registered");
    // To check (45 days by default).
    store(sentDaysAgo(docPeppolHead("VF", "CI", mar, 3), 44), "sending-44");
    // 46 days is just outside the window and the 44 above just inside. The one day margin on
    // either side keeps the time the test itself takes from mattering.
    store(sentDaysAgo(docPeppolHead("VF", "CI", mar, 1), 46), "unknown-46");
    store(sentDaysAgo(docPeppolHead("VF", "CI", mar, 4), 1), "sent-1");
    // Its status is one to check, but without a sent date it cannot fall within the window.
    store(docPeppolHead("VF", "CI", mar, 2), "created-never-dated");

    using Ids = std::vector<std::string>;
    const std::vector<Doc> toSend = must(DocListLDAO::getDocToSendOrRejectedByPeppol(std::nullopt, false));
    // Newest document date first.
    EXPECT_EQ(docPeppolIds(toSend), (Ids{"send-mar", "send-feb", "send-at-start"}));
    // The count comes from a separate call, so it is held against the size of the list to keep the
    // two in step.
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(false)), static_cast<int64_t>(toSend.size()));

    const std::vector<Doc> toResend = must(DocListLDAO::getDocToSendOrRejectedByPeppol(std::nullopt, true));
    EXPECT_EQ(docPeppolIds(toResend), (Ids{"send-error-mar", "rejected-jan"}));
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(true)), static_cast<int64_t>(toResend.size()));

    const std::vector<Doc> toCheck = must(DocListLDAO::getDocToCheckPeppol(std::nullopt));
    // Sorted by document date, not by sent date: the March document comes first although it was
    // sent 43 days earlier.
    EXPECT_EQ(docPeppolIds(toCheck), (Ids{"sending-44", "created-1"}));
    EXPECT_EQ(must(DocListLDAO::countDocToCheckPeppol()), static_cast<int64_t>(toCheck.size()));

    // A shorter check window drops the older one.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_CHECK_DAYS", DynValue(int64_t{10})), "");
    EXPECT_EQ(docPeppolIds(must(DocListLDAO::getDocToCheckPeppol(std::nullopt))), (Ids{"created-1"}));
    EXPECT_EQ(must(DocListLDAO::countDocToCheckPeppol()), 1);

    // The user's choices narrow the lists; a chosen technical status replaces the list's own.
    DocSelectFilter selected;
    selected.showSelectedOnly = true;
    EXPECT_EQ(docPeppolIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(selected, false))), (Ids{"send-mar"}));
    DocSelectFilter notRegistered;
    // 10 is not among the statuses to resend, so this finds a document that the unfiltered list
    // leaves out.
    notRegistered.peppolTechnicalStatus = 10;
    EXPECT_EQ(docPeppolIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(notRegistered, true))),
              (Ids{"not-registered"}));
    DocSelectFilter businessRejected;
    // A business status does not replace the technical ones: the document found has 9, which is in
    // the resend list, and 6 as its business status.
    businessRejected.peppolBusinessStatus = 6;
    EXPECT_EQ(docPeppolIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(businessRejected, true))),
              (Ids{"send-error-mar"}));
    // The dashboard's counts take no choice.
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(true)), 2);

    // No status to check at all: an empty list, not every document.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_CHECK_STATUSES", DynValue("error")), "");
    // "error" names no status, so the list of indexes is empty and must match nothing.
    EXPECT_TRUE(must(DocListLDAO::getDocToCheckPeppol(std::nullopt)).empty());
    EXPECT_EQ(must(DocListLDAO::countDocToCheckPeppol()), 0);

    // An earlier start date lets the earlier document in.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2025, 1, 1))), "");
    // The three documents from before plus "before-start"; the others are held back by something
    // other than their date.
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(false)), 4);
}

TEST_F(DocPeppolTest, ReevaluationAfterTheStartDateMoves) {
    const DateTime feb1 = DateTime::local(2026, 2, 1);
    const DateTime mar1 = DateTime::local(2026, 3, 1);
    // A subscription journal of an invoice type: its document is dated within the moved range and
    // must still not change.
    docPeppolJournal("AB", "CI", true);
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(mar1)), "");
    // The flags are stored as a start date of 1 March would leave them, so only the March document
    // is on.
    Doc janDoc = docPeppolStored(docPeppolHead("VF", "CI", DateTime::local(2026, 1, 15), 0, false));
    Doc febFirst = docPeppolStored(docPeppolHead("VF", "CI", feb1, 0, false));
    Doc febLate = docPeppolStored(docPeppolHead("NC", "CC", DateTime::local(2026, 2, 27), 0, false));
    Doc marDoc = docPeppolStored(docPeppolHead("VF", "CI", mar1, 0, true));
    Doc subscription = docPeppolStored(docPeppolHead("AB", "CI", DateTime::local(2026, 2, 10), 0, false));
    Doc deletedFeb = docPeppolHead("VF", "CI", DateTime::local(2026, 2, 10), 0, false);
    deletedFeb.deleted = true;
    deletedFeb = docPeppolStored(deletedFeb);
    docPeppolAction(febLate, "sent/accepted", DateTime::local(2026, 2, 28));

    // Rereads the flags in a fixed order: January, first of February, late February, March,
    // subscription, deleted. The expected vectors below follow it.
    auto flags = [&] {
        std::vector<bool> out;
        for (const Doc* d : {&janDoc, &febFirst, &febLate, &marDoc, &subscription, &deletedFeb})
            out.push_back(docPeppolReread(*d).isToSendToPeppol);
        return out;
    };

    // The same moment: nothing happens, even with the setting already moved.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(feb1)), "");
    ASSERT_EQ(DocLDAO::setUpdated(false), "");
    ASSERT_EQ(DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(mar1, mar1), "");
    // The setting already says 1 February, so any re-evaluation would have turned the February
    // flags on.
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_FALSE(DocLDAO::updated());

    // Earlier: the February documents become to send, with their statuses refreshed.
    ASSERT_EQ(DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(mar1, feb1), "");
    // The first of February is included, as it equals the new start; 15 January is still too
    // early. The subscription and the deleted document keep their flags although their dates fit.
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, true, true, false, false}));
    // The action "sent/accepted" was stored earlier without a refresh, so 4 and 7 show that the
    // move reads actions as well as dates.
    EXPECT_EQ(docPeppolReread(febLate).peppolTechnicalStatus, 4);
    EXPECT_EQ(docPeppolReread(febLate).peppolBusinessStatus, 7);
    EXPECT_TRUE(DocLDAO::updated());
    // The late February document has its flag on but is missing here, since status 4 is past
    // sending.
    EXPECT_EQ(docPeppolIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(std::nullopt, false))),
              (std::vector<std::string>{marDoc.docId, febFirst.docId}));

    // Back later: the same documents go out again.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(mar1)), "");
    ASSERT_EQ(DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(feb1, mar1), "");
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, true, false, false}));
    // Only the March document is left, as it is dated at the start moment itself.
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(false)), 1);

    // A jump over more than one month takes every document between the two.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))), "");
    ASSERT_EQ(DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(mar1, DateTime::local(2026, 1, 1)), "");
    // From 1 March back to 1 January, so the January document is switched on for the first time
    // together with those of February.
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, true, true, false, false}));
}

// More invoice journals than one statement may bind: the documents of all of them are refreshed.
TEST_F(DocPeppolTest, ReevaluationOverVeryManyJournals) {
    std::vector<Journal> journals;
    // The journals have no booking company, so the general start date saved below applies to them
    // all.
    for (int i = 0; i < 1100; ++i) {
        Journal j;
        j.journalId = "J" + std::to_string(i);
        j.type = "CI";
        j.sysUId = "uid-peppol-many-" + std::to_string(i);
        journals.push_back(j);
    }
    ASSERT_EQ(JournalLDAO::justSaveAllSync(journals), "");
    const DateTime feb = DateTime::local(2026, 2, 10);
    // The documents sit in the first, a middle and the last journal, so a refresh that handled
    // only part of the journals would miss at least one.
    Doc first = docPeppolStored(docPeppolHead("J0", "CI", feb, 0, false));
    Doc middle = docPeppolStored(docPeppolHead("J700", "CI", feb.addDays(1), 0, false));
    Doc last = docPeppolStored(docPeppolHead("J1099", "CI", feb.addDays(2), 0, false));
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 2, 1))), "");
    ASSERT_EQ(DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(DateTime::local(2026, 3, 1),
                                                                    DateTime::local(2026, 2, 1)),
              "");
    // The journal id in the message tells which stretch of the journals was skipped.
    for (const Doc* d : {&first, &middle, &last}) EXPECT_TRUE(docPeppolReread(*d).isToSendToPeppol) << d->journalId;
}

}  // namespace
}  // namespace neska
