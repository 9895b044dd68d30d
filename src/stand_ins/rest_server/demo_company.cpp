#include "stand_ins/rest_server/demo_company.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/services/cloud_db_access_json.h"
#include "base/services/crypto_tools.h"
#include "base/services/shared_pref.h"
#include "base/tools/json_depth.h"
#include "base/tools/user_files.h"
#include "stand_ins/rest_server/rest_docrowpay.h"

namespace neska::stand_in {

namespace {

using DemoJson = nlohmann::ordered_json;

constexpr const char* kTokenKey = "token";
constexpr const char* kDemoKey = "demo";
// The program's folder list in its working folder.
constexpr const char* kFolderListFile = "db_access.dat";

std::string readJsonFile(const std::string& file, DemoJson& out) {
    std::ifstream in(file);
    if (!in) return "cannot read " + file;
    std::stringstream text;
    text << in.rdbuf();
    std::string refused;
    out = parseJson<DemoJson>(text.str(), file, refused);
    if (!refused.empty()) return refused;
    if (out.is_discarded() || !out.is_object()) return file + " is not a JSON object";
    return {};
}

std::string accountText(const DemoJson& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// 32 hexadecimal digits from the system's random source.
std::string newToken() {
    std::random_device source;
    std::string token;
    static const char* digits = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token += digits[source() % 16];
    return token;
}

}  // namespace

std::string DemoCompany::load(const std::string& accountFile) {
    DemoJson account;
    if (std::string e = readJsonFile(accountFile, account); !e.empty()) return e;
    apiUser_ = accountText(account, "apiUser");
    apiPassword_ = accountText(account, "apiPassword");
    dbName_ = accountText(account, "dbName");
    dbType_ = accountText(account, "dbType");
    prefixId_ = accountText(account, "prefixId");
    if (apiUser_.empty() || apiPassword_.empty() || dbName_.empty() || dbType_.empty() || prefixId_.size() != 2)
        return accountFile + ": apiUser, apiPassword, dbName, dbType and a 2-character prefixId are needed";
    if (account.contains("company")) companyJson_ = account["company"].dump();
    if (account.contains("user")) userJson_ = account["user"].dump();
    return {};
}

std::string DemoCompany::seedIfNew(ServerTablesStore& tables, const std::string& tablesFile) {
    if (!tables.meta(kDemoKey).empty()) return {};
    DemoJson all;
    if (std::string e = readJsonFile(tablesFile, all); !e.empty()) return e;
    for (const auto& [code, records] : all.items()) {
        if (!records.is_array()) return tablesFile + ": the table " + code + " is not a list";
        if (std::string e = tables.addTable(code); !e.empty()) return e;
        for (const DemoJson& record : records)
            if (!tables.put(code, record, true)) return tablesFile + ": a record of " + code + " was not stored";
    }
    if (tables.meta(kTokenKey).empty())
        if (std::string e = tables.setMeta(kTokenKey, newToken()); !e.empty()) return e;
    return tables.setMeta(kDemoKey, "1");
}

CloudDbAccess DemoCompany::access(const ServerTablesStore& tables) const {
    CloudDbAccess a;
    a.dbType = dbType_;
    a.dbName = dbName_;
    a.dbToken = tables.meta(kTokenKey);
    a.prefixId = prefixId_;
    a.companyId = 1;
    a.companyCode = "SHOP";
    return a;
}

std::string DemoCompany::listFolder(const CloudDbAccess& access) {
    if (std::string e = SharedPref::init(); !e.empty()) return e;
    std::string cipher;
    try {
        cipher = CryptoTools::encryptText(DemoJson::array({cloudDbAccessToJson(access)}).dump());
    } catch (const std::exception& e) {
        return e.what();
    }
    const std::filesystem::path file = std::filesystem::current_path() / kFolderListFile;
    if (std::string e = UserFiles::writeAtomic(file, cipher, 0600); !e.empty()) return e;
    return SharedPref::set("lastDb", access.dbName);
}

void DemoCompany::install(RestServer& rest) const {
    rest.serveEveryTable(true);
    rest.keepRequests(false);
    const CloudDbAccess folder = access(rest.tables());
    rest.setExpectedAccess(folder.dbToken, folder.dbName);
    rest.setLoginAccount(apiUser_, apiPassword_, DemoJson::array({cloudDbAccessToJson(folder)}).dump());
    rest.answerGet("myadmincompany", companyJson_);
    rest.answerGet("myadminuser", userJson_);
    rest.answerGet("log", "[]");
    // Its routes keep the returned object.
    installDocRowPay(rest);
}

}  // namespace neska::stand_in
