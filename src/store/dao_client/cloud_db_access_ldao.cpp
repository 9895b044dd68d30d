/*
 * Keeps the list of folder accesses on this machine and fetches a new one from the server's login.
 * Local reads go to an encrypted file and turn to a read-only copy in the secure storage when that
 * file does not exist; saving writes the file. The storage object is chosen per thread and
 * remembers its last error, so lastError has to be asked on the thread that made the call. The
 * login returns its list or an error in a Result and stores nothing, which leaves saving to the
 * caller.
 */
#include "store/dao_client/cloud_db_access_ldao.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "base/services/cloud_db_access_json.h"
#include "base/services/crypto_tools.h"
#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "base/tools/user_files.h"

namespace neska {

using Json = nlohmann::ordered_json;

namespace {

// Decodes the JSON array of accesses and keeps the usable ones. Throws on any failure, with a
// message that never quotes the text (it holds the tokens).
std::vector<CloudDbAccess> decodeList(const std::string& text) {
    Json j;
    // The library's own message can quote the text near the fault, so it is replaced by the byte
    // position alone.
    try {
        j = parseJson<Json>(text, "the list of folder accesses");
    } catch (const Json::parse_error& e) {
        throw std::invalid_argument("invalid JSON at byte " + std::to_string(e.byte));
    }
    if (!j.is_array()) throw std::invalid_argument("not a JSON array");
    std::vector<CloudDbAccess> list;
    for (const auto& element : j) {
        // An element that cannot be converted throws and fails the whole list, whereas one that
        // lacks its dbName or prefixId is just dropped.
        CloudDbAccess a = cloudDbAccessFromJson(element);
        if (!a.dbName.empty() && !a.prefixId.empty()) list.push_back(std::move(a));
    }
    return list;
}

// An empty list becomes "[]", not an empty text. Nothing is filtered here: an entry without dbName
// or prefixId is written and then dropped at the next read.
std::string encodeList(const std::vector<CloudDbAccess>& list) {
    Json j = Json::array();
    for (const auto& a : list) j.push_back(cloudDbAccessToJson(a));
    return j.dump();
}

// Returns the pointer by reference so that init can replace the storage. Each thread gets its own,
// created at first use, and calling init on one thread leaves the others as they are.
std::unique_ptr<ICloudDbAccessStorage>& impl() {
    thread_local std::unique_ptr<ICloudDbAccessStorage> selected;
    if (!selected) selected = std::make_unique<IsolateCloudDbAccessImpl>();
    return selected;
}

}  // namespace

// Built from the current directory at each call, so a program that changes its directory
// afterwards reads and writes another file.
std::string IsolateCloudDbAccessImpl::filePath() {
    return (std::filesystem::current_path() / kFileName).string();
}

// An empty result has two meanings: with an empty lastError_ there is nothing stored, otherwise
// the file could not be read, decrypted or decoded.
std::vector<CloudDbAccess> IsolateCloudDbAccessImpl::getList() {
    lastError_.clear();
    const std::string path = filePath();
    if (!FileTools::fileExists(path)) return {};
    auto [text, err] = FileTools::fileToString(path, true);
    if (!err.empty()) {
        lastError_ = "IsolateCloudDbAccessImpl.getList: " + err;
        return {};
    }
    if (text.empty()) return {};
    try {
        // Decryption runs inside the try as well, so its exceptions also end in lastError_ and do
        // not reach the caller.
        return decodeList(CryptoTools::decryptText(text));
    } catch (const std::exception& e) {
        lastError_ = std::string("IsolateCloudDbAccessImpl.getList: invalid json\n") + e.what();
        return {};
    }
}

// Existence alone counts. A file that cannot be decrypted therefore also keeps getListLocal from
// turning to the older copy.
bool IsolateCloudDbAccessImpl::holdsList() const { return FileTools::fileExists(filePath()); }

std::string IsolateCloudDbAccessImpl::saveList(const std::vector<CloudDbAccess>& list) {
    std::string cipher;
    try {
        // Encoding and encryption finish before the file is touched, so a failure here leaves the
        // stored list as it was.
        cipher = CryptoTools::encryptText(encodeList(list));
    } catch (const std::exception& e) {
        lastError_ = std::string("IsolateCloudDbAccessImpl.saveList: ") + e.what();
        return lastError_;
    }
    // The mode is octal: the owner may read and write, and others have no access. An empty string
    // means success, both in lastError_ and as the return value.
    lastError_ = UserFiles::writeAtomic(filePath(), cipher, 0600);
    if (lastError_.empty())
        LogService::info("IsolateCloudDbAccessImpl.saveList: saved " + std::to_string(list.size()) + " items (encrypted)");
    return lastError_;
}

std::vector<CloudDbAccess> SharedCloudDbAccessImpl::getList() {
    lastError_.clear();
    auto started = std::chrono::steady_clock::now();
    std::string text = SecureStorage::get(kKey);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    LogService::info("SharedCloudDbAccessImpl.getList: read in " + std::to_string(ms) + " ms");
    // get returns just a text, so a failed read has to be told from a missing value through
    // lastError, taken before another storage call can change it.
    lastError_ = SecureStorage::lastError();
    if (!lastError_.empty()) {
        lastError_ = "SharedCloudDbAccessImpl.getList: " + lastError_;
        LogService::error(lastError_);
        return {};
    }
    if (text.empty()) return {};
    try {
        return decodeList(text);
    } catch (const std::exception& e) {
        lastError_ = std::string("SharedCloudDbAccessImpl.getList: invalid json\n") + e.what();
        return {};
    }
}

bool SharedCloudDbAccessImpl::holdsList() const { return !SecureStorage::get(kKey).empty(); }

// Fails on every call and writes nothing; changes go to the encrypted file instead.
std::string SharedCloudDbAccessImpl::saveList(const std::vector<CloudDbAccess>&) {
    lastError_ = "SharedCloudDbAccessImpl.saveList: this store is read only";
    return lastError_;
}

void CloudDbAccessLDAO::init() { impl() = std::make_unique<IsolateCloudDbAccessImpl>(); }

std::string CloudDbAccessLDAO::lastError() { return impl()->lastError(); }

// What comes from the older copy is not written to the file here, so the older copy is consulted
// again until saveListLocal has created the file.
std::vector<CloudDbAccess> CloudDbAccessLDAO::getListLocal() {
    std::vector<CloudDbAccess> list = impl()->getList();
    // A file that holds no usable access is an answer: revoked accesses must not come back from
    // the older copy.
    if (list.empty() && !impl()->holdsList()) list = SharedCloudDbAccessImpl().getList();
    return list;
}

// Returns a copy of the first exact match. The whole list is read and decrypted again at each
// call, so code that needs several accesses should take the list once.
std::optional<CloudDbAccess> CloudDbAccessLDAO::getByDbNameLocal(const std::string& dbName) {
    for (auto& a : getListLocal())
        if (a.dbName == dbName && !a.prefixId.empty()) return a;
    return std::nullopt;
}

// Replaces the stored list as a whole. To add or remove one access, read the list, change it and
// save it complete.
std::string CloudDbAccessLDAO::saveListLocal(const std::vector<CloudDbAccess>& list) { return impl()->saveList(list); }

namespace {

// The credentials travel in the body: only an encrypted connection may carry them, or a test
// server on this machine's loopback address.
std::string loginAddressProblem(const std::string& url) {
    auto scheme = url.find("://");
    std::string lower = StringTools::toLower(url.substr(0, scheme == std::string::npos ? 0 : scheme));
    if (lower == "https") return "";
    if (lower == "http") {
        size_t start = scheme + 3;
        // The authority ends at the first slash, question mark or hash, and the host is its part
        // before the colon, so a port does not matter. Other names for this machine are refused,
        // because the comparison is literal.
        size_t end = url.find_first_of("/?#", start);
        std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string host = authority.substr(0, authority.find(':'));
        // With a user part before an @, the text up to the first colon would not be the real host,
        // so such an address is refused.
        if (authority.find('@') == std::string::npos && host == "127.0.0.1") return "";
    }
    return "The login needs a secure (https) server address; refused: " + HttpClient::urlForLog(url);
}

// The server's answer for a log line: tokens masked, the password (should a server echo it) left out.
std::string loginLogText(const std::string& text, const std::string& password) {
    std::string out = StringTools::hideValue(text);
    if (!password.empty()) out = StringTools::replaceAll(out, password, "<apiPassword>");
    return out;
}

// Carries a message that is already worded for the user. It is caught apart from other exceptions,
// and its handler has to stand first, since std::exception would match it too.
class LoginFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

// Checks the input and the address before anything is sent, then posts the login and converts the
// answer. Exceptions from the request and the decoding are turned into the returned error text.
Result<std::vector<CloudDbAccess>> CloudDbAccessLDAO::getListFromApi(const std::string& userName,
                                                                     const std::string& password,
                                                                     const ApiParam& apiParam) {
    NetworkGuard::enter("CloudDbAccessLDAO", "getListFromApi");
    if (userName.empty() || password.empty()) return failure(TS::l("1172^You must enter the api user name and password"));
    const std::string baseUrl = apiParam.baseUrl.empty() ? SessionService::baseUrl() : apiParam.baseUrl;
    std::string url = baseUrl;
    // A base address with or without a final slash gives the same login address. An empty one
    // gives just "login", which has no scheme and is refused below.
    if (!url.empty() && url.back() != '/') url += '/';
    url += "login";
    if (std::string problem = loginAddressProblem(url); !problem.empty()) {
        LogService::error("getLogisticsDbAccess: " + problem);
        return failure(problem);
    }
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&started] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    };
    std::string text;
    try {
        Json body = Json::object();
        body["userName"] = userName;
        body["password"] = password;
        body["deviceId"] = apiParam.deviceId;
        if (!apiParam.deviceName.empty()) body["deviceDescription"] = apiParam.deviceName;
        const HttpHeaders headers = {{"Accept", "application/json"}, {"content-type", "application/json"}};
        // The replace handler puts a replacement character in the place of invalid UTF-8, where
        // the default handler would make dump throw.
        HttpResponse response =
            HttpClient::post(url, body.dump(-1, ' ', false, Json::error_handler_t::replace), headers);
        // Without a declared charset the raw bytes are used, as JSON is UTF-8 by its standard.
        const std::string answer = response.charset().empty() ? response.body : response.bodyText();
        // Logged before the status is tested, so that refused logins leave a trace as well.
        LogService::info("getLogisticsDbAccess(" + userName + ", <apiPassword>) deviceId = '" + apiParam.deviceId +
                         "' -> status = " + std::to_string(response.statusCode) +
                         " - body = " + loginLogText(answer, password));
        if (response.statusCode == 401) throw LoginFailure(TS::l("3172^Invalid API user name or password."));
        if (response.statusCode != 200)
            throw LoginFailure(loginLogText(InternetService::responseErrorMessage(response), password));
        Json list;
        try {
            list = parseJson<Json>(answer, "The server's answer");
        } catch (const JsonTooDeep& e) {
            throw LoginFailure(e.what());
        } catch (const Json::parse_error& e) {
            throw LoginFailure("The server's answer is not valid JSON (byte " + std::to_string(e.byte) + ")");
        }
        if (!list.is_array()) throw LoginFailure("The server's answer is not a list");
        std::vector<CloudDbAccess> out;
        out.reserve(list.size());
        // Unlike decodeList, this keeps entries without dbName or prefixId; the caller sees the
        // server's list in full.
        for (const auto& element : list) out.push_back(cloudDbAccessFromJson(element));
        return out;
    } catch (const LoginFailure& e) {
        text = InternetService::exceptionErrorMessage(std::string(e.what()), url, elapsed());
    } catch (const std::exception& e) {
        text = InternetService::exceptionErrorMessage(e, url, elapsed());
    }
    return failure(text);
}

}  // namespace neska
