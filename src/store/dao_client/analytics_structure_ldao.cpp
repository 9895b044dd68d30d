/*
 * Keeps the analytics levels of each entity and answers whether the codes of a level hang under
 * the level before it, which decides what makes a code's key unique. Public calls go through
 * AnalyticsStructureOps and TableLDAO to the engine in use, with a pair of overloads where the two
 * stores are asked differently. The lookups build on one another: isChildOfPrevious and
 * getNameSync use the "create" lookup, which tries the stored level first and otherwise makes one
 * in memory. A failed read is passed up through each of them as an error, so it is never mistaken
 * for a level that is not stored.
 */
#include "store/dao_client/analytics_structure_ldao.h"

#include "model/dictionary/tables/dic_analytics_structure.h"
#include "store/dao/analytics_structure_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/analytics_structure_idao.h"

namespace neska {

namespace {

struct AnalyticsStructureOps : TableLDAO<AnalyticsStructureOps, AnalyticsStructure, AnalyticsStructureSDAO, AnalyticsStructureIDAO> {
    static constexpr const char* kClassName = "AnalyticsStructureLDAO";
    static constexpr const char* kCollection = "analyticsStructures";
    // Derived from the server descriptor, so it follows by itself if the table gains or loses a
    // server delete.
    static bool postsDeletions() { return !AnalyticsStructureDAO::descriptor().hasServerDelete; }

    // A level is recognised by entity and level, not by sysUId as codes are, so an import with
    // another sysUId still finds the stored level of that key. On SQLite a deleted level is not
    // found this way.
    static Result<std::optional<AnalyticsStructure>> getLocalByKey(const AnalyticsStructure& imported) {
        return AnalyticsStructureLDAO::getByEntityLevelSync(imported.entity, imported.level);
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("entity"), BaseLDAO::sqlSortAsc("level")};
    }
};

// The level of an entity, on either engine.
Result<std::optional<AnalyticsStructure>> byEntityLevel(const AnalyticsStructureSDAO& s, const std::string& entity,
                                                        const std::string& level) {
    // Only a live level counts, and one row is enough because entity and level name a single
    // level.
    Result<std::vector<AnalyticsStructure>> found =
        s.getListFilterSync({.count = 1, .filters = {{"entity", entity}, {"level", level}, {"deleted", false}}});
    if (!found.ok()) return failure(found.error());
    // No row is a valid answer, kept apart from the error above: callers may then make a default
    // level, which they must not do after a failed read.
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}
Result<std::optional<AnalyticsStructure>> byEntityLevel(const AnalyticsStructureIDAO& s, const std::string& entity,
                                                        const std::string& level) {
    return s.getByEntityLevelSync(entity, level);
}

// The levels of the items, on either engine.
Result<std::vector<AnalyticsStructure>> itemLevels(const AnalyticsStructureSDAO& s) {
    return s.getListFilterSync(
        {.filters = {{"entity", "A"}, {"deleted", false}}, .sortProperties = {BaseLDAO::sqlSortAsc("level")}});
}
// This store is given neither entity nor order: the choice of levels and their sort are left to
// its own list call.
Result<std::vector<AnalyticsStructure>> itemLevels(const AnalyticsStructureIDAO& s) { return s.getListSync(); }

}  // namespace

Result<AnalyticsStructure> AnalyticsStructureLDAO::create() {
    Result<AnalyticsStructure> made = AnalyticsStructureOps::createBase();
    if (made.ok()) resize(made.value());
    return made;
}

void AnalyticsStructureLDAO::resize(AnalyticsStructure& level) {
    // The error goes to the log alone, so a new level may still have an empty list of names.
    if (std::string error = DicAnalyticsStructure().resize(level, {}); !error.empty()) LogService::error("AnalyticsStructureLDAO.resize: " + error);
}

Result<std::optional<AnalyticsStructure>> AnalyticsStructureLDAO::getByExternalIdSync(int64_t externalIntId) {
    return AnalyticsStructureOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<AnalyticsStructure>> AnalyticsStructureLDAO::getByExternalId(int64_t externalIntId) {
    return AnalyticsStructureOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<AnalyticsStructure>> AnalyticsStructureLDAO::getLocalObject(const AnalyticsStructure& imported) {
    return AnalyticsStructureOps::getLocalObject(imported);
}
std::string AnalyticsStructureLDAO::justSaveSync(AnalyticsStructure& record) { return AnalyticsStructureOps::justSaveSync(record); }
// The false passed here switches off the save check, so a caller other than that page has to check
// the rights first. The true asks for the level to be synchronized.
std::string AnalyticsStructureLDAO::save(AnalyticsStructure& record) {
    // The settings page that edits the levels is the check of who may.
    return AnalyticsStructureOps::save(record, false, true);
}
std::string AnalyticsStructureLDAO::justSaveAllSync(std::vector<AnalyticsStructure>& levels) {
    return AnalyticsStructureOps::justSaveAllSync(levels);
}
Result<int64_t> AnalyticsStructureLDAO::countAll() { return AnalyticsStructureOps::countAll(); }
Result<int64_t> AnalyticsStructureLDAO::countToSynchronize() { return AnalyticsStructureOps::countToSynchronize(); }
Result<std::vector<AnalyticsStructure>> AnalyticsStructureLDAO::getToSynchronize() {
    return AnalyticsStructureOps::getToSynchronize();
}
Result<int64_t> AnalyticsStructureLDAO::getLastExternalIntId() { return AnalyticsStructureOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> AnalyticsStructureLDAO::getExternalIds() { return AnalyticsStructureOps::getExternalIds(); }
// The filters come first here and the count second, the reverse of the shared call it forwards to
// and of the same method for codes.
Result<std::vector<AnalyticsStructure>> AnalyticsStructureLDAO::getListFilter(const SqlFilterMap& filters,
                                                                              int64_t count, int64_t offset) {
    return AnalyticsStructureOps::getListFilter(count, filters, offset);
}
Result<int64_t> AnalyticsStructureLDAO::getCountFilter(const SqlFilterMap& filters) {
    return AnalyticsStructureOps::getCountFilter(filters);
}

Result<std::optional<AnalyticsStructure>> AnalyticsStructureLDAO::getByEntityLevelSync(const std::string& entity,
                                                                                       const std::string& level) {
    return AnalyticsStructureOps::read("getByEntityLevelSync",
                                       [&](const auto& s) { return byEntityLevel(s, entity, level); });
}

// Nothing is written: a level made here lives only in the returned object, and each call for a
// level that is not stored makes a new one.
Result<AnalyticsStructure> AnalyticsStructureLDAO::getByEntityLevelCreateSync(const std::string& entity,
                                                                               const std::string& level) {
    Result<std::optional<AnalyticsStructure>> found = getByEntityLevelSync(entity, level);
    if (!found.ok()) return failure(found.error());
    if (found.value()) return std::move(*found.value());
    Result<AnalyticsStructure> made = create();
    if (!made.ok()) return made;
    AnalyticsStructure created = std::move(made).value();
    // The key is filled in so that the object can stand for the level asked for, and be saved as
    // that level if the caller wishes.
    created.entity = entity;
    created.level = level;
    const std::string name = TS::l("1366^Analytics") + " " + level;
    // The names may be empty when the resize in create failed, and writing to the front of an
    // empty list is undefined. Level "3" is named "Analytics 3", with the word translated.
    if (created.names.empty()) created.names.push_back(name);
    else created.names.front() = name;
    // This is what makes isChildOfPrevious answer false for a level that is not stored.
    created.isChildOfPreviousLevel = false;
    return created;
}

Result<bool> AnalyticsStructureLDAO::isChildOfPrevious(const std::string& entity, const std::string& level) {
    // Tested before any read, so the first level cannot fail and a stored flag on it has no
    // effect. The comparison is on the text, so only exactly "1" takes this way out.
    if (level == "1") return false;
    // An error must go up as an error: taken as false, it would drop the parent from the key and
    // compare codes by the wrong rule.
    Result<AnalyticsStructure> found = getByEntityLevelCreate(entity, level);
    if (!found.ok()) return failure(found.error());
    return found->isChildOfPreviousLevel;
}

Result<std::string> AnalyticsStructureLDAO::getNameSync(const std::string& level) {
    // Item levels are those of entity "A". A level that is not stored gives its default name, so a
    // label is empty only when the level has no names or an empty first one.
    Result<AnalyticsStructure> found = getByEntityLevelCreateSync("A", level);
    if (!found.ok()) return failure(found.error());
    return found->names.empty() ? std::string() : found->names.front();
}

Result<std::vector<AnalyticsStructure>> AnalyticsStructureLDAO::getListSync() {
    return AnalyticsStructureOps::list("getListSync", [](const auto& s) { return itemLevels(s); });
}

}  // namespace neska
