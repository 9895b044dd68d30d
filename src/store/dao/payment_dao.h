#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/payment.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the back-office payments (server table "pay"): imported and posted; a
// payment is never deleted on the server.
class PaymentDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<Payment>& descriptor();

    // Deleted ones come back as empty payments with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<Payment>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                       std::optional<std::string> where);

    static std::optional<DateTime> importInStore(ImportArgs& args);

    // Posts the payments marked for export and writes the server's answers back; a deleted one
    // is unmarked and left out. None when the table's export failed (recorded on the run).
    static std::optional<std::vector<Payment>> postList(const ApiParam& apiParam, bool fix,
                                                        std::vector<Payment> payments, Synchronization& sync);
};

}  // namespace neska
