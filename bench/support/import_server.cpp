#include "support/import_server.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <stdexcept>

namespace neska::bench {

RowTemplate::RowTemplate(const std::string& json, std::string_view sentinel) {
    size_t from = 0;
    for (size_t at = json.find(sentinel); at != std::string::npos; at = json.find(sentinel, from)) {
        pieces_.push_back(json.substr(from, at - from));
        from = at + sentinel.size();
    }
    pieces_.push_back(json.substr(from));
    for (const auto& p : pieces_) size_ += p.size();
}

void RowTemplate::append(std::string& out, int64_t id) const {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    const std::string_view idText(digits, static_cast<size_t>(end - digits));
    out += pieces_[0];
    for (size_t i = 1; i < pieces_.size(); ++i) {
        out += idText;
        out += pieces_[i];
    }
}

std::string pageOf(const RowTemplate& row, int64_t first, int64_t last) {
    std::string out;
    if (last >= first) out.reserve(static_cast<size_t>(last - first + 1) * (row.approximateSize() + 1) + 2);
    out += '[';
    for (int64_t id = first; id <= last; ++id) {
        if (id != first) out += ',';
        row.append(out, id);
    }
    out += ']';
    return out;
}

std::string pageOf(const RowTemplate& row, const std::vector<int64_t>& ids) {
    std::string out;
    out.reserve(ids.size() * (row.approximateSize() + 1) + 2);
    out += '[';
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        row.append(out, ids[i]);
    }
    out += ']';
    return out;
}

namespace {

// The number that starts at `at` (blanks skipped), and where it ends.
std::optional<int64_t> numberAt(std::string_view text, size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc()) return std::nullopt;
    at = static_cast<size_t>(end - text.data());
    return value;
}

}  // namespace

std::optional<std::pair<int64_t, int64_t>> sqlIdWindow(std::string_view where) {
    constexpr std::string_view head = "[SQLID] BETWEEN ";
    size_t at = where.find(head);
    if (at == std::string_view::npos) return std::nullopt;
    at += head.size();
    const auto first = numberAt(where, at);
    if (!first) return std::nullopt;
    constexpr std::string_view andWord = " AND ";
    if (where.substr(at, andWord.size()) != andWord) return std::nullopt;
    at += andWord.size();
    const auto last = numberAt(where, at);
    if (!last) return std::nullopt;
    return std::make_pair(*first, *last);
}

ImportServer::ImportServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"(/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    server_->set_keep_alive_max_count(100000);
}

ImportServer::~ImportServer() { stop(); }

void ImportServer::addTable(const std::string& code, Table table) { tables_[code] = std::move(table); }

const ImportServer::Table* ImportServer::table(const std::string& code) const {
    auto it = tables_.find(code);
    return it == tables_.end() ? nullptr : &it->second;
}

void ImportServer::serve(const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    const Table* t = table(req.matches[1].str());
    if (!t) {
        res.status = 404;
        res.set_content("Not found", "text/plain");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    // The query arrives percent-decoded in params.
    const std::string where = req.has_param("where") ? req.get_param_value("where") : std::string();
    auto body = std::make_shared<std::string>();
    if (auto window = sqlIdWindow(where)) {
        *body = pageOf(t->row, std::max<int64_t>(window->first, 1), std::min(window->second, t->count));
    } else {
        *body = pageOf(t->changedRow, t->changedIds);
    }
    pageMicros_ += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // Handed over without a copy: a page can be tens of megabytes.
    res.set_content_provider(
        body->size(), "application/json",
        [body](size_t offset, size_t length, httplib::DataSink& sink) {
            sink.write(body->data() + offset, std::min(length, body->size() - offset));
            return true;
        },
        [body](bool) {});
}

void ImportServer::start() {
    if (thread_.joinable()) return;
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("ImportServer: cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            throw std::runtime_error("ImportServer: did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ImportServer::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string ImportServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace neska::bench
