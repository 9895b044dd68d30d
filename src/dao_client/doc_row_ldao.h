#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao_sqlite/sql_filter.h"
#include "om_api/doc_row.h"
#include "om_api/item.h"
#include "tools/result.h"

namespace neska {

struct Doc;

// The document rows. Only the filtered page that the plug-ins read is here so far.
class DocRowLDAO {
public:
    // A page of the rows that the filter map selects (count 0: all). No sort keys given: newest
    // date first; an empty list: in storage order.
    static Result<std::vector<DocRow>> getListFilter(
        const SqlFilterMap& filters, int64_t count = 0, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);

    // The documents whose not-deleted rows hold the item's code, oldest first: up to three
    // "journal - number" joined by ", ", then ", ..." when there are more; "" when none.
    static Result<std::string> getDocUsingItem(const Item& item);
    // The stored, not-deleted rows of the document, in row order; none for a document never stored.
    static Result<std::vector<DocRow>> getListOfDoc(const Doc& doc);
    // The item codes of the open rows (not deleted, no status) of journals of those types,
    // each once; the empty code included when rows have none.
    static Result<std::vector<std::string>> getListItemIdInBackOrdersSync(const std::vector<std::string>& journalTypes);

    // Sizes the row's lists: the per-size ones to its item's size grid, the discounts and
    // analytics to their configured counts, and the single values kept in step with the sizes.
    // "" or why it could not (a missing item or grid is logged and leaves the row as it was).
    static std::string resizeSync(DocRow& row);

    // --- Prices and amounts (doc_row_amounts.cpp). Each changes the row object only; the
    // caller stores it. The text ones answer "" or the error of a read they needed. ---

    struct InitOptions {
        bool initDiscount = true;
        bool initPrice = true;
        bool initVat = true;
    };
    // Fills price, discount and VAT as asked (a missing VAT code always), then the amounts.
    static std::string rowComputePriceDiscountVatAmounts(const Doc& doc, const Item* item, DocRow& row,
                                                         const InitOptions& options);
    static std::string rowComputePriceDiscountVatAmounts(const Doc& doc, const Item* item, DocRow& row) {
        return rowComputePriceDiscountVatAmounts(doc, item, row, InitOptions{});
    }
    static std::string initializePrice(const Doc& doc, DocRow& row, const Item* item, double netPrice);
    static std::string initializeDiscount(const Doc& doc, DocRow& row, double criteriaDiscountPc);
    static std::string initializeVatCodePercentage(const Doc& doc, DocRow& row, const Item* item);
    static std::string updateAmount(const Doc& doc, DocRow& row, const Item* item);
    static void rowUpdateAmountNoSize(DocRow& row, int64_t sizeCount, bool isVatIncluded);
    static std::string rowUpdateAmountSize(const Doc& doc, DocRow& row, const Item& item, int64_t sizeCount,
                                           bool isVatIncluded);
    static void rowUpdateAmountSizePriceUnique(DocRow& row, int64_t sizeCount, bool isVatIncluded);
    static void rowUpdateAmountSizePricePerSize(DocRow& row, int64_t sizeCount, bool isVatIncluded);
    static void rowUpdateIndexOfSize(DocRow& row, int64_t sizeCount);
    static void rowUpdateAmount(DocRow& row, bool isVatIncluded);
    static double rowComputeAmount(double qty, double unitPrice, double discountPc);
};

}  // namespace neska
