/*
 * Runs the document screen's save and delete against stored documents, then checks four things
 * together: the number answered, lastError, the document the editor still holds and what the store
 * contains. A save answers the document's local id when it succeeds, 0 with a reason in lastError
 * when it refuses, and -1 when it only stored a started row and the editor stays open. The
 * document screen reaches the row screen through the form registry, so the fixture registers both,
 * and the row screen here writes into the very document the other one holds. Cash drawer
 * operations go through the same entry point but store their amounts as payment lines. Expected
 * results are read back from the store instead of being taken from the objects the test changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "doc_screen_fixture.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_doc.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/save_conflict.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_save_test {

using doc_screen_fixture::DocShape;
using test::answerOf;
using test::must;

// The row screen as far as the document save uses it: it stores the row of the row fields in the
// document the document screen holds, storing that document first when it is new.
class SaveTestRowScreen : public GenListForm {
public:
    // Registering under the docRow key is what makes the document save find this screen when it
    // looks for the row form.
    SaveTestRowScreen() : GenListForm(GenListForms::docRow) {}
    std::int64_t answer = -2;  // -2: store the row; any other: answer it with refusal as lastError
    std::string refusal;
    // Copies of the requests in order of arrival. The tests use them to see whether the document
    // save called the row screen at all, and with which ids.
    std::vector<GenRequest> requests;

    // Either gives the prepared answer without touching the store, or stores one row and answers
    // its local id. A storage error ends in 0 with the text in lastError, the same convention as
    // the document save.
    Task<std::int64_t> genFormSave(GenRequest r) override {
        // Recorded before any decision, so a refused call counts too. The size of this list also
        // numbers the row below.
        requests.push_back(r);
        lastError.clear();
        if (answer != -2) {
            lastError = refusal;
            const std::int64_t given = answer;
            co_return given;
        }
        // The cast is unchecked: it holds because SetUp registers a UiGenDoc under the doc key. A
        // document must also be held, since the pointer is dereferenced at once.
        auto docs = std::static_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
        // A reference, not a copy: the id that a first save assigns must land in the document the
        // editor holds, as the tests read screen->doc->id afterwards.
        Doc& parent = *docs->doc;
        if (parent.id <= 0) {
            // The row needs the document's id in doc_id, so a document without one is stored
            // first. If that fails, no row is written.
            if (std::string e = DocLDAO::justSaveSync(parent); !e.empty()) {
                lastError = e;
                co_return 0;
            }
        }
        DocRow row;
        row.doc_id = parent.id;
        row.journalId = parent.journalId;
        row.rowOrder = 1;
        row.name = FieldRow::nameGet(r.controls);
        row.qty = FieldRow::qtyGet(r.controls);
        // Built from the call count to stay distinct within a document: the first call gives the
        // suffix "-R1", the second "-R2". sysUId follows from it.
        row.docRowId = parent.docId + "-R" + std::to_string(requests.size());
        row.sysUId = "uid-srs-" + row.docRowId;
        if (std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) {
            lastError = e;
            co_return 0;
        }
        const std::int64_t id = row.id;
        co_return id;
    }
};

// Every test starts with both screens registered and one unnumbered invoice that is still being
// edited. Nothing is held by the editor yet; a test calls hold or opens the form to get there.
class DocSaveTest : public doc_screen_fixture::DocScreenTest {
protected:
    void SetUp() override {
        DocScreenTest::SetUp();
        // The registry is static and outlives a test, so forms left by another one are dropped
        // before these are registered.
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(screen);
        GenListForm::registerForm(rows);
        DocShape s;
        // Number 0 together with isEditing is the state before termination. Tests recognise a
        // terminated document by number 1 and isEditing false.
        s.number = 0;
        s.isEditing = true;
        invoice = storeDoc(s);
    }
    void TearDown() override {
        // Emptied before the base class tears down, the reverse of the order in SetUp, so the
        // registry no longer refers to these screens by then.
        GenListForm::clearRegisteredAll();
        DocScreenTest::TearDown();
    }

    // The document form as the editor shows it: header fields, payments, and the row fields.
    static GenControls form(const Doc& d, bool withRow = false) {
        // The lookup control works with the local id, while the document carries the code
        // thirdPartyId. It stays 0 when the document has no customer or the code matches none.
        std::int64_t thirdParty = 0;
        if (!d.thirdPartyId.empty()) {
            if (const std::optional<ThirdParty> t = must(ThirdPartyLDAO::getByThirdPartyIdSync(d.thirdPartyId))) thirdParty = t->id;
        }
        GenControls c{FieldDoc::thirdParty_idControl(d, "Customer", thirdParty), FieldDoc::dateControl(d.date),
                      FieldDoc::comment(d.comment), FieldDoc::yourReferenceControl(d.yourReference),
                      FieldDoc::agentCodeControl(d.agentCode)};
        if (withRow) {
            // The control named "row" marks that the form has row fields. Without it,
            // hasStartedRow answers false even when a quantity is filled in.
            c.push_back(Field::textControl("", {.fieldName = "row"}));
            c.push_back(FieldRow::item_idControl(true, 0));
            c.push_back(FieldRow::nameControl(true, ""));
            c.push_back(FieldRow::unitPriceControl(true, 0));
            c.push_back(FieldRow::qtyControl(true, 0, 100));
        }
        return c;
    }
    // Sends one save through the screen and waits for its answer. The list is taken by value, but
    // its elements are pointers to shared controls, so a field the save empties is also empty in
    // the caller's list.
    std::int64_t save(std::int64_t objectId, GenControls controls, bool fromSaveButton) {
        GenRequest r;
        r.objectId = objectId;
        r.controls = std::move(controls);
        r.fromSaveButton = fromSaveButton;
        r.context = host.ref();
        return answerOf(screen->genFormSave(r));
    }
    // Gives the editor its own copy as the store has it now. Later writes to the store don't reach
    // that copy, which is how a test makes the held document out of date.
    void hold(const Doc& d) { screen->doc = std::make_shared<Doc>(stored(d.id)); }

    std::shared_ptr<SaveTestRowScreen> rows = std::make_shared<SaveTestRowScreen>();
    test::RecordingPageHost host;
    Doc invoice;
};

// Each refusal is tried as a plain save and with the save button, as both must stop before the
// first write. The form carries a changed comment and a started row, so a save that went on too
// far would leave a trace.
TEST_F(DocSaveTest, EveryRefusalAnswersZeroWithItsReasonAndWritesNothing) {
    Doc other = storeDoc(DocShape{});
    struct Case {
        const char* name;
        std::int64_t objectId;
        bool hold;
        bool rowBeingEdited;
        bool unmounted;
        std::string message;
    };
    // The message names both ids, the requested one first and then that of the held document, so
    // it can only be built once both documents are stored.
    const std::string mismatch = "ERROR: UiGenDocSave.genFormSave - objectId " + std::to_string(other.id) +
                                 " does not match doc.id " + std::to_string(invoice.id);
    const std::vector<Case> cases = {
        {"a document that is not there", 987654, true, false, false,
         "ERROR: UiGenDocSave.genFormSave - Doc id '987654' not found"},
        {"a row being edited in the form", invoice.id, true, true, false,
         TS::l("893^You must save or delete the row before save the document")},
        {"no document in the editor", invoice.id, false, false, false, "ERROR: UiGenDocSave.genFormSave - doc is null"},
        {"another document than the held one", other.id, true, false, false, mismatch},
        {"the page has gone", invoice.id, true, false, true, "context not mounted"},
    };
    for (const Case& c : cases) {
        for (bool button : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (button ? " (save button)" : ""));
            // Cleared in each round, so that the case without a held document doesn't inherit the
            // one from the round before.
            screen->doc.reset();
            if (c.hold) hold(invoice);
            GenControls controls = form(invoice, true);
            Field::stringSet(controls, "changed", FieldDoc::kComment);
            FieldRow::qtySet(controls, 3);
            // A form that contains btnSaveRow is one in which an existing row is open for editing.
            // That is different from a started new row, which the save would store itself.
            if (c.rowBeingEdited) controls.push_back(GenControl::buttonFunction(TS::l("867^Save row"), {}, {.fieldName = "btnSaveRow"}));
            // Each round has its own page, so unmounting it in the last case affects no other
            // round, and the toast check sees this round alone.
            test::RecordingPageHost page;
            if (c.unmounted) page.unmount();
            GenRequest r;
            r.objectId = c.objectId;
            r.controls = controls;
            r.fromSaveButton = button;
            r.context = page.ref();
            EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
            EXPECT_EQ(screen->lastError, c.message);
            if (c.hold) {
                ASSERT_TRUE(screen->doc);
                // The held copy must be untouched as well as the stored one; otherwise a later
                // successful save would write the comment of a refused one.
                EXPECT_EQ(screen->doc->comment.value_or(""), "");
            }
            EXPECT_EQ(stored(invoice.id).comment.value_or(""), "");
            EXPECT_TRUE(rows->requests.empty());
            EXPECT_TRUE(page.toasts.empty());
        }
    }
    // Checked once after all rounds: no row may have reached the store in any of them.
    EXPECT_TRUE(must(DocRowLDAO::getListOfDocSync(invoice)).empty());
    // The attempt is logged even though it was refused, with the requested id and the way it was
    // started.
    EXPECT_NE(logText().find("Btn Save doc 987654, fromSaveButton true"), std::string::npos);
}

TEST_F(DocSaveTest, APlainSaveKeepsTheDocumentInTheEditorAndTheSaveButtonTerminatesIt) {
    // The order of creation matters: the control names count the payments from 0, so this one is
    // pay#0 and the card payment is pay#1.
    const DocPayment cash = storePayment(invoice, "CASH", 0);
    storePayment(invoice, "CARD", 5);
    hold(invoice);
    GenControls controls = form(invoice);
    const ThirdParty martin = *must(ThirdPartyLDAO::getByThirdPartyIdSync("C2"));
    // Set by local id, yet the checks below expect the code C2 and the customer's name: the save
    // has to look the customer up and copy both into the document.
    Field::lookupSet(controls, martin.id, FieldDoc::kThirdParty_id);
    Field::dateSet(controls, DateTime::local(2025, 4, 1, 9, 30), FieldDoc::kDate);
    Field::stringSet(controls, "deliver at the back", FieldDoc::kComment);
    Field::stringSet(controls, "PO-12", FieldDoc::kYourReference);
    controls.push_back(Field::floatControl("pay#0", "Cash", 0));
    controls.push_back(Field::floatControl("pay#1", "Card", 5));
    controls.push_back(Field::floatControl("pay#7", "Nothing", 9));  // names no payment: left alone
    // Typed as text, as a user would do it. The save must turn "30.00" into the amount 30, while
    // pay#1 keeps its 5.
    Field::stringSet(controls, "30.00", "pay#0");

    EXPECT_EQ(save(invoice.id, controls, false), invoice.id);
    EXPECT_EQ(screen->lastError, "");
    ASSERT_TRUE(screen->doc);
    const Doc back = stored(invoice.id);
    EXPECT_EQ(back.thirdPartyId, "C2");
    EXPECT_EQ(back.thirdPartyName, "Boulangerie Martin");
    EXPECT_EQ(back.date, DateTime::local(2025, 4, 1, 9, 30));
    EXPECT_EQ(back.comment.value_or(""), "deliver at the back");
    EXPECT_EQ(back.yourReference, "PO-12");
    // A plain save gives no number. Only the termination further down takes the journal's first
    // one.
    EXPECT_EQ(back.number, 0);
    std::vector<double> amounts;
    for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(back))) amounts.push_back(p.amount);
    EXPECT_EQ(amounts, (std::vector<double>{30, 5}));
    (void)cash;

    // The save button terminates: numbered, no longer edited, and the editor lets it go.
    EXPECT_EQ(save(invoice.id, controls, true), invoice.id);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_FALSE(screen->doc);
    const Doc done = stored(invoice.id);
    EXPECT_EQ(done.number, 1);
    EXPECT_FALSE(done.isEditing);
    EXPECT_TRUE(host.toasts.empty());
}

// The editor holds an invoice that the Peppol sending (another program, or a background job)
// marks sent meanwhile: the editor's save would mark it unsent again, and it would be sent twice.
// It is refused with its text, which the form shows as the save's error; the mark stays, and the
// editor keeps its document. Read again, the document saves.
TEST_F(DocSaveTest, AHeldInvoiceMarkedSentElsewhereIsNotSavedOverItsMark) {
    hold(invoice);
    // A second copy, saved behind the editor's back. The held document still has the state from
    // before the mark, and that difference is what the save must notice.
    Doc sent = stored(invoice.id);
    sent.isToSendToPeppol = true;
    sent.peppolTechnicalStatus = 2;
    sent.dateSentToPeppol = DateTime::local(2025, 4, 2, 8, 0);
    ASSERT_EQ(DocLDAO::justSaveSync(sent), "");

    GenControls controls = form(invoice);
    Field::stringSet(controls, "changed in the editor", FieldDoc::kComment);
    // The second round also proves that the first refusal did not refresh the held document: it is
    // still out of date and is refused again.
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "save button" : "plain save");
        EXPECT_EQ(save(invoice.id, controls, button), 0);
        EXPECT_EQ(screen->lastError, TS::l(kChangedElsewhere));
        ASSERT_TRUE(screen->doc);
        const Doc back = stored(invoice.id);
        EXPECT_EQ(back.peppolTechnicalStatus, 2);
        EXPECT_TRUE(back.dateSentToPeppol.has_value());
        EXPECT_EQ(back.comment.value_or(""), "");
    }

    // Holding it again picks up the mark from the store, so the same controls now pass and the
    // comment is written with status 2 kept.
    hold(invoice);
    EXPECT_EQ(save(invoice.id, controls, false), invoice.id);
    EXPECT_EQ(screen->lastError, "");
    const Doc back = stored(invoice.id);
    EXPECT_EQ(back.comment.value_or(""), "changed in the editor");
    EXPECT_EQ(back.peppolTechnicalStatus, 2);
}

TEST_F(DocSaveTest, ARefusedTerminationLeavesTheDocumentInTheEditor) {
    Journal orders;
    orders.journalId = "CDE";
    orders.type = "CO";
    orders.warehouseCode = "W1";
    // The journal's counter sale customer is the same code the order gets below. This match makes
    // the order count as one without a defined client, and its termination is refused.
    orders.counterSaleThirdPartyId = "CASH";
    orders.sysUId = "uid-save-cde";
    ASSERT_EQ(JournalLDAO::justSaveSync(orders), "");
    thirdParty("CASH", "Counter");
    DocShape s;
    s.journalId = "CDE";
    s.journalType = "CO";
    s.thirdPartyId = "CASH";
    s.isEditing = true;
    const Doc order = storeDoc(s);
    hold(order);
    // Only termination is under test, hence the save button. The refusal must leave the order as
    // it was: held, still being edited and with number 0.
    EXPECT_EQ(save(order.id, form(order), true), 0);
    EXPECT_EQ(screen->lastError, TS::l("1400^You have to define the client before to register the order"));
    ASSERT_TRUE(screen->doc);
    EXPECT_EQ(screen->doc->id, order.id);
    EXPECT_TRUE(stored(order.id).isEditing);
    EXPECT_EQ(stored(order.id).number, 0);
}

TEST_F(DocSaveTest, AStartedRowIsSavedTheEditorStaysOpenAndTheNextSaveTerminates) {
    screen->journalId = "VF";
    GenRequest open;
    open.objectId = 0;
    // Opening with objectId 0 creates a new document in the editor, using the journal set on the
    // screen. It has to happen before form() is called, which reads the held document.
    ASSERT_FALSE(answerOf(screen->genFormGetControls(open)).empty());
    ASSERT_TRUE(screen->doc);
    EXPECT_TRUE(screen->doc->isNew);
    EXPECT_EQ(answerOf(screen->genFormGetTitle(open)), TS::l("850^Add document"));

    GenControls controls = form(*screen->doc, true);
    Field::lookupSet(controls, must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->id, FieldDoc::kThirdParty_id);
    FieldRow::nameSet(controls, "Widget");
    FieldRow::qtySet(controls, 2);
    // The answer -1 is neither an id nor a refusal: the row and its document are stored, lastError
    // is empty, and the editor remains open for the next row.
    EXPECT_EQ(save(0, controls, true), -1);
    EXPECT_EQ(screen->lastError, "");
    ASSERT_EQ(rows->requests.size(), 1u);
    EXPECT_EQ(rows->requests[0].objectId, 0);
    EXPECT_TRUE(rows->requests[0].fromSaveButton);
    ASSERT_TRUE(screen->doc);
    // The id was assigned by the row screen's save of the new document, through the reference it
    // takes to the held one.
    const std::int64_t id = screen->doc->id;
    EXPECT_GT(id, 0);
    EXPECT_EQ(rows->requests[0].parentId, 0);  // the document was new when the row was saved
    // Not terminated, and the user is told so.
    EXPECT_EQ(host.toasts, (std::vector<std::string>{UiGenDoc::kRowSavedNotTerminated}));
    // The page is rebuilt instead of closed, so the user sees the stored row and the emptied row
    // fields.
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_TRUE(host.closes.empty());
    EXPECT_EQ(stored(id).number, 0);
    const std::vector<DocRow> saved = must(DocRowLDAO::getListOfDocSync(stored(id)));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Widget");
    EXPECT_EQ(saved[0].qty, 2);
    // The row fields are empty again: the same form saved again saves no second row.
    EXPECT_EQ(FieldRow::qtyGet(controls), 0);
    EXPECT_EQ(FieldRow::nameGet(controls), "");
    EXPECT_FALSE(UiGenDoc::hasStartedRow(controls));

    // The request still says objectId 0, as the form was opened that way, although the held
    // document now has an id. The save must accept this and answer the real id.
    EXPECT_EQ(save(0, controls, true), id);
    EXPECT_EQ(rows->requests.size(), 1u);
    EXPECT_FALSE(screen->doc);
    EXPECT_EQ(stored(id).number, 1);
    EXPECT_EQ(must(DocRowLDAO::getListOfDocSync(stored(id))).size(), 1u);
}

TEST_F(DocSaveTest, TheRowScreensRefusalOrAVanishedRowIsTheAnswer) {
    struct Case {
        const char* name;
        std::int64_t answer;
        std::string refusal;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"refused", 0, "the row has no item", "the row has no item"},
        {"a row that is not there", 987654, "", "ERROR: UiGenDocSave.genFormSave - row with id 987654 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hold(invoice);
        // Any value other than -2 makes the row screen store nothing. Answering 987654 claims a
        // saved row that the store doesn't have, and the document save must detect that.
        rows->answer = c.answer;
        rows->refusal = c.refusal;
        GenControls controls = form(invoice, true);
        // A unit price alone is enough to count as a started row, so the save goes to the row
        // screen first and never gets as far as terminating.
        FieldRow::unitPriceSet(controls, 4);
        EXPECT_EQ(save(invoice.id, controls, true), 0);
        EXPECT_EQ(screen->lastError, c.message);
        // The invoice was already stored, so its id is passed as the parent, unlike the 0 passed
        // for a new document.
        EXPECT_EQ(rows->requests.back().parentId, invoice.id);
        EXPECT_EQ(stored(invoice.id).number, 0);
        EXPECT_TRUE(host.toasts.empty());
    }
    // Which row fields start a row, and only beside a "row" control.
    struct Started {
        const char* name;
        std::function<void(const GenControls&)> fill;
        bool withRow;
        bool started;
    };
    const std::vector<Started> started = {
        {"nothing typed", [](const GenControls&) {}, true, false},
        {"an item", [](const GenControls& c) { Field::lookupSet(c, 5, FieldRow::kItem_id); }, true, true},
        {"a name", [](const GenControls& c) { FieldRow::nameSet(c, "x"); }, true, true},
        {"a price", [](const GenControls& c) { FieldRow::unitPriceSet(c, 1); }, true, true},
        {"a quantity", [](const GenControls& c) { FieldRow::qtySet(c, -1); }, true, true},
        {"a quantity but no row control", [](const GenControls& c) { FieldRow::qtySet(c, 1); }, false, false},
    };
    for (const Started& s : started) {
        GenControls controls = form(invoice, true);
        if (!s.withRow) Field::removeControl(controls, "row");
        s.fill(controls);
        EXPECT_EQ(UiGenDoc::hasStartedRow(controls), s.started) << s.name;
    }
}

// The user types a positive amount and the operation decides the sign in the store: an expense of
// 20 becomes -20, an opening of 100 stays 100.
TEST_F(DocSaveTest, TheCashDrawerSaveSignsTheAmountByItsOperation) {
    struct Case {
        const char* name;
        const char* stored;
        const char* typed;
        double amount;
        const char* operation;
        double cash;
    };
    // FB exists only in the form. It is stored as TB with a positive amount, so the sign alone
    // separates it from a transfer to the bank: 50 against -50.
    const std::vector<Case> cases = {
        {"an opening", "FC", "FC", 100, "FC", 100},
        {"an expense", "DD", "DD", 20, "DD", -20},
        {"to the bank", "TB", "TB", 50, "TB", -50},
        {"from the bank: a transfer with the amount as entered", "TB", "FB", 50, "TB", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocShape s;
        s.journalId = "POS";
        s.journalType = "CD";
        s.posOperation = c.stored;
        const Doc op = storeDoc(s);
        GenControls controls = UiGenDoc::cashDrawerControls(stored(op.id));
        Field::stringSet(controls, c.typed, "posOperation");
        Field::stringSet(controls, "note", FieldDoc::kComment);
        Field::floatSet(controls, c.amount, "amount");
        EXPECT_EQ(save(op.id, controls, true), op.id);
        EXPECT_EQ(screen->lastError, "");
        const Doc back = stored(op.id);
        EXPECT_EQ(back.posOperation, c.operation);
        EXPECT_EQ(back.comment.value_or(""), "note");
        const std::vector<DocPayment> lines = must(DocPaymentLDAO::getListByDocSync(back));
        // These operations have no payment line before the save, so it must create exactly one, in
        // cash, carrying the comment of the document.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].paymentModeCode, "CASH");
        EXPECT_EQ(lines[0].amount, c.cash);
        EXPECT_EQ(lines[0].comment, "note");
        // The form shows it again as it was typed.
        const GenControls again = UiGenDoc::cashDrawerControls(back);
        // Reading back reverses the conversion: TB with +50 is shown as FB and 50, TB with -50 as
        // TB and 50. Without this, saving an unchanged form again would flip the sign.
        EXPECT_EQ(Field::stringGet(again, "posOperation"), c.typed);
        EXPECT_EQ(Field::floatGet(again, "amount"), c.amount);
    }

    // A typed minus sign is refused, and nothing is written.
    DocShape expense;
    expense.journalId = "POS";
    expense.journalType = "CD";
    expense.posOperation = "DD";
    const Doc op = storeDoc(expense);
    // The existing line is stored as -10, so a negative amount is normal in the store. The refusal
    // concerns only what is typed in the form.
    storePayment(op, "CASH", -10);
    GenControls controls = UiGenDoc::cashDrawerControls(stored(op.id));
    Field::stringSet(controls, "-50", "amount");
    EXPECT_EQ(save(op.id, controls, true), 0);
    EXPECT_EQ(screen->lastError, UiGenDoc::kNegativeAmount);
    const std::vector<DocPayment> kept = must(DocPaymentLDAO::getListByDocSync(stored(op.id)));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].amount, -10);
    EXPECT_NE(logText().find(std::string("ERROR: _cashDrawFormSave: ") + UiGenDoc::kNegativeAmount), std::string::npos);
}

// Each payment mode has a pair of controls, computed#n for the expected amount and real#n for the
// counted one. The counted amount becomes the line's amount and the expected one its comment, with
// two decimals.
TEST_F(DocSaveTest, ClosingTheDrawerStoresTheCashAndTheCountedLinesWithTheirExpectedAmounts) {
    DocShape s;
    s.journalId = "POS";
    s.journalType = "CD";
    s.posOperation = "CL";
    const Doc closing = storeDoc(s);
    // Cash is the exception: its counted amount comes from "amount", so the line holds 500
    // although real#0.CASH is 0. Cheques show a difference: 35 counted, 40 expected.
    const GenControls controls = {
        Field::floatControl("amount", "Amount", 500),
        Field::floatControl("computed#0.CASH", "CASH", 480), Field::floatControl("real#0.CASH", "CASH", 0),
        Field::floatControl("computed#1.CARD", "CARD", 120), Field::floatControl("real#1.CARD", "CARD", 120),
        Field::floatControl("computed#2.CHQ", "CHQ", 40), Field::floatControl("real#2.CHQ", "CHQ", 35),
    };
    EXPECT_EQ(save(closing.id, controls, false), closing.id);
    EXPECT_EQ(screen->lastError, "");
    struct Line {
        std::string mode;
        double amount;
        std::string comment;
        // Lets the whole list be compared at once, so a missing, extra or reordered line fails as
        // well as a wrong amount.
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(stored(closing.id))))
        lines.push_back({p.paymentModeCode, p.amount, p.comment});
    EXPECT_EQ(lines, (std::vector<Line>{{"CASH", 500, "480.00"}, {"CARD", 120, "120.00"}, {"CHQ", 35, "40.00"}}));
    EXPECT_EQ(stored(closing.id).posOperation, "CL");
}

TEST_F(DocSaveTest, TheCashDrawerSaveRefusesWhatIsNoOperation) {
    GenRequest r;
    r.controls = {Field::floatControl("amount", "Amount", 5)};
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "journalId cannot == 0"},
        {987654, "Doc id '987654' not found"},
        {invoice.id, "called for an operation of type sale (" + UiGenDoc::logIds(invoice) + ")"},
    };
    for (const auto& [id, message] : cases) {
        r.objectId = id;
        // Called directly instead of through genFormSave, and it answers at once, without a task
        // to wait for. Its messages are stored in lastError bare; the log adds the prefix.
        EXPECT_EQ(screen->cashDrawerSave(r), 0);
        EXPECT_EQ(screen->lastError, message);
        EXPECT_NE(logText().find("ERROR: _cashDrawFormSave: " + message), std::string::npos);
    }
    EXPECT_NE(UiGenDoc::logIds(invoice).find("local id " + std::to_string(invoice.id)), std::string::npos);
    // The log text identifies a document by its ids and must not contain the customer's name.
    EXPECT_EQ(UiGenDoc::logIds(invoice).find("Garage"), std::string::npos);
}

TEST_F(DocSaveTest, DeleteSoftDeletesAndPassesTheDataLayersRefusalOn) {
    struct Case {
        const char* name;
        std::int64_t id;
        std::string message;
    };
    Doc cloud = storeDoc(DocShape{});
    // A document with an external id counts as known to the server, and the data layer then
    // refuses to delete it. The screen passes that text on unchanged.
    cloud.externalIntId = 812;
    ASSERT_EQ(DocLDAO::justSaveSync(cloud), "");
    const std::vector<Case> cases = {
        {"no id", 0, "ERROR: genFormDelete requires objectId != 0"},
        {"not there", 987654, TS::lArgs("892^NewDocument id {0} not found", {DynValue(std::int64_t{987654})})},
        {"the server has it", cloud.id, TS::l("1406^This document is already synchronized in the cloud")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenRequest r;
        r.objectId = c.id;
        r.context = host.ref();
        EXPECT_EQ(answerOf(screen->genFormDelete(r)), 0);
        EXPECT_EQ(screen->lastError, c.message);
    }
    EXPECT_FALSE(stored(cloud.id).deleted);

    hold(invoice);
    GenRequest r;
    r.objectId = invoice.id;
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), invoice.id);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_TRUE(stored(invoice.id).deleted);
    // After a successful delete the editor must let the document go, or a later save could write
    // the old copy back.
    EXPECT_FALSE(screen->doc);
}

// The delete of a deleted document, the editor's Undelete, restores it: its rows come back and
// move the stock again as before its delete.
TEST_F(DocSaveTest, DeleteOfADeletedDocumentUndeletesItStockIncluded) {
    Item box;
    box.itemId = "BOX";
    box.names = {"Box"};
    box.stockMethod = 1;
    box.sysUId = "uid-save-box";
    ASSERT_EQ(ItemLDAO::justSaveSync(box), "");
    // Reads the store at each call, so the same expression shows the stock after the sale, after
    // the delete and after the restore.
    const auto stock = [] { return must(InventoryLDAO::getByItemColorWarehouseBatchSerial("BOX", "", "W1", "")).stockQty; };
    // Two rows, 3 and 2 pieces, so the stock ends at -5. Their amounts add up to 50 without VAT
    // and 60.5 with it.
    for (double qty : {3.0, 2.0}) {
        DocRow row = must(DocRowLDAO::newWithDoc(invoice));
        row.itemId = "BOX";
        row.qty = qty;
        row.warehouseCode = "W1";
        row.vatCode = "21";
        row.vatPc = 21;
        row.amount = 10 * qty;
        row.amountVatIncluded = 12.1 * qty;
        ASSERT_EQ(DocRowLDAO::justSaveWithStockSync(row, invoice), "");
    }
    ASSERT_EQ(DocLDAO::save(invoice), "");
    ASSERT_EQ(stock(), -5);
    // Kept from before the delete, to show that the restore brings back the same amount to pay. It
    // must be above 0, or the comparison would prove nothing.
    const double toPay = stored(invoice.id).amountToPay;
    ASSERT_GT(toPay, 0);

    hold(invoice);
    GenRequest r;
    r.objectId = invoice.id;
    r.context = host.ref();
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), invoice.id);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_TRUE(stored(invoice.id).deleted);
    // Both rows give their pieces back, from -5 to 0, and are no longer counted as rows of the
    // document.
    EXPECT_EQ(stock(), 0);
    EXPECT_EQ(must(DocRowLDAO::countSync(invoice)), 0);

    // The editor of the deleted document offers Undelete, which runs the same delete.
    screen->doc = std::make_shared<Doc>(stored(invoice.id));
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), invoice.id);
    EXPECT_EQ(screen->lastError, "");
    const Doc back = stored(invoice.id);
    EXPECT_FALSE(back.deleted);
    EXPECT_EQ(stock(), -5);
    EXPECT_EQ(must(DocRowLDAO::countSync(back)), 2);
    EXPECT_DOUBLE_EQ(back.amountToPay, toPay);
    // The editor no longer holds the deleted copy.
    EXPECT_FALSE(screen->doc && screen->doc->deleted);
}

// The same request is answered in two ways by the kind of folder: a single coloured message for
// "peppol", the full form with its save button for "local-only". Only the second is checked for
// loading the document into the editor.
TEST_F(DocSaveTest, TheFormOfADbfFolderOnlySaysThatItCannotAddDocuments) {
    setFolderKind("peppol");
    GenRequest r;
    r.objectId = invoice.id;
    const GenControls controls = answerOf(screen->genFormGetControls(r));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->textStyle->color, 0xFFFF0000u);
    setFolderKind("local-only");
    const GenControls form = answerOf(screen->genFormGetControls(r));
    EXPECT_TRUE(Field::getControl(form, FieldDoc::kThirdParty_id));
    EXPECT_TRUE(Field::getControl(form, "btnSave"));
    ASSERT_TRUE(screen->doc);
    EXPECT_EQ(screen->doc->id, invoice.id);
}

}  // namespace ui_gen_doc_save_test
}  // namespace neska
