/*
 * Serves Color records through BaseDAO: a read uses the parameters it is given, a delete those of
 * the session, and both share one table description.
 */
#include "dao/color_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& ColorDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Color::recordSchema());
    return table;
}

std::optional<std::vector<Color>> ColorDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Color>(apiParam, serverTable(), 0, where);
}

void ColorDAO::deleteOne(const Color& color) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), color); }

}  // namespace neska
