/*
 * Runs the two jobs of a DBF server inside this process, chosen by the extension of the first
 * argument of run. A query file is split into lines, each run through dbfRunQuery with one shared
 * context and written to its own numbered JSON file. A folder has its CSV files applied to the
 * tables one by one, each line updating the row with its key or adding a new one. Errors travel as
 * exceptions inside a step and as text between steps, until run puts them in an error file.
 * DbfFolderLock, which run does not take itself, gives one thread of one process exclusive use of
 * a folder.
 */
#include "stand_ins/dbf_server/dbf_server.h"

#include <fcntl.h>
#include <shapefil.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "stand_ins/dbf_server/dbf_query.h"
#include "stand_ins/dbf_server/dbf_table.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// Guards the pointer behind dbfServerInstalled(), which is to be read or replaced only while this
// is held. Being a local static, it is built on first use, so static initialisers elsewhere can
// call in.
std::mutex& dbfServerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DbfServer>& dbfServerInstalled() {
    static std::shared_ptr<DbfServer> s;
    return s;
}

// Changes ASCII letters only and ignores the locale, so bytes above 0x7F in Latin-1 or UTF-8 text
// pass through unchanged.
std::string dbfServerLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Strips NUL bytes as well as spaces, since stored fields may be padded with either. Tabs and line
// ends stay.
std::string dbfServerTrim(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\0')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
    return std::string(text.substr(b, e - b));
}

// No value means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> dbfServerRead(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers an empty string on success and the reason otherwise. The flush comes before the stream
// is tested, so that an error on the buffered bytes is still noticed.
std::string dbfServerWrite(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.flush();
    return out ? "" : "cannot write '" + file.string() + "'";
}

// Messages go to the error files in Latin-1; a character it lacks becomes "?".
std::string dbfServerLatin1Message(const std::string& utf8) {
    if (std::optional<std::string> l = dbfUtf8ToLatin1(utf8)) return *l;
    std::string out;
    // Continuation bytes (10xxxxxx) are skipped, so a character of several bytes gives one "?" and
    // not one for each byte.
    for (unsigned char c : utf8)
        if (c < 0x80) out += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80) out += '?';
    return out;
}

// Compares resolved paths, so links, ".." and relative spellings of one folder match. The weak
// form also accepts a path whose last parts do not exist yet.
bool dbfServerSameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// ---- Write files ----

// The fields of one CSV text: quoted fields double their quotes; a line ends with LF.
std::vector<std::vector<std::string>> dbfServerCsv(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    // Tells a blank line from a line with an empty value: a comma, a quote or a character sets it.
    // So "" in quotes alone on a line is one empty field, while a bare line end gives no line at
    // all.
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Two quotes inside a quoted field stand for one, so the text "a ""b""" yields a
                // "b". The index moves on by one to step over the second quote.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            // Inside quotes commas and line ends are plain content, so one record may span several
            // lines of the file.
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\n') {
            if (any || !field.empty()) {
                fields.push_back(std::move(field));
                lines.push_back(std::move(fields));
            }
            fields.clear();
            field.clear();
            // A CR outside quotes is dropped, which makes CRLF files read like LF files; inside
            // quotes it is kept.
            any = false;
        } else if (c != '\r') {
            field += c;
            any = true;
        }
    }
    if (quoted) throw std::runtime_error("a quoted value has no end");
    // The last line need not end with LF; what was gathered by then still counts as a line.
    if (any || !field.empty()) {
        fields.push_back(std::move(field));
        lines.push_back(std::move(fields));
    }
    return lines;
}

// Brings a number to one spelling so that keys match however they were written: " 7", "007" and
// "7.00" all become "7". Text that is not a number, the empty one included, keeps its trimmed form
// behind a "?", so it cannot match a real number.
std::string dbfServerNumberKey(std::string_view text) {
    const std::string t = dbfServerTrim(text);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return "?" + t;
    char buf[64];
    auto [q, e2] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, q);
}

// The stored bytes of a CSV value (UTF-8) for a column; throws std::runtime_error.
std::string dbfServerField(const DbfColumn& c, const std::string& utf8, DbfMemoWriter& memo) {
    std::optional<std::string> bytes = dbfUtf8ToText(utf8);
    if (!bytes) throw std::runtime_error("column " + c.name + ": a character outside the tables' code page (Windows-1252)");
    std::string v = *bytes;
    switch (c.type) {
        case 'C': return v;
        case 'M': {
            // An empty memo value stores an empty field and adds nothing to the memo file.
            if (v.empty()) return "";
            size_t at = 0;
            // "||" in the CSV stands for a line break. The search goes on behind the inserted
            // CRLF, so "a||||b" becomes a, two line breaks and b.
            while ((at = v.find("||", at)) != std::string::npos) {
                v.replace(at, 2, "\r\n");
                at += 2;
            }
            Result<int64_t> block = memo.append(v);
            if (!block.ok()) throw std::runtime_error(block.error());
            // The table field holds only the block number of the memo text, right-aligned: block
            // 12 in a width of 10 is stored as eight spaces and "12".
            const std::string n = std::to_string(block.value());
            return std::string(static_cast<size_t>(std::max(0, c.width - static_cast<int>(n.size()))), ' ') + n;
        }
        case 'N':
        case 'F': {
            const std::string t = dbfServerTrim(v);
            if (t.empty()) return "";
            double d = 0;
            // std::from_chars refuses a leading plus sign, so it is stepped over by hand.
            const char* b = t.data() + (t.front() == '+' ? 1 : 0);
            auto [p, ec] = std::from_chars(b, t.data() + t.size(), d);
            if (ec != std::errc() || p != t.data() + t.size())
                throw std::runtime_error("column " + c.name + ": '" + t + "' is not a number");
            char buf[128];
            // The column fixes the number of decimals: with 2 decimals and width 8, "3.14159" is
            // stored as four spaces and "3.14". The width is checked on this formatted text, so
            // "1234.5" becomes "1234.50" and is refused in a width of 6 instead of being cut.
            auto [q, e2] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, c.decimals);
            if (e2 != std::errc()) throw std::runtime_error("column " + c.name + ": '" + t + "' is too long");
            const std::string n(buf, q);
            if (static_cast<int>(n.size()) > c.width)
                throw std::runtime_error("column " + c.name + ": " + t + " does not fit in " + std::to_string(c.width) +
                                         " characters");
            return std::string(static_cast<size_t>(c.width) - n.size(), ' ') + n;
        }
        case 'L': {
            const std::string t = dbfServerLower(dbfServerTrim(v));
            if (t.empty()) return "";
            if (t == "true" || t == "t" || t == ".t." || t == "1" || t == "y") return "T";
            if (t == "false" || t == "f" || t == ".f." || t == "0" || t == "n") return "F";
            throw std::runtime_error("column " + c.name + ": '" + t + "' is not a logical value");
        }
        case 'D': {
            const std::string t = dbfServerTrim(v);
            if (t.empty()) return "";
            std::string digits;
            // Takes the date part of an ISO text and ignores what follows, so "2024-03-05T10:00"
            // gives "20240305". Eight digits are taken as they are.
            if (t.size() >= 10 && t[4] == '-' && t[7] == '-') digits = t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2);
            else if (t.size() == 8) digits = t;
            if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                throw std::runtime_error("column " + c.name + ": '" + t + "' is not a date");
            return digits;
        }
        default:
            throw std::runtime_error("column " + c.name + ": the column type " + std::string(1, c.type) +
                                     " cannot be written");
    }
}

// Applies one write file; problems of single lines go to `problems` and the others are applied.
// Throws std::runtime_error when the file as a whole cannot be applied (it is then kept).
void dbfServerApply(const fs::path& csvFile, const fs::path& folder, std::vector<std::string>& problems,
                    std::chrono::steady_clock::time_point deadline) {
    const std::string stem = csvFile.stem().string();
    // The first underscore divides the name, so a key name may contain underscores:
    // "abc_key_no.csv" means table abc and key key_no.
    const size_t cut = stem.find('_');
    if (cut == std::string::npos || cut == 0 || cut + 1 == stem.size())
        throw std::runtime_error("the name is not <table>_<key>.csv");
    const std::string tableName = stem.substr(0, cut);
    const std::string keyName = stem.substr(cut + 1);
    const std::optional<fs::path> tableFile = dbfFileNoCase(folder, tableName + ".dbf");
    if (!tableFile) throw std::runtime_error("the table " + tableName + " does not exist");
    std::optional<std::string> text = dbfServerRead(csvFile);
    if (!text) throw std::runtime_error("cannot read the file");
    const std::vector<std::vector<std::string>> lines = dbfServerCsv(*text);
    // A file without any line is a success, so the caller removes it.
    if (lines.empty()) return;

    // The table's columns, as the reader sees them.
    Result<std::shared_ptr<DbfTable>> shape = DbfTable::open(*tableFile);
    if (!shape.ok()) throw std::runtime_error(shape.error());
    const DbfTable& table = *shape.value();

    // The key: one column, or for the lookup codes the table id with the code in vala1.
    std::vector<std::string> keyColumns =
        dbfServerLower(keyName) == "tabcode" ? std::vector<std::string>{"tableid", "vala1"}
                                             : std::vector<std::string>{dbfServerLower(keyName)};
    const std::vector<std::string>& header = lines.front();
    // A CSV column the table does not have keeps -1 and its values are ignored; the key columns
    // are checked separately below and must exist on both sides.
    std::vector<int> target(header.size(), -1);  // table column of each CSV column
    for (size_t i = 0; i < header.size(); ++i) target[i] = table.columnIndex(dbfServerTrim(header[i]));
    std::vector<int> keyTable;
    std::vector<size_t> keyCsv;
    for (const std::string& k : keyColumns) {
        const int tc = table.columnIndex(k);
        if (tc < 0) throw std::runtime_error("the table has no key column " + k);
        auto at = std::find_if(header.begin(), header.end(),
                               [&](const std::string& h) { return dbfServerLower(dbfServerTrim(h)) == k; });
        if (at == header.end()) throw std::runtime_error("the file has no key column " + k);
        keyTable.push_back(tc);
        keyCsv.push_back(static_cast<size_t>(at - header.begin()));
    }
    // Both the stored rows and the CSV lines build their keys through this, which is what makes
    // them comparable. A change here must keep applying to both.
    auto keyPart = [&](int tc, std::string_view stored) {
        const char type = table.columns()[tc].type;
        return (type == 'N' || type == 'F') ? dbfServerNumberKey(stored) : dbfServerTrim(stored);
    };
    std::unordered_map<std::string, int> index;
    index.reserve(static_cast<size_t>(table.rowCount()) + lines.size());
    for (int r = 0; r < table.rowCount(); ++r) {
        // Deleted rows stay out of the index, so a line with the key of a deleted row adds a new
        // row and does not write into the deleted one.
        if (table.isDeleted(r)) continue;
        std::string k;
        // Each part ends with a separator byte, so that the parts "ab", "c" and "a", "bc" do not
        // give the same key.
        for (int tc : keyTable) k += keyPart(tc, table.raw(r, tc)) + '\x1f';
        // emplace keeps an existing entry: if several rows share a key, the first one is updated.
        index.emplace(std::move(k), r);
    }

    DBFHandle h = DBFOpen(tableFile->string().c_str(), "rb+");
    if (!h) throw std::runtime_error("cannot open the table for writing");
    DbfMemoWriter memo(*tableFile);
    // The row number the next new key gets; it rises with each row added below.
    int count = DBFGetRecordCount(h);
    for (size_t li = 1; li < lines.size(); ++li) {
        // Lines applied before the deadline stay in the table, hence the close and the flush. The
        // exception makes the caller keep the CSV file, so a later run goes through it from the
        // start.
        if (std::chrono::steady_clock::now() > deadline) {
            DBFClose(h);
            (void)memo.flush();
            throw std::runtime_error("the run took longer than its time limit at line " + std::to_string(li + 1));
        }
        const std::vector<std::string>& line = lines[li];
        const std::string where = csvFile.filename().string() + " line " + std::to_string(li + 1) + ": ";
        if (line.size() != header.size()) {
            problems.push_back(where + std::to_string(line.size()) + " values for " + std::to_string(header.size()) +
                               " columns");
            continue;
        }
        try {
            // All values are converted before a row is chosen or written. A value that cannot be
            // stored therefore rejects its line without changing the row or using up a row number.
            std::vector<std::pair<int, std::string>> values;
            for (size_t i = 0; i < line.size(); ++i)
                if (target[i] >= 0) values.emplace_back(target[i], dbfServerField(table.columns()[target[i]], line[i], memo));
            std::string k;
            for (size_t j = 0; j < keyTable.size(); ++j) {
                std::optional<std::string> l = dbfUtf8ToText(line[keyCsv[j]]);
                k += keyPart(keyTable[j], l ? *l : line[keyCsv[j]]) + '\x1f';
            }
            int row = -1;
            if (auto it = index.find(k); it != index.end()) {
                row = it->second;
            } else {
                // With 10 records the new row is number 10, and writing to it appends a record.
                // The key enters the index at once, so a later line with the same key updates this
                // row and adds no second one.
                row = count++;
                index.emplace(k, row);
            }
            // The direct write stores the bytes without formatting them by column type, which is
            // why dbfServerField already aligned them. An empty value blanks the field.
            for (auto& [column, bytes] : values)
                if (!DBFWriteAttributeDirectly(h, row, column, bytes.data()))
                    throw std::runtime_error("column " + table.columns()[column].name + " cannot be written");
        } catch (const std::exception& e) {
            problems.push_back(where + e.what());
        }
    }
    DBFClose(h);
    // A failed memo flush counts against the whole file: it is kept although its lines were
    // written to the table.
    if (std::string e = memo.flush(); !e.empty()) throw std::runtime_error(e);
}

}  // namespace

// Creates the local server on first need, under the same lock as install, so two threads cannot
// create two. The caller shares ownership and may go on using its server after another is
// installed.
std::shared_ptr<DbfServer> DbfServer::current() {
    std::lock_guard lock(dbfServerMutex());
    if (!dbfServerInstalled()) dbfServerInstalled() = std::make_shared<LocalDbfServer>();
    return dbfServerInstalled();
}

// Installing a null pointer brings back the default, because current() then creates a new
// LocalDbfServer.
void DbfServer::install(std::shared_ptr<DbfServer> server) {
    std::lock_guard lock(dbfServerMutex());
    dbfServerInstalled() = std::move(server);
}

// Asking may itself create the local server, through current().
bool DbfServer::isAvailable() { return current() != nullptr; }

// With a query file, second gives the folder and base name of the results; otherwise first is a
// folder of write files and second is the error file in it. A pair that does not lie in one folder
// is dropped without a message. An error file is written only when there is an error: for
// "res.json" the results are "res1.json", "res2.json" and so on, and the error goes to "res.err".
void LocalDbfServer::run(const std::string& first, const std::string& second,
                         std::chrono::steady_clock::time_point deadline) {
    const fs::path one(first);
    const fs::path two(second);
    if (dbfServerLower(one.extension().string()) == ".sql") {
        // The results and the error file lie beside the query file, nowhere else.
        if (!dbfServerSameFolder(one.parent_path(), two.parent_path())) return;
        const std::string error = runQueries(first, second, deadline);
        if (!error.empty()) {
            fs::path err = two;
            err.replace_extension(".err");
            (void)dbfServerWrite(err, dbfServerLatin1Message(error));
        }
        return;
    }
    if (!dbfServerSameFolder(one, two.parent_path())) return;
    const std::string error = applyWriteFiles(first, deadline);
    if (!error.empty()) (void)dbfServerWrite(two, dbfServerLatin1Message(error));
}

// Stops at the first query that fails and answers its reason; results written before it stay on
// disk. An empty answer means every query succeeded.
std::string LocalDbfServer::runQueries(const std::string& queryFile, const std::string& resultName,
                                       std::chrono::steady_clock::time_point deadline) {
    std::optional<std::string> text = dbfServerRead(queryFile);
    if (!text) return "cannot read the query file '" + queryFile + "'";
    std::vector<std::string> queries;
    size_t start = 0;
    while (true) {
        const size_t end = text->find('\n', start);
        std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept as queries, so the number in a result name or message is also the
        // line number in the file.
        queries.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // One context serves all queries, so they share the tables already read, and one deadline
    // covers the whole run.
    DbfRunContext context;
    context.root = fs::path(queryFile).parent_path();
    context.deadline = deadline;
    const fs::path result(resultName);
    const std::string base = (result.parent_path() / result.stem()).string();
    for (size_t i = 0; i < queries.size(); ++i) {
        const std::string label = "query " + std::to_string(i + 1) + ": ";
        std::optional<std::string> bytes = dbfUtf8ToText(queries[i]);
        if (!bytes) return label + "a character outside the tables' code page (Windows-1252)";
        try {
            const std::string json = dbfRunQuery(*bytes, context);
            if (std::string e = dbfServerWrite(base + std::to_string(i + 1) + ".json", json); !e.empty())
                return label + e;
        } catch (const std::exception& e) {
            return label + e.what();
        }
    }
    return "";
}

// Collects the file names first and applies them afterwards, because applying a file removes it
// from the folder being listed. One file's failure does not stop the next.
std::string LocalDbfServer::applyWriteFiles(const std::string& dataFolder,
                                            std::chrono::steady_clock::time_point deadline) {
    const fs::path folder(dataFolder);
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && dbfServerLower(it->path().extension().string()) == ".csv")
            files.push_back(it->path());
    }
    if (ec) return "cannot read the folder '" + dataFolder + "': " + ec.message();
    // Directory order is unspecified; sorting makes the order of the updates, and of the messages,
    // repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> problems;
    for (const fs::path& file : files) {
        try {
            dbfServerApply(file, folder, problems, deadline);
            // Reached also when single lines had problems: those lines then live on only in the
            // returned text. Only an exception from dbfServerApply keeps the file.
            std::error_code removeError;
            fs::remove(file, removeError);
            if (removeError) problems.push_back(file.filename().string() + ": cannot be removed: " + removeError.message());
        } catch (const std::exception& e) {
            problems.push_back(file.filename().string() + ": " + e.what() + " (the file is kept)");
        }
    }
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
    return text;
}

// ---- The lock of a database folder ----

namespace {

// The part of the folder lock shared by all threads of this process. A key is in busy while a
// thread owns that folder or is waiting for its file lock; mutex guards the set, and freed is
// signalled whenever a key leaves it.
struct DbfLockState {
    std::mutex mutex;
    std::condition_variable freed;
    std::set<std::string> busy;
};

DbfLockState& dbfLockState() {
    static DbfLockState s;
    return s;
}

// How many locks this thread holds on each folder. It lets a thread lock a folder again without
// waiting for itself, and needs no mutex because no other thread sees it.
thread_local std::map<std::string, int> tDbfHeldFolders;

}  // namespace

// Takes the folder in two stages, first among the threads of this process and then among
// processes. If the deadline passes in either, the constructor returns normally with locked_ not
// set, so the caller has to check the outcome.
DbfFolderLock::DbfFolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline) {
    std::error_code ec;
    // The resolved path is the key, so different spellings of one folder share one lock.
    key_ = fs::weakly_canonical(folder, ec).string();
    if (key_.empty()) key_ = folder;
    // A nested lock only raises the count. It does not set owner_, so its destructor leaves the
    // file lock and the busy entry alone.
    if (auto it = tDbfHeldFolders.find(key_); it != tDbfHeldFolders.end()) {
        ++it->second;
        locked_ = true;
        return;
    }
    DbfLockState& s = dbfLockState();
    {
        std::unique_lock lock(s.mutex);
        // The condition is tested before waiting, so a free folder is taken even when the deadline
        // has already passed.
        if (!s.freed.wait_until(lock, deadline, [&] { return s.busy.count(key_) == 0; })) return;
        s.busy.insert(key_);
    }
    owner_ = true;
    // Another process (the headless run beside the window) takes the same file lock.
    fd_ = ::open((fs::path(key_) / ".neska-dbf.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        // flock has no timeout, so it is tried without blocking every 20 ms, which leaves room to
        // check the deadline between attempts.
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::close(fd_);
                fd_ = -1;
                // Giving up must undo the first stage too; a key left in busy would block the
                // folder for the other threads of this process.
                std::lock_guard lock(s.mutex);
                s.busy.erase(key_);
                s.freed.notify_all();
                owner_ = false;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Recorded only once both stages are through, so a failed attempt leaves no count behind.
    tDbfHeldFolders[key_] = 1;
    locked_ = true;
}

// Must run on the thread that built the lock, since the count is thread-local. Of two nested
// locks, the inner one lowers the count from 2 to 1 and returns; the outer one brings it to 0 and
// releases the folder.
DbfFolderLock::~DbfFolderLock() {
    if (!locked_) return;
    auto it = tDbfHeldFolders.find(key_);
    if (it != tDbfHeldFolders.end() && --it->second > 0) return;
    if (it != tDbfHeldFolders.end()) tDbfHeldFolders.erase(it);
    if (!owner_) return;
    // The file lock goes before the busy entry, so a thread woken by freed does not find it still
    // held by this one. The lock file itself stays in the folder.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    DbfLockState& s = dbfLockState();
    std::lock_guard lock(s.mutex);
    s.busy.erase(key_);
    s.freed.notify_all();
}

}  // namespace neska
