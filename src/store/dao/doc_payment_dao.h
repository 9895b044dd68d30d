#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc_payment.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the document payments (server table "docpay"). Only the importing half: they go to
// the server with their document (DocRowsPaymentsDAO).
class DocPaymentDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side and its hook are installed by the
    // local data access.
    static ServerTableDescriptor<DocPayment>& descriptor();

    // Deleted ones come back as empty records with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<DocPayment>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                       std::optional<std::string> where);

    static std::optional<DateTime> importInStore(ImportArgs& args);
};

}  // namespace neska
