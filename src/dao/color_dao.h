#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/color.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the colours (server table "color"): what the local deletes and undeletes ask.
class ColorDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's colours that match the where text; deleted ones come back as empty records with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Color>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the colour on the server with the session's parameters, before it is deleted locally;
    // nothing is sent for one without server id. Throws DaoException.
    static void deleteOne(const Color& color);
};

}  // namespace neska
