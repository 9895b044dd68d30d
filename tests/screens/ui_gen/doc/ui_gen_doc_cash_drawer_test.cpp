/*
 * Takes cash drawer operations through the document form and back: a test stores a document of
 * journal POS with its payment lines, builds the form's controls from the document's id, edits or
 * validates them, saves, and compares what the store then holds. Controls are handles, so a value
 * written through one lookup is what a later validation or save sees. The screen keeps the opened
 * document in its doc member between calls, which is why a test that opens a second operation
 * resets it first. The stored lines carry signed amounts, while the form shows them unsigned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "doc_screen_fixture.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_doc.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_cash_drawer_test {

using doc_screen_fixture::DocShape;
using test::answerOf;
using test::must;

class CashDrawerFormTest : public doc_screen_fixture::DocScreenTest {
protected:
    // Payments are stored after the document because they attach to it. The result is read again
    // from the store, so callers work with the state that includes them.
    Doc operation(const std::string& code, std::vector<std::pair<std::string, double>> payments) {
        DocShape s;
        s.journalId = "POS";
        s.journalType = "CD";
        s.posOperation = code;
        Doc d = storeDoc(s);
        for (const auto& [mode, amount] : payments) storePayment(d, mode, amount, "");
        return stored(d.id);
    }
    // Leaves screen->doc alone. A caller that has already opened another operation resets it
    // before calling.
    GenControls build(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        r.context = host.ref();
        return answerOf(screen->genFormGetControls(r));
    }
    // Goes in as a press of the Save button. The answer equals the document's id on success, so
    // tests compare the two and print lastError when they differ.
    std::int64_t save(std::int64_t id, const GenControls& controls) {
        GenRequest r;
        r.objectId = id;
        r.controls = controls;
        r.fromSaveButton = true;
        r.context = host.ref();
        return answerOf(screen->genFormSave(r));
    }
    // Keeps the order in which the store lists the payments. A test with several lines sorts them
    // before comparing.
    static std::vector<std::pair<std::string, double>> linesOf(const Doc& d) {
        std::vector<std::pair<std::string, double>> out;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(d))) out.emplace_back(p.paymentModeCode, p.amount);
        return out;
    }
    // Hands the whole set of controls to the amount's own validation, because that validation may
    // write to others: on a closing it fills the counted cash. An empty answer means accepted with
    // nothing to redraw; otherwise it is a command or the refusal's text.
    std::string validateAmount(const GenControls& controls) {
        GenControlPtr amount = Field::getControl(controls, "amount");
        return answerOf(amount->validate(controls, host.ref()));
    }

    test::RecordingPageHost host;
};

// Both directions are stored under the code TB and differ by the sign of the cash line: 200 is
// shown as FB and -200 as TB, each with the amount 200. Saving has to turn the shown pair back
// into TB and the signed amount, or an untouched form would reverse the transfer.
TEST_F(CashDrawerFormTest, ATransferShowsItsDirectionUnsignedAndSavesBackAsItWas) {
    struct Case {
        double stored;
        std::string shown;
    };
    for (const Case& c : {Case{200, "FB"}, Case{-200, "TB"}}) {
        SCOPED_TRACE(c.stored);
        const Doc op = operation("TB", {{"CASH", c.stored}});
        // Lets the second turn open its own operation instead of the one held from the first.
        screen->doc.reset();
        const GenControls controls = build(op.id);
        // Tied to position: the heading is the second control of the form.
        EXPECT_EQ(controls.at(1)->label, "POS #" + std::to_string(op.id) + " - " + "04/03/25");
        EXPECT_EQ(Field::stringGet(controls, "posOperation"), c.shown);
        EXPECT_DOUBLE_EQ(Field::floatGet(controls, "amount"), 200);
        EXPECT_TRUE(Field::getControl(controls, "btnSave"));
        EXPECT_EQ(save(op.id, controls), op.id) << screen->lastError;
        const Doc back = stored(op.id);
        EXPECT_EQ(back.posOperation, "TB");
        EXPECT_EQ(linesOf(back), (std::vector<std::pair<std::string, double>>{{"CASH", c.stored}}));
    }
}

// An expense is stored negative and shown without its sign: -15.5 reads "15.50".
TEST_F(CashDrawerFormTest, AnExpenseOffersTheSixCashEntriesAndTheAmountRefusesAMinus) {
    const Doc op = operation("DD", {{"CASH", -15.5}});
    const GenControls controls = build(op.id);
    GenControlPtr type = Field::getControl(controls, "posOperation");
    ASSERT_TRUE(type && type->dropdownItems);
    EXPECT_EQ(type->dropdownItems->size(), 6u);
    EXPECT_FALSE(type->isReadOnly);
    EXPECT_EQ(type->label, TS::l("149^Type of cash in/out"));
    EXPECT_EQ(Field::stringGet(controls, "amount"), "15.50");
    EXPECT_EQ(Field::getControl(controls, "amount")->label, TS::l("150^Amount cash (UNSIGNED)"));
    EXPECT_EQ(Field::getControl(controls, "comment")->maxLength, 40);
    // No closing lines: nothing to copy into.
    EXPECT_EQ(validateAmount(controls), "");
    Field::getControl(controls, "amount")->value = GenValue(std::string("-3"));
    EXPECT_EQ(validateAmount(controls), TS::l(UiGenDoc::kNegativeAmount));
    // Removing from this copy leaves the original set whole, so the amount control can still be
    // fetched from it and validated against a set that lacks it.
    GenControls gone = controls;
    Field::removeControl(gone, "amount");
    GenControlPtr amount = Field::getControl(controls, "amount");
    EXPECT_EQ(answerOf(amount->validate(gone, host.ref())), "Control 'amount' not found");
}

// An opening has ten types in its list against six for an expense, but its type cannot be changed.
TEST_F(CashDrawerFormTest, AnOpeningShowsTheFullListReadOnlyAndADepositStaysADeposit) {
    const GenControls opening = build(operation("FC", {{"CASH", 100}}).id);
    GenControlPtr type = Field::getControl(opening, "posOperation");
    EXPECT_TRUE(type->isReadOnly);
    EXPECT_EQ(type->dropdownItems->size(), 10u);
    // Closing lines are named real#index.mode, so this looks for the first of them without fixing
    // the mode.
    EXPECT_FALSE(Field::getControl(opening, "real#0.", true));

    const Doc deposit = operation("AC", {{"CASH", 40}});
    screen->doc.reset();
    const GenControls controls = build(deposit.id);
    GenControlPtr depositType = Field::getControl(controls, "posOperation");
    EXPECT_EQ(Field::stringGet(controls, "posOperation"), "AC");
    // Must stop the test when the entry is missing, because at() on the next line would throw.
    ASSERT_TRUE(depositType->dropdownItems->count("AC"));
    EXPECT_EQ(depositType->dropdownItems->at("AC"), TS::l("2658^Cash deposit"));
    EXPECT_EQ(save(deposit.id, controls), deposit.id) << screen->lastError;
    EXPECT_EQ(stored(deposit.id).posOperation, "AC");
    EXPECT_EQ(linesOf(stored(deposit.id)), (std::vector<std::pair<std::string, double>>{{"CASH", 40}}));
}

TEST_F(CashDrawerFormTest, AClosingShowsOneLinePerModeAndKeepsALineOfAModeNoLongerOffered) {
    const Doc closing = operation("CL", {{"CARD", 120}, {"CASH", 480}, {"OLD", 7}});
    GenControls controls = build(closing.id);
    std::vector<std::string> real;
    for (const GenControlPtr& c : controls)
        if (c->fieldName.rfind("real#", 0) == 0) real.push_back(c->fieldName);
    // The index follows the modes on offer, not the stored lines: CHQ gets a line though nothing
    // was stored for it, and OLD, which is no longer offered, comes last so that its 7 is not lost
    // on saving.
    EXPECT_EQ(real, (std::vector<std::string>{"real#0.CASH", "real#1.CARD", "real#2.CHQ", "real#3.OLD"}));
    EXPECT_EQ(Field::getControl(controls, "computed#0.CASH")->label, "Cash");
    // Without a name to show, the line falls back to the mode's code.
    EXPECT_EQ(Field::getControl(controls, "computed#3.OLD")->label, "OLD");
    EXPECT_TRUE(Field::getControl(controls, "computed#1.CARD")->isReadOnly);
    // The counted cash is not typed here, since it is copied from the amount. The other modes stay
    // open for input.
    EXPECT_TRUE(Field::getControl(controls, "real#0.CASH")->isReadOnly);
    EXPECT_FALSE(Field::getControl(controls, "real#1.CARD")->isReadOnly);
    EXPECT_EQ(Field::stringGet(controls, "amount"), "480.00");
    // The counted cash follows the amount.
    Field::getControl(controls, "amount")->value = GenValue(std::string("500"));
    EXPECT_EQ(validateAmount(controls), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::stringGet(controls, "real#0.CASH"), "500");
    Field::getControl(controls, "real#2.CHQ")->value = GenValue(std::string("35"));
    EXPECT_EQ(save(closing.id, controls), closing.id) << screen->lastError;
    std::vector<std::pair<std::string, double>> lines = linesOf(stored(closing.id));
    // Pairs sort by mode code first, which makes the comparison independent of the order of
    // storage.
    std::sort(lines.begin(), lines.end());
    // CASH went from 480 to 500 through the amount, CHQ is a new line from the typed 35, and CARD
    // and OLD come back unchanged.
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, double>>{{"CARD", 120}, {"CASH", 500}, {"CHQ", 35}, {"OLD", 7}}));

    // A closing whose cash is 0 shows empty amounts.
    const Doc empty = operation("CL", {{"CASH", 0}});
    screen->doc.reset();
    controls = build(empty.id);
    EXPECT_EQ(Field::stringGet(controls, "amount"), "");
    EXPECT_EQ(Field::stringGet(controls, "real#0.CASH"), "");
    EXPECT_EQ(Field::stringGet(controls, "real#1.CARD"), "");
}

}  // namespace ui_gen_doc_cash_drawer_test
}  // namespace neska
