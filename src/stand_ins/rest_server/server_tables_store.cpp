/*
 * Holds tables of JSON records in memory and answers reads from there; once a file is opened, each
 * change goes to SQLite first and reaches memory only when that write succeeded. put and remove
 * build a new record state with the next date and version_ + 1, pass it to persistLocked, and only
 * then move the counter and the map. The mutex is not recursive, so the helpers ending in Locked
 * expect the caller to hold it. read and countChanged take no lock themselves: they filter and
 * sort the copy that all() returns.
 */
#include "stand_ins/rest_server/server_tables_store.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "stand_ins/rest_server/server_where.h"

namespace neska::stand_in {

namespace {

// One sort column. The name is kept in lower case because columnValue compares it with lower-cased
// record keys.
struct OrderKey {
    std::string column;
    bool descending = false;
};

// "col [ASC|DESC], ..." with bracketed or bare names and an optional "T." prefix.
std::string parseOrder(const std::string& text, std::vector<OrderKey>& keys) {
    // An empty text gives no keys and no error. An empty part with a comma after it is refused, so
    // "a,,b" fails.
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::vector<std::string> words;
        std::string word;
        // The added space ends the last word, which would otherwise never be pushed.
        for (char c : part + " ") {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!words.empty()) {
            if (words.size() > 2) return "cannot read the order '" + text + "'";
            OrderKey key;
            std::string col = words[0];
            // The prefix goes before the brackets are looked at: "T.[Name] DESC" gives the words
            // "T.[Name]" and "DESC", then "[Name]", then the column "name" with descending set.
            if (col.size() > 2 && (col[0] == 'T' || col[0] == 't') && col[1] == '.') col = col.substr(2);
            if (!col.empty() && col.front() == '[') {
                if (col.back() != ']') return "cannot read the order '" + text + "'";
                col = col.substr(1, col.size() - 2);
            }
            key.column = lowerAscii(col);
            if (words.size() == 2) {
                std::string dir = lowerAscii(words[1]);
                if (dir != "asc" && dir != "desc") return "cannot read the order '" + text + "'";
                key.descending = dir == "desc";
            }
            keys.push_back(key);
        } else if (comma != std::string::npos) {
            return "cannot read the order '" + text + "'";
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return {};
}

// Null first, then numbers, then texts; as the server sorts.
int compareForOrder(const nlohmann::ordered_json* a, const nlohmann::ordered_json* b) {
    // A missing column and a JSON null count as the same, so two such records tie and the next
    // sort key decides.
    bool an = !a || a->is_null(), bn = !b || b->is_null();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (a->is_number() && b->is_number()) {
        double x = a->get<double>(), y = b->get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string x = a->is_string() ? lowerAscii(a->get<std::string>()) : a->dump();
    std::string y = b->is_string() ? lowerAscii(b->get<std::string>()) : b->dump();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Returns 0 for an id that is missing or not a JSON integer, such as the text "5"; put takes 0 as
// a request for a new id.
int64_t sqlidOf(const nlohmann::ordered_json& record) {
    auto it = record.find("sqlid");
    if (it == record.end() || !it->is_number_integer()) return 0;
    return it->get<int64_t>();
}

}  // namespace

// The file behind the tables: one row per record state, the known tables, and the texts beside them.
struct ServerTablesStore::File {
    explicit File(const std::string& path)
        : db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
        // Another reader of the file (the program started to list the folder) holds it a moment.
        db.setBusyTimeout(10000);
        // A committed write is on the disk before the answer goes out.
        db.exec("PRAGMA journal_mode=WAL");
        // In WAL mode this syncs the log at each commit; with NORMAL a power loss could drop the
        // latest commits.
        db.exec("PRAGMA synchronous=FULL");
        // Names have a table of their own so that a table without records is still known after a
        // restart.
        db.exec("CREATE TABLE IF NOT EXISTS server_tables (name TEXT PRIMARY KEY)");
        // The key of table and id leaves one row per record, which is what lets persistLocked
        // overwrite a state with INSERT OR REPLACE.
        db.exec("CREATE TABLE IF NOT EXISTS server_rows (tbl TEXT NOT NULL, sqlid INTEGER NOT NULL, "
                "version INTEGER NOT NULL, moddate TEXT NOT NULL, deleted INTEGER NOT NULL, data TEXT NOT NULL, "
                "PRIMARY KEY (tbl, sqlid))");
        db.exec("CREATE TABLE IF NOT EXISTS server_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    }
    SQLite::Database db;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete File type
// to delete it, and the header only declares that type.
ServerTablesStore::ServerTablesStore() = default;
ServerTablesStore::~ServerTablesStore() = default;

// Reads the whole file into local maps and moves them into the members at the end. A failure on
// the way, such as a row whose data is not valid JSON, throws before that point and leaves the
// store as it was.
std::string ServerTablesStore::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    try {
        auto file = std::make_unique<File>(path);
        std::map<std::string, std::map<int64_t, Stored>> tables;
        std::map<std::string, std::string> meta;
        int64_t version = 0;
        // The names come first so that tables without rows get their empty map; the row loop then
        // fills the others.
        SQLite::Statement names(file->db, "SELECT name FROM server_tables");
        while (names.executeStep()) tables[names.getColumn(0).getString()];
        SQLite::Statement rows(file->db, "SELECT tbl, sqlid, version, moddate, deleted, data FROM server_rows");
        while (rows.executeStep()) {
            Stored s;
            s.sqlid = rows.getColumn(1).getInt64();
            s.version = rows.getColumn(2).getInt64();
            s.modDate = rows.getColumn(3).getString();
            s.deleted = rows.getColumn(4).getInt() != 0;
            s.data = Json::parse(rows.getColumn(5).getString());
            // The counter needs no row of its own: the last write carries the highest version, and
            // its row can only be replaced by a higher one. Rows with versions 3, 7 and 5 give 7,
            // so the next write gets 8.
            version = std::max(version, s.version);
            tables[rows.getColumn(0).getString()][s.sqlid] = std::move(s);
        }
        SQLite::Statement texts(file->db, "SELECT key, value FROM server_meta");
        while (texts.executeStep()) meta[texts.getColumn(0).getString()] = texts.getColumn(1).getString();
        tables_ = std::move(tables);
        meta_ = std::move(meta);
        version_ = version;
        file_ = std::move(file);
        return {};
    } catch (const std::exception& e) {
        return std::string("cannot open the tables in ") + path + ": " + e.what();
    }
}

// A key that is not there and a key with an empty value give the same answer.
std::string ServerTablesStore::meta(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = meta_.find(key);
    return it == meta_.end() ? std::string() : it->second;
}

// Returns "" or the error text. The file is written first, so after an error memory still has the
// old value, the same as the file.
std::string ServerTablesStore::setMeta(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (file_) {
        try {
            SQLite::Statement put(file_->db, "INSERT OR REPLACE INTO server_meta (key, value) VALUES (?, ?)");
            put.bind(1, key);
            put.bind(2, value);
            put.exec();
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    meta_[key] = value;
    return {};
}

// Needs mutex_ held. Both inserts share one transaction, which rolls back when it is destroyed
// without a commit, so an exception leaves neither the name nor the row. Without a file it reports
// success at once, which lets put and remove use the same path in memory.
std::string ServerTablesStore::persistLocked(const std::string& table, const Stored& s) {
    if (!file_) return {};
    try {
        SQLite::Transaction transaction(file_->db);
        // put accepts a table that addTable was not called for, so the name is recorded here too.
        SQLite::Statement known(file_->db, "INSERT OR IGNORE INTO server_tables (name) VALUES (?)");
        known.bind(1, table);
        known.exec();
        SQLite::Statement put(file_->db,
                              "INSERT OR REPLACE INTO server_rows (tbl, sqlid, version, moddate, deleted, data) "
                              "VALUES (?, ?, ?, ?, ?, ?)");
        put.bind(1, table);
        put.bind(2, s.sqlid);
        put.bind(3, s.version);
        put.bind(4, s.modDate);
        put.bind(5, s.deleted ? 1 : 0);
        put.bind(6, s.data.dump());
        put.exec();
        transaction.commit();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Can be called again for a known table: nothing is written and its records stay.
std::string ServerTablesStore::addTable(const std::string& table) {
    std::lock_guard lock(mutex_);
    if (file_ && !tables_.count(table)) {
        try {
            SQLite::Statement known(file_->db, "INSERT OR IGNORE INTO server_tables (name) VALUES (?)");
            known.bind(1, table);
            known.exec();
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // The index operator makes an empty map for a new name and leaves an existing one alone.
    tables_[table];
    return {};
}

bool ServerTablesStore::hasTable(const std::string& table) const {
    std::lock_guard lock(mutex_);
    return tables_.count(table) > 0;
}

// The names come out sorted, since the tables are held in a std::map.
std::vector<std::string> ServerTablesStore::tableNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, rows] : tables_) names.push_back(name);
    return names;
}

// Hands out the date for one write and moves the clock in use, so it is called once per change
// with mutex_ held. With a file the system clock counts, without one the settable clock. Both
// write the same fixed-width form, so dates compare correctly as texts.
std::string ServerTablesStore::nextModDateLocked() {
    if (file_) {
        // The system clock in UTC, each date after the one before (two writes in one millisecond,
        // or a clock set back).
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        lastSystemMs_ = std::max(lastSystemMs_ + 1, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
        // Whole seconds go through the calendar and the rest is printed as milliseconds:
        // 1700000000123 gives 2023-11-14T22:13:20 and 123, so "2023-11-14T22:13:20.123Z".
        const std::time_t seconds = static_cast<std::time_t>(lastSystemMs_ / 1000);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(lastSystemMs_ % 1000));
        return text;
    }
    // Incremented after use, so the first date after setClock is exactly the one that was set.
    int64_t ms = clockMs_++;
    char text[40];
    std::snprintf(text, sizeof text, "%sT%02lld:%02lld:%02lld.%03lldZ", clockDay_.c_str(),
                  static_cast<long long>(ms / 3600000 % 24), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

// Acts on the dates of a store without a file; with a file, nextModDateLocked does not look at
// these fields.
void ServerTablesStore::setClock(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                                 int64_t second) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    std::lock_guard lock(mutex_);
    clockDay_ = text;
    // Time of day in milliseconds: 12:34:56 gives ((12 * 60 + 34) * 60 + 56) * 1000 = 45296000,
    // which is printed back as "12:34:56.000".
    clockMs_ = ((hour * 60 + minute) * 60 + second) * 1000;
}

// Inserts or updates depending on the id, and returns none for anything that is not an object, for
// a refused id and for a failed file write. An update replaces the stored object as a whole:
// fields left out of the record are not carried over from the old state.
std::optional<ServerTablesStore::Json> ServerTablesStore::put(const std::string& table, Json record, bool keepId) {
    if (!record.is_object()) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto& rows = tables_[table];
    int64_t sqlid = sqlidOf(record);
    std::string now = nextModDateLocked();
    if (sqlid <= 0) {
        // The map is ordered by id and keeps deleted records, so the last key is the highest id
        // ever held and a deleted id is not given out again. With ids 1, 2 and a deleted 5, the
        // next one is 6.
        sqlid = rows.empty() ? 1 : rows.rbegin()->first + 1;
        record["sqlid"] = sqlid;
        if (!record.contains("s_credate") || record["s_credate"].is_null()) record["s_credate"] = now;
    } else {
        auto it = rows.find(sqlid);
        bool held = it != rows.end();
        // A held id is refused when its record is deleted, even with keepId; an id not held is
        // refused unless keepId is set.
        if (held ? it->second.deleted : !keepId) return std::nullopt;
        if (!held && (!record.contains("s_credate") || record["s_credate"].is_null())) record["s_credate"] = now;
    }
    record["s_moddate"] = now;
    Stored s;
    s.sqlid = sqlid;
    s.data = record;
    // The counter itself is not moved yet, so a failed write below uses up no version.
    s.version = version_ + 1;
    s.modDate = now;
    // A posted deletion mark deletes the record, as the server's own delete does.
    const auto mark = record.find("deleted");
    // Only the JSON boolean true counts as the mark; the number 1 or the text "true" leaves the
    // record live.
    s.deleted = mark != record.end() && mark->is_boolean() && mark->get<bool>();
    // Not stored unless kept in the file.
    if (!persistLocked(table, s).empty()) return std::nullopt;
    // From here nothing is refused any more: the file already has this state, and counter and map
    // follow it.
    ++version_;
    rows[sqlid] = std::move(s);
    return record;
}

// Also returns false when the file write fails. A second delete of the same id finds no live
// record, so it moves neither the counter nor the date.
bool ServerTablesStore::remove(const std::string& table, int64_t sqlid, const std::string& byUser) {
    std::lock_guard lock(mutex_);
    auto t = tables_.find(table);
    if (t == tables_.end()) return false;
    auto it = t->second.find(sqlid);
    if (it == t->second.end() || it->second.deleted) return false;
    // The changes are made on a copy, so a failed write leaves the record in memory live and
    // unchanged.
    Stored s = it->second;
    s.deleted = true;
    s.version = version_ + 1;
    s.modDate = nextModDateLocked();
    if (s.data.is_object()) {
        s.data["s_moddate"] = s.modDate;
        s.data["s_moduid"] = byUser;
    }
    if (!persistLocked(table, s).empty()) return false;
    ++version_;
    it->second = std::move(s);
    return true;
}

// Returns deleted records too, so the caller has to look at the deleted flag. The result is a copy
// and stays valid after the lock is released.
std::optional<ServerTablesStore::Stored> ServerTablesStore::find(const std::string& table, int64_t sqlid) const {
    std::lock_guard lock(mutex_);
    auto t = tables_.find(table);
    if (t == tables_.end()) return std::nullopt;
    auto it = t->second.find(sqlid);
    if (it == t->second.end()) return std::nullopt;
    return it->second;
}

// Copies the table under the lock, which lets read and countChanged work on one consistent state
// without holding up writers.
std::vector<ServerTablesStore::Stored> ServerTablesStore::all(const std::string& table) const {
    std::lock_guard lock(mutex_);
    std::vector<Stored> out;
    auto t = tables_.find(table);
    if (t != tables_.end())
        for (const auto& [id, s] : t->second) out.push_back(s);
    return out;
}

std::vector<ServerTablesStore::Stored> ServerTablesStore::live(const std::string& table) const {
    std::lock_guard lock(mutex_);
    std::vector<Stored> out;
    auto t = tables_.find(table);
    if (t != tables_.end())
        for (const auto& [id, s] : t->second)
            if (!s.deleted) out.push_back(s);
    return out;
}

// match is called for deleted records as well and has to check the flag itself if it wants live
// ones.
std::optional<ServerTablesStore::Stored> ServerTablesStore::findIf(
    const std::string& table, const std::function<bool(const Stored&)>& match) const {
    std::lock_guard lock(mutex_);
    auto t = tables_.find(table);
    if (t == tables_.end()) return std::nullopt;
    for (const auto& [id, s] : t->second)
        if (match(s)) return s;
    return std::nullopt;
}

// Filter and order are both parsed before any record is looked at, so a bad text is reported even
// for an empty or unknown table.
std::string ServerTablesStore::read(const std::string& table, std::optional<int64_t> ctVersion,
                                    const std::string& where, const std::string& order, Json& result) const {
    ServerWhere filter = ServerWhere::parse(where);
    if (!filter.error().empty()) return "Invalid filter: " + filter.error();
    std::vector<OrderKey> keys;
    if (std::string e = parseOrder(order, keys); !e.empty()) return e;
    std::vector<Stored> picked;
    for (const Stored& s : all(table)) {
        // With a change version of 10, a record at version 10 is skipped and one at 11 is taken,
        // deleted or not. Without one, only the deleted flag decides.
        if (ctVersion ? s.version <= *ctVersion : s.deleted) continue;
        if (filter.matches(s.data)) picked.push_back(s);
    }
    // all() returns the records by sqlid and a stable sort keeps that order among equals, so ties
    // and an empty order come out by sqlid.
    std::stable_sort(picked.begin(), picked.end(), [&keys](const Stored& a, const Stored& b) {
        // The first key that differs decides. Descending turns the whole comparison round, so
        // nulls then come last.
        for (const auto& k : keys) {
            int c = compareForOrder(columnValue(a.data, k.column), columnValue(b.data, k.column));
            if (c != 0) return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    result = Json::array();
    for (const Stored& s : picked) {
        // A deleted record gets this far only in a read by change version; it is reduced to its id
        // and the mark.
        if (s.deleted) result.push_back(Json{{"sqlid", s.sqlid}, {"deleted", true}});
        else result.push_back(s.data);
    }
    return {};
}

// On a bad filter, count and maxSqlId keep the values the caller gave them.
std::string ServerTablesStore::countChanged(const std::string& table, int64_t ctVersion, const std::string& where,
                                            int64_t& count, int64_t& maxSqlId) const {
    ServerWhere filter = ServerWhere::parse(where);
    if (!filter.error().empty()) return "Invalid filter: " + filter.error();
    count = 0;
    maxSqlId = 0;
    for (const Stored& s : all(table)) {
        // Taken before the filter, so the highest id also covers deleted records and those that do
        // not match.
        maxSqlId = std::max(maxSqlId, s.sqlid);
        // Above 0, deletions after the version count as changes. At 0 only live records count,
        // unlike read, where a given version of 0 returns the deleted ones too.
        bool changed = ctVersion > 0 ? s.version > ctVersion : !s.deleted;
        count += changed && filter.matches(s.data);
    }
    return {};
}

// The version of the last stored write, 0 before the first. Given to read later, it yields what
// changed since.
int64_t ServerTablesStore::currentVersion() const {
    std::lock_guard lock(mutex_);
    return version_;
}

}  // namespace neska::stand_in
