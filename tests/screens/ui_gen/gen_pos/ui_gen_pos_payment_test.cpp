/*
 * Checks paying at the point of sale, from the rule that judges the balance to what a saved
 * payment leaves behind. The first test calls that rule alone; the others build the payment form,
 * type amounts or press mode buttons, and save. For a ticket, Save terminates the sale, then mails
 * or prints it and frees the current slot; for a document held by the editor it only stores the
 * payments. The outcome is read from stored documents and payments, from the document numbers
 * used, and from counted jobs, mails, popups and opened files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>



#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/ticket_ldao.h"
#include "base/services/session_service.h"
#include "support/answer_of.h"
#include "support/local_http_server.h"
#include "support/printer_listener.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/task.h"
#include "ui_gen_pos_payment_fixture.h"

namespace neska {
namespace ui_gen_pos_payment_test {

using pos_payment_fixture::PosPaymentTest;
using test::PrinterListener;
using test::must;
using Lines = std::vector<std::pair<std::string, double>>;

TEST(PosPaymentBalance, OneRuleColoursTheBalanceAndLetsSavePass) {
    // For an order toPay is the minimum deposit and docToPay the full total; otherwise both are
    // the same. An empty label or amount means that nothing is shown there.
    struct Case {
        bool order;
        double toPay;
        double docToPay;
        double paid;
        const char* label;
        ArgbColor color;
        const char* amount;
        bool maySave;
    };
    const ArgbColor red = UiGenPosPayment::kRed, green = UiGenPosPayment::kGreen, blue = UiGenPosPayment::kBlue;
    // Amounts are judged to the cent. Paying 9.996 of 10.00 leaves 0.004 and counts as balanced,
    // while 9.995 leaves 0.005, which is shown as 0.01 and blocks the save. The sum 0.1 + 0.2 is
    // slightly more than 0.30 in binary and must not become a refund. An order accepts anything
    // from its deposit up, and gives back only what exceeds the full total: 250.00 on 200.00
    // refunds 50.00.
    const Case cases[] = {
        {false, 10.00, 10.00, 20.00, "794^Refund", green, "10.00", true},
        {false, 10.00, 10.00, 9.996, "797^Balanced", blue, "", true},
        {false, 10.00, 10.00, 9.99, "796^Balance", red, "0.01", false},
        {false, 10.00, 10.00, 9.995, "796^Balance", red, "0.01", false},
        {false, 10.00, 10.00, 10.004, "797^Balanced", blue, "", true},
        {false, 10.00, 10.00, 10.005, "794^Refund", green, "0.01", true},
        {false, 0.30, 0.30, 0.1 + 0.2, "797^Balanced", blue, "", true},
        {false, 0.00, 0.00, 0.00, "797^Balanced", blue, "", true},
        // A customer order: the minimum deposit of 30 % on 200.00.
        {true, 60.00, 200.00, 60.00, "", green, "", true},
        {true, 60.00, 200.00, 250.00, "794^Refund", green, "50.00", true},
        {true, 60.00, 200.00, 200.00, "", green, "", true},
        {true, 60.00, 200.00, 59.99, "796^Balance", red, "0.01", false},
        {true, 60.00, 200.00, 59.996, "", green, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.paid) + (c.order ? " order" : ""));
        const UiGenPosPayment::Balance b = UiGenPosPayment::balanceOf(c.order, c.toPay, c.docToPay, c.paid);
        // The empty label is compared as it is, without going through the translation.
        EXPECT_EQ(b.label, c.label[0] ? TS::l(c.label) : std::string());
        EXPECT_EQ(b.color, c.color);
        EXPECT_EQ(b.amount, c.amount);
        EXPECT_EQ(b.maySave, c.maySave);
    }
}

TEST_F(PosPaymentTest, TheTicketFormShowsOneLinePerModeTheAmountToPayAndTheMailAndPrintFields) {
    std::shared_ptr<Doc> ticket = ticketWith({{"PEN", 1}, {"BOOK", 1}});
    GenControls f = paymentForm(ticket->id);
    EXPECT_TRUE(Field::getControl(f, UiGenPos::kCard));
    // The card is shared with the point of sale, but its pay button is left out on the form that
    // already takes the payment.
    EXPECT_FALSE(Field::getControl(f, UiGenPos::kBtnCardPay));
    EXPECT_EQ(Field::getControl(f, "btnPay#0")->label, "Cash");
    EXPECT_EQ(Field::getControl(f, "btnPay#1")->label, "Card");
    // The query of an amount field carries the code of its mode, which ties the typed amount to a
    // payment. There is no third line because only two modes were saved.
    EXPECT_EQ(Field::getControl(f, "amount#0")->query, "CASH");
    EXPECT_EQ(Field::getControl(f, "amount#1")->query, "CARD");
    EXPECT_FALSE(Field::getControl(f, "amount#2"));
    EXPECT_EQ(Field::getControl(f, "amountToPay")->label, "12.50");
    EXPECT_EQ(textOf(f, "labelBalance"), TS::l("796^Balance"));
    // Nothing is typed yet, so the balance is the whole amount, 2.50 + 10.00, and Cancel is the
    // button that stands out.
    EXPECT_EQ(textOf(f, "balance"), "12.50");
    EXPECT_EQ(colorOf(f, "balance"), UiGenPosPayment::kRed);
    EXPECT_FALSE(emphasised(f, "btnSavePayment"));
    EXPECT_TRUE(emphasised(f, "btnCancel"));
    EXPECT_TRUE(Field::getControl(f, "email"));
    EXPECT_FALSE(Field::booleanGet(f, "ticket"));
    // The payment form of another ticket than the current one is refused.
    GenControls wrong = paymentForm(ticket->id + 100);
    // A refusal is one control holding the message, so no field of the wrong ticket can be filled
    // in.
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_NE(wrong[0]->label.find("does not match uiGenPos.newDoc.id"), std::string::npos);
}

TEST_F(PosPaymentTest, ModeButtonsFillTheRestAndEmptyTheirLine) {
    std::shared_ptr<Doc> ticket = ticketWith({{"PEN", 1}, {"BOOK", 1}});
    GenControls f = paymentForm(ticket->id);
    EXPECT_EQ(type(f, "amount#1", "5"), "{CMD:UPDATE_CONTROLS}");
    // 12.50 less the 5 typed for the card.
    EXPECT_EQ(textOf(f, "balance"), "7.50");
    EXPECT_EQ(press(f, "btnPay#0"), "{CMD:UPDATE_CONTROLS}");
    // The button fills its empty line with exactly what the other lines leave open.
    EXPECT_EQ(Field::stringGet(f, "amount#0"), "7.50");
    EXPECT_EQ(textOf(f, "labelBalance"), TS::l("797^Balanced"));
    EXPECT_EQ(colorOf(f, "labelBalance"), UiGenPosPayment::kBlue);
    EXPECT_TRUE(emphasised(f, "btnSavePayment"));
    EXPECT_FALSE(emphasised(f, "btnCancel"));
    // The same button on a filled line empties it, so the 7.50 is open again.
    EXPECT_EQ(press(f, "btnPay#0"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::stringGet(f, "amount#0"), "");
    EXPECT_EQ(textOf(f, "balance"), "7.50");
    // A comma typed as the decimal mark.
    type(f, "amount#1", "5,5");
    // The comma is read as the decimal mark, 12.50 - 5.50 = 7.00, while computed amounts are still
    // written with a point.
    EXPECT_EQ(textOf(f, "balance"), "7.00");
    press(f, "btnPay#0");
    EXPECT_EQ(Field::stringGet(f, "amount#0"), "7.00");
    // More than the rest typed: the rest written with its sign.
    press(f, "btnPay#0");
    // The press before this emptied the cash line. Otherwise the next one would only clear it and
    // not compute the rest, 12.50 - 20 = -7.50.
    type(f, "amount#1", "20");
    press(f, "btnPay#0");
    EXPECT_EQ(Field::stringGet(f, "amount#0"), "-7.50");
}

TEST_F(PosPaymentTest, ShortPaymentAndRefusedTerminateLeaveTheTicketAndItsPaymentsAsTheyWere) {
    // A customer order of the counter customer cannot be terminated.
    SessionService::setJournalPos(std::make_shared<Journal>(*must(JournalLDAO::getByJournalIdSync("CO"))));
    // Made after the journal is swapped, because a new ticket takes the journal of the session.
    // That makes this one an order with a minimum deposit.
    std::shared_ptr<Doc> ticket = ticketWith({{"BOOK", 2}});
    ASSERT_TRUE(ticket->docPayments().empty());
    GenControls f = paymentForm(ticket->id);
    // 30 % of the 20.00 for two BOOK.
    EXPECT_EQ(Field::getControl(f, "amountToPay")->label, "6.00");
    type(f, "amount#0", "5.99");
    // One cent short stops at the amount check, before anything is terminated.
    EXPECT_EQ(press(f, "btnSavePayment"), TS::l("799^The amount paid is lower than the amount to pay"));
    type(f, "amount#0", "6");
    // Now the amount is enough, and the refusal comes from the terminate, because the order still
    // belongs to the counter customer.
    EXPECT_EQ(press(f, "btnSavePayment"), TS::l("1400^You have to define the client before to register the order"));
    EXPECT_EQ(pos->heldDoc(), ticket);
    // The typed payments must not stay on the ticket after a refusal, or a second try would carry
    // them twice.
    EXPECT_TRUE(ticket->docPayments().empty());
    const Doc kept = stored(ticket->id);
    EXPECT_TRUE(kept.isNew);
    // Still 0: a refused terminate uses up no document number.
    EXPECT_EQ(kept.number, 0);
    EXPECT_TRUE(paymentsOf(ticket->id).empty());
    EXPECT_EQ(host.backgroundJobs, 0);
}

TEST_F(PosPaymentTest, SaveTerminatesTheSaleWithItsChangeAndStartsANewTicket) {
    std::shared_ptr<Doc> ticket = ticketWith({{"PEN", 1}, {"BOOK", 1}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    type(f, "amount#1", "5");
    type(f, "amount#0", "10");
    EXPECT_EQ(textOf(f, "labelBalance"), TS::l("794^Refund"));
    // 10 + 5 were paid on 12.50, so 2.50 goes back.
    EXPECT_EQ(textOf(f, "balance"), "2.50");
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    const Doc sold = stored(id);
    EXPECT_FALSE(sold.isNew);
    EXPECT_EQ(sold.number, 1);
    // The change is a payment of its own with a negative amount, so the lines add up to the 12.50
    // of the sale. It is given in CASH, although the card was used too.
    EXPECT_EQ(paymentsOf(id), (Lines{{"CASH", 10.0}, {"CARD", 5.0}, {"CASH", -2.5}}));
    // One job without printing; with the print switch on, the test further down counts two.
    EXPECT_EQ(host.backgroundJobs, 1);
    // The slot is left empty by the save, and the next call of newDoc fills it with a ticket of
    // another id.
    EXPECT_FALSE(pos->heldDoc());
    std::shared_ptr<Doc> next = pos->newDoc();
    ASSERT_TRUE(next);
    EXPECT_NE(next->id, id);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(settingOf("pos_print_ticket", DynValue(false)).asBool());
}

TEST_F(PosPaymentTest, AnExactPaymentStoresNoChangeAndOnlyTheFirstLineIsKeptAtZero) {
    std::shared_ptr<Doc> ticket = ticketWith({{"BOOK", 1}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    // An emptied field counts as 0 and does not block the save. The card covers the 10.00 exactly,
    // so no negative line for change may appear either.
    type(f, "amount#0", "");
    type(f, "amount#1", "10");
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    // The first line goes to the store at 0, which keeps no empty line.
    EXPECT_EQ(paymentsOf(id), (Lines{{"CARD", 10.0}}));
}

TEST_F(PosPaymentTest, AMailThatFailsAfterTheTerminateIsASaleAndTheTypedAddressIsNotLogged) {
    int sent = 0;
    // The sender is shared by the process and this one writes to a local counter, so it has to be
    // replaced again before the test ends.
    TicketLDAO::setSender({[] { return false; },
                           [&sent](const std::string&, const std::vector<std::string>&, const std::string&) {
                               ++sent;
                               // A text that is not empty is how the sender tells of a failure.
                               return std::string("mail server down");
                           }});
    std::shared_ptr<Doc> ticket = ticketWith({{"BOOK", 1}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    // An address that no stored customer has, typed with blanks around it. The save makes a
    // customer from it, whose name must stay out of the log as well.
    Field::stringSet(f, "  someone.new@example.test ", "email");
    type(f, "amount#0", "10");
    const std::string answer = press(f, "btnSavePayment");
    // Restored before the checks, so a failure below cannot leave the sender pointing at a counter
    // that is gone.
    TicketLDAO::setSender({});
    // The answer is the mail's error and not a command, so the form stays open although the sale
    // is done.
    EXPECT_NE(answer.find("mail server down"), std::string::npos);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(stored(id).isNew);
    // The sale counts: it has its number and is no longer the current ticket, so it cannot be paid
    // a second time.
    EXPECT_EQ(stored(id).number, 1);
    EXPECT_FALSE(pos->heldDoc());
    // The form stays to show the message; its Save only leaves it now.
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    // The second press neither mails again nor takes another number.
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(must(DocLDAO::getLastNumber("TK")), 1);
    const std::string log = logText();
    const size_t at = log.find("someone.new@example.test");
    // Only on failure this prints up to 400 characters of the log, starting at most 300 before the
    // address. The inner tests keep the start inside the text.
    EXPECT_EQ(at, std::string::npos) << log.substr(at == std::string::npos ? 0 : (at > 300 ? at - 300 : 0), 400);
    // Nor the name of the customer the address made.
    EXPECT_EQ(log.find("Someone New"), std::string::npos);
}

TEST_F(PosPaymentTest, ASecondSaveWhileTheTerminateRunsIsIgnored) {
    int sent = 0;
    TicketLDAO::setSender({[] { return false; },
                           [&sent](const std::string&, const std::vector<std::string>&, const std::string&) {
                               ++sent;
                               return std::string();
                           }});
    std::shared_ptr<Doc> ticket = ticketWith({{"BOOK", 1}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    Field::stringSet(f, "buyer@example.test", "email");
    type(f, "amount#0", "10");
    // From here background work is kept waiting, which freezes the first save in the middle of its
    // terminate.
    host.holdBackground = true;
    test::SharedAnswer<std::string> first;
    GenControlPtr save = Field::getControl(f, "btnSavePayment");
    // Started without waiting. The press helper would wait for an answer that cannot come before
    // the held job is released.
    spawn(test::keepAnswer(save->validate(f, host.ref()), first), [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_EQ(host.heldJobs(), 1);
    // The second press ends at once with an empty answer, so the form gets no command, and the
    // count below shows that it queued no job.
    EXPECT_EQ(press(f, "btnSavePayment"), "");
    EXPECT_EQ(host.heldJobs(), 1);
    // Switched off before the release, so that work the save starts afterwards runs through and is
    // not held in its turn.
    host.holdBackground = false;
    host.releaseBackground();
    TicketLDAO::setSender({});
    // The answer is already here when the release returns, so the save has finished and can be
    // judged.
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(id).number, 1);
    EXPECT_EQ(must(DocLDAO::getLastNumber("TK")), 1);
}

TEST_F(PosPaymentTest, ThePrintSwitchIsKeptAndTheWrittenPdfIsOpened) {
    std::shared_ptr<Doc> ticket = ticketWith({{"PEN", 2}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    // The switch is read when saving, so it has to be set before the press below.
    Field::setControlValue(f, GenValue(true), "ticket");
    press(f, "btnPay#0");
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_TRUE(settingOf("pos_print_ticket", DynValue(false)).asBool());
    // One job more than a sale without printing.
    EXPECT_EQ(host.backgroundJobs, 2);
    // The name is taken from the document as stored after the sale, when it has its number.
    const std::string pdf = must(DocLDAO::getFileNamePdf(stored(id)));
    EXPECT_EQ(opened, std::vector<std::string>{pdf});
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // The next payment form starts with the switch on.
    std::shared_ptr<Doc> next = ticketWith({{"PEN", 1}});
    // The choice is kept as a setting by the save and read when the next form is built.
    EXPECT_TRUE(Field::booleanGet(paymentForm(next->id), "ticket"));
}

// A receipt that no program opens: the till says so in words, naming the ticket and where its PDF
// lies, and offers to copy the path; the sale is done all the same and the form goes back.
TEST_F(PosPaymentTest, AReceiptThatDoesNotOpenIsToldWithItsPath) {
    // Takes the place of the fixture's opener: the path is still recorded, but the answer false
    // says that no program took the file.
    UiGenPosPayment::setFileOpener([this](const std::string& path) {
        opened.push_back(path);
        return false;
    });
    std::shared_ptr<Doc> ticket = ticketWith({{"PEN", 2}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    Field::setControlValue(f, GenValue(true), "ticket");
    press(f, "btnPay#0");
    // The answer is prepared before Save, because the save shows the popup and goes on only once
    // it is answered.
    host.answerPopup(TS::l("377^OK"));
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    const Doc done = stored(id);
    EXPECT_EQ(done.number, 1);
    const std::string pdf = must(DocLDAO::getFileNamePdf(done));
    EXPECT_EQ(opened, std::vector<std::string>{pdf});
    ASSERT_EQ(host.popups.size(), 1u);
    // The first argument is the number of the ticket, the second the path of its PDF. Both are
    // also looked for below, to be sure that they reach the text.
    EXPECT_EQ(host.popups[0].message,
              TS::lArgs(UiGenPosPayment::kReceiptNotOpened, {DynValue(std::string("1")), DynValue(pdf)}));
    EXPECT_NE(host.popups[0].message.find("ticket 1"), std::string::npos);
    EXPECT_NE(host.popups[0].message.find(pdf), std::string::npos);
    EXPECT_EQ(host.popups[0].buttons, (std::vector<std::string>{"Copy the path", "OK"}));
    // Only the opening failed; the file itself was written and lies where the message says.
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(PosPaymentTest, TheDocumentModeStoresTheEditorsPaymentsAndMakesNoTicket) {
    // Made directly in the store and not by the point of sale, so the current slot stays empty for
    // the whole test.
    Doc invoice = must(DocLDAO::createSale(*must(JournalLDAO::getByJournalIdSync("VF")), "AG1"));
    const Item book = *must(ItemLDAO::getByItemIdSync("BOOK"));
    ASSERT_TRUE(DocRowPosLDAO::rowAdd(book, invoice).ok());
    // In this mode the form pays the document the editor holds, and checks the requested id
    // against it.
    editor->doc = std::make_shared<Doc>(invoice);
    GenControls f = paymentForm(invoice.id, "NewDocument");
    // Building the form must not start a ticket as a side effect.
    EXPECT_FALSE(pos->heldDoc());
    EXPECT_FALSE(Field::getControl(f, "email"));
    EXPECT_FALSE(Field::getControl(f, "ticket"));
    ASSERT_TRUE(Field::getControl(f, UiGenPos::kCard));
    EXPECT_EQ(Field::getControl(f, UiGenPos::kCard)->genCard->objectId, invoice.id);
    type(f, "amount#0", "20");
    // A typed 0 makes no payment, so the stored list below has no line for CARD.
    type(f, "amount#1", "0");
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(paymentsOf(invoice.id), (Lines{{"CASH", 20.0}, {"CASH", -10.0}}));
    // The editor's own document is brought up to date with the net amount, 20 received less 10
    // given back.
    EXPECT_EQ(editor->doc->amountPaid, 10.0);
    // Paying from the editor does not terminate the invoice: it stays new and no background job
    // runs.
    EXPECT_TRUE(stored(invoice.id).isNew);
    EXPECT_EQ(host.backgroundJobs, 0);
    EXPECT_FALSE(pos->heldDoc());
}

TEST_F(PosPaymentTest, WrongIdsAndJournalsWithoutPaymentsGiveTheirSingleText) {
    Doc delivery = must(DocLDAO::createSale(*must(JournalLDAO::getByJournalIdSync("BL")), "AG1"));
    ASSERT_TRUE(DocRowPosLDAO::rowAdd(*must(ItemLDAO::getByItemIdSync("BOOK")), delivery).ok());
    // This journal takes payments but asks for no minimum deposit, which is enough for the form to
    // refuse an order.
    journal("CN", "CO", true, 0.0);
    Doc order = must(DocLDAO::createSale(*must(JournalLDAO::getByJournalIdSync("CN")), "AG1"));
    ASSERT_TRUE(DocRowPosLDAO::rowAdd(*must(ItemLDAO::getByItemIdSync("BOOK")), order).ok());
    struct Case {
        std::int64_t objectId;
        std::shared_ptr<Doc> held;
        const char* text;
    };
    // The order of the checks matters. The third case holds a document whose journal takes no
    // payments either, yet the text is about the id, so the id is compared first. The first two
    // hold no document and fail before that.
    const Case cases[] = {
        {0, nullptr, "ERROR: UiGenPosPayment.genFormGetControls - objectId is 0"},
        {987654, nullptr, "ERROR: UiGenPosPayment.genFormGetControls - doc id 987654 not found"},
        {delivery.id + 1000, std::make_shared<Doc>(delivery), "does not match uiGenDoc.doc.id"},
        {delivery.id, std::make_shared<Doc>(delivery), "The journal BL does not handle payments"},
        {order.id, std::make_shared<Doc>(order), "The journal CN does not handle deposit payments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Replaces the document of the previous case; a null clears it.
        editor->doc = c.held;
        GenControls f = paymentForm(c.objectId, "NewDocument");
        ASSERT_EQ(f.size(), 1u);
        EXPECT_NE(f[0]->label.find(c.text), std::string::npos) << f[0]->label;
    }
}

TEST_F(PosPaymentTest, ACustomerOrderAsksForItsMinimumDeposit) {
    Doc order = must(DocLDAO::createSale(*must(JournalLDAO::getByJournalIdSync("CO")), "AG1"));
    const Item book = *must(ItemLDAO::getByItemIdSync("BOOK"));
    // Twenty pieces at 10.00 make the 200.00 on which the deposit is reckoned.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(DocRowPosLDAO::rowAdd(book, order).ok());
    ASSERT_EQ(order.amountToPay, 200.0);
    editor->doc = std::make_shared<Doc>(order);
    GenControls f = paymentForm(order.id, "NewDocument");
    ASSERT_GT(f.size(), 1u);
    EXPECT_TRUE(Field::getControl(f, "amountToPay"));
    bool labelled = false;
    // Looks through the labels of all controls, as the text with the percentage is not read
    // through a field name.
    for (const GenControlPtr& c : f) labelled = labelled || c->label == TS::lArgs("798^Minimum deposit ({0}%)", {"30"});
    EXPECT_TRUE(labelled);
    EXPECT_EQ(Field::getControl(f, "amountToPay")->label, "60.00");
    press(f, "btnPay#0");
    // The button fills in the deposit, 30 % of 200.00, and not the whole total.
    EXPECT_EQ(Field::stringGet(f, "amount#0"), "60.00");
    // With the deposit met and the total not exceeded there is nothing to tell: the label is empty
    // and only the green remains.
    EXPECT_EQ(textOf(f, "labelBalance"), "");
    EXPECT_EQ(colorOf(f, "labelBalance"), UiGenPosPayment::kGreen);
    type(f, "amount#0", "250");
    EXPECT_EQ(textOf(f, "labelBalance"), TS::l("794^Refund"));
    // Measured against the full total: 250 - 200 = 50, not 190 over the deposit.
    EXPECT_EQ(textOf(f, "balance"), "50.00");
    type(f, "amount#0", "60");
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    // No negative line: the payment lies between the deposit and the total, so there is no change.
    EXPECT_EQ(paymentsOf(order.id), (Lines{{"CASH", 60.0}}));
}

TEST_F(PosPaymentTest, ACloudTicketPrintedOnANetworkPrinterReachesItAndOpensNoFile) {
    test::LocalHttpServer server;
    server.start();
    // The folder becomes a cloud folder below, so calls to the service have to end at this local
    // server.
    SessionService::setBaseUrl(server.baseUrl());
    PrinterListener printer;
    LookupCodeLDAO layouts("INVOICE_LAYOUT");
    ASSERT_EQ(layouts.createIfNotExist("RECEIPT", "Receipt"), "");
    LookupCode layout = *must(layouts.getByCode("RECEIPT"));
    layout.valueAlphas = {"RECEIPT", "Receipt", "", "", "ESC/POS", "127.0.0.1"};
    // The listener's own port goes into the layout, so the receipt reaches this test and no real
    // printer.
    layout.valueNumerics = {static_cast<double>(printer.port()), 5};
    // Three parts by their prefix: the h line is printed as the head, the r line once for each row
    // of the ticket, and the f line as the foot.
    layout.valueComment = "h:RECEIPT HEAD\nr:ONE ROW\nf:RECEIPT FOOT";
    ASSERT_EQ(layouts.save(layout), "");
    Journal tk = *must(JournalLDAO::getByJournalIdSync("TK"));
    tk.layouts = {"RECEIPT"};
    ASSERT_EQ(JournalLDAO::justSaveSync(tk), "");
    // Saving the journal is not enough: the session holds a copy without the layout, and new
    // tickets are made from that copy.
    SessionService::setJournalPos(std::make_shared<Journal>(tk));
    // Stored before the form is built, which then starts with its print switch on.
    setSetting("pos_print_ticket", DynValue(true));
    // The journal's layout is chosen in a cloud folder.
    setFolderKind("logistics");
    std::shared_ptr<Doc> ticket = ticketWith({{"PEN", 1}, {"BOOK", 1}});
    const std::int64_t id = ticket->id;
    GenControls f = paymentForm(id);
    EXPECT_TRUE(Field::booleanGet(f, "ticket"));
    // Fills the card line with the whole 12.50, so that the save passes.
    press(f, "btnPay#1");
    EXPECT_EQ(press(f, "btnSavePayment"), "{CMD:GO_BACK_REFRESH}");
    const std::string bytes = printer.received();
    EXPECT_NE(bytes.find("RECEIPT HEAD"), std::string::npos) << bytes;
    // PEN and BOOK are two rows, so the row text appears twice.
    EXPECT_EQ(countOf(bytes, "ONE ROW"), 2u);
    EXPECT_NE(bytes.find("RECEIPT FOOT"), std::string::npos);
    // The network printer replaces the PDF: nothing is opened, and the check below finds no file
    // written.
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(std::filesystem::exists(must(DocLDAO::getFileNamePdf(stored(id)))));
    // In a cloud folder the terminated ticket is marked for sending.
    EXPECT_TRUE(stored(id).isToSynchronize);
    EXPECT_FALSE(stored(id).isNew);
    // An export still running is cancelled before the server stops, so that it does not go on
    // calling a server that is gone.
    SyncServiceExport::cancelRunning();
    server.stop();
}

}  // namespace ui_gen_pos_payment_test
}  // namespace neska
