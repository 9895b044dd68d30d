/*
 * Reads and writes the codes of one lookup table, named when the object is made, and offers static
 * operations on code records of any table. The constructor resolves the name to an id; most
 * instance methods call haveTable() first, which repeats a failed look or creates the table. A
 * save runs from save() through saveStatic() for the rights, saveStaticSync() for the unchanged
 * test and the synchronize flag, and justSaveSync() for the stamps, down to LookupCodeOps. Save
 * listeners are shared by the whole program and guarded by a mutex.
 */
#include "store/dao_client/lookup_code_ldao.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "store/dao/lookup_code_dao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "base/tools/stack_trace.h"
#include "base/tools/record_id.h"

namespace neska {

namespace {

// New records carry ids below this until they are first stored.

std::string tableKey(const LookupCode& code) { return std::to_string(code.lookupTableId) + "-" + code.code; }

// The operation set of the codes, with their own key rules.
struct LookupCodeOps : TableLDAO<LookupCodeOps, LookupCode, LookupCodeSDAO, LookupCodeIDAO> {
    static constexpr const char* kClassName = "LookupCodeLDAO";

    // The code alone is not a key, as two tables may both hold "BE": a match needs the table id
    // and the code together.
    static Result<std::optional<LookupCode>> getLocalByKey(const LookupCode& imported) {
        return read("getLocalObject", [&](const auto& s) {
            return s.getByTableIdCodeSync(imported.lookupTableId, imported.code);
        });
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("lookupTableId"), BaseLDAO::sqlSortAsc("code")};
    }
    // Sends saves made by the shared operations back through saveStatic(), so the unchanged test,
    // the synchronize flag and the stamps apply to them as well.
    static std::string saveRecord(LookupCode& code, bool callCanSave, bool isToSynchronize) {
        return LookupCodeLDAO::saveStatic(code, callCanSave, isToSynchronize);
    }
    static std::string sameKeyMessage(const LookupCode& code) {
        return TS::lArgs("1157^Another lookupCode with the same key '{0}' already exists", {code.lookupCodeId});
    }
    static std::optional<std::vector<LookupCode>> serverGetList(const std::string& where) {
        return LookupCodeDAO::getList(SessionService::apiParam(), where);
    }
    // Each _add() call carries on from the text the previous one gave back. The second compares
    // the keys made by tableKey(): table id 12 with code "BE" reads "12-BE".
    static std::string sameKeyLines(std::string text, const LookupCode& local, const LookupCode& server) {
        text = AttachmentLDAO::_add(text, local.lookupCodeId, server.lookupCodeId, "lookupCodeId/incodesid");
        return AttachmentLDAO::_add(text, tableKey(local), tableKey(server), "lookupTableId-code/tableid-vala1");
    }
    static std::string serverName(const LookupCode& server) { return server.code; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1156^Another lookupCode with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const LookupCode& code) { LookupCodeDAO::deleteOne(code); }
};

}  // namespace

// Looks the table up without creating it. A missing table and a failed look both leave the object
// without an id, but only the failed look puts a text in tableError_, and haveTable() later tells
// them apart by that.
LookupCodeLDAO::LookupCodeLDAO(std::string tableName, bool logIfNotFound) : tableName_(std::move(tableName)) {
    Result<int64_t> id = LookupTableLDAO::getTableIdSync(tableName_, logIfNotFound);
    if (id.ok()) lookupTableId_ = id.value();
    else tableError_ = id.error();
}

std::string LookupCodeLDAO::prefix() const { return "LookupCodeLDAO('" + tableName_ + "')."; }

// --- Table test ---

std::pair<bool, bool> LookupCodeLDAO::isTableSync(const std::string& label, bool fromIsTable) const {
    // Answers two flags: the table is known, and, if it is not, whether its name is at least
    // valid. fromIsTable silences the not-found line, because haveTable() may still find or create
    // the table.
    if (lookupTableId_ != 0) return {true, false};
    if (!tableName_.empty() && tableName_ == StringTools::toUpper(tableName_)) {
        if (!fromIsTable)
            LogService::exception(prefix() + label + ": " +
                                      (tableError_.empty() ? "LookupTable " + tableName_ + " not found" : tableError_),
                                  currentStackTrace());
        return {false, true};
    }
    LogService::error(prefix() + label + (tableName_.empty() ? ": tableName is empty" : ": tableName must be uppercase"));
    return {false, false};
}

// Run this before relying on lookupTableId_. True means the id is set; false means a bad table
// name, or a missing table with create off; a failure means the look or the creation went wrong.
// Callers answer false and failure differently, so the two must stay apart.
Result<bool> LookupCodeLDAO::haveTable(const std::string& label, bool create) {
    if (lookupTableId_ != 0) return true;
    const auto [known, valid] = isTableSync(label, true);
    if (known) return true;
    if (!valid) return false;
    if (!tableError_.empty()) {
        // The first look failed: look again rather than take the table for missing.
        Result<int64_t> id = LookupTableLDAO::getTableIdSync(tableName_, false);
        if (!id.ok()) {
            tableError_ = id.error();
            return failure(prefix() + label + ": " + id.error());
        }
        tableError_.clear();
        lookupTableId_ = id.value();
        // Once a look has worked, 0 means the table really is missing, and control goes on to the
        // creation below.
        if (lookupTableId_ != 0) return true;
    }
    if (!create) {
        LogService::exception(prefix() + label + ": LookupTable " + tableName_ + " not found", currentStackTrace());
        return false;
    }
    Result<int64_t> id = LookupTableLDAO::getTableId(tableName_);
    if (!id.ok()) {
        LogService::exception(prefix() + label + ": LookupTable " + tableName_ + " not found", currentStackTrace());
        return failure(id.error());
    }
    lookupTableId_ = id.value();
    return true;
}

// Folds a failed look into false, so the reason is lost to the caller. It can also create the
// table, so it is more than a test.
bool LookupCodeLDAO::isTable(const std::string& label) {
    Result<bool> have = haveTable(label, true);
    return have.ok() && have.value();
}

// --- Readers ---

Result<std::optional<LookupCode>> LookupCodeLDAO::getByCode(const std::string& code) {
    // A bad table name gives the same empty answer as an unknown code. A missing table with a
    // valid name is created on the way, even though this is a read.
    Result<bool> have = haveTable("getByCode('" + code + "')", true);
    if (!have.ok()) return failure(have.error());
    if (!have.value()) return std::nullopt;
    return getByTableIdCodeSyncStatic(lookupTableId_, code);
}

// An unknown code comes back as itself, so "XX" still shows as "XX". A known code whose list is
// too short for n gives an empty string, as does an empty code. A failed look stays an error and
// is not shown as the code.
Result<std::string> LookupCodeLDAO::getAlpha(const std::string& code, int64_t n) {
    if (code.empty()) return std::string();
    Result<std::optional<LookupCode>> found = getByCode(code);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return code;
    const LookupCode& c = *found.value();
    if (n < 0 || n >= static_cast<int64_t>(c.valueAlphas.size())) return std::string();
    return c.valueAlphas[static_cast<size_t>(n)];
}

// Zero stands for an empty code, an unknown one, one without numeric values and a stored 0 alike;
// only a failed look is told apart.
Result<double> LookupCodeLDAO::getNumeric(const std::string& code) {
    if (code.empty()) return 0.0;
    Result<std::optional<LookupCode>> found = getByCode(code);
    if (!found.ok()) return failure(found.error());
    if (!found.value() || found.value()->valueNumerics.empty()) return 0.0;
    return found.value()->valueNumerics[0];
}

// Unlike getList() this neither creates the table nor repeats a failed look: it reports the error
// the constructor kept. That is what lets it be const.
Result<std::vector<LookupCode>> LookupCodeLDAO::getListSync() const {
    if (lookupTableId_ == 0 && !tableError_.empty()) return failure(prefix() + "getList(): " + tableError_);
    if (!isTableSync("getList()").first) return std::vector<LookupCode>{};
    return LookupCodeOps::list("getList", [&](const auto& s) {
        return s.getListByTableIdSync(0, "", false, 0, lookupTableId_);
    });
}

Result<std::vector<LookupCode>> LookupCodeLDAO::getList(const ListOptions& o) {
    Result<bool> have = haveTable("getList()", true);
    if (!have.ok()) return failure(have.error());
    if (!have.value()) return std::vector<LookupCode>{};
    return LookupCodeOps::list("getList", [&](const auto& s) {
        return s.getListByTableIdSync(o.count, o.filter, o.isDeleted, o.offset, lookupTableId_, o.codeStartsWith);
    });
}

std::vector<CodeName> LookupCodeLDAO::getListCodeName(bool addEmptyCode) {
    // The return type has no place for an error, so trouble comes back as a single row with the
    // code "ERROR" and the reason as its name. Callers must test for that row before they offer
    // the list as choices.
    Result<bool> have = haveTable("getListCodeName()", true);
    if (!have.ok()) return {{"ERROR", have.error()}};
    if (!have.value()) return {{"ERROR", prefix() + "getList(): table '" + tableName_ + "' not found"}};
    Result<std::vector<LookupCode>> codes = getList();
    if (!codes.ok()) return {{"ERROR", codes.error()}};
    std::vector<CodeName> out;
    if (addEmptyCode) out.push_back({"", ""});
    for (const LookupCode& c : codes.value()) {
        // A stored empty code is skipped, so an empty row comes only from addEmptyCode and stands
        // first.
        if (c.code.empty()) continue;
        out.push_back({c.code, c.valueAlphas.size() > 1 ? c.valueAlphas[1] : ""});
    }
    return out;
}

Maps::CodeLabels LookupCodeLDAO::getMap(bool addEmptyCode) {
    Result<bool> have = haveTable("getMap()", true);
    if (!have.ok()) return {{"ERROR", have.error()}};
    if (!have.value()) return {{"ERROR", prefix() + "getMap(): table '" + tableName_ + "' not found"}};
    Maps::CodeLabels out;
    for (CodeName& c : getListCodeName(addEmptyCode)) {
        // A map holds each code once.
        bool seen = false;
        // The first name wins and the order of the list is kept: of the rows BE/Belgium and
        // BE/Belgique only the first stays.
        for (const auto& [code, name] : out) seen = seen || code == c.code;
        if (!seen) out.emplace_back(std::move(c.code), std::move(c.name));
    }
    return out;
}

Result<std::vector<std::string>> LookupCodeLDAO::getListCodeBooleanEqual(int64_t n, bool value) const {
    const std::string label =
        "getListCodeBooleanEqual(" + std::to_string(n) + ", " + (value ? "true" : "false") + ")";
    if (lookupTableId_ == 0 && !tableError_.empty()) return failure(prefix() + label + ": " + tableError_);
    if (!isTableSync(label).first) return std::vector<std::string>{};
    Result<std::vector<LookupCode>> codes = getListSync();
    if (!codes.ok()) return failure(codes.error());
    std::vector<std::string> out;
    for (const LookupCode& c : codes.value()) {
        // A code whose list is too short for n matches neither true nor false, so asking for false
        // does not return the codes that lack the value.
        if (n >= 0 && n < static_cast<int64_t>(c.valueBooleans.size()) && c.valueBooleans[static_cast<size_t>(n)] == value)
            out.push_back(c.code);
    }
    return out;
}

Result<int64_t> LookupCodeLDAO::getCount() {
    Result<bool> have = haveTable("getCount()", true);
    if (!have.ok()) return failure(have.error());
    if (!have.value()) return int64_t{0};
    return LookupCodeOps::number("getCount", [&](const auto& s) { return s.countByTableId(lookupTableId_); });
}

Result<bool> LookupCodeLDAO::isMultiBookingCompany() {
    // The table is looked up by name first because getCount() would create it when missing. The
    // question alone must not leave an empty ACCOUNTSOC table behind.
    Result<std::optional<LookupTable>> table = LookupTableLDAO::getByNameSync("ACCOUNTSOC", false);
    if (!table.ok()) return failure(table.error());
    if (!table.value()) return false;
    Result<int64_t> count = LookupCodeLDAO("ACCOUNTSOC", false).getCount();
    if (!count.ok()) return failure(count.error());
    return count.value() > 0;
}

// --- Writers ---

std::string LookupCodeLDAO::createIfNotExist(const std::string& code, const std::string& description) {
    if (code.empty()) return "";
    Result<bool> have = haveTable("createIfNotExist('" + code + "', '" + description + "')", true);
    if (!have.ok()) return have.error();
    if (!have.value()) return "";
    // Only a code known to be missing is added: a failed look would add it twice.
    Result<std::optional<LookupCode>> found = getByTableIdCodeSyncStatic(lookupTableId_, code);
    if (!found.ok()) return found.error();
    if (found.value()) return "";
    LookupCode c = create();
    c.lookupTableId = lookupTableId_;
    c.code = code;
    // Indexes 0 and 1 are written directly, which relies on create() having sized the value lists
    // through resize().
    c.valueAlphas[0] = code;
    // Without a description one is made from the code: "PCE" becomes "Pce".
    c.valueAlphas[1] = !description.empty()
                           ? description
                           : StringTools::toUpper(StringTools::left(code, 1)) +
                                 StringTools::toLower(StringTools::substring(code, 1));
    return save(c);
}

namespace {

struct SaveListeners {
    std::mutex mutex;
    std::map<std::string, std::vector<std::function<void()>>> byTable;
};

// A static inside the function is built at its first use, so a listener can be added while other
// global objects are still being set up.
SaveListeners& saveListeners() {
    static SaveListeners l;
    return l;
}

void notifySave(const std::string& tableName) {
    // The list is copied under the lock and called after its release. A listener may then save a
    // code or add a listener itself; with the lock still held, that would block on the same mutex.
    std::vector<std::function<void()>> toCall;
    {
        SaveListeners& l = saveListeners();
        std::lock_guard lock(l.mutex);
        auto it = l.byTable.find(tableName);
        if (it != l.byTable.end()) toCall = it->second;
    }
    for (const auto& f : toCall) f();
}

}  // namespace

void LookupCodeLDAO::addSaveListener(const std::string& tableName, std::function<void()> listener) {
    // An empty function is dropped here because calling it later would throw
    // std::bad_function_call. Listeners are never removed, so whatever one captures must live as
    // long as saves can happen, and one added twice is called twice.
    if (!listener) return;
    SaveListeners& l = saveListeners();
    std::lock_guard lock(l.mutex);
    l.byTable[tableName].push_back(std::move(listener));
}

std::string LookupCodeLDAO::save(LookupCode& code, bool callCanSave) {
    Result<bool> have = haveTable("save()", true);
    if (!have.ok()) return have.error();
    if (!have.value()) return prefix() + "save(): table '" + tableName_ + "' not found";
    if (code.lookupTableId == 0) code.lookupTableId = lookupTableId_;
    // A record without a table id has just taken the one of this object. A record with another id
    // is refused, for instance 7 against 9, because it would be stored in a table other than the
    // one named here.
    if (code.lookupTableId != lookupTableId_)
        return prefix() + "save('" + code.code + "'): tableId does not match (code = " +
               std::to_string(code.lookupTableId) + ", LookupCodeLDAO = " + std::to_string(lookupTableId_) + ")";
    // Only this method calls the listeners; a save made directly through saveStatic() does not
    // reach them.
    notifySave(tableName_);
    return saveStatic(code, callCanSave);
}

std::string LookupCodeLDAO::softDelete(LookupCode& code) {
    code.deleted = true;
    std::string result = save(code);
    // The flag is taken back when the save fails, so the record in memory does not claim a
    // deletion that was never stored.
    if (!result.empty()) code.deleted = false;
    return result;
}

// --- Static operations ---

Result<std::optional<LookupCode>> LookupCodeLDAO::getByTableIdCodeSyncStatic(int64_t lookupTableId,
                                                                              const std::string& code) {
    // The record is handed on as read, without the resize() that getSync() adds, so readers must
    // check the length of a value list before they index it.
    Result<std::optional<LookupCode>> found = LookupCodeOps::read(
        "getByTableIdCodeSyncStatic", [&](const auto& s) { return s.getByTableIdCodeSync(lookupTableId, code); });
    // The table and the key only: a secret setting's value never reaches the log.
    if (found.ok() && !found.value())
        LogService::verbose("LookupTable " + std::to_string(lookupTableId) + ": code '" + code + "' not found");
    return found;
}

// Gives the record its identifiers and sized value lists but stores nothing. The table id and the
// code are left for the caller to set.
LookupCode LookupCodeLDAO::create() {
    LookupCode code;
    code.sysUId = SessionService::sysUId();
    code.lookupCodeId = SessionService::getId();
    resize(code);
    return code;
}

void LookupCodeLDAO::resize(LookupCode& code) {
    if (std::string error = DicLookupCode().resize(code,
        {}); !error.empty()) LogService::error("LookupCodeLDAO.resize: " + error);
}

Result<std::optional<LookupCode>> LookupCodeLDAO::getSync(int64_t id) {
    Result<std::optional<LookupCode>> code = LookupCodeOps::getSync(id);
    // Brings the stored copy to the current list sizes before saveStaticSync() compares it with
    // the record to be saved.
    if (code.ok() && code.value()) resize(*code.value());
    return code;
}

Result<std::optional<LookupCode>> LookupCodeLDAO::getByExternalId(int64_t externalIntId) {
    return LookupCodeOps::getByExternalIdSync(externalIntId);
}

Result<std::optional<LookupCode>> LookupCodeLDAO::getBySysUIdSync(const std::string& sysUId) {
    return LookupCodeOps::getBySysUIdSync(sysUId);
}

std::string LookupCodeLDAO::saveStatic(LookupCode& code, bool callCanSave, bool isToSynchronize) {
    if (callCanSave) {
        if (std::string m = RightService::canSaveObj(code); !m.empty()) return m;
    }
    if (std::string e = saveStaticSync(code, isToSynchronize); !e.empty()) return e;
    // The export is asked for only after the save succeeded, and the record's own flag is read
    // here because saveStaticSync() may have turned it off, as it does for a deleted code.
    if (isToSynchronize && code.isToSynchronize) UnitOfWork::requestExport(LookupCode::recordSchema().serverTable);
    return "";
}

std::string LookupCodeLDAO::saveStaticSync(LookupCode& code, bool isToSynchronize) {
    // A new record has nothing stored under its id yet, so the read and the comparison are
    // skipped. For an id that should exist but is not found, the error is logged and the save goes
    // on.
    if (!isNewRecordId(code.id)) {
        // A stored code that cannot be read is not taken for a missing one.
        Result<std::optional<LookupCode>> stored = getSync(code.id);
        if (!stored.ok()) return stored.error();
        if (!stored.value()) {
            LogService::error(TS::lArgs("1155^LookupCode.saveStatic('" + code.code + "'): LookupCode id {0} not found",
                                        {std::to_string(code.id)}));
        } else if (DicLookupCode().isSame(*stored.value(), code)) {
            LogService::verbose("LookupCode.saveStatic('" + code.code + "'): not saved because not modified");
            // Returning before the write keeps the modification time and user as they were when
            // nothing changed.
            return "";
        }
    }
    // A folder whose settings table was never defined is normal: no not-found line here.
    Result<int64_t> settingsTable = LookupTableLDAO::getTableIdSync("PARAM", false);
    if (!settingsTable.ok()) return settingsTable.error();
    const bool isSettings = code.lookupTableId == settingsTable.value();
    // A code is flagged for the server only if the caller wants it, the code is not deleted and
    // the folder is a cloud one. Settings also need a key in capitals: "THEME" would be flagged
    // and "lastTab" stay local, while in other tables a lowercase key makes no difference.
    code.isToSynchronize = isToSynchronize && !code.deleted && SessionService::isDbCloud() &&
                           (!isSettings || code.code == StringTools::toUpper(code.code));
    return justSaveSync(code, true);
}

std::string LookupCodeLDAO::justSaveSync(LookupCode& code, bool timeStamp) {
    // With timeStamp false the record keeps the dates and users it came with, and
    // justSaveAllSync() below adds no stamps either.
    if (timeStamp) updateTimeStamp(code);
    return LookupCodeOps::justSaveSync(code);
}

std::string LookupCodeLDAO::justSaveAllSync(std::vector<LookupCode>& codes) { return LookupCodeOps::justSaveAllSync(codes); }

void LookupCodeLDAO::updateTimeStamp(LookupCode& code) {
    // The time is taken once, so a new record gets equal creation and modification times. Creation
    // time, creation user and sysUId are filled only when empty, so a later save never replaces
    // them.
    const DateTime now = DateTime::now();
    const std::string user = SessionService::apiParam().userLogistics();
    code.sysModificationDateTime = now;
    if (!code.sysCreationDateTime) code.sysCreationDateTime = now;
    code.sysModificationUserId = user;
    if (code.sysCreationUserId.empty()) code.sysCreationUserId = user;
    if (code.sysUId.empty()) code.sysUId = SessionService::sysUId();
}

std::string LookupCodeLDAO::delete_(LookupCode& code) { return LookupCodeOps::delete_(code); }
std::string LookupCodeLDAO::undelete(LookupCode& code) { return LookupCodeOps::undelete(code); }
std::string LookupCodeLDAO::cloudDelete(const LookupCode& code) { return LookupCodeOps::cloudDelete(code); }
std::string LookupCodeLDAO::canRecreateOnCloud(const LookupCode& code) { return LookupCodeOps::canRecreateOnCloud(code); }
Result<std::optional<LookupCode>> LookupCodeLDAO::getSameKeyObject(const LookupCode& code) {
    return LookupCodeOps::getSameKeyObject(code);
}

Result<std::optional<LookupCode>> LookupCodeLDAO::getLocalObject(const LookupCode& imported) {
    return LookupCodeOps::getLocalObject(imported);
}

Result<std::optional<LookupCode>> LookupCodeLDAO::getLocalObjectByCode(const LookupCode& code) {
    return LookupCodeOps::getLocalByKey(code);
}

Result<std::vector<LookupCode>> LookupCodeLDAO::getListFilter(const SqlFilterMap& filters, int64_t count,
                                                              int64_t offset) {
    // The shared operation takes the count before the filters, the other way round from this
    // method.
    return LookupCodeOps::getListFilter(count, filters, offset);
}

Result<int64_t> LookupCodeLDAO::getCountFilter(const SqlFilterMap& filters) { return LookupCodeOps::getCountFilter(filters); }
// No table id is passed here, so this counts codes across tables; getCount() is the one for a
// single table.
Result<int64_t> LookupCodeLDAO::countAll() { return LookupCodeOps::countAll(); }
Result<int64_t> LookupCodeLDAO::countToSynchronize() { return LookupCodeOps::countToSynchronize(); }
Result<std::vector<LookupCode>> LookupCodeLDAO::getToSynchronize() { return LookupCodeOps::getToSynchronize(); }
Result<int64_t> LookupCodeLDAO::getLastExternalIntId() { return LookupCodeOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> LookupCodeLDAO::getExternalIds() { return LookupCodeOps::getExternalIds(); }
void LookupCodeLDAO::deleteAllSync() { LookupCodeOps::deleteAllSync(); }

}  // namespace neska
