#include "dao/doc_rows_payments_dao.h"

#include <optional>
#include <string>
#include <vector>

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& DocRowsPaymentsDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Doc::recordSchema());
    return table;
}

Doc DocRowsPaymentsDAO::insertOne(const Doc& doc) {
    const ApiParam& apiParam = SessionService::apiParam();
    const int64_t id = BaseDAO::insertOne(apiParam, serverTable(), doc);
    if (id == 0) {
        // Not created: nothing to read back, and the caller must not take a number from it.
        Doc none;
        none.externalIntId = 0;
        none.number = 0;
        return none;
    }
    // The server answers only the id: the number it gave is read back with the stored document.
    std::optional<std::vector<Doc>> stored =
        BaseDAO::getList<Doc>(apiParam, serverTable(), 0, "[sqlid] = " + std::to_string(id));
    if (!stored || stored->empty())
        throw DaoException("The server does not answer the document " + std::to_string(id) + " it created");
    return stored->front();
}

}  // namespace neska
