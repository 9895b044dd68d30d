/*
 * Supplies BaseDAO with the table description of BatchSerial records, made once from their schema,
 * so that its generic list and delete can serve this record type too.
 */
#include "dao/batch_serial_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& BatchSerialDAO::serverTable() {
    static const ServerTable table = ServerTable::of(BatchSerial::recordSchema());
    return table;
}

std::optional<std::vector<BatchSerial>> BatchSerialDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<BatchSerial>(apiParam, serverTable(), 0, where);
}

void BatchSerialDAO::deleteOne(const BatchSerial& record) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), record);
}

}  // namespace neska
