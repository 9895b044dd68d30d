#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/barcode.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The barcodes of items, and the numbering of the barcodes the program makes itself: plain
// numbers or EAN-13 codes taken from the range of the item settings.
//
// Numbering problems are logged and answered by 0, (0, 0), none or a shorter list: the caller
// prints nothing rather than a wrong label.
class BarcodeLDAO {
public:
    static constexpr int64_t kTypeFree = 1;
    static constexpr int64_t kTypeEan13 = 2;

    // A new unsaved barcode with a fresh, checked sysUId and barcodeId.
    static Result<Barcode> create();

    static Result<std::optional<Barcode>> get(int64_t id);
    static Result<std::optional<Barcode>> getByBarcodeIdSync(const std::string& barcodeId);
    static Result<std::optional<Barcode>> getByExternalIdSync(int64_t externalIntId);
    // By server id (unless held under another sysUId, logged), else by barcodeId.
    static Result<std::optional<Barcode>> getLocalObject(const Barcode& imported);

    // The number set from the text, then stored.
    [[nodiscard]] static std::string justSaveSync(Barcode& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Barcode>& records);
    // Stamped and stored; the export flag stays as the caller set it. No checks.
    [[nodiscard]] static std::string save(Barcode& record);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Barcode>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By item, colour and size (count 0: all).
    static Result<std::vector<Barcode>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // --- Numbering ---

    // Trims the text and sets number: 0 when empty, its value when it is up to 18 digits, else 1.
    static void setBarcodeNumber(Barcode& record);
    // The 12 digits with their check digit appended; "" (logged) for any other length.
    static std::string addCheckEAN13(const std::string& text);
    // The number after last in the numbering type read last; 0 (logged) when there is none.
    static int64_t getNextBarcodeNumber(int64_t last);
    // (last number given out, last number allowed) of the configured range; (0, 0) when no
    // number can be given (logged).
    static std::pair<int64_t, int64_t> getLastBarcodeNumber();
    // Forgets the numbering type read last: it belongs to the folder it was read from.
    static void clearCache();
    // The highest number of a barcode within [from, to], deleted ones included (a number is never
    // given twice); none when the range is unused.
    static Result<std::optional<int64_t>> getLastUsedNumber(int64_t from, int64_t to);
    [[nodiscard]] static std::string isBarcodeValid(int64_t number, int64_t type, const std::string& label);
    [[nodiscard]] static std::string areBarcodesFromToValid(int64_t from, int64_t to);
    [[nodiscard]] static std::string checkItemSettings();

    // The item's barcode for the colour and size, made with the next free number when it has
    // none. sizeIndex is 0-based, -1 without size. None when no number could be given (logged).
    static std::optional<Barcode> getOrCreateBarcode(const std::string& itemId, const std::string& colorId,
                                                     const std::string& size, int64_t sizeIndex, int64_t last,
                                                     int64_t max);

    // --- Lookups (live barcodes only) ---

    static Result<std::optional<Barcode>> getByItemColorSize(const std::string& itemId, const std::string& colorId,
                                                             const std::string& size);
    static Result<std::vector<Barcode>> getByItemIdColorIdSizeSync(const std::string& itemId,
                                                                   const std::string& colorId, const std::string& size);
    // Every live barcode of the item in the store's order, for grouping by colour and size.
    static Result<std::vector<Barcode>> getByItemIdSync(const std::string& itemId);
    static Result<std::optional<Barcode>> getFirstByBarcodeSync(const std::string& barcode);
    static Result<std::vector<Barcode>> getListByBarcodeSync(const std::string& barcode);
    // The live barcode with the lowest text after the given one (byte order, ties by local id).
    static Result<std::optional<Barcode>> getFirstAfterSync(const std::string& text);
    // By colour, size position, size and quantity.
    static Result<std::vector<Barcode>> getList(const std::string& itemId);
    // Header row then one row per barcode: colour, size (when the item has them), barcode, qty.
    static Result<std::vector<std::vector<std::string>>> getItemBarcodes(const Item& item);

    // --- Labels ---

private:
    // One element per label of one document row, and the highest number reached.
    static std::pair<std::vector<Barcode>, int64_t> _getBarcodeItemQtys(const std::string& itemId,
                                                                        const std::string& colorId,
                                                                        const std::vector<double>& qtys, int64_t last,
                                                                        int64_t max, double qty);
public:
    // The labels of the document's rows, in order; then, in a cloud folder, an export run.
    static std::vector<Barcode> createBarcodesDoc(const Doc& doc);
    // count labels in memory for a trial print, running through sizes then colours.
    static std::vector<Barcode> createBarcodesTest(const Item& item, int64_t count);
};

}  // namespace neska
