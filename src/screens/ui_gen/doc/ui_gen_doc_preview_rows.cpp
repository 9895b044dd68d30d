/*
 * Shows the rows of a document as a grid whose columns depend on its content. addRows goes through
 * the rows twice: first to find which optional columns are needed, then to write one line per row,
 * followed by one line per size where a row stands for several sizes. RowsItemCache serves both
 * passes, so an item is read once per call however many rows name it. The cells of a line carry no
 * column name, so they must be added in the same order and under the same conditions as the
 * titles.
 */
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/sheet/neska_sheet.h"
#include "model/sheet/sheet_cell.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

// What the grid needs of a row's item, read once per item and call.
struct RowsItemSizes {
    bool exists = false;
    std::string sizeGridId;
    std::vector<std::string> sizes;
};

class RowsItemCache {
public:
    // A failed read is cached like a good one, so it is logged once and not repeated for later
    // rows of the same item. The returned reference stays valid while other items are added,
    // because a std::map does not move its elements.
    const RowsItemSizes& of(const std::string& itemId) {
        auto found = items_.find(itemId);
        if (found != items_.end()) return found->second;
        RowsItemSizes entry;
        Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemId);
        if (!item.ok()) {
            LogService::error("UiGenDocPreview: an item of the rows could not be read: " + item.error());
        } else if (item.value()) {
            entry.exists = true;
            entry.sizeGridId = item.value()->sizeGridId;
            Result<std::optional<std::vector<std::string>>> sizes = ItemLDAO::getSizesSync(*item.value());
            if (!sizes.ok()) LogService::error("UiGenDocPreview: the sizes of an item could not be read: " + sizes.error());
            else if (sizes.value()) entry.sizes = *sizes.value();
        }
        return items_.emplace(itemId, std::move(entry)).first->second;
    }

private:
    std::map<std::string, RowsItemSizes> items_;
};

// Tolerates lists shorter than the item's sizes: a missing place gives otherwise instead of
// reading past the end.
double rowsAt(const std::vector<double>& list, size_t i, double otherwise = 0) {
    return i < list.size() ? list[i] : otherwise;
}

// An empty size and "*" both mean that the row holds the quantity of the item as a whole, possibly
// divided over qtys.
bool rowsIsTotalSize(const std::string& size) { return size.empty() || size == "*"; }

// A quantity as typed, as a number so that the grid's exports can sum it: 2.5 stays 2.5 and 0.4
// stays 0.4 (rounding to whole pieces made them 3 and an empty cell); 0 is the empty cell.
SheetCell rowsQty(double qty) { return qty == 0 ? SheetCell() : SheetCell(qty); }

}  // namespace

// A failed read is shown in the panel, while a grid that cannot be created is logged and leaves
// the rows out. A document without rows adds nothing.
void UiGenDocPreview::addRows(GenControls& controls, const Doc& doc) {
    Result<std::vector<DocRow>> read = DocRowLDAO::getListOfDoc(doc);
    if (!read.ok()) {
        LogService::error("UiGenDocPreview: the rows of " + UiGenDoc::logIds(doc) + " could not be read: " + read.error());
        for (GenControlPtr& c : UiTools::genFormError(read.error())) controls.push_back(std::move(c));
        return;
    }
    const std::vector<DocRow>& rows = read.value();
    if (rows.empty()) return;
    const bool useSize = Use::get("SIZE");
    std::shared_ptr<const Journal> journal = doc.journal();
    const bool isOrder = journal && JournalLDAO::isTypeOrder(journal->type);

    RowsItemCache items;
    size_t sizeCount = 0;
    bool hasColor = false, hasBatch = false, hasDiscount = false;
    for (const DocRow& r : rows) {
        // Items are looked up here only with the SIZE option on. Without it sizeCount stays 0,
        // which removes the Size column and the size lines below.
        if (useSize && !r.itemId.empty()) sizeCount = std::max(sizeCount, items.of(r.itemId).sizes.size());
        hasColor = hasColor || !r.colorId.empty();
        hasBatch = hasBatch || !r.batchSerialNumber.empty();
        hasDiscount = hasDiscount || r.discountPc != 0;
    }
    const bool hasSize = sizeCount > 0;

    std::vector<std::string> titles{TS::l("285^Item")};
    std::vector<SheetColumnType> types{SheetColumnType::String};
    // Adds the title and the type together so that the two lists keep the same length and order.
    auto column = [&](bool shown, const char* title, SheetColumnType type) {
        if (!shown) return;
        titles.push_back(TS::l(title));
        types.push_back(type);
    };
    column(hasColor, "283^Color", SheetColumnType::String);
    column(hasBatch, "881^Batch/serial", SheetColumnType::String);
    column(hasSize, "470^Size", SheetColumnType::String);
    column(true, "504^Qty", SheetColumnType::Double);
    column(isOrder, "500^BO", SheetColumnType::String);
    column(true, "287^Unit price", SheetColumnType::String);
    column(hasDiscount, "%", SheetColumnType::String);
    column(true, "VAT", SheetColumnType::String);

    Result<NeskaSheet> made = NeskaSheet::create({.titles = std::move(titles), .types = std::move(types)});
    if (!made.ok()) {
        LogService::error("UiGenDocPreview: the rows grid could not be made: " + made.error());
        return;
    }
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    auto add = [&](SheetRow line) {
        // A sheet without key columns keeps every line in its place.
        if (std::string e = sheet->addData(std::move(line)); !e.empty())
            LogService::error("UiGenDocPreview: a line of the rows grid was refused: " + e);
    };
    const std::string totalText = TS::l("882^Total");
    for (const DocRow& r : rows) {
        // A free text row has no item, so its name takes the first cell.
        SheetRow line{SheetCell(r.itemId.empty() ? r.name : r.itemId)};
        if (hasColor) line.emplace_back(r.colorId);
        if (hasBatch) line.emplace_back(r.batchSerialNumber);
        if (hasSize) line.emplace_back(rowsIsTotalSize(r.size) ? totalText : r.size);
        line.emplace_back(rowsQty(r.qty));
        // The open quantity is ordered minus delivered: 10 ordered and 4 delivered gives 6. A row
        // with a status leaves this cell empty; its size lines still show theirs.
        if (isOrder) line.emplace_back(r.status.empty() ? NumericTools::removeZeroDecimals(r.qty - r.dlv, 3) : std::string());
        line.emplace_back(NumericTools::formatFixed(r.unitPrice, 2));
        if (hasDiscount) line.emplace_back(NumericTools::formatFixed(r.discountPc, 1));
        line.emplace_back(r.vatCode);
        add(std::move(line));

        // A row for one given size is complete with the line just added. A row for the whole item
        // continues here and is split by size.
        if (!hasSize || !rowsIsTotalSize(r.size) || r.itemId.empty()) continue;
        // This reads nothing new: hasSize means the first pass has already looked up the item of
        // each row that has one.
        const RowsItemSizes& item = items.of(r.itemId);
        if (!item.exists || item.sizeGridId.empty() || item.sizes.empty()) continue;
        // The per-size lists are read as fitted to the item's grid: a missing place counts 0.
        for (size_t i = 0; i < item.sizes.size(); ++i) {
            const double qty = rowsAt(r.qtys, i);
            const double dlv = rowsAt(r.dlvs, i);
            // With sizes S, M, L, qtys 2, 0, 1 and dlvs 0, 0, 1, M is skipped, S has 2 open and L
            // has 0. A size delivered without being ordered is kept and gets a negative open
            // quantity.
            if (qty == 0 && dlv == 0) continue;
            // The item cell is blank so that the line reads as part of the row above. The blank
            // cells for color, batch, discount and VAT must stay, otherwise later values would
            // slide into the wrong columns.
            SheetRow sizeLine{SheetCell(std::string())};
            if (hasColor) sizeLine.emplace_back(std::string());
            if (hasBatch) sizeLine.emplace_back(std::string());
            sizeLine.emplace_back(item.sizes[i]);
            sizeLine.emplace_back(rowsQty(qty));
            if (isOrder) {
                std::string bo = NumericTools::removeZeroDecimals(qty - dlv, 3);
                if (!r.status.empty()) bo += " " + r.status;
                sizeLine.emplace_back(std::move(bo));
            }
            // A size without a price of its own shows the unit price of the row.
            sizeLine.emplace_back(NumericTools::formatFixed(rowsAt(r.unitPrices, i, r.unitPrice), 2));
            if (hasDiscount) sizeLine.emplace_back(std::string());
            sizeLine.emplace_back(std::string());
            add(std::move(sizeLine));
        }
    }
    // Reached with no lines if the sheet refused them all; an empty grid is then left out.
    if (sheet->rowCount() == 0) return;
    sheet->computeColumnsPixelWidths();
    sheet->titleTextStyle = SheetTextStyle{.fontSize = 13, .bold = false};
    GenControlPtr viewer = GenControl::neskaSheetViewer(sheet, "", "docRows");
    const std::optional<ScreenMetrics> screen = currentScreenMetrics();
    viewer->maxLines = computeMaxLines(screen ? screen->height : 0, sheet->rowHeight);
    controls.push_back(std::move(viewer));
}

}  // namespace neska
