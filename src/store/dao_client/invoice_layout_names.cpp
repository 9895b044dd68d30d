/*
 * Turns a template name into a stored layout in two steps: storedLayoutNamed reads and orders the
 * candidates, and find picks one from a list already in memory.
 */
#include "store/dao_client/invoice_layout_names.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

const LookupCode* InvoiceLayoutNames::find(const std::vector<LookupCode>& byCode, const std::string& name) {
    if (name.empty()) return nullptr;
    for (const LookupCode& layout : byCode) {
        // A layout with fewer than two alpha values gets an empty name here, which cannot match
        // because empty names were turned away above; its code still can.
        const std::string own = layout.valueAlphas.size() > 1 ? layout.valueAlphas[1] : std::string();
        if (own == name || layout.code == name) return &layout;
    }
    return nullptr;
}

Result<std::optional<LookupCode>> InvoiceLayoutNames::storedLayoutNamed(const std::string& name) {
    if (name.empty()) return std::optional<LookupCode>();
    Result<std::int64_t> tableId = LookupTableLDAO::getTableIdSync(kTable, false);
    if (!tableId.ok()) return failure(tableId.error());
    if (tableId.value() == 0) return std::optional<LookupCode>();
    Result<std::vector<LookupCode>> layouts =
        LookupCodeLDAO::getListFilter({{"lookupTableId", tableId.value()}, {"deleted", false}});
    if (!layouts.ok()) return failure(layouts.error());
    std::vector<LookupCode> list = std::move(layouts.value());
    // find takes the first match, so this order decides: when "A" and "B" carry the same name, "A"
    // wins.
    std::stable_sort(list.begin(), list.end(), [](const LookupCode& a, const LookupCode& b) { return a.code < b.code; });
    // The pointer refers into the local list, so the layout is copied out.
    if (const LookupCode* found = find(list, name)) return std::optional<LookupCode>(*found);
    return std::optional<LookupCode>();
}

}  // namespace neska
