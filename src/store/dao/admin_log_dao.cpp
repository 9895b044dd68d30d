/*
 * Reads the server's log entries of a period straight through BaseDAO, without a table descriptor
 * or the engine. The period becomes a where text, and the answer is gathered into one list.
 */
#include "store/dao/admin_log_dao.h"

#include <nlohmann/json.hpp>

#include "store/dao/base_dao.h"

namespace neska {

namespace {

// The log is no table of records: its read names itself here.
const ServerTable& logTable() {
    static const ServerTable table = [] {
        ServerTable t;
        t.code = "log";
        t.daoName = "AdminLogDAO";
        t.recordName = "AdminLog";
        t.noun = "adminLog";
        t.plural = "adminLogs";
        return t;
    }();
    return table;
}

}  // namespace

std::string AdminLogDAO::periodWhere(const DateTime& from, const DateTime& to) {
    const char* pattern = "yyyy-MM-dd HH:mm:ss";
    // BETWEEN includes both ends: for 08:00:00 to 09:00:00, an entry stamped exactly 09:00:00
    // matches. The pattern yields no quote characters, so nothing needs doubling.
    return "[created] BETWEEN '" + from.format(pattern) + "' AND '" + to.format(pattern) + "'";
}

std::optional<std::vector<AdminLog>> AdminLogDAO::getList(const ApiParam& apiParam, const DateTime& from,
                                                          const DateTime& to) {
    std::vector<AdminLog> list;
    // Both callbacks append to the same list, which keeps live and deleted entries in the order
    // they are read. No entries gives an empty vector, not an empty optional.
    BaseDAO::readList(
        apiParam, logTable(), 0, periodWhere(from, to),
        [&list](const Json& object) { list.push_back(AdminLog::fromJson(object)); },
        [&list](int64_t sqlid) {
            AdminLog entry;
            entry.deleted = true;
            entry.externalIntId = sqlid;
            list.push_back(std::move(entry));
        },
        "SqlId");
    return list;
}

}  // namespace neska
