#include "base/services/cloud_db_access.h"

#include <stdexcept>

#include "base/services/cloud_db_access_json.h"
#include "base/tools/json_depth.h"

namespace neska {

using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void typeError(const std::string& key, const std::string& expected) {
    throw std::invalid_argument("CloudDbAccess: \"" + key + "\" must be " + expected);
}

const Json* member(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string requiredText(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v || !v->is_string()) typeError(key, "a text");
    return v->get<std::string>();
}

std::string optionalText(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v) return "";
    if (!v->is_string()) typeError(key, "a text or null");
    return v->get<std::string>();
}

int64_t optionalInt(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v) return 0;
    if (v->is_number_unsigned()) {
        if (v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            typeError(key, "a 64-bit integer or null");
        return static_cast<int64_t>(v->get<uint64_t>());
    }
    if (!v->is_number_integer()) typeError(key, "an integer or null");
    return v->get<int64_t>();
}

}  // namespace

CloudDbAccess cloudDbAccessFromJson(const Json& j) {
    if (!j.is_object()) throw std::invalid_argument("CloudDbAccess: not a JSON object");
    CloudDbAccess a;
    a.dbType = requiredText(j, "dbType");
    a.dbName = requiredText(j, "dbName");
    a.dbToken = requiredText(j, "dbToken");
    if (const Json* d = member(j, "dbTokenExpiringDate")) {
        if (!d->is_string()) typeError("dbTokenExpiringDate", "a text or null");
        // A date that does not parse means no expiry, as the server may send other forms.
        a.dbTokenExpiringDate = DateTime::parseIso8601(d->get<std::string>());
    }
    a.prefixId = requiredText(j, "prefixId");
    a.databaseId = optionalInt(j, "databaseId");
    a.companyId = optionalInt(j, "companyId");
    a.resellerId = optionalInt(j, "resellerId");
    a.companyCode = optionalText(j, "companyCode");
    a.companyVatCountry = optionalText(j, "companyVatCountry");
    a.companyVatNumber = optionalText(j, "companyVatNumber");
    a.serialNumber = optionalText(j, "serialNumber");
    return a;
}

Json cloudDbAccessToJson(const CloudDbAccess& a) {
    Json j = Json::object();
    j["dbType"] = a.dbType;
    j["dbName"] = a.dbName;
    j["dbToken"] = a.dbToken;
    j["dbTokenExpiringDate"] = a.dbTokenExpiringDate ? Json(a.dbTokenExpiringDate->toIso8601()) : Json(nullptr);
    j["prefixId"] = a.prefixId;
    j["databaseId"] = a.databaseId;
    j["companyId"] = a.companyId;
    j["resellerId"] = a.resellerId;
    j["companyCode"] = a.companyCode;
    j["companyVatCountry"] = a.companyVatCountry;
    j["companyVatNumber"] = a.companyVatNumber;
    j["serialNumber"] = a.serialNumber;
    return j;
}

CloudDbAccess CloudDbAccess::fromJsonText(const std::string& jsonObjectText) {
    Json j;
    try {
        j = parseJson<Json>(jsonObjectText, "CloudDbAccess: the text");
    } catch (const Json::parse_error& e) {
        // The parser's message quotes the text, which holds the access token.
        throw std::invalid_argument("CloudDbAccess: not valid JSON (at byte " + std::to_string(e.byte) + ")");
    }
    return cloudDbAccessFromJson(j);
}

std::string CloudDbAccess::toJsonText() const { return cloudDbAccessToJson(*this).dump(); }

}  // namespace neska
