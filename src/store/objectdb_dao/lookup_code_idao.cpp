#include "store/objectdb_dao/lookup_code_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_lookup_code.h"

#include <cstddef>
#include <exception>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/store_faults.h"

namespace neska {

template class BaseIDAO<LookupCode>;

LookupCodeIDAO::LookupCodeIDAO() : BaseIDAO(std::make_shared<DicLookupCode>()) {}

namespace {

constexpr int64_t kIdaoSettingsTable = 1;

// The text values as the SQLite column holds them: joined with "|", trailing empty ones left
// out, a "|" inside kept as "&#124;", so that both engines read a setting alike.
std::string idaoAlphasColumn(const std::vector<std::string>& values) {
    size_t n = values.size();
    while (n > 0 && values[n - 1].empty()) --n;
    std::vector<std::string> parts;
    parts.reserve(n);
    for (size_t i = 0; i < n; ++i) parts.push_back(StringTools::replaceAll(values[i], "|", "&#124;"));
    return StringTools::join(parts, "|");
}

// The settings this thread found missing, and the committed state of the database they were
// missing in: while nothing is committed they stay missing. The counts of a record's lists are
// settings, asked at each read of a record whose count the folder does not store.
struct IdaoSettingMisses {
    std::pair<uint64_t, uint64_t> state{};
    std::set<std::string, std::less<>> codes;
};

// The first stored code of the setting (by local id, as on SQLite), or none.
Result<std::optional<LookupCode>> idaoSettingCode(const char* operation, const std::string& code) {
    // One store for every read of a setting.
    static const LookupCodeIDAO store;
    thread_local IdaoSettingMisses misses;
    // The table and the key only: a secret setting's value never reaches the log.
    // A verbose line (level 1) reaches the console or the administration log only at a level
    // of 1 or less: below that, the line is not even made.
    auto logMissing = [&] {
        if (LogService::logLevelConsole > 1 && LogService::logLevel > 1) return;
        LogService::verbose("LookupTable " + std::to_string(kIdaoSettingsTable) + ": code '" + code + "' not found");
    };
    // No state (inside a write transaction, without a database, with a read fault set): read.
    std::optional<std::pair<uint64_t, uint64_t>> state;
    if (StoreFaults::readFault(store.collection()).empty()) {
        try {
            state = ThreadObjectDb::get().committedState();
        } catch (const std::exception&) {
            // The read below answers the database's error.
        }
    }
    if (state) {
        if (misses.state != *state) {
            misses.state = *state;
            misses.codes.clear();
        } else if (misses.codes.count(code)) {
            logMissing();
            return std::optional<LookupCode>{};
        }
    }
    Result<std::optional<LookupCode>> found = store.getSettingCodeSync(code);
    if (!found.ok()) {
        LogService::debugPrint(std::string("**** ERROR in ") + operation + "(" + code + ") : " + found.error(), 5);
    } else if (!found.value()) {
        // The state was taken before the read: a commit in between makes it stale, never wrong.
        if (state) misses.codes.insert(code);
        logMissing();
    }
    return found;
}

}  // namespace

Result<std::vector<LookupCode>> LookupCodeIDAO::getListByTableIdSync(int64_t count, const std::string& search,
                                                                     bool deleted, int64_t offset,
                                                                     int64_t lookupTableId,
                                                                     const std::string& codeStartsWith) const {
    SqlFilterMap filters{{"lookupTableId", lookupTableId}, {"deleted", deleted}};
    if (!search.empty()) filters.set("valueAlphas?", search);
    if (!codeStartsWith.empty()) filters.set("code[", codeStartsWith);
    return getListFilterSync({.count = count,
                              .filters = std::move(filters),
                              .offset = offset,
                              .sortProperties = {SqlSortProperty::asc("code")}});
}

Result<std::optional<LookupCode>> LookupCodeIDAO::getByTableIdCodeSync(int64_t lookupTableId,
                                                                       const std::string& code) const {
    return firstOf("getByTableIdCodeSync",
                   {.count = 1, .filters = {{"lookupTableId", lookupTableId}, {"code", code}, {"deleted", false}}});
}

Result<std::optional<LookupCode>> LookupCodeIDAO::getSettingCodeSync(const std::string& code) const {
    // The query that listQuery makes of {lookupTableId, code, deleted: false}, made directly: the
    // walk of lookupTableId_code at the table and the code, the first live code by local id.
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("lookupTableId_code", {DynValue(kIdaoSettingsTable), DynValue(code)}));
    q.filter = ObjectDbFilter::andGroup({ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true})});
    q.limit = 1;
    Result<std::vector<LookupCode>> found = typed(findRecords("getSettingCodeSync", q, false));
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

Result<int64_t> LookupCodeIDAO::countByTableId(int64_t lookupTableId) const {
    return getCountFilterSync({{"lookupTableId", lookupTableId}, {"deleted", false}, {"code>=", "!"}, {"code>", ""}});
}

Result<std::optional<std::string>> LookupCodeIDAO::getSettingsString(const std::string& code) {
    Result<std::optional<LookupCode>> found = idaoSettingCode("getSettingsString", code);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return std::nullopt;
    return BaseSDAOCore::settingsStringOf(idaoAlphasColumn(found.value()->valueAlphas),
                                          found.value()->valueComment.value_or(""));
}

Result<std::optional<int64_t>> LookupCodeIDAO::getSettingsCount(const std::string& code) {
    Result<std::optional<LookupCode>> found = idaoSettingCode("getSettingsCount", code);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return std::nullopt;
    return BaseSDAOCore::settingsCountOf(idaoAlphasColumn(found.value()->valueAlphas));
}

Result<std::optional<bool>> LookupCodeIDAO::getSettingsUse(const std::string& fullKey) {
    Result<std::optional<LookupCode>> found = idaoSettingCode("getSettingsUse", fullKey);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return std::nullopt;
    return BaseSDAOCore::settingsUseOf(idaoAlphasColumn(found.value()->valueAlphas));
}

}  // namespace neska
