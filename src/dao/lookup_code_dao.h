#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "om_api/lookup_code.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the lookup codes (server table "incodes"); the codes of lookup table 1 are
// the folder's settings, so this table also carries the settings between devices.
class LookupCodeDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's codes that match the where text (by change-tracking version when ctVersion > 0);
    // deleted ones come back as empty codes with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<LookupCode>> getList(const ApiParam& apiParam, const std::string& where = "",
                                                          int64_t ctVersion = 0);
    // Deletes the code on the server with the session's parameters, before it is deleted locally.
    // Nothing is sent for a code without server id; a code the server no longer has counts as
    // deleted. Throws DaoException.
    static void deleteOne(const LookupCode& code);
};

}  // namespace neska
