#include "store/dao/peppol_dao.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

PeppolDAO::AccessPoint& accessPoint() {
    static PeppolDAO::AccessPoint a;
    return a;
}

std::string joinedIds(const std::vector<ZaviviIdValue>& list) {
    std::vector<std::string> ids;
    for (const ZaviviIdValue& v : list) ids.push_back(v.id);
    return StringTools::join(ids, "|");
}

std::string environmentSetting() {
    const DynValue value = FolderHooks::settingIsolate(PeppolDAO::environmentKey(), DynValue(""));
    return value.isString() ? value.asString() : std::string();
}

// setEnvironment, answering the environment then stored (the former one when the save failed), so
// that a registration reads the setting once.
std::string selectEnvironment(const std::string& environment) {
    if (accessPoint().clearCredentials) accessPoint().clearCredentials();
    const std::string current = environmentSetting();
    if (current == environment) return current;
    const std::string saved = FolderHooks::saveSettingIsolate(PeppolDAO::environmentKey(), DynValue(environment));
    return saved.empty() ? environment : current;
}

}  // namespace

void PeppolDAO::installAccessPoint(AccessPoint a) { accessPoint() = std::move(a); }

std::string PeppolDAO::companyKey(const std::string& name, const std::string& prefix) {
    const std::string p = StringTools::trim(prefix);
    return p.empty() ? "COMPANY_" + name : p + "_COMPANY_" + name;
}

std::string PeppolDAO::_getVatCounty(const std::string& vatNumber) {
    return vatNumber.size() < 2 ? std::string() : vatNumber.substr(0, 2);
}

std::string PeppolDAO::_getVatNumber(const std::string& vatNumber) {
    return vatNumber.size() < 3 ? std::string() : vatNumber.substr(2);
}

std::string PeppolDAO::_hideIban(const std::string& iban) {
    if (iban.empty()) return "";
    if (iban.size() <= 8) return "****";
    return iban.substr(0, 4) + "****" + iban.substr(iban.size() - 4);
}

void PeppolDAO::setEnvironment(const std::string& environment) { selectEnvironment(environment); }

namespace {

std::string copyJson(const ZaviviSupplier& supplier, const std::string& action, const std::string& environment) {
    using P = PeppolDAO;
    const std::string& vat = supplier.attributes.enterpriseIdentification.vatNumber;
    const auto& names = supplier.attributes.names;
    std::vector<std::string> ibans;
    for (const ZaviviIdValue& v : supplier.attributes.ibans) ibans.push_back(P::_hideIban(v.value));
    const std::optional<CloudDbAccess>& access = SessionService::apiParam().cloudDbAccess;
    nlohmann::ordered_json j;
    j["Token"] = "";
    j["ApiUserName"] = SessionService::apiUserName();
    j["ApiPassword"] = SessionService::apiPassword();
    j["Action"] = action;
    j["Type"] = environment;
    j["AdminCompany_Id"] = access ? access->companyId : int64_t{0};
    j["VatCountry"] = P::_getVatCounty(vat);
    j["VatNumber"] = P::_getVatNumber(vat);
    j["Name"] = names.empty() ? std::string() : names.front().value;
    j["PeppolIBANs"] = StringTools::join(ibans, "|");
    j["PeppolVatId"] = supplier.id;
    j["PeppolNameId"] = names.empty() ? std::string() : names.front().id;
    j["PeppolIBANIds"] = joinedIds(supplier.attributes.ibans);
    // Names and values come from the settings: a byte that is not UTF-8 must not throw here.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string saveCopy(const ZaviviSupplier& supplier, const std::string& action, const std::string& environment) {
    // The body holds the server account's password: it is never logged, and neither is the
    // server's reply, which may echo it.
    std::string message;
    try {
        const std::string& vat = supplier.attributes.enterpriseIdentification.vatNumber;
        const std::string name =
            supplier.attributes.names.empty() ? std::string() : supplier.attributes.names.front().value;
        message = action == "register"
                      ? TS::lArgs("3602^Your company ({0} {1}) has been correctly registered to Peppol in {2}.\n",
                                  {vat, name, environment})
                      : TS::lArgs("3603^Your company ({0} {1}) has been correctly unregistered from Peppol in {2}.\n",
                                  {vat, name, environment});
        message += TS::l("3604^But there was an error backing up the registration to the cloud database:");

        const ApiParam& apiParam = SessionService::apiParam();
        const Result<std::string> baseUrl = BaseDAO::safeBaseUrl(apiParam);
        if (!baseUrl.ok()) {
            LogService::error("PeppolDAO.saveRegisteredSupplierToCloud(" + action + "): " + message + "\n" +
                              baseUrl.error());
            return message + "\n" + baseUrl.error();
        }
        const std::string url = BaseDAO::tableUrl(baseUrl.value(), PeppolDAO::kRoute);
        HttpResponse response =
            HttpClient::post(url, copyJson(supplier, action, environment), BaseDAO::headers(apiParam));
        if (response.statusCode == 200) return "";
        const std::string status = std::to_string(response.statusCode);
        LogService::error("PeppolDAO.saveRegisteredSupplierToCloud(" + action + ") POST " + url + ": " + message +
                          " statusCode " + status);
        return message + " statusCode " + status + "\n" + response.bodyText();
    } catch (const std::exception& e) {
        const std::string result = message + "\n" + e.what();
        LogService::error("PeppolDAO.saveRegisteredSupplierToCloud(" + action + "): " + result);
        return result;
    } catch (...) {
        const std::string result = message + "\nUnknown error";
        LogService::error("PeppolDAO.saveRegisteredSupplierToCloud(" + action + "): " + result);
        return result;
    }
}

}  // namespace

std::string PeppolDAO::registrationJson(const ZaviviSupplier& supplier, const std::string& action) {
    return copyJson(supplier, action, environmentSetting());
}

std::string PeppolDAO::saveRegisteredSupplierToCloud(const ZaviviSupplier& supplier, const std::string& action) {
    NetworkGuard::enter("PeppolDAO", "saveRegisteredSupplierToCloud");
    return saveCopy(supplier, action, environmentSetting());
}

std::string PeppolDAO::registerSupplier(const ZaviviSupplier& supplier, const std::string& environment,
                                        const std::string& prefix) {
    NetworkGuard::enter("PeppolDAO", "registerSupplier");
    try {
        const std::string selected = selectEnvironment(environment);
        if (!accessPoint().createSupplier) return kNotInstalled;
        AccessPoint::Answer answer = accessPoint().createSupplier(supplier);
        if (!answer.supplier) return answer.errorMessage.empty() ? std::string(kNotInstalled) : answer.errorMessage;
        const ZaviviSupplier& created = *answer.supplier;
        // An id that could not be kept is reported even though the access point has the supplier.
        std::string kept;
        const auto keep = [&](const char* name, const std::string& id) {
            std::string error = FolderHooks::saveSettingIsolate(companyKey(name, prefix), DynValue(id));
            if (kept.empty()) kept = error;
        };
        keep("ZAVIVI_UUID", created.id);
        if (!created.attributes.ibans.empty()) keep("IBAN_ZAVIVI_UUID", created.attributes.ibans.front().id);
        if (!created.attributes.names.empty()) keep("NAME_ZAVIVI_UUID", created.attributes.names.front().id);
        const std::string copied = saveCopy(created, "register", selected);
        return kept.empty() ? copied : kept;
    } catch (const std::exception& e) {
        LogService::error(std::string("PeppolDAO.registerSupplier: ") + e.what());
        return e.what();
    }
}

std::string PeppolDAO::unregisterSupplier(const ZaviviSupplier& supplier, const std::string& environment,
                                          const std::string& prefix) {
    NetworkGuard::enter("PeppolDAO", "unregisterSupplier");
    try {
        const std::string selected = selectEnvironment(environment);
        if (!accessPoint().deleteSupplier) return kNotInstalled;
        AccessPoint::Answer answer = accessPoint().deleteSupplier(supplier);
        if (!answer.supplier) return answer.errorMessage.empty() ? std::string(kNotInstalled) : answer.errorMessage;
        std::string emptied;
        for (const char* name : {"ZAVIVI_UUID", "ZAVIVI_STATUS", "IBAN_ZAVIVI_UUID", "NAME_ZAVIVI_UUID"}) {
            std::string error = FolderHooks::saveSettingIsolate(companyKey(name, prefix), DynValue(""));
            if (emptied.empty()) emptied = error;
        }
        const std::string copied = saveCopy(supplier, "unregister", selected);
        return emptied.empty() ? copied : emptied;
    } catch (const std::exception& e) {
        LogService::error(std::string("PeppolDAO.unregisterSupplier: ") + e.what());
        return e.what();
    }
}

}  // namespace neska
