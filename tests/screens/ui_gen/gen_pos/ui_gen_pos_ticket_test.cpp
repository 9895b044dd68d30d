#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "ui_gen_pos_screen_fixture.h"

namespace neska {
namespace ui_gen_pos_ticket_test {

using pos_screen_fixture::PosScreenTest;
using test::answerOf;
using test::must;

class PosTicketTest : public PosScreenTest {
protected:
    // The item added to the current ticket n times, as taps do.
    void add(const std::string& itemId, int n = 1) {
        for (int i = 0; i < n; ++i) {
            const std::optional<Item> item = must(ItemLDAO::getByItemIdSync(itemId));
            ASSERT_TRUE(item);
            ASSERT_TRUE(must(DocRowPosLDAO::rowAdd(*item, *screen->newDoc())) > 0);
        }
    }
    static std::string cardSummary(const GenControls& header) {
        const GenControlPtr card = Field::getControl(header, UiGenPos::kCard);
        if (!card || !card->genCard || card->genCard->columns.size() != 2) return "<no card>";
        std::string text;
        for (const GenControlPtr& c : card->genCard->columns[1].controls) text += (text.empty() ? "" : "\n") + c->label;
        return text.empty() ? "<empty>" : text;
    }
    static std::vector<std::string> cardLeft(const GenControls& header) {
        std::vector<std::string> out;
        const GenControlPtr card = Field::getControl(header, UiGenPos::kCard);
        if (!card || !card->genCard) return out;
        for (const GenControlPtr& c : card->genCard->columns[0].controls)
            if (c->controlType == GenControlType::text) out.push_back(c->label);
        return out;
    }
};

TEST_F(PosTicketTest, TheCardSummarisesTheLastFourLinesAndTheTotalWithoutItemsLeftOutOfIt) {
    // Empty: the hint, and no pay button.
    GenControls header = screen->headerTicketCard();
    EXPECT_EQ(cardSummary(header), TS::l("801^Select items to add to the ticket in the list here under ..."));
    EXPECT_FALSE(Field::getControl(header, UiGenPos::kBtnCardPay)->isVisible);
    EXPECT_EQ(cardLeft(header), (std::vector<std::string>{"POS - ANN", "Counter sale"}));

    add("PLAIN", 2);
    add("BAG", 3);  // left out of the quantities
    add("MUG");
    add("FREE");
    // Four lines: all four, with "..." above them.
    const double toPay = screen->newDoc()->amountToPay;
    const std::string total = TS::lArgs("804^{0} items TOTAL {1} {2}",
                                        {DynValue("4"), DynValue(NumericTools::formatFixed(toPay, 2)), DynValue("€")});
    header = screen->headerTicketCard();
    EXPECT_EQ(cardSummary(header), "...\n2 PLAIN\n3 BAG\n1 MUG\n1 FREE\n" + total);
    const GenControlPtr pay = Field::getControl(header, UiGenPos::kBtnCardPay);
    EXPECT_TRUE(pay->isVisible);
    EXPECT_EQ(pay->label, TS::lArgs("802^Pay {0} items {1} {2}",
                                    {DynValue("4"), DynValue(NumericTools::formatFixed(toPay, 2)), DynValue("€")}));

    // Five lines: the last four only.
    add("PEN");
    header = screen->headerTicketCard();
    const std::string summary = cardSummary(header);
    EXPECT_EQ(summary.substr(0, summary.rfind('\n')), "...\n3 BAG\n1 MUG\n1 FREE\n1 PEN");
    // The payment form asks for the card alone.
    const GenControls bare = screen->headerTicketCard(false, false);
    EXPECT_EQ(Field::getControl(bare, UiGenPos::kBtnCardPay), nullptr);
    EXPECT_TRUE(Field::getControl(bare, UiGenPos::kCard)->childTableName.empty());
    EXPECT_EQ(Field::getControl(header, UiGenPos::kCard)->childTableName, "Pos");
}

TEST_F(PosTicketTest, AnEmptyTicketShowsTheHintAndTheOpenTicketsWhenThereAreSome) {
    GenControls controls = ticketControls();
    EXPECT_EQ(visibleNames(controls), (std::vector<std::string>{"journalId", "btnAgent", "thirdPartyId"}));
    EXPECT_EQ(textsOf(controls).back(), TS::l("813^Select the items to add in the ticket in the left panel"));

    // A ticket with a line suspended: the next one is fresh, and the open one is offered.
    add("PLAIN");
    const std::int64_t first = screen->newDoc()->id;
    controls = ticketControls();
    EXPECT_EQ(visibleNames(controls),
              (std::vector<std::string>{"journalId", "btnAgent", "thirdPartyId",
                                        "card" + std::to_string(storedRows(*screen->newDoc())[0].id), "btnPay",
                                        "btnSuspend"}));
    EXPECT_EQ(press(controls, UiGenPos::kBtnSuspend), "{CMD:REFRESH_ALL}");
    EXPECT_NE(screen->newDoc()->id, first);
    EXPECT_TRUE(storedRows(*screen->newDoc()).empty());
    const std::vector<Doc> suspended = must(DocLDAO::getSuspended());
    ASSERT_EQ(suspended.size(), 1u);
    EXPECT_EQ(suspended[0].id, first);

    controls = ticketControls();
    const GenControlPtr open = Field::getControl(controls, UiGenPos::kBtnGetOpenTicket);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->label, TS::lArgs("814^Get an open ticket ({0})", {DynValue(std::int64_t{1})}));
    EXPECT_EQ(press(controls, UiGenPos::kBtnGetOpenTicket), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(formPushed(host.pushes[0])->tableName, "OpenTickets");
    EXPECT_EQ(formPushed(host.pushes[0])->title, TS::l("815^Open tickets"));
    EXPECT_EQ(formPushed(host.pushes[0])->parentTableName, "Pos");
}

TEST_F(PosTicketTest, ALineTapAndPayOpenTheirFormsOverTheStoredTicket) {
    add("PLAIN");
    const GenControls controls = ticketControls();
    const DocRow line = storedRows(*screen->newDoc()).at(0);
    const GenControlPtr card = Field::getControl(controls, "card" + std::to_string(line.id));
    ASSERT_TRUE(card && card->genCard && card->genCard->select);
    EXPECT_EQ(answerOf(card->genCard->select(host.ref(), line.id)).value_or(""), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(press(controls, UiGenPos::kBtnPay), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 2u);
    const GenFormArguments* row = formPushed(host.pushes[0]);
    EXPECT_EQ(row->tableName, "DocRowPos");
    EXPECT_EQ(row->title, TS::l("818^Modify an item of the ticket"));
    EXPECT_EQ(row->objectId, line.id);
    EXPECT_EQ(row->parentId, screen->newDoc()->id);
    const GenFormArguments* pay = formPushed(host.pushes[1]);
    EXPECT_EQ(pay->tableName, "PosPayments");
    EXPECT_EQ(pay->title, TS::l("803^Payment"));
    EXPECT_EQ(pay->objectId, screen->newDoc()->id);
    // The totals stand under the lines.
    bool sheet = false;
    for (const GenControlPtr& c : controls) sheet = sheet || c->controlType == GenControlType::neskaSheetViewer;
    EXPECT_TRUE(sheet);
}

TEST_F(PosTicketTest, TheJournalChangeMovesTheTicketOrSaysTheCodeIsUnknown) {
    add("PLAIN");
    GenControls controls = ticketControls();
    Field::getControl(controls, UiGenPos::kJournalId)->value = GenValue(std::string("NOPE"));
    EXPECT_EQ(press(controls, UiGenPos::kJournalId), TS::lArgs("197^Journal id {0} not found", {DynValue("NOPE")}));
    EXPECT_EQ(stored(screen->newDoc()->id).journalId, "POS");

    Field::getControl(controls, UiGenPos::kJournalId)->value = GenValue(std::string("SHOP"));
    EXPECT_EQ(press(controls, UiGenPos::kJournalId), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(screen->newDoc()->journalId, "SHOP");
    EXPECT_EQ(stored(screen->newDoc()->id).journalId, "SHOP");
    EXPECT_EQ(storedRows(*screen->newDoc()).at(0).journalId, "SHOP");
}

TEST_F(PosTicketTest, TheAgentChosenInTheSelectionGoesOnTheButtonAndTheStoredTicket) {
    SessionService::setAgentPos(nullptr);
    screen->setNewDoc(nullptr);
    add("PLAIN");
    GenControls controls = ticketControls();
    EXPECT_EQ(Field::getControl(controls, UiGenPos::kBtnAgent)->label, TS::l("179^Select an agent"));

    AgentPos bob = must(AgentPosLDAO::create());
    bob.agentPosId = "A2";
    bob.agentCode = "BOB";
    ASSERT_EQ(AgentPosLDAO::justSaveSync(bob), "");
    // The selection made Bob the session's agent before it closed.
    SessionService::setAgentPos(std::make_shared<const AgentPos>(bob));
    host.answerPush(PageResult{bob.id});
    EXPECT_EQ(press(controls, UiGenPos::kBtnAgent), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 1u);
    const GenListArguments* list = std::get_if<GenListArguments>(&host.pushes[0].arguments);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableName, "AgentSelect");
    EXPECT_EQ(list->parentTableName, "Pos");
    EXPECT_EQ(list->parentId, screen->newDoc()->id);
    EXPECT_EQ(Field::getControl(controls, UiGenPos::kBtnAgent)->label, "BOB");
    EXPECT_EQ(stored(screen->newDoc()->id).agentCode, "BOB");
    EXPECT_EQ(Field::getControl(ticketControls(), UiGenPos::kBtnAgent)->label, "BOB");

    // The list closed without a choice: the session's agent stays.
    EXPECT_EQ(press(controls, UiGenPos::kBtnAgent), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(stored(screen->newDoc()->id).agentCode, "BOB");
    GenControls without = controls;
    Field::removeControl(without, UiGenPos::kBtnAgent);
    GenControlPtr button = Field::getControl(controls, UiGenPos::kBtnAgent);
    EXPECT_EQ(answerOf(button->validate(without, host.ref())), TS::l("809^btnAgent not found"));
}

TEST_F(PosTicketTest, TheCustomerChangeTakesAKnownThirdPartyOnly) {
    add("PLAIN");
    GenControls controls = ticketControls();
    EXPECT_EQ(Field::lookupGet(controls, UiGenPos::kThirdPartyId), counterId);
    struct Case {
        std::int64_t id;
        std::string answer;
        std::string thirdPartyId;
    };
    const std::vector<Case> cases = {
        {0, TS::l("810^thirdPartyId not found"), "COUNTER"},
        {424242, TS::lArgs("811^Third party Id {0} not found", {DynValue(std::int64_t{424242})}), "COUNTER"},
        {martinId, "", "MARTIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Field::lookupSet(controls, c.id, UiGenPos::kThirdPartyId);
        EXPECT_EQ(press(controls, UiGenPos::kThirdPartyId), c.answer);
        EXPECT_EQ(stored(screen->newDoc()->id).thirdPartyId, c.thirdPartyId);
    }
    // Logs name ids: no customer's name.
    EXPECT_EQ(logText().find("Boulangerie Martin"), std::string::npos);
    EXPECT_EQ(logText().find("Counter sale"), std::string::npos);
}

}  // namespace ui_gen_pos_ticket_test
}  // namespace neska
