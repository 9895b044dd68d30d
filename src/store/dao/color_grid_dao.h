#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/color_grid.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the colour grids (server table "colrange").
class ColorGridDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by ColorGridLDAO.
    static ServerTableDescriptor<ColorGrid>& descriptor();

    // The server's colour grids that match the where text; deleted ones come back as empty records with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<ColorGrid>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<ColorGrid>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                         std::optional<std::string> where);

    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the records marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<ColorGrid>> postList(const ApiParam& apiParam, bool fix,
                                                          std::vector<ColorGrid> records, Synchronization& sync);
    // Deletes the record on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for one without server id. True when the server no longer has it
    // (404 included); a reference from another table, 405 or any other answer is thrown as
    // DaoException.
    static bool deleteOne(const ColorGrid& grid);
};

}  // namespace neska
