/*
 * Turns stored analytic codes into pick lists. getListCodeName reads and filters the records, and
 * getMap reshapes its result, so a change to the first shows in both.
 */
#include "dao_client/analytics_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "om_api/analytics.h"

namespace neska {

namespace {

// The struct passes itself to TableLDAO, so the base can reach these constants at compile time.
struct AnalyticsOps : TableLDAO<AnalyticsOps, Analytics, AnalyticsSDAO> {
    static constexpr const char* kClassName = "AnalyticsLDAO";
    static constexpr const char* kCollection = "analytics";
};

}  // namespace

std::vector<CodeName> AnalyticsLDAO::getListCodeName(const std::string& entity, const std::string& level,
                                                     const std::string& parentId) {
    SqlFilterMap filters{{"entity", entity}, {"level", level}, {"deleted", false}};
    // An empty parentId adds no filter, so it gives the codes of all parents, not just those
    // without one.
    if (!parentId.empty()) filters.set("parentId", parentId);
    Result<std::vector<Analytics>> codes = AnalyticsOps::list("getListCodeName", [&](const AnalyticsSDAO& s) {
        return s.getListFilterSync({.filters = filters, .sortProperties = {BaseLDAO::sqlSortAsc("analyticsId")}});
    });
    if (!codes.ok()) return {{"ERROR", codes.error()}};
    std::vector<CodeName> out{{"", ""}};
    for (const Analytics& a : codes.value()) {
        // A record without a code would look like the empty choice already placed first.
        if (a.analyticsId.empty()) continue;
        // Only the first name counts: code "A1" with names {"", "North"} is shown as "A1", with
        // {"North", ""} as "North".
        const std::string name = a.names.empty() || a.names.front().empty() ? a.analyticsId : a.names.front();
        out.push_back({a.analyticsId, name});
    }
    return out;
}

Maps::CodeLabels AnalyticsLDAO::getMap(const std::string& entity, const std::string& level,
                                       const std::string& parentId) {
    Maps::CodeLabels out;
    for (const CodeName& c : getListCodeName(entity, level, parentId)) {
        // The one pair of a failed read keeps its text.
        out.emplace_back(c.code, c.code == "ERROR" ? c.name : c.code);
    }
    return out;
}

}  // namespace neska
