/*
 * Reads and imports document heads through the generic engine, using one descriptor that is filled
 * on first use. The table description is also what DocRowsPaymentsDAO builds on when it looks up
 * documents on the server.
 */
#include "store/dao/doc_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

using DocEngine = ServerTableEngine<Doc>;

const ServerTable& DocDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Doc::recordSchema());
    return table;
}

ServerTableDescriptor<Doc>& DocDAO::descriptor() {
    static ServerTableDescriptor<Doc> d = [] {
        ServerTableDescriptor<Doc> x;
        // Only the table is named here; the local side stays at its defaults until it is installed
        // through the reference, which must happen before an import.
        x.table = &DocDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<Doc>> DocDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return DocEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Doc>> DocDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                std::optional<std::string> where) {
    return DocEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> DocDAO::importInStore(ImportArgs& args) { return DocEngine::importInStore(descriptor(), args); }

}  // namespace neska
