/*
 * Answers what is still to deliver: as rows, as one total for an item, or as a map of totals by
 * journal type. Each read goes through BackOrderOps. The single total is summed here from the rows
 * of getItemBackOrdersSync, while the totals by type come ready from the store.
 */
#include "store/dao_client/doc_row_ldao.h"

#include <map>
#include <string>
#include <vector>

#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/doc_row_idao.h"

// The open rows (not deleted, no status) of orders and the like: what is still to deliver.

namespace neska {

namespace {

struct BackOrderOps : TableLDAO<BackOrderOps, DocRow, DocRowSDAO, DocRowIDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
};

}  // namespace

Result<std::vector<std::string>> DocRowLDAO::getListItemIdInBackOrdersSync(
    const std::vector<std::string>& journalTypes) {
    return BackOrderOps::guarded<std::vector<std::string>>("getListItemIdInBackOrdersSync", [&](const auto& s) {
        return s.getListItemIdInBackOrdersSync(journalTypes);
    });
}

Result<std::vector<DocRow>> DocRowLDAO::getItemBackOrdersSync(const std::string& itemId,
                                                              const std::string& journalType,
                                                              const std::string& colorId,
                                                              const std::vector<std::string>& journals,
                                                              const std::vector<std::string>& warehouses) {
    return BackOrderOps::list("getItemBackOrdersSync", [&](const auto& s) {
        return s.getItemBackOrdersSync(itemId, journalType, colorId, journals, warehouses);
    });
}

// Journals and warehouses are left at their declared defaults. A failed read is returned as a
// failure, so a total of 0 means that nothing is open and not that the read went wrong.
Result<double> DocRowLDAO::getItemTotalQtyBackOrdersSync(const std::string& itemId, const std::string& journalType,
                                                         const std::string& colorId) {
    Result<std::vector<DocRow>> rows = getItemBackOrdersSync(itemId, journalType, colorId);
    if (!rows.ok()) return failure(rows.error());
    double open = 0.0;
    // An over-delivered row adds nothing and does not lower the total: rows with qty/dlv of 10/4
    // and 5/7 give 6, not 4.
    for (const DocRow& row : rows.value())
        if (row.qty > row.dlv) open += row.qty - row.dlv;
    return open;
}

Result<std::map<std::string, double>> DocRowLDAO::getItemTotalQtyBackOrdersByTypeSync(
    const std::string& itemId, const std::vector<std::string>& journalTypes, const std::string& colorId) {
    // No types asked for means an empty map, without a read.
    if (journalTypes.empty()) return std::map<std::string, double>{};
    return BackOrderOps::guarded<std::map<std::string, double>>(
        "getItemTotalQtyBackOrdersByTypeSync",
        [&](const auto& s) { return s.getItemOpenQtyByTypeSync(itemId, journalTypes, colorId); });
}

}  // namespace neska
