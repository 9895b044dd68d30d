#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/admin_log.h"

namespace neska {

struct ApiParam;

// The server's administration log (server code "log"), read for the server-log screen. Nothing
// is stored and no run is touched.
class AdminLogDAO {
public:
    // The filter of a period: the two moments, written here, are the only values in it.
    static std::string periodWhere(const DateTime& from, const DateTime& to);
    // The entries created in the period, in server id order as the server answers them; a deleted
    // one comes back with only `deleted` and its server id (from "sqlid"). Throws DaoException.
    static std::optional<std::vector<AdminLog>> getList(const ApiParam& apiParam, const DateTime& from,
                                                        const DateTime& to);
};

}  // namespace neska
