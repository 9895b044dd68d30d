// The server import against a table server on 127.0.0.1: a full import of 1,000,000 document rows
// and of 100,000 items in windows of 50,000 server ids, its two baselines (the JSON reading of the
// same pages alone, and a prepared insert of the same rows alone), and 10,000 changed rows
// brought into a table that holds the 1,000,000 rows. Run by hand:
//   build-<name>/bench/import_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/open_records.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/record_json.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_engine.h"
#include "store/dao/server_table_import.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"
#include "support/import_server.h"

namespace fs = std::filesystem;
using namespace neska;

namespace {

// The SQLite store of a record class.
template <typename R>
struct StoreOf;
// The primary template above has no body, so using Store with a record class that has no
// specialization here stops the build instead of picking a wrong store.
template <>
struct StoreOf<DocRow> {
    using Type = DocRowSDAO;
};
template <>
struct StoreOf<Item> {
    using Type = ItemSDAO;
};
template <typename R>
using Store = typename StoreOf<R>::Type;

const int64_t kDocRows = bench::sized<int64_t>(1'000'000, 1'000);
const int64_t kItems = bench::sized<int64_t>(100'000, 500);
// With 1,000,000 rows this makes 20 pages, with 100,000 items 2. The baselines and the filling of
// the table use it; importInStore is not given it.
constexpr int64_t kWindow = 50'000;
const int64_t kChanged = bench::sized<int64_t>(10'000, 50);  // a tenth of it among the items, 100 apart
constexpr const char* kFolder = "benchimport";
constexpr const char* kToken = "tok-bench-0123456789";
// Stands in a template record wherever the server id goes.
constexpr const char* kSentinel = "987654321";
// Must spell the same digits as kSentinel: the numeric fields are filled from this one and the
// text fields from the other, and RowTemplate is given only the text to look for.
constexpr int64_t kSentinelId = 987654321;

// --- The records the server holds ---

DateTime stamp(int day) { return DateTime::local(2024, 5, day, 10, 30); }

// Builds the record whose JSON text serves as the pattern for all document rows. The two variants
// differ in quantity, in the two amounts that follow from it and in the modification date; the
// other fields are equal, so a changed row is the same record with new content.
DocRow docRowTemplate(bool changed) {
    DocRow r;
    r.externalIntId = kSentinelId;
    r.sysUId = std::string("uid-row-") + kSentinel;
    r.docRowId = std::string("DR") + kSentinel;
    r.journalId = "DLV";
    r.number = kSentinelId;
    r.rowOrder = 1;
    r.thirdPartyId = "C000042";
    r.itemId = "IT000042";
    r.name = "Shirt blue, cotton, long sleeves";
    r.unitPrice = 9.5;
    r.vatCode = "21";
    r.vatPc = 21;
    r.qty = changed ? 7 : 3;
    // Both amounts follow from the quantity, which must be set first: 3 * 9.5 = 28.5 and 34.485
    // with VAT, or 7 * 9.5 = 66.5 and 80.465 for a changed row.
    r.amount = r.qty * r.unitPrice;
    r.amountVatIncluded = r.amount * 1.21;
    r.unit = "pc";
    r.warehouseCode = "W1";
    r.sysCreationDateTime = stamp(17);
    // The two days lie on either side of the 18th, the date changedImport gives as its last
    // modification: the 17th is before it, the 20th after.
    r.sysModificationDateTime = stamp(changed ? 20 : 17);
    r.sysCreationUserId = "bench";
    r.sysModificationUserId = "bench";
    return r;
}

// The item counterpart of docRowTemplate. Here the sentinel also stands inside the first name, so
// names differ from item to item, and the changed variant differs in its prices and modification
// date.
Item itemTemplate(bool changed) {
    Item it;
    it.externalIntId = kSentinelId;
    it.sysUId = std::string("uid-item-") + kSentinel;
    it.itemId = std::string("IT") + kSentinel;
    it.names = {std::string("Shirt ") + kSentinel, "Chemise"};
    it.familyCode = "FAM01";
    it.unit = "pc";
    it.salePrice = changed ? 12.5 : 10.0;
    // Reads the price set just above: 10.0 and 11.0, or 12.5 and 13.5 for a changed item.
    it.salePrices = {it.salePrice, it.salePrice + 1.0};
    it.supplierThirdPartyId = "SUP001";
    it.stockMethod = 1;
    it.sysCreationDateTime = stamp(17);
    it.sysModificationDateTime = stamp(changed ? 20 : 17);
    it.sysCreationUserId = "bench";
    it.sysModificationUserId = "bench";
    return it;
}

// Builds and starts the server at the first call and returns the same one afterwards. The object
// is never deleted, so no destructor stops it at exit; main calls stop once the summary is
// printed.
bench::ImportServer& server() {
    static bench::ImportServer* s = [] {
        auto* made = new bench::ImportServer();
        std::vector<int64_t> changedRows;
        // Spreads the changed ids evenly over the table. At full size the step is 1,000,000 /
        // 10,000 = 100, which gives 1, 101, 201 and so on up to 999,901. The division is between
        // integers, so kChanged must not exceed kDocRows, or the step becomes 0 and every id is 1.
        for (int64_t k = 0; k < kChanged; ++k) changedRows.push_back(1 + k * (kDocRows / kChanged));
        // The table name has to equal the serverTable of the record's schema, because served looks
        // the table up by that value. main uses the same names to find the times.
        made->addTable("docdet", {bench::RowTemplate(docRowTemplate(false).toJsonText(), kSentinel), kDocRows,
                                  bench::RowTemplate(docRowTemplate(true).toJsonText(), kSentinel), changedRows});
        std::vector<int64_t> changedItems;
        // A tenth of kChanged at steps of 100 stays inside the items: 1,000 ids end at 99,901 of
        // 100,000, and with the small sizes 5 ids end at 401 of 500.
        for (int64_t k = 0; k < kChanged / 10; ++k) changedItems.push_back(1 + k * 100);
        made->addTable("art", {bench::RowTemplate(itemTemplate(false).toJsonText(), kSentinel), kItems,
                               bench::RowTemplate(itemTemplate(true).toJsonText(), kSentinel), changedItems});
        made->start();
        return made;
    }();
    return *s;
}

// --- The folder ---

void openCloudFolder() {
    // Can be called again at any time: the access data and address are simply set anew, and the
    // database is opened only if it is closed. rawInsert relies on this after it has closed the
    // service.
    CloudDbAccess access;
    access.dbType = "logistics";
    access.dbName = kFolder;
    access.prefixId = "BE";
    access.dbToken = kToken;
    SessionService::setCloudDbAccess(access);
    SessionService::setBaseUrl(server().baseUrl());
    // Without the folder there is nothing to measure, so the whole program ends here rather than
    // one benchmark.
    if (!SqliteService::isOpen() && !SqliteService::open(kFolder)) {
        std::fprintf(stderr, "cannot open %s: %s\n", kFolder, SqliteService::lastError.c_str());
        std::exit(1);
    }
}

// Path of the database file that rawInsert opens with its own connection; it has to be the file
// SqliteService uses for kFolder, since the table is created through the service.
fs::path folderDbPath() { return FileTools::getDbDir(kFolder) / (std::string(kFolder) + ".db"); }

// Declared ahead of its definition because the timed save in descriptorOf needs it.
double since(std::chrono::steady_clock::time_point start);

// The time the import spent storing its pages (the store's part of a full import), since reset.
double storeSeconds = 0;

// --- The table's descriptor, as its server access class would make it ---

template <typename R, typename L>
const ServerTableDescriptor<R>& descriptorOf() {
    // One descriptor exists for each pair of record class and local access class, made at first
    // use and kept until the program ends, so the returned reference stays valid.
    static const ServerTableDescriptor<R> d = [] {
        ServerTableDescriptor<R> made;
        made.table = []() -> const ServerTable& {
            // Handed out by reference, so it must outlive the call; being static, it is also built
            // from the schema only once.
            static const ServerTable t = ServerTable::of(R::recordSchema());
            return t;
        };
        LocalTableOps<R>& ops = made.local;
        ops.countAll = [] { return L::countAll(); };
        ops.getLastExternalIntId = [] { return L::getLastExternalIntId(); };
        ops.getLocalObject = [](const R& imported) { return L::getLocalObject(imported); };
        ops.justSaveSync = [](R& record) { return L::justSaveSync(record); };
        // The one operation that is timed. It adds up, since an import may call it for many pages;
        // fullImport sets the sum to 0 before it starts. Records saved singly through justSaveSync
        // do not count in it.
        ops.justSaveAllSync = [](std::vector<R>& records) {
            const auto start = std::chrono::steady_clock::now();
            std::string e = L::justSaveAllSync(records);
            storeSeconds += since(start);
            return e;
        };
        ops.getToSynchronize = [] { return Store<R>().getListIsToSynchronizeSync(); };
        ops.isOpenForEdit = [](const R& record) { return OpenRecords::isOpen(record.schema().className, record.id); };
        ops.inTransaction = [](const std::function<std::string()>& work) { return UnitOfWork::run(work); };
        return made;
    }();
    return d;
}

const ServerTableDescriptor<DocRow>& docRows() { return descriptorOf<DocRow, DocRowLDAO>(); }
const ServerTableDescriptor<Item>& items() { return descriptorOf<Item, ItemLDAO>(); }

// --- Memory: the peak resident size, reset before each measure ---

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A "VmHWM:" or "VmRSS:" line of the process status, in megabytes.
double statusMb(std::string_view key) {
    // Returns the first line that begins with the key. For example, "VmHWM:   20480 kB" gives
    // 20480 / 1024 = 20.0. If the file cannot be read or has no such line, the result is 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // A search backwards from position 0 can match only at the start of the line, so the key
        // is not found in the middle of another one.
        if (line.rfind(key, 0) != 0) continue;
        size_t at = line.find_first_of("0123456789");
        int64_t kb = 0;
        // Reading stops at the first character that is not a digit, which leaves out the unit; a
        // line without digits keeps kb at 0.
        if (at != std::string::npos) std::from_chars(line.data() + at, line.data() + line.size(), kb);
        return static_cast<double>(kb) / 1024.0;
    }
    return 0;
}
double peakMb() { return statusMb("VmHWM:"); }
double currentMb() { return statusMb("VmRSS:"); }

// Best seconds of each measure, for the summary printed at the end.
std::map<std::string, double> best;
// A first time is stored as it is, a later one only if it is shorter: 0.8, 0.6, 0.7 leaves 0.6.
// The name is the measure, a space and the server table, such as "parse art", and main builds the
// same text to read it back.
void keep(const std::string& name, double seconds) {
    auto [it, added] = best.emplace(name, seconds);
    if (!added && seconds < it->second) it->second = seconds;
}

// Uses the steady clock, so a change of the system time during a long run does not alter the
// result.
double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename R>
std::string tableOf() {
    return "[" + R::recordSchema().className + "]";
}

// Also sets the initial-import mark back to false, so that a mark from an earlier run does not
// outlast the rows it belonged to. Both steps go through the service's connection, so the folder
// must be open.
template <typename R>
void emptyTable() {
    bench::check(SqliteService::tryExecuteSqlSync("DELETE FROM " + tableOf<R>()), "emptying the table");
    bench::check(FolderHooks::saveSettingIsolate(BaseDAO::keyIsInitialImport(R::recordSchema().serverTable), DynValue(false)), "the initial-import mark");
}

// The result of the lookup is dereferenced directly, so the code must be one of the two tables
// added in server().
const bench::ImportServer::Table& served(const std::string& code) { return *server().table(code); }

// The records of one page of the server, read as the import reads them.
template <typename R>
std::vector<R> parsePage(const std::string& body) {
    // The parsed tree lives until the function returns, next to the records made from it, so the
    // peak memory of a page covers both.
    const Json list = Json::parse(body);
    std::vector<R> out;
    out.reserve(list.size());
    for (const Json& element : list) out.push_back(fromJson<R>(element));
    return out;
}

// --- 1. The full import through the engine ---

template <typename R>
void fullImport(benchmark::State& state, const ServerTableDescriptor<R>& d, int64_t count) {
    openCloudFolder();
    const std::string name = "import " + R::recordSchema().serverTable;
    ApiParam api = SessionService::apiParam();
    for (auto _ : state) {
        // Everything up to ResumeTiming is preparation. The library's timer and the separate
        // stopwatch then cover the same import; the stopwatch is there because keep needs the
        // seconds of this single pass.
        state.PauseTiming();
        // Each pass has to begin with no rows, or the import would meet the records of the pass
        // before and the count check below would prove nothing.
        emptyTable<R>();
        Synchronization run = SynchronizationLDAO::newImportSync(false);
        bench::check(SynchronizationLDAO::startSync(run), "starting the run");
        server().resetCounters();
        // The size is read and the peak reset as the last steps of the preparation, so peakMB is
        // the growth during the import and not what the preparation used.
        const double before = currentMb();
        resetPeak();
        storeSeconds = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        try {
            ImportArgs args;
            args.apiParam = &api;
            args.sync = &run;
            // Server ids run from 1 to count, so the highest id is the number of rows. No last
            // modification is given here, unlike in changedImport.
            args.maxSqlId = count;
            ServerTableEngine<R>::importInStore(d, args);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            // After SkipWithError the loop has to be left; the time of a failed pass does not
            // reach keep.
            break;
        }
        const double seconds = since(start);
        state.PauseTiming();
        keep(name, seconds);
        keep("store " + R::recordSchema().serverTable, storeSeconds);
        state.counters["peakMB"] = peakMb() - before;
        state.counters["serverPageS"] = server().pageSeconds();
        state.counters["storeS"] = storeSeconds;
        state.counters["requests"] = static_cast<double>(server().requests());
        bench::check(SynchronizationLDAO::endSync(run, 2), "ending the run");
        // A failed count becomes -1, which cannot equal count, so it is reported as an error like
        // a wrong number of rows.
        const int64_t stored = Store<R>().countAllSync().valueOr(-1);
        // The timer must be running again before the loop is left or goes on, because the library
        // stops it itself at the end.
        state.ResumeTiming();
        if (stored != count) {
            state.SkipWithError(("stored " + std::to_string(stored)).c_str());
            break;
        }
    }
    // The library multiplies the count by the number of passes and divides by the time: 1,000,000
    // rows in one pass of 20 s show as 50,000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// --- 2a. The JSON reading alone: the same pages parsed and turned into records ---

template <typename R>
void parseOnly(benchmark::State& state, int64_t count) {
    const auto& t = served(R::recordSchema().serverTable);
    const std::string name = "parse " + R::recordSchema().serverTable;
    size_t records = 0;
    for (auto _ : state) {
        double seconds = 0;
        const double before = currentMb();
        resetPeak();
        // Windows include both ends: 1 to 50,000, then 50,001 to 100,000. The minimum cuts the
        // last one, so a table of 1,000 rows gives the single window 1 to 1,000.
        for (int64_t first = 1; first <= count; first += kWindow) {
            state.PauseTiming();
            // The page text is built with the timer paused, but in this process, so it does count
            // in peakMB.
            std::string body = bench::pageOf(t.row, first, std::min(first + kWindow - 1, count));
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            std::vector<R> page = parsePage<R>(body);
            // Taken before the page and its text are freed at the end of the loop body: freeing
            // them counts in the library's time but not in the seconds kept for the summary.
            seconds += since(start);
            records += page.size();
            benchmark::DoNotOptimize(page.data());
        }
        keep(name, seconds);
        state.counters["peakMB"] = peakMb() - before;
    }
    benchmark::DoNotOptimize(records);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// --- 2b. The insert alone: the same rows, every column, one prepared statement, one
// transaction per page ---

// Binds one field value to a parameter the way a column holds it.
void bindValue(SQLite::Statement& insert, int index, const FieldValue& value) {
    // The type tests are settled at compile time and compare exact types, so a bool does not fall
    // into the integer case. An empty value is bound as NULL and a date as its milliseconds since
    // the epoch.
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) insert.bind(index);
            else if constexpr (std::is_same_v<V, std::string>) insert.bind(index, v);
            else if constexpr (std::is_same_v<V, int64_t>) insert.bind(index, v);
            else if constexpr (std::is_same_v<V, double>) insert.bind(index, v);
            else if constexpr (std::is_same_v<V, bool>) insert.bind(index, v ? 1 : 0);
            else if constexpr (std::is_same_v<V, DateTime>)
                insert.bind(index, static_cast<int64_t>(v.millisecondsSinceEpoch()));
            else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
                // Joins the texts with a bar between them: "Shirt 7" and "Chemise" become "Shirt
                // 7|Chemise". An empty list is bound as an empty text, not as NULL.
                std::string joined;
                for (size_t i = 0; i < v.size(); ++i) joined += (i ? "|" : "") + v[i];
                insert.bind(index, joined);
            } else {
                insert.bind(index, Json(v).dump());
            }
        },
        value);
}

// A column's value taken from a record: its own field or one of the common stored fields.
using ColumnGetter = std::function<FieldValue(const BaseOM&)>;

// Looks for the column among the schema's fields first, then among the common ones. A column found
// in neither still gets a getter, which returns an empty value, so each column of the table keeps
// its place in the insert.
template <typename R>
ColumnGetter getterOf(const std::string& column) {
    if (const FieldInfo* f = R::recordSchema().find(column)) {
        auto get = f->get;
        return [get](const BaseOM& r) { return get(r); };
    }
    static const std::map<std::string, ColumnGetter> common = {
        {"externalIntId", [](const BaseOM& r) { return FieldValue(r.externalIntId); }},
        {"deleted", [](const BaseOM& r) { return FieldValue(r.deleted); }},
        {"isToSynchronize", [](const BaseOM& r) { return FieldValue(r.isToSynchronize); }},
        {"sysCreationDateTime",
         [](const BaseOM& r) { return r.sysCreationDateTime ? FieldValue(*r.sysCreationDateTime) : FieldValue(); }},
        {"sysModificationDateTime",
         [](const BaseOM& r) {
             return r.sysModificationDateTime ? FieldValue(*r.sysModificationDateTime) : FieldValue();
         }},
        {"sysCreationUserId", [](const BaseOM& r) { return FieldValue(r.sysCreationUserId); }},
        {"sysModificationUserId", [](const BaseOM& r) { return FieldValue(r.sysModificationUserId); }},
        {"sysUId", [](const BaseOM& r) { return FieldValue(r.sysUId); }},
    };
    auto it = common.find(column);
    if (it != common.end()) return it->second;
    return [](const BaseOM&) { return FieldValue(); };
}

template <typename R>
void rawInsert(benchmark::State& state, int64_t count) {
    // The order matters: the service opens the folder and empties the table through its own
    // connection, and only then is it closed to leave the file to the raw one.
    openCloudFolder();
    emptyTable<R>();
    SqliteService::close();  // the raw connection alone writes
    const auto& t = served(R::recordSchema().serverTable);
    const std::string name = "insert " + R::recordSchema().serverTable;
    {
        // Opened without the create flag, so a wrong path raises an error instead of measuring
        // inserts into a new, empty file.
        SQLite::Database db(folderDbPath().string(), SQLite::OPEN_READWRITE);
        // With this pair of settings SQLite does not sync the log to disk at every commit, so
        // waiting for the disk weighs less in the insert time.
        db.exec("PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;");
        std::vector<std::string> columns;
        {
            // The columns come from the real table, so the insert follows its layout. The inner
            // block ends this statement before the table is written to.
            SQLite::Statement info(db, "PRAGMA table_info(" + tableOf<R>() + ")");
            while (info.executeStep()) {
                std::string column = info.getColumn("name").getString();
                // The local id is left out of the insert, so the database fills it in.
                if (column != "id") columns.push_back(column);
            }
        }
        std::string sql = "INSERT INTO " + tableOf<R>() + " (";
        std::string marks;
        std::vector<ColumnGetter> getters;
        // Columns, marks and getters grow together, so getter i belongs to parameter i + 1. Two
        // columns a and b give "([a], [b]) VALUES (?, ?)". Finding the getters here spares a
        // search by name for every row.
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", [" : "[") + columns[i] + "]";
            marks += i ? ", ?" : "?";
            getters.push_back(getterOf<R>(columns[i]));
        }
        sql += ") VALUES (" + marks + ")";
        for (auto _ : state) {
            state.PauseTiming();
            db.exec("DELETE FROM " + tableOf<R>());
            state.ResumeTiming();
            double seconds = 0;
            for (int64_t first = 1; first <= count; first += kWindow) {
                state.PauseTiming();
                // Parsing stays outside the timer, since parseOnly measures it; otherwise the sum
                // of the two baselines would count it twice.
                std::vector<R> page = parsePage<R>(bench::pageOf(t.row, first, std::min(first + kWindow - 1, count)));
                state.ResumeTiming();
                const auto start = std::chrono::steady_clock::now();
                // If an insert throws, the transaction is destroyed without a commit and the page
                // is rolled back.
                SQLite::Transaction tx(db);
                SQLite::Statement insert(db, sql);
                for (const R& record : page) {
                    // SQLite numbers its parameters from 1, the getters start at 0.
                    for (size_t c = 0; c < getters.size(); ++c)
                        bindValue(insert, static_cast<int>(c + 1), getters[c](record));
                    insert.exec();
                    // A statement that has run must be reset before new values can be bound to it.
                    insert.reset();
                }
                tx.commit();
                seconds += since(start);
            }
            keep(name, seconds);
        }
        state.counters["columns"] = static_cast<double>(columns.size());
    }
    // Stands after the block, so the raw connection is already closed when the service opens the
    // file again.
    openCloudFolder();
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// --- 3. Changed rows, record by record with the local match, into a full table ---

template <typename R>
void changedImport(benchmark::State& state, const ServerTableDescriptor<R>& d, int64_t count) {
    openCloudFolder();
    const std::string code = R::recordSchema().serverTable;
    const auto& t = served(code);
    // Keeps the rows an earlier benchmark left if their number is right, and otherwise fills the
    // table itself, so this benchmark can also run alone. A failed count gives -1 and leads to a
    // refill.
    if (Store<R>().countAllSync().valueOr(-1) != count) {
        emptyTable<R>();
        for (int64_t first = 1; first <= count; first += kWindow) {
            std::vector<R> page = parsePage<R>(bench::pageOf(t.row, first, std::min(first + kWindow - 1, count)));
            if (std::string e = Store<R>().justSaveAllSync(page); !e.empty()) {
                state.SkipWithError(e.c_str());
                return;
            }
        }
    }
    ApiParam api = SessionService::apiParam();
    const std::string name = "changed " + code;
    for (auto _ : state) {
        state.PauseTiming();
        // emptyTable sets this mark only when the table is refilled; here it is also set for a
        // table that was kept.
        bench::check(FolderHooks::saveSettingIsolate(BaseDAO::keyIsInitialImport(code), DynValue(false)), "the initial-import mark");
        Synchronization run = SynchronizationLDAO::newImportSync(false);
        bench::check(SynchronizationLDAO::startSync(run), "starting the run");
        // Lies between the two modification dates of the templates, the 17th and the 20th, so the
        // changed rows are newer than it and the others are not.
        LastModification last(0, stamp(18));
        server().resetCounters();
        const double before = currentMb();
        resetPeak();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        try {
            ImportArgs args;
            args.apiParam = &api;
            args.sync = &run;
            args.lastModification = &last;
            ServerTableEngine<R>::importInStore(d, args);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        keep(name, since(start));
        state.PauseTiming();
        state.counters["peakMB"] = peakMb() - before;
        state.counters["serverPageS"] = server().pageSeconds();
        bench::check(SynchronizationLDAO::endSync(run, 2), "ending the run");
        state.ResumeTiming();
    }
    // The rate counts the changed rows and not the size of the table: 10,000 of them in 2 s show
    // as 5,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(t.changedIds.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ParseDocRows(benchmark::State& state) { parseOnly<DocRow>(state, kDocRows); }
void BM_RawInsertDocRows(benchmark::State& state) { rawInsert<DocRow>(state, kDocRows); }
void BM_ImportAllDocRows(benchmark::State& state) { fullImport<DocRow>(state, docRows(), kDocRows); }
void BM_ImportChangedDocRows(benchmark::State& state) { changedImport<DocRow>(state, docRows(), kDocRows); }
void BM_ParseItems(benchmark::State& state) { parseOnly<Item>(state, kItems); }
void BM_RawInsertItems(benchmark::State& state) { rawInsert<Item>(state, kItems); }
void BM_ImportAllItems(benchmark::State& state) { fullImport<Item>(state, items(), kItems); }

}  // namespace

// Benchmarks run in the order they are registered. The changed import comes right after the full
// one and so finds the table filled. Real time is used because work done or waited for outside the
// benchmark's own thread would be missing from its CPU time.
BENCHMARK(BM_ParseDocRows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RawInsertDocRows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ImportAllDocRows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ImportChangedDocRows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ParseItems)->Apply(bench::iterations<2>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawInsertItems)->Apply(bench::iterations<2>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportAllItems)->Apply(bench::iterations<2>)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // The full import against its two baselines, from the best run of each.
        for (const char* code : {"docdet", "art"}) {
            const std::string c = code;
            // A measure that was filtered out or failed has no entry and reads as 0, which the
            // conditions below use to leave out its part of the line.
            auto at = [&](const std::string& what) {
                auto it = best.find(what + " " + c);
                return it == best.end() ? 0.0 : it->second;
            };
            const double import = at("import"), parse = at("parse"), insert = at("insert");
            std::printf("%s: parse %.2f s + insert %.2f s = %.2f s; full import %.2f s", code, parse, insert,
                        parse + insert, import);
            // Guards the division. With parse 4 s, insert 6 s and import 15 s it prints 1.50 x the
            // baselines.
            if (import > 0 && parse + insert > 0) std::printf(" (%.2f x the baselines)", import / (parse + insert));
            if (const double store = at("store"); store > 0) std::printf(", of which storing the pages %.2f s", store);
            std::printf("\n");
        }
        if (auto it = best.find("changed docdet"); it != best.end())
            std::printf("docdet: %lld changed rows into %lld: %.2f s\n", static_cast<long long>(kChanged),
                        static_cast<long long>(kDocRows), it->second);
        server().stop();
    });
}
