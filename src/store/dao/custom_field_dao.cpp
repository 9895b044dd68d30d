/*
 * Reads and imports CustomField records through the generic engine. The descriptor gets no
 * dictionary factory, because nothing is posted from here and so no record has to be checked
 * before sending.
 */
#include "store/dao/custom_field_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

const ServerTable& CustomFieldDAO::serverTable() {
    static const ServerTable table = ServerTable::of(CustomField::recordSchema());
    return table;
}

ServerTableDescriptor<CustomField>& CustomFieldDAO::descriptor() {
    // One object for the whole program: its local side must be installed on this reference and not
    // on a copy, or importInStore would not see it.
    static ServerTableDescriptor<CustomField> d = [] {
        ServerTableDescriptor<CustomField> x;
        x.table = &CustomFieldDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<CustomField>> CustomFieldDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<CustomField>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<CustomField>> CustomFieldDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<CustomField>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> CustomFieldDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<CustomField>::importInStore(descriptor(), args);
}

}  // namespace neska
