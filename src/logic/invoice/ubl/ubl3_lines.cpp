/*
 * Turns a document's rows and VAT totals into the VAT breakdown, the monetary totals and the line
 * elements of a UBL invoice or credit note. _getTaxSubTotals comes first: it loads rows_ and
 * returns the breakdown, which the total writers expect in taxSubTotals_. _prepareLines then turns
 * rows_ into lines_ and discountLine_, with amounts rounded and corrected, and the XML methods
 * only format what these members hold. The lines keep pointers into rows_ and discountRow_, so
 * neither may change until the lines are written. Failed look-ups travel as exceptions inside the
 * class, and _getTaxSubTotals turns them back into a failed Result.
 */
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/ubl3.h"
#include "model/om_api/journal.h"
#include "model/om_client/vat.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"

namespace neska {

namespace {

// Unwraps a Result or throws its error text, so that nested helpers need no error checks of their
// own. A caller outside a try block lets the exception through.
template <class T>
T takeLine(Result<T> result) {
    if (!result.ok()) throw std::runtime_error(result.error());
    return std::move(result).value();
}

// The amount alone decides: a percentage without a positive amount counts as no discount, and a
// missing amount is read as 0.
bool hasEarlyPaymentDiscount(const Doc& doc) { return doc.earlyPaymentDiscountAmount.value_or(0.0) > 0.0; }

// Gives an empty text for every category not listed, such as a normally taxed one.
std::string exemptionReason(const std::string& category) {
    if (category == "E") return "Exempted";
    if (category == "AE") return "Reverse charge";
    if (category == "K") return "Intra-community supply";
    if (category == "G") return "Export outside the EU";
    if (category == "O") return "Not subject to VAT";
    return "";
}

// The row's amount as its line states it: less the early-payment discount, except for rows that
// carry a discount of their own below 0 (the discount row itself).
double lineAmountOf(const Doc& doc, const DocRow& row) {
    // With a 2% discount, a row of 100.00 becomes 98.00. The 2.00 taken off returns as the
    // separate discount line, so the line total still comes to 100.00.
    if (hasEarlyPaymentDiscount(doc) && row.discountPc >= 0.0)
        return NumericTools::round2(row.amount * (1.0 - doc.earlyPaymentDiscountPc.value_or(0.0) / 100.0));
    return row.amount;
}

// A row is dropped only when it has no item, name, comment or amount; a row with just a comment is
// kept. The breakdown, the corrections and the lines share this test, so they agree on which rows
// count.
bool isWritten(const DocRow& row) {
    return !(row.itemId.empty() && row.name.empty() && row.comment.value_or("").empty() && row.amount == 0.0);
}

}  // namespace

// The breakdown passes qty 0 to make the row pass its filter for rows without VAT; _prepareLines
// takes the default 1, which gives the written line a quantity.
DocRow Ubl3::getDocRowPaymentDiscount(const Doc& doc, double qty) {
    DocRow row;
    row.qty = qty;
    row.amount = doc.earlyPaymentDiscountAmount.value_or(0.0);
    row.name = TS::l("1937^Early payment discount");
    row.vatCode.clear();
    row.vatPc = 0.0;
    // The negative percentage keeps lineAmountOf from reducing the discount itself. In _line it
    // also cancels against the document's percentage (-2 + 2 = 0), so this line gets no allowance.
    row.discountPc = -doc.earlyPaymentDiscountPc.value_or(0.0);
    return row;
}

// Tries three sources in turn: no code at all is exempt (E) without a look-up, then the category
// stored on the VAT record, then the known mapping for the code. A code that none of them resolves
// is an error, not a default category.
Result<std::string> Ubl3::_getPeppolVatID(const std::string& vatCode) {
    if (vatCode.empty()) return std::string("E");
    Result<std::optional<Vat>> vat = VatLDAO::get(vatCode);
    if (!vat.ok()) return failure(vat.error());
    if (!vat.value())
        return failure(TS::lArgs("2815^The VAT code '{0}' is not found in the VAT table", {DynValue(vatCode)}));
    if (!vat.value()->peppolVatCategory.empty()) return vat.value()->peppolVatCategory;
    const std::string known = VatLDAO::didazedu2Peppol(vatCode);
    if (!known.empty()) return known;
    return failure(TS::lArgs("2816^The VAT code '{0}' has no PEPPOL VAT ID", {DynValue(vatCode)}));
}

// Throws when the code can't be resolved, and nothing is cached then. _getTaxSubTotals asks for
// the category of each written row, so the later calls from _line find theirs in the cache.
std::string Ubl3::_category(const std::string& vatCode) {
    if (auto it = vatCategories_.find(vatCode); it != vatCategories_.end()) return it->second;
    std::string category = takeLine(_getPeppolVatID(vatCode));
    vatCategories_.emplace(vatCode, category);
    return category;
}

Result<Ubl3::TaxSubTotals> Ubl3::_getTaxSubTotals(const Doc& d) {
    try {
        struct Slot {
            double base;
            std::string code;
            double pc;
            double vat;
        };
        std::vector<Slot> vatSlots;
        // The total lists are parallel by index. Where one is shorter than the base list, the slot
        // gets an empty code or 0 instead of a read past its end.
        for (size_t i = 0; i < d.totalBaseAmounts.size(); ++i) {
            Slot s{d.totalBaseAmounts[i], i < d.totalVatCodes.size() ? d.totalVatCodes[i] : std::string(),
                   i < d.totalVatPcs.size() ? d.totalVatPcs[i] : 0.0,
                   i < d.totalVatAmounts.size() ? d.totalVatAmounts[i] : 0.0};
            if (s.base != 0.0) vatSlots.push_back(std::move(s));
        }
        // Only what a line shows, read without renumbering anything: the writer changes no record.
        rows_ = takeLine(DocRowLDAO::getLineFieldsOfDoc(d));
        bool hasEmptyCode = false;
        for (const Slot& s : vatSlots)
            if (s.code.empty()) hasEmptyCode = true;
        // A slot with an empty code already ends up in category E. Adding the sum of the rows as
        // well would count those amounts twice in the same entry.
        if (!hasEmptyCode) {
            // Every row without VAT (the early-payment discount too) together, at the amounts its
            // lines state, so that the exempt lines and their breakdown agree.
            std::vector<const DocRow*> candidates;
            for (const DocRow& row : rows_) candidates.push_back(&row);
            // This local row must outlive the loop over candidates, which holds its address.
            const DocRow discount = getDocRowPaymentDiscount(d, 0);
            if (hasEarlyPaymentDiscount(d)) candidates.push_back(&discount);
            bool any = false;
            double sum = 0.0;
            for (const DocRow* row : candidates) {
                if (row->qty == 0.0 && row->vatPc == 0.0 && row->itemId.empty() && row->vatCode.empty()) {
                    any = true;
                    // Rounded row by row before adding, as _line does; rounding only the sum could
                    // differ from the lines by a cent.
                    sum += roundAmount(lineAmountOf(d, *row));
                }
            }
            if (any) vatSlots.push_back({sum, "", 0.0, 0.0});
        }
        TaxSubTotals result;
        workingBases.clear();
        for (const Slot& s : vatSlots) {
            // One base per slot, taken before merging, so this list can be longer than the
            // breakdown.
            workingBases.push_back(s.base);
            const std::string category = _category(s.code);
            // Two VAT codes with the same category and rate share an entry: S at 21% gives the key
            // "S21.00" for both, and bases of 100.00 and 50.00 become one of 150.00. A linear
            // search over the vector keeps the order of first appearance.
            const std::string key = category + NumericTools::formatFixed(s.pc, 2);
            auto it = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == key; });
            if (it == result.end()) {
                TaxSubTotal sub;
                sub.taxableAmount = s.base;
                sub.taxAmount = s.vat;
                sub.categoryId = category;
                sub.percent = s.pc;
                result.emplace_back(key, sub);
            } else {
                it->second.taxableAmount += s.base;
                it->second.taxAmount += s.vat;
            }
        }
        // A rate whose lines are all free keeps its entry at base 0: every line names an entry.
        for (const DocRow& row : rows_) {
            if (!isWritten(row)) continue;
            const std::string category = _category(row.vatCode);
            const std::string key = category + NumericTools::formatFixed(row.vatPc, 2);
            if (std::any_of(result.begin(), result.end(), [&](const auto& e) { return e.first == key; })) continue;
            TaxSubTotal sub;
            sub.categoryId = category;
            sub.percent = row.vatPc;
            result.emplace_back(key, sub);
            workingBases.push_back(0.0);
        }
        return result;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

// Where prices include VAT, the document reckons the base of a rate from the rate's VAT-included
// sum, and each row its own amount from its own: the rows of a rate may then add up to a cent or
// two more or less than its base. The difference goes, one smallest unit a line, to the largest
// lines of that rate, so that the lines, the totals and the breakdown all state the document's
// base. A difference larger than the rows' rounding could give is left as it is.
std::map<const DocRow*, double> Ubl3::_vatIncludedCorrections() const {
    std::map<const DocRow*, double> corrections;
    std::shared_ptr<const Journal> journal = doc.journal();
    if (!journal || !journal->isVatIncluded) return corrections;
    // The smallest amount the currency can show: 0.01 with 2 decimals, 1 with none.
    const double unit = std::pow(10.0, -amountDecimals());
    for (size_t i = 0; i < doc.totalBaseAmounts.size(); ++i) {
        const std::string code = i < doc.totalVatCodes.size() ? doc.totalVatCodes[i] : std::string();
        const double pc = i < doc.totalVatPcs.size() ? doc.totalVatPcs[i] : 0.0;
        std::vector<const DocRow*> rows;
        double sum = 0.0;
        for (const DocRow& row : rows_) {
            if (!isWritten(row) || row.vatCode != code || row.vatPc != pc) continue;
            const double amount = roundAmount(lineAmountOf(doc, row));
            sum += amount;
            // Free rows stay out of the candidates, so a line of 0 never receives a stray cent.
            if (amount != 0.0) rows.push_back(&row);
        }
        // Three rows of 33.33 add up to 99.99; against a base of 100.00 that is 1 step, and the
        // first of the rows becomes 33.34. llround is needed because dividing by a binary 0.01 may
        // land just below a whole number.
        const auto steps = static_cast<int64_t>(std::llround(roundAmount(doc.totalBaseAmounts[i] - sum) / unit));
        // With more steps than rows, some line would have to move by more than one unit, so the
        // rate is left uncorrected.
        if (steps == 0 || static_cast<size_t>(std::llabs(steps)) > rows.size()) continue;
        // The stable sort keeps rows of equal size in document order, so the same document always
        // gets the same corrections.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const DocRow* a, const DocRow* b) { return std::fabs(a->amount) > std::fabs(b->amount); });
        for (int64_t n = 0; n < std::llabs(steps); ++n) corrections[rows[static_cast<size_t>(n)]] = steps > 0 ? unit : -unit;
    }
    return corrections;
}

void Ubl3::_prepareLines() {
    lines_.clear();
    discountLine_.reset();
    discountRow_.reset();
    const std::map<const DocRow*, double> corrections = _vatIncludedCorrections();
    for (const DocRow& row : rows_) {
        if (!isWritten(row)) continue;
        // Found by address: the map's keys point at the elements of rows_, so the loop must run
        // over references and not copies.
        const auto correction = corrections.find(&row);
        lines_.push_back(_line(row, correction == corrections.end() ? 0.0 : correction->second));
    }
    if (hasEarlyPaymentDiscount(doc)) {
        // Kept in a member because discountLine_ points at it until the line is written.
        discountRow_ = getDocRowPaymentDiscount(doc);
        discountLine_ = _line(*discountRow_);
    }
}

// Quantity x price / base quantity gives the line amount back (the receivers check it), and
// the gross price less the allowance gives the net price.
Ubl3::Line Ubl3::_line(const DocRow& row, double correction) {
    Line line;
    line.row = &row;
    const bool early = hasEarlyPaymentDiscount(doc);
    const double earlyPc = doc.earlyPaymentDiscountPc.value_or(0.0);
    // The second rounding removes the binary noise that adding the correction can leave.
    line.amount = roundAmount(roundAmount(lineAmountOf(doc, row)) + correction);
    line.category = _category(row.vatCode);
    // The price covers the whole quantity, not one piece. For 3 pieces at 10.00 in total, 3 x
    // 10.00 / 3 gives 10.00 exactly, where a unit price of 3.33 would give 9.99. The price is
    // never negative; the quantity carries the sign.
    line.price = std::fabs(line.amount);
    const double absQty = NumericTools::toDouble(std::fabs(row.qty), 6);
    if (absQty == 0.0) {
        // An amount without a quantity is written as one piece, or minus one for a negative
        // amount. With neither, the quantity stays 0 and no base quantity is set, which avoids a
        // base of 0.
        if (line.amount != 0.0) {
            line.quantity = line.amount < 0.0 ? -1.0 : 1.0;
            line.baseQuantity = 1.0;
        }
    } else {
        if (line.amount != 0.0)
            line.quantity = line.amount < 0.0 ? -absQty : absQty;
        else
            line.quantity = row.unitPrice < 0.0 ? -row.qty : row.qty;
        line.baseQuantity = absQty;
    }
    if (line.baseQuantity && line.amount != 0.0) {
        const double pc = row.discountPc + (early ? earlyPc : 0.0);
        // At 100% the division below would be by zero, and above it the sign would flip. A
        // negative percentage, a surcharge, gets no allowance either.
        if (pc > 0.0 && pc < 100.0) {
            const double gross = roundAmount(line.amount / (1.0 - pc / 100.0));
            const double difference = roundAmount(gross - line.amount);
            // A net 90.00 at 10% gives a gross of 100.00 and an allowance of 10.00. A difference
            // of a single cent is treated as rounding and not shown as a discount.
            if (std::fabs(difference) > 0.01 && std::fabs(gross) > std::fabs(line.amount)) {
                line.allowance = std::fabs(difference);
                line.grossAmount = std::fabs(gross);
            }
        }
    }
    return line;
}

void Ubl3::_taxTotal(pugi::xml_node root) {
    double taxSum = 0.0;
    // Sums the rounded amounts, as _legalMonetaryTotal does; both must reckon it alike or the tax
    // total and the tax-inclusive amount drift apart.
    for (const auto& [key, sub] : taxSubTotals_) taxSum += roundAmount(sub.taxAmount);
    pugi::xml_node total = _cacBegin(root, "TaxTotal");
    _cbcAmount(total, "TaxAmount", taxSum);
    for (const auto& [key, sub] : taxSubTotals_) {
        pugi::xml_node node = _cacBegin(total, "TaxSubtotal");
        _cbcAmount(node, "TaxableAmount", sub.taxableAmount);
        _cbcAmount(node, "TaxAmount", sub.taxAmount);
        pugi::xml_node category = _cacBegin(node, "TaxCategory");
        _cbcValue(category, "ID", sub.categoryId);
        // Category O lies outside VAT and therefore carries no rate; _invoiceLine follows the same
        // rule.
        if (sub.categoryId != "O") _cbcValue(category, "Percent", formatQuantity(sub.percent));
        _cbcValue(category, "TaxExemptionReason", exemptionReason(sub.categoryId));
        pugi::xml_node scheme = _cacBegin(category, "TaxScheme");
        _cbcValue(scheme, "ID", sub.taxScheme);
        _cacEnded(scheme);
        _cacEnded(category);
        _cacEnded(node);
    }
    _cacEnded(total);
}

// The totals are the sums of what is written, so that they agree with the lines and the
// breakdown to the cent even where the document's own totals were rounded otherwise.
void Ubl3::_legalMonetaryTotal(pugi::xml_node root) {
    double lineSum = 0.0;
    for (const Line& line : lines_) lineSum += line.amount;
    if (discountLine_) lineSum += discountLine_->amount;
    lineSum = roundAmount(lineSum);
    double taxSum = 0.0;
    for (const auto& [key, sub] : taxSubTotals_) taxSum += roundAmount(sub.taxAmount);
    const double taxInclusive = roundAmount(lineSum + roundAmount(taxSum));
    const double toPay = roundAmount(doc.amountToPay);
    const double paid = roundAmount(doc.amountPaid);
    // Whatever separates the document's amount to pay from the written totals goes here. With
    // lines of 100.00, VAT of 21.00, 121.02 to pay and 21.00 paid, the rounding is 0.02 and the
    // payable amount 100.02, which equals 121.00 - 21.00 + 0.02.
    const double rounding = roundAmount(toPay - taxInclusive);
    pugi::xml_node total = _cacBegin(root, "LegalMonetaryTotal");
    _cbcAmount(total, "LineExtensionAmount", lineSum);
    // Same as the line sum, because the early-payment discount is written as a line and not as a
    // document-level allowance or charge.
    _cbcAmount(total, "TaxExclusiveAmount", lineSum);
    _cbcAmount(total, "TaxInclusiveAmount", taxInclusive);
    _cbcAmount(total, "PrepaidAmount", paid);
    if (rounding != 0.0) _cbcAmount(total, "PayableRoundingAmount", rounding);
    _cbcAmount(total, "PayableAmount", roundAmount(toPay - paid));
    _cacEnded(total);
}

// The UBL schema fixes the sequence of child elements, so the order of the calls matters. Invoice
// and credit note differ only in the names of the line and quantity elements.
void Ubl3::_invoiceLine(pugi::xml_node root, const Line& line, int64_t lineNumber) {
    const DocRow& row = *line.row;
    const std::string comment = row.comment.value_or("");
    pugi::xml_node node = _cacBegin(root, isInvoice ? "InvoiceLine" : "CreditNoteLine");
    _cbcValue(node, "ID", std::to_string(lineNumber));
    _cbcValue(node, "Note", comment);
    _cbcValue(node, isInvoice ? "InvoicedQuantity" : "CreditedQuantity", formatQuantity(line.quantity),
              {{"unitCode", "NAR"}});
    _cbcAmount(node, "LineExtensionAmount", line.amount);
    pugi::xml_node item = _cacBegin(node, "Item");
    _cbcValue(item, "Description", comment);
    // The first of the name, the item code in lower case, the comment and the word that is not
    // empty; the others are not made.
    if (!row.name.empty()) _cbcValue(item, "Name", row.name);
    else if (!row.itemId.empty()) _cbcValue(item, "Name", StringTools::toLower(row.itemId));
    else if (!comment.empty()) _cbcValue(item, "Name", comment);
    else _cbcValue(item, "Name", TS::l("840^Description"));
    if (!row.itemId.empty()) {
        pugi::xml_node seller = _cacBegin(item, "SellersItemIdentification");
        _cbcValue(seller, "ID", row.itemId);
        _cacEnded(seller);
    }
    pugi::xml_node category = _cacBegin(item, "ClassifiedTaxCategory");
    _cbcValue(category, "ID", line.category);
    if (line.category != "O") _cbcValue(category, "Percent", formatQuantity(row.vatPc));
    pugi::xml_node scheme = _cacBegin(category, "TaxScheme");
    _cbcValue(scheme, "ID", "VAT");
    _cacEnded(scheme);
    _cacEnded(category);
    _cacEnded(item);
    pugi::xml_node price = _cacBegin(node, "Price");
    _cbcAmount(price, "PriceAmount", line.price);
    if (line.baseQuantity) _cbcValue(price, "BaseQuantity", formatQuantity(*line.baseQuantity), {{"unitCode", "NAR"}});
    // Both amounts refer to the whole base quantity, like the price: base amount less allowance
    // gives the price amount.
    if (line.allowance > 0.0) {
        pugi::xml_node allowance = _cacBegin(price, "AllowanceCharge");
        _cbcValue(allowance, "ChargeIndicator", "false");
        _cbcAmount(allowance, "Amount", line.allowance);
        _cbcAmount(allowance, "BaseAmount", line.grossAmount);
        _cacEnded(allowance);
    }
    _cacEnded(price);
    _cacEnded(node);
}

// Writes nothing without a discount, so the caller needs no check; _prepareLines must have run
// before.
void Ubl3::_invoiceLineForEarlyPaymentDiscount(pugi::xml_node root, int64_t lineNumber) {
    if (discountLine_) _invoiceLine(root, *discountLine_, lineNumber);
}

}  // namespace neska
