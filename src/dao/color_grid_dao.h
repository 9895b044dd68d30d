#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/color_grid.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the colour grids (server table "colrange"): what the local deletes and undeletes ask.
class ColorGridDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's colour grids that match the where text; deleted ones come back as empty records with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<ColorGrid>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the grid on the server with the session's parameters, before it is deleted locally;
    // nothing is sent for one without server id. Throws DaoException.
    static void deleteOne(const ColorGrid& grid);
};

}  // namespace neska
