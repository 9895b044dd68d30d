/*
 * Gives the typed views tolerant access to the value lists of a code and the checks they need
 * around reading and writing one. The readers take a default for a position beyond the list, so
 * codes with shorter lists can still be read. The finding methods keep a failed read (an error)
 * apart from a code that is absent, and the two write checks compare table ids so that a view
 * stays within its own table.
 */
#include "store/dao_client/lookup_codes/lookup_code_view.h"

#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

std::string LookupCodeView::alpha(const LookupCode& code, size_t n) {
    return n < code.valueAlphas.size() ? code.valueAlphas[n] : std::string();
}

// The default covers only a missing position; a stored 0 is returned as 0.
double LookupCodeView::numeric(const LookupCode& code, size_t n, double absent) {
    return n < code.valueNumerics.size() ? code.valueNumerics[n] : absent;
}

bool LookupCodeView::flag(const LookupCode& code, size_t n, bool absent) {
    return n < code.valueBooleans.size() ? code.valueBooleans[n] : absent;
}

// The default goes through the same conversion: a stored 2.9 gives 2, and an absent value with
// default 2.0 gives 2.
int64_t LookupCodeView::whole(const LookupCode& code, size_t n, double absent) {
    return NumericTools::toInt(numeric(code, n, absent));
}

void LookupCodeView::copyRecordFields(const BaseOM& from, BaseOM& to, bool withOptions) {
    to.id = from.id;
    to.externalIntId = from.externalIntId;
    to.deleted = from.deleted;
    to.sysUId = from.sysUId;
    to.sysCreationDateTime = from.sysCreationDateTime;
    to.sysCreationUserId = from.sysCreationUserId;
    to.sysModificationDateTime = from.sysModificationDateTime;
    to.sysModificationUserId = from.sysModificationUserId;
    // Without this, the target keeps its own options and customs.
    if (withOptions) {
        to.options = from.options;
        to.customs = from.customs;
    }
}

Result<LookupCode> LookupCodeView::getById(int64_t id) {
    Result<std::optional<LookupCode>> code = LookupCodeLDAO::get(id);
    if (!code.ok()) return failure(code.error());
    if (!code.value()) return failure("LookupCode with id " + std::to_string(id) + " not found");
    return std::move(*code.value());
}

Result<std::optional<LookupCode>> LookupCodeView::findInTable(const std::string& tableName, const std::string& code) {
    // An empty code is answered before any table is looked up.
    if (code.empty()) return std::optional<LookupCode>{};
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync(tableName, false);
    if (!tableId.ok()) return failure(tableId.error());
    // An id of 0 means that there is no such table, which is an empty answer and not an error.
    if (tableId.value() == 0) return std::optional<LookupCode>{};
    return LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), code);
}

Result<int64_t> LookupCodeView::tableForWrite(const std::string& className, const std::string& tableName,
                                              int64_t viewTableId, const std::string& viewCode,
                                              const std::string& operation) {
    Result<int64_t> tableId = LookupTableLDAO::getTableId(tableName);
    if (!tableId.ok()) return failure(tableId.error());
    // A view table id of 0 names no table and is accepted. Example: a view with table 12 is
    // refused when the named table has id 15.
    if (viewTableId != 0 && viewTableId != tableId.value())
        return failure(className + "." + operation + "('" + viewCode + "'): lookup table " +
                       std::to_string(viewTableId) + " is not table " + tableName + " (" +
                       std::to_string(tableId.value()) + ")");
    return tableId;
}

std::string LookupCodeView::checkStored(int64_t id, int64_t tableId) {
    const std::string missing = "LookupCode with id " + std::to_string(id) + " not found";
    // A new record's id cannot be stored, so the answer is given without a read.
    if (isNewRecordId(id)) return missing;
    Result<std::optional<LookupCode>> stored = LookupCodeLDAO::getSync(id);
    if (!stored.ok()) return stored.error();
    // A code found under the id but in another table gets the same message as one that does not
    // exist.
    if (!stored.value() || stored.value()->lookupTableId != tableId) return missing;
    return "";
}

}  // namespace neska
