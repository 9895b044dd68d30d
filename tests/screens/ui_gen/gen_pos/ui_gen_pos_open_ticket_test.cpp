/*
 * Drives the list of suspended tickets against a real local store, from building the tickets to
 * the answers of the list's callbacks. Each ticket is made through the point of sale and then
 * pushed out of the current slot, after which the form is built and its boxes, cards and delete
 * button are run as a user would. A built form keeps what it read, so some tests change the store
 * behind it to play an outdated screen. Results are checked on the answered command or text, on
 * the document read again from the store, and on the stock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "ui_gen_pos_payment_fixture.h"

namespace neska {
namespace ui_gen_pos_open_ticket_test {

using test::must;

// Suspended tickets made as the point of sale leaves them: stored with their lines, then replaced.
class OpenTicketTest : public pos_payment_fixture::PosPaymentTest {
protected:
    // Emptying the current slot leaves the stored ticket behind as an open one, so that the next
    // call starts another ticket. Gives 0 when no ticket could be made.
    std::int64_t suspended(const std::vector<std::pair<std::string, int>>& lines) {
        std::shared_ptr<Doc> t = ticketWith(lines);
        const std::int64_t id = t ? t->id : 0;
        pos->setNewDoc(nullptr);
        return id;
    }
    // Collects the ids in the order of the form, so comparisons with it also check the sorting.
    // The rfind from position 0 is a prefix test: only names starting with "ticket" pass.
    static std::vector<std::int64_t> listed(const GenControls& controls) {
        std::vector<std::int64_t> ids;
        for (const GenControlPtr& c : controls)
            if (c->genCard && c->fieldName.rfind("ticket", 0) == 0) ids.push_back(c->genCard->objectId);
        return ids;
    }
    // Checks or unchecks a ticket's box and runs its validator.
    std::string check(const GenControls& controls, std::int64_t id, bool on) {
        // The card must be listed as well as its box, so checking an id that is not in the list
        // fails the test here.
        EXPECT_TRUE(Field::getControl(controls, "ticket" + std::to_string(id)));
        GenControlPtr box = Field::getControl(controls, "select" + std::to_string(id));
        EXPECT_TRUE(box && box->controlType == GenControlType::checkBox);
        if (!box) return "<none>";
        // The value is set before the validator runs, because the validator gets the whole list
        // and counts the boxes from it.
        box->value = GenValue(on);
        return test::answerOf(box->validate(controls, host.ref()));
    }
    std::string tap(const GenControls& controls, std::int64_t id) {
        GenControlPtr card = Field::getControl(controls, "ticket" + std::to_string(id));
        // A missing card gives a text that equals no command, so the caller's comparison fails
        // instead of a null being followed.
        if (!card || !card->genCard || !card->genCard->select) return "<none>";
        return test::answerOf(card->genCard->select(host.ref(), id)).value_or("");
    }
};

TEST_F(OpenTicketTest, NoTicketGivesAnEmptyListAndADeleteThatDeletesNothing) {
    GenControls f = openTicketForm();
    EXPECT_TRUE(listed(f).empty());
    GenControlPtr del = Field::getControl(f, "btnDeleteAll");
    ASSERT_TRUE(del);
    // On an untouched form the button shows with its plain label, even over an empty list.
    // Counting and hiding start with the first box pressed.
    EXPECT_TRUE(del->isVisible);
    EXPECT_EQ(del->label, TS::l("788^Delete selected"));
    EXPECT_EQ(press(f, "btnDeleteAll"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(test::answerOf(openTickets->genFormGetTitle({})), TS::l("787^Open Tickets"));
    EXPECT_FALSE(openTickets->genGetProperty().formSave);
    EXPECT_FALSE(openTickets->genGetProperty().formDelete);
}

TEST_F(OpenTicketTest, TheSelectionLabelCountsTheCheckedTicketsAndHidesAtNone) {
    const std::int64_t a = suspended({{"PEN", 1}});
    const std::int64_t b = suspended({{"BOOK", 1}});
    GenControls f = openTicketForm();
    EXPECT_EQ(listed(f), (std::vector<std::int64_t>{a, b}));
    // This pointer shares the control with the form, so the changes made by the box validators
    // below show through it without a new lookup.
    GenControlPtr del = Field::getControl(f, "btnDeleteAll");
    EXPECT_EQ(check(f, a, true), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(check(f, b, true), "{CMD:UPDATE_CONTROLS}");
    EXPECT_TRUE(del->isVisible);
    EXPECT_EQ(del->label, TS::lArgs("789^Delete selected ({0})", {DynValue(int64_t{2})}));
    check(f, a, false);
    EXPECT_EQ(del->label, TS::lArgs("789^Delete selected ({0})", {DynValue(int64_t{1})}));
    // The last box unchecked brings the count from 1 to 0, which hides the button rather than
    // showing a zero.
    check(f, b, false);
    EXPECT_FALSE(del->isVisible);
}

TEST_F(OpenTicketTest, DeleteSelectedGivesTheStockBackAndNeverTouchesTheCurrentTicket) {
    const std::int64_t a = suspended({{"PEN", 2}});
    const std::int64_t b = suspended({{"BOOK", 1}});
    const std::int64_t c = suspended({{"BOOK", 3}});
    // Adding a line takes stock at once, before any sale is terminated. Nothing was received, so
    // the quantities go negative: 2 PEN give -2, and 1 + 3 BOOK give -4.
    EXPECT_EQ(stockOf("PEN"), -2);
    EXPECT_EQ(stockOf("BOOK"), -4);
    GenControls f = openTicketForm();
    ASSERT_EQ(tap(f, c), "{CMD:CLOSE_FORM}");
    ASSERT_EQ(pos->heldDoc()->id, c);
    // The list is built again now that c is the current ticket. It is still listed and its box can
    // be checked, so the delete itself has to leave it out.
    f = openTicketForm();
    check(f, a, true);
    check(f, c, true);
    EXPECT_EQ(press(f, "btnDeleteAll"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_TRUE(stored(a).deleted);
    EXPECT_FALSE(stored(b).deleted);
    EXPECT_FALSE(stored(c).deleted);
    // Only the two PEN of ticket a come back, -2 + 2 = 0. BOOK stays at -4, because b was not
    // checked and c was skipped.
    EXPECT_EQ(stockOf("PEN"), 0);
    EXPECT_EQ(stockOf("BOOK"), -4);
    // A deleted ticket stays deleted when its box is pressed again on an old list.
    EXPECT_EQ(press(f, "btnDeleteAll"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_TRUE(stored(a).deleted);
    // A second return of the same lines would give 2 here.
    EXPECT_EQ(stockOf("PEN"), 0);
}

TEST_F(OpenTicketTest, ARefusedDeleteIsShownAndDeletesNone) {
    const std::int64_t a = suspended({{"PEN", 2}});
    const std::int64_t b = suspended({{"BOOK", 1}});
    Doc onServer = stored(b);
    // An external id makes the store refuse to delete b, while a stays deletable.
    onServer.externalIntId = 4711;
    ASSERT_EQ(DocLDAO::justSaveSync(onServer), "");
    GenControls f = openTicketForm();
    check(f, a, true);
    check(f, b, true);
    const std::string answer = press(f, "btnDeleteAll");
    EXPECT_NE(answer.find(TS::l("1406^This document is already synchronized in the cloud")), std::string::npos)
        << answer;
    // Ticket a could have been deleted alone, yet it stays: one refused ticket stops the whole
    // selection, with stock and lines untouched.
    EXPECT_FALSE(stored(a).deleted);
    EXPECT_FALSE(stored(b).deleted);
    EXPECT_EQ(stockOf("PEN"), -2);
    EXPECT_EQ(stockOf("BOOK"), -1);
    EXPECT_EQ(must(DocRowLDAO::getListOfDocSync(stored(a))).size(), 1u);
}

TEST_F(OpenTicketTest, TakingBackReadsTheTicketAgainAndDeletesOnlyAnEmptyStoredCurrentTicket) {
    const std::int64_t a = suspended({{"PEN", 1}});
    const std::int64_t b = suspended({{"BOOK", 1}});
    // The current ticket was stored without lines (a form was opened on it): it goes.
    std::shared_ptr<Doc> empty = pos->newDoc();
    ASSERT_EQ(DocLDAO::save(*empty, false, true), "");
    const std::int64_t emptyId = empty->id;
    // Built before the agent is changed below, so the card of a is outdated when it is tapped.
    GenControls f = openTicketForm();
    // What the card showed is older than the ticket: the stored one is taken.
    Doc changed = stored(a);
    changed.agentCode = "AG2";
    ASSERT_EQ(DocLDAO::justSaveSync(changed), "");
    EXPECT_EQ(tap(f, a), "{CMD:CLOSE_FORM}");
    ASSERT_TRUE(pos->heldDoc());
    EXPECT_EQ(pos->heldDoc()->id, a);
    EXPECT_EQ(pos->heldDoc()->agentCode, "AG2");
    // The tap made a the current ticket, and the stored one without lines that it replaced was
    // deleted.
    EXPECT_TRUE(stored(emptyId).deleted);
    // A current ticket with lines stays, among the open tickets.
    EXPECT_EQ(tap(openTicketForm(), b), "{CMD:CLOSE_FORM}");
    EXPECT_EQ(pos->heldDoc()->id, b);
    EXPECT_FALSE(stored(a).deleted);
    // The current ticket b is listed too, beside a, which went back to being open.
    EXPECT_EQ(listed(openTicketForm()), (std::vector<std::int64_t>{a, b}));
    // A current ticket never stored: nothing to delete.
    pos->setNewDoc(nullptr);
    ASSERT_TRUE(pos->newDoc());
    EXPECT_EQ(tap(openTicketForm(), a), "{CMD:CLOSE_FORM}");
    EXPECT_EQ(pos->heldDoc()->id, a);
}

TEST_F(OpenTicketTest, ATicketGoneOrTerminatedMeanwhileIsNotTakenBack) {
    const std::int64_t a = suspended({{"PEN", 1}});
    const std::int64_t b = suspended({{"BOOK", 1}});
    std::shared_ptr<Doc> current = ticketWith({{"PEN", 1}});
    // Built while both tickets are still open, so their cards can be tapped after the store has
    // changed.
    GenControls f = openTicketForm();
    Doc gone = stored(a);
    ASSERT_EQ(DocLDAO::softDelete(gone), "");
    Doc sold = stored(b);
    ASSERT_EQ(DocLDAO::terminateAndSave(sold), "");
    EXPECT_EQ(tap(f, a), UiGenPosOpenTicket::kGoneMeanwhile);
    EXPECT_EQ(tap(f, b), UiGenPosOpenTicket::kGoneMeanwhile);
    EXPECT_EQ(UiGenPosOpenTicket::takeBack(987654), "Doc 987654 not found");
    // Compares pointers: the refused attempts must leave the very same object current, not a copy
    // read again.
    EXPECT_EQ(pos->heldDoc(), current);
    EXPECT_FALSE(stored(current->id).deleted);
}

TEST_F(OpenTicketTest, SuspendRefusesATicketTheOpenListWouldNotShow) {
    // A price of 0 gives a ticket that has a line but nothing to pay.
    item("FREE", 0.0);
    std::shared_ptr<Doc> free = ticketWith({{"FREE", 1}});
    EXPECT_EQ(UiGenPosOpenTicket::suspendRefusal(*free), UiGenPosOpenTicket::kNothingToPay);
    EXPECT_EQ(pos->startNewTicket(), UiGenPosOpenTicket::kNothingToPay);
    EXPECT_EQ(pos->heldDoc(), free);
    // A ticket with something to pay is suspended and listed.
    const Item pen = *must(ItemLDAO::getByItemIdSync("PEN"));
    // The line goes into the object that the point of sale holds, so the same ticket now has 2.50
    // to pay and the refusal no longer applies.
    ASSERT_TRUE(DocRowPosLDAO::rowAdd(pen, *free).ok());
    EXPECT_EQ(pos->startNewTicket(), "");
    EXPECT_NE(pos->heldDoc(), free);
    EXPECT_EQ(listed(openTicketForm()), std::vector<std::int64_t>{free->id});
}

}  // namespace ui_gen_pos_open_ticket_test
}  // namespace neska
