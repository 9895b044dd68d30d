#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/result.h"
#include "model/om_api/barcode.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"

namespace neska {

struct Doc;

// The rows of a point-of-sale ticket, one scan or one touch at a time. Each step writes the row
// with its stock effect and the ticket with its totals in ONE transaction: a refusal or a failure
// leaves the stock, the rows, the stored ticket and the ticket object as they were.
class DocRowPosLDAO {
public:
    // The values a row edit may change; one not given keeps the row's.
    struct RowChanges {
        std::optional<std::string> name = std::nullopt;
        std::optional<double> unitPrice = std::nullopt;
        std::optional<double> discountPc = std::nullopt;
        std::optional<double> qty = std::nullopt;
        std::optional<std::string> colorId = std::nullopt;
        std::optional<std::string> size = std::nullopt;
        std::optional<std::string> batchSerialNumber = std::nullopt;
    };

    // The scanned code as a barcode, else a batch or serial number, else an item id: the
    // rowOrder of the row added to or made, -1 when nothing was added, or the refusal of rowAdd.
    static Result<int64_t> addScanned(Doc& ticket, const std::string& code);
    // What addScanned does with a barcode it found: the row of the barcode's item, colour and size
    // (rowOrder), -1 when the item is not there. For a caller that found the barcode already.
    static Result<int64_t> addBarcode(Doc& ticket, const Barcode& found);
    // The item added to the ticket: 1 more on a matching row, else a new row of quantity 1,
    // priced. The rowOrder of that row, or why not (the item check, a store error).
    static Result<int64_t> rowAdd(const Item& item, Doc& ticket, const std::string& colorId = "",
                                  const std::string& size = "", const std::string& batchSerialNumber = "");
    // The row a scan of the item adds to, or none.
    static Result<std::optional<DocRow>> findExisting(const Doc& ticket, const Item& item, const std::string& colorId,
                                                      const std::string& size, const std::string& batchSerialNumber);
    // True when every scan of the item makes a new row: outside a point-of-sale sale journal, an
    // item without a price for the journal.
    static Result<bool> modifyWhenAdding(const Doc& ticket, const Item& item);
    // The row at that position (from 1) changed: "" or the refusal, nothing changed then.
    [[nodiscard]] static std::string modify(int64_t position, Doc& ticket, const RowChanges& changes);
    // The row's quantity and unit price alone in its size cell (with the option "SIZE" on).
    static void _addQtyPriceInSizes(DocRow& row);
};

}  // namespace neska
