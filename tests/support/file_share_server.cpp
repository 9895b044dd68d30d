/*
 * Plays the file share from two containers in memory: files_ maps a request path to its bytes and
 * directories_ holds directory paths without a final slash, both under "/share". The constructor
 * registers the PUT, GET and DELETE handlers, which pass a common guard before they touch that
 * state. Tests read and change the same state through the public methods while the server answers,
 * so both sides take mutex_. start() also hands the address and token to AzureSync, and stop()
 * clears them again.
 */
#include "support/file_share_server.h"

#include <charconv>
#include <vector>

#include "logic/file_sync/azure_sync.h"

namespace neska::test {

namespace {

// The code is put in unescaped, so it must be free of XML's special characters.
std::string shareErrorBody(const std::string& code) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Error><Code>" + code +
           "</Code><Message>The share refused the request.</Message></Error>";
}

void shareAnswerError(httplib::Response& res, int status, const std::string& code) {
    res.status = status;
    res.set_content(shareErrorBody(code), "application/xml");
}

// "/share/A/b.txt" gives "/share/A", and "/share/A" gives "/share". The root is its own parent, so
// a walk upwards ends there.
std::string shareParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/share") : path.substr(0, slash);
}

std::string shareWithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Works in one pass over the input, so the "&" of an entity it has just added is not escaped
// again.
std::string shareXmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Reads the leading digits: "12x" gives 12. An empty text, one without leading digits, or a number
// too large for size_t gives 0.
size_t shareNumber(const std::string& text) {
    size_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

}  // namespace

FileShareServer::FileShareServer() {
    directories_.insert("/share");
    // Returns true when it has answered the request, and the handler must then stop. It releases
    // the mutex on return, so handlers call it before taking their own lock; std::mutex cannot be
    // locked twice by one thread.
    auto guard = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ++requests_;
        // A forced failure comes before the signature check, so such requests count in requests_
        // but not in withoutToken_.
        if (failStatus_ != 0) {
            res.status = failStatus_;
            res.set_content(failBody_, "application/xml");
            return true;
        }
        if (req.get_param_value("sig") != "SECRET-SIGNATURE") {
            ++withoutToken_;
            shareAnswerError(res, 403, "AuthenticationFailed");
            return true;
        }
        return false;
    };
    http.put("/share/.*", [this, guard](const httplib::Request& req, httplib::Response& res) {
        if (guard(req, res)) return;
        std::lock_guard lock(mutex_);
        if (req.get_param_value("restype") == "directory") {
            const std::string dir = shareWithoutSlash(req.path);
            // Tested before the parent, so making a directory again answers 409, which a client
            // can take as already done.
            if (directories_.count(dir)) return shareAnswerError(res, 409, "ResourceAlreadyExists");
            if (!directories_.count(shareParentOf(dir))) return shareAnswerError(res, 404, "ParentNotFound");
            directories_.insert(dir);
            res.status = 201;
            return;
        }
        if (req.get_param_value("comp") == "range") {
            auto found = files_.find(req.path);
            if (found == files_.end()) return shareAnswerError(res, 404, "ResourceNotFound");
            if (req.get_header_value("x-ms-write") != "update") return shareAnswerError(res, 400, "InvalidHeaderValue");
            // "bytes=<first>-<last>"
            const std::string range = req.get_header_value("x-ms-range");
            // For "bytes=0-1023" the dash is at 7, so the first number is the one character from
            // 6. Both ends are inclusive, which gives 1024 bytes.
            const auto dash = range.find('-');
            if (range.rfind("bytes=", 0) != 0 || dash == std::string::npos) return shareAnswerError(res, 400, "InvalidRange");
            const size_t from = shareNumber(range.substr(6, dash - 6));
            const size_t last = shareNumber(range.substr(dash + 1));
            // Must precede the subtraction: the sizes are unsigned, and a reversed range would
            // wrap to a huge length.
            if (last < from) return shareAnswerError(res, 400, "InvalidRange");
            const size_t length = last - from + 1;
            // "bytes=0-4194303" is exactly 4 MiB and passes; one byte more gets 413.
            if (length > 4 * 1024 * 1024) return shareAnswerError(res, 413, "RequestBodyTooLarge");
            if (req.body.size() != length || shareNumber(req.get_header_value("Content-Length")) != length)
                return shareAnswerError(res, 400, "InvalidHeaderValue");
            // A range cannot make the file grow: with 10 bytes announced, 5-9 is accepted and 5-10
            // gets 416. The replacement has the length of what it replaces, so the size stays.
            if (last >= found->second.size()) return shareAnswerError(res, 416, "InvalidRange");
            found->second.replace(from, length, req.body);
            // Reached by accepted ranges alone, so a refused one does not raise the figure.
            largestRange_ = std::max(largestRange_, length);
            res.status = 201;
            return;
        }
        if (req.get_header_value("x-ms-type") != "File") return shareAnswerError(res, 400, "InvalidHeaderValue");
        if (!directories_.count(shareParentOf(req.path))) return shareAnswerError(res, 404, "ParentNotFound");
        // Creation makes a file of zero bytes, replacing one already there; the content follows in
        // range requests. Without the length header the file is empty.
        files_[req.path] = std::string(shareNumber(req.get_header_value("x-ms-content-length")), '\0');
        res.status = 201;
    });
    http.get("/share/.*", [this, guard](const httplib::Request& req, httplib::Response& res) {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock but called without it, so the hook may itself call putFile(),
            // failWith() and the like. It runs before the guard, so what it changes already shows
            // in this answer.
            hook = onGet_;
        }
        if (hook) hook(req.path);
        if (guard(req, res)) return;
        std::lock_guard lock(mutex_);
        if (req.get_header_value("x-ms-version") != AzureSync::kVersion) return shareAnswerError(res, 400, "InvalidHeaderValue");
        // Both parameters are needed; otherwise the path is looked up as a file, and a directory
        // gets 404.
        if (req.get_param_value("restype") == "directory" && req.get_param_value("comp") == "list") {
            return list(shareWithoutSlash(req.path), req, res);
        }
        auto found = files_.find(req.path);
        if (found == files_.end()) return shareAnswerError(res, 404, "ResourceNotFound");
        res.status = 200;
        res.set_content(found->second, "application/octet-stream");
    });
    http.del("/share/.*", [this, guard](const httplib::Request& req, httplib::Response& res) {
        if (guard(req, res)) return;
        std::lock_guard lock(mutex_);
        if (req.get_header_value("x-ms-version") != AzureSync::kVersion) return shareAnswerError(res, 400, "InvalidHeaderValue");
        // Looks among the files alone, so a DELETE on a directory's path answers 404.
        auto found = files_.find(req.path);
        if (found == files_.end()) return shareAnswerError(res, 404, "ResourceNotFound");
        files_.erase(found);
        res.status = 202;
    });
}

// Called with the mutex held.
void FileShareServer::list(const std::string& dir, const httplib::Request& req, httplib::Response& res) {
    if (!directories_.count(dir)) return shareAnswerError(res, 404, "ResourceNotFound");
    // The direct children, by name: files and directories mixed, as the share sorts them.
    std::map<std::string, const std::string*> children;  // name -> file bytes, null for a directory
    // The final slash keeps the directory itself and neighbours such as "/share/AB" out of the
    // list of "/share/A". A further slash after the prefix means a deeper entry, which is skipped.
    // The map points into files_, so it holds good while the mutex is held.
    const std::string prefix = dir + "/";
    for (const auto& [path, bytes] : files_) {
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos)
            children[path.substr(prefix.size())] = &bytes;
    }
    for (const std::string& d : directories_) {
        if (d.rfind(prefix, 0) == 0 && d.find('/', prefix.size()) == std::string::npos)
            children[d.substr(prefix.size())] = nullptr;
    }
    const std::string marker = req.get_param_value("marker");
    std::string entries;
    int n = 0;
    std::string next;
    // The marker is the name of the page's first entry, and an empty one starts at the beginning.
    // With pages of 2 and entries a, b, c, the first page holds a and b with NextMarker c; the
    // second holds c and an empty NextMarker, which ends the listing. If c has gone meanwhile, the
    // page starts at the next name.
    for (auto it = children.lower_bound(marker); it != children.end(); ++it) {
        if (n == pageSize_) {
            next = it->first;
            break;
        }
        ++n;
        if (it->second) {
            entries += "<File><Name>" + shareXmlEscaped(it->first) + "</Name><Properties><Content-Length>" +
                       std::to_string(it->second->size()) + "</Content-Length><Last-Modified>" + kLastModified +
                       "</Last-Modified></Properties></File>";
        } else {
            entries += "<Directory><Name>" + shareXmlEscaped(it->first) + "</Name><Properties /></Directory>";
        }
    }
    // "/share/A/B" gives "A/B"; the root, 6 characters long, gives "".
    const std::string directoryPath = dir.size() > 7 ? dir.substr(7) : std::string();  // below "/share/"
    res.status = 200;
    res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><EnumerationResults ServiceEndpoint=\"" +
                        shareXmlEscaped(address()) + "\" ShareName=\"share\" DirectoryPath=\"" + shareXmlEscaped(directoryPath) +
                        "\"><Marker>" + shareXmlEscaped(marker) + "</Marker><Entries>" + entries + "</Entries><NextMarker>" +
                        shareXmlEscaped(next) + "</NextMarker></EnumerationResults>",
                    "application/xml");
}

// http is declared before the mutex and the containers, so it is destroyed after them. The
// handlers use those members, so the server is stopped here while they still exist.
FileShareServer::~FileShareServer() { stop(); }

void FileShareServer::start() {
    // Comes first because address() contains the server's port.
    http.start();
    AzureSync::setCredentialsForTest(address(), kToken);
}

void FileShareServer::stop() {
    http.stop();
    AzureSync::clear();
}

std::string FileShareServer::address() const { return "http://127.0.0.1:" + std::to_string(http.port()) + "/share"; }

bool FileShareServer::has(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return files_.count(path) != 0;
}
// A missing file gives "" just like an empty one; has() tells them apart.
std::string FileShareServer::file(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = files_.find(path);
    return found == files_.end() ? std::string() : found->second;
}
void FileShareServer::putFile(const std::string& path, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = bytes;
    // For "/share/A/B/x.txt" this adds "/share/A/B" and then "/share/A"; the root is there from
    // the constructor.
    for (std::string dir = shareParentOf(path); dir != "/share"; dir = shareParentOf(dir)) directories_.insert(dir);
}
bool FileShareServer::hasDirectory(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return directories_.count(shareWithoutSlash(path)) != 0;
}
void FileShareServer::removeDirectory(const std::string& path) {
    std::lock_guard lock(mutex_);
    const std::string dir = shareWithoutSlash(path);
    // The slash spares neighbours: removing "/share/A" leaves "/share/AB" in place.
    const std::string prefix = dir + "/";
    directories_.erase(dir);
    std::erase_if(directories_, [&](const std::string& d) { return d.rfind(prefix, 0) == 0; });
    std::erase_if(files_, [&](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
}
void FileShareServer::failWith(int status, const std::string& body) {
    std::lock_guard lock(mutex_);
    failStatus_ = status;
    failBody_ = body;
}
// An empty function removes the hook. A GET that has already copied the former one still calls it.
void FileShareServer::onGet(std::function<void(const std::string& path)> hook) {
    std::lock_guard lock(mutex_);
    onGet_ = std::move(hook);
}
// Needs at least 1: with 0, the pages of a filled directory would be empty and their NextMarker
// would name the same entry again.
void FileShareServer::setPageSize(int entries) {
    std::lock_guard lock(mutex_);
    pageSize_ = entries;
}
// Includes the requests that the guard refused.
int FileShareServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}
int FileShareServer::requestsWithoutToken() const {
    std::lock_guard lock(mutex_);
    return withoutToken_;
}
size_t FileShareServer::largestRange() const {
    std::lock_guard lock(mutex_);
    return largestRange_;
}

}  // namespace neska::test
