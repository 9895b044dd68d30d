#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/status.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Status>;

// The statuses of the documents per journal type in the object database: the twin of StatusSDAO,
// found by their key through the index entity_journalType_status (in key order, ties by local
// id). A status's display order is stored at its own width (64 bits), as the SQLite column keeps it.
class StatusIDAO : public BaseIDAO<Status> {
public:
    StatusIDAO();

    // The first not-deleted status (by local id) with exactly that entity, journal type and code.
    Result<std::optional<Status>> getByEntityJournalTypeStatusSync(const std::string& entity,
                                                                   const std::string& journalType,
                                                                   const std::string& status) const;
    // The not-deleted statuses of supplier orders (entity "D", journal type "SO"), by status code,
    // as the SQLite store orders them.
    Result<std::vector<Status>> getList() const;
};

}  // namespace neska
