/*
 * Reads document heads through BaseDAO, against a table description that is built on the first
 * call and reused afterwards.
 */
#include "dao/doc_dao.h"

#include "dao/base_dao.h"

namespace neska {

const ServerTable& DocDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Doc::recordSchema());
    return table;
}

std::optional<std::vector<Doc>> DocDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Doc>(apiParam, serverTable(), 0, where);
}

}  // namespace neska
