/*
 * Adds the money part of the preview: a table of totals and, below it, a table of payments with an
 * edit button where the user may change them. addTotals serves ordinary documents and calls
 * addPayments itself, while a document with a posOperation reaches addPayments directly. The edit
 * button opens the payment form and then asks for a refresh, since the amounts already drawn are
 * not updated in place.
 */
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/services/can.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kTotalsEditBlue = 0xFF1967D2;

std::string totalsAmount(double value) { return NumericTools::formatFixed(value, 2); }

// Moves the pointers over, so from must not be used afterwards.
void totalsAppend(GenControls& into, GenControls&& from) {
    for (GenControlPtr& c : from) into.push_back(std::move(c));
}

// The refresh command is returned however the form was closed, because its result is not examined.
Task<std::string> totalsEditPayment(std::int64_t docId, PageRef context) {
    co_await UiGenDoc::openForm(context, GenListForms::posPayment, TS::l("803^Payment"), docId);
    co_return std::string("{CMD:REFRESH}");
}

}  // namespace

// If the total quantity cannot be read, the error replaces both the totals and the payments.
void UiGenDocPreview::addTotals(GenControls& controls, const Doc& doc) {
    Result<double> qty = DocLDAO::getTotalQty(doc);
    if (!qty.ok()) {
        LogService::error("UiGenDocPreview.addTotals: the total quantity of " + UiGenDoc::logIds(doc) +
                          " could not be read: " + qty.error());
        totalsAppend(controls, UiTools::genFormError(qty.error()));
        return;
    }
    UiTools::Rows table{{TS::l("3024^Totals"), TS::l("3025^Values")}};
    table.push_back({TS::l("872^Total quantity"), totalsAmount(qty.value())});
    table.push_back({TS::l("873^Total VAT excluded"), totalsAmount(DocLDAO::getTotalBaseAmount(doc))});
    table.push_back({TS::l("874^Total VAT"), totalsAmount(DocLDAO::getTotalVatAmount(doc))});
    // The label tells whether the document is settled. With 121 to pay and 121 paid, this is a
    // single "Total paid" row. With 21 paid it reads "Total to pay" 121.00, and the branch below
    // adds 21.00 paid and a balance of 100.00.
    table.push_back({TS::l(doc.amountPaid != doc.amountToPay ? "876^Total to pay" : "875^Total paid"),
                     totalsAmount(doc.amountToPay)});
    // For a "CO" document the deposit takes the place of the paid amount: 200 to pay with a
    // deposit of 50 leaves a balance of 150.00, and amountPaid gets no row.
    if (doc.journalType == "CO" && doc.depositTotal != 0) {
        table.push_back({TS::l("877^Deposit paid"), totalsAmount(doc.depositTotal)});
        table.push_back({TS::l("796^Balance"), totalsAmount(doc.amountToPay - doc.depositTotal)});
    } else if (doc.amountPaid != 0 && doc.amountPaid != doc.amountToPay) {
        table.push_back({TS::l("875^Total paid"), totalsAmount(doc.amountPaid)});
        table.push_back({TS::l("796^Balance"), totalsAmount(doc.amountToPay - doc.amountPaid)});
    }
    // Collected in a separate list first, so an exception in addPayments leaves no half of this
    // block in controls.
    GenControls block = UiTools::arrayToNeskaSheet(table, {.countTitle = 1, .isLeftAligned = {true, false}});
    addPayments(block, doc);
    totalsAppend(controls, std::move(block));
}

void UiGenDocPreview::addPayments(GenControls& controls, const Doc& doc) {
    const bool isClosing = doc.posOperation == "CL";
    // A closing ("CL") gets its table even without payments. Other operations get none, and an
    // ordinary document needs both a paid amount and at least one payment.
    if (!isClosing) {
        if (!doc.posOperation.empty()) return;
        if (doc.amountPaid == 0 || doc.docPayments().empty()) return;
    }
    UiTools::Rows table{{TS::l("880^Mode"), TS::l(isClosing ? "878^Expected" : "3026^Com"),
                         TS::l(isClosing ? "879^Closing" : "273^Paid")}};
    LookupCodeLDAO modes("PAYMODE");
    for (const DocPayment& p : doc.docPayments()) {
        const std::string& comment = p.comment;
        // A payment of 0 with a comment is kept: in a closing the comment fills the Expected
        // column, so 50 expected and 0 counted must remain visible.
        if (comment.empty() && p.amount == 0) continue;
        Result<std::string> mode = modes.getAlpha(p.paymentModeCode, 1);
        if (!mode.ok())
            LogService::error("UiGenDocPreview.addPayments: the mode of a payment of " + UiGenDoc::logIds(doc) +
                              " could not be read: " + mode.error());
        table.push_back({mode.ok() ? mode.value() : p.paymentModeCode, isClosing ? comment : std::string(),
                         totalsAmount(p.amount)});
    }
    Field::beginRow(controls);
    totalsAppend(controls, UiTools::arrayToNeskaSheet(table, {.countTitle = 1, .isLeftAligned = {true, true, false}}));
    if (Can::docModifyPayment(doc)) {
        // back() is the table just appended, so this has to run before the icon is added. Its 87
        // and the 13 given to the icon make 100.
        controls.back()->widthPercentage = 87;
        GenControlPtr edit = GenControl::iconFunction(
            GenIcon{"edit", kTotalsEditBlue},
            [docId = doc.id](GenControls, PageRef context) { return totalsEditPayment(docId, std::move(context)); },
            "editPayment", 13);
        edit->textStyle = TextStyle{.fontSize = 24};
        controls.push_back(std::move(edit));
    }
    Field::finishRow(controls, {.label = "btnPayments", .resizeWidthPc = false});
}

}  // namespace neska
