/*
 * Turns a scanned code into a row of a ticket, and changes a ticket's row by its position. A scan
 * is resolved to an item, with a colour, size or batch/serial number where the match gives one,
 * and ends in rowAdd, which raises a matching row by one or makes a new one. Adding and modifying
 * each run as one UnitOfWork: the row is written with its stock effect through posSaveRow, then
 * the ticket is saved. Both start from a copy of the ticket, which is put back when the work
 * fails, so the object and the database stay in step.
 */
#include "store/dao_client/doc_row_pos_ldao.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/deposit_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_row_pos_sdao.h"
#include "store/objectdb_dao/doc_row_pos_idao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// Pairs the SQLite and object database versions of the row search, which is why findExisting
// passes a generic lambda: the same call must compile against either one.
struct PosRowOps : TableLDAO<PosRowOps, DocRow, DocRowPosSDAO, DocRowPosIDAO> {
    static constexpr const char* kClassName = "DocRowPosLDAO";
};

std::string posNumber(double value) { return NumericTools::formatShortest(value); }

// The place of the size in the item's grid, -1 without the option or without a size: the same
// rule as a new row's, so that a scan finds the row the previous scan made.
int64_t posSizeIndex(const Item& item, const std::string& size) {
    if (!FolderHooks::use("SIZE") || size.empty()) return -1;
    // Counted from 0, while DocRow::indexOfSize counts from 1 with 0 for no size, so code that
    // fills or compares that field adds 1: the third size of a grid is 2 here and 3 in the row.
    return ItemLDAO::getSizeIndex(item, size);
}

// Answers "" or the reason the combination is refused. rowAdd asks before its transaction opens,
// modify asks inside it with the values the row would end up with.
std::string posCheck(const Item& item, const Doc& ticket, const std::string& batchSerialNumber,
                     const std::string& colorId, const std::string& size) {
    const std::shared_ptr<const Journal> journal = ticket.journal();
    // A ticket without a journal is checked against a default Journal, so the check still runs.
    return ItemLDAO::check(batchSerialNumber, colorId, item, journal ? *journal : Journal(), size);
}

// The row stored with its stock effect in the running transaction, dated and typed as the ticket.
std::string posSaveRow(DocRow& row, const Doc& ticket) {
    // The ticket must already have its id here. These fields are set before the check and the
    // write because the stock effect is worked out from the row as it is about to be stored.
    row.doc_id = ticket.id;
    row.date = ticket.date;
    row.journalType = ticket.journalType;
    // The ticket's save that follows gives every row the ticket's third party: the new row is
    // stored with it at once, so that the save finds every row in line and rewrites none of them.
    if (ticket.posOperation.empty()) row.thirdPartyId = ticket.thirdPartyId;
    // A refusal comes back as text, and the callers return it from their unit of work, so whatever
    // was written earlier in it is undone too.
    if (std::string message = DocRowLDAO::canSave(row); !message.empty()) return message;
    // Set by hand because the stamping asked for in the next call leaves isToSynchronize alone.
    row.isToSynchronize = SessionService::isDbCloud();
    return DocRowLDAO::justSaveWithStockSync(row, ticket, true);
}

}  // namespace

// --- Scanning ---

Result<int64_t> DocRowPosLDAO::addScanned(Doc& ticket, const std::string& code) {
    LogService::info("   rowAddScanned(newDoc, '" + code + "'):");
    // The scan's lookups (the barcode, the item, its prices and stock) read one snapshot, up to
    // the row's save, which ends it.
    const SqliteService::ReadScope reads;

    // The first match wins, in the order barcode, batch/serial number, item code. A code that
    // matches a barcode is settled there: when the barcode's item is unknown the answer is -1 and
    // the other two are not tried.
    Result<std::optional<Barcode>> barcode = BarcodeLDAO::getFirstByBarcodeSync(code);
    if (!barcode.ok()) return failure(barcode.error());
    if (barcode.value()) {
        LogService::info("    -> barcode '" + code + "' found");
        return addBarcode(ticket, *barcode.value());
    }

    Result<std::optional<BatchSerial>> batch = BatchSerialLDAO::getByBatchSerialNumberSync(code);
    if (!batch.ok()) return failure(batch.error());
    if (batch.value()) {
        const BatchSerial& found = *batch.value();
        LogService::info("    -> batchSerial '" + code + "' found");
        Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(found.itemId);
        if (!item.ok()) return failure(item.error());
        // A number whose item no longer resolves counts as nothing found (-1), not as an error;
        // failure is kept for look-ups that could not run and for additions that were refused or
        // failed.
        if (!item.value()) return int64_t{-1};
        // The batch record gives the colour but no size, so the size is passed empty.
        return rowAdd(*item.value(), ticket, found.colorId, "", found.batchSerialNumber);
    }

    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(code);
    if (!item.ok()) return failure(item.error());
    if (item.value()) {
        LogService::info("    -> ItemId '" + code + "' found");
        const Item& found = *item.value();
        // A bare item code cannot tell which colour, size or number is meant, so an item that
        // needs one of them is logged and ends as -1. An item that needs none is added directly.
        if (!ItemLDAO::isColor(found) && !ItemLDAO::isSize(found) && !ItemLDAO::isBatchSerial(found))
            return rowAdd(found, ticket);
        LogService::error("      -> the item needs or size or color or batch/serial number => not added");
    }
    LogService::info("    -> no barcode or batchSerial or itemId '" + code + "' found");
    return int64_t{-1};
}

// The barcode supplies item, colour and size. The batch/serial number stays empty, and the check
// in rowAdd decides whether the item can go without it.
Result<int64_t> DocRowPosLDAO::addBarcode(Doc& ticket, const Barcode& found) {
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(found.itemId);
    if (!item.ok()) return failure(item.error());
    if (!item.value()) {
        LogService::warning("      -> item '" + found.itemId + "' not found");
        return int64_t{-1};
    }
    LogService::info("      -> item '" + found.itemId + "' found");
    return rowAdd(*item.value(), ticket, found.colorId, found.size);
}

// --- Adding ---

Result<int64_t> DocRowPosLDAO::rowAdd(const Item& item, Doc& ticket, const std::string& colorId,
                                      const std::string& size, const std::string& batchSerialNumber) {
    LogService::info("   rowAdd(newDoc " + ticket.journalId + " " +
                     (ticket.timeCreation ? ticket.timeCreation->toIso8601() : std::string("null")) + " " +
                     std::to_string(ticket.id) + ", item '" + item.itemId + "', color '" + colorId + "', size '" +
                     size + "', batchSerial '" + batchSerialNumber + "')");
    // Checked before anything is written: a refused item leaves even a new ticket unstored.
    if (std::string message = posCheck(item, ticket, batchSerialNumber, colorId, size); !message.empty())
        return failure(message);

    // Serves twice: each run of the lambda starts from it, and it is restored when the work fails.
    // Without the reset, a repeated run would see the id given by a run that was rolled back and
    // skip storing the ticket.
    const Doc before = ticket;
    int64_t rowOrder = -1;
    std::string error = UnitOfWork::run([&]() -> std::string {
        ticket = before;  // run again after a lock: from the same start
        // A new ticket is stored before its first row, since the row needs the ticket's id. Its
        // date becomes the moment of this first addition, and the row then copies it.
        if (isNewRecordId(ticket.id) || ticket.isNew) {
            ticket.date = DateTime::now();
            if (std::string e = DocLDAO::save(ticket); !e.empty()) return e;
        }
        // Looked up inside the transaction, so the quantity raised below is the one stored at that
        // time, also when the work is run again.
        Result<std::optional<DocRow>> existing = findExisting(ticket, item, colorId, size, batchSerialNumber);
        if (!existing.ok()) return existing.error();
        const int64_t sizeIndex = posSizeIndex(item, size);

        DocRow row;
        if (!existing.value()) {
            Result<DocRow> made =
                DocRowLDAO::createWithItemSizeColorBatchSerial(ticket, item, colorId, size, batchSerialNumber);
            if (!made.ok()) return made.error();
            row = std::move(made).value();
            // This first pass fills price, discount and VAT for the new row; the amounts are
            // worked out again below, once the quantity is in place.
            if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(ticket, &item, row); !e.empty())
                return e;
            // An index of -1 or one beyond the list leaves the per-size quantities alone; the unit
            // then counts in qty only.
            if (sizeIndex >= 0 && static_cast<size_t>(sizeIndex) < row.qtys.size()) row.qtys[sizeIndex] = 1.0;
            row.qty = 1.0;
            LogService::info("    -> add new row " + std::to_string(row.rowOrder));
        } else {
            row = std::move(*existing.value());
            // The lists must have their full size before a slot is addressed, or the bound check
            // below would skip the size.
            if (std::string e = DocRowLDAO::resizeSync(row); !e.empty()) return e;
            // The slot and the total go up together so that they keep agreeing: with qtys 0, 2, 0
            // and qty 2, a scan of the second size gives 0, 3, 0 and qty 3.
            if (sizeIndex >= 0 && static_cast<size_t>(sizeIndex) < row.qtys.size()) row.qtys[sizeIndex] += 1.0;
            row.qty += 1.0;
            LogService::info("    -> increments qty on row " + std::to_string(row.rowOrder) + " = " +
                             posNumber(row.qty));
        }
        // With all three options off the row's own price and discount stay as they are, so
        // scanning an item again does not reset a price changed through modify. Amounts are
        // recomputed for the new quantity.
        if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(
                ticket, &item, row,
                DocRowLDAO::InitOptions{.initDiscount = false, .initPrice = false, .initVat = false});
            !e.empty())
            return e;
        // The stock follows the stored row: it moves only with a write that commits.
        if (std::string e = posSaveRow(row, ticket); !e.empty()) return e;

        // The ticket is saved after the row so that its totals take the row in.
        ticket.isEditing = true;
        if (std::string e = DocLDAO::save(ticket, false); !e.empty())
            return "ERROR: RowAdd() -> DocLDAO.save(newDoc) -> " + e;
        rowOrder = row.rowOrder;
        return "";
    });
    if (!error.empty()) {
        // The rollback covers the database only; the object is put back here, so a ticket that was
        // new is new again, without an id.
        ticket = before;
        LogService::error("DocRowPosLDAO.rowAdd: " + error);
        return failure(error);
    }
    LogService::info("    -> total " + ticket.toString() + " " + posNumber(ticket.amountToPay));
    return rowOrder;
}

// An empty answer tells rowAdd to make a new row. It comes from an item that takes a new row each
// time, a ticket not stored yet, or a search without a match.
Result<std::optional<DocRow>> DocRowPosLDAO::findExisting(const Doc& ticket, const Item& item,
                                                          const std::string& colorId, const std::string& size,
                                                          const std::string& batchSerialNumber) {
    using Found = std::optional<DocRow>;
    Result<bool> alwaysNew = modifyWhenAdding(ticket, item);
    if (!alwaysNew.ok()) return failure(alwaysNew.error());
    if (alwaysNew.value() || isNewRecordId(ticket.id)) return Found{};
    const int64_t sizeIndex = posSizeIndex(item, size);
    return PosRowOps::read("findExisting", [&](const auto& s) {
        // The + 1 turns the grid place into the row's indexOfSize: the first size is searched as
        // 1, no size as 0.
        return s.findExistingRow(ticket.id, item.itemId, colorId, size, sizeIndex + 1, batchSerialNumber);
    });
}

// True means that the item gets a new row at each addition instead of raising an existing one.
// That is the case for an item priced exactly 0 outside a POS sale journal; at 0.01 the units
// gather on one row. A ticket without a journal is judged by the price too.
Result<bool> DocRowPosLDAO::modifyWhenAdding(const Doc& ticket, const Item& item) {
    const std::shared_ptr<const Journal> journal = ticket.journal();
    if (journal && JournalLDAO::isPOSsale(*journal)) return false;
    Result<double> price = ItemPriceLDAO::getPrice(item, journal.get());
    if (!price.ok()) return failure(price.error());
    return price.value() == 0.0;
}

// --- Editing ---

std::string DocRowPosLDAO::modify(int64_t position, Doc& ticket, const RowChanges& changes) {
    LogService::info("   DocRowPosLDAO.modify(newDoc, index " + std::to_string(position) + ", name " +
                     changes.name.value_or("null") + ", unitPrice " +
                     (changes.unitPrice ? posNumber(*changes.unitPrice) : std::string("null")) + ", % " +
                     (changes.discountPc ? posNumber(*changes.discountPc) : std::string("null")) + ", qty " +
                     (changes.qty ? posNumber(*changes.qty) : std::string("null")) + "):");
    const Doc before = ticket;
    std::string error = UnitOfWork::run([&]() -> std::string {
        ticket = before;
        // getByIndex gives the row as stored, with its lists not sized, hence the resize that
        // follows.
        Result<DocRow> read = DocRowLDAO::getByIndex(ticket, position);
        if (!read.ok()) return read.error();
        DocRow row = std::move(read).value();
        if (std::string e = DocRowLDAO::resizeSync(row); !e.empty()) return e;

        // Stays empty for a row without an item code, which is allowed. A code that no longer
        // resolves stops the edit.
        std::optional<Item> item;
        if (!row.itemId.empty()) {
            Result<std::optional<Item>> found = ItemLDAO::getByItemIdSync(row.itemId);
            if (!found.ok()) return found.error();
            if (!found.value()) {
                const std::string text = "ERROR: ItemLDAO.getByItemIdSync('" + row.itemId + "') -> null";
                LogService::error(text);
                return text;
            }
            item = std::move(found).value();
        }
        // A change left unset keeps the row's value, while an empty string is a change like any
        // other. The merged values are checked together, so a new colour alone is still checked
        // with the stored size and number.
        const std::string name = changes.name.value_or(row.name);
        const double unitPrice = changes.unitPrice.value_or(row.unitPrice);
        const double discountPc = changes.discountPc.value_or(row.discountPc);
        const double qty = changes.qty.value_or(row.qty);
        const std::string colorId = changes.colorId.value_or(row.colorId);
        const std::string size = changes.size.value_or(row.size);
        const std::string batchSerialNumber = changes.batchSerialNumber.value_or(row.batchSerialNumber);
        if (item) {
            if (std::string message = posCheck(*item, ticket, batchSerialNumber, colorId, size); !message.empty())
                return message;
        }

        bool save = false;
        bool stock = false;
        bool order = false;
        // Notes what a change calls for. The flags add up: a later change that moves no stock does
        // not clear what an earlier one asked for.
        const auto mark = [&](const char* what, bool moveStock, bool updateOrder) {
            save = true;
            stock = stock || moveStock;
            order = order || updateOrder;
            LogService::info(std::string("      -> ") + what + " changed, save = true, recompute stock = " +
                             (moveStock ? "true" : "false") + ", update order = " + (order ? "true" : "false"));
        };
        if (name != row.name) {
            row.name = name;
            mark("name", false, false);
        }
        if (discountPc != row.discountPc) {
            // Both ends are accepted, 0 and 100. Only a changed discount is tested.
            if (discountPc < 0.0 || discountPc > 100.0)
                return TS::l("1382^Discount can't be negative or greater than 100");
            row.discountPc = discountPc;
            mark("%", false, false);
        }
        if (unitPrice != row.unitPrice) {
            row.unitPrice = unitPrice;
            // Uses the quantity and size the row still has here; when those change as well, the
            // lists are filled again below with the new ones.
            _addQtyPriceInSizes(row);
            mark("price", false, false);
        }
        // Quantity, colour, size and number are only marked here and copied further down, as they
        // apply just to a row with an item.
        if (qty != row.qty) mark("qty", true, true);
        if (colorId != row.colorId) mark("color", true, true);
        int64_t indexOfSize = row.indexOfSize;
        if (size != row.size) {
            // Without an item there is no grid to look in, so the old index is kept.
            if (item) indexOfSize = posSizeIndex(*item, size) + 1;
            mark("size", true, true);
        }
        // Another number moves stock but leaves the order's delivered quantity as it was, so no
        // recount is asked for.
        if (batchSerialNumber != row.batchSerialNumber) mark("batch/serial", true, false);

        // A row without an item keeps its quantity, colour, size and number; the stock
        // difference itself is moved by the write, from the stored row to this one.
        if (item && stock) {
            // Quantity and index must be in the row before the lists are filled, since
            // _addQtyPriceInSizes reads both.
            row.qty = qty;
            row.size = size;
            row.indexOfSize = indexOfSize;
            _addQtyPriceInSizes(row);
            row.colorId = colorId;
            row.batchSerialNumber = batchSerialNumber;
        }
        if (save) {
            // Only the amounts follow the edit; price and discount are taken as they now stand in
            // the row, so a price typed by hand is not replaced by the item's.
            if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(
                    ticket, item ? &*item : nullptr, row,
                    DocRowLDAO::InitOptions{.initDiscount = false, .initPrice = false, .initVat = false});
                !e.empty())
                return e;
            if (std::string e = posSaveRow(row, ticket); !e.empty()) return e;
            ticket.isEditing = true;
        }
        // docRowId2 is the key of the order row that this one delivers; an empty one leaves no
        // order to recount. The recount comes after the row is stored with its new values.
        if (order && !row.docRowId2.empty()) {
            if (std::string e = OrderLDAO::orderUpdateDlv(ticket, row); !e.empty()) return e;
            // The recount stored the delivery's new deposits: keep them through the save below.
            if (std::string e = DepositLDAO::refreshDeliveryDeposits(ticket); !e.empty()) return e;
        }
        // Runs even when nothing changed, and last, so that the totals include the edited row.
        return DocLDAO::save(ticket);
    });
    if (!error.empty()) {
        ticket = before;
        LogService::error("DocRowPosLDAO.modify: " + error);
        return error;
    }
    LogService::info("    -> total " + ticket.toString() + " " + posNumber(ticket.amountToPay));
    return "";
}

// Puts the row's whole quantity and its price in the slot of its size and zeroes the slots before
// it. With indexOfSize 3, qty 2 and unitPrice 10 the lists become 0, 0, 2 and 0, 0, 10. They end
// at that slot, and earlier per-size values are dropped.
void DocRowPosLDAO::_addQtyPriceInSizes(DocRow& row) {
    if (!FolderHooks::use("SIZE")) return;
    // A row without a size has index 0 and uses the first slot; the minimum of 1 also keeps p - 1
    // from wrapping around.
    const size_t p = static_cast<size_t>(std::max<int64_t>(row.indexOfSize, 1));
    row.qtys.assign(p, 0.0);
    row.qtys[p - 1] = row.qty;
    row.unitPrices.assign(p, 0.0);
    row.unitPrices[p - 1] = row.unitPrice;
}

}  // namespace neska
