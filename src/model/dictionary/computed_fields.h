#pragma once

// Values that printouts, receipts and labels need but a document or a document row does not
// store (month and year, totals, payments as text, agent and colour names, the row's printed
// description, quantities per size, the item's picture). They join the field maps of "Doc" and
// "DocRow" as computed fields (family "="): no column, no server name, a set that stores nothing,
// count 0 and no resize. Their labels (and the description of "image") are taken in the UI
// language when they are appended, that is when the table's initFields runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace neska {

class DicFieldMap;
struct Attachment;
struct Color;
struct Doc;
struct DocRow;
struct Item;
struct LookupCode;
struct SizeGrid;

// The local data access that the computed fields read (options and layout settings come from
// the settings store). Filled in once at start-up, before any worker starts; an empty function
// finds nothing. A lookup that throws is logged and the value is built as if nothing had been
// found: showing a document never fails on it.
struct ComputedFieldLookups {
    // Name shown for a payment mode code; "" when the mode has no name or is unknown.
    static inline std::function<std::string(const std::string& paymentModeCode)> paymentModeName;
    // Symbol of a currency ("€" for "EUR"); for the empty code that of the folder's base currency.
    static inline std::function<std::string(const std::string& currencyCode)> currencySymbol;
    // Id of the lookup table with that code, 0 when it does not exist.
    static inline std::function<int64_t(const std::string& tableCode)> lookupTableId;
    // The code of that lookup table, or null.
    static inline std::function<std::shared_ptr<const LookupCode>(int64_t tableId, const std::string& code)>
        lookupCode;
    // Sum of qty over the document's rows, rows whose item is kept out of total quantities excluded.
    static inline std::function<double(const Doc& doc)> totalQty;
    // Quantity decimals and name of the row's unit (the row's own, else its item's).
    static inline std::function<int(const DocRow& row)> rowQtyDecimals;
    static inline std::function<std::string(const DocRow& row)> rowUnitName;
    // The item, size grid and colour with those keys, or null.
    static inline std::function<std::shared_ptr<const Item>(const std::string& itemId)> itemById;
    static inline std::function<std::shared_ptr<const SizeGrid>(const std::string& sizeGridId)> sizeGridById;
    static inline std::function<std::shared_ptr<const Color>(const std::string& colorGridId,
                                                             const std::string& colorId)>
        colorById;
    // The item's picture attachment of that file name, or null.
    static inline std::function<std::shared_ptr<const Attachment>(const std::string& itemId,
                                                                  const std::string& fileName)>
        itemPicture;
};

// While one lives on this thread, the computed fields of document rows read each layout setting
// and the decimals and name of each unit (a row's own unit, or its item's) once, and reuse them
// for the following rows: around the filling of one printout, whose rows are read at one moment.
// A read that fails is not kept (the next row asks again). A batch opened inside another one
// keeps the outer one's values.
class ComputedFieldBatch {
public:
    ComputedFieldBatch();
    ~ComputedFieldBatch();
    ComputedFieldBatch(const ComputedFieldBatch&) = delete;
    ComputedFieldBatch& operator=(const ComputedFieldBatch&) = delete;

    // The outermost batch of this thread, or null.
    static ComputedFieldBatch* current();

    std::map<std::string, bool, std::less<>> layoutSettings;
    // By the row's unit code, or by its item id where the row has no unit code.
    std::map<std::pair<std::string, std::string>, int> unitDecimals;
    std::map<std::pair<std::string, std::string>, std::string> unitNames;

private:
    ComputedFieldBatch* outer_;
};

// Appends, in this order, the computed fields of documents: "month", "year", "payments", "€",
// "agentName", "totalQty", "totalBaseAmount", "totalVatAmount". For a map of "Doc" only.
void appendDocComputedFields(DicFieldMap& fields);

// Appends, in this order, the computed fields of document rows: "month", "year", "description",
// "qtyUnit", "qtysPerSize", "discount%", "colorName", "image". For a map of "DocRow" only; call it
// from the row dictionary's appendComputedFields.
void appendDocRowComputedFields(DicFieldMap& fields);

}  // namespace neska
