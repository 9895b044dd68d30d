#include "store/dao/journal_dao.h"

#include "base/services/session_service.h"
#include "model/dictionary/tables/dic_journal.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using Engine = ServerTableEngine<Journal>;

const ServerTable& JournalDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Journal::recordSchema());
    return table;
}

ServerTableDescriptor<Journal>& JournalDAO::descriptor() {
    static ServerTableDescriptor<Journal> d = [] {
        ServerTableDescriptor<Journal> x;
        x.table = &JournalDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicJournal()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Journal>> JournalDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return Engine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Journal>> JournalDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                        std::optional<std::string> where) {
    return Engine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> JournalDAO::importInStore(ImportArgs& args) { return Engine::importInStore(descriptor(), args); }

std::optional<std::vector<Journal>> JournalDAO::postList(const ApiParam& apiParam, bool fix,
                                                         std::vector<Journal> journals, Synchronization& sync) {
    return Engine::postList(descriptor(), apiParam, fix, std::move(journals), sync);
}

bool JournalDAO::deleteOne(const Journal& journal) { return Engine::deleteOne(descriptor(), journal); }

}  // namespace neska
