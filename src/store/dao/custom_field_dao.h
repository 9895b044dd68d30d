#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/custom_field.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the folder's own fields (server table "field"): only read and imported,
// never posted; importing stores the records and changes no column.
class CustomFieldDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<CustomField>& descriptor();

    // The server's records that match the where text (by change-tracking version when given);
    // deleted ones come back as empty records with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<CustomField>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<CustomField>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                     std::optional<std::string> where);
    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
};

}  // namespace neska
