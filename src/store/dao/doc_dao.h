#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the document heads (server table "dochead"). Only the importing half:
// documents go to the server whole (DocRowsPaymentsDAO) and are never deleted on it.
class DocDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side and its hook are installed by the
    // local data access.
    static ServerTableDescriptor<Doc>& descriptor();

    // The server's document heads that match the where text; deleted ones come back as empty
    // documents with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Doc>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Doc>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                   std::optional<std::string> where);

    // Imports the table's new and changed document heads (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
};

}  // namespace neska
