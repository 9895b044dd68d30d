#include "store/dao/lookup_code_dao.h"

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& LookupCodeDAO::serverTable() {
    static const ServerTable table = ServerTable::of(LookupCode::recordSchema());
    return table;
}

std::optional<std::vector<LookupCode>> LookupCodeDAO::getList(const ApiParam& apiParam, const std::string& where,
                                                              int64_t ctVersion) {
    return BaseDAO::getList<LookupCode>(apiParam, serverTable(), ctVersion, where);
}

void LookupCodeDAO::deleteOne(const LookupCode& code) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), code);
}

bool LookupCodeDAO::isDeviceOnlySetting(const std::string& key) {
    const std::string k = StringTools::toLower(StringTools::trim(key));
    // The mail account: where the password goes, under which name, and how it is protected.
    static const char* const kExact[] = {
        "email_setting_type",
        "email_settings_email_smtp_host",
        "email_settings_email_smtp_port",
        "email_settings_email_smtp_driver",
        "email_settings_email_smtp_encryption",
        "email_settings_email_smtp_user",
        "email_settings_email_smtp_password",
        "email_settings_gmail_email",
        "email_settings_gmail_token",
        "email_settings_gmail_refresh_token",
    };
    for (const char* exact : kExact)
        if (k == exact) return true;
    // The e-invoicing environment decides which network the company's documents and key go to;
    // its key carries the company's prefix.
    if (StringTools::endsWith(k, "peppol_environment")) return true;
    // The digest of a compiled plug-in file names this device's file.
    if (StringTools::startsWith(k, "plugin_evc_sha256_")) return true;
    // Any address of a server.
    for (const char* end : {"_url", "_host", "_endpoint"})
        if (StringTools::endsWith(k, end)) return true;
    return false;
}

void LookupCodeDAO::keepDeviceOnlySetting(LookupCode& imported, const std::optional<LookupCode>& local) {
    if (imported.deleted || imported.lookupTableId != 1 || !isDeviceOnlySetting(imported.code)) return;
    LogService::warning("[STORE] setting " + imported.code + " is kept as this device has it: not imported (sqlid=" +
                        std::to_string(imported.externalIntId) + ")");
    if (local && !local->deleted) {
        imported.valueAlphas = local->valueAlphas;
        imported.valueNumerics = local->valueNumerics;
        imported.valueBooleans = local->valueBooleans;
        imported.valueComment = local->valueComment;
        return;
    }
    // No local value to keep: the setting reads as its default.
    if (imported.valueAlphas.size() > 1) imported.valueAlphas.resize(1);
    imported.valueComment.reset();
}

ServerTableDescriptor<LookupCode>& LookupCodeDAO::descriptor() {
    static ServerTableDescriptor<LookupCode> d = [] {
        ServerTableDescriptor<LookupCode> x;
        x.table = &LookupCodeDAO::serverTable;
        x.beforeSave = &LookupCodeDAO::keepDeviceOnlySetting;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicLookupCode()); };
        return x;
    }();
    return d;
}

std::optional<DateTime> LookupCodeDAO::importInStore(ImportArgs& args) {
    // Settings arrive with the codes: whatever was stored, cached values must be read again.
    try {
        std::optional<DateTime> last = ServerTableEngine<LookupCode>::importInStore(descriptor(), args);
        CacheService::clear();
        return last;
    } catch (...) {
        CacheService::clear();
        throw;
    }
}

std::optional<std::vector<LookupCode>> LookupCodeDAO::postList(const ApiParam& apiParam, bool fix, std::vector<LookupCode> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<LookupCode>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
