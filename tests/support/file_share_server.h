#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "support/local_http_server.h"

namespace neska::test {

// A cloud file share on 127.0.0.1 that keeps its directories and files in memory and speaks
// the share's protocol of version 2020-10-02:
// - a request whose query lacks the token's signature gets 403 AuthenticationFailed;
// - PUT ?restype=directory makes a directory: 201, 409 ResourceAlreadyExists, 404 ParentNotFound;
// - PUT with x-ms-type File creates a file of the announced size (404 ParentNotFound without
//   its directory); PUT ?comp=range writes "bytes=a-b" into it: at most 4 MiB, a body of the
//   range's length (400 otherwise), 416 past the file's end;
// - GET answers a file, GET ?restype=directory&comp=list a page of a directory's entries
//   (DirectoryPath, File with Content-Length and Last-Modified, Directory, NextMarker);
// - DELETE removes a file (202); a missing file or directory answers 404 ResourceNotFound.
// start() gives the open folder this share's address and token as if the REST server had;
// RestFileShareTest drops them so that they come through the REST server's "cloudstorageprovider".
class FileShareServer {
public:
    static constexpr const char* kToken = "sv=2020-10-02&sig=SECRET-SIGNATURE";
    static constexpr const char* kLastModified = "Tue, 05 Mar 2024 13:30:00 GMT";

    FileShareServer();
    ~FileShareServer();

    void start();
    void stop();
    // "http://127.0.0.1:<port>/share"
    std::string address() const;

    // The file under that request path ("/share/ACME_01/DB/a.txt"), or none.
    bool has(const std::string& path) const;
    std::string file(const std::string& path) const;
    // A file and all its directories.
    void putFile(const std::string& path, const std::string& bytes);
    bool hasDirectory(const std::string& path) const;
    // The directory and everything below it go (a share that lost it).
    void removeDirectory(const std::string& path);
    // From now on every request answers this status and body (0: answer normally again).
    void failWith(int status, const std::string& body);
    // Called with the request path at the start of every GET, before its answer.
    void onGet(std::function<void(const std::string& path)> hook);
    // Entries per listing page (5000 unless a test asks for fewer).
    void setPageSize(int entries);
    // Requests that reached the share, those without the token, and the largest range body.
    int requestCount() const;
    int requestsWithoutToken() const;
    size_t largestRange() const;

    LocalHttpServer http;

private:
    void list(const std::string& dir, const httplib::Request& req, httplib::Response& res);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::set<std::string> directories_;
    std::function<void(const std::string&)> onGet_;
    int failStatus_ = 0;
    std::string failBody_;
    int requests_ = 0;
    int withoutToken_ = 0;
    int pageSize_ = 5000;
    size_t largestRange_ = 0;
};

}  // namespace neska::test
