#include "dao_client/lookup_code_ldao.h"

#include "dao/lookup_code_dao.h"
#include "dao_client/lookup_codes/payment_mode_ldao.h"
#include "dao_client/lookup_table_ldao.h"
#include "dao_client/table_ldao.h"
#include "dao_sqlite/lookup_code_sdao.h"
#include "dictionary/tables/dic_lookup_code.h"
#include "tools/stack_trace.h"

namespace neska {

namespace {

// New records carry ids below this until they are first stored.
constexpr int64_t kFirstStoredId = -1000000;

std::string tableKey(const LookupCode& code) { return std::to_string(code.lookupTableId) + "-" + code.code; }

// The operation set of the codes, with their own key rules.
struct LookupCodeOps : TableLDAO<LookupCodeOps, LookupCode, LookupCodeSDAO> {
    static constexpr const char* kClassName = "LookupCodeLDAO";
    static constexpr const char* kCollection = "lookupCodes";

    static std::optional<LookupCode> getLocalByKey(const LookupCode& imported) {
        return read("getLocalObject", [&](const LookupCodeSDAO& s) {
            return s.getByTableIdCodeSync(imported.lookupTableId, imported.code);
        });
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("lookupTableId"), BaseLDAO::sqlSortAsc("code")};
    }
    static std::string saveRecord(LookupCode& code, bool callCanSave, bool isToSynchronize) {
        return LookupCodeLDAO::saveStatic(code, callCanSave, isToSynchronize);
    }
    static std::string sameKeyMessage(const LookupCode& code) {
        return TS::lArgs("1157^Another lookupCode with the same key '{0}' already exists", {code.lookupCodeId});
    }
    static std::string serverWhereKeys(const LookupCode& code) {
        return "OR [incodesid] = " + serverTextLiteral(code.lookupCodeId) + " OR ([tableid] = " +
               std::to_string(code.lookupTableId) + " AND [vala1] = " + serverTextLiteral(code.code) + ") ";
    }
    static std::optional<std::vector<LookupCode>> serverGetList(const std::string& where) {
        return LookupCodeDAO::getList(SessionService::apiParam(), where);
    }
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

LookupCodeLDAO::LookupCodeLDAO(std::string tableName, bool logIfNotFound)
    : tableName_(std::move(tableName)),
      lookupTableId_(LookupTableLDAO::getTableIdSync(tableName_, logIfNotFound)) {}

std::string LookupCodeLDAO::prefix() const { return "LookupCodeLDAO('" + tableName_ + "')."; }

// --- Table test ---

std::pair<bool, bool> LookupCodeLDAO::isTableSync(const std::string& label, bool fromIsTable) const {
    if (lookupTableId_ != 0) return {true, false};
    if (!tableName_.empty() && tableName_ == StringTools::toUpper(tableName_)) {
        if (!fromIsTable)
            LogService::exception(prefix() + label + ": LookupTable " + tableName_ + " not found", currentStackTrace());
        return {false, true};
    }
    LogService::error(prefix() + label + (tableName_.empty() ? ": tableName is empty" : ": tableName must be uppercase"));
    return {false, false};
}

bool LookupCodeLDAO::isTable(const std::string& label) {
    const auto [known, valid] = isTableSync(label, true);
    if (known) return true;
    if (!valid) return false;
    lookupTableId_ = LookupTableLDAO::getTableId(tableName_);
    if (lookupTableId_ != 0) return true;
    LogService::exception(prefix() + label + ": LookupTable " + tableName_ + " not found", currentStackTrace());
    return false;
}

// --- Readers ---

std::optional<LookupCode> LookupCodeLDAO::getByCode(const std::string& code) {
    if (!isTable("getByCode('" + code + "')")) return std::nullopt;
    return getByTableIdCodeSyncStatic(lookupTableId_, code);
}

std::string LookupCodeLDAO::getAlpha(const std::string& code, int64_t n) {
    if (code.empty()) return "";
    std::optional<LookupCode> found = getByCode(code);
    if (!found) return code;
    if (n < 0 || n >= static_cast<int64_t>(found->valueAlphas.size())) return "";
    return found->valueAlphas[static_cast<size_t>(n)];
}

double LookupCodeLDAO::getNumeric(const std::string& code) {
    if (code.empty()) return 0.0;
    std::optional<LookupCode> found = getByCode(code);
    if (!found || found->valueNumerics.empty()) return 0.0;
    return found->valueNumerics[0];
}

std::vector<LookupCode> LookupCodeLDAO::getListSync() const {
    if (!isTableSync("getList()").first) return {};
    return LookupCodeOps::list("getList", [&](const LookupCodeSDAO& s) {
        return s.getListByTableIdSync(0, "", false, 0, lookupTableId_);
    });
}

std::vector<LookupCode> LookupCodeLDAO::getList(const ListOptions& o) {
    if (!isTable("getList()")) return {};
    return LookupCodeOps::list("getList", [&](const LookupCodeSDAO& s) {
        return s.getListByTableIdSync(o.count, o.filter, o.isDeleted, o.offset, lookupTableId_, o.codeStartsWith);
    });
}

std::vector<CodeName> LookupCodeLDAO::getListCodeName(bool addEmptyCode) {
    if (!isTable("getListCodeName()"))
        return {{"ERROR", prefix() + "getList(): table '" + tableName_ + "' not found"}};
    std::vector<CodeName> out;
    if (addEmptyCode) out.push_back({"", ""});
    for (const LookupCode& c : getList()) {
        if (c.code.empty()) continue;
        out.push_back({c.code, c.valueAlphas.size() > 1 ? c.valueAlphas[1] : ""});
    }
    return out;
}

Maps::CodeLabels LookupCodeLDAO::getMap(bool addEmptyCode) {
    if (!isTable("getMap()")) return {{"ERROR", prefix() + "getMap(): table '" + tableName_ + "' not found"}};
    Maps::CodeLabels out;
    for (CodeName& c : getListCodeName(addEmptyCode)) {
        // A map holds each code once.
        bool seen = false;
        for (const auto& [code, name] : out) seen = seen || code == c.code;
        if (!seen) out.emplace_back(std::move(c.code), std::move(c.name));
    }
    return out;
}

std::vector<std::string> LookupCodeLDAO::getListCodeBooleanEqual(int64_t n, bool value) const {
    if (!isTableSync("getListCodeBooleanEqual(" + std::to_string(n) + ", " + (value ? "true" : "false") + ")").first)
        return {};
    std::vector<std::string> out;
    for (const LookupCode& c : getListSync()) {
        if (n >= 0 && n < static_cast<int64_t>(c.valueBooleans.size()) && c.valueBooleans[static_cast<size_t>(n)] == value)
            out.push_back(c.code);
    }
    return out;
}

int64_t LookupCodeLDAO::getCount() {
    if (!isTable("getCount()")) return 0;
    return LookupCodeOps::number("getCount", [&](const LookupCodeSDAO& s) { return s.countByTableId(lookupTableId_); });
}

bool LookupCodeLDAO::isMultiBookingCompany() {
    if (!LookupTableLDAO::getByNameSync("ACCOUNTSOC", false)) return false;
    return LookupCodeLDAO("ACCOUNTSOC", false).getCount() > 0;
}

// --- Writers ---

void LookupCodeLDAO::createIfNotExist(const std::string& code, const std::string& description) {
    if (code.empty()) return;
    if (!isTable("createIfNotExist('" + code + "', '" + description + "')")) return;
    if (getByCode(code)) return;
    LookupCode c = create();
    c.lookupTableId = lookupTableId_;
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = !description.empty()
                           ? description
                           : StringTools::toUpper(StringTools::left(code, 1)) +
                                 StringTools::toLower(StringTools::substring(code, 1));
    save(c);
}

std::string LookupCodeLDAO::save(LookupCode& code, bool callCanSave) {
    if (!isTable("save()")) return prefix() + "save(): table '" + tableName_ + "' not found";
    if (code.lookupTableId == 0) code.lookupTableId = lookupTableId_;
    if (code.lookupTableId != lookupTableId_)
        return prefix() + "save('" + code.code + "'): tableId does not match (code = " +
               std::to_string(code.lookupTableId) + ", LookupCodeLDAO = " + std::to_string(lookupTableId_) + ")";
    if (tableName_ == "PAYMODE") PaymentModeLDAO::paymentModes().reset();
    return saveStatic(code, callCanSave);
}

std::string LookupCodeLDAO::softDelete(LookupCode& code) {
    code.deleted = true;
    std::string result = save(code);
    if (!result.empty()) code.deleted = false;
    return result;
}

// --- Static operations ---

std::optional<LookupCode> LookupCodeLDAO::getByTableIdCodeSyncStatic(int64_t lookupTableId, const std::string& code) {
    return LookupCodeOps::read("getByTableIdCodeSyncStatic", [&](const LookupCodeSDAO& s) {
        return s.getByTableIdCodeSync(lookupTableId, code);
    });
}

LookupCode LookupCodeLDAO::create() {
    LookupCode code;
    code.sysUId = SessionService::sysUId();
    code.lookupCodeId = SessionService::getId();
    resize(code);
    return code;
}

void LookupCodeLDAO::resize(LookupCode& code) { DicLookupCode().resize(code, {}); }

std::optional<LookupCode> LookupCodeLDAO::getSync(int64_t id) {
    std::optional<LookupCode> code = LookupCodeOps::getSync(id);
    if (code) resize(*code);
    return code;
}

std::optional<LookupCode> LookupCodeLDAO::getByExternalId(int64_t externalIntId) {
    return LookupCodeOps::getByExternalIdSync(externalIntId);
}

std::string LookupCodeLDAO::saveStatic(LookupCode& code, bool callCanSave, bool isToSynchronize) {
    if (callCanSave) {
        if (std::string m = RightService::canSaveObj(code); !m.empty()) return m;
    }
    if (std::string e = saveStaticSync(code, isToSynchronize); !e.empty()) return e;
    if (isToSynchronize && code.isToSynchronize) SyncServiceExport::exportAll(LookupCode::recordSchema().serverTable);
    return "";
}

std::string LookupCodeLDAO::saveStaticSync(LookupCode& code, bool isToSynchronize) {
    if (code.id >= kFirstStoredId) {
        std::optional<LookupCode> stored = getSync(code.id);
        if (!stored) {
            LogService::error(TS::lArgs("1155^LookupCode.saveStatic('" + code.code + "'): LookupCode id {0} not found",
                                        {std::to_string(code.id)}));
        } else if (DicLookupCode().isSame(*stored, code)) {
            LogService::verbose("LookupCode.saveStatic('" + code.code + "'): not saved because not modified");
            return "";
        }
    }
    // A folder whose settings table was never defined is normal: no not-found line here.
    const bool isSettings = code.lookupTableId == LookupTableLDAO::getTableIdSync("PARAM", false);
    code.isToSynchronize = isToSynchronize && !code.deleted && SessionService::isDbCloud() &&
                           (!isSettings || code.code == StringTools::toUpper(code.code));
    return justSaveSync(code, true);
}

std::string LookupCodeLDAO::justSaveSync(LookupCode& code, bool timeStamp) {
    if (timeStamp) updateTimeStamp(code);
    return LookupCodeOps::justSaveSync(code);
}

std::string LookupCodeLDAO::justSaveAllSync(std::vector<LookupCode>& codes) { return LookupCodeOps::justSaveAllSync(codes); }

void LookupCodeLDAO::updateTimeStamp(LookupCode& code) {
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
std::optional<LookupCode> LookupCodeLDAO::getSameKeyObject(const LookupCode& code) {
    return LookupCodeOps::getSameKeyObject(code);
}

std::optional<LookupCode> LookupCodeLDAO::getLocalObject(const LookupCode& imported) {
    return LookupCodeOps::getLocalObject(imported);
}

std::optional<LookupCode> LookupCodeLDAO::getLocalObjectByCode(const LookupCode& code) {
    return LookupCodeOps::getLocalByKey(code);
}

std::vector<LookupCode> LookupCodeLDAO::getListFilter(const SqlFilterMap& filters, int64_t count, int64_t offset) {
    return LookupCodeOps::getListFilter(count, filters, offset);
}

int64_t LookupCodeLDAO::getCountFilter(const SqlFilterMap& filters) { return LookupCodeOps::getCountFilter(filters); }
int64_t LookupCodeLDAO::countAll() { return LookupCodeOps::countAll(); }
int64_t LookupCodeLDAO::countToSynchronize() { return LookupCodeOps::countToSynchronize(); }
std::vector<LookupCode> LookupCodeLDAO::getToSynchronize() { return LookupCodeOps::getToSynchronize(); }
int64_t LookupCodeLDAO::getLastExternalIntId() { return LookupCodeOps::getLastExternalIntId(); }
std::vector<int64_t> LookupCodeLDAO::getExternalIds() { return LookupCodeOps::getExternalIds(); }
void LookupCodeLDAO::deleteAllSync() { LookupCodeOps::deleteAllSync(); }

}  // namespace neska
