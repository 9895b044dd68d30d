#include "store/dao/get_my_dao.h"

#include <exception>

#include "base/services/http_client.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

// The account's login and password are no business of the screens: they are dropped before
// the record is made, so that no copy of them outlives the read.
constexpr const char* kUnreadKeys[] = {"login", "password"};

template <typename T>
GetMyDAO::Answer<T> decoded(const std::string& path, const char* what, bool dropAccountKeys) {
    GetMyDAO::Answer<Json> read = GetMyDAO::getMy(path);
    if (!read.second.empty()) return {std::nullopt, read.second};
    if (dropAccountKeys)
        for (const char* key : kUnreadKeys) read.first->erase(key);
    try {
        return {T::fromJson(*read.first), ""};
    } catch (const std::exception& e) {
        return {std::nullopt, TS::lArgs(std::string("Error parsing ") + what + ": {0}", {std::string(e.what())})};
    }
}

}  // namespace

GetMyDAO::Answer<Json> GetMyDAO::getMy(const std::string& path) {
    NetworkGuard::enter("GetMyDAO", "getMy");
    try {
        const ApiParam apiParam = SessionService::apiParam();
        // The folder token goes only to a safe address.
        const Result<std::string> base = BaseDAO::safeBaseUrl(apiParam);
        if (!base.ok()) return {std::nullopt, "Error: " + base.error()};
        HttpResponse response = HttpClient::get(BaseDAO::tableUrl(base.value(), path), BaseDAO::headers(apiParam));
        if (response.statusCode != 200) return {std::nullopt, "Error: " + std::to_string(response.statusCode)};
        const std::string text = response.charset().empty() ? response.body : response.bodyText();
        std::string refused;
        Json body = parseJson<Json>(text, "the server's answer", refused);
        if (!refused.empty()) return {std::nullopt, "Error: " + refused};
        if (body.is_discarded()) return {std::nullopt, "Error: the server's answer is not valid JSON"};
        if (!body.is_object()) return {std::nullopt, "Error: the server's answer is not an object"};
        return {std::move(body), ""};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("Error: ") + e.what()};
    } catch (...) {
        return {std::nullopt, "Error: unknown error"};
    }
}

GetMyDAO::Answer<AdminCompany> GetMyDAO::getMyAdminCompany() {
    return decoded<AdminCompany>("myadmincompany", "AdminCompany", false);
}

GetMyDAO::Answer<AdminUser> GetMyDAO::getMyAdminUser() { return decoded<AdminUser>("myadminuser", "AdminUser", true); }

}  // namespace neska
