/*
 * Answers two questions about a unit of measure: the name to show and the number of quantity
 * decimals. Both go through unitCodeOf, and each has its own default when the unit is not stored.
 * The row variants first settle which unit applies, then delegate to the variants that take a unit
 * code.
 */
#include "store/dao_client/lookup_codes/unit_ldao.h"

#include <optional>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

// The stored code of the unit, or none (also without table "UNIT").
Result<std::optional<LookupCode>> unitCodeOf(const std::string& unitCode) {
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync("UNIT");
    if (!tableId.ok()) return failure(tableId.error());
    // Table id 0 stands for a missing table and is treated like an unknown unit, so callers fall
    // back to their defaults instead of failing.
    if (tableId.value() == 0) return std::nullopt;
    return LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), unitCode);
}

// The row's unit, else its item's; "" when neither has one.
Result<std::string> unitOfRow(const DocRow& row) {
    // The row's own unit wins, and the item is then not read at all.
    if (!row.unit.empty()) return row.unit;
    if (row.itemId.empty()) return std::string();
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
    if (!item.ok()) return failure(item.error());
    // An item that cannot be found counts as one without a unit; only a failed read is an error.
    return item.value() ? item.value()->unit : std::string();
}

}  // namespace

Result<std::string> UnitLDAO::getUnitNameSync(const std::string& unitCode) {
    Result<std::optional<LookupCode>> found = unitCodeOf(unitCode);
    if (!found.ok()) return failure(found.error());
    if (found.value()) {
        const LookupCode& c = *found.value();
        // Alpha 1 holds the name. A stored unit lacking that column gives an empty name, not the
        // lower-case fallback below.
        return c.valueAlphas.size() > 1 ? c.valueAlphas[1] : std::string();
    }
    // For example, "KG" without a stored code is shown as "kg".
    if (!unitCode.empty()) return StringTools::toLower(unitCode);
    return TS::l("1342^pc\xC2\xA8" "piece");
}

Result<int64_t> UnitLDAO::countDecimalsSync(const std::string& unitCode) {
    Result<std::optional<LookupCode>> found = unitCodeOf(unitCode);
    if (!found.ok()) return failure(found.error());
    // The two defaults differ: an unknown unit gets 2 decimals, while a stored unit without a
    // numeric column gets 0.
    if (!found.value()) return int64_t{2};
    const LookupCode& c = *found.value();
    return c.valueNumerics.empty() ? int64_t{0} : NumericTools::toInt(c.valueNumerics[0]);
}

Result<std::string> UnitLDAO::getRowUnitNameSync(const DocRow& row) {
    Result<std::string> unit = unitOfRow(row);
    if (!unit.ok()) return failure(unit.error());
    return getUnitNameSync(unit.value());
}

// A row with no unit of its own or from its item passes "" on, which gives 2 decimals unless a
// code is stored under that empty text.
Result<int64_t> UnitLDAO::countRowQtyDecimalsSync(const DocRow& row) {
    Result<std::string> unit = unitOfRow(row);
    if (!unit.ok()) return failure(unit.error());
    return countDecimalsSync(unit.value());
}

}  // namespace neska
