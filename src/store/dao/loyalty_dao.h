#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/loyalty.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the loyalty cards (server table "fidel"): imported only. A card changed
// locally keeps its export mark and is never sent.
class LoyaltyDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<Loyalty>& descriptor();

    // Deleted ones come back as empty cards with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<Loyalty>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                       std::optional<std::string> where);

    static std::optional<DateTime> importInStore(ImportArgs& args);
};

}  // namespace neska
