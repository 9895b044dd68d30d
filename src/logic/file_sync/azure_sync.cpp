/*
 * Stores, fetches and removes attachment files on an Azure file share over its REST interface. One
 * process-wide state, guarded by a mutex, holds the share's address, its token, the last
 * credentials failure and the directories known to exist, and it is reset when a thread working
 * for a different folder reaches it. The transfers check the path first, then load the
 * credentials, take a copy of address and token, and run their requests without holding the mutex.
 * Directories are not made ahead of an upload here: the upload reacts to the share's answer that a
 * parent is missing. Results are texts, with an empty one for success.
 */
#include "logic/file_sync/azure_sync.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

namespace fs = std::filesystem;

// The credentials and the directories made belong to one open folder: a worker of another
// folder (or a folder opened later) never uses them.
struct ShareState {
    // Guards the other fields. It is not recursive, so code holding it must not call
    // errorMessage(), currentShare() or anything else that locks it again.
    std::mutex mutex;
    // The shareOwner() key of the folder that the remaining fields belong to.
    std::string owner;
    std::string shareUrl;
    std::string token;
    std::string errorMessage;
    // Paths as directoryPathOf() builds them, such as "ACME/MAIN": cleaned but not
    // percent-encoded. Lookups compare the whole string, so the forms must not be mixed.
    std::vector<std::string> createdDirectories;
};

ShareState& shareState() {
    // A function-local static is built on first use, and the language makes that happen once even
    // when several threads arrive together.
    static ShareState s;
    return s;
}

// Identifies a folder by the server address, plus the four database fields when cloud access is
// set. The line breaks keep neighbouring fields apart, so "AB" + "C" and "A" + "BC" give different
// keys.
std::string shareOwner() {
    const ApiParam& api = SessionService::apiParam();
    std::string key = SessionService::baseUrl();
    if (api.cloudDbAccess) {
        const CloudDbAccess& a = *api.cloudDbAccess;
        key += "\n" + a.dbType + "\n" + a.companyCode + "\n" + a.dbName + "\n" + std::to_string(a.databaseId);
    }
    return key;
}

// The state for the calling thread's folder, reset when another folder owned it.
ShareState& ownState(std::unique_lock<std::mutex>& lock) {
    // The lock is handed to the caller because the returned reference may be used only while it is
    // held. Comparing the owner and resetting the fields under the same lock keeps one folder's
    // token from being paired with another's key.
    ShareState& s = shareState();
    lock = std::unique_lock(s.mutex);
    const std::string owner = shareOwner();
    if (s.owner != owner) {
        s.owner = owner;
        s.shareUrl.clear();
        s.token.clear();
        s.errorMessage.clear();
        s.createdDirectories.clear();
    }
    return s;
}

struct Share {
    std::string address;
    std::string token;
};

// Copies address and token under one lock, so the two belong together, and the caller can then
// make slow requests without blocking other threads. Both are empty when nothing is loaded.
Share currentShare() {
    std::unique_lock<std::mutex> lock;
    ShareState& s = ownState(lock);
    return {s.shareUrl, s.token};
}

// Splits at both kinds of slash and keeps empty parts: "a//b" gives "a", "" and "b", and an empty
// path gives one empty part. encodePath() relies on seeing the parts unchanged and drops the empty
// ones itself.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

std::string hidden(std::string text, const std::string& token) {
    if (token.empty()) return text;
    // The search resumes after the three dots just written. Without that step a token that is
    // itself made of dots would be found again in its own replacement and the loop would not end.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 3)) {
        text.replace(at, token.size(), "...");
    }
    return text;
}

// Joins the request's own query and the token with a single "?". For example, query "comp=range"
// and token "?a=1" give "url?comp=range&a=1", the token's leading "?" being dropped.
std::string withToken(const std::string& url, const std::string& token, const std::string& query = "") {
    std::string q = query;
    if (!token.empty()) {
        std::string t = token.front() == '?' ? token.substr(1) : token;
        q = q.empty() ? t : q + "&" + t;
    }
    return q.empty() ? url : url + "?" + q;
}

// Removes trailing slashes, so that callers can append "/" and a path without doubling it.
std::string shareAddress(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

// "" when the credentials are there; else the text to answer (never empty: callers take the
// empty text for success).
std::string credentialsProblem() {
    if (AzureSync::loadCredentials()) return "";
    const std::string e = AzureSync::errorMessage();
    // loadCredentials() also returns false for a folder that is not a cloud folder, and it leaves
    // no text in that case, hence the fallback.
    return e.empty() ? std::string(AzureSync::kNotAvailable) : e;
}

// The one spelling of a directory used for both the in-memory list and the settings marker: " acme
// " and "main" give "ACME/MAIN".
std::string directoryPathOf(const std::string& companyDir, const std::string& dbDir) {
    return AzureSync::cleanDirName(companyDir) + "/" + AzureSync::cleanDirName(dbDir);
}

std::string markerKey(const std::string& directoryPath) {
    return AzureSync::kMarkerPrefix + StringTools::toUpper(directoryPath);
}

// A 404 alone could also mean that something else is missing, so the error code in the body
// decides whether making directories can help.
bool isParentNotFound(const HttpResponse& r) {
    return r.statusCode == 404 && r.body.find("ParentNotFound") != std::string::npos;
}

// Forgets that the directory exists: the share no longer has it.
void dropDirectory(const std::string& directoryPath) {
    {
        // The inner block releases the mutex before the setting is saved below.
        std::unique_lock<std::mutex> lock;
        ShareState& s = ownState(lock);
        auto& list = s.createdDirectories;
        list.erase(std::remove(list.begin(), list.end(), directoryPath), list.end());
    }
    // Longer paths are never recorded as a setting, so there is no marker to withdraw. This limit
    // must match the one in createDirectoryTreeOnCloud().
    if (StringTools::length(directoryPath) <= static_cast<int64_t>(AzureSync::kMaxMarkedPath)) {
        // The marker is overwritten with false, not removed. The reader accepts only a stored
        // true, so false counts as not made.
        if (std::string e = SettingsService::saveSettingIsolateSync(markerKey(directoryPath), DynValue(false));
            !e.empty()) {
            LogService::error("AzureSync: " + e);
        }
    }
}

// The full size is declared when the file is created. The content follows in separate range
// requests, which fill the space reserved here.
HttpHeaders fileCreateHeaders(std::uintmax_t size) {
    return {{"x-ms-type", "File"},
            {"x-ms-content-length", std::to_string(size)},
            {"x-ms-version", AzureSync::kVersion},
            {"x-ms-file-permission", "inherit"},
            {"x-ms-file-attributes", "Archive"},
            {"x-ms-file-creation-time", "now"},
            {"x-ms-file-last-write-time", "now"}};
}

}  // namespace

bool AzureSync::loadCredentials() {
    if (!SessionService::isDbCloud()) return false;
    {
        // Held only for this check, not during the request below, so two threads may both ask the
        // server and the later answer is the one kept.
        std::unique_lock<std::mutex> lock;
        ShareState& s = ownState(lock);
        if (!s.token.empty() && !s.shareUrl.empty()) return true;
        // Clears the text of an earlier attempt, so that errorMessage() speaks of the latest one.
        s.errorMessage.clear();
    }
    NetworkGuard::enter("AzureSync", "loadCredentials");
    std::string error;
    std::string url;
    std::string token;
    try {
        // Thrown so that a missing address takes the same route as a network or parse failure: the
        // catch below turns it into the error text.
        if (SessionService::baseUrl().empty()) throw std::runtime_error("no server address is set up");
        const HttpResponse r =
            HttpClient::get(SessionService::baseUrl() + kCredentialsPath, BaseDAO::headers(SessionService::apiParam()));
        if (r.statusCode != 200) {
            error = "Error loading cloud storage credentials: status code " + std::to_string(r.statusCode) + "\n" +
                    r.bodyText();
        } else {
            const nlohmann::json body = parseJson<nlohmann::json>(r.body, "the answer");
            if (!body.is_object()) throw std::runtime_error("the answer is not a JSON object");
            // A field that is absent or not a string reads as "", so the two emptiness checks
            // below cover those cases too.
            auto text = [&body](const char* key) {
                const auto found = body.find(key);
                return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
            };
            token = StringTools::trim(text("token"));
            url = shareAddress(StringTools::trim(text("shareUrl")));
            if (token.empty()) {
                error = TS::l("1435^The field 'token' is empty in the cloud storage credentials.");
            } else if (url.empty()) {
                error = TS::l("1436^The field 'shareUrl' is empty in the cloud storage credentials.");
            }
        }
    } catch (const std::exception& e) {
        error = TS::lArgs("3311^Error loading Azure cloud storage credentials:\n{0}", {std::string(e.what())});
    }
    std::unique_lock<std::mutex> lock;
    // The state is fetched again because the mutex was free during the request and another folder
    // may have taken the state over meanwhile.
    ShareState& s = ownState(lock);
    if (!error.empty()) {
        // The answer may have quoted the token it carried.
        s.errorMessage = hidden(error, token);
        // Unlocked first so that writing the log does not keep other threads waiting for the
        // state.
        lock.unlock();
        LogService::error("AzureSync.loadCredentials: " + hidden(error, token));
        return false;
    }
    // Both values are set under the same lock, so currentShare() can't see a new token with an old
    // address.
    s.token = token;
    s.shareUrl = url;
    return true;
}

std::string AzureSync::errorMessage() {
    std::unique_lock<std::mutex> lock;
    // The returned string is copied before the lock goes out of scope.
    return ownState(lock).errorMessage;
}

std::string AzureSync::shareUrl() { return currentShare().address; }
std::string AzureSync::token() { return currentShare().token; }

// Stores the values without asking whether the folder is a cloud folder, but loadCredentials()
// still checks that first. The list of created directories stays as it is.
void AzureSync::setCredentialsForTest(const std::string& url, const std::string& token) {
    std::unique_lock<std::mutex> lock;
    ShareState& s = ownState(lock);
    s.shareUrl = shareAddress(url);
    s.token = token;
    s.errorMessage.clear();
}

void AzureSync::clear() {
    // Uses shareState() directly, since the state must be emptied whichever folder owns it.
    // ownState() would first make the calling thread's folder the owner.
    ShareState& s = shareState();
    std::lock_guard lock(s.mutex);
    s.owner.clear();
    s.shareUrl.clear();
    s.token.clear();
    s.errorMessage.clear();
    s.createdDirectories.clear();
}

// Names that differ only in case or outer spaces must lead to the same directory, so uploads,
// downloads and deletions all pass their company and database names through here.
std::string AzureSync::cleanDirName(const std::string& name) { return StringTools::toUpper(StringTools::trim(name)); }

std::string AzureSync::cleanErrorMessage(const std::string& text) { return hidden(text, currentShare().token); }

std::vector<std::string> AzureSync::createdDirectories() {
    std::unique_lock<std::mutex> lock;
    return ownState(lock).createdDirectories;
}

// Encodes byte by byte: a space becomes "%20" and a UTF-8 "é" becomes "%C3%A9". A "/" becomes
// "%2F", so pass one segment at a time, not a whole path.
std::string AzureSync::percentEncode(const std::string& segment) {
    std::string out;
    // Read as unsigned char because a plain char may be negative above 127 and would then print as
    // a long hexadecimal number instead of two digits.
    for (unsigned char c : segment) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", static_cast<unsigned>(c));
        }
    }
    return out;
}

// An empty result means refused, and the transfers test for it before any request. For example,
// "docs\a b.pdf" gives "docs/a%20b.pdf", while "..\a.pdf" gives "".
std::string AzureSync::encodePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return "";
    // A colon in second place is taken for a drive letter, so "C:a.pdf" is refused as well as
    // "C:\a.pdf".
    if (path.size() >= 2 && path[1] == ':') return "";
    std::string out;
    for (const std::string& segment : segmentsOf(path)) {
        if (segment == "..") return "";
        // Doubled or trailing slashes leave empty segments, and skipping them turns "a//b/" into
        // "a/b".
        if (segment.empty()) continue;
        if (!out.empty()) out += "/";
        out += percentEncode(segment);
    }
    return out;
}

// Doesn't load the credentials: before they are known the address is empty and the result starts
// with "/". The transfers therefore call credentialsProblem() first.
std::string AzureSync::fileUrl(const std::string& companyCode, const std::string& path, const std::string& dbName) {
    const std::string encoded = encodePath(path);
    if (encoded.empty()) return "";
    return shareAddress(currentShare().address) + "/" + percentEncode(cleanDirName(companyCode)) + "/" +
           percentEncode(cleanDirName(dbName)) + "/" + encoded;
}

// Expects segments that are already percent-encoded and adds them as they stand; encoding them
// again would turn "%20" into "%2520". The credentials must already be loaded.
std::string AzureSync::createDirectories(const std::string& encodedPath) {
    NetworkGuard::enter("AzureSync", "createDirectories");
    const Share share = currentShare();
    std::string running = "/";
    for (const std::string& part : StringTools::split(encodedPath, "/")) {
        if (part.empty()) continue;
        // Grows from the top down, because a directory can be made only inside an existing one:
        // "ACME/MAIN" requests "/ACME/" and then "/ACME/MAIN/".
        running += part + "/";
        try {
            const HttpResponse r =
                HttpClient::put(withToken(shareAddress(share.address) + running, share.token, "restype=directory"), "",
                                {{"x-ms-version", kVersion},
                                 {"x-ms-file-permission", "inherit"},
                                 {"x-ms-file-attributes", "Directory"},
                                 {"x-ms-file-creation-time", "now"},
                                 {"x-ms-file-last-write-time", "now"}});
            // 201 means made now and 409 that it is already there, which lets the same path be
            // requested repeatedly. Other codes stop the walk, since the deeper levels would fail
            // too.
            if (r.statusCode != 201 && r.statusCode != 409) {
                return hidden(TS::lArgs("1448^Failed to create cloud directory '{0}'\nStatus code = {1}\n{2}",
                                        {running, static_cast<int64_t>(r.statusCode), r.bodyText()}),
                              share.token);
            }
        } catch (const std::exception& e) {
            return hidden(TS::lArgs("1449^Failed to create cloud directory '{0}'\n{1}", {running, std::string(e.what())}),
                          share.token);
        }
    }
    return "";
}

// Asks the cheapest source first: the list of this run, then the marker in the settings, and only
// then the share. The first two answer without credentials, so success here does not prove that
// the share can be reached.
std::string AzureSync::createDirectoryTreeOnCloud(const std::string& companyDir, const std::string& dbDir) {
    const std::string path = directoryPathOf(companyDir, dbDir);
    {
        std::unique_lock<std::mutex> lock;
        ShareState& s = ownState(lock);
        const auto& list = s.createdDirectories;
        if (std::find(list.begin(), list.end(), path) != list.end()) return "";
    }
    const bool markable = StringTools::length(path) <= static_cast<int64_t>(kMaxMarkedPath);
    if (markable) {
        // The type is tested before the value is read, so a setting holding something other than a
        // boolean counts as not marked.
        const DynValue marked = SettingsService::getSettingIsolateSync(markerKey(path), DynValue(false));
        if (marked.isBool() && marked.asBool()) return "";
    }
    if (std::string problem = credentialsProblem(); !problem.empty()) return problem;
    const std::string encoded = percentEncode(cleanDirName(companyDir)) + "/" + percentEncode(cleanDirName(dbDir));
    if (std::string e = createDirectories(encoded); !e.empty()) {
        LogService::error("AzureSync.createDirectoryTreeOnCloud: " + e);
        return e;
    }
    {
        std::unique_lock<std::mutex> lock;
        ShareState& s = ownState(lock);
        // Looked up again because the mutex was released during the requests and another thread
        // may have added the same path.
        if (std::find(s.createdDirectories.begin(), s.createdDirectories.end(), path) == s.createdDirectories.end())
            s.createdDirectories.push_back(path);
    }
    if (markable) {
        // A marker that can't be saved is only logged: the directories exist, and a later run
        // merely asks the share again.
        if (std::string e = SettingsService::saveSettingIsolateSync(markerKey(path), DynValue(true)); !e.empty())
            LogService::error("AzureSync.createDirectoryTreeOnCloud: " + e);
    }
    return "";
}

std::string AzureSync::uploadFile(const std::string& companyCode, const std::string& path,
                                  const std::string& localFile, const std::string& dbName) {
    NetworkGuard::enter("AzureSync", "uploadFile");
    // Checked before anything else, so that a refused path touches neither the disk nor the
    // network.
    if (encodePath(path).empty()) {
        return TS::lArgs("1440^Failed to create file '{0}'\n{1}", {path, "The path leaves the attachment folder."});
    }
    std::error_code ec;
    // The local file is measured and opened before the share is contacted, so an unreadable file
    // leaves nothing behind on the share. The error code form reports a missing file without
    // throwing.
    const std::uintmax_t size = fs::file_size(localFile, ec);
    std::ifstream in;
    if (!ec) in.open(localFile, std::ios::binary);
    if (ec || !in) {
        const std::string why = ec ? ec.message() : std::string("the file cannot be opened");
        return TS::lArgs("1438^Failed to read file '{0}'\n{1}", {localFile, why});
    }
    if (std::string problem = credentialsProblem(); !problem.empty()) return problem;
    // This one copy serves all requests of the upload, so that creation and ranges go to the same
    // share with the same token.
    const Share share = currentShare();
    const std::string url = fileUrl(companyCode, path, dbName);

    try {
        HttpResponse created = HttpClient::put(withToken(url, share.token), "", fileCreateHeaders(size));
        if (isParentNotFound(created)) {
            // The share lost a directory this run (or a marker) took as made: made again, tried once more.
            const std::string dirPath = directoryPathOf(companyCode, dbName);
            LogService::warning("AzureSync.uploadFile: the directory " + dirPath + " is missing on the share");
            // Must come before the next call: with the path still in the list or marked in the
            // settings, createDirectoryTreeOnCloud() would return success without asking the
            // share.
            dropDirectory(dirPath);
            std::string e = createDirectoryTreeOnCloud(companyCode, dbName);
            const std::string encoded = encodePath(path);
            const auto slash = encoded.rfind('/');
            // The call above makes only the company and database levels, so folders inside the
            // path are made here. For "docs/in/a.pdf" the part before the last slash is "docs/in";
            // a bare "a.pdf" has no slash and needs nothing more.
            if (e.empty() && slash != std::string::npos) {
                e = createDirectories(percentEncode(cleanDirName(companyCode)) + "/" +
                                      percentEncode(cleanDirName(dbName)) + "/" + encoded.substr(0, slash));
            }
            if (!e.empty()) return e;
            // Repeated a single time, not in a loop. If the parent is still missing, the status
            // check below reports it.
            created = HttpClient::put(withToken(url, share.token), "", fileCreateHeaders(size));
        }
        if (created.statusCode != 201) {
            return hidden(TS::lArgs("1439^Failed to create file '{0}'\nStatus code = {1}\n{2}",
                                    {path, static_cast<int64_t>(created.statusCode), created.bodyText()}),
                          share.token);
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1440^Failed to create file '{0}'\n{1}", {path, std::string(e.what())}), share.token);
    }
    // Range by range: the share takes at most 4 MiB at once, and memory holds one range. An
    // empty file is complete once created (the share refuses an empty range).
    std::string chunk;
    // For a file of 5 MiB (5242880 bytes) the first pass sends 4194304 bytes and the second the
    // remaining 1048576. The position advances only after a range was accepted.
    for (std::uintmax_t from = 0; from < size;) {
        const std::uintmax_t n = std::min<std::uintmax_t>(kMaxRange, size - from);
        chunk.resize(static_cast<std::size_t>(n));
        in.read(chunk.data(), static_cast<std::streamsize>(n));
        // A short read means the file no longer holds the size declared at creation, so the upload
        // stops instead of sending bytes that were not read.
        if (static_cast<std::uintmax_t>(in.gcount()) != n) {
            return TS::lArgs("1438^Failed to read file '{0}'\n{1}", {localFile, "the file changed while it was read"});
        }
        try {
            const HttpResponse written =
                HttpClient::put(withToken(url, share.token, "comp=range"), chunk,
                                {{"x-ms-write", "update"},
                                 {"x-ms-range", "bytes=" + std::to_string(from) + "-" + std::to_string(from + n - 1)},
                                 {"x-ms-version", kVersion},
                                 {"x-ms-file-permission", "inherit"}});
            if (written.statusCode != 201) {
                return hidden(TS::lArgs("1441^Failed to upload file '{0}'\nStatus code = {1}\n{2}",
                                        {path, static_cast<int64_t>(written.statusCode), written.bodyText()}),
                              share.token);
            }
        } catch (const std::exception& e) {
            return hidden(TS::lArgs("1442^Failed to upload file '{0}'\n{1}", {path, std::string(e.what())}), share.token);
        }
        from += n;
    }
    return "";
}

std::string AzureSync::downloadFile(const std::string& companyCode, const std::string& path,
                                    const std::string& localFile, const std::string& dbName) {
    NetworkGuard::enter("AzureSync", "downloadFile");
    if (encodePath(path).empty()) {
        return TS::lArgs("1445^Failed to download file '{0}'\n{1}", {path, "The path leaves the attachment folder."});
    }
    if (std::string problem = credentialsProblem(); !problem.empty()) return problem;
    const Share share = currentShare();
    const std::string url = fileUrl(companyCode, path, dbName);
    try {
        // The whole answer is held in memory before anything is written, and a failed request
        // leaves the local file untouched.
        const HttpResponse got = HttpClient::get(withToken(url, share.token), {{"x-ms-version", kVersion}});
        if (got.statusCode != 200) {
            return hidden(TS::lArgs("1443^Failed to download file '{0}'\nStatus code = {1}\n{2}",
                                    {path, static_cast<int64_t>(got.statusCode), got.bodyText()}),
                          share.token);
        }
        // Written beside the target and moved over it: a failed write never leaves half a file.
        const std::string part = localFile + ".part";
        // Copied because the response keeps its body as text while the file writer is given bytes.
        const std::vector<uint8_t> bytes(got.body.begin(), got.body.end());
        std::string e = FileTools::bytesToFile(bytes, part);
        if (e.empty()) {
            std::error_code ec;
            // The part file lies in the target's own directory, so the rename normally stays
            // within one file system and replaces an existing file in one step.
            fs::rename(part, localFile, ec);
            if (ec) e = ec.message();
        }
        if (!e.empty()) {
            // A failed clean-up is ignored so that the text returned still names the write or
            // rename error that caused it.
            std::error_code ignored;
            fs::remove(part, ignored);
            return TS::lArgs("1444^Failed to write file '{0}'\n{1}", {localFile, e});
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1445^Failed to download file '{0}'\n{1}", {path, std::string(e.what())}), share.token);
    }
    return "";
}

std::string AzureSync::deleteFileCloud(const std::string& companyCode, const std::string& path,
                                       const std::string& dbName) {
    NetworkGuard::enter("AzureSync", "deleteFileCloud");
    if (encodePath(path).empty()) {
        return TS::lArgs("1447^Failed to delete file '{0}'\n{1}", {path, "The path leaves the attachment folder."});
    }
    if (std::string problem = credentialsProblem(); !problem.empty()) return problem;
    const Share share = currentShare();
    const std::string url = fileUrl(companyCode, path, dbName);
    try {
        const HttpResponse deleted = HttpClient::del(withToken(url, share.token), {{"x-ms-version", kVersion}});
        // The service answers an accepted deletion with 202. A file that is already gone gives a
        // different status and is reported as a failure, so callers that don't mind must handle
        // that text themselves.
        if (deleted.statusCode != 202) {
            return hidden(TS::lArgs("1446^Failed to delete file '{0}'\nStatus code = {1}\n{2}",
                                    {path, static_cast<int64_t>(deleted.statusCode), deleted.bodyText()}),
                          share.token);
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1447^Failed to delete file '{0}'\n{1}", {path, std::string(e.what())}), share.token);
    }
    return "";
}

}  // namespace neska
