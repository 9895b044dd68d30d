#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/analytics.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the analytic codes (server table "anacode"): what the local same-key check
// and the server delete of a code need.
class AnalyticsDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's codes that match the where text; deleted ones come back as empty codes with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Analytics>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the code on the server with the session's parameters, before it is deleted locally.
    // Nothing is sent for a code without server id; a code the server no longer has counts as
    // deleted. Throws DaoException.
    static void deleteOne(const Analytics& code);
};

}  // namespace neska
