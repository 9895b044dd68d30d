#include "logic/file_sync/azure_sync.h"

#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/network_guard.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

struct ShareAccess {
    std::string address;
    std::string token;
};

std::mutex& shareMutex() {
    static std::mutex m;
    return m;
}
ShareAccess& shareAccess() {
    static ShareAccess access;
    return access;
}
ShareAccess currentShare() {
    std::lock_guard lock(shareMutex());
    return shareAccess();
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percentEncode(const std::string& segment) {
    std::string out;
    for (unsigned char c : segment) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", static_cast<unsigned>(c));
        }
    }
    return out;
}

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

// The token never leaves this file: every text shown or logged has it replaced.
std::string hidden(std::string text, const std::string& token) {
    if (token.empty()) return text;
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 3)) {
        text.replace(at, token.size(), "...");
    }
    return text;
}

std::string withToken(const std::string& url, const std::string& token, const std::string& query = "") {
    std::string q = query;
    if (!token.empty()) {
        std::string t = token.front() == '?' ? token.substr(1) : token;
        q = q.empty() ? t : q + "&" + t;
    }
    return q.empty() ? url : url + "?" + q;
}

std::string bodyOf(const HttpResponse& response) { return response.bodyText(); }

}  // namespace

void AzureSync::setShare(const std::string& address, const std::string& accessToken) {
    std::lock_guard lock(shareMutex());
    shareAccess() = {address, accessToken};
}

std::string AzureSync::encodePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return "";
    if (path.size() >= 2 && path[1] == ':') return "";
    std::string out;
    for (const std::string& segment : segmentsOf(path)) {
        if (segment == "..") return "";
        if (segment.empty()) continue;
        if (!out.empty()) out += "/";
        out += percentEncode(segment);
    }
    return out;
}

std::string AzureSync::fileUrl(const std::string& companyCode, const std::string& path, const std::string& dbName) {
    const std::string encoded = encodePath(path);
    if (encoded.empty()) return "";
    std::string address = currentShare().address;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + "/" + percentEncode(StringTools::toUpper(StringTools::trim(companyCode))) + "/" +
           percentEncode(StringTools::toUpper(StringTools::trim(dbName))) + "/" + encoded;
}

std::string AzureSync::uploadFile(const std::string& companyCode, const std::string& path,
                                  const std::string& localFile, const std::string& dbName) {
    NetworkGuard::enter("AzureSync", "uploadFile");
    const ShareAccess share = currentShare();
    const std::string url = fileUrl(companyCode, path, dbName);
    if (url.empty()) {
        return TS::lArgs("1440^Failed to create file '{0}'\n{1}", {path, "The path leaves the attachment folder."});
    }
    auto [bytes, readError] = FileTools::fileToBytes(localFile);
    if (!readError.empty()) return hidden(TS::lArgs("1438^Failed to read file '{0}'\n{1}", {localFile, readError}), share.token);
    const std::string size = std::to_string(bytes.size());
    try {
        HttpResponse created = HttpClient::put(withToken(url, share.token), "",
                                               {{"x-ms-version", kVersion},
                                                {"x-ms-type", "file"},
                                                {"x-ms-content-length", size},
                                                {"Content-Length", "0"}});
        if (created.statusCode != 201 && created.statusCode != 200) {
            return hidden(TS::lArgs("1439^Failed to create file '{0}'\nStatus code = {1}\n{2}",
                                    {url, static_cast<int64_t>(created.statusCode), bodyOf(created)}),
                          share.token);
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1440^Failed to create file '{0}'\n{1}", {url, e.what()}), share.token);
    }
    // The share refuses an empty range: an empty file is complete once created.
    if (bytes.empty()) return "";
    try {
        HttpResponse written = HttpClient::put(
            withToken(url, share.token, "comp=range"), std::string(bytes.begin(), bytes.end()),
            {{"x-ms-version", kVersion},
             {"x-ms-write", "update"},
             {"x-ms-range", "bytes=0-" + std::to_string(bytes.size() - 1)}});
        if (written.statusCode != 201 && written.statusCode != 200) {
            return hidden(TS::lArgs("1441^Failed to upload file '{0}'\nStatus code = {1}\n{2}",
                                    {url, static_cast<int64_t>(written.statusCode), bodyOf(written)}),
                          share.token);
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1442^Failed to upload file '{0}'\n{1}", {url, e.what()}), share.token);
    }
    return "";
}

std::string AzureSync::downloadFile(const std::string& companyCode, const std::string& path,
                                    const std::string& localFile, const std::string& dbName) {
    NetworkGuard::enter("AzureSync", "downloadFile");
    const ShareAccess share = currentShare();
    const std::string url = fileUrl(companyCode, path, dbName);
    if (url.empty()) {
        return TS::lArgs("1445^Failed to download file '{0}'\n{1}", {path, "The path leaves the attachment folder."});
    }
    try {
        HttpResponse got = HttpClient::get(withToken(url, share.token), {{"x-ms-version", kVersion}});
        if (got.statusCode != 200) {
            return hidden(TS::lArgs("1443^Failed to download file '{0}'\nStatus code = {1}\n{2}",
                                    {url, static_cast<int64_t>(got.statusCode), bodyOf(got)}),
                          share.token);
        }
        const std::vector<uint8_t> bytes(got.body.begin(), got.body.end());
        if (std::string e = FileTools::bytesToFile(bytes, localFile); !e.empty()) {
            return hidden(TS::lArgs("1444^Failed to write file '{0}'\n{1}", {localFile, e}), share.token);
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1445^Failed to download file '{0}'\n{1}", {url, e.what()}), share.token);
    }
    return "";
}

std::string AzureSync::deleteFileCloud(const std::string& companyCode, const std::string& path,
                                       const std::string& dbName) {
    NetworkGuard::enter("AzureSync", "deleteFileCloud");
    const ShareAccess share = currentShare();
    if (share.address.empty()) return "The cloud file share is not available.";
    const std::string url = fileUrl(companyCode, path, dbName);
    if (url.empty()) {
        return TS::lArgs("1447^Failed to delete file '{0}'\n{1}", {path, "The path leaves the attachment folder."});
    }
    try {
        HttpResponse deleted = HttpClient::del(withToken(url, share.token), {{"x-ms-version", kVersion}});
        if (deleted.statusCode != 202) {
            return hidden(TS::lArgs("1446^Failed to delete file '{0}'\nStatus code = {1}\n{2}",
                                    {path, static_cast<int64_t>(deleted.statusCode), bodyOf(deleted)}),
                          share.token);
        }
    } catch (const std::exception& e) {
        return hidden(TS::lArgs("1447^Failed to delete file '{0}'\n{1}", {path, e.what()}), share.token);
    }
    return "";
}

}  // namespace neska
