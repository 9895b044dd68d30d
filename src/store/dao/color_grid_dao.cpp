/*
 * Connects ColorGrid records to the generic engine, which does the reading, importing, posting and
 * deleting. What is particular to this table sits in a single descriptor, filled with the table
 * function and the dictionary factory when it is first asked for. Parts left at their defaults can
 * still be set through the returned reference, and must be in place before an operation that needs
 * them.
 */
#include "store/dao/color_grid_dao.h"

#include "model/dictionary/tables/dic_color_grid.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ColorGridDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ColorGrid::recordSchema());
    return table;
}

ServerTableDescriptor<ColorGrid>& ColorGridDAO::descriptor() {
    static ServerTableDescriptor<ColorGrid> d = [] {
        ServerTableDescriptor<ColorGrid> x;
        x.table = &ColorGridDAO::serverTable;
        // Each call makes a fresh dictionary owned by the caller, so two users do not share one.
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicColorGrid()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ColorGrid>> ColorGridDAO::getList(const ApiParam& apiParam, const std::string& where) {
    // Hands the text on as a present value; only the overload below can pass no text at all.
    return ServerTableEngine<ColorGrid>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ColorGrid>> ColorGridDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                            std::optional<std::string> where) {
    return ServerTableEngine<ColorGrid>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ColorGridDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<ColorGrid>::importInStore(descriptor(), args);
}

std::optional<std::vector<ColorGrid>> ColorGridDAO::postList(const ApiParam& apiParam, bool fix,
                                                             std::vector<ColorGrid> records, Synchronization& sync) {
    return ServerTableEngine<ColorGrid>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool ColorGridDAO::deleteOne(const ColorGrid& grid) {
    return ServerTableEngine<ColorGrid>::deleteOne(descriptor(), grid);
}

}  // namespace neska
