/*
 * Lets BaseDAO list and delete ColorGrid records, using a table description that is created from
 * the schema on first use and lives until the program ends.
 */
#include "dao/color_grid_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& ColorGridDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ColorGrid::recordSchema());
    return table;
}

std::optional<std::vector<ColorGrid>> ColorGridDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<ColorGrid>(apiParam, serverTable(), 0, where);
}

void ColorGridDAO::deleteOne(const ColorGrid& grid) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), grid); }

}  // namespace neska
