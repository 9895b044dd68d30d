#include "store/dao_sqlite/lookup_code_sdao.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/dictionary/tables/dic_lookup_code.h"

namespace neska {

template class BaseSDAO<LookupCode>;

LookupCodeSDAO::LookupCodeSDAO() : BaseSDAO(std::make_shared<DicLookupCode>(), [] { return LookupCode(); }) {}

namespace {

// Up to this many rows named by the text index are read by id.
constexpr size_t kLookupCodeFewMatches = 500;

}  // namespace

Result<std::vector<LookupCode>> LookupCodeSDAO::getListByTableIdSync(int64_t count, const std::string& search,
                                                                     bool deleted, int64_t offset,
                                                                     int64_t lookupTableId,
                                                                     const std::string& codeStartsWith) const {
    SqlFilterMap filters{{"lookupTableId", lookupTableId}, {"deleted", deleted}};
    if (!search.empty()) {
        filters.set("valueAlphas?", search);
        // A text few codes hold: the text index names them, and the page comes from those alone.
        // A common one fills the page sooner by walking the codes in order.
        if (textIndexCondition(search, {"valueAlphas"})) {
            const auto atMost = static_cast<int64_t>(kLookupCodeFewMatches + 1);
            if (Result<std::vector<int64_t>> matches = textIndexMatches(search, atMost); matches.ok()) {
                if (matches->empty()) return std::vector<LookupCode>{};
                if (matches->size() <= kLookupCodeFewMatches)
                    filters.set("id", std::vector<DynValue>(matches->begin(), matches->end()));
            }
        }
    }
    if (!codeStartsWith.empty()) filters.set("code[", codeStartsWith);
    return getListFilterSync({.count = count,
                              .filters = std::move(filters),
                              .offset = offset,
                              .sortProperties = {SqlSortProperty::asc("code")}});
}

Result<std::optional<LookupCode>> LookupCodeSDAO::getByTableIdCodeSync(int64_t lookupTableId,
                                                                       const std::string& code) const {
    // The statement the filter list would make of these three, written once.
    return first("SELECT * FROM " + quotedTable() + " WHERE [lookupTableId] = ? AND [code] = ? AND [deleted] = ? LIMIT 1",
                 {lookupTableId, code, int64_t{0}});
}

Result<int64_t> LookupCodeSDAO::countByTableId(int64_t lookupTableId) const {
    // A code that begins with a blank (or anything ordered before "!") is no code of the list.
    return getCountFilterSync({{"lookupTableId", lookupTableId}, {"deleted", false}, {"code>=", "!"}, {"code>", ""}});
}

}  // namespace neska
