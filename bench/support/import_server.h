#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace neska::bench {

// One record's JSON cut at each place where its server id stands, so that a page of many
// records is made by copying the pieces with the ids put in between (no JSON work per record).
class RowTemplate {
public:
    RowTemplate() = default;
    // json: a record's JSON object whose every varying value contains the sentinel digits.
    RowTemplate(const std::string& json, std::string_view sentinel);

    void append(std::string& out, int64_t id) const;
    size_t approximateSize() const { return size_ + 12 * (pieces_.size() - 1); }

private:
    std::vector<std::string> pieces_;
    size_t size_ = 0;
};

// The JSON list of the records with those ids, as the server answers a read.
std::string pageOf(const RowTemplate& row, int64_t first, int64_t last);
std::string pageOf(const RowTemplate& row, const std::vector<int64_t>& ids);

// The server id window of a where text "[SQLID] BETWEEN a AND b ..."; none for another filter.
std::optional<std::pair<int64_t, int64_t>> sqlIdWindow(std::string_view where);

// A table server on 127.0.0.1 for the import benchmarks. GET /<code>?where=[SQLID] BETWEEN a AND b
// answers the table's records of ids a..b (1..count); any other read answers its changed
// records. Pages are made per request from the row templates.
class ImportServer {
public:
    struct Table {
        RowTemplate row;                // the records of the full table
        int64_t count = 0;              // ids 1..count
        RowTemplate changedRow;         // the changed records
        std::vector<int64_t> changedIds;
    };

    ImportServer();
    ~ImportServer();
    ImportServer(const ImportServer&) = delete;
    ImportServer& operator=(const ImportServer&) = delete;

    // Before start().
    void addTable(const std::string& code, Table table);
    const Table* table(const std::string& code) const;

    void start();  // throws when it cannot listen
    void stop();
    std::string baseUrl() const;

    // What the server did since the last reset: requests served and the seconds spent making pages.
    int64_t requests() const { return requests_.load(); }
    double pageSeconds() const { return static_cast<double>(pageMicros_.load()) / 1e6; }
    void resetCounters() {
        requests_ = 0;
        pageMicros_ = 0;
    }

private:
    void serve(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::map<std::string, Table, std::less<>> tables_;
    std::atomic<int64_t> requests_{0};
    std::atomic<int64_t> pageMicros_{0};
};

}  // namespace neska::bench
