#include "store/dao_client/base_ldao.h"

#include <string_view>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr const char* kCorrected = "1368^The problem was corrected but it should not happen. Please report this issue.";

// Per worker, read on first use (see checkDoubleUId).
thread_local std::optional<bool> checkDoubleUIdValue;
thread_local std::optional<bool> checkDoubleIdValue;

bool readCheck(std::optional<bool>& kept, const char* key) {
    if (kept) return *kept;
    // Before a folder is open the store gives the default for any key; keeping it would hide the
    // folder's own setting for the rest of the worker's life.
    if (!SqliteService::isOpen()) return true;
    // Nor is a value kept that could not be read: the test stays on, and it is read again.
    const Result<DynValue> value = FolderHooks::readSettingIsolate(key, DynValue(true));
    if (!value.ok()) return true;
    kept = value->isBool() ? value->asBool() : true;
    return *kept;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

}  // namespace

bool BaseLDAO::checkDoubleUId() { return readCheck(checkDoubleUIdValue, "CHECK_DOUBLE_UID"); }

bool BaseLDAO::checkDoubleId() { return readCheck(checkDoubleIdValue, "CHECK_DOUBLE_ID"); }

void BaseLDAO::clearCache() {
    checkDoubleUIdValue.reset();
    checkDoubleIdValue.reset();
}

void BaseLDAO::doubleUIdExists(const std::string& uuid, const std::string& collection) {
    LogService::error(TS::lArgs("1369^Double UId found in collection '{0}' with UId '{1}'\n", {collection, uuid}) +
                      TS::l(kCorrected));
}

void BaseLDAO::doubleIdExists(const std::string& id, const std::string& collection) {
    LogService::error(TS::lArgs("1367^Double Id found in collection '{0}' with Id '{1}'\n", {collection, id}) +
                      TS::l(kCorrected));
}

SqlSortProperty BaseLDAO::sqlSortAsc(const std::string& field) { return SqlSortProperty::asc(field); }

SqlSortProperty BaseLDAO::sqlSortDesc(const std::string& field) { return SqlSortProperty::desc(field); }

std::vector<SqlSortProperty> BaseLDAO::toSqlSortProperties(const std::vector<ObjectDbSort>& keys) {
    std::vector<SqlSortProperty> out;
    out.reserve(keys.size());
    for (const ObjectDbSort& k : keys) out.push_back(k.descending ? sqlSortDesc(k.field) : sqlSortAsc(k.field));
    return out;
}

std::pair<bool, std::string> BaseLDAO::getKeyword(const std::string& text, const std::vector<std::string>& keywords) {
    if (text.empty()) return {false, ""};
    std::vector<std::string> list = words(StringTools::toLower(StringTools::trim(text)));
    bool found = false;
    for (const std::string& keyword : keywords) {
        // The words are in lower case: so must a translated keyword be to ever match one.
        const std::string k = StringTools::toLower(keyword);
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == k) {
                list.erase(it);
                found = true;
                break;
            }
        }
    }
    return {found, StringTools::join(list, " ")};
}

std::pair<bool, std::string> BaseLDAO::getDeletedFilter(const std::string& text) {
    return getKeyword(text, {":d", "deleted", TS::l("1370^deleted")});
}

BaseLDAO::DeletedSleepFilter BaseLDAO::getDeletedSleepFilter(const std::string& text) {
    auto [showDeleted, rest] = getDeletedFilter(text);
    auto [showHidden, finalRest] = getKeyword(rest, {":h", "hidden", TS::l("1371^hidden")});
    return {showDeleted, showHidden, finalRest};
}

std::string BaseLDAO::getFilterGroupAnd(const SqlFilterMap* filters, const RecordSchema& schema,
                                        std::optional<ObjectDbFilter>& group) {
    if (!filters || filters->empty()) {
        group.reset();
        return "";
    }
    ObjectDbFilter filter;
    if (std::string error = ObjectDbFilter::fromFilters(*filters, {}, {}, schema, filter); !error.empty())
        return error;
    group = std::move(filter);
    return "";
}

std::vector<ObjectDbFilter> BaseLDAO::getFilterOperations(const SqlFilterMap& filters) {
    std::vector<ObjectDbFilter> out;
    out.reserve(filters.size());
    for (const FilterCondition& c : FilterGrammar::conditions(filters)) out.push_back(ObjectDbFilter::fromCondition(c));
    return out;
}

ObjectDbFilter BaseLDAO::_getFilterCondition(const std::string& key, const DynValue& value) {
    return ObjectDbFilter::fromCondition(FilterGrammar::condition(key, SqlFilterValue(value)));
}

std::string BaseLDAO::_removeOperator(const std::string& key) { return FilterGrammar::readKey(key).field; }

}  // namespace neska
