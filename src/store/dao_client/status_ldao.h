#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/status.h"
#include "model/services/maps.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The statuses of documents per journal type, mirrored here by the import; never written by the
// user. Known by entity, journal type and status code together.
class StatusLDAO {
public:
    static Result<std::optional<Status>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<Status>> getSync(int64_t id);
    // By server id (unless held under another sysUId, logged), else by its key; a deleted import
    // by server id alone.
    static Result<std::optional<Status>> getLocalObject(const Status& imported);
    [[nodiscard]] static std::string justSaveSync(Status& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Status>& statuses);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Status>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    // By entity, journal type, then status code; count 0: all.
    static Result<std::vector<Status>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The not-deleted status, or none.
    static Result<std::optional<Status>> getByEntityJournalTypeStatusSync(const std::string& entity,
                                                                          const std::string& journalType,
                                                                          const std::string& status);
    // The not-deleted statuses of supplier orders (entity "D", journal type "SO"), by status code.
    static Result<std::vector<Status>> getList();
    // Each status code with its first name, in the list's order; a later status of the same code
    // gives its name to the earlier entry.
    static Maps::CodeLabels getMap(const std::vector<Status>& statuses);
};

}  // namespace neska
