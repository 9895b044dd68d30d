#include "store/dao_client/lookup_table_ldao.h"

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/network_guard.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "store/dao/lookup_table_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/lookup_table_sdao.h"
#include "store/objectdb_dao/lookup_table_idao.h"

namespace neska {

namespace {

constexpr const char* kSettingsTable = "PARAM";

// The operation set of the table, with its key and fixed sort.
struct LookupTableOps : TableLDAO<LookupTableOps, LookupTable, LookupTableSDAO, LookupTableIDAO> {
    static constexpr const char* kClassName = "LookupTableLDAO";
    static constexpr const char* kCollection = "lookupTables";
    static bool postsDeletions() { return !LookupTableDAO::descriptor().hasServerDelete; }

    static Result<std::optional<LookupTable>> getLocalByKey(const LookupTable& imported) {
        return read("getLocalObject",
                    [&](const auto& s) { return s.getByLookupTableIdSync(imported.lookupTableId); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("name")}; }
};

// The message is also the thread's last error.
std::string failed(std::string message) {
    LookupTableLDAO::lastError() = message;
    return message;
}

// A read's error, kept as the thread's last error too.
ResultError readFailed(const std::string& message) { return failure(failed(message)); }

}  // namespace

std::string& LookupTableLDAO::lastError() {
    thread_local std::string text;
    return text;
}

std::string LookupTableLDAO::checkPrefix(const std::string& operation, const std::string& name) {
    return "LookupTableLDAO." + operation + "('" + name + "'): ";
}

// --- Ids and names ---

Result<int64_t> LookupTableLDAO::getTableIdSync(const std::string& name, bool logIfNotFound) {
    lastError().clear();
    if (auto cached = CacheService::getTableId(name)) return *cached;
    // The settings are read before any table exists.
    if (name == kSettingsTable) {
        Result<int64_t> count = countAllSync();
        if (!count.ok()) return readFailed(count.error());
        if (count.value() == 0) return int64_t{1};
    }
    Result<std::optional<LookupTable>> table = getByNameSync(name, logIfNotFound);
    if (!table.ok()) return readFailed(table.error());
    if (!table.value()) return int64_t{name == kSettingsTable ? 1 : 0};
    CacheService::putTableId(name, table.value()->lookupTableId);
    return table.value()->lookupTableId;
}

Result<int64_t> LookupTableLDAO::getTableId(const std::string& name) {
    lastError().clear();
    if (auto cached = CacheService::getTableId(name)) return *cached;
    Result<LookupTable> table = getByName(name);
    if (!table.ok()) return failure(table.error());
    CacheService::putTableId(name, table->lookupTableId);
    return table->lookupTableId;
}

Result<int64_t> LookupTableLDAO::get_idByName(const std::string& name) {
    Result<LookupTable> table = getByName(name);
    if (!table.ok()) return failure(table.error());
    // The local id, as the screens address a table by it.
    return table->id;
}

Result<std::optional<std::string>> LookupTableLDAO::getNameByLookupTableId(int64_t lookupTableId) {
    Result<std::optional<LookupTable>> table = getByLookupTableIdSync(lookupTableId);
    if (!table.ok()) return failure(table.error());
    if (!table.value()) return std::nullopt;
    return table.value()->name;
}

// --- One table ---

Result<std::optional<LookupTable>> LookupTableLDAO::getByNameSync(const std::string& name, bool logIfNotFound) {
    Result<std::optional<LookupTable>> table =
        LookupTableOps::read("getByNameSync", [&](const auto& s) { return s.getByNameSync(name); });
    if (table.ok() && !table.value() && logIfNotFound)
        LogService::error(checkPrefix("getByNameSync", name) + "lookupTable not found");
    return table;
}

Result<LookupTable> LookupTableLDAO::getByName(const std::string& name) {
    lastError().clear();
    // Only a table known to be missing is created: a failed look is no absence.
    Result<std::optional<LookupTable>> stored = getByNameSync(name, false);
    if (!stored.ok()) return readFailed(checkPrefix("getTableId", name) + stored.error());
    if (stored.value()) return std::move(*stored.value());
    Result<LookupTable> made = newSizedSync(name);
    if (!made.ok()) return readFailed(checkPrefix("getTableId", name) + made.error());
    LookupTable table = std::move(made).value();
    if (std::string message = fill(table); !message.empty()) {
        LogService::error("LookupTableLDAO.getTableId('" + name + "'):\n" + message);
        return failure(message);
    }
    if (std::string message = createAndSave(table); !message.empty()) {
        LogService::error("LookupTableLDAO.getTableId('" + name + "'):\n" + message);
        return failure(message);
    }
    LogService::info(checkPrefix("getTableId", name) + "lookupTable created with id " +
                     std::to_string(table.lookupTableId));
    return table;
}

Result<std::optional<LookupTable>> LookupTableLDAO::getByLookupTableIdSync(int64_t lookupTableId) {
    return LookupTableOps::read("getByLookupTableIdSync",
                                [&](const auto& s) { return s.getByLookupTableIdSync(lookupTableId); });
}

Result<std::optional<LookupTable>> LookupTableLDAO::getByExternalIdSync(int64_t externalIntId) {
    return LookupTableOps::getByExternalIdSync(externalIntId);
}

Result<std::optional<LookupTable>> LookupTableLDAO::get(int64_t id) {
    Result<std::optional<LookupTable>> table = LookupTableOps::getSync(id);
    if (table.ok() && table.value()) resize(*table.value());
    return table;
}

// --- New tables ---

Result<LookupTable> LookupTableLDAO::create() {
    Result<LookupTable> table = LookupTableOps::createBase();
    if (table.ok()) resize(table.value());
    return table;
}

Result<LookupTable> LookupTableLDAO::newSizedSync(const std::string& name) {
    Result<LookupTable> table = create();
    if (table.ok()) table->name = name;
    return table;
}

void LookupTableLDAO::resize(LookupTable& table) {
    if (std::string error = DicLookupTable().resize(table,
        {}); !error.empty()) LogService::error("LookupTableLDAO.resize: " + error);
}

// --- Checks ---

std::string LookupTableLDAO::isNotSized(const LookupTable& table, const std::string& operation) {
    const int64_t userLang = FolderHooks::count("USER_LANG");
    const int64_t alpha = FolderHooks::count("CODE_ALPHA");
    const int64_t num = FolderHooks::count("CODE_NUM");
    const int64_t log = FolderHooks::count("CODE_LOG");
    const struct {
        const char* field;
        size_t size;
        int64_t count;
    } lists[] = {
        {"names", table.names.size(), userLang},
        {"titleAlphas", table.titleAlphas.size(), alpha},
        {"lengthAlphas", table.lengthAlphas.size(), alpha},
        {"pictureAlphas", table.pictureAlphas.size(), alpha},
        {"titleNumerics", table.titleNumerics.size(), num},
        {"lengthNumerics", table.lengthNumerics.size(), num},
        {"pictureNumerics", table.pictureNumerics.size(), num},
        {"titleBooleans", table.titleBooleans.size(), log},
    };
    for (const auto& l : lists) {
        if (static_cast<int64_t>(l.size) != l.count)
            return failed(checkPrefix(operation, table.name) + "lookupTable." + l.field + " has the wrong size." +
                          "\nUse LookupTableLDAO.newSized() to create a valid object" +
                          "\nor use LookupLDAO.resize() to resize the object");
    }
    lastError().clear();
    return "";
}

std::string LookupTableLDAO::_errorName(const LookupTable& table, const std::string& operation) {
    if (table.name.empty()) return failed(checkPrefix(operation, table.name) + "lookupTableId.name is empty");
    if (table.name != StringTools::toUpper(table.name))
        return failed(checkPrefix(operation, table.name) + "lookupTableId.name must be uppercase");
    return "";
}

std::string LookupTableLDAO::canSaveSync(const LookupTable& table, const std::string& operation) {
    lastError().clear();
    const std::string prefix = checkPrefix(operation, table.name);
    if (table.lookupTableId == 0)
        return failed(prefix + "lookupTableId is 0, call LookupTableLDAO.create() to create a valid one");
    if (std::string m = _errorName(table, operation); !m.empty()) return m;
    if (table.name == kSettingsTable && table.lookupTableId != 1)
        return failed(prefix + "lookupTableId is " + std::to_string(table.lookupTableId) + ", it should be 1");
    if (std::string m = isNotSized(table, operation); !m.empty()) return m;
    if (table.names[0].empty()) return failed(prefix + "lookupTable.names[0] is empty\nUse LookupTableLDAO.fill()");
    if (table.titleAlphas[0].empty())
        return failed(prefix + "lookupTable.titleAlphas[0] is empty\nUse LookupTableLDAO.fill()");
    if (table.lengthAlphas[0] == 0)
        return failed(prefix + "lookupTable.lengthAlphas[0] is empty\nUse LookupTableLDAO.fill()");
    return "";
}

// --- Saving ---

std::string LookupTableLDAO::_createCheck(LookupTable& table) {
    const std::string prefix = checkPrefix("create", table.name);
    if (table.lookupTableId != 0 && table.name != kSettingsTable)
        return failed(prefix + "lookupTable.lookupTableId is " + std::to_string(table.lookupTableId) +
                      ", it should be 0");
    Result<std::optional<LookupTable>> sameName = getByNameSync(table.name, false);
    if (!sameName.ok()) return failed(prefix + sameName.error());
    if (sameName.value()) return failed(prefix + "lookupTable.name already exists");
    if (table.name == kSettingsTable) {
        table.lookupTableId = 1;
        Result<std::optional<LookupTable>> first = getByLookupTableIdSync(1);
        if (!first.ok()) return failed(prefix + first.error());
        if (first.value()) return failed(prefix + "lookupTableId 1 already exists");
    }
    return "";
}

std::string LookupTableLDAO::createAndSave(LookupTable& table) {
    NetworkGuard::enter("LookupTableLDAO", "createAndSave");
    lastError().clear();
    if (std::string m = _createCheck(table); !m.empty()) return m;
    if (table.lookupTableId == 0) {
        // The id is drawn from the highest stored one, deleted tables included: without it, no id
        // is made up, and none is given twice.
        Result<int64_t> last =
            LookupTableOps::number("createAndSave", [](const auto& s) { return s.getLastLookupTableIdSync(); });
        if (!last.ok()) return failed(checkPrefix("create", table.name) + last.error());
        table.lookupTableId = last.value() + 1;
    }
    if (std::string m = canSaveSync(table, "create"); !m.empty()) return m;
    if (std::string m = _checkIfItExistsOnServer(table); !m.empty()) return failed(m);
    if (std::string m = saveSync(table, false, false); !m.empty()) return failed(m);
    if (std::string m = _postToServer(table); !m.empty()) {
        // No table may exist here that the server does not know.
        LookupTableOps::onEngine([&](const auto& s) { s.deleteSync(table.id); });
        return failed(m);
    }
    return "";
}

std::string LookupTableLDAO::_checkIfItExistsOnServer(const LookupTable& table) {
    if (SessionService::isDbLocalOnly()) return "";
    if (SessionService::isDbDbf()) return TS::l("1204^Cannot create lookup table in DBF mode");
    const std::string where =
        "[name] = " + serverTextLiteral(table.name) + " OR [tableid] = " + std::to_string(table.lookupTableId);
    try {
        std::optional<std::vector<LookupTable>> found = LookupTableDAO::getList(SessionService::apiParam(), where);
        if (!found || found->empty()) return "";
        const LookupTable& server = found->front();
        const std::string id = std::to_string(table.lookupTableId);
        if (server.lookupTableId == table.lookupTableId && server.name == table.name)
            return TS::lArgs("1207^Can't create the lookup table '{0}' because it already exists on the server (with "
                             "with the same id {1})",
                             {table.name, id});
        if (server.lookupTableId == table.lookupTableId)
            return TS::lArgs("1206^Can't create the lookup table '{0}' with the id {1} because the lookup table '{2}' "
                             "already exists with the same id",
                             {table.name, id, server.name});
        return TS::lArgs("1205^Can't create the lookup table '{0}' because it already exists on the server with a "
                         "different id ({1})",
                         {table.name, std::to_string(server.lookupTableId)});
    } catch (const std::exception& e) {
        return TS::lArgs("1208^Can't create the lookup table '{0}' because it's not possible to check on the server "
                         "if it already exists.\n{1}",
                         {table.name, std::string(e.what())});
    }
}

std::string LookupTableLDAO::_postToServer(LookupTable& table) {
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) return "";
    try {
        const int64_t serverId = LookupTableDAO::insertOne(table);
        if (serverId == 0) return TS::lArgs("1209^Can't create the lookup table '{0}' for an unknown reason.", {table.name});
        Result<std::optional<LookupTable>> local = getByExternalIdSync(serverId);
        if (!local.ok()) return local.error();
        if (local.value())
            return TS::lArgs("1210^The lookup table '{0}' was created on the server with the SQL id {1} but this SQL "
                             "id already exists locally for the lookup table '{2}'\n",
                             {table.name, std::to_string(serverId), local.value()->name}) +
                   TS::l("1211^Please contact the support to resolve this issue.");
        table.externalIntId = serverId;
        return "";
    } catch (const std::exception& e) {
        return TS::lArgs("1212^Can't create the lookup table '{0}'\n{1}", {table.name, std::string(e.what())});
    }
}

std::string LookupTableLDAO::saveSync(LookupTable& table, bool callCanSave, bool isToSynchronize) {
    if (callCanSave) {
        if (std::string m = canSaveSync(table, "save"); !m.empty()) return m;
    }
    SessionService::updateTimeStamp(table, isToSynchronize);
    LookupTableOps::keepDeletionMarked(table, isToSynchronize);
    // A table that did not reach the database is reported, not taken for saved.
    return justSaveSync(table);
}

std::string LookupTableLDAO::save(LookupTable& table) {
    if (std::string m = saveSync(table, true, true); !m.empty()) return m;
    UnitOfWork::requestExport(LookupTable::recordSchema().serverTable);
    return "";
}

std::string LookupTableLDAO::justSaveSync(LookupTable& table) { return LookupTableOps::justSaveSync(table); }

std::string LookupTableLDAO::justSaveAllSync(std::vector<LookupTable>& tables) {
    return LookupTableOps::justSaveAllSync(tables);
}

void LookupTableLDAO::deleteAllSync() { LookupTableOps::deleteAllSync(); }

// --- Lists and numbers ---

Result<std::vector<LookupTable>> LookupTableLDAO::getList(int64_t count, const std::string& search, int64_t offset) {
    return LookupTableOps::list("getList",
                                [&](const auto& s) { return s.getListSync(count, search, offset, std::nullopt); });
}

Result<std::vector<LookupTable>> LookupTableLDAO::getListDeletedFilter(int64_t count, const std::string& search,
                                                                       int64_t offset) {
    const auto [deleted, rest] = BaseLDAO::getDeletedFilter(search);
    return LookupTableOps::list("getListDeletedFilter",
                                [&](const auto& s) { return s.getListSync(count, rest, offset, deleted); });
}

Result<std::vector<LookupTable>> LookupTableLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                int64_t offset) {
    return LookupTableOps::getListFilter(count, filters, offset);
}

Result<int64_t> LookupTableLDAO::getCountFilter(const SqlFilterMap& filters) {
    return LookupTableOps::getCountFilter(filters);
}

Result<std::optional<LookupTable>> LookupTableLDAO::getLocalObject(const LookupTable& imported) {
    return LookupTableOps::getLocalObject(imported);
}

Result<int64_t> LookupTableLDAO::countAllSync() { return LookupTableOps::countAll(); }
Result<int64_t> LookupTableLDAO::countToSynchronize() { return LookupTableOps::countToSynchronize(); }
Result<std::vector<LookupTable>> LookupTableLDAO::getToSynchronize() { return LookupTableOps::getToSynchronize(); }
Result<int64_t> LookupTableLDAO::getLastExternalIntId() { return LookupTableOps::getLastExternalIntId(); }

}  // namespace neska
