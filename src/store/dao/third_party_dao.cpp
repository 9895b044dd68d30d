#include "store/dao/third_party_dao.h"

#include "model/dictionary/tables/dic_third_party.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ThirdPartyDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ThirdParty::recordSchema());
    return table;
}

ServerTableDescriptor<ThirdParty>& ThirdPartyDAO::descriptor() {
    static ServerTableDescriptor<ThirdParty> d = [] {
        ServerTableDescriptor<ThirdParty> x;
        x.table = &ThirdPartyDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicThirdParty()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ThirdParty>> ThirdPartyDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<ThirdParty>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ThirdParty>> ThirdPartyDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<ThirdParty>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ThirdPartyDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<ThirdParty>::importInStore(descriptor(), args);
}

std::optional<std::vector<ThirdParty>> ThirdPartyDAO::postList(const ApiParam& apiParam, bool fix, std::vector<ThirdParty> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<ThirdParty>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool ThirdPartyDAO::deleteOne(const ThirdParty& thirdParty) { return ServerTableEngine<ThirdParty>::deleteOne(descriptor(), thirdParty); }

}  // namespace neska
