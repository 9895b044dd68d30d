/*
 * Reads and imports document rows through the generic engine, with a shared descriptor created on
 * first use. DocRowsPaymentsDAO uses the same table description to recover the server ids of rows
 * before it posts.
 */
#include "store/dao/doc_row_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

using DocRowEngine = ServerTableEngine<DocRow>;

const ServerTable& DocRowDAO::serverTable() {
    static const ServerTable table = ServerTable::of(DocRow::recordSchema());
    return table;
}

ServerTableDescriptor<DocRow>& DocRowDAO::descriptor() {
    static ServerTableDescriptor<DocRow> d = [] {
        ServerTableDescriptor<DocRow> x;
        x.table = &DocRowDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<DocRow>> DocRowDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                  std::optional<std::string> where) {
    return DocRowEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> DocRowDAO::importInStore(ImportArgs& args) {
    // The local store functions must already be installed on the descriptor, because the engine
    // writes the rows through it.
    return DocRowEngine::importInStore(descriptor(), args);
}

}  // namespace neska
