/*
 * Builds the card that shows one document row in three columns: quantity, item texts and amounts.
 * The public entry takes the caller's document or reads the row's own, then hands both to the
 * builder, which asks the document's journal whether amounts include VAT. Failures end as an error
 * card, except a journal that cannot be read, which only switches the card to amounts without VAT.
 * No state is kept between calls.
 */
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field_row.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kBlack = 0xFF000000;
constexpr ArgbColor kGrey = 0xFF898989;
// Lets the code below raise an error card without a screen instance.
GenCardPtr errorCard(const std::string& message) { return GenListForm::getErrorCard(message); }

// A document without a journal, or whose journal cannot be read, shows its prices VAT excluded.
bool isVatIncluded(const Doc& doc) {
    try {
        const std::shared_ptr<const Journal> journal = doc.journal();
        // A missing journal gives false here without a log line; only an exception is logged.
        return journal && journal->isVatIncluded;
    } catch (const std::exception& e) {
        LogService::error("UiGenDocRowCard.getGenCard: journal of doc id " + std::to_string(doc.id) + ": " + e.what());
    }
    return false;
}

GenCardPtr cardOf(const DocRow& row, const Doc& doc) {
    const bool vatIncluded = isVatIncluded(doc);
    const std::string symbol = CurrencyLDAO::symbol(doc.currencyCode);
    const TextStyle bold{.fontWeight = 700};
    const TextStyle greySmall{.color = kGrey, .fontSize = 12};

    GenControls qty = {GenControl::text(NumericTools::removeZeroDecimals(row.qty, FieldRow::qtyDecimals()),
                                        {.textStyle = bold})};

    // Line breaks separate the name, the price and the comment. A price of 12.5 with a discount of
    // 10 fills the second line with the price in two decimals, the symbol, then the discount after
    // a minus sign. A zero discount and an empty comment leave no trace.
    std::string details = row.name + "\n" + NumericTools::formatFixed(row.unitPrice, 2) + symbol;
    if (row.discountPc != 0) details += " -" + NumericTools::formatFixed(row.discountPc, 2) + "%";
    if (row.comment && !row.comment->empty()) details += "\n" + *row.comment;
    GenControls texts = {
        GenControl::text(row.itemId + " " + row.size + " " + row.colorId,
                         {.textStyle = TextStyle{.color = kBlack, .fontSize = 14, .fontWeight = 700}}),
        GenControl::text(std::move(details), {.textStyle = greySmall}),
    };

    // The amount and the incl. or excl. wording below follow the same flag, so they have to change
    // together.
    const double amount = vatIncluded ? row.amountVatIncluded : row.amount;
    // At a zero rate the percentage would say nothing, so the VAT code is shown in its place.
    const std::string vat =
        row.vatPc != 0
            ? TS::lArgs("2899^{0}% {1}", {NumericTools::removeZeroDecimals(row.vatPc),
                                          vatIncluded ? TS::l("2900^incl.") : TS::l("2901^excl.")})
            : TS::lArgs("2898^Vat: {0}", {row.vatCode});
    GenControls amounts = {
        GenControl::text(NumericTools::removeZeroDecimals(amount) + " " + symbol,
                         {.textAlign = GenTextAlign::right, .textStyle = bold}),
        GenControl::text(vat, {.textAlign = GenTextAlign::right, .textStyle = greySmall}),
    };

    std::vector<GenCardColumn> columns;
    // The outer columns have fixed widths and the texts take a variable one; the amounts column
    // shrinks from 130 to 100 on a narrow screen.
    columns.push_back(GenCardColumn::fixedWidth(std::move(qty), 60));
    columns.push_back(GenCardColumn::variableWidth(std::move(texts), 100));
    columns.push_back(GenCardColumn::fixedWidth(std::move(amounts), isNarrowScreen() ? 100 : 130));
    // The card carries the row's id and takes its index from rowOrder, not from its position in
    // the page that was read.
    return GenCard::make(std::move(columns), row.id, {.index = static_cast<int>(row.rowOrder)});
}

}  // namespace

// A caller that has the document should pass it, as null costs a store read for each card. A
// failed read, a missing document and an exception each give an error card, so one bad row does
// not stop the rest of a list.
GenCardPtr UiGenDocRowCard::getGenCard(const DocRow& row, const Doc* doc) {
    try {
        if (doc) return cardOf(row, *doc);
        Result<std::optional<Doc>> own = DocLDAO::getSync(row.doc_id);
        if (!own.ok()) return errorCard(own.error());
        if (!own.value())
            return errorCard("UiGenDocRowCard.getGenCard: doc id " + std::to_string(row.doc_id) + " not found");
        return cardOf(row, *own.value());
    } catch (const std::exception& e) {
        LogService::error("UiGenDocRowCard.getGenCard(row id " + std::to_string(row.id) + "): " + e.what());
        return errorCard(e.what());
    }
}

}  // namespace neska
