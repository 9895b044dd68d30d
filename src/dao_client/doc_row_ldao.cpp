/*
 * Reads document rows, by filter, by document or through grouped SQL queries, and brings the
 * per-size lists of a row in line with its item's size grid. Reads run through DocRowOps, which
 * binds the shared table operations to the row table. The resizing reads the item, then its grid,
 * then sizes the lists, and last aligns the single values with the lists; it changes the row in
 * memory and leaves storing to the caller.
 */
#include "dao_client/doc_row_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_client/item_ldao.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/size_grid_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "dictionary/tables/dic_doc_row.h"
#include "services/base/folder_hooks.h"
#include "services/base/log_service.h"
#include "tools/numeric_tools.h"
#include "om_api/doc.h"
#include "services/store/sqlite_service.h"
#include "tools/record_id.h"

namespace neska {

namespace {

struct DocRowOps : TableLDAO<DocRowOps, DocRow, DocRowSDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
    static constexpr const char* kCollection = "docRows";
};

}  // namespace

Result<std::vector<DocRow>> DocRowLDAO::getListFilter(const SqlFilterMap& filters, int64_t count, int64_t offset,
                                                      const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return DocRowOps::list("getListFilter", [&](const DocRowSDAO& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortDesc("date")})});
    });
}

Result<std::string> DocRowLDAO::getDocUsingItem(const Item& item) {
    // Rows without an item code are text rows, not uses.
    if (item.itemId.empty()) return std::string();
    return DocRowOps::guarded<std::string>("getDocUsingItem", [&](const DocRowSDAO&) -> Result<std::string> {
        // Grouping by journal and number counts a document once, however many of its rows hold the
        // item. MIN(id) orders the documents by their earliest matching row. The fourth result
        // serves only to tell that there are more than three.
        Result<SqlRows> rows = SqliteService::trySelectSqlSync(
            "SELECT [journalId], [number] FROM [DocRow] WHERE [itemId] = ? AND [deleted] = 0 "
            "GROUP BY [journalId], [number] ORDER BY MIN([id]) LIMIT 4",
            {item.itemId});
        if (!rows.ok()) return failure(rows.error());
        std::string text;
        for (size_t i = 0; i < rows->size(); ++i) {
            if (i == 3) return text + ", ...";
            if (i > 0) text += ", ";
            text += rows->at(i).text("journalId") + " - " + rows->at(i).text("number");
        }
        return text;
    });
}

Result<std::vector<DocRow>> DocRowLDAO::getListOfDoc(const Doc& doc) {
    // A document that was never stored has no id that rows could refer to, so the store is not
    // asked.
    if (isNewRecordId(doc.id)) return std::vector<DocRow>{};
    return DocRowOps::list("getListOfDoc", [&](const DocRowSDAO& s) {
        return s.getListFilterSync({.filters = {{"doc_id", doc.id}, {"deleted", false}},
                                    .sortProperties = {BaseLDAO::sqlSortAsc("rowOrder")}});
    });
}

Result<std::vector<std::string>> DocRowLDAO::getListItemIdInBackOrdersSync(
    const std::vector<std::string>& journalTypes) {
    return DocRowOps::guarded<std::vector<std::string>>(
        "getListItemIdInBackOrdersSync", [&](const DocRowSDAO&) -> Result<std::vector<std::string>> {
            std::vector<std::string> out;
            // Without types no journal can match, and the query is skipped.
            if (journalTypes.empty()) return out;
            std::string marks;
            SqlValues values;
            for (const std::string& type : journalTypes) {
                // One placeholder per type, so three types give "?, ?, ?"; the types themselves
                // are bound as values and stay out of the SQL text.
                marks += marks.empty() ? "?" : ", ?";
                values.emplace_back(type);
            }
            // IFNULL makes a row with a null status count as open, the same as one with an empty
            // status.
            Result<SqlRows> rows = SqliteService::trySelectSqlSync(
                "SELECT DISTINCT [itemId] FROM [DocRow] WHERE [deleted] = 0 AND IFNULL([status], '') = '' AND "
                "[journalId] IN (SELECT [journalId] FROM [Journal] WHERE [type] IN (" + marks + "))",
                values);
            if (!rows.ok()) return failure(rows.error());
            out.reserve(rows->size());
            for (const SqlRow& row : rows.value()) out.push_back(row.text("itemId"));
            return out;
        });
}

std::string DocRowLDAO::resizeSync(DocRow& row) {
    Perf perf;
    int64_t sizeCount = 0;
    std::optional<SizeGrid> grid;
    if (FolderHooks::use("SIZE")) {
        // The count is 0 without the "SIZE" option, 1 for a row without an item or an item without
        // a grid, and otherwise the count of the grid.
        sizeCount = 1;
        if (!row.itemId.empty()) {
            Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
            if (!item.ok()) return item.error();
            if (!item.value()) {
                LogService::error("RowLDAO.resize(" + row.toString() + ") : item '" + row.itemId + "' not found");
                return "";
            }
            if (const std::string& gridId = item.value()->sizeGridId; !gridId.empty()) {
                Result<std::optional<SizeGrid>> found = SizeGridLDAO::getBySizeGridIdSync(gridId);
                if (!found.ok()) return found.error();
                if (!found.value()) {
                    LogService::error("RowLDAO.resize(" + row.toString() + ") : sizeGrid '" + gridId + "' of item '" +
                                      row.itemId + "' not found");
                    return "";
                }
                grid = std::move(found.value());
                sizeCount = SizeGridLDAO::countSizeOf(*grid);
            }
        }
    }
    // This must come before the lists are indexed below, as it gives them their length.
    if (std::string e = DicDocRow().resize(row, {{"SIZE", sizeCount}}); !e.empty()) return e;
    if (sizeCount == 0) return "";
    // Without a grid the single values are the source and fill the one slot. With a grid it is the
    // other way round for quantities: the lists are the source and their sums replace qty and dlv.
    if (!grid) {
        row.unitPrices[0] = row.unitPrice;
        row.qtys[0] = row.qty;
        row.dlvs[0] = row.dlv;
    } else {
        // The grid holds separate flags for sales and purchases; the type of the row's journal
        // tells which one applies. When prices are not per size, the row's single price overwrites
        // the whole list.
        const bool pricePerSize =
            JournalLDAO::isTypeCustomer(row.journalType) ? grid->isSalePricePerSize : grid->isPurchasePricePerSize;
        if (!pricePerSize)
            for (double& price : row.unitPrices) price = row.unitPrice;
        double qty = 0.0;
        double dlv = 0.0;
        double valued = 0.0;
        double prices = 0.0;
        for (int64_t i = 0; i < sizeCount; ++i) {
            qty += row.qtys[i];
            dlv += row.dlvs[i];
            valued += row.qtys[i] * row.unitPrices[i];
            prices += row.unitPrices[i];
        }
        row.qty = qty;
        row.dlv = dlv;
        // The single price is the average weighted by quantity: 2 at 10 and 1 at 13 give 33 / 3 =
        // 11. When the quantities add up to 0, the plain mean avoids dividing by zero: (10 + 13) /
        // 2 = 11.5. sizeCount cannot be 0 here, since that case returned earlier.
        row.unitPrice = NumericTools::round2(qty != 0.0 ? valued / qty : prices / static_cast<double>(sizeCount));
    }
    LogService::verbose("resize row '" + row.itemId + "' to " + std::to_string(sizeCount) + " sizes -> " +
                        std::to_string(perf.ms()) + " ms");
    return "";
}

}  // namespace neska
