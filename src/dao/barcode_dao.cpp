/*
 * Connects Barcode records to BaseDAO's generic list and delete; the record schema supplies the
 * table description, built once and returned by reference to both.
 */
#include "dao/barcode_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& BarcodeDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Barcode::recordSchema());
    return table;
}

std::optional<std::vector<Barcode>> BarcodeDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Barcode>(apiParam, serverTable(), 0, where);
}

void BarcodeDAO::deleteOne(const Barcode& record) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), record);
}

}  // namespace neska
