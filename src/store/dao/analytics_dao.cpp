/*
 * Gives the Analytics codes their server access by two routes. The plain read and the delete go
 * directly to BaseDAO with the table's names, while the read by version, the import and the post
 * pass the shared descriptor to the generic table engine. A change to the descriptor therefore
 * does not touch the first two.
 */
#include "store/dao/analytics_dao.h"

#include "base/services/session_service.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& AnalyticsDAO::serverTable() {
    // The noun is already plural: "analytics", not "analyticss".
    static const ServerTable table = ServerTable::of(Analytics::recordSchema(), "analytics");
    return table;
}

std::optional<std::vector<Analytics>> AnalyticsDAO::getList(const ApiParam& apiParam, const std::string& where) {
    // Needs no descriptor, so this read does not depend on the local side having been installed.
    return BaseDAO::getList<Analytics>(apiParam, serverTable(), 0, where);
}

std::optional<std::vector<Analytics>> AnalyticsDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                            std::optional<std::string> where) {
    return ServerTableEngine<Analytics>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

void AnalyticsDAO::deleteOne(const Analytics& code) {
    // Nothing is returned, so a failure reaches the caller as an exception alone. A caller must
    // let it stop the local delete that follows, or the code would vanish here and stay on the
    // server.
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), code);
}

ServerTableDescriptor<Analytics>& AnalyticsDAO::descriptor() {
    static ServerTableDescriptor<Analytics> d = [] {
        ServerTableDescriptor<Analytics> x;
        x.table = &AnalyticsDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicAnalytics()); };
        return x;
    }();
    return d;
}

std::optional<DateTime> AnalyticsDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<Analytics>::importInStore(descriptor(), args);
}

std::optional<std::vector<Analytics>> AnalyticsDAO::postList(const ApiParam& apiParam, bool fix, std::vector<Analytics> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<Analytics>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
