#include "store/objectdb_dao/analytics_idao.h"

#include <memory>
#include <utility>

#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "store/objectdb_dao/analytics_structure_idao.h"

namespace neska {

template class BaseIDAO<Analytics>;

AnalyticsIDAO::AnalyticsIDAO() : BaseIDAO(std::make_shared<DicAnalytics>()) {}

namespace {

// Whether one of the names contains the text (already in lower case), ignoring case: the test
// the SQLite side makes on the codes it reads, so that both engines select alike.
bool idaoNamesContain(const Analytics& code, const std::string& lowerText) {
    for (const std::string& name : code.names)
        if (StringTools::toLower(name).find(lowerText) != std::string::npos) return true;
    return false;
}

}  // namespace

Result<std::vector<Analytics>> AnalyticsIDAO::getList(const std::string& entity, const std::string& level,
                                                      int64_t count, const std::string& filter, bool isDeleted,
                                                      int64_t offset, const std::string& parentId) const {
    SqlFilterMap filters{{"entity", entity}, {"level", level}};
    if (!parentId.empty()) filters.set("parentId", parentId);
    filters.set("deleted", isDeleted);
    const std::vector<SqlSortProperty> byCode{SqlSortProperty::asc("analyticsId")};
    if (filter.empty())
        return getListFilterSync({.count = count, .filters = std::move(filters), .offset = offset, .sortProperties = byCode});
    Result<std::vector<Analytics>> codes = getListFilterSync({.filters = std::move(filters), .sortProperties = byCode});
    if (!codes.ok()) return codes;
    const std::string text = StringTools::toLower(filter);
    std::vector<Analytics> page;
    int64_t skipped = 0;
    for (Analytics& code : codes.value()) {
        if (!idaoNamesContain(code, text)) continue;
        if (count > 0 && skipped < offset) {
            ++skipped;
            continue;
        }
        page.push_back(std::move(code));
        if (count > 0 && static_cast<int64_t>(page.size()) == count) break;
    }
    return page;
}

Result<std::vector<Analytics>> AnalyticsIDAO::getListChild(const std::string& entity, const std::string& level,
                                                           const std::string& parentId) const {
    return getListFilterSync(
        {.filters = {{"entity", entity}, {"level", level}, {"parentId", parentId}, {"deleted", false}},
         .sortProperties = {SqlSortProperty::asc("analyticsId")}});
}

Result<std::optional<Analytics>> AnalyticsIDAO::getSameKeyObjectSync(const Analytics& record,
                                                                     const std::optional<std::string>& parentId) const {
    SqlFilterMap filters{{"entity", record.entity}, {"level", record.level}, {"analyticsId", record.analyticsId}};
    if (parentId) filters.set("parentId", *parentId);
    filters.set("deleted", false);
    return firstOf("getSameKeyObjectSync", {.count = 1, .filters = std::move(filters)}, {otherThan(record.id)});
}

Result<std::optional<Analytics>> AnalyticsIDAO::getSameKeyObjectSync(const Analytics& record) const {
    bool child = false;
    if (record.level != "1") {
        // A level that cannot be read lets no duplicate through: its error is the answer.
        Result<std::optional<AnalyticsStructure>> definition =
            AnalyticsStructureIDAO().getByEntityLevelSync(record.entity, record.level);
        if (!definition.ok()) return failure(definition.error());
        child = definition.value() && definition.value()->isChildOfPreviousLevel;
    }
    return getSameKeyObjectSync(record, child ? std::optional<std::string>(record.parentId) : std::nullopt);
}

}  // namespace neska
