#include "support/file_share_server.h"

#include <charconv>

#include "logic/file_sync/azure_sync.h"

namespace neska::test {

namespace {

const char* kNotFoundBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Error><Code>ResourceNotFound</Code>"
    "<Message>The specified resource does not exist.</Message></Error>";

}  // namespace

FileShareServer::FileShareServer() {
    auto guard = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ++requests_;
        if (req.get_param_value("sig") != "SECRET-SIGNATURE") ++withoutToken_;
        if (failStatus_ != 0) {
            res.status = failStatus_;
            res.set_content(failBody_, "application/xml");
            return true;
        }
        return false;
    };
    http.put("/share/.*", [this, guard](const httplib::Request& req, httplib::Response& res) {
        if (guard(req, res)) return;
        std::lock_guard lock(mutex_);
        if (req.get_param_value("comp") == "range") {
            auto found = files_.find(req.path);
            if (found == files_.end() || req.get_header_value("x-ms-write") != "update") {
                res.status = 404;
                res.set_content(kNotFoundBody, "application/xml");
                return;
            }
            // "bytes=0-<last>"
            const std::string range = req.get_header_value("x-ms-range");
            const auto dash = range.find('-');
            size_t from = 0;
            std::from_chars(range.data() + 6, range.data() + dash, from);
            if (from + req.body.size() > found->second.size()) {
                res.status = 416;
                return;
            }
            found->second.replace(from, req.body.size(), req.body);
            res.status = 201;
            return;
        }
        if (req.get_header_value("x-ms-type") != "file") {
            res.status = 400;
            return;
        }
        const std::string size = req.get_header_value("x-ms-content-length");
        size_t n = 0;
        std::from_chars(size.data(), size.data() + size.size(), n);
        files_[req.path] = std::string(n, '\0');
        res.status = 201;
    });
    http.get("/share/.*", [this, guard](const httplib::Request& req, httplib::Response& res) {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = onGet_;
        }
        if (hook) hook(req.path);
        if (guard(req, res)) return;
        std::lock_guard lock(mutex_);
        auto found = files_.find(req.path);
        if (found == files_.end() || req.get_header_value("x-ms-version") != AzureSync::kVersion) {
            res.status = 404;
            res.set_content(kNotFoundBody, "application/xml");
            return;
        }
        res.status = 200;
        res.set_content(found->second, "application/octet-stream");
    });
    http.del("/share/.*", [this, guard](const httplib::Request& req, httplib::Response& res) {
        if (guard(req, res)) return;
        std::lock_guard lock(mutex_);
        auto found = files_.find(req.path);
        if (found == files_.end() || req.get_header_value("x-ms-version") != AzureSync::kVersion) {
            res.status = 404;
            res.set_content(kNotFoundBody, "application/xml");
            return;
        }
        files_.erase(found);
        res.status = 202;
    });
}

FileShareServer::~FileShareServer() { stop(); }

void FileShareServer::start() {
    http.start();
    AzureSync::setShare(address(), kToken);
}

void FileShareServer::stop() {
    http.stop();
    AzureSync::setShare("", "");
}

std::string FileShareServer::address() const { return "http://127.0.0.1:" + std::to_string(http.port()) + "/share"; }

bool FileShareServer::has(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return files_.count(path) != 0;
}
std::string FileShareServer::file(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = files_.find(path);
    return found == files_.end() ? std::string() : found->second;
}
void FileShareServer::putFile(const std::string& path, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = bytes;
}
void FileShareServer::failWith(int status, const std::string& body) {
    std::lock_guard lock(mutex_);
    failStatus_ = status;
    failBody_ = body;
}
void FileShareServer::onGet(std::function<void(const std::string& path)> hook) {
    std::lock_guard lock(mutex_);
    onGet_ = std::move(hook);
}
int FileShareServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}
int FileShareServer::requestsWithoutToken() const {
    std::lock_guard lock(mutex_);
    return withoutToken_;
}

}  // namespace neska::test
