/*
 * Checks the screen on which documents are ticked and then handled as a batch, here for sending to
 * Peppol or checking the status there. A tick is stored on the document itself, so screens share
 * it and it survives a restart, but it stays local and causes no export. The helpers fetch the
 * header or the cards, set a value as a user would, and run the control's validate handler, whose
 * answer is a page command or a refusal text. The action button works only while the list shows
 * selected documents alone; it then hands the ids to a launcher page and refreshes when that page
 * closes.
 */
#include "screens/ui_gen/doc/ui_gen_doc_select.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/services/translation_service.h"
#include "doc_screen_fixture.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/doc.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_select_test {

using doc_screen_fixture::DocShape;
using test::answerOf;
using Ids = std::vector<std::int64_t>;

// Invoices of "VF" still to send over Peppol, each a day later than the one before.
class UiGenDocSelectTest : public doc_screen_fixture::DocScreenTest {
protected:
    void SetUp() override {
        doc_screen_fixture::DocScreenTest::SetUp();
        // The documents of toSend are dated March 2026, after this start date.
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))), "");
    }
    // Stores an invoice and marks it for sending in a second save. Lists show the newest first, so
    // a higher day puts the document nearer to the top.
    Doc toSend(std::int64_t number, int day) {
        DocShape s;
        s.number = number;
        s.date = DateTime::local(2026, 3, day, 10, 0);
        Doc d = storeDoc(s);
        d.isToSendToPeppol = true;
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    static std::shared_ptr<UiGenDocSelect> peppolScreen(DocSelectAction action = DocSelectAction::peppol) {
        return std::make_shared<UiGenDocSelect>(GenListForms::docSelectPeppol, action);
    }
    // Asks for new controls at each call, so they reflect the screen's current filter and
    // selectAll.
    static GenControls header(const std::shared_ptr<UiGenDocSelect>& s) {
        return answerOf(s->genListFirstControls({}));
    }
    // A count of 0 sets no limit: the defaults give the whole list, and offset 3 with count 0
    // gives everything from the fourth card on.
    static GenCards cards(const std::shared_ptr<UiGenDocSelect>& s, int offset = 0, int count = 0) {
        GenRequest r;
        r.offset = offset;
        r.count = count;
        return answerOf(s->genListGetCards(r));
    }
    static GenControlPtr tickOf(const GenCardPtr& card) {
        // The tick is the first control of the first column. The at() calls throw if a card has no
        // such column or control.
        return card->columns.at(0).controls.at(0);
    }
    // Finds a header control by name, optionally sets its value first, as a checkbox does when it
    // is clicked, and runs its handler with the whole header. A missing control fails the test and
    // answers an empty text.
    std::string press(const std::shared_ptr<UiGenDocSelect>& s, const std::string& name, std::optional<bool> value = {}) {
        const GenControls h = header(s);
        GenControlPtr c = Field::getControl(h, name);
        EXPECT_TRUE(c) << name;
        if (!c) return "";
        if (value) c->value = *value;
        return answerOf(c->validate(h, page.ref()));
    }
    std::string tick(const GenCardPtr& card) {
        GenControlPtr icon = tickOf(card);
        // The handler gets just the icon as its list of controls. It works on the card's own icon,
        // so the test can see the change in the card it already has.
        return answerOf(icon->validate({icon}, page.ref()));
    }
    static bool ticked(const GenControlPtr& icon) { return icon->value.get<GenIcon>() == UiGenDocSelect::tickIcon(true); }
    static bool selected(std::int64_t id) { return stored(id).isSelected; }
    // The arguments the last push handed the launcher.
    IsolateArgs handedOver() {
        EXPECT_FALSE(page.pushes.empty());
        if (page.pushes.empty()) return {};
        const auto& form = std::get<GenFormArguments>(page.pushes.back().arguments);
        EXPECT_TRUE(form.getArgs);
        // The form arguments carry only a text under "args"; peekParameters turns that into the
        // actual arguments. If there are none, the test fails and an empty map is returned.
        const std::optional<IsolateArgs> args = UiGenBaseBL::peekParameters(form.getArgs->at("args").asString());
        EXPECT_TRUE(args);
        return args.value_or(IsolateArgs{});
    }

    test::RecordingPageHost page;
};

// The two Peppol actions refuse until the list shows selected documents only, so the user sees
// what will be handled. With that filter on and nothing ticked, the refusal is "No documents
// selected".
TEST_F(UiGenDocSelectTest, EachActionHasItsTitleAndButtonAndTheRefusalsStoreNothing) {
    const Doc a = toSend(1, 2);
    struct Case {
        std::optional<DocSelectAction> action;
        bool selectedOnly;
        std::string title;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {std::nullopt, true, "Action not defined", "Action not defined"},
        {DocSelectAction::deliver, true, "Orders to deliver", "Not yet implemented"},
        {DocSelectAction::invoice, true, "Deliveries to invoice", "Not yet implemented"},
        {DocSelectAction::peppol, false, "Documents to send to Peppol",
         "Show selected only before to send & check peppol"},
        {DocSelectAction::peppolCheck, false, "Documents with Peppol status to check",
         "Show selected only before to check peppol status"},
        {DocSelectAction::peppol, true, "Documents to send to Peppol", "No documents selected"},
    };
    for (const Case& c : cases) {
        auto s = std::make_shared<UiGenDocSelect>("DocSelect", c.action);
        s->filter.showSelectedOnly = c.selectedOnly;
        EXPECT_EQ(answerOf(s->genListGetTitle({})), c.title);
        EXPECT_EQ(Field::getControl(header(s), UiGenDocSelect::kBtnAction)->label,
                  UiGenDocSelect::actionLabel(c.action));
        EXPECT_EQ(press(s, UiGenDocSelect::kBtnAction), c.answer) << c.title;
    }
    // A screen built without an action lists nothing, even though a document waits to be sent.
    EXPECT_TRUE(cards(std::make_shared<UiGenDocSelect>()).empty());
    EXPECT_TRUE(page.pushes.empty());
    EXPECT_FALSE(selected(a.id));
}

TEST_F(UiGenDocSelectTest, ATickWritesTheTickAloneAndRedrawsItsCard) {
    const Doc a = toSend(1, 2);
    auto s = peppolScreen();
    // The card is read before the edit below, so it is out of date when its tick is pressed.
    // Saving the card's whole document would undo that edit.
    const GenCards shown = cards(s);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0]->columns.at(0).width, UiGenDocSelect::kSelectColumnWidth);
    EXPECT_FALSE(ticked(tickOf(shown[0])));

    // Someone edits the document after the card was read.
    Doc edited = stored(a.id);
    edited.thirdPartyName = "Garage Dupont & fils";
    edited.yourReference = "PO-77";
    ASSERT_EQ(DocLDAO::justSaveSync(edited), "");
    // Counted after the edit, so that only the tick can change the number.
    const std::int64_t toSyncBefore = test::must(DocLDAO::countToSynchronize());

    EXPECT_EQ(tick(shown[0]), "{CMD:UPDATE_SINGLE_GEN_CARD}");
    EXPECT_TRUE(ticked(tickOf(shown[0])));
    Doc after = stored(a.id);
    EXPECT_TRUE(after.isSelected);
    EXPECT_EQ(after.thirdPartyName, "Garage Dupont & fils");
    EXPECT_EQ(after.yourReference, "PO-77");
    // Local only: the document is not marked for export and the server's form has no tick.
    EXPECT_FALSE(after.isToSynchronize);
    EXPECT_EQ(test::must(DocLDAO::countToSynchronize()), toSyncBefore);
    EXPECT_EQ(after.toJsonText().find("isSelected"), std::string::npos);

    // The same card again: untick.
    EXPECT_EQ(tick(shown[0]), "{CMD:UPDATE_SINGLE_GEN_CARD}");
    // The handler toggles: a second press on the same card object removes the tick from the
    // document and from the icon.
    EXPECT_FALSE(selected(a.id));
    EXPECT_FALSE(ticked(tickOf(shown[0])));

    GenRequest r;
    r.objectId = 9999;
    // An unknown id gives a card that carries the message, not an empty pointer.
    const GenCardPtr missing = answerOf(s->genListGetCard(r));
    EXPECT_NE(missing->columns.at(0).controls.at(0)->label.find("Doc with id 9999 not found"), std::string::npos);
}

TEST_F(UiGenDocSelectTest, TicksAreSharedByTheActionsAndOutliveTheScreen) {
    const Doc a = toSend(1, 2);
    const Doc b = toSend(2, 3);
    ASSERT_EQ(tick(cards(peppolScreen()).at(1)), "{CMD:UPDATE_SINGLE_GEN_CARD}");  // a (newest first)

    // The dashboard's instance on the same list, a new screen after a restart.
    auto dashboard = std::make_shared<UiGenDocSelect>();
    dashboard->prepareFromDashboard(DocSelectAction::peppol);
    EXPECT_TRUE(dashboard->selectAll);
    // Forces the ticks to be read from the store, as after a restart, and not from documents still
    // in memory.
    DocLDAO::clearCache();
    for (const auto& s : {dashboard, peppolScreen()}) {
        const GenCards c = cards(s);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_FALSE(ticked(tickOf(c[0])));
        EXPECT_TRUE(ticked(tickOf(c[1])));
    }
    auto only = peppolScreen();
    EXPECT_EQ(press(only, UiGenDocSelect::kShowSelectedOnly, true), "{CMD:REFRESH_LIST}");
    EXPECT_TRUE(only->filter.showSelectedOnly);
    EXPECT_EQ(idsOf(cards(only)), (Ids{a.id}));
    (void)b;
}

TEST_F(UiGenDocSelectTest, SelectAllTicksTheHiddenDocumentsTooInOneTransaction) {
    const Doc a = toSend(1, 2);
    const Doc b = toSend(2, 3);
    const Doc c = toSend(3, 4);
    auto s = peppolScreen();
    ASSERT_EQ(tick(cards(s).at(0)), "{CMD:UPDATE_SINGLE_GEN_CARD}");  // c
    // Only c is ticked, so this filter hides a and b. Select all must reach them too, and the list
    // then shows all three.
    s->filter.showSelectedOnly = true;

    EXPECT_EQ(press(s, UiGenDocSelect::kSelectAll, true), "{CMD:REFRESH_ALL}");
    EXPECT_TRUE(s->selectAll);
    EXPECT_TRUE(s->filter.showSelectedOnly);
    for (const Doc& d : {a, b, c}) EXPECT_TRUE(selected(d.id));
    EXPECT_EQ(idsOf(cards(s)), (Ids{c.id, b.id, a.id}));

    // A write that fails on one document leaves every tick as it was (the fault holds on every
    // thread: the worker writes with its own connection).
    const int64_t refusedId = b.id;
    // Only the update of b fails. Whatever was written for the other documents in the same batch
    // must be undone, so all three are still ticked afterwards.
    StoreFaults::failPuts("Doc", "refused", StoreFaults::Put::update,
                          [refusedId](const BaseConvert& r) { return static_cast<const Doc&>(r).id == refusedId; });
    EXPECT_NE(press(s, UiGenDocSelect::kSelectAll, false), "{CMD:REFRESH_ALL}");
    for (const Doc& d : {a, b, c}) EXPECT_TRUE(selected(d.id));
    // The screen's own flag must follow the store: since no tick was removed, it stays true.
    EXPECT_TRUE(s->selectAll);
    // The fault would also refuse the next attempt, so it is removed before the same press is
    // repeated.
    StoreFaults::clear();

    EXPECT_EQ(press(s, UiGenDocSelect::kSelectAll, false), "{CMD:REFRESH_ALL}");
    for (const Doc& d : {a, b, c}) EXPECT_FALSE(selected(d.id));
}

TEST_F(UiGenDocSelectTest, TheBatchTakesTheTickedDocumentsThatStillQualifyInListOrder) {
    const Doc a = toSend(1, 2);
    const Doc b = toSend(2, 5);
    const Doc c = toSend(3, 4);
    const Doc d = toSend(4, 3);
    // Of the four, d is left out as unticked, and c drops out below once it is marked sent. That
    // leaves b of day 5 and a of day 2, in this order.
    ASSERT_EQ(DocLDAO::setSelectedAllSync({a.id, b.id, c.id}, true), "");
    auto s = peppolScreen();
    s->filter.showSelectedOnly = true;
    // Sent meanwhile: no longer to send.
    Doc sent = stored(c.id);
    sent.peppolTechnicalStatus = 2;
    ASSERT_EQ(DocLDAO::justSaveSync(sent), "");

    // Prepared before the press, because the handler waits for the launcher page to close before
    // it answers.
    page.answerPush(PageResult{});
    EXPECT_EQ(press(s, UiGenDocSelect::kBtnAction), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(page.pushes.size(), 1u);
    const auto& form = std::get<GenFormArguments>(page.pushes[0].arguments);
    EXPECT_EQ(form.tableName, GenListForms::baseBL);
    EXPECT_EQ(form.parentTableName, "process.SendCheckPeppol");
    const IsolateArgs args = handedOver();
    EXPECT_EQ(std::any_cast<std::string>(args.at("action")), "send");
    EXPECT_EQ(std::any_cast<std::string>(args.at("explanation")), "Send 2 documents to Peppol");
    EXPECT_EQ(std::any_cast<Ids>(args.at("docIds")), (Ids{b.id, a.id}));
    (void)d;
}

TEST_F(UiGenDocSelectTest, TheCheckBatchHandsItsOwnArguments) {
    Doc a = toSend(1, 2);
    a.peppolTechnicalStatus = 2;  // sent, to check
    // Sent one day ago, 86400 seconds, counted from now so the test doesn't depend on the day it
    // runs.
    a.dateSentToPeppol = DateTime::now().addSeconds(-86400);
    ASSERT_EQ(DocLDAO::justSaveSync(a), "");
    ASSERT_EQ(DocLDAO::setSelectedSync(a.id, true), "");
    auto s = peppolScreen(DocSelectAction::peppolCheck);
    s->filter.showSelectedOnly = true;
    ASSERT_EQ(idsOf(cards(s)), (Ids{a.id}));
    page.answerPush(PageResult{});
    EXPECT_EQ(press(s, UiGenDocSelect::kBtnAction), "{CMD:REFRESH_ALL}");
    const IsolateArgs args = handedOver();
    EXPECT_EQ(std::any_cast<std::string>(args.at("action")), "check");
    EXPECT_EQ(std::any_cast<std::string>(args.at("explanation")), "Check Peppol status of 1 documents");
    EXPECT_EQ(std::any_cast<Ids>(args.at("docIds")), (Ids{a.id}));
    EXPECT_EQ(std::get<GenFormArguments>(page.pushes[0].arguments).title, "Send/Check Peppol");

    // Gone from the screen before the launcher opens: nothing opened.
    page.unmount();
    // The refusal comes before the launcher is pushed, so the count of pushes stays at 1.
    EXPECT_EQ(press(s, UiGenDocSelect::kBtnAction), "context not mounted");
    EXPECT_EQ(page.pushes.size(), 1u);
}

TEST_F(UiGenDocSelectTest, OneHandlerAtATime) {
    const Doc a = toSend(1, 2);
    const Doc b = toSend(2, 3);
    ASSERT_EQ(DocLDAO::setSelectedSync(a.id, true), "");
    auto s = peppolScreen();
    s->filter.showSelectedOnly = true;
    const GenControls h = header(s);
    // Keeps the launcher open: the first handler stops in its wait, and the test can press other
    // buttons meanwhile.
    page.holdNextWait();
    test::SharedAnswer<std::string> first;
    spawn(test::keepAnswer(Field::getControl(h, UiGenDocSelect::kBtnAction)->validate(h, page.ref()), first), {});
    ASSERT_EQ(page.heldCount(), 1u);

    // While the launcher is open: a second press and select all are ignored.
    EXPECT_EQ(press(s, UiGenDocSelect::kBtnAction), "");
    // An ignored press answers an empty text, not an error. Neither the tick of b nor selectAll
    // may change.
    EXPECT_EQ(press(s, UiGenDocSelect::kSelectAll, true), "");
    EXPECT_FALSE(selected(b.id));
    EXPECT_FALSE(s->selectAll);
    EXPECT_EQ(page.pushes.size(), 1u);

    // Closing the launcher lets the first handler finish, and its answer is there at once. Only
    // then does select all work again, so the lock is released at the end.
    page.answerHeldPush(PageResult{});
    EXPECT_EQ(first, std::optional<std::string>("{CMD:REFRESH_ALL}"));
    EXPECT_EQ(press(s, UiGenDocSelect::kSelectAll, true), "{CMD:REFRESH_ALL}");
    EXPECT_TRUE(selected(b.id));
}

TEST_F(UiGenDocSelectTest, CardsComePagedInListOrder) {
    Ids newestFirst;
    // Each document is a day later than the one before and is put at the front, so the list of ids
    // is in the order the screen should show.
    for (int i = 1; i <= 5; ++i) newestFirst.insert(newestFirst.begin(), toSend(i, i + 1).id);
    auto s = peppolScreen();
    EXPECT_EQ(idsOf(cards(s)), newestFirst);
    // The offset counts cards from 0: offset 1 with count 2 gives the second and third.
    EXPECT_EQ(idsOf(cards(s, 1, 2)), (Ids{newestFirst[1], newestFirst[2]}));
    EXPECT_EQ(idsOf(cards(s, 3, 0)), (Ids{newestFirst[3], newestFirst[4]}));
    // The preview leaves out its select, edit and delete buttons for an action.
    GenRequest r;
    r.objectId = newestFirst[0];
    const GenControls preview = answerOf(s->genPreviewGetControls(r));
    EXPECT_FALSE(preview.empty());
    for (const char* name : {"btnSelect", "btnEdit", "btnDelete"}) EXPECT_FALSE(Field::getControl(preview, name)) << name;
}

}  // namespace ui_gen_doc_select_test
}  // namespace neska
