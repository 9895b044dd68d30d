/*
 * Reads, checks, saves and deletes analytics codes on whichever of two engines is in use, the
 * SQLite store or the object store. The public calls mostly forward to AnalyticsOps, which takes
 * the shared table work from TableLDAO and adds the rules of this table: its sort, its save check,
 * its duplicate key and its server check. Engine-specific reads come as pairs of overloads, and a
 * generic lambda picks the one for the store it is handed. Whether the parent belongs to a key is
 * asked of AnalyticsStructureLDAO, so duplicate checks and undeletes first need a successful read
 * of the level.
 */
#include "store/dao_client/analytics_ldao.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/services/network_guard.h"
#include "base/tools/dyn_value.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "store/dao/analytics_dao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/analytics_idao.h"

namespace neska {

namespace {

// Whether one of the names contains the text (already in lower case), ignoring case. Done here
// rather than as a LIKE of the stored list, so that % and _ of the user's text are plain
// characters and a text can never match across two names.
bool analyticsNamesContain(const Analytics& code, const std::string& lowerText) {
    // One matching name is enough, and a code without names never matches. With "par" as the text,
    // a code named "Paris" is found through "paris".
    for (const std::string& name : code.names) {
        if (StringTools::toLower(name).find(lowerText) != std::string::npos) return true;
    }
    return false;
}

// Up to this many codes named by the text index are read by id; a plan's codes are walked this
// many at a time.
constexpr int64_t kAnalyticsFewMatches = 500;
constexpr int64_t kAnalyticsSlice = 200;

// The store with its text index in reach.
struct AnalyticsSearchSDAO : AnalyticsSDAO {
    using AnalyticsSDAO::textIndexCondition;
    using AnalyticsSDAO::textIndexMatches;
};

// Passing itself as the first template argument lets the base reach these static functions at
// compile time, without virtual calls. Functions with a pair of overloads need both, since the
// lambdas that call them are compiled for each store type.
struct AnalyticsOps : TableLDAO<AnalyticsOps, Analytics, AnalyticsSDAO, AnalyticsIDAO> {
    static constexpr const char* kClassName = "AnalyticsLDAO";
    static constexpr const char* kCollection = "analytics";

    // An imported code is matched by its sysUId, not by entity, level and code, so a stored code
    // that merely has the same key is not taken for it here.
    static Result<std::optional<Analytics>> getLocalByKey(const Analytics& imported) {
        return getBySysUIdSync(imported.sysUId);
    }
    // The parent comes last because two parents may hold the same code: it then decides the order
    // between them.
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("entity"), BaseLDAO::sqlSortAsc("level"), BaseLDAO::sqlSortAsc("analyticsId"),
                BaseLDAO::sqlSortAsc("parentId")};
    }
    // The first failing check gives the message, so a user without the right is told that before
    // any missing field. An empty string means the code may be saved.
    static std::string canSave(const Analytics& code) {
        if (std::string m = RightService::canSaveObj(code); !m.empty()) return m;
        if (code.analyticsId.empty()) return DicAnalytics().required("analyticsId");
        if (code.entity.empty()) return "Entity is required";
        if (code.level.empty()) return "Level is required";
        return "";
    }
    // With code "10" under parent "X" stored, a new "10" under "Y" is free when the level is a
    // child of the previous one, and a duplicate when it is not.
    static Result<std::optional<Analytics>> getSameKeyObject(const Analytics& code) {
        // A level that cannot be read must not let a duplicate through.
        Result<bool> child = AnalyticsStructureLDAO::isChildOfPrevious(code.entity, code.level);
        if (!child.ok()) return failure(child.error());
        // No value leaves the parent out of the comparison altogether. An empty string would not
        // do the same: it would be compared as a parent, and match only codes whose parent is
        // empty.
        const std::optional<std::string> parent =
            child.value() ? std::optional<std::string>(code.parentId) : std::nullopt;
        return read("getSameKeyObject", [&](const auto& s) { return sameKey(s, code, parent); });
    }
    // Another live code of that key (and that parent when given), on either engine.
    static Result<std::optional<Analytics>> sameKey(const AnalyticsSDAO& s, const Analytics& code,
                                                    const std::optional<std::string>& parentId) {
        // Deleted codes do not hold their key, and the code's own id is excluded so that saving it
        // again does not clash with itself. One row is enough to prove a clash, hence the count of
        // 1.
        SqlFilterMap filters{{"entity", code.entity}, {"level", code.level}, {"analyticsId", code.analyticsId}};
        if (parentId) filters.set("parentId", *parentId);
        filters.set("deleted", false);
        filters.set("id!=", code.id);
        Result<std::vector<Analytics>> found = s.getListFilterSync({.count = 1, .filters = filters});
        if (!found.ok()) return failure(found.error());
        if (found->empty()) return std::nullopt;
        return std::move(found->front());
    }
    static Result<std::optional<Analytics>> sameKey(const AnalyticsIDAO& s, const Analytics& code,
                                                    const std::optional<std::string>& parentId) {
        return s.getSameKeyObjectSync(code, parentId);
    }
    // The level is read again so that the message shows the parent exactly when it is part of the
    // key. If that read fails, its error takes the place of the message.
    static std::string sameKeyMessage(const Analytics& code) {
        Result<bool> child = AnalyticsStructureLDAO::isChildOfPrevious(code.entity, code.level);
        if (!child.ok()) return child.error();
        return TS::lArgs("1388^Another analytics with the same key '{0}' already exists",
                         {AnalyticsLDAO::keyText(code, child.value())});
    }
    // The pattern's steps, with a key that depends on the level (read first: a level that cannot
    // be read stops the check with its error).
    static std::string canRecreateOnCloud(const Analytics& code) {
        // Entered before the early returns below, so it runs even in the modes that never reach
        // the server.
        NetworkGuard::enter("AnalyticsLDAO", "canRecreateOnCloud");
        if (SessionService::isDbLocalOnly()) return "";
        if (SessionService::isDbDbf()) return TS::l("1118^Cannot undelete in DBF mode");
        Result<bool> isChild = AnalyticsStructureLDAO::isChildOfPrevious(code.entity, code.level);
        if (!isChild.ok()) return isChild.error();
        const bool child = isChild.value();
        // Three ways to meet the same record on the server: its server id, its uuid, or its key.
        // The key part stays open here and is closed below, with the parent added for a child
        // level. Text values go through serverTextLiteral, while the id is a plain number.
        std::string where = "[sqlid] = " + std::to_string(code.externalIntId) +
                            " OR [uuid] = " + serverTextLiteral(code.sysUId) + " OR ([file] = " +
                            serverTextLiteral(code.entity) + " AND [number] = " + serverTextLiteral(code.level) +
                            " AND [code] = " + serverTextLiteral(code.analyticsId) + " ";
        where += child ? "AND [parentid] = " + serverTextLiteral(code.parentId) + ") " : std::string(") ");
        // An exception from the server call becomes the returned message, so a look that failed
        // stops the undelete instead of reading as "no clash".
        try {
            std::optional<std::vector<Analytics>> found = AnalyticsDAO::getList(SessionService::apiParam(), where);
            if (!found || found->empty()) return "";
            // Several records may match; the message describes the first.
            const Analytics& server = found->front();
            std::string list;
            // The three pairs follow the three alternatives of the condition: server id, uuid,
            // key. Both key texts are built with the same child flag, so they have the same form
            // and can be compared.
            list = AttachmentLDAO::_add(list, std::to_string(code.externalIntId), std::to_string(server.externalIntId),
                                        "externalIntId/sqlid");
            list = AttachmentLDAO::_add(list, code.sysUId, server.sysUId, "sysUID/uuid");
            list = AttachmentLDAO::_add(list, AnalyticsLDAO::keyText(code, child), AnalyticsLDAO::keyText(server, child),
                                        child ? "analytics entity-level-analyticsId-parentId"
                                              : "analytics entity-level-analyticsId");
            // Taking the front of an empty list is undefined, so a server record without names is
            // shown with an empty one.
            const std::string name = server.names.empty() ? std::string() : server.names.front();
            const std::string inner = TS::lArgs("1119^{0} has the same key:\n{1}", {name, list});
            return TS::lArgs("1387^Another analytics with the same key already exists on the server.\n{0}", {inner});
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    static void serverDeleteOne(const Analytics& code) { AnalyticsDAO::deleteOne(code); }
};

// A page of the codes of one entity and level, on SQLite: a filter text is looked for through
// the text index where few codes hold it, else in the codes of the level a slice at a time.
Result<std::vector<Analytics>> analyticsList(const AnalyticsSDAO& store, const std::string& entity,
                                             const std::string& level, const AnalyticsLDAO::ListOptions& o) {
    // An empty parent adds no condition, which differs from asking for codes whose parent is
    // empty. The deleted flag always adds one: a list holds either live codes or deleted ones,
    // never both.
    SqlFilterMap filters{{"entity", entity}, {"level", level}};
    if (!o.parentId.empty()) filters.set("parentId", o.parentId);
    filters.set("deleted", o.isDeleted);
    // Every read below uses this order: offsets mean something only over ordered rows, and the
    // page must follow the codes whichever way the text is looked for.
    const std::vector<SqlSortProperty> byCode{BaseLDAO::sqlSortAsc("analyticsId")};
    if (o.filter.empty())
        return store.getListFilterSync({.count = o.count, .filters = filters, .offset = o.offset, .sortProperties = byCode});
    // The names are tested here, so the page is cut after the test.
    const std::string text = StringTools::toLower(o.filter);
    // The filtered reads go through this object, whose type names the two text index calls. The
    // store parameter serves only the list without a filter text.
    const AnalyticsSearchSDAO s;
    std::vector<Analytics> page;
    // Kept outside the lambda, with the page, so that both carry on from one slice to the next.
    // With offset 2 and count 2, the first two matches are skipped and the third and fourth taken,
    // even if they lie in different slices.
    int64_t skipped = 0;
    // Takes the codes that hold the text, in order; true once the page is full.
    const auto take = [&](std::vector<Analytics>& codes) {
        for (Analytics& code : codes) {
            if (!analyticsNamesContain(code, text)) continue;
            // As on the store: the offset counts only with a count.
            if (o.count > 0 && skipped < o.offset) {
                ++skipped;
                continue;
            }
            // The code is moved out, so the caller must not read the elements afterwards; the size
            // of its list does not change. With a count of 0 the page is never full, and the walk
            // goes on to the last code.
            page.push_back(std::move(code));
            if (o.count > 0 && static_cast<int64_t>(page.size()) == o.count) return true;
        }
        return false;
    };
    // A text few codes hold: the text index names them, and only those are read.
    if (s.textIndexCondition(o.filter, {"names"})) {
        // One more than the limit is asked for, to tell "exactly 500" from "more than 500". With
        // 501 ids the list may be cut short, so it is not used.
        Result<std::vector<int64_t>> matches = s.textIndexMatches(o.filter, kAnalyticsFewMatches + 1);
        // A failed index read is not reported: the walk below gives the same answer without the
        // index.
        if (matches.ok() && static_cast<int64_t>(matches->size()) <= kAnalyticsFewMatches) {
            if (matches->empty()) return page;
            SqlFilterMap among = filters;
            // The index was given the text alone, so entity, level, parent and deletion still have
            // to be conditions beside the ids.
            among.set("id", std::vector<DynValue>(matches->begin(), matches->end()));
            // No count or offset is passed: the names are tested again in take, and cutting the
            // rows before that test could lose matches.
            Result<std::vector<Analytics>> codes = s.getListFilterSync({.filters = among, .sortProperties = byCode});
            if (!codes.ok()) return codes;
            // The answer of take does not matter here, as there is no further slice to read.
            take(codes.value());
            return page;
        }
    }
    // A common text fills the page soon: the codes in order, a slice at a time.
    const int64_t slice = std::max<int64_t>(kAnalyticsSlice, o.count * 4);
    // The slice is at least 200 and otherwise four times the count: a count of 20 reads 200 at a
    // time, a count of 100 reads 400. The loop ends when the page is full or a slice comes back
    // short. With 400 codes and a slice of 200, a third, empty read ends it.
    for (int64_t at = 0;; at += slice) {
        Result<std::vector<Analytics>> codes =
            s.getListFilterSync({.count = slice, .filters = filters, .offset = at, .sortProperties = byCode});
        // An error in a later slice discards the matches gathered so far: the caller gets a whole
        // page or the error.
        if (!codes.ok()) return codes;
        const bool last = static_cast<int64_t>(codes->size()) < slice;
        if (take(codes.value()) || last) return page;
    }
}

// This store takes the options itself, the filter text as it was typed. The arguments go by
// position, and a bool and an integer convert to each other silently, so their order needs care.
Result<std::vector<Analytics>> analyticsList(const AnalyticsIDAO& store, const std::string& entity,
                                             const std::string& level, const AnalyticsLDAO::ListOptions& o) {
    return store.getList(entity, level, o.count, o.filter, o.isDeleted, o.offset, o.parentId);
}

// The codes of one entity and level under one parent, on either engine.
Result<std::vector<Analytics>> analyticsChildren(const AnalyticsSDAO& s, const std::string& entity,
                                                 const std::string& level, const std::string& parentId) {
    // The parent is always a condition here: an empty one finds the codes whose parent is empty,
    // not the codes of every parent.
    return s.getListFilterSync(
        {.filters = {{"entity", entity}, {"level", level}, {"parentId", parentId}, {"deleted", false}},
         .sortProperties = {BaseLDAO::sqlSortAsc("analyticsId")}});
}
Result<std::vector<Analytics>> analyticsChildren(const AnalyticsIDAO& s, const std::string& entity,
                                                 const std::string& level, const std::string& parentId) {
    return s.getListChild(entity, level, parentId);
}

}  // namespace

Result<Analytics> AnalyticsLDAO::create() {
    Result<Analytics> made = AnalyticsOps::createBase();
    if (made.ok()) resize(made.value());
    return made;
}

void AnalyticsLDAO::resize(Analytics& code) {
    // A failed resize is only logged, so callers, create among them, get no sign of it and cannot
    // count on the names being sized.
    if (std::string error = DicAnalytics().resize(code, {}); !error.empty()) LogService::error("AnalyticsLDAO.resize: " + error);
}

Result<std::optional<Analytics>> AnalyticsLDAO::get(int64_t id) { return AnalyticsOps::getSync(id); }
Result<std::optional<Analytics>> AnalyticsLDAO::getBySysUIdSync(const std::string& sysUId) {
    return AnalyticsOps::getBySysUIdSync(sysUId);
}
Result<std::optional<Analytics>> AnalyticsLDAO::getByExternalIdSync(int64_t externalIntId) {
    return AnalyticsOps::getByExternalIdSync(externalIntId);
}
// The same read as the Sync variant, so it too answers before it returns.
Result<std::optional<Analytics>> AnalyticsLDAO::getByExternalId(int64_t externalIntId) {
    return AnalyticsOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Analytics>> AnalyticsLDAO::getLocalObject(const Analytics& imported) {
    return AnalyticsOps::getLocalObject(imported);
}
std::string AnalyticsLDAO::justSaveSync(Analytics& code) { return AnalyticsOps::justSaveSync(code); }
std::string AnalyticsLDAO::justSaveAllSync(std::vector<Analytics>& codes) { return AnalyticsOps::justSaveAllSync(codes); }

std::string AnalyticsLDAO::canSave(const Analytics& code) { return AnalyticsOps::canSave(code); }
std::string AnalyticsLDAO::save(Analytics& code, bool callCanSave, bool isToSynchronize) {
    return AnalyticsOps::save(code, callCanSave, isToSynchronize);
}
Result<std::optional<Analytics>> AnalyticsLDAO::getSameKeyObject(const Analytics& code) {
    return AnalyticsOps::getSameKeyObject(code);
}
std::string AnalyticsLDAO::delete_(Analytics& code) { return AnalyticsOps::delete_(code); }
std::string AnalyticsLDAO::cloudDelete(const Analytics& code) { return AnalyticsOps::cloudDelete(code); }
std::string AnalyticsLDAO::undelete(Analytics& code) { return AnalyticsOps::undelete(code); }
std::string AnalyticsLDAO::canRecreateOnCloud(const Analytics& code) { return AnalyticsOps::canRecreateOnCloud(code); }

Result<int64_t> AnalyticsLDAO::countAll() { return AnalyticsOps::countAll(); }
Result<int64_t> AnalyticsLDAO::countToSynchronize() { return AnalyticsOps::countToSynchronize(); }
Result<std::vector<Analytics>> AnalyticsLDAO::getToSynchronize() { return AnalyticsOps::getToSynchronize(); }
Result<int64_t> AnalyticsLDAO::getLastExternalIntId() { return AnalyticsOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> AnalyticsLDAO::getExternalIds() { return AnalyticsOps::getExternalIds(); }
Result<std::vector<Analytics>> AnalyticsLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                            int64_t offset) {
    return AnalyticsOps::getListFilter(count, filters, offset);
}
Result<int64_t> AnalyticsLDAO::getCountFilter(const SqlFilterMap& filters) { return AnalyticsOps::getCountFilter(filters); }

Result<std::vector<Analytics>> AnalyticsLDAO::getList(const std::string& entity, const std::string& level,
                                                      const ListOptions& o) {
    return AnalyticsOps::list("getList", [&](const auto& s) { return analyticsList(s, entity, level, o); });
}

Result<std::vector<Analytics>> AnalyticsLDAO::getListChild(const std::string& entity, const std::string& level,
                                                           const std::string& parentId) {
    return AnalyticsOps::list("getListChild",
                              [&](const auto& s) { return analyticsChildren(s, entity, level, parentId); });
}

std::vector<CodeName> AnalyticsLDAO::getListCodeName(const std::string& entity, const std::string& level,
                                                     const std::string& parentId) {
    // Both branches give live codes only and no limit. Without a parent, a child level lists the
    // codes of all its parents together, so one code may appear more than once.
    Result<std::vector<Analytics>> codes =
        parentId.empty() ? getList(entity, level) : getListChild(entity, level, parentId);
    if (!codes.ok()) return {{"ERROR", codes.error()}};
    std::vector<CodeName> out{{"", ""}};
    for (const Analytics& a : codes.value()) {
        // Left out so that the leading empty pair stays the only one with an empty code.
        if (a.analyticsId.empty()) continue;
        // A code whose first name is empty (stored lists always have one) shows its code.
        const bool nameless = a.names.empty() || a.names.front().empty();
        // Code "10" named "Paris" gives ("10", "Paris"); with an empty first name it gives ("10",
        // "10").
        out.push_back({a.analyticsId, nameless ? a.analyticsId : a.names.front()});
    }
    return out;
}

Maps::CodeLabels AnalyticsLDAO::getMap(const std::string& entity, const std::string& level,
                                       const std::string& parentId) {
    Maps::CodeLabels out;
    // Built from the pick list, so it keeps the same order and the same leading empty pair. The
    // pair ("10", "Paris") becomes ("10", "10").
    for (const CodeName& c : getListCodeName(entity, level, parentId)) {
        // The one pair of a failed read keeps its text.
        out.emplace_back(c.code, c.code == "ERROR" ? c.name : c.code);
    }
    return out;
}

// Entity "A", level "2", code "10" and parent "X" give "A-2-10", or "A-2-10-X" for a child level.
// The flag decides, not the parent: a child code with an empty parent ends in a hyphen.
std::string AnalyticsLDAO::keyText(const Analytics& code, bool isChild) {
    std::string text = code.entity + "-" + code.level + "-" + code.analyticsId;
    if (isChild) text += "-" + code.parentId;
    return text;
}

}  // namespace neska
