/*
 * Gives Color records their typed access to the server by passing one shared descriptor to
 * ServerTableEngine<Color> in each operation. The table description and the descriptor are both
 * created on first use and then live as long as the program. No state is kept here besides these
 * two.
 */
#include "store/dao/color_dao.h"

#include "model/dictionary/tables/dic_color.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ColorDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Color::recordSchema());
    return table;
}

ServerTableDescriptor<Color>& ColorDAO::descriptor() {
    static ServerTableDescriptor<Color> d = [] {
        ServerTableDescriptor<Color> x;
        // Stores the function and not its result, so filling the descriptor does not yet build the
        // table.
        x.table = &ColorDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicColor()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Color>> ColorDAO::getList(const ApiParam& apiParam, const std::string& where) {
    // No change-tracking version is given here; a caller who has one uses the three-argument
    // overload.
    return ServerTableEngine<Color>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Color>> ColorDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                    std::optional<std::string> where) {
    return ServerTableEngine<Color>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ColorDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<Color>::importInStore(descriptor(), args);
}

std::optional<std::vector<Color>> ColorDAO::postList(const ApiParam& apiParam, bool fix, std::vector<Color> records,
                                                     Synchronization& sync) {
    return ServerTableEngine<Color>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool ColorDAO::deleteOne(const Color& color) { return ServerTableEngine<Color>::deleteOne(descriptor(), color); }

}  // namespace neska
