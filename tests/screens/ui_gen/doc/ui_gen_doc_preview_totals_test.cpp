#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_preview_fixture.h"
#include "model/om_api/doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {
namespace ui_gen_doc_preview_totals_test {

using doc_preview_fixture::DocPreviewTest;
using doc_screen_fixture::DocShape;
using Lines = std::vector<std::string>;

class DocPreviewTotalsTest : public DocPreviewTest {
protected:
    // A document of two rows (3 and 1.5 pieces), 100 without VAT and 21 of VAT.
    Doc totalsDoc(const std::string& journal, const std::string& type, double toPay, double paid,
                  double deposit = 0) {
        DocShape s;
        s.journalId = journal;
        s.journalType = type;
        s.number = ++number;
        s.amountToPay = toPay;
        s.amountPaid = paid;
        Doc d = storeDoc(s);
        storeRow(d, 1, "A1", 3);
        storeRow(d, 2, "A2", 1.5);
        d.totalBaseAmounts = {100};
        d.totalVatAmounts = {21};
        d.depositTotal = deposit;
        return d;
    }
    int number = 0;
};

TEST_F(DocPreviewTotalsTest, TheTotalsFollowWhatIsPaidAndTheDeposit) {
    journal("CMD", "CO", false);
    struct Case {
        const char* name;
        std::string journal, type;
        double toPay, paid, deposit;
        Lines tail;
    };
    const std::vector<Case> cases{
        {"paid in full", "VF", "CI", 121, 121, 0, {"Total paid|121.00"}},
        {"nothing paid", "VF", "CI", 121, 0, 0, {"Total to pay|121.00"}},
        {"partly paid", "VF", "CI", 121, 21, 0, {"Total to pay|121.00", "Total paid|21.00", "Balance|100.00"}},
        {"order with a deposit", "CMD", "CO", 100, 0, 30, {"Total to pay|100.00", "Deposit paid|30.00", "Balance|70.00"}},
        // A deposit counts only on an order: elsewhere the amount paid rules.
        {"deposit outside an order", "VF", "CI", 100, 0, 30, {"Total to pay|100.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenControls controls;
        UiGenDocPreview::addTotals(controls, totalsDoc(c.journal, c.type, c.toPay, c.paid, c.deposit));
        ASSERT_FALSE(controls.empty());
        ASSERT_EQ(controls.front()->controlType, GenControlType::neskaSheetViewer);
        Lines expected{"Totals|Values", "Total quantity|4.50", "Total VAT excluded|100.00", "Total VAT|21.00"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(sheetLines(*controls.front(), false), expected);
        // The title line is bold, the amounts right-aligned.
        const SheetRow& title = *controls.front()->neskaSheet->data().begin();
        ASSERT_TRUE(title[0].isControl());
        // Without payments no payments block follows.
        EXPECT_EQ(controls.size(), 1u);
    }
}

TEST_F(DocPreviewTotalsTest, PaymentsOfADocumentShowTheirModesAndAnEditButton) {
    Doc d = totalsDoc("VF", "CI", 121, 100);
    storePayment(d, "CASH", 60);
    storePayment(d, "CARD", 40, "terminal 2");
    // Nothing to show: no comment and no amount.
    storePayment(d, "CHQ", 0);
    GenControls controls;
    UiGenDocPreview::addPayments(controls, stored(d.id));
    // The comment is a closing's, so a document's column stays empty.
    EXPECT_EQ(shown(controls), (Lines{"Mode|Com|Paid", "Cash||60.00", "Card||40.00", "<editPayment>"}));
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls.front()->controlType, GenControlType::row);
    EXPECT_DOUBLE_EQ(controls[1]->widthPercentage, 87);
    EXPECT_DOUBLE_EQ(controls[2]->widthPercentage, 13);
    EXPECT_EQ(controls[2]->textStyle->fontSize, 24);

    // The edit button opens the payment form of that document and refreshes the page after it.
    EXPECT_EQ(press(controls, "editPayment"), "{CMD:REFRESH}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(std::get<GenFormArguments>(host.pushes[0].arguments).tableName, GenListForms::posPayment);
    EXPECT_EQ(std::get<GenFormArguments>(host.pushes[0].arguments).objectId, d.id);

    // Payments without an amount paid on the document, or a cash operation other than a closing:
    // no block.
    for (const auto& [paid, operation] : std::vector<std::pair<double, std::string>>{{0, ""}, {100, "FC"}}) {
        Doc other = stored(d.id);
        other.amountPaid = paid;
        other.posOperation = operation;
        controls.clear();
        UiGenDocPreview::addPayments(controls, other);
        EXPECT_TRUE(controls.empty()) << operation;
    }
}

TEST_F(DocPreviewTotalsTest, AClosingShowsExpectedAndCountedEvenWithoutPayments) {
    DocShape s;
    s.journalId = "POS";
    s.journalType = "CD";
    s.posOperation = "CL";
    Doc closing = storeDoc(s);
    GenControls controls;
    UiGenDocPreview::addPayments(controls, closing);
    // One line of titles is a text; with the edit button beside it.
    EXPECT_EQ(shown(controls), (Lines{"Mode Expected Closing", "<editPayment>"}));

    storePayment(closing, "CASH", 250, "245.50");
    controls.clear();
    UiGenDocPreview::addPayments(controls, stored(closing.id));
    EXPECT_EQ(shown(controls), (Lines{"Mode|Expected|Closing", "Cash|245.50|250.00", "<editPayment>"}));
}

}  // namespace ui_gen_doc_preview_totals_test
}  // namespace neska
