#include "store/dao/size_grid_dao.h"

#include "model/dictionary/tables/dic_size_grid.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& SizeGridDAO::serverTable() {
    static const ServerTable table = ServerTable::of(SizeGrid::recordSchema());
    return table;
}

ServerTableDescriptor<SizeGrid>& SizeGridDAO::descriptor() {
    static ServerTableDescriptor<SizeGrid> d = [] {
        ServerTableDescriptor<SizeGrid> x;
        x.table = &SizeGridDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicSizeGrid()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<SizeGrid>> SizeGridDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<SizeGrid>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<SizeGrid>> SizeGridDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                          std::optional<std::string> where) {
    return ServerTableEngine<SizeGrid>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> SizeGridDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<SizeGrid>::importInStore(descriptor(), args);
}

std::optional<std::vector<SizeGrid>> SizeGridDAO::postList(const ApiParam& apiParam, bool fix,
                                                           std::vector<SizeGrid> records, Synchronization& sync) {
    return ServerTableEngine<SizeGrid>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool SizeGridDAO::deleteOne(const SizeGrid& grid) { return ServerTableEngine<SizeGrid>::deleteOne(descriptor(), grid); }

}  // namespace neska
