/*
 * Passes journal reads and deletes to BaseDAO with the table description of the journal record.
 */
#include "dao/journal_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& JournalDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Journal::recordSchema());
    return table;
}

// An empty optional from BaseDAO is passed on unchanged, so test it before using the vector.
std::optional<std::vector<Journal>> JournalDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Journal>(apiParam, serverTable(), 0, where);
}

void JournalDAO::deleteOne(const Journal& journal) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), journal); }

}  // namespace neska
