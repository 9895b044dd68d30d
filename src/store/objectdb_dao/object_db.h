#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/record_schema.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

class BaseConvert;
struct CollectionDescriptor;

// An error of the object database, with its text (naming the collection and id where a record
// is concerned). The store operations let it pass; the data-access edge turns it into its text.
class ObjectDbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A walk of one index: equal values for its first components, then optionally bounds (or "not
// null") on the next one, upwards or downwards. Entries come by value, ties by local id in the
// walk's direction.
struct IndexRange {
    std::string index;
    std::vector<DynValue> equal;
    std::optional<DynValue> from;  // the lower bound of the next component
    bool fromInclusive = true;
    std::optional<DynValue> to;  // its upper bound
    bool toInclusive = true;
    bool notNull = false;  // the next component has a value
    bool descending = false;

    // The walk of the entries whose first components equal these values.
    static IndexRange equalTo(std::string index, std::vector<DynValue> equal = {}) {
        IndexRange r;
        r.index = std::move(index);
        r.equal = std::move(equal);
        return r;
    }
    IndexRange& lower(DynValue v, bool inclusive = true) {
        from = std::move(v);
        fromInclusive = inclusive;
        return *this;
    }
    IndexRange& upper(DynValue v, bool inclusive = true) {
        to = std::move(v);
        toInclusive = inclusive;
        return *this;
    }
    IndexRange& withValue() {
        notNull = true;
        return *this;
    }
    IndexRange& downwards() {
        descending = true;
        return *this;
    }
};

// A query of one collection: the records of the index walk (every record in local-id order
// without one) that match the filter, in the sort's order (then by local id in the direction of
// its last key) when one is given, after `offset` records, at most `limit` (0: no limit).
struct ObjectDbQuery {
    std::optional<IndexRange> range;
    ObjectDbFilter filter;  // an empty AND group: every record
    std::vector<ObjectDbSort> sort;
    int64_t offset = 0;
    int64_t limit = 0;

    static ObjectDbQuery walk(IndexRange range) {
        ObjectDbQuery q;
        q.range = std::move(range);
        return q;
    }
};

class ObjectDbEnvironment;

// One object database: a file of collections opened with their descriptors. Each thread opens
// its own handle; the handles of one file share the one environment of the process.
//
// Writes run in write transactions: write(work) runs work in one (a write on a thread that has
// one open on the same file joins it, and reads on that thread read through it); all of it is
// stored or nothing. Elsewhere each read runs in a short read transaction of its own. The
// committed writes are announced on the ChangeFeed, collection names as tables, after the
// outermost transaction's commit.
class ObjectDb {
public:
    ~ObjectDb();
    ObjectDb(const ObjectDb&) = delete;
    ObjectDb& operator=(const ObjectDb&) = delete;

    // Opens (creating it when missing) the file "<name>.<extension>" in `folder` with these
    // collections: their layouts join the catalogue, and the indexes of a collection new to
    // the file are built. Throws ObjectDbError: an empty name, a newer database (refused, never
    // rewritten), a file the library cannot open.
    static std::shared_ptr<ObjectDb> open(const std::filesystem::path& folder, const std::string& name,
                                          std::vector<std::shared_ptr<const CollectionDescriptor>> collections);
    static constexpr const char* kExtension = "ndb";
    // The database format this build writes into the catalogue.
    static constexpr uint32_t kDatabaseFormat = 1;

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const;
    bool isOpen() const { return open_; }
    // Releases this handle (the environment closes with its last handle); false, and nothing
    // closed, while this thread has a transaction open on it. Closing a closed handle is true.
    bool close();

    // --- Transactions ---

    // Runs work in a write transaction and answers "" when work answered "" and the commit
    // succeeded. A failure text, an exception of work or of the database, rolls everything back
    // and is the answer. The map is reserved far larger than the file; one that fills grows and
    // the work runs once more, after the transactions open in the process have ended (new ones
    // wait meanwhile); when one stays open past a short wait, or this thread holds one, the write
    // fails with its text. On a thread that holds
    // a write transaction of another file, the write is refused with a text (never a wait).
    [[nodiscard]] std::string write(const std::function<std::string()>& work);
    // Whether this thread has a write transaction open (on any object database).
    static bool inWriteTransaction();
    // The committed state that a read of this handle sees: another after each committed write
    // transaction on the file (of any process), another for every file opened. Answers kept
    // for one state are still right while it lasts. None inside a write transaction of this
    // thread, whose reads see what it has not committed yet.
    std::optional<std::pair<uint64_t, uint64_t>> committedState() const;
    // The local ids of the collection's records that this thread's last commit wrote or
    // removed, when that commit took the file from `before` to the state it has now (no other
    // commit between nor since): an answer kept for `before` is brought up to date from those
    // records alone. None otherwise, after a commit that cleared the collection, and after one
    // that wrote too many records to keep their ids.
    std::optional<std::vector<int64_t>> idsOfOwnCommitSince(const std::pair<uint64_t, uint64_t>& before,
                                                            std::string_view collection) const;
    // Makes this thread's own state of the engine now: a handle that a thread-local holder made
    // afterwards keeps is then released at the thread's end while that state still exists.
    static void prepareThread();
    // Runs action once the outermost write transaction of this thread has committed (at once
    // when none is open); dropped on a rollback. A non-empty key is kept once per transaction.
    static void afterCommit(std::function<void()> action, const std::string& key = "");
    // Runs action once the outermost write transaction of this thread has ended, committed or
    // rolled back (at once when none is open); dropped only when the work runs again (a grown map).
    static void afterWriteEnds(std::function<void()> action);

    // --- Records ---

    // Puts the record in its collection (its class's name): an unset id (isNewRecordId) takes the
    // collection's next free id, written back into the record; a set one replaces that record or
    // inserts it. Its index entries are written, and those of the record it replaces removed,
    // in the same transaction. Inside write(), or in a transaction of its own.
    void put(BaseConvert& record);
    template <class T>
    void putAll(std::vector<T>& records) {
        throwIfError(write([&]() -> std::string {
            for (T& r : records) put(r);
            return "";
        }));
    }
    // Removes the record and its index entries; false when there was none.
    bool remove(std::string_view collection, int64_t id);
    // Removes every record of the collection.
    void clear(std::string_view collection);
    void clearAll();
    // The changes of the collection in this write transaction are announced as its whole table
    // (a big batch, as the SQLite store announces one), in a transaction of its own outside one.
    void noteWholeCollection(std::string_view collection);

    // The record with that id, read whole into `into` (a record fresh from its constructor);
    // false when there is none. Throws ObjectDbError for a record that cannot be read whole.
    bool get(std::string_view collection, int64_t id, BaseConvert& into) const;
    template <class T>
    std::optional<T> get(int64_t id) const {
        T record;
        if (!get(record.schema().className, id, record)) return std::nullopt;
        return record;
    }
    // One property by its number in the collection, without decoding the rest; throws
    // "Unknown property with id N" for a number the collection does not have.
    FieldValue property(std::string_view collection, int64_t id, int64_t number) const;

    // --- Queries ---

    std::vector<std::unique_ptr<BaseConvert>> find(std::string_view collection, const ObjectDbQuery& query) const;
    template <class T>
    std::vector<T> find(const ObjectDbQuery& query) const {
        std::vector<T> out;
        findInto(
            classNameOf<T>(), query, [&]() -> BaseConvert& { return out.emplace_back(); },
            [&](std::unique_ptr<BaseConvert> r) { out.push_back(std::move(static_cast<T&>(*r))); });
        return out;
    }
    // The matches in order: each read straight into the record that fresh() hands out (one fresh
    // from its constructor), or, when the query had to read it whole first (a sort), handed to take.
    void findInto(std::string_view collection, const ObjectDbQuery& query, const std::function<BaseConvert&()>& fresh,
                  const std::function<void(std::unique_ptr<BaseConvert>)>& take) const;
    std::vector<int64_t> ids(std::string_view collection, const ObjectDbQuery& query) const;
    int64_t count(std::string_view collection, const ObjectDbQuery& query = {}) const;
    // The values of one property of the matches, in the query's order.
    std::vector<FieldValue> values(std::string_view collection, const ObjectDbQuery& query,
                                   std::string_view property) const;
    // Every record of the collection in local-id order, in one read, with only the named
    // properties read into `into` (a record of the collection's class; its other fields keep
    // what they hold, its id is set) and handed to each, which answers false to stop. The cheap
    // pass of a search that looks at a few properties of every record. Throws ObjectDbError for
    // a property the collection does not have or a record that cannot be read.
    void scanProperties(std::string_view collection, const std::vector<std::string>& properties, BaseConvert& into,
                        const std::function<bool(BaseConvert&)>& each) const;
    // The same without the checksum of each record (its header is checked): for a pass that only
    // selects, whose matches are read again whole, and so checked, before they are answered.
    void scanPropertiesToSelect(std::string_view collection, const std::vector<std::string>& properties,
                                BaseConvert& into, const std::function<bool(BaseConvert&)>& each) const;
    // The local ids, ascending, of the records whose search text (CollectionDescriptor::searchText,
    // its ASCII letters folded) holds `folded`, a text whose ASCII letters are already folded, or
    // was too long to be kept whole: candidates, each to be checked on its record. One walk of
    // the search text's entries; no record is read. Throws ObjectDbError for a collection that
    // keeps no search text.
    std::vector<int64_t> searchTextCandidates(std::string_view collection, std::string_view folded) const;
    // The matches of an unsorted query in its order, each with only the named properties (and
    // those its filter and index walk test) read into `into` (as scanProperties: its id is set)
    // and handed to each, which answers false to stop; each record's checksum is checked once.
    // The cheap read of a few properties of many matches. A walk of an index whose entries carry
    // every property named and tested reads no record for an entry that proves its match: the
    // entry's values are read (their checksum checked), the walk's components are not set.
    // Throws ObjectDbError for a sorted query, a property the collection does not have or a
    // record that cannot be read.
    void scanMatches(std::string_view collection, const ObjectDbQuery& query, const std::vector<std::string>& properties,
                     BaseConvert& into, const std::function<bool(BaseConvert&)>& each) const;
    // One entry of scanCarried: the local id of its record and the values it carries, read
    // where they lie in the entry (no record built, nothing allocated); k is the place of the
    // property in the scan's list. A value the entry lacks (an entry of an older layout) reads
    // as the record's default; a value that cannot be read or that is of another kind than the
    // one asked throws ObjectDbError.
    class CarriedEntry {
    public:
        struct Scan;
        CarriedEntry(const Scan& scan, int64_t id) : scan_(scan), id_(id) {}
        int64_t id() const { return id_; }
        bool flag(size_t k) const;
        // An integer (Int or OptInt: no value reads 0).
        int64_t integer(size_t k) const;
        // A decimal (Double or OptDouble: no value reads 0).
        double decimal(size_t k) const;
        // A text (Text or OptText: no value reads ""), valid while the call to `each` lasts.
        std::string_view text(size_t k) const;
        std::optional<DateTime> dateTime(size_t k) const;
        // The same date-time as its instant in microseconds since the epoch, as stored (no time
        // zone read).
        std::optional<int64_t> epochMicros(size_t k) const;

    private:
        const Scan& scan_;
        int64_t id_;
    };
    // The entries of an index walk in its order, each handed to `each` (which answers false to
    // stop) with the named properties as its entry carries them: no record is read and no
    // filter applied, the entry's checksum is checked. The cheap pass over a few values of many
    // records. Throws ObjectDbError when the index does not carry each named property, for an
    // entry that does not prove its match (a hashed or cut component: its record would have to
    // be read) and for an entry that cannot be read.
    void scanCarried(std::string_view collection, const IndexRange& range, const std::vector<std::string>& properties,
                     const std::function<bool(const CarriedEntry&)>& each) const;
    // The greatest value of the property among the matches (none without a match or a value).
    std::optional<FieldValue> max(std::string_view collection, const ObjectDbQuery& query,
                                  std::string_view property) const;

    // --- Copies of the file ---

    // The handles of this process open on the file `file` (0 when its environment is closed); an
    // opening under way counts as one.
    static int handlesOpen(const std::filesystem::path& file);
    // The other live processes that have read this file since they opened it (their reader
    // slots; those of dead processes are cleared first).
    int otherProcessesOpen() const;
    // Writes a compacted copy of the database as one read snapshot sees it into the new file
    // `target` (refused when it exists), synced to the disk before this returns; the database
    // stays open and in use. Throws ObjectDbError (a partly written target is removed).
    void writeCompactedCopy(const std::filesystem::path& target) const;
    // Reads the file read-only, without making it a database of the process: "" when it is a
    // whole object database (no page past its end) of a format this build reads, with a
    // readable catalogue (the layouts of these collections that it keeps) and every record of
    // every collection whole (its checksum); else what is wrong.
    static std::string checkFile(const std::filesystem::path& file,
                                 const std::vector<std::shared_ptr<const CollectionDescriptor>>& collections);

    // --- Checks and test seams ---

    // Every index entry of the collection points to a record whose values give that entry, and
    // every record has its entries: "" or what is wrong.
    std::string checkIndexes(std::string_view collection) const;
    // The stored bytes of a record ("" when none), and a record's bytes replaced as they are.
    std::string rawForTest(std::string_view collection, int64_t id) const;
    void putRawForTest(std::string_view collection, int64_t id, const std::string& bytes);
    // The number of index entries of the collection.
    int64_t indexEntriesForTest(std::string_view collection) const;
    // The map's size in bytes now, and the size a new file starts with (for tests: small).
    int64_t mapSize() const;
    static void setInitialMapSizeForTest(int64_t bytes);
    // The catalogue's format word replaced, to test the refusal of a newer database.
    void setDatabaseFormatForTest(uint32_t format);
    // The reader slots of killed processes that the opening of this file's environment cleared.
    int staleReadersClearedForTest() const;
    // Runs hook (with the file) at the start of the page check of each opening, on the opening's
    // thread, outside every lock of the engine; an empty hook: none.
    static void setPageCheckHookForTest(std::function<void(const std::filesystem::path&)> hook);
    // The openings of the file that wait for another opening of it to end.
    static int openingsWaitingForTest(const std::filesystem::path& file);

    // The collection of a record class, without building a record when the class tells it.
    template <class T>
    static const std::string& classNameOf() {
        if constexpr (requires { T::recordSchema(); }) return T::recordSchema().className;
        else return T().schema().className;
    }

    static void throwIfError(const std::string& error) {
        if (!error.empty()) throw ObjectDbError(error);
    }

    // The collections of this handle (opaque outside the engine).
    struct Collections;

private:
    ObjectDb() = default;
    std::shared_ptr<ObjectDbEnvironment> env_;
    std::shared_ptr<Collections> collections_;
    std::string name_;
    bool open_ = false;
};

}  // namespace neska
