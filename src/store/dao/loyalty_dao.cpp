#include "store/dao/loyalty_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

using LoyaltyEngine = ServerTableEngine<Loyalty>;

const ServerTable& LoyaltyDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Loyalty::recordSchema());
    return table;
}

ServerTableDescriptor<Loyalty>& LoyaltyDAO::descriptor() {
    static ServerTableDescriptor<Loyalty> d = [] {
        ServerTableDescriptor<Loyalty> x;
        x.table = &LoyaltyDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<Loyalty>> LoyaltyDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                        std::optional<std::string> where) {
    return LoyaltyEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> LoyaltyDAO::importInStore(ImportArgs& args) {
    return LoyaltyEngine::importInStore(descriptor(), args);
}

}  // namespace neska
