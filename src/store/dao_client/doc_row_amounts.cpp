/*
 * Works out the price, discount, VAT and amounts of a document row from its journal, its item and
 * the discounts that apply. The order is fixed: price, discount and VAT are set first, because the
 * amounts are computed from all three. The amount step then splits by item: without sizes the
 * row's own quantity counts, with sizes the quantities per size do, at one price or at a price for
 * each. The journal decides whether prices include VAT, and so which of the two amounts is
 * computed first and which is derived from it.
 */
#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <memory>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/row_vat_hooks.h"
#include "store/dao_client/size_grid_ldao.h"

namespace neska {

namespace {

// The document's journal, or why there is none. The lookup may throw the store's error.
Result<std::shared_ptr<const Journal>> rowAmountsJournalOf(const Doc& doc, const char* operation) {
    // A missing journal is an error and not a default, because the callers take the type or the
    // VAT rule from it.
    try {
        std::shared_ptr<const Journal> journal = doc.journal();
        if (!journal)
            return failure(std::string("DocRowLDAO.") + operation + "(): the document has no journal ('" +
                           doc.journalId + "' not found)");
        return journal;
    } catch (const std::exception& e) {
        return failure(std::string("DocRowLDAO.") + operation + "(): " + e.what());
    }
}

// Order journals keep delivered quantities per size as well.
bool rowAmountsIsTypeOrder(std::string_view type) { return !type.empty() && type.back() == 'O'; }

// Lists shorter than the size count are padded so that the loops below never read past them.
void rowAmountsAtLeast(std::vector<double>& list, int64_t count) {
    // Only ever lengthens: [2, 1] with a count of 4 becomes [2, 1, 0, 0], while a longer list
    // keeps its extra values.
    if (count > 0 && list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count), 0.0);
}

// A price above a positive net price of the discount is brought down to it.
double rowAmountsCapped(double price, double netPrice, const std::string& what) {
    // A net price of zero or less means there is no ceiling. With a net price of 80, a price of
    // 100 becomes 80 and a price of 70 stays.
    if (netPrice <= 0.0 || price <= netPrice) return price;
    LogService::info(what + " (" + NumericTools::formatFixed(price, 2) + ") -> " + NumericTools::formatShortest(netPrice));
    return netPrice;
}

}  // namespace

// Sets the row up for the item as the options ask, then recomputes its amounts in every case. A
// missing journal is reported before the row is touched; a later error may leave the earlier steps
// applied.
std::string DocRowLDAO::rowComputePriceDiscountVatAmounts(const Doc& doc, const Item* item, DocRow& row,
                                                          const InitOptions& options) {
    if (Result<std::shared_ptr<const Journal>> journal = rowAmountsJournalOf(doc, "rowComputePriceDiscountVatAmounts");
        !journal.ok())
        return journal.error();
    row.itemId = item ? item->itemId : std::string();
    DiscountPrice discount;
    // One lookup serves both the price ceiling and the discount percentage, and is skipped when
    // neither is wanted.
    if (options.initPrice || options.initDiscount) {
        Result<DiscountPrice> found = DiscountLDAO::getDiscountPrice(doc, row, item);
        if (!found.ok()) return found.error();
        discount = found.value();
    }
    if (options.initPrice)
        if (std::string e = initializePrice(doc, row, item, discount.price); !e.empty()) return e;
    if (options.initDiscount)
        if (std::string e = initializeDiscount(doc, row, discount.discountPc); !e.empty()) return e;
    // An empty code is filled even when VAT was not asked for. updateAmount clears the code of a
    // row without quantity and amount, so such a row gets its VAT back here once it is filled in.
    if (row.vatCode.empty() || options.initVat)
        if (std::string e = initializeVatCodePercentage(doc, row, item); !e.empty()) return e;
    return updateAmount(doc, row, item);
}

// Sets the unit price and the price list by size, each held down to netPrice when that is
// positive. Without an item the unit price is kept and the list is filled with zeros.
std::string DocRowLDAO::initializePrice(const Doc& doc, DocRow& row, const Item* item, double netPrice) {
    Result<std::shared_ptr<const Journal>> journal = rowAmountsJournalOf(doc, "initializePrice");
    if (!journal.ok()) return journal.error();
    Result<int64_t> count = ItemLDAO::countSize(item);
    if (!count.ok()) return count.error();
    // A negative count is raised to 0 first, as the cast would turn it into an enormous size.
    const size_t n = static_cast<size_t>(std::max<int64_t>(count.value(), 0));

    // Every read first, so that a failed one leaves the row as it was.
    double unitPrice = row.unitPrice;
    std::vector<double> unitPrices(n, 0.0);
    if (item) {
        // indexOfSize counts from 1 with 0 for no single size, so the lookup receives a position
        // from 0, or -1 when there is none.
        Result<double> price = ItemPriceLDAO::getPrice(*item, journal.value().get(), row.indexOfSize - 1);
        if (!price.ok()) return price.error();
        unitPrice = rowAmountsCapped(price.value(), netPrice, "docRow.unitPrice");
        // Prices are looked up by size only when the item has a size grid and the folder uses
        // sizes; otherwise each position repeats the unit price.
        const bool perSize = !item->sizeGridId.empty() && FolderHooks::use("SIZE");
        for (size_t i = 0; i < n; ++i) {
            if (!perSize) {
                unitPrices[i] = unitPrice;
                continue;
            }
            Result<double> sized = ItemPriceLDAO::getPrice(*item, journal.value().get(), static_cast<int64_t>(i));
            if (!sized.ok()) return sized.error();
            // Each size is capped separately: with a net price of 80, prices of 70 and 100 become
            // 70 and 80.
            unitPrices[i] = rowAmountsCapped(sized.value(), netPrice, "docRow.unitPrice[" + std::to_string(i) + "]");
        }
    }
    row.unitPrice = unitPrice;
    row.unitPrices = std::move(unitPrices);
    // Quantities already entered are kept as far as the new length allows, and added positions
    // start at zero.
    if (row.qtys.size() != n) row.qtys.resize(n, 0.0);
    if (rowAmountsIsTypeOrder(journal.value()->type) && row.dlvs.size() != n) row.dlvs.resize(n, 0.0);
    return "";
}

std::string DocRowLDAO::initializeDiscount(const Doc& doc, DocRow& row, double criteriaDiscountPc) {
    double partyPc = 0.0;
    try {
        if (std::shared_ptr<const ThirdParty> party = doc.thirdParty()) partyPc = party->discountPc;
    } catch (const std::exception& e) {
        return std::string("DocRowLDAO.initializeDiscount(): ") + e.what();
    }
    // The better of the two discounts applies, they are not added: 5 and 10 give 10. Without a
    // third party its share is 0, so the result is never below zero in that case.
    row.discountPc = std::max(partyPc, criteriaDiscountPc);
    return "";
}

// Code and percentage are written only after both lookups succeed, so a failure cannot leave a new
// code beside an old percentage.
std::string DocRowLDAO::initializeVatCodePercentage(const Doc& doc, DocRow& row, const Item* item) {
    if (!RowVatHooks::defaultVatCodeOfDoc || !RowVatHooks::vatPercentage) return RowVatHooks::kNotInstalled;
    Result<std::string> code = RowVatHooks::defaultVatCodeOfDoc(doc, item);
    if (!code.ok()) return code.error();
    Result<double> pc = RowVatHooks::vatPercentage(code.value());
    if (!pc.ok()) return pc.error();
    row.vatCode = code.value();
    row.vatPc = pc.value();
    return "";
}

// Recomputes everything derived from the quantities, prices, discount and VAT already on the row,
// so it must run again after any of them changes.
std::string DocRowLDAO::updateAmount(const Doc& doc, DocRow& row, const Item* item) {
    Result<std::shared_ptr<const Journal>> journal = rowAmountsJournalOf(doc, "updateAmount");
    if (!journal.ok()) return journal.error();
    const bool isVatIncluded = journal.value()->isVatIncluded;
    Result<int64_t> count = ItemLDAO::countSize(item);
    if (!count.ok()) return count.error();
    const int64_t n = count.value();
    const size_t sizes = static_cast<size_t>(std::max<int64_t>(n, 0));

    // The caller's item is not ours to change: a copy is sized when its lists are off.
    std::optional<Item> sizedItem;
    if (item && (item->purchasePrices.size() != sizes || item->salePrices.size() != sizes ||
                 item->finalPrices.size() != sizes)) {
        sizedItem = *item;
        if (std::string e = ItemLDAO::resize(*sizedItem); !e.empty()) return e;
        // The copy is declared outside this block because item points into it until the method
        // ends.
        item = &*sizedItem;
    }
    // The row's lists must match the size count before the steps below index them.
    if (row.unitPrices.size() != sizes || row.qtys.size() != sizes || row.dlvs.size() != sizes)
        if (std::string e = resizeSync(row); !e.empty()) return e;

    // Cleared first because the path without sizes never sets it; the size text is then emptied at
    // the end instead of keeping an old one.
    row.indexOfSize = 0;
    row.amount = 0.0;
    row.amountVatIncluded = 0.0;
    if (!item || !ItemLDAO::isSize(*item)) {
        rowUpdateAmountNoSize(row, n, isVatIncluded);
    } else if (std::string e = rowUpdateAmountSize(doc, row, *item, n, isVatIncluded); !e.empty()) {
        return e;
    }
    if (row.indexOfSize != 0) {
        // Back from counting from 1 to a position from 0.
        Result<std::string> size = ItemLDAO::getSize(item, row.indexOfSize - 1);
        if (!size.ok()) return size.error();
        row.size = size.value();
    } else {
        row.size.clear();
    }
    // Nothing bought or sold: the row takes no VAT.
    if (row.amount == 0.0 && row.qty == 0.0) {
        // Both values must be zero: two free pieces at price 0 keep their VAT code, since the
        // quantity is 2.
        row.vatCode.clear();
        row.vatPc = 0.0;
    }
    return "";
}

// The row's own quantity and price lead here, and the lists follow them. With four sizes a
// quantity of 3 is stored as [3, 0, 0, 0], so old quantities by size cannot linger.
void DocRowLDAO::rowUpdateAmountNoSize(DocRow& row, int64_t sizeCount, bool isVatIncluded) {
    rowUpdateAmount(row, isVatIncluded);
    if (!FolderHooks::use("SIZE") || sizeCount <= 0) return;
    rowAmountsAtLeast(row.qtys, sizeCount);
    rowAmountsAtLeast(row.unitPrices, sizeCount);
    for (int64_t i = 1; i < sizeCount; ++i) {
        row.qtys[i] = 0.0;
        row.unitPrices[i] = 0.0;
    }
    row.qtys[0] = row.qty;
    row.unitPrices[0] = row.unitPrice;
}

// The kind of journal selects which flag of the size grid decides on prices by size: sale,
// purchase or, for other journals, production cost. When the grid is not found, one price applies
// to all sizes.
std::string DocRowLDAO::rowUpdateAmountSize(const Doc& doc, DocRow& row, const Item& item, int64_t sizeCount,
                                            bool isVatIncluded) {
    Result<std::shared_ptr<const Journal>> journal = rowAmountsJournalOf(doc, "rowUpdateAmountSize");
    if (!journal.ok()) return journal.error();
    Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
    if (!grid.ok()) return grid.error();
    bool pricePerSize = false;
    if (const std::optional<SizeGrid>& g = grid.value()) {
        const std::string& type = journal.value()->type;
        pricePerSize = JournalLDAO::isTypeCustomer(type)   ? g->isSalePricePerSize
                       : JournalLDAO::isTypeSupplier(type) ? g->isPurchasePricePerSize
                                                           : g->isProductionCostPerSize;
    }
    if (pricePerSize)
        rowUpdateAmountSizePricePerSize(row, sizeCount, isVatIncluded);
    else
        rowUpdateAmountSizePriceUnique(row, sizeCount, isVatIncluded);
    rowUpdateIndexOfSize(row, sizeCount);
    return "";
}

// Here the quantities by size lead and overwrite the row's quantity: [1, 2, 0] gives 3. The unit
// price goes the other way, from the row into each position of the list.
void DocRowLDAO::rowUpdateAmountSizePriceUnique(DocRow& row, int64_t sizeCount, bool isVatIncluded) {
    rowAmountsAtLeast(row.qtys, sizeCount);
    rowAmountsAtLeast(row.unitPrices, sizeCount);
    double qty = 0.0;
    for (int64_t i = 0; i < sizeCount; ++i) qty += row.qtys[i];
    row.qty = qty;
    for (double& price : row.unitPrices) price = row.unitPrice;
    rowUpdateAmount(row, isVatIncluded);
}

// Quantities of 2 and 1 at 10 and 13 are valued at 33, which gives a unit price of 11. With 10%
// discount, 21% VAT and prices without VAT the amounts are 29.70 and 35.94.
void DocRowLDAO::rowUpdateAmountSizePricePerSize(DocRow& row, int64_t sizeCount, bool isVatIncluded) {
    rowAmountsAtLeast(row.qtys, sizeCount);
    rowAmountsAtLeast(row.unitPrices, sizeCount);
    // Each size's line is rounded on its own, as it prints.
    double qty = 0.0;
    double valued = 0.0;
    double pricesSum = 0.0;
    int64_t pricesCount = 0;
    for (int64_t i = 0; i < sizeCount; ++i) {
        if (row.qtys[i] != 0.0) {
            qty += row.qtys[i];
            valued += NumericTools::round2(row.qtys[i] * row.unitPrices[i]);
        }
        if (row.unitPrices[i] != 0.0) {
            pricesSum += row.unitPrices[i];
            ++pricesCount;
        }
    }
    row.qty = qty;
    // The average is there to show a unit price; the amounts below use the valued sum. For 3
    // pieces worth 10 the average is 3.33, and multiplying back would give 9.99. Without a net
    // quantity the non-zero prices are averaged, so 10, 0 and 14 give 12.
    if (qty != 0.0)
        row.unitPrice = NumericTools::round2(valued / qty);
    else if (pricesCount > 0)
        row.unitPrice = NumericTools::round2(pricesSum / static_cast<double>(pricesCount));
    else
        row.unitPrice = 0.0;
    const double kept = 1.0 - row.discountPc / 100.0;
    const double vatRate = 1.0 + row.vatPc / 100.0;
    // The side the prices are expressed in is computed and rounded first, and the other is derived
    // from that rounded amount.
    if (isVatIncluded) {
        row.amountVatIncluded = NumericTools::round2(valued * kept);
        row.amount = NumericTools::round2(row.amountVatIncluded / vatRate);
    } else {
        row.amount = NumericTools::round2(valued * kept);
        row.amountVatIncluded = NumericTools::round2(row.amount * vatRate);
    }
}

// Holds the size only when exactly one has a quantity, counted from 1: [0, 4, 0] gives 2, while
// [1, 4, 0] and an all-zero list give 0.
void DocRowLDAO::rowUpdateIndexOfSize(DocRow& row, int64_t sizeCount) {
    const int64_t n = std::min<int64_t>(sizeCount, static_cast<int64_t>(row.qtys.size()));
    int64_t found = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (row.qtys[i] == 0.0) continue;
        if (found != 0) {
            // A second filled size settles the answer, so the rest need not be read.
            row.indexOfSize = 0;
            return;
        }
        found = i + 1;
    }
    row.indexOfSize = found;
}

// Two pieces at 10 with 10% discount come to 18. At 21% VAT the amounts are 14.88 and 18.00 when
// prices include VAT, and 18.00 and 21.78 when they do not.
void DocRowLDAO::rowUpdateAmount(DocRow& row, bool isVatIncluded) {
    const double gross = rowComputeAmount(row.qty, row.unitPrice, row.discountPc);
    const double vatRate = 1.0 + row.vatPc / 100.0;
    if (isVatIncluded) {
        row.amountVatIncluded = NumericTools::round2(gross);
        // Derived from the rounded amount, so that the two figures on the row agree with each
        // other.
        row.amount = NumericTools::round2(row.amountVatIncluded / vatRate);
    } else {
        row.amount = NumericTools::round2(gross);
        row.amountVatIncluded = NumericTools::round2(row.amount * vatRate);
    }
}

double DocRowLDAO::rowComputeAmount(double qty, double unitPrice, double discountPc) {
    // Only the final product is rounded: 3 pieces at 9.99 with 15% discount make 25.4745, so
    // 25.47. A negative quantity gives a negative amount.
    return NumericTools::round2(qty * unitPrice * (1.0 - discountPc / 100.0));
}

}  // namespace neska
