#include "logic/services/settings_service.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr int64_t kSettingsTableId = 1;
constexpr int64_t kInlineLimit = 40;  // longer literals go to the comment
constexpr const char* kAbsent = "CTOD(\"  /  /    \")";

const char* typeName(const DynValue& v) {
    if (v.isNull()) return "null";
    if (v.isString()) return "String";
    if (v.isInt()) return "int";
    if (v.isDouble()) return "double";
    if (v.isDateTime()) return "DateTime";
    if (v.isBool()) return "bool";
    return "unknown";
}


std::string valueText(const std::string& key, const DynValue& v) {
    if (SecureStorage::isSecretKey(key) && !v.isNull()) return "****";
    if (v.isNull()) return "null";
    if (v.isString()) return v.asString();
    if (v.isInt()) return std::to_string(v.asInt());
    if (v.isDouble()) return NumericTools::removeZeroDecimals(v.asDouble(), 7);
    if (v.isBool()) return v.asBool() ? "true" : "false";
    return v.asDateTime().toIso8601();
}

std::string pad(int value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

// The digits at [pos, pos + count) of an ASCII text, or -1.
int digitsAt(const std::string& s, size_t pos, size_t count) {
    if (pos + count > s.size()) return -1;
    int n = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// Keys that one worker writes and another reads are never cached.
constexpr const char* kNeverCachedPrefixes[] = {"no_cache_",          "synchronize_", "last_mod_date_", "last_ct_version_",
                                                "is_initial_import_", "COUNT_",       "SIZE_",          "USE_",
                                                "import_next_sqlid_", "COMPANY_PEPPOL_RECEIVE_LAST_DATE"};

// The stored literal of a key: the comment when it is not blank, else the second text value,
// read alike on either engine.
Result<std::optional<std::string>> storedLiteral(const std::string& key) {
    if (SessionService::isSqlite()) return BaseSDAOCore::getSettingsString(key);
    return LookupCodeIDAO::getSettingsString(key);
}

int64_t intOf(const DynValue& v, int64_t defaultValue) {
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return NumericTools::toInt(v.asDouble());
    return defaultValue;
}

// An integer setting read through the facade, which knows its default.
int64_t intSetting(const std::string& key) {
    // Through the hook: the settings facade sits beside this service and uses it.
    return intOf(FolderHooks::setting(key), 0);
}

}  // namespace

bool SettingsService::_isCacheable(const std::string& key) {
    for (const char* prefix : kNeverCachedPrefixes)
        if (StringTools::startsWith(key, prefix)) return false;
    return !StringTools::contains(key, "_USE_");
}

void SettingsService::removeSettingFromCache(const std::string& key) { CacheService::removeSetting(key); }

DynValue SettingsService::getSettingIsolateSync(const std::string& key, const DynValue& defaultValue) {
    // The store has logged why it could not read.
    return readSettingIsolateSync(key, defaultValue).valueOr(defaultValue);
}

Result<DynValue> SettingsService::readSettingIsolateSync(const std::string& key, const DynValue& defaultValue) {
    const bool cacheable = _isCacheable(key);
    if (cacheable) {
        // A cached value of another type than the caller expects is not handed out: callers
        // read the value in the default's type.
        std::optional<DynValue> cached = CacheService::getSetting(key);
        if (cached && sameType(*cached, defaultValue)) {
            if (cached->isInt() && defaultValue.isDouble()) return DynValue(static_cast<double>(cached->asInt()));
            if (cached->isDouble() && defaultValue.isInt()) return DynValue(NumericTools::toInt(cached->asDouble()));
            return *cached;
        }
    }
    const Result<std::optional<std::string>> stored = storedLiteral(key);
    if (!stored.ok()) return failure(stored.error());
    const std::optional<std::string>& literal = stored.value();
    // An empty literal holds no value at all.
    if (!literal || StringTools::trim(*literal).empty()) return defaultValue;
    DynValue value = _convertFromString(*literal, defaultValue);
    if (sameType(value, defaultValue)) {
        if (cacheable) CacheService::putSetting(key, value);
        return value;
    }
    LogService::error(valueText(key, value) + " = getSettingSync(" + key + ", " + valueText(key, defaultValue) +
                      "): type of value (" + typeName(value) + ") is different from the type of the default value (" +
                      typeName(defaultValue) + ")");
    return defaultValue;
}

int64_t SettingsService::getIntSettingIsolateSync(const std::string& key, int64_t defaultValue) {
    return intOf(getSettingIsolateSync(key, DynValue(defaultValue)), defaultValue);
}

std::string SettingsService::saveSettingIsolateSync(const std::string& key, const DynValue& value) {
    const std::string literal = _convertToString(value);
    const bool inComment = StringTools::length(literal) > kInlineLimit;

    Result<std::optional<LookupCode>> found = LookupCodeLDAO::getByTableIdCodeSyncStatic(kSettingsTableId, key);
    if (!found.ok()) {
        // Not knowing whether it is stored, a new code could be a second copy of it (and without
        // the database it cannot be kept at all): say so rather than write or lose it quietly.
        const std::string error = "saveSettingIsolateSync(" + key + "): " + found.error();
        LogService::error(error);
        return error;
    }
    const bool isNew = !found.value();
    LookupCode code = isNew ? LookupCodeLDAO::create() : std::move(*found.value());
    if (isNew) code.lookupTableId = kSettingsTableId;
    LookupCodeLDAO::resize(code);
    code.code = key;
    code.valueAlphas[0] = key;
    code.valueAlphas[1] = inComment ? "" : literal;
    code.valueComment = inComment ? literal : "";
    if (std::string error = LookupCodeLDAO::saveStaticSync(code, true); !error.empty()) {
        // The cache keeps what is stored, not the value that could not be written.
        LogService::error("saveSettingIsolateSync(" + key + "): " + error);
        return error;
    }
    if (_isCacheable(key)) CacheService::putSetting(key, value);
    return "";
}

std::string SettingsService::removeSetting(const std::string& key) {
    removeSettingFromCache(key);
    LookupCodeLDAO settings("PARAM");
    Result<std::optional<LookupCode>> code = settings.getByCode(key);
    if (!code.ok()) return code.error();
    if (!code.value()) return "Setting " + key + " not found";
    return settings.softDelete(*code.value());
}

bool SettingsService::isExportEnabled() {
    return intSetting("synchronize_export_automatic") != 1;
}

bool SettingsService::isImportEnabled() {
    return intSetting("synchronize_import_automatic") != 1;
}

int64_t SettingsService::getSyncFrequency() { return intSetting("synchronize_frequency"); }

bool SettingsService::sameType(const DynValue& value, const DynValue& defaultValue) {
    const std::string v = typeName(value);
    const std::string d = typeName(defaultValue);
    return v == d || (v == "int" && d == "double") || (v == "double" && d == "int") ||
           (v == "DateTime" && d == "null");
}

std::string SettingsService::_convertToString(const DynValue& value) {
    if (value.isString()) return "\"" + value.asString() + "\"";
    if (value.isInt()) return std::to_string(value.asInt()) + ".0000000";
    if (value.isDouble()) return NumericTools::formatFixed(value.asDouble(), 7);
    if (value.isBool()) return value.asBool() ? ".T." : ".F.";
    if (value.isDateTime()) {
        const DateTime& d = value.asDateTime();
        return "CTOT(\"" + pad(d.day(), 2) + "/" + pad(d.month(), 2) + "/" + std::to_string(d.year()) + " " +
               pad(d.hour(), 2) + ":" + pad(d.minute(), 2) + ":" + pad(d.second(), 2) + "." + pad(d.millisecond(), 3) +
               "\")";
    }
    return kAbsent;
}

DynValue SettingsService::_convertFromString(const std::string& literal, const DynValue& defaultValue) {
    const std::string s = StringTools::trim(literal);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return DynValue(s.substr(1, s.size() - 2));
    if (StringTools::startsWith(s, ".T.")) return DynValue(true);
    if (StringTools::startsWith(s, ".F.")) return DynValue(false);
    if (StringTools::startsWith(s, kAbsent)) return DynValue();
    const bool isDate = StringTools::startsWith(s, "CTOD(");
    const bool isDateTime = StringTools::startsWith(s, "CTOT(");
    if (isDate || isDateTime) {
        // Fixed places: CTOT("dd/MM/yyyy HH:mm:ss.SSS"); a year outside 1000 to 9999 does not fit
        // them and reads as no value.
        const int day = digitsAt(s, 6, 2), month = digitsAt(s, 9, 2), year = digitsAt(s, 12, 4);
        if (day < 1 || month < 1 || month > 12 || year < 0) return DynValue();
        if (isDate) return DynValue(DateTime::local(year, month, day));
        const int hour = digitsAt(s, 17, 2), minute = digitsAt(s, 20, 2), second = digitsAt(s, 23, 2);
        if (hour < 0 || minute < 0 || second < 0) return DynValue();
        int ms = 0;
        if (s.size() > 25 && s[25] == '.') ms = std::max(0, digitsAt(s, 26, 3));
        return DynValue(DateTime::local(year, month, day, hour, minute, second, ms));
    }
    if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '-')) {
        // Stored with "." as decimal mark, so read the same way under any process locale; not a
        // number after all: no value, so that the caller gets its default.
        const std::optional<double> d = NumericTools::parseDouble(s);
        if (!d) return DynValue();
        if (defaultValue.isInt()) return DynValue(NumericTools::toInt(*d));
        return DynValue(*d);
    }
    return DynValue();
}

}  // namespace neska
