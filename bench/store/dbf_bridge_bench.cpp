// The DBF bridge over the stand-in DBF server: the three document queries of a journal's range
// over 10,000 heads and 100,000 rows (run, result files read back and parsed), and a write file
// of 1,000 actions applied to the "hist" table (half of them updates, half new). Run by hand,
// built RelWithDebInfo and pinned:
//   taskset -c 7 build-<name>/bench/dbf_bridge_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "support/bench_folder.h"

using namespace neska;
namespace fs = std::filesystem;

namespace {

// One column of a table to create; type is the native DBF letter, such as 'C' for text, 'N' for a
// number or 'D' for a date written as eight digits.
struct DbfBenchColumn {
    const char* name;
    char type;
    int width;
    int decimals;
};

// Right-aligns the number with leading spaces, the way DBF stores numeric fields: 121.0 with width
// 12 and 2 decimals gives six spaces and "121.00". A text already as wide as the field comes back
// unpadded, and nothing is cut.
std::string dbfBenchNumber(double v, int width, int decimals) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string t(buf, p);
    return std::string(static_cast<size_t>(width) > t.size() ? static_cast<size_t>(width) - t.size() : 0, ' ') + t;
}

// A table of `rows` records, each field's text given by cell(row, column).
template <typename Cell>
void dbfBenchTable(const fs::path& file, const std::vector<DbfBenchColumn>& columns, int rows, Cell cell) {
    DBFHandle h = DBFCreate(file.string().c_str());
    if (!h) bench::check("cannot create " + file.string(), "a table");
    // A column's place in the vector becomes its field index in the file, which the write loop
    // below relies on.
    for (const DbfBenchColumn& c : columns) DBFAddNativeFieldType(h, c.name, c.type, c.width, c.decimals);
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            std::string text = cell(r, columns[c]);
            // The text goes into the record as it is, with no conversion by field type, so cell
            // must return numbers already formatted (see dbfBenchNumber) and dates as YYYYMMDD.
            DBFWriteAttributeDirectly(h, r, static_cast<int>(c), text.data());
        }
    // Closing writes out the last record and the header with its record count; the file is not
    // complete for another reader before this.
    DBFClose(h);
}

// The cell functions recognise these columns by name, and a name they don't test gets their final
// return. For heads and rows that is a formatted amount, so a new text column here or in
// kRowColumns needs its own branch there.
const std::vector<DbfBenchColumn> kHeadColumns = {
    {"DOCHEADID", 'C', 16, 0}, {"JNL", 'C', 8, 0},      {"NUMBER", 'N', 8, 0}, {"TYPE", 'C', 2, 0},
    {"DATE", 'D', 8, 0},       {"THIRDID", 'C', 10, 0}, {"THIRDNAME", 'C', 40, 0}, {"TOPAY", 'N', 12, 2},
    {"BASIS1", 'N', 12, 2},    {"VATID1", 'C', 5, 0},   {"VATAMT1", 'N', 12, 2}};
const std::vector<DbfBenchColumn> kRowColumns = {
    {"DOCDETID", 'C', 16, 0}, {"JNL", 'C', 8, 0},    {"NUMBER", 'N', 8, 0},     {"LINEORDER", 'N', 4, 0},
    {"ARTID", 'C', 20, 0},    {"ARTNAME", 'C', 40, 0}, {"QTY", 'N', 10, 3},       {"UNITPRICE", 'N', 12, 4},
    {"AMOUNT", 'N', 12, 2},   {"VATID", 'C', 5, 0},  {"VATPC", 'N', 6, 2}};
const std::vector<DbfBenchColumn> kHistColumns = {{"HISTID", 'C', 20, 0},   {"HISTTYPE", 'C', 10, 0},
                                                  {"SUBJECT", 'C', 60, 0},  {"REFJNL", 'C', 8, 0},
                                                  {"REFNUMBER", 'N', 8, 0}, {"DATE", 'D', 8, 0},
                                                  {"HISTSTATUT", 'C', 10, 0}};

// Where the generated package lies and how large it is; the query benchmark derives the record
// count it expects from heads and rowsPerHead.
struct DbfBenchPackage {
    fs::path root;
    fs::path data;
    int heads = 0;
    int rowsPerHead = 0;
};

// Builds the package on the first call and returns the same one afterwards, so both benchmarks
// share its files and session settings, whichever runs first. They call it before their timed
// loop, which keeps the building out of the measure.
const DbfBenchPackage& dbfBenchPackage() {
    static const DbfBenchPackage pkg = [] {
        DbfBenchPackage p;
        // Taken as an absolute path before the working folder changes below, so root and data stay
        // valid afterwards.
        p.root = fs::current_path() / "dbfbench";
        p.data = p.root / "data" / "bench" / "DATA";
        fs::create_directories(p.root / "bin");
        fs::create_directories(p.data);
        // The temporary stream closes at the end of the statement, so the file is fully written
        // before anything reads it. DataPath names the folder above "bench", the same name that
        // dbName carries below.
        std::ofstream(p.root / "logistics.ini") << "DataPath=" << (p.root / "data").string() << "/\n";
        std::ofstream(p.root / "logistics.exe");
        p.heads = bench::sized(10000, 20);
        p.rowsPerHead = 10;
        const int customers = bench::sized(1000, 5);
        dbfBenchTable(p.data / "cust.dbf", {{"CUSTID", 'C', 10, 0}, {"NAME", 'C', 40, 0}, {"VAT", 'C', 20, 0}},
                      customers, [](int r, const DbfBenchColumn& c) {
                          const std::string n = std::string(c.name);
                          if (n == "CUSTID") return "C" + std::to_string(r);
                          if (n == "NAME") return "Customer " + std::to_string(r);
                          return std::string("BE0876543270");
                      });
        dbfBenchTable(p.data / "dochead.dbf", kHeadColumns, p.heads, [&](int r, const DbfBenchColumn& c) {
            const std::string n = c.name;
            if (n == "DOCHEADID") return "FAC-" + std::to_string(r + 1);
            if (n == "JNL") return std::string("FAC");
            if (n == "NUMBER") return dbfBenchNumber(r + 1, c.width, 0);
            if (n == "TYPE") return std::string("CI");
            if (n == "DATE") return std::string("20250304");
            if (n == "THIRDID") return "C" + std::to_string(r % customers);
            if (n == "THIRDNAME") return "Customer " + std::to_string(r % customers);
            if (n == "VATID1") return std::string("21");
            return dbfBenchNumber(121.0, c.width, c.decimals);
        });
        // 7919 is prime and divides neither head count, so the rows spread evenly, ten to each
        // head. With 10,000 heads, row 0 goes to head 0, row 1 to head 7919 and row 2 to 15838 %
        // 10000 = 5838, stored as NUMBER 5839. The largest product, 99,999 * 7919, still fits in
        // an int.
        dbfBenchTable(p.data / "docdet.dbf", kRowColumns, p.heads * p.rowsPerHead, [&](int r, const DbfBenchColumn& c) {
            const std::string n = c.name;
            // Rows stored in another order than their heads.
            const int head = (r * 7919) % p.heads;
            if (n == "DOCDETID") return "R-" + std::to_string(r);
            if (n == "JNL") return std::string("FAC");
            if (n == "NUMBER") return dbfBenchNumber(head + 1, c.width, 0);
            if (n == "LINEORDER") return dbfBenchNumber(r % 10 + 1, c.width, 0);
            if (n == "ARTID") return "IT" + std::to_string(r % 500);
            if (n == "ARTNAME") return "Article " + std::to_string(r % 500);
            if (n == "VATID") return std::string("21");
            return dbfBenchNumber(10.5, c.width, c.decimals);
        });
        // This changes the working folder of the whole process: a relative path used after this
        // point starts from bin.
        fs::current_path(p.root / "bin");
        SessionService::setDbfPackage("Zuzuridur");
        CloudDbAccess access;
        access.dbType = "peppol";
        access.dbName = "bench";
        access.prefixId = "BE";
        SessionService::setCloudDbAccess(access);
        return p;
    }();
    return pkg;
}

void BM_DbfDocumentQueries(benchmark::State& state) {
    const DbfBenchPackage& p = dbfBenchPackage();
    const std::vector<DbfQuery> queries = getDbfQueriesDoc("FAC", 1, 0);
    size_t rows = 0;
    for (auto _ : state) {
        Result<DbfResults> r = DbfTools::readDbf(queries);
        if (!r.ok()) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        // Results 1 and 2 together should hold each head and each row once; result 0 is left out
        // of the count.
        rows = r.value().at(1).size() + r.value().at(2).size();
        benchmark::DoNotOptimize(rows);
    }
    // At full size this expects 10,000 * (10 + 1) = 110,000 records. It runs after the loop, so it
    // judges the last iteration, outside the timing.
    if (rows != static_cast<size_t>(p.heads * (p.rowsPerHead + 1))) state.SkipWithError("not every row was read");
    state.counters["heads"] = p.heads;
    state.counters["rows"] = p.heads * p.rowsPerHead;
}

void BM_DbfWriteBack(benchmark::State& state) {
    const DbfBenchPackage& p = dbfBenchPackage();
    const int lines = bench::sized(1000, 10);
    for (auto _ : state) {
        // Applying the file changes the table, so both are made afresh before each iteration,
        // outside the timing. Otherwise the second iteration would find all the lines present and
        // measure updates only.
        state.PauseTiming();
        // The table holds the first half already; the file updates those and adds the others.
        dbfBenchTable(p.data / "hist.dbf", kHistColumns, lines / 2, [](int r, const DbfBenchColumn& c) {
            const std::string n = c.name;
            if (n == "HISTID") return "H" + std::to_string(r);
            if (n == "REFNUMBER") return dbfBenchNumber(r + 1, c.width, 0);
            return std::string("x");
        });
        std::string csv = "histid,histtype,subject,refjnl,refnumber,date,histstatut\n";
        // With 1,000 lines the table starts with H0 to H499, so H0 to H499 are updates and H500 to
        // H999 are new.
        for (int i = 0; i < lines; ++i)
            csv += "\"H" + std::to_string(i) + "\",\"PEPPOL\",\"accepted\",\"FAC\"," + std::to_string(i + 1) +
                   ",\"2025-03-04T10:00:00.000\",\"OK\"\n";
        std::ofstream(p.data / "hist_histid.csv", std::ios::binary) << csv;
        state.ResumeTiming();
        // The call takes no path: it depends on the session set up in dbfBenchPackage and on the
        // file just written in its data folder.
        const std::string e = DbfTools::writeAllInDbf();
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            return;
        }
    }
    // The lines of one iteration, not the total over the run.
    state.counters["lines"] = lines;
}

// The iteration counts are given here rather than left to the library to find, which bounds the
// untimed rebuilding that each write iteration needs.
BENCHMARK(BM_DbfDocumentQueries)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_DbfWriteBack)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
