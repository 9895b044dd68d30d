#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/discount.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the discounts (server table "discount"): what the local deletes and undeletes ask.
class DiscountDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's discounts that match the where text; deleted ones come back with only the
    // server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Discount>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the discount on the server with the session's parameters, before it is deleted
    // locally; nothing is sent without a server id. Throws DaoException.
    static void deleteOne(const Discount& record);
};

}  // namespace neska
