#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc_row.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the document rows (server table "docdet"). Only the importing half: they go to
// the server with their document (DocRowsPaymentsDAO).
class DocRowDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side and its hook are installed by the
    // local data access.
    static ServerTableDescriptor<DocRow>& descriptor();

    // Deleted ones come back as empty records with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<DocRow>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                       std::optional<std::string> where);

    static std::optional<DateTime> importInStore(ImportArgs& args);
};

}  // namespace neska
