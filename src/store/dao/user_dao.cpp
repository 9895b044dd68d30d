/*
 * Binds the User record to the generic ServerTableEngine, so that reading, importing, posting and
 * deleting users on the server all run through shared code. Each operation passes the one
 * descriptor, which leads to the table built from the record's schema and to a maker of the
 * dictionary.
 */
#include "store/dao/user_dao.h"

#include "model/dictionary/tables/dic_user.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& UserDAO::serverTable() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const ServerTable table = ServerTable::of(User::recordSchema());
    return table;
}

ServerTableDescriptor<User>& UserDAO::descriptor() {
    static ServerTableDescriptor<User> d = [] {
        ServerTableDescriptor<User> x;
        // The function's address is stored, not its result: setting up the descriptor does not
        // build the table.
        x.table = &UserDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicUser()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<User>> UserDAO::getList(const ApiParam& apiParam, const std::string& where) {
    // With no ctVersion given, nullopt goes to the engine.
    return ServerTableEngine<User>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<User>> UserDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<User>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> UserDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<User>::importInStore(descriptor(), args);
}

std::optional<std::vector<User>> UserDAO::postList(const ApiParam& apiParam, bool fix, std::vector<User> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<User>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool UserDAO::deleteOne(const User& user) { return ServerTableEngine<User>::deleteOne(descriptor(), user); }

}  // namespace neska
