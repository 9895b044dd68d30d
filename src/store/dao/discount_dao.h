#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/discount.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the multi-criteria discounts (server table "discount").
class DiscountDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by DiscountLDAO.
    static ServerTableDescriptor<Discount>& descriptor();

    // The custom fields of the stored discount with that local id (none when it is not stored);
    // installed by the local data access. An export keeps them on the local record whatever the
    // copy sent carried.
    static std::function<Result<std::optional<std::string>>(int64_t localId)>& storedCustoms();

    // The server's discounts that match the where text; deleted ones come back as empty records with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Discount>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Discount>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                        std::optional<std::string> where);

    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the records marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<Discount>> postList(const ApiParam& apiParam, bool fix,
                                                         std::vector<Discount> records, Synchronization& sync);
    // Deletes the record on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for one without server id. True when the server no longer has it
    // (404 included); a reference from another table, 405 or any other answer is thrown as
    // DaoException.
    static bool deleteOne(const Discount& discount);
};

}  // namespace neska
