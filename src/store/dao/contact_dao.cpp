/*
 * Reads, imports and posts Contact records through the generic engine, with one shared descriptor
 * as the only state. There is no separate delete call: the descriptor tells the engine that the
 * server offers none, and a deletion goes out as a posted record instead.
 */
#include "store/dao/contact_dao.h"

#include "model/dictionary/tables/dic_contact.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ContactDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Contact::recordSchema());
    return table;
}

ServerTableDescriptor<Contact>& ContactDAO::descriptor() {
    static ServerTableDescriptor<Contact> d = [] {
        ServerTableDescriptor<Contact> x;
        x.table = &ContactDAO::serverTable;
        // Has to be set while the descriptor is being built, so that no operation ever sees the
        // default value.
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicContact()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Contact>> ContactDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<Contact>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Contact>> ContactDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<Contact>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ContactDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<Contact>::importInStore(descriptor(), args);
}

std::optional<std::vector<Contact>> ContactDAO::postList(const ApiParam& apiParam, bool fix, std::vector<Contact> records,
                                                  Synchronization& sync) {
    // The records are taken by value and moved on, so the caller's own list is not changed by the
    // post unless it was moved in.
    return ServerTableEngine<Contact>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
