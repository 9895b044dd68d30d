#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "support/local_http_server.h"

namespace neska::test {

// A cloud file share on 127.0.0.1 that keeps its files in memory: PUT creates a file of the
// announced size, PUT with comp=range writes bytes into it, GET answers it and DELETE removes
// it (202), each answering 404 with the share's "ResourceNotFound" for a missing file. start() points the program's share client at it.
class FileShareServer {
public:
    static constexpr const char* kToken = "sv=2020-10-02&sig=SECRET-SIGNATURE";

    FileShareServer();
    ~FileShareServer();

    void start();
    void stop();
    // "http://127.0.0.1:<port>/share"
    std::string address() const;

    // The file under that request path ("/share/ACME_01/DB/a.txt"), or none.
    bool has(const std::string& path) const;
    std::string file(const std::string& path) const;
    void putFile(const std::string& path, const std::string& bytes);
    // From now on every request answers this status and body (0: answer normally again).
    void failWith(int status, const std::string& body);
    // Called with the request path at the start of every GET, before its answer.
    void onGet(std::function<void(const std::string& path)> hook);
    // Requests whose query held the token, and those that did not.
    int requestCount() const;
    int requestsWithoutToken() const;

    LocalHttpServer http;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::function<void(const std::string&)> onGet_;
    int failStatus_ = 0;
    std::string failBody_;
    int requests_ = 0;
    int withoutToken_ = 0;
};

}  // namespace neska::test
