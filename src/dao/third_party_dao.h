#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/third_party.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the third parties (server table "cust"): what the local deletes and
// undeletes ask.
class ThirdPartyDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's third parties that match the where text; deleted ones come back as empty
    // records with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<ThirdParty>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the third party on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for one without server id. Throws DaoException.
    static void deleteOne(const ThirdParty& thirdParty);
};

}  // namespace neska
