/*
 * Builds the folder, session and forms that the point-of-sale tests run on, and offers helpers
 * that play the user. A test fills the current ticket with ticketWith, builds a form from it, runs
 * the controls' callbacks through press or type, and then reads the outcome back from the store.
 * The helpers wait for each answer, so a test reads as plain sequential steps. Session values,
 * registered forms, the file opener and the list of payment modes are shared by the whole process,
 * so SetUp sets them anew and TearDown clears them.
 */
#pragma once

#include <gtest/gtest.h>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_open_ticket.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_payment.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/answer_of.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/holding_page_host.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"

namespace neska::pos_payment_fixture {

using test::HoldingPageHost;

// A local-only folder with a point of sale: the ticket journal "TK" (deliveries, VAT included,
// taking payments, counter customer "COUNTER"), the order journal "CO" (30 % minimum deposit),
// the invoice journal "VF" and "BL" taking no payment; modes CASH and CARD; items PEN (2.50) and
// BOOK (10.00) kept in stock on W1; an agent chosen. The point of sale, its payment, its open
// tickets and the document screen are registered as the program registers them.
class PosPaymentTest : public test::FolderTest {
protected:
    void SetUp() override {
        // The printed ticket is a PDF: its fonts need the GUI application.
        test::ensureWidgetApplication();
        // Has to come before the saves below, which write into the folder of the base class.
        test::FolderTest::SetUp();
        noAutomaticExport();
        // The list of modes is cached beyond one test, so it is dropped before this folder's own
        // modes are written.
        PaymentModeLDAO::paymentModes().reset();
        party("COUNTER", "Counter", "");
        party("C1", "Some Customer", "buyer@example.test");
        ticketJournal = journal("TK", "CD", true, 0.0);
        journal("CO", "CO", true, 30.0);
        journal("VF", "CI", true, 0.0);
        journal("BL", "CD", false, 0.0);
        // The last argument sorts the modes and so gives the line numbers the tests use: CASH is
        // amount#0 and CARD is amount#1.
        mode("CASH", "Cash", 1);
        mode("CARD", "Card", 2);
        item("PEN", 2.5);
        item("BOOK", 10.0);
        // The session gets its own copy. A test that changes the journal later has to save it and
        // also set it here again.
        SessionService::setJournalPos(std::make_shared<Journal>(ticketJournal));
        auto agent = std::make_shared<AgentPos>();
        agent->agentCode = "AG1";
        agent->name = "Agent one";
        SessionService::setAgentPos(agent);

        // Registrations are static, so those of an earlier test would otherwise still be found
        // beside the new forms.
        GenListForm::clearRegisteredAll();
        pos = std::make_shared<UiGenPos>();
        payment = std::make_shared<UiGenPosPayment>();
        openTickets = std::make_shared<UiGenPosOpenTicket>();
        editor = std::make_shared<UiGenDoc>();
        for (std::shared_ptr<GenListForm> s : std::vector<std::shared_ptr<GenListForm>>{pos, payment, openTickets, editor})
            GenListForm::registerForm(s);
        opened.clear();
        // Records the path instead of starting a program, and answers true for a file that was
        // opened. The function captures this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        UiGenPosPayment::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        UiGenPosPayment::setFileOpener(nullptr);
        // The forms are dropped while the folder is still there; the base class ends it last.
        GenListForm::clearRegisteredAll();
        SessionService::setJournalPos(nullptr);
        SessionService::setAgentPos(nullptr);
        PaymentModeLDAO::paymentModes().reset();
        test::FolderTest::TearDown();
    }

    // Saves a journal and returns it as saved. A failed save is recorded with EXPECT, because
    // ASSERT cannot be used in a function that returns a value.
    static Journal journal(const std::string& id, const std::string& type, bool payments, double depositMinPc) {
        Journal j;
        j.journalId = id;
        j.name = "Journal " + id;
        j.names = {j.name};
        j.type = type;
        j.warehouseCode = "W1";
        j.isVatIncluded = true;
        j.isInputPayment = payments;
        j.depositMinPc = depositMinPc;
        // Every journal sells to the counter customer by default. The test of a refused terminate
        // needs this, as its order has no other customer.
        j.counterSaleThirdPartyId = "COUNTER";
        j.sysUId = "uid-ppj-" + id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    static void party(const std::string& id, const std::string& name, const std::string& email) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.email = email;
        t.sysUId = "uid-ppt-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    // An ASSERT in this helper, as in item, leaves only the helper: the test goes on with the
    // failure recorded.
    static void mode(const std::string& code, const std::string& name, double order) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        // Both lists have to be sized before their places are written: the code and the name go
        // into the texts, the sort order into the numbers.
        c.valueAlphas.resize(2);
        c.valueNumerics.resize(1);
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        c.valueNumerics[0] = order;
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
        // Without this the next form could still show the modes cached before the save.
        PaymentModeLDAO::paymentModes().reset();
    }
    static void item(const std::string& id, double finalPrice) {
        Item it;
        it.itemId = id;
        it.names = {"Name of " + id};
        // Keeps the item in stock, which the quantities read by stockOf depend on.
        it.stockMethod = 1;
        it.finalPrice = finalPrice;
        it.salePrice = finalPrice;
        it.sysUId = "uid-ppi-" + id;
        ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
    }
    // Reads the warehouse that the journals above use. Items start without stock, so selling two
    // gives -2.
    static double stockOf(const std::string& itemId) {
        return test::must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", "W1", "")).stockQty;
    }
    // The current ticket with qty of each item added as the point of sale adds them; stored.
    std::shared_ptr<Doc> ticketWith(const std::vector<std::pair<std::string, int>>& lines) {
        // The lines go into the object that the point of sale holds, so payment and suspending see
        // them without a reload. Returns null, with the failure recorded, when no ticket could be
        // started.
        std::shared_ptr<Doc> t = pos->newDoc();
        EXPECT_TRUE(t) << pos->lastError;
        if (!t) return t;
        for (const auto& [itemId, qty] : lines) {
            const Item it = *test::must(ItemLDAO::getByItemIdSync(itemId));
            // Adds one piece per call, as repeated presses on an item would: a quantity of 3 makes
            // three calls.
            for (int i = 0; i < qty; ++i) EXPECT_TRUE(DocRowPosLDAO::rowAdd(it, *t).ok()) << itemId;
        }
        return t;
    }
    // Reads a fresh copy, so a test sees what was written and not what a form still holds in
    // memory.
    static Doc stored(std::int64_t id) { return *test::must(DocLDAO::getSync(id)); }
    // Gives mode and signed amount in the order the store lists them. Change given back shows as a
    // negative amount.
    static std::vector<std::pair<std::string, double>> paymentsOf(std::int64_t docId) {
        Doc d = stored(docId);
        std::vector<std::pair<std::string, double>> out;
        for (const DocPayment& p : test::must(DocPaymentLDAO::getListByDocSync(d))) out.emplace_back(p.paymentModeCode, p.amount);
        return out;
    }

    // The parent chooses the source: "Pos" pays the current ticket of the point of sale,
    // "NewDocument" the document held by the editor. A refused request comes back as a single
    // control whose label is the message.
    GenControls paymentForm(std::int64_t objectId, const std::string& parent = "Pos") {
        GenRequest r;
        r.objectId = objectId;
        r.parentTableName = parent;
        r.context = host.ref();
        return test::answerOf(payment->genFormGetControls(r));
    }
    // Each call builds a new list. One kept from before still has its old cards, even if their
    // tickets are gone.
    GenControls openTicketForm() {
        GenRequest r;
        r.context = host.ref();
        return test::answerOf(openTickets->genFormGetControls(r));
    }
    // Presses a function button (or a check box) and waits for its answer.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c) << fieldName;
        if (!c || !c->validate) return "<no validate>";
        // The validator gets all the controls, because the answer of one button depends on the
        // values of the other fields.
        return test::answerOf(c->validate(controls, host.ref()));
    }
    // Types into a field as the user does, and runs its change.
    std::string type(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c) << fieldName;
        if (!c) return "<none>";
        // The text goes in exactly as typed, a comma included, and has to be there before the
        // change callback computes the balance from it.
        c->value = GenValue(text);
        if (!c->onChanged) return "<no change>";
        return test::answerOf(c->onChanged(controls, host.ref())).value_or("");
    }
    // Reads the label, where the form writes its computed texts such as the balance. Typed amounts
    // are values and are read with Field::stringGet.
    static std::string textOf(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c ? c->label : "<none>";
    }
    static ArgbColor colorOf(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        // A control without a colour gives 0, so an expected colour fails plainly instead of
        // following an empty style.
        return c && c->textStyle && c->textStyle->color ? *c->textStyle->color : 0;
    }
    static bool emphasised(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->buttonStyle == ButtonStyles::mainStyle();
    }

    // As the users' machines run: the decimal mark is a comma.
    test::CommaDecimalLocale commaLocale;
    // Declared before the forms, so it is destroyed after them. It counts background jobs, can
    // hold them back, and keeps the popups shown.
    HoldingPageHost host;
    Journal ticketJournal;
    std::shared_ptr<UiGenPos> pos;
    std::shared_ptr<UiGenPosPayment> payment;
    std::shared_ptr<UiGenPosOpenTicket> openTickets;
    std::shared_ptr<UiGenDoc> editor;
    // The paths handed to the file opener, in order; empty means that no receipt was opened.
    std::vector<std::string> opened;
};

}  // namespace neska::pos_payment_fixture
