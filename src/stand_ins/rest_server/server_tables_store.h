#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace neska::stand_in {

// The tables of the local REST server: per table, its records by server id ("sqlid"), each with
// the change version and modification date of its last write and a deletion mark. Deleted
// records are kept so that a read by change version can report them. One change counter serves
// every table, as the server's change tracking does. Safe to use from the server's threads.
// In memory unless opened on a file: then every write is committed to that SQLite file before it
// is answered, so that a killed server loses no write it confirmed.
class ServerTablesStore {
public:
    using Json = nlohmann::ordered_json;

    ServerTablesStore();
    ~ServerTablesStore();
    ServerTablesStore(const ServerTablesStore&) = delete;
    ServerTablesStore& operator=(const ServerTablesStore&) = delete;

    // Loads the tables held in the file (made when missing) and writes through to it from now on;
    // the modification dates then come from the system clock (UTC). "" or the error text.
    std::string open(const std::string& file);
    // A text kept beside the tables (in the file when opened), "" when none.
    std::string meta(const std::string& key) const;
    std::string setMeta(const std::string& key, const std::string& value);

    struct Stored {
        int64_t sqlid = 0;
        Json data;             // the record's JSON object, "sqlid" and "s_moddate" included
        int64_t version = 0;   // change counter after its last write or deletion
        std::string modDate;   // its "s_moddate"
        bool deleted = false;
    };

    // Makes the table known (empty); reads and posts of unknown tables are not served.
    // "" or the error text of the file.
    std::string addTable(const std::string& table);
    bool hasTable(const std::string& table) const;
    std::vector<std::string> tableNames() const;

    // Stores a record as the server would on a post: sqlid 0 or missing gets the next id of the
    // table; the change counter moves on, "s_moddate" becomes the server clock's next date and, on
    // an insert, "s_credate" too when the record has none. Returns the stored object. An update of
    // an unknown or deleted sqlid stores nothing and returns none, unless keepId is set: then a
    // record with a sqlid the table does not hold is inserted under that id.
    std::optional<Json> put(const std::string& table, Json record, bool keepId = false);
    // The user the server stamps on what it changes itself, as a delete.
    static constexpr const char* kServerUser = "SV01";

    // Marks a live record deleted (its data kept) and moves the change counter; false when the
    // table has no live record of that id. A deletion is a change: "s_moddate" becomes the
    // clock's next date and "s_moduid" the deleting user, so that filters on the last modifier
    // see who deleted it, not who changed it before.
    bool remove(const std::string& table, int64_t sqlid, const std::string& byUser = kServerUser);

    std::optional<Stored> find(const std::string& table, int64_t sqlid) const;
    std::vector<Stored> all(const std::string& table) const;  // by sqlid, deleted ones included
    std::vector<Stored> live(const std::string& table) const;  // by sqlid, the ones not deleted
    // The first record by sqlid that match accepts, looked for under the store's lock (match must
    // not call the store).
    std::optional<Stored> findIf(const std::string& table, const std::function<bool(const Stored&)>& match) const;

    // A read: with a change version, every record written or deleted after it (deleted ones as
    // {"sqlid": n, "deleted": true}); without one, the live records. Both filtered by where (on the
    // record's last data) and sorted by order ("col [ASC|DESC], ..."; by sqlid when empty).
    // Fails (error text, result untouched) on a filter or order it cannot read.
    std::string read(const std::string& table, std::optional<int64_t> ctVersion, const std::string& where,
                     const std::string& order, Json& result) const;

    // For a bookmark of "tablelastsync": records changed after the version (live records when 0)
    // that match the filter, and the table's highest id. Error text on a bad filter.
    std::string countChanged(const std::string& table, int64_t ctVersion, const std::string& where,
                             int64_t& count, int64_t& maxSqlId) const;

    int64_t currentVersion() const;
    // The next modification dates handed out: the given one, then one millisecond later each time.
    // Default: "2026-01-01T00:00:00.000Z" and on.
    void setClock(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

private:
    struct File;
    std::string nextModDateLocked();
    // Writes a record's state to the file (nothing in memory): "" or the error.
    std::string persistLocked(const std::string& table, const Stored& s);

    mutable std::mutex mutex_;
    std::map<std::string, std::map<int64_t, Stored>> tables_;
    int64_t version_ = 0;
    std::string clockDay_ = "2026-01-01";
    int64_t clockMs_ = 0;  // milliseconds since the day's start
    std::unique_ptr<File> file_;
    std::map<std::string, std::string> meta_;
    int64_t lastSystemMs_ = 0;  // the last date handed out from the system clock
};

}  // namespace neska::stand_in
