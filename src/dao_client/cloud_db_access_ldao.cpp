/*
 * Keeps the list of cloud database accesses on the device and finds one by database name. Reading
 * tries an encrypted file in the current folder first and falls back to the read-only secure
 * storage when that gives no entries; saving goes to the file alone. Both stores hold the list as
 * JSON and share the same decoding. Failures do not leave the stores as exceptions from decoding
 * or encryption: they become an empty list or an error text, and lastError tells an empty store
 * from a failed read.
 */
#include "dao_client/cloud_db_access_ldao.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "services/base/cloud_db_access_json.h"
#include "services/base/crypto_tools.h"
#include "services/base/file_tools.h"
#include "services/base/log_service.h"
#include "services/base/secure_storage.h"
#include "tools/user_files.h"

namespace neska {

using Json = nlohmann::ordered_json;

namespace {

// Decodes the JSON array of accesses and keeps the usable ones. Throws on any failure, with a
// message that never quotes the text (it holds the tokens).
std::vector<CloudDbAccess> decodeList(const std::string& text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Only the byte position is passed on, because the parser's own message can quote part of
        // the input.
        throw std::invalid_argument("invalid JSON at byte " + std::to_string(e.byte));
    }
    if (!j.is_array()) throw std::invalid_argument("not a JSON array");
    std::vector<CloudDbAccess> list;
    for (const auto& element : j) {
        CloudDbAccess a = cloudDbAccessFromJson(element);
        // An entry without a database name or a prefix id is dropped silently, so the result can
        // be shorter than the stored array.
        if (!a.dbName.empty() && !a.prefixId.empty()) list.push_back(std::move(a));
    }
    return list;
}

std::string encodeList(const std::vector<CloudDbAccess>& list) {
    Json j = Json::array();
    for (const auto& a : list) j.push_back(cloudDbAccessToJson(a));
    return j.dump();
}

// Each thread gets its own store, created on first use, and with it its own last error. An error
// must therefore be asked for on the thread that made the call.
std::unique_ptr<ICloudDbAccessStorage>& impl() {
    thread_local std::unique_ptr<ICloudDbAccessStorage> selected;
    if (!selected) selected = std::make_unique<IsolateCloudDbAccessImpl>();
    return selected;
}

}  // namespace

std::string IsolateCloudDbAccessImpl::filePath() {
    // The path follows the current folder at the time of the call, so changing that folder selects
    // another file.
    return (std::filesystem::current_path() / kFileName).string();
}

std::vector<CloudDbAccess> IsolateCloudDbAccessImpl::getList() {
    // Cleared first, so an error from an earlier call cannot be taken for one of this read. A
    // missing or empty file then returns no entries and no error.
    lastError_.clear();
    const std::string path = filePath();
    if (!FileTools::fileExists(path)) return {};
    auto [text, err] = FileTools::fileToString(path, true);
    if (!err.empty()) {
        lastError_ = "IsolateCloudDbAccessImpl.getList: " + err;
        return {};
    }
    if (text.empty()) return {};
    // Covers decryption as well as decoding, so both failures carry the same "invalid json"
    // prefix.
    try {
        return decodeList(CryptoTools::decryptText(text));
    } catch (const std::exception& e) {
        lastError_ = std::string("IsolateCloudDbAccessImpl.getList: invalid json\n") + e.what();
        return {};
    }
}

std::string IsolateCloudDbAccessImpl::saveList(const std::vector<CloudDbAccess>& list) {
    // An empty answer must not wipe the accesses the device already has.
    if (list.empty()) return "";
    std::string cipher;
    try {
        // The cipher text is complete before the file is touched, so a failure here leaves the
        // stored list as it was.
        cipher = CryptoTools::encryptText(encodeList(list));
    } catch (const std::exception& e) {
        lastError_ = std::string("IsolateCloudDbAccessImpl.saveList: ") + e.what();
        return lastError_;
    }
    // Mode 0600 lets only the file's owner read and write it. The result also resets lastError_
    // when the write succeeds.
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
    // Must be asked right after the read, since an empty text alone does not tell a missing entry
    // from a failed access.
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

std::string SharedCloudDbAccessImpl::saveList(const std::vector<CloudDbAccess>&) {
    lastError_ = "SharedCloudDbAccessImpl.saveList: this store is read only";
    return lastError_;
}

// Replaces the calling thread's store, which also discards its last error.
void CloudDbAccessLDAO::init() { impl() = std::make_unique<IsolateCloudDbAccessImpl>(); }

// Speaks of the selected store only. The fallback in getListLocal is a temporary object whose
// error ends with it.
std::string CloudDbAccessLDAO::lastError() { return impl()->lastError(); }

std::vector<CloudDbAccess> CloudDbAccessLDAO::getListLocal() {
    std::vector<CloudDbAccess> list = impl()->getList();
    // The fallback is also taken when the file exists but could not be read or decoded, not only
    // when it is missing.
    if (list.empty()) list = SharedCloudDbAccessImpl().getList();
    return list;
}

// Reads the stored list anew on each call and returns the first entry whose name matches exactly,
// including case.
std::optional<CloudDbAccess> CloudDbAccessLDAO::getByDbNameLocal(const std::string& dbName) {
    for (auto& a : getListLocal())
        if (a.dbName == dbName && !a.prefixId.empty()) return a;
    return std::nullopt;
}

std::string CloudDbAccessLDAO::saveListLocal(const std::vector<CloudDbAccess>& list) { return impl()->saveList(list); }

}  // namespace neska
