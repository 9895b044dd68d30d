/*
 * Checks the forms that record cash operations and the summary of the cash drawer, from the
 * controls they build to the documents they store. A form is built for an id, texts are written
 * into its controls, the save turns them into a document with one payment line per mode, and the
 * document is read back. The expected amounts of a closing and the figures of the summary are
 * worked out from the documents stored since the opening, so tests store dated operations and
 * sales first. The journal and agent of the session fill in a new operation. A form object
 * remembers the document it was built for, so a save has to follow a build of the same id on the
 * same object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc_row.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/dropdown_rules.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/doc/doc_screen_fixture.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_cash_drawer.h"
#include "screens/ui_gen/gen_pos/ui_gen_cash_operation.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_cash_drawer_test {

using doc_screen_fixture::DocShape;
using test::answerOf;
using test::must;
using Lines = std::vector<std::pair<std::string, double>>;

// The document screen's folder ("POS" a customer delivery journal taking payments, "BL" one
// taking none, modes CASH, CARD, CHQ) with the point of sale chosen at login: journal "POS" and
// the agent Ann.
class CashDrawerTest : public doc_screen_fixture::DocScreenTest {
protected:
    // The base comes first, because it makes the folder with the journals and payment modes. The
    // agent and the journal are then put into the session, from which a new operation takes its
    // defaults.
    void SetUp() override {
        doc_screen_fixture::DocScreenTest::SetUp();
        AgentPos agent = must(AgentPosLDAO::create());
        agent.agentPosId = "A1";
        agent.agentCode = "ANN";
        agent.name = "Ann";
        ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
        SessionService::setAgentPos(std::make_shared<const AgentPos>(agent));
        // A journal the store does not answer fails here, never a copy of no record.
        const std::optional<Journal> pos = must(JournalLDAO::getByJournalId("POS"));
        ASSERT_TRUE(pos.has_value());
        SessionService::setJournalPos(std::make_shared<const Journal>(*pos));
        drawer = std::make_shared<UiGenCashDrawer>();
    }
    // The session is static: without this the next test would start with this one's journal and
    // agent.
    void TearDown() override {
        SessionService::setJournalPos(nullptr);
        SessionService::setAgentPos(nullptr);
        drawer.reset();
        doc_screen_fixture::DocScreenTest::TearDown();
    }

    // An id of 0 asks for a new operation, any other for a stored one. The form keeps what it
    // loaded and its save compares against it, so build and save belong together on one form
    // object.
    GenControls build(UiGenCashOperation& form, std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        r.context = host.ref();
        return answerOf(form.genFormGetControls(r));
    }
    // Gives the id of the stored document, or 0 for a refusal, whose text is then in the form's
    // lastError.
    std::int64_t save(UiGenCashOperation& form, std::int64_t id, const GenControls& controls) {
        GenRequest r;
        r.objectId = id;
        r.controls = controls;
        r.fromSaveButton = true;
        r.context = host.ref();
        return answerOf(form.genFormSave(r));
    }
    // Without a page the request has no context, and the figures are read in place instead of in a
    // background job.
    GenControls summary(bool withPage = true) {
        GenRequest r;
        if (withPage) r.context = host.ref();
        return answerOf(drawer->genFormGetControls(r));
    }
    // Writes the value and runs no check, so nothing that depends on the field follows. A missing
    // field ends this helper, not the test.
    static void type(const GenControls& controls, const std::string& field, const std::string& text) {
        GenControlPtr c = Field::getControl(controls, field);
        ASSERT_TRUE(c) << field;
        c->value = GenValue(text);
    }
    // Also runs the amount's own check, as leaving the field would. In the closing form that check
    // copies the text to the counted cash; the other forms answer an empty text.
    std::string typeAmount(const GenControls& controls, const std::string& text) {
        type(controls, "amount", text);
        return answerOf(Field::getControl(controls, "amount")->validate(controls, host.ref()));
    }
    // Sorted by mode and amount, so the comparison does not depend on the order in which the store
    // gives the lines.
    static Lines linesOf(const Doc& d) {
        Lines out;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(d))) out.emplace_back(p.paymentModeCode, p.amount);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Stores an operation directly, without its form, so the cash must already carry the sign it
    // is stored with, such as -20 for "DD". The document is read again after its payment was
    // added.
    static Doc operation(const std::string& code, double cash, const DateTime& date,
                         const std::string& agentCode = "ANN") {
        DocShape s;
        s.journalId = "POS";
        s.journalType = "CD";
        s.posOperation = code;
        s.date = date;
        s.thirdPartyId = "";
        s.agentCode = agentCode;
        Doc d = storeDoc(s);
        storePayment(d, "CASH", cash);
        return stored(d.id);
    }
    // A delivery or an order of net total `net` whose one row was discounted by `discount`.
    static Doc sale(const std::string& journal, const std::string& type, double net, double discount,
                    const Lines& paid, const DateTime& date) {
        DocShape s;
        s.journalId = journal;
        s.journalType = type;
        s.number = 1;
        s.date = date;
        s.amountToPay = net;
        Doc d = storeDoc(s);
        // The row carries the discount that the sales figures are drawn from.
        DocRow r;
        r.doc_id = d.id;
        r.journalId = d.journalId;
        r.rowOrder = 1;
        r.itemId = "MUG";
        r.name = "Mug";
        r.qty = 1;
        // The price before discount: for a net of 90 and a discount of 10 it is 100, and the
        // percent below is 10 / 100 * 100 = 10.
        r.unitPrice = net + discount;
        // Without a discount the percent is set to 0 directly, which also avoids dividing 0 by 0
        // when the net is 0.
        r.discountPc = discount == 0.0 ? 0.0 : discount / (net + discount) * 100.0;
        r.amountVatIncluded = net;
        r.docRowId = d.docId + "-R1";
        r.sysUId = "uid-cdr-" + r.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        for (const auto& [mode, amount] : paid) storePayment(d, mode, amount);
        return d;
    }
    // The amount text of the summary row labelled so, none when there is no such row.
    static std::optional<std::string> rowAmount(const GenControls& controls, const std::string& label) {
        // A summary row is a label followed by its amount, so the amount is the text of the next
        // control. The bound i + 1 leaves out the last control and holds for an empty list too,
        // where size() - 1 would wrap around. Of several rows with the same label the first
        // counts, as with the net total of sales and of orders.
        for (std::size_t i = 0; i + 1 < controls.size(); ++i)
            if (controls[i]->label == label) return controls[i + 1]->label;
        return std::nullopt;
    }
    // The whole label must match; a part of it is not enough.
    static bool hasText(const GenControls& controls, const std::string& text) {
        return std::any_of(controls.begin(), controls.end(), [&](const GenControlPtr& c) { return c->label == text; });
    }

    test::RecordingPageHost host;
    std::shared_ptr<UiGenCashDrawer> drawer;
    // One class serves the three forms, and the table name given here selects which operations it
    // accepts. Each object keeps its loaded document and lastError from one call to the next.
    UiGenCashOperation open{GenListForms::cashOperationOpen};
    UiGenCashOperation inOut{GenListForms::cashOperationInOut};
    UiGenCashOperation close{GenListForms::cashOperationClose};
};

// The user types a positive amount and the operation decides the sign: 20 under "DD" is stored as
// -20. "FB" and "TB" are both stored as "TB", and the sign alone tells them apart: +100 is shown
// again as "FB" and -100 as "TB".
TEST_F(CashDrawerTest, AnOperationIsStoredWithItsSignAndShownAgainWithout) {
    struct Case {
        UiGenCashOperation* form;
        std::string typedOperation;  // empty: the form's own
        std::string typed;
        std::string storedOperation;
        double storedCash;
        std::string shownOperation;
    };
    const std::vector<Case> cases = {
        {&open, "", "150", "FC", 150, "FC"},
        {&inOut, "DD", "20", "DD", -20, "DD"},
        {&inOut, "FB", "100", "TB", 100, "FB"},
        {&inOut, "TB", "100", "TB", -100, "TB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedOperation + " " + c.typed);
        GenControls controls = build(*c.form, 0);
        ASSERT_TRUE(Field::getControl(controls, "journalId")) << c.form->lastError;
        // Journal and agent of a new operation come from the session. The journal can still be
        // changed, which ends once the operation is stored.
        EXPECT_EQ(Field::stringGet(controls, "journalId"), "POS");
        EXPECT_FALSE(Field::getControl(controls, "journalId")->isReadOnly);
        EXPECT_EQ(Field::stringGet(controls, "agentCode"), "ANN");
        if (!c.typedOperation.empty()) type(controls, "posOperation", c.typedOperation);
        EXPECT_EQ(typeAmount(controls, c.typed), "");
        type(controls, "comment", "  till  ");
        const std::int64_t id = save(*c.form, 0, controls);
        ASSERT_GT(id, 0) << c.form->lastError;
        const Doc back = stored(id);
        EXPECT_EQ(back.posOperation, c.storedOperation);
        EXPECT_EQ(back.journalId, "POS");
        EXPECT_EQ(back.agentCode, "ANN");
        // The blanks around the comment are dropped, those typed being there for this check.
        EXPECT_EQ(back.comment.value_or(""), "till");
        EXPECT_EQ(linesOf(back), (Lines{{"CASH", c.storedCash}}));

        const GenControls again = build(*c.form, id);
        EXPECT_EQ(Field::stringGet(again, "posOperation"), c.shownOperation);
        // The form shows the amount as it was typed, without the stored sign.
        EXPECT_DOUBLE_EQ(Field::floatGet(again, "amount"), std::stod(c.typed));
        EXPECT_TRUE(Field::getControl(again, "journalId")->isReadOnly);
        // Saved again unchanged, it stays what it was.
        EXPECT_EQ(save(*c.form, id, again), id) << c.form->lastError;
        // The sign has to be applied afresh to the positive amount shown. Carrying the shown
        // operation or amount over as stored would turn an "FB" or a -20 into something else at
        // the second save.
        EXPECT_EQ(linesOf(stored(id)), (Lines{{"CASH", c.storedCash}}));
    }
}

// Expected cash is the opening 150, plus the 50 of the sale paid in cash, minus the 20 taken out:
// 180. The card is expected at the 40 of the same sale, and the cheque, which nothing was paid
// with, shows an empty text.
TEST_F(CashDrawerTest, ANewClosingShowsTheExpectedAmountsAndCopiesTheTypedCash) {
    const DateTime opened = DateTime::local(2025, 3, 4, 9, 0);
    operation("FC", 150, opened);
    sale("POS", "CD", 90, 10, {{"CASH", 50}, {"CARD", 40}}, DateTime::local(2025, 3, 4, 10, 0));
    operation("DD", -20, DateTime::local(2025, 3, 4, 11, 0));

    GenControls controls = build(close, 0);
    std::vector<std::string> real;
    // A mode's fields are named by position and code, as in "real#1.CARD". Collecting them in the
    // order of the controls checks that order as well as the names.
    for (const GenControlPtr& c : controls)
        if (c->fieldName.rfind("real#", 0) == 0) real.push_back(c->fieldName);
    EXPECT_EQ(real, (std::vector<std::string>{"real#0.CASH", "real#1.CARD", "real#2.CHQ"}));
    EXPECT_EQ(Field::stringGet(controls, "computed#0.CASH"), "180.00");
    EXPECT_EQ(Field::stringGet(controls, "computed#1.CARD"), "40.00");
    EXPECT_EQ(Field::stringGet(controls, "computed#2.CHQ"), "");
    EXPECT_TRUE(Field::getControl(controls, "posOperation")->isReadOnly);
    // With a page in the request, the expected amounts are read in one background job.
    EXPECT_EQ(host.backgroundJobs, 1);

    // The amount's check copies the text to the cash line just as typed, "300"; it becomes
    // "300.00" when the stored closing is opened again. The answer asks for a redraw because
    // another field has changed.
    EXPECT_EQ(typeAmount(controls, "300"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::stringGet(controls, "real#0.CASH"), "300");
    type(controls, "real#1.CARD", "40");
    type(controls, "real#2.CHQ", "15");
    const std::int64_t id = save(close, 0, controls);
    ASSERT_GT(id, 0) << close.lastError;
    const Doc back = stored(id);
    EXPECT_EQ(back.posOperation, "CL");
    // The lines hold what was counted, not what was expected: 300 in cash although 180 was
    // computed, and 15 in cheques where none was.
    EXPECT_EQ(linesOf(back), (Lines{{"CARD", 40}, {"CASH", 300}, {"CHQ", 15}}));
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    // The closing reopens with what it was shown and what was counted.
    const GenControls again = build(close, id);
    EXPECT_EQ(Field::stringGet(again, "computed#0.CASH"), "180.00");
    EXPECT_EQ(Field::stringGet(again, "real#0.CASH"), "300.00");
    EXPECT_EQ(Field::stringGet(again, "real#1.CARD"), "40.00");
}

// The drawer should hold 100 + 23.06 = 123.06 in cash and 9.70 on the card. Leaving the cash
// uncounted must not lose the 123.06: it is stored as a line of 0 that keeps the expected amount
// beside it.
TEST_F(CashDrawerTest, AClosingWithNothingCountedKeepsWhatTheDrawerShouldHold) {
    operation("FC", 100, DateTime::local(2027, 1, 1, 13, 49));
    sale("POS", "CD", 32.76, 0, {{"CASH", 23.06}, {"CARD", 9.70}}, DateTime::local(2027, 1, 1, 14, 0));

    GenControls controls = build(close, 0);
    EXPECT_EQ(Field::stringGet(controls, "computed#0.CASH"), "123.06");
    EXPECT_EQ(Field::stringGet(controls, "computed#1.CARD"), "9.70");
    // The cash is not counted: only the card is typed.
    type(controls, "real#1.CARD", "9.70");
    const std::int64_t id = save(close, 0, controls);
    ASSERT_GT(id, 0) << close.lastError;
    using Stored = std::vector<std::tuple<std::string, double, std::string>>;
    // Takes the comment of each payment along, since that is where a closing keeps the expected
    // amount as text. A line reads mode, counted, expected.
    const auto storedLines = [](std::int64_t doc) {
        Stored out;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(stored(doc))))
            out.emplace_back(p.paymentModeCode, p.amount, p.comment);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Cash counted 0 against 123.06 expected; the cheque, neither expected nor counted, is no line.
    const Stored expected = {{"CARD", 9.70, "9.70"}, {"CASH", 0.0, "123.06"}};
    EXPECT_EQ(storedLines(id), expected);
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));

    // The closing's view shows both lines, the cash one at 0.00.
    const GenControls view = UiGenDocPreview::genPreviewGetControls(false, id);
    std::vector<std::string> shownLines;
    for (const GenControlPtr& c : view) {
        // Only the controls that show a sheet have rows to read; a viewer without a sheet is
        // passed over too.
        if (c->controlType != GenControlType::neskaSheetViewer || !c->neskaSheet) continue;
        for (const SheetRow& row : c->neskaSheet->data()) {
            std::string line;
            // Joins the cells of a row with bars, none before the first: the cash row becomes
            // "Cash|123.06|0.00", with the expected amount before the counted one.
            for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + NeskaSheet::cellText(row[i]);
            shownLines.push_back(line);
        }
    }
    EXPECT_EQ(shownLines.back(), "Card|9.70|9.70");
    EXPECT_NE(std::find(shownLines.begin(), shownLines.end(), "Amount|0.00"), shownLines.end());
    EXPECT_NE(std::find(shownLines.begin(), shownLines.end(), "Cash|123.06|0.00"), shownLines.end());

    // Opened again, it shows what was expected and counted, and saved unchanged it stays whole.
    const GenControls again = build(close, id);
    EXPECT_EQ(Field::stringGet(again, "computed#0.CASH"), "123.06");
    // Compared as a number, so the check does not depend on how a zero is written in the field.
    EXPECT_DOUBLE_EQ(Field::floatGet(again, "real#0.CASH"), 0.0);
    EXPECT_DOUBLE_EQ(Field::floatGet(again, "amount"), 0.0);
    EXPECT_EQ(Field::stringGet(again, "real#1.CARD"), "9.70");
    EXPECT_EQ(save(close, id, again), id) << close.lastError;
    // The expected amounts must come through the second save as well: the cash line still carries
    // 123.06 in its comment and is not dropped for being 0.
    EXPECT_EQ(storedLines(id), expected);
    const GenControls summaryAfter = summary();
    EXPECT_TRUE(hasText(summaryAfter, TS::l("767^The cash drawer is closed")));
}

// The journal is looked up by the text in the field, so a code that does not exist is refused like
// one of the wrong kind. An empty field is an ordinary slip of the user and stays out of the log;
// the other refusals are logged with their text.
TEST_F(CashDrawerTest, TheSaveRefusesAJournalThatIsNotACashJournalWithItsText) {
    struct Case {
        std::string journal;
        std::string error;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"", "The journal is mandatory", false},
        {"NOPE", "journal 'NOPE' not found", true},
        {"BL", "journal should be of type customer delivery and allow input of payments", true},
        {"VF", "journal should be of type customer delivery and allow input of payments", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal);
        GenControls controls = build(inOut, 0);
        type(controls, "journalId", c.journal);
        typeAmount(controls, "5");
        EXPECT_EQ(save(inOut, 0, controls), 0);
        EXPECT_EQ(inOut.lastError, c.error);
        // Compares found with expected, so a log line that should not be there fails the case just
        // like a missing one.
        EXPECT_EQ(logText().find("ERROR: _cashDrawFormSave: " + c.error) != std::string::npos, c.logged);
    }
    // None of the refused saves may leave a document behind.
    EXPECT_EQ(must(DocListLDAO::getCountFilter({})), 0);
}

// The save reads the journal from the store again and does not rely on what was true when the
// controls were built. So both forms are built first, and the journal is changed afterwards.
TEST_F(CashDrawerTest, AStoredOperationIsCheckedAgainstItsJournalAgainAtSave) {
    const Doc expense = operation("DD", -20, DateTime::local(2025, 3, 4, 11, 0));
    GenControls controls = build(inOut, expense.id);
    GenControls editor;
    {
        GenRequest r;
        r.objectId = expense.id;
        r.context = host.ref();
        // The document editor loads the same expense while the journal still takes payments, so
        // its later refusal can come from the save alone.
        editor = answerOf(screen->genFormGetControls(r));
    }
    // Meanwhile the journal stops taking payments.
    const std::optional<Journal> found = must(JournalLDAO::getByJournalId("POS"));
    ASSERT_TRUE(found.has_value());
    Journal pos = *found;
    pos.isInputPayment = false;
    ASSERT_EQ(JournalLDAO::justSaveSync(pos), "");
    typeAmount(controls, "25");
    const std::string refusal = "journal should be of type customer delivery and allow input of payments";
    EXPECT_EQ(save(inOut, expense.id, controls), 0);
    EXPECT_EQ(inOut.lastError, refusal);
    // The document editor saves operations through the same code.
    GenRequest r;
    r.objectId = expense.id;
    r.controls = editor;
    r.fromSaveButton = true;
    r.context = host.ref();
    // A refusal by the editor has the same text and, like the form's, gives 0.
    EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
    EXPECT_EQ(screen->lastError, refusal);
    // The 25 typed above was not stored: the line is still the original -20.
    EXPECT_EQ(linesOf(stored(expense.id)), (Lines{{"CASH", -20}}));

    // A stored operation keeps its journal.
    pos.isInputPayment = true;
    // Payments are allowed again before the next attempt, so that its refusal comes from the
    // change of journal and not from the earlier check.
    ASSERT_EQ(JournalLDAO::justSaveSync(pos), "");
    type(controls, "journalId", "BL");
    EXPECT_EQ(save(inOut, expense.id, controls), 0);
    EXPECT_EQ(inOut.lastError, TS::lArgs("152^The journal {0} cannot be changed", {DynValue(std::string("POS"))}));
}

// Three ways in which the form's own document and the one to save do not agree: the form has none,
// it has another, or the store has lost it. Each must give 0, set the error and log it.
TEST_F(CashDrawerTest, AStoredOperationIsRefusedAtSaveWhenTheFormDoesNotHoldIt) {
    const DateTime at = DateTime::local(2025, 3, 4, 9, 0);
    const Doc expense = operation("DD", -20, at);
    const Doc income = operation("RD", 30, at);
    const Doc gone = operation("DD", -5, at);
    struct Case {
        std::string what;
        // A function and not a result, so that building and saving take place when the loop
        // reaches the case, on the state the case before left.
        std::function<std::int64_t()> save;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"never built",
         [&] {
             UiGenCashOperation fresh(GenListForms::cashOperationInOut);
             // The controls are good ones, built by the other form; what is missing is the
             // document inside the fresh form.
             const GenControls controls = build(inOut, expense.id);
             const std::int64_t id = save(fresh, expense.id, controls);
             // The loop reads the error from inOut for all the cases, so the fresh form's text is
             // passed on to it.
             inOut.lastError = fresh.lastError;
             return id;
         },
         "doc is null"},
        {"another operation than the one built",
         [&] { return save(inOut, income.id, build(inOut, expense.id)); }, "docToSave!.id != doc!.id"},
        {"deleted meanwhile",
         [&] {
             // Built while the document still exists; after the removal the build itself would
             // fail and the save would not be reached.
             const GenControls controls = build(inOut, gone.id);
             // Removed from the store of the engine in use, as a lost record would be.
             if (SessionService::isSqlite()) DocSDAO().deleteSync(gone.id);
             else DocIDAO().deleteSync(gone.id);
             return save(inOut, gone.id, controls);
         },
         "Doc id '" + std::to_string(gone.id) + "' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.save(), 0);
        EXPECT_EQ(inOut.lastError, c.error);
        EXPECT_NE(logText().find("ERROR: _cashDrawFormSave: " + c.error), std::string::npos);
    }
    // A save under the wrong id must change neither the document built nor the one named: both
    // keep their amounts.
    EXPECT_EQ(linesOf(stored(expense.id)), (Lines{{"CASH", -20}}));
    EXPECT_EQ(linesOf(stored(income.id)), (Lines{{"CASH", 30}}));
}

// A form accepts the operations of its own kind and answers anything else with an error in place
// of its fields. The refused cases are an operation of another form, an ordinary sale, which has
// no operation code, and an id that is not stored.
TEST_F(CashDrawerTest, AStoredOperationOpensInItsOwnFormOnly) {
    const DateTime at = DateTime::local(2025, 3, 4, 9, 0);
    const Doc opening = operation("FC", 150, at);
    const Doc closing = operation("CL", 150, at);
    const Doc expense = operation("DD", -20, at);
    DocShape s;
    s.journalId = "POS";
    s.journalType = "CD";
    const Doc ticket = storeDoc(s);
    const std::string prefix = UiGenCashOperation::kControlsPrefix;
    struct Case {
        UiGenCashOperation* form;
        std::int64_t id;
        std::string error;  // empty: the form opens
    };
    const std::vector<Case> cases = {
        {&open, opening.id, ""},
        {&close, closing.id, ""},
        {&inOut, expense.id, ""},
        {&close, opening.id, prefix + "form CashClose called for an operation of type FC (" + UiGenDoc::logIds(opening) + ")"},
        {&open, expense.id, prefix + "form CashOpen called for an operation of type DD (" + UiGenDoc::logIds(expense) + ")"},
        {&inOut, ticket.id, prefix + "called for an operation of type sale (" + UiGenDoc::logIds(stored(ticket.id)) + ")"},
        {&inOut, 9999, prefix + "doc id 9999 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form->tableName + " " + std::to_string(c.id));
        const GenControls controls = build(*c.form, c.id);
        EXPECT_EQ(c.form->lastError, c.error);
        // The save button exists exactly when the form opened, so a refused document cannot be
        // saved from it.
        EXPECT_EQ(Field::getControl(controls, "btnSave") != nullptr, c.error.empty());
        if (!c.error.empty()) {
            // The message takes the place of the first control, where the user sees it, and goes
            // to the log too.
            EXPECT_EQ(controls.at(0)->label, c.error);
            EXPECT_NE(logText().find(c.error), std::string::npos);
        }
    }
    EXPECT_EQ(answerOf(open.genFormGetTitle({})), TS::l("143^Open cash drawer"));
    EXPECT_EQ(answerOf(close.genFormGetTitle({})), TS::l("144^Close cash drawer"));
    EXPECT_EQ(answerOf(inOut.genFormGetTitle({})), TS::l("145^Cash in/out"));
    // A table name that is none of the three still gets a title instead of failing.
    EXPECT_EQ(answerOf(UiGenCashOperation("CashOther").genFormGetTitle({})), TS::l("146^Unknown cash operation"));

    SessionService::setJournalPos(nullptr);
    // A new operation takes its journal from the session, so without one there is nothing to save
    // under and the form offers no save.
    const GenControls none = build(inOut, 0);
    EXPECT_EQ(inOut.lastError, TS::l("147^No journal available for POS"));
    EXPECT_FALSE(Field::getControl(none, "btnSave"));
}

// With no document stored there is no opening to start from, so the drawer counts as closed and
// the closing is not offered.
TEST_F(CashDrawerTest, ADrawerNeverOpenedOffersTheOpening) {
    const GenControls controls = summary();
    EXPECT_TRUE(hasText(controls, TS::l("767^The cash drawer is closed")));
    GenControlPtr button = Field::getControl(controls, "btnCashOpen");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->label, TS::l("143^Open cash drawer"));
    EXPECT_FALSE(Field::getControl(controls, "btnCashClose"));
    EXPECT_EQ(answerOf(drawer->genFormGetTitle({})), TS::l("766^Cash Drawer"));
}

// Expected cash is 150 + 50 - 20 + 5 = 185; card and cheque payments stay out of it. The sale's
// net of 90 and discount of 10 give a gross of 100, hence 10.0%. The order of 60 is counted apart
// from the sales, under its own heading.
TEST_F(CashDrawerTest, TheSummaryShowsTheFiguresSinceTheOpeningReadInTheBackground) {
    operation("FC", 150, DateTime::local(2025, 3, 4, 9, 0));
    sale("POS", "CD", 90, 10, {{"CASH", 50}, {"CARD", 40}}, DateTime::local(2025, 3, 4, 10, 0));
    operation("DD", -20, DateTime::local(2025, 3, 4, 11, 0));
    operation("RD", 5, DateTime::local(2025, 3, 4, 11, 30));
    journal("CMD", "CO", true);
    sale("CMD", "CO", 60, 0, {{"CHQ", 60}}, DateTime::local(2025, 3, 4, 12, 0));

    const GenControls controls = summary();
    EXPECT_EQ(host.backgroundJobs, 1);
    EXPECT_TRUE(Field::getControl(controls, "btnCashInOut"));
    EXPECT_TRUE(Field::getControl(controls, "btnCashClose"));
    EXPECT_TRUE(hasText(controls, TS::lArgs("771^Cash drawer opened by {0} on the {1} at {2}",
                                            {DynValue(std::string("Ann")), DynValue(std::string("04/03/2025")),
                                             DynValue(std::string("09:00"))})));
    const std::vector<std::pair<std::string, std::optional<std::string>>> rows = {
        {TS::l("773^Starting cash"), "150.00"},
        {TS::l("774^Cash payments"), "50.00"},
        {TS::l("775^Expenses (cash OUT)"), "-20.00"},
        {TS::l("776^Income (cash IN)"), "5.00"},
        {TS::l("777^Expected cash"), "185.00"},
        {"Card", "40.00"},
        {TS::l("779^NET TOTAL"), "90.00"},
        {TS::lArgs("780^Discount ({0}%)", {DynValue(std::string("10.0"))}), "10.00"},
        {TS::l("781^GROSS TOTAL"), "100.00"},
        {"Cheque", "60.00"},
    };
    // The net total looked up is that of the sales, because their block comes before the orders
    // and rowAmount stops at the first match.
    for (const auto& [label, amount] : rows) EXPECT_EQ(rowAmount(controls, label), amount) << label;
    EXPECT_TRUE(hasText(controls, TS::lArgs("778^Sales ({0})", {DynValue(1)})));
    EXPECT_TRUE(hasText(controls, TS::lArgs("782^Orders ({0})", {DynValue(1)})));
    // The orders had no discount: one discount row only, the sales'.
    EXPECT_EQ(std::count_if(controls.begin(), controls.end(),
                            [](const GenControlPtr& c) { return c->label == TS::l("781^GROSS TOTAL"); }),
              1);
    // Without a page the same summary is read in place.
    const GenControls inline_ = summary(false);
    // Still the one job of the first summary: the second was read in place and gives the same
    // expected cash.
    EXPECT_EQ(host.backgroundJobs, 1);
    EXPECT_EQ(rowAmount(inline_, TS::l("777^Expected cash")), "185.00");
}

// A name that is empty or made of blanks counts as none, so the code stands in its place. "ZED" is
// the code of no stored agent, and it is shown as it is.
TEST_F(CashDrawerTest, TheOpeningAgentWithoutANameIsNamedByItsCode) {
    // The agents the server sends carry no name.
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"BOB", ""}, {"CAT", "  "}}) {
        AgentPos agent = must(AgentPosLDAO::create());
        agent.agentPosId = "A-" + code;
        agent.agentCode = code;
        agent.name = name;
        ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BOB", "BOB"}, {"CAT", "CAT"}, {"ANN", "Ann"}, {"ZED", "ZED"}};
    // Each opening is dated a day after the one before, so the summary has to name the agent of
    // the latest. The day also gives the expected date: 3 becomes "03/01/2027".
    int day = 1;
    for (const auto& [code, shown] : cases) {
        SCOPED_TRACE(code);
        operation("FC", 100, DateTime::local(2027, 1, day, 13, 49), code);
        EXPECT_TRUE(hasText(summary(), TS::lArgs("771^Cash drawer opened by {0} on the {1} at {2}",
                                                 {DynValue(shown),
                                                  DynValue((day < 10 ? "0" : "") + std::to_string(day) + "/01/2027"),
                                                  DynValue(std::string("13:49"))})));
        ++day;
    }
}

// The agent field must show the code once for an agent without a name, in the list as well as in
// the chosen text, and the name for one that has it.
TEST_F(CashDrawerTest, TheDrawerFormsNameAnAgentWithoutANameByItsCodeAlone) {
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"BOB", ""}, {"CAT", "  "}}) {
        AgentPos agent = must(AgentPosLDAO::create());
        agent.agentPosId = "A-" + code;
        agent.agentCode = code;
        agent.name = name;
        ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
        // Bob becomes the session's agent, so new operations start with an agent who has no name.
        if (code == "BOB") SessionService::setAgentPos(std::make_shared<const AgentPos>(agent));
    }
    // Each entry is the code that is stored and the text that is shown.
    const std::vector<DropdownRules::DropdownEntry> named = {{"ANN", "Ann"}, {"BOB", "BOB"}, {"CAT", "CAT"}};
    for (UiGenCashOperation* form : {&open, &inOut, &close}) {
        SCOPED_TRACE(form->tableName);
        const GenControls controls = build(*form, 0);
        const GenControlPtr agent = Field::getControl(controls, "agentCode");
        ASSERT_TRUE(agent) << form->lastError;
        EXPECT_EQ(Field::stringGet(controls, "agentCode"), "BOB");
        EXPECT_EQ(DropdownRules::chosenText(*agent), "BOB");
        EXPECT_EQ(DropdownRules::entriesOf(*agent, agent->dropdownDisplayList), named);
    }
    // A stored operation of the agent shows it the same way.
    const Doc opened = operation("FC", 100, DateTime::local(2027, 1, 4, 9, 0), "CAT");
    const GenControlPtr again = Field::getControl(build(open, opened.id), "agentCode");
    ASSERT_TRUE(again);
    // The agent here comes from the stored document and not from the session, which still holds
    // Bob.
    EXPECT_EQ(DropdownRules::chosenText(*again), "CAT");
}

// The percent is the discount over the gross, which is net plus discount: 1 / (2 + 1) gives
// "33.33" and 1 / (7 + 1) gives "12.5". A gross of 0, as from -10 and 10, has no percent, since it
// would divide by zero. With both negative the signs cancel: -10 / -100 is "10.0".
TEST_F(CashDrawerTest, TheDiscountPercentIsRoundedAndAbsentWithoutAGrossTotal) {
    const std::vector<std::tuple<double, double, std::optional<std::string>>> cases = {
        {90, 10, "10.0"}, {2, 1, "33.33"}, {7, 1, "12.5"}, {0, 0, std::nullopt}, {-10, 10, std::nullopt},
        {-90, -10, "10.0"},
    };
    for (const auto& [net, discount, shown] : cases)
        EXPECT_EQ(UiGenCashDrawer::discountPercent(net, discount), shown) << net << " " << discount;
    StatCashDrawer stat;
    stat.openingDate = DateTime::local(2025, 3, 4, 9, 0);
    stat.salesNetTotal = -10;
    stat.salesDiscount = 10;
    // The controls are made from figures filled in by hand, without any document in the store. Net
    // -10 and discount 10 make a gross of 0, so the discount and gross rows are left out.
    const GenControls controls = UiGenCashDrawer::summaryControls(true, stat);
    EXPECT_FALSE(rowAmount(controls, TS::l("781^GROSS TOTAL")));
}

// The drawer is opened first, because the buttons for cash in and out and for closing belong to
// the summary of an open drawer.
TEST_F(CashDrawerTest, AButtonOpensItsFormAndTheSummaryClosesAfterIt) {
    operation("FC", 150, DateTime::local(2025, 3, 4, 9, 0));
    const GenControls controls = summary();
    for (const std::string& form : {GenListForms::cashOperationInOut, GenListForms::cashOperationClose}) {
        SCOPED_TRACE(form);
        // A button's field name is "btn" followed by the table name of the form it opens.
        GenControlPtr button = Field::getControl(controls, "btn" + form);
        ASSERT_TRUE(button);
        // Emptied for each pass, so the single push checked below is that of this button.
        host.pushes.clear();
        // The answer is set before the button runs: the opened form closes with an id, 7 here, as
        // after a save. The summary then closes too, since its figures are those from before the
        // operation.
        host.answerPush(std::int64_t{7});
        EXPECT_EQ(answerOf(button->validate(controls, host.ref())), "{CMD:CLOSE_FORM}");
        ASSERT_EQ(host.pushes.size(), 1u);
        EXPECT_EQ(host.pushes[0].name, "/gen_form");
        const auto* args = std::get_if<GenFormArguments>(&host.pushes[0].arguments);
        ASSERT_TRUE(args);
        EXPECT_EQ(args->tableName, form);
        // An id of 0 opens the form for a new operation.
        EXPECT_EQ(args->objectId, 0);
        EXPECT_EQ(args->parentTableName, GenListForms::cashDrawer);
        EXPECT_EQ(args->title, button->label);
    }
}

}  // namespace ui_gen_cash_drawer_test
}  // namespace neska
