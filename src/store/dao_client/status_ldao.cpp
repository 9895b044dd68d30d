/*
 * Serves the document statuses from the local store, by id, by server id or by the three-part key,
 * and turns a list of them into code and label pairs. StatusOps adapts the shared TableLDAO base
 * to this table, and the public methods forward to it. Where the two engines need different calls,
 * a pair of overloads named alike hides the difference, and the overload is picked by the type of
 * the engine object.
 */
#include "store/dao_client/status_ldao.h"

#include "store/dao/status_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/status_idao.h"

namespace neska {

namespace {

struct StatusOps : TableLDAO<StatusOps, Status, StatusSDAO, StatusIDAO> {
    static constexpr const char* kClassName = "StatusLDAO";
    // Read from the descriptor at each call: deletions are posted exactly when the server table
    // has no delete of its own.
    static bool postsDeletions() { return !StatusDAO::descriptor().hasServerDelete; }

    static Result<std::optional<Status>> getLocalByKey(const Status& imported) {
        // All three parts must match, since the same status code may stand under another entity or
        // journal type as a separate status.
        return StatusLDAO::getByEntityJournalTypeStatusSync(imported.entity, imported.journalType, imported.status);
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("entity"), BaseLDAO::sqlSortAsc("journalType"), BaseLDAO::sqlSortAsc("status")};
    }
};

// The status of that key, on either engine.
Result<std::optional<Status>> byKey(const StatusSDAO& s, const std::string& entity, const std::string& journalType,
                                    const std::string& status) {
    // One record is enough, and deleted ones are filtered out, so a deleted status with the same
    // key is not returned.
    Result<std::vector<Status>> found = s.getListFilterSync(
        {.count = 1, .filters = {{"entity", entity}, {"journalType", journalType}, {"status", status}, {"deleted", false}}});
    if (!found.ok()) return failure(found.error());
    // No match is a successful read without a status, kept apart from the error returned above.
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}
Result<std::optional<Status>> byKey(const StatusIDAO& s, const std::string& entity, const std::string& journalType,
                                    const std::string& status) {
    return s.getByEntityJournalTypeStatusSync(entity, journalType, status);
}

// The statuses of supplier orders, on either engine.
Result<std::vector<Status>> supplierOrderStatuses(const StatusSDAO& s) {
    // Entity and journal type are fixed by the filter, so the shared sort comes down to the status
    // code.
    return s.getListFilterSync({.filters = {{"entity", "D"}, {"journalType", "SO"}, {"deleted", false}},
                                .sortProperties = StatusOps::fixedSort()});
}
// No filter or sort is passed on this side: the choice and order of the records rest on
// StatusIDAO::getList.
Result<std::vector<Status>> supplierOrderStatuses(const StatusIDAO& s) { return s.getList(); }

}  // namespace

Result<std::optional<Status>> StatusLDAO::getByExternalIdSync(int64_t externalIntId) {
    return StatusOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Status>> StatusLDAO::getSync(int64_t id) { return StatusOps::getSync(id); }

Result<std::optional<Status>> StatusLDAO::getLocalObject(const Status& imported) {
    return StatusOps::getLocalObject(imported);
}
std::string StatusLDAO::justSaveSync(Status& record) { return StatusOps::justSaveSync(record); }
std::string StatusLDAO::justSaveAllSync(std::vector<Status>& statuses) { return StatusOps::justSaveAllSync(statuses); }
Result<int64_t> StatusLDAO::countAll() { return StatusOps::countAll(); }
Result<int64_t> StatusLDAO::countToSynchronize() { return StatusOps::countToSynchronize(); }
Result<std::vector<Status>> StatusLDAO::getToSynchronize() { return StatusOps::getToSynchronize(); }
Result<int64_t> StatusLDAO::getLastExternalIntId() { return StatusOps::getLastExternalIntId(); }
Result<std::vector<Status>> StatusLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return StatusOps::getListFilter(count, filters, offset);
}
Result<int64_t> StatusLDAO::getCountFilter(const SqlFilterMap& filters) { return StatusOps::getCountFilter(filters); }

Result<std::optional<Status>> StatusLDAO::getByEntityJournalTypeStatusSync(const std::string& entity,
                                                                           const std::string& journalType,
                                                                           const std::string& status) {
    // The lambda is compiled once per engine, and each time overload resolution picks the matching
    // byKey. A further engine would need its own overload of byKey and of supplierOrderStatuses.
    return StatusOps::read("getByEntityJournalTypeStatusSync",
                           [&](const auto& s) { return byKey(s, entity, journalType, status); });
}

Result<std::vector<Status>> StatusLDAO::getList() {
    return StatusOps::list("getList", [](const auto& s) { return supplierOrderStatuses(s); });
}

// Built by a linear search per status so that the list's order is kept, which a sorted map would
// lose. Statuses A "Open", B "Sent", A "Closed" give A "Closed", then B "Sent".
Maps::CodeLabels StatusLDAO::getMap(const std::vector<Status>& statuses) {
    Maps::CodeLabels out;
    for (const Status& s : statuses) {
        // front() on an empty list is undefined, so a status without names gets an empty label and
        // still keeps its entry.
        const std::string name = s.names.empty() ? std::string() : s.names.front();
        bool replaced = false;
        for (auto& [code, label] : out) {
            if (code == s.status) {
                label = name;
                replaced = true;
                break;
            }
        }
        if (!replaced) out.emplace_back(s.status, name);
    }
    return out;
}

}  // namespace neska
