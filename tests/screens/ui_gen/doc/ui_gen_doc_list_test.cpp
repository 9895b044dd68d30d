/*
 * Calls the document screen directly, with no widgets: a test builds the header's controls, fires
 * their callbacks against a recording page host, and passes the same controls back when it asks
 * for cards. The controls are shared pointers, so one fetched early shows what later callbacks do
 * to it. The chosen journal, the search text, the filters and the loaded document live in the
 * screen object and carry over from call to call, so the steps of a test build on each other and
 * cannot be reordered freely. Callbacks answer with a text, either a message or commands for the
 * page.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "doc_screen_fixture.h"
#include "logic/services/session_caches.h"
#include "model/om_api/user.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/doc_list_ldao.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_list_test {

using doc_screen_fixture::DocShape;
using test::answerOf;

std::vector<std::string> namesOf(const GenControls& controls) {
    std::vector<std::string> out;
    for (const GenControlPtr& c : controls) {
        // The row markers carry a running number: only where they stand matters.
        const std::string& n = c->fieldName;
        // The cut keeps what stands before the marker and drops the underscore and number:
        // "filter#0.applybeginRow_12" becomes "filter#0.applybeginRow". The 8 and the 9 below are
        // the lengths of "beginRow" and "finishRow".
        if (n.find("beginRow_") != std::string::npos) out.push_back(n.substr(0, n.find("beginRow_") + 8));
        else if (n.find("finishRow_") != std::string::npos) out.push_back(n.substr(0, n.find("finishRow_") + 9));
        else out.push_back(n);
    }
    return out;
}

class DocListTest : public doc_screen_fixture::DocScreenTest {
protected:
    void SetUp() override {
        DocScreenTest::SetUp();
        // 25 invoices an hour apart (the later ones of Boulangerie Martin), 3 deliveries between them.
        for (int i = 1; i <= 25; ++i) {
            DocShape s;
            s.number = i;
            // Invoice i is dated i hours after 8:00 on 1 March: number 1 at 9:00 that day, number
            // 25 at 9:00 the next. No two dates are equal, so newest first has just one right
            // order.
            s.date = DateTime::local(2025, 3, 1, 8).addSeconds(3600LL * i);
            // Numbers 21 to 25, the five that a search for "martin" has to find.
            if (i > 20) {
                s.thirdPartyId = "C2";
                s.thirdPartyName = "Boulangerie Martin";
            }
            invoices.push_back(storeDoc(s));
        }
        for (int i = 1; i <= 3; ++i) {
            DocShape s;
            s.journalId = "BL";
            s.journalType = "CD";
            s.number = i;
            // Ten hours apart and one minute past the hour, so no delivery shares a date with an
            // invoice. Delivery 1 follows invoice 10, delivery 2 follows invoice 20, and delivery
            // 3 at 30 hours is newer than every invoice.
            s.date = DateTime::local(2025, 3, 1, 8).addSeconds(3600LL * (10 * i) + 60);
            deliveries.push_back(storeDoc(s));
        }
    }

    // Built anew at each call from what the screen holds, so a second header shows which choices
    // were kept.
    GenControls header() { return answerOf(screen->genListFirstControls({})); }
    // The header's controls travel with the request, as the screen can read the journal from them
    // as well as from its own fields.
    GenCards cards(const GenControls& controls, int offset, int count = 20) {
        GenRequest r;
        r.controls = controls;
        r.offset = offset;
        r.count = count;
        return answerOf(screen->genListGetCards(r));
    }
    // Every page of the list, 10 at a time, as the list page asks for them.
    std::vector<std::int64_t> allPages(const GenControls& controls) {
        std::vector<std::int64_t> ids;
        // The walk stops at the first empty page, not at a short one: 25 invoices are read at 0,
        // 10 and 20, and the empty page at 30 ends it. A screen that never answered an empty page
        // would keep it running.
        for (int offset = 0;; offset += 10) {
            const std::vector<std::int64_t> page = idsOf(cards(controls, offset, 10));
            if (page.empty()) return ids;
            ids.insert(ids.end(), page.begin(), page.end());
        }
    }
    std::string tap(const GenControls& controls, const std::string& fieldName) {
        const GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c && c->validate) << fieldName;
        if (!c || !c->validate) return "<none>";
        return answerOf(c->validate(controls, host.ref()));
    }
    // A drop-down's choice reaches the screen through its validate callback.
    std::string choose(const GenControls& controls, const std::string& fieldName, GenValue value) {
        const GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c && c->validate) << fieldName;
        if (!c || !c->validate) return "<none>";
        // The value is set before the callback runs, because the callback is given the controls
        // and not the new value.
        c->value = std::move(value);
        return answerOf(c->validate(controls, host.ref()));
    }
    std::string change(const GenControls& controls, const std::string& fieldName, GenValue value) {
        const GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c && c->onChanged) << fieldName;
        if (!c || !c->onChanged) return "<none>";
        c->value = std::move(value);
        // The callback's answer is optional; "<nothing>" keeps no answer apart from an empty one.
        return answerOf(c->onChanged(controls, host.ref())).value_or("<nothing>");
    }
    // Only reverses the vector, so it gives newest first just for documents stored oldest first,
    // as SetUp does.
    static std::vector<std::int64_t> newestFirst(std::vector<Doc> docs) {
        std::vector<std::int64_t> ids;
        for (auto it = docs.rbegin(); it != docs.rend(); ++it) ids.push_back(it->id);
        return ids;
    }

    // Number n is at index n - 1: invoices[4] is invoice 5. The same holds for the deliveries.
    std::vector<Doc> invoices;
    std::vector<Doc> deliveries;
    // Stands in for the page stack: it records what is pushed and gives back the result queued
    // with answerPush.
    test::RecordingPageHost host;
};

TEST_F(DocListTest, TheJournalHeaderTogglesBetweenJournalAndSearchAndGuardsThePlus) {
    GenControls h = header();
    EXPECT_EQ(namesOf(h), (std::vector<std::string>{"beginRow", "@journalId", "search", "btnSearch", "finishRow",
                                                     "roundPlusButton"}));
    // These pointers are taken once and checked again after each tap, which works because the
    // callbacks change the controls in place.
    const GenControlPtr journal = Field::getControl(h, "@journalId");
    const GenControlPtr search = Field::getControl(h, "search");
    const GenControlPtr toggle = Field::getControl(h, "btnSearch");
    const GenControlPtr plus = Field::getControl(h, "roundPlusButton");
    // A first visit: the journal shown, the search field hidden.
    EXPECT_TRUE(journal->isVisible);
    EXPECT_EQ(journal->widthPercentage, 85);
    EXPECT_EQ(journal->childTableName, "Journal");
    EXPECT_FALSE(search->isVisible);
    EXPECT_EQ(search->widthPercentage, 0);
    EXPECT_EQ(search->maxLength, 40);
    EXPECT_EQ(toggle->icon->name, "search");
    EXPECT_TRUE(toggle->isSmall);
    EXPECT_FALSE(plus->isVisible);
    EXPECT_EQ(plus->buttonType, GenButtonType::function);
    EXPECT_EQ(plus->label, "");
    // The callback is called directly, so the guard is checked even though the button is hidden at
    // this point.
    EXPECT_EQ(tap(h, "roundPlusButton"), "Please select a Journal before creating a new document.");

    // Choosing a journal lists it and lets "+" open a document.
    EXPECT_EQ(choose(h, "@journalId", GenValue(journalLocalId("VF"))), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(screen->journalId, "VF");
    EXPECT_EQ(tap(h, "roundPlusButton"), "");
    // Kept as the full list of the journal, to compare with once the search is closed again.
    const std::vector<std::int64_t> vf = allPages(h);
    EXPECT_EQ(vf, newestFirst(invoices));

    // Shown: the search field names the journal, the journal goes.
    EXPECT_EQ(tap(h, "btnSearch"), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
    EXPECT_TRUE(search->isVisible);
    // Journal and search take turns in the same place of the row: the shown one gets its width and
    // the hidden one 0, so that it claims no room.
    EXPECT_EQ(search->widthPercentage, 83);
    // Put together through the translations, as the screen does it, so the comparison holds in
    // whatever language is loaded; only the journal code is fixed.
    EXPECT_EQ(search->label, TS::l("126^Search") + " " + TS::lArgs("847^in {0}", {DynValue(std::string("VF"))}));
    EXPECT_FALSE(journal->isVisible);
    EXPECT_EQ(journal->widthPercentage, 0);
    EXPECT_EQ(toggle->icon->name, "close");
    EXPECT_EQ(change(h, "search", GenValue(std::string("martin"))), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(allPages(h), (std::vector<std::int64_t>{invoices[24].id, invoices[23].id, invoices[22].id,
                                                      invoices[21].id, invoices[20].id}));

    // Hidden again: the search is emptied and the journal is listed whole.
    screen->searchText = "left over";
    // The text planted in the screen just above differs from the "martin" in the field, so the
    // checks below show that closing the search clears both places and not just the control.
    EXPECT_EQ(tap(h, "btnSearch"), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
    EXPECT_FALSE(search->isVisible);
    EXPECT_EQ(search->value, GenValue(std::string()));
    EXPECT_EQ(screen->searchText, "");
    EXPECT_TRUE(journal->isVisible);
    EXPECT_EQ(journal->widthPercentage, 85);
    EXPECT_EQ(toggle->icon->name, "search");
    // A search text still in force would leave fewer than the 25 invoices.
    EXPECT_EQ(allPages(h), vf);

    // The header built again holds the chosen journal.
    GenControls again = header();
    // The new header was filled from the screen's journal; headerJournalId turns the local id held
    // by the control back into the code.
    EXPECT_EQ(screen->headerJournalId(again), "VF");
    EXPECT_EQ(tap(again, "roundPlusButton"), "");
    // Without a journal (chosen away): every journal, newest first, as the journal list reads them.
    EXPECT_EQ(choose(again, "@journalId", GenValue(std::int64_t{0})), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(screen->journalId, "");
    std::vector<std::int64_t> every;
    // The expected order is the store's own. The limit of 100 is above the number of documents, so
    // one read gets them all.
    for (const Doc& d : test::must(DocListLDAO::getDocuments(100, 0))) every.push_back(d.id);
    // 25 invoices and 3 deliveries. Checked first, so that two equally short lists cannot pass as
    // equal.
    EXPECT_EQ(every.size(), 28u);
    EXPECT_EQ(allPages(again), every);
}

TEST_F(DocListTest, AtThePointOfSaleTheJournalIsACodeDropDownOfItsJournals) {
    User cashier;
    cashier.userId = "CASHIER";
    cashier.usePosUi = true;
    // The user and the session caches are shared by the whole process. The caches are cleared
    // after the user is set, so that nothing kept for the user before is reused, and both are put
    // back at the end.
    SessionService::setUser(cashier);
    SessionCaches::clear();
    // Set before the header is built, since the header takes its drop-down's value from it.
    screen->journalId = "BL";
    GenControls h = header();
    EXPECT_EQ(namesOf(h), (std::vector<std::string>{"beginRow", "journalId", "search", "btnSearch", "finishRow",
                                                     "roundPlusButton"}));
    // The name has no "@" here: this control holds the journal's code itself, where "@journalId"
    // holds a local id.
    const GenControlPtr journal = Field::getControl(h, "journalId");
    EXPECT_EQ(journal->label, TS::l("84^Journal"));
    EXPECT_EQ(journal->value, GenValue(std::string("BL")));
    // Has to stop the test when it fails, as the lines below dereference the items.
    ASSERT_TRUE(journal->dropdownItems);
    EXPECT_EQ(journal->dropdownItems->count(""), 1u);
    EXPECT_EQ(journal->dropdownItems->count("BL"), 1u);
    EXPECT_EQ(journal->dropdownItems->count("VF"), 0u);  // the point of sale's journals only
    EXPECT_EQ(screen->headerJournalId(h), "BL");
    // The code held by the control filters the list just as a chosen local id does: only the three
    // BL deliveries.
    EXPECT_EQ(allPages(h), newestFirst(deliveries));
    EXPECT_EQ(choose(h, "journalId", GenValue(std::string(""))), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(screen->journalId, "");
    EXPECT_EQ(tap(h, "roundPlusButton"), "Please select a Journal before creating a new document.");
    EXPECT_EQ(tap(h, "btnSearch"), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
    EXPECT_FALSE(journal->isVisible);
    // Without this the following tests would still run as the cashier.
    SessionService::setUser(std::nullopt);
    SessionCaches::clear();
}

TEST_F(DocListTest, PagesFollowOneAnotherByKeyAndAnyOtherOffsetReadsAsAskedFor) {
    GenControls h = header();
    choose(h, "@journalId", GenValue(journalLocalId("VF")));
    const std::vector<std::int64_t> expected = newestFirst(invoices);
    struct Case {
        int offset;
        int count;
    };
    // The walk of the list page, then pages out of order (a refresh from the top, a jump).
    const std::vector<Case> cases = {{0, 10}, {10, 10}, {20, 10}, {30, 10}, {0, 7}, {7, 7}, {3, 5}, {24, 10}};
    // The order of the cases matters, because a page continues the walk only when it starts where
    // the last one ended. 7/7 follows 0/7, so it goes on from the last document shown; 3/5 comes
    // after a read that ended at 14, and 24/10 after one that ended at 8, so both are jumps.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "/" + std::to_string(c.count));
        std::vector<std::int64_t> want;
        // Clipped at the 25 invoices: 20/10 expects five, 30/10 none, and 24/10 only the oldest.
        for (int i = c.offset; i < c.offset + c.count && i < static_cast<int>(expected.size()); ++i)
            want.push_back(expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(idsOf(cards(h, c.offset, c.count)), want);
    }
    // The walk read its pages after the last document shown; the jumps by their offsets.
    const std::string log = logText();
    // A read by offset leaves its offset in the log, so for the pages of the walk the absence of
    // that line is the proof that they were read by key.
    for (const char* walked : {"offset=10 count=10", "offset=20 count=10", "offset=7 count=7"})
        EXPECT_EQ(log.find(std::string("getDocuments journal=VF search= ") + walked), std::string::npos) << walked;
    for (const char* jumped : {"offset=3 count=5", "offset=24 count=10"})
        EXPECT_NE(log.find(std::string("getDocuments journal=VF search= ") + jumped), std::string::npos) << jumped;
    // A document added at the top between two pages does not bring the last one back.
    EXPECT_EQ(idsOf(cards(h, 0, 10)).front(), expected[0]);
    DocShape late;
    late.number = 99;
    late.date = DateTime::local(2025, 3, 9, 8);
    const Doc added = storeDoc(late);
    // With the new document on top, the tenth document shown has moved to offset 10. A read by
    // offset would give expected[9] a second time; reading after the last document shown gives
    // expected[10].
    const std::vector<std::int64_t> second = idsOf(cards(h, 10, 10));
    EXPECT_EQ(second.front(), expected[10]);
    // Offset 0 starts over from the top, which is where the added document is found.
    EXPECT_EQ(idsOf(cards(h, 0, 1)), (std::vector<std::int64_t>{added.id}));
}

TEST_F(DocListTest, FiltersListTheLinkedDocumentsAndTheirRowsSwitchAndRemove) {
    // Deliveries 1 and 2 went into invoice 5.
    for (int i : {0, 1}) {
        // A copy is linked and saved; the fixture's vector keeps the delivery as it was, and only
        // its id is used afterwards.
        Doc d = deliveries[static_cast<std::size_t>(i)];
        d.journalId2 = "VF";
        d.number2 = 5;
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    }
    const Doc& invoice5 = invoices[4];
    // The filters go in before the header is built, because their presence decides its layout. The
    // one added last becomes the current one, here that of invoice 9.
    screen->docFilters.addLinkedDoc("Linked to VF 5", invoice5.id);
    screen->docFilters.addLinkedDoc("Linked to VF 9", invoices[8].id);
    GenControls h = header();
    // Filter mode replaces the journal and the toggle: the search field comes first, then one row
    // of icon, text and remove icon for each filter.
    EXPECT_EQ(namesOf(h), (std::vector<std::string>{"search", "filter#0.applybeginRow", "filter#0.icon",
                                                     "filter#0.text", "filter#0.remove", "filter#0.finishRow",
                                                     "filter#1.applybeginRow", "filter#1.icon", "filter#1.text",
                                                     "filter#1.remove", "filter#1.finishRow", "roundPlusButton"}));
    // Kept to see the weights change places on a tap without building the header again.
    const GenControlPtr first = Field::getControl(h, "filter#0.text");
    const GenControlPtr second = Field::getControl(h, "filter#1.text");
    EXPECT_EQ(first->label, "Linked to VF 5");
    EXPECT_EQ(first->textStyle, (TextStyle{.fontSize = 16, .fontWeight = 400}));
    EXPECT_EQ(second->textStyle, (TextStyle{.fontSize = 16, .fontWeight = 700}));
    // The three parts of a row fill it: 15 + 75 + 10 = 100.
    EXPECT_EQ(Field::getControl(h, "filter#0.icon")->widthPercentage, 15);
    EXPECT_EQ(first->widthPercentage, 75);
    EXPECT_EQ(Field::getControl(h, "filter#0.remove")->widthPercentage, 10);
    // No journal in filter mode: "+" asks for one.
    EXPECT_EQ(tap(h, "roundPlusButton"), "Please select a Journal before creating a new document.");

    // The current filter (invoice 9) has no link: an empty page, no error.
    EXPECT_TRUE(cards(h, 0).empty());
    // A tap on the first label makes it current, bold, and lists the invoice and its deliveries.
    EXPECT_EQ(tap(h, "filter#0.text"), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(screen->docFilters.index(), 0);
    EXPECT_EQ(first->textStyle->fontWeight, 700);
    EXPECT_EQ(second->textStyle->fontWeight, 400);
    // Newest first: delivery 2 at 20 hours, delivery 1 at 10 hours, then invoice 5 at 5 hours.
    EXPECT_EQ(idsOf(cards(h, 0)), (std::vector<std::int64_t>{deliveries[1].id, deliveries[0].id, invoice5.id}));
    // Paging works inside a filter too: one document from offset 1 is the middle one of the three.
    EXPECT_EQ(idsOf(cards(h, 1, 1)), (std::vector<std::int64_t>{deliveries[0].id}));
    // The search of the filter mode is kept for the next header.
    EXPECT_EQ(change(h, "search", GenValue(std::string("dupont"))), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(screen->searchText, "dupont");
    EXPECT_EQ(cards(h, 0).size(), 3u);
    EXPECT_EQ(Field::getControl(header(), "search")->value, GenValue(std::string("dupont")));
    // The icon selects its filter in the same way as the text does.
    EXPECT_EQ(tap(h, "filter#1.icon"), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(screen->docFilters.index(), 1);

    // A filter whose document is gone: an empty page.
    screen->docFilters.addLinkedDoc("Linked to nothing", 987654);
    EXPECT_TRUE(cards(header(), 0).empty());

    // Removing: the stale remove icon of a filter already gone is refused as a text.
    GenControls three = header();
    // The header in three is kept through all the removals, so its callbacks go on using the
    // positions 0 to 2 they were built with. Once the third filter is gone, position 2 no longer
    // exists.
    EXPECT_EQ(tap(three, "filter#2.remove"), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(tap(three, "filter#2.remove"), "Index out of range");
    EXPECT_EQ(tap(three, "filter#2.icon"), "Index out of range");
    // The removed filter was the current one at index 2, so the index moved back to the last one
    // left.
    EXPECT_EQ(screen->docFilters.index(), 1);
    // Removing the first filter moves the second to position 0, so the same control removes that
    // one as well on the next tap.
    EXPECT_EQ(tap(three, "filter#0.remove"), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(tap(three, "filter#0.remove"), "{CMD:REFRESH_ALL}");
    EXPECT_TRUE(screen->docFilters.empty());
    // The last one gone: the journal header again.
    EXPECT_EQ(namesOf(header()).at(1), "@journalId");
}

TEST_F(DocListTest, ACardOfADocumentThatIsNotThereIsAnErrorCardAndLeavingTheEditorRefreshes) {
    EXPECT_EQ(answerOf(screen->genListGetTitle({})), TS::l("846^documents"));
    GenRequest r;
    r.objectId = invoices[2].id;
    EXPECT_EQ(answerOf(screen->genListGetCard(r))->objectId, invoices[2].id);
    r.objectId = 987654;
    const GenCardPtr missing = answerOf(screen->genListGetCard(r));
    // The error card carries no document id, so it cannot be taken for one; the message stands in
    // the first control of its first column.
    EXPECT_EQ(missing->objectId, 0);
    EXPECT_EQ(missing->columns.at(0).controls.at(0)->label, "NewDocument.genListGetCard: doc id 987654 not found");
    EXPECT_EQ(answerOf(screen->genFormNavigateBack({})), "{CMD:REFRESH}");

    // Another screen's form opened from a document: under "NewDocument", with its title bar.
    host.answerPush(PageResult{std::string("REFRESH")});
    // The result was queued in the host beforehand, because openForm waits for the pushed page's
    // answer and passes it on unchanged.
    EXPECT_EQ(answerOf(UiGenDoc::openForm(host.ref(), "PosPayments", "Payment", 42)), PageResult{std::string("REFRESH")});
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes[0].name, "/gen_form");
    // std::get throws if the arguments are of another kind, so this line also checks that a form
    // was pushed and not a list.
    const GenFormArguments& form = std::get<GenFormArguments>(host.pushes[0].arguments);
    EXPECT_EQ(form.tableName, "PosPayments");
    EXPECT_EQ(form.title, "Payment");
    EXPECT_EQ(form.objectId, 42);
    EXPECT_EQ(form.parentTableName, "NewDocument");
    EXPECT_EQ(form.parentId, 0);
    EXPECT_TRUE(form.hasTitleBar);
    EXPECT_FALSE(form.isSelect);
    // The page's own search is off because the header brings its own search field.
    EXPECT_FALSE(screen->listSearch);
    EXPECT_TRUE(screen->listPreview);
    EXPECT_FALSE(screen->formSave);
    EXPECT_FALSE(screen->formDelete);
}

TEST_F(DocListTest, TheFormTitleLoadsTheDocumentAndLogsItsIdsOnly) {
    DocShape cash;
    cash.journalId = "POS";
    cash.journalType = "CD";
    const std::vector<std::pair<std::string, std::string>> operations = {
        {"FC", TS::l("143^Open cash drawer")}, {"CL", TS::l("144^Close cash drawer")}, {"DD", TS::l("145^Cash in/out")}};
    for (const auto& [operation, title] : operations) {
        // The same shape is stored again with only the operation changed, so any difference in the
        // title comes from posOperation alone.
        cash.posOperation = operation;
        GenRequest r;
        r.objectId = storeDoc(cash).id;
        EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), title) << operation;
        ASSERT_TRUE(screen->doc);
        // Asking for the title is also what loads the document into the screen.
        EXPECT_EQ(screen->doc->id, r.objectId);
    }

    GenRequest r;
    r.objectId = invoices[3].id;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), TS::l("851^Modify document"));
    ASSERT_TRUE(screen->doc);
    EXPECT_EQ(screen->doc->id, invoices[3].id);
    const std::string log = logText();
    EXPECT_NE(log.find("Modify document local id " + std::to_string(invoices[3].id) + ", journal VF, number 4"),
              std::string::npos);
    // The form title logs no customer.
    const std::size_t at = log.find("Modify document");
    // Only the rest of that one log line is searched, from "Modify document" to the line break, so
    // a customer named elsewhere in the log does not matter.
    EXPECT_EQ(log.substr(at, log.find('\n', at) - at).find("Garage"), std::string::npos);

    // A new document: "Add" while the held one is new or there is none.
    r.objectId = 0;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), TS::l("851^Modify document"));
    // Id 0 loads nothing: the title goes by the document still held. Invoice 4 is not new, so it
    // was "Modify" just before; setting the flag on it is enough to get "Add".
    screen->doc->isNew = true;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), TS::l("850^Add document"));
    r.objectId = 987654;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), "Doc id 987654 not found");
    // A failed load drops the held document instead of keeping the old one, and this is why id 0
    // below finds none and answers "Add".
    EXPECT_FALSE(screen->doc);
    r.objectId = 0;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), TS::l("850^Add document"));
}

}  // namespace ui_gen_doc_list_test
}  // namespace neska
