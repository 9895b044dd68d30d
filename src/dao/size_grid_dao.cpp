/*
 * Joins the size grid record to BaseDAO's read and delete, with one shared table description.
 */
#include "dao/size_grid_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& SizeGridDAO::serverTable() {
    static const ServerTable table = ServerTable::of(SizeGrid::recordSchema());
    return table;
}

// Callers choose the connection through apiParam, while deleteOne below always works with the
// session's.
std::optional<std::vector<SizeGrid>> SizeGridDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<SizeGrid>(apiParam, serverTable(), 0, where);
}

void SizeGridDAO::deleteOne(const SizeGrid& grid) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), grid); }

}  // namespace neska
