// The document screen's list: a page of 20 cards from a folder of 100,000 documents with 1,000,000
// rows, as the list page asks for it: the first page of a journal, a deep page (the list walking on
// by key, and for comparison the same depth asked by offset), a searched page and the page of a
// linked-document filter. Each run also counts the statements the cards run, per card and by what
// they read (payments, first rows, linked documents, Peppol status, journal and customer). Run by
// hand:
//   build-<name>/bench/doc_list_screen_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/journal.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kHeads = bench::sized(100'000, 1'000);
constexpr int kRowsPerHead = 10;
constexpr int kCustomers = 2000;
constexpr int kPage = 20;
// Deep in the 40,000 invoices.
const int kDeepOffset = kHeads * 3 / 10;
constexpr const char* kFolder = "benchdoclistscreen";

// --- Statements, counted by what they read ---

enum StatementKind { kPayments, kRows, kDocs, kPeppol, kJournal, kThirdParty, kOther, kKinds };
const char* const kKindNames[kKinds] = {"payments", "first rows", "documents", "peppol", "journal", "customer",
                                        "other"};
std::atomic<bool> counting{false};
int64_t counts[kKinds] = {};

int traceStatement(unsigned, void*, void*, void* sqlText) {
    if (!counting.load(std::memory_order_relaxed)) return 0;
    const std::string sql = static_cast<const char*>(sqlText);
    StatementKind kind = kOther;
    if (sql.find("[DocPayment]") != std::string::npos) kind = kPayments;
    else if (sql.find("[DocRow]") != std::string::npos) kind = kRows;
    else if (sql.find("[Action]") != std::string::npos) kind = kPeppol;
    else if (sql.find("[Journal]") != std::string::npos) kind = kJournal;
    else if (sql.find("[ThirdParty]") != std::string::npos) kind = kThirdParty;
    else if (sql.find("[Doc]") != std::string::npos) kind = kDocs;
    ++counts[kind];
    return 0;
}

// Every connection the folder opens gets the counter.
int addTrace(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traceStatement, nullptr);
    return SQLITE_OK;
}

// --- The folder ---

// Heads by i % 10: 0-3 invoices (1 in 10 customers receives Peppol), 4-5 deliveries linked to the
// invoice of i - 4 or i - 5, 6-7 orders, 8-9 tickets; every 15 minutes; invoices half paid in cash.
constexpr const char* kHeadsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [thirdPartyCode],
                   [thirdPartyName], [isClosed], [deleted], [posOperation], [journalId2], [number2], [isEditing],
                   [isNew], [amountToPay], [amountPaid], [isSelected], [sysUId], [isToSynchronize], [currencyCode],
                   [yourReference], [agentCode])
SELECT i, 'DOC' || i,
       CASE WHEN i % 10 < 4 THEN 'INV' WHEN i % 10 < 6 THEN 'DLV' WHEN i % 10 < 8 THEN 'ORD' ELSE 'TKT' END,
       CASE WHEN i % 10 < 4 THEN 'CI' WHEN i % 10 < 6 THEN 'CD' WHEN i % 10 < 8 THEN 'CO' ELSE 'KT' END,
       i, 1640995200000 + i * 900000, 'C' || (i % 2000), 'C' || (i % 2000), 'Customer ' || (i % 2000), 0, 0, '',
       CASE WHEN i % 10 IN (4, 5) THEN 'INV' ELSE '' END,
       CASE WHEN i % 10 = 4 THEN i - 4 WHEN i % 10 = 5 THEN i - 5 ELSE 0 END,
       0, 0, 100.0, CASE WHEN i % 10 < 4 THEN 50.0 ELSE 0.0 END, 0, 'uid-doc-' || i, 0, '',
       CASE WHEN i % 3 = 0 THEN 'REF' || i ELSE '' END, CASE WHEN i % 7 = 0 THEN 'AG1' ELSE '' END
FROM n)";

constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [number], [rowOrder], [itemId], [name], [qty],
                      [docRowId2], [deleted], [sysUId], [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / ? + 1, '', j / ? + 1, j % ? + 1, 'IT' || (j % 1000), 'Item ' || (j % 1000), 1, '',
       0, 'uid-row-' || (j + 1), 0
FROM n)";

constexpr const char* kPaymentsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [DocPayment] ([docPaymentId], [doc_id], [journalId], [number], [paymentModeCode], [amount], [deleted],
                          [sysUId], [isToSynchronize])
SELECT 'PAY' || i, i, 'INV', i, 'CASH', 50.0, 0, 'uid-pay-' || i, 0 FROM n WHERE i % 10 < 4)";

constexpr const char* kCustomersSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [peppolEndpointID], [deleted], [sysUId],
                          [isToSynchronize])
SELECT 'C' || i, 'C' || i, 'Customer ' || i, CASE WHEN i % 10 = 0 THEN '0208:' || (1000000000 + i) ELSE '' END, 0,
       'uid-tp-' || i, 0
FROM n)";

void journal(const char* id, const char* type, bool inputPayment) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.type = type;
    j.warehouseCode = "W1";
    j.isInputPayment = inputPayment;
    j.sysUId = std::string("uid-jnl-") + id;
    bench::check(JournalSDAO().justSaveSync(j), "journal");
}

void mode(const char* code, const char* name, double order) {
    LookupCodeLDAO modes("PAYMODE");
    Result<std::optional<LookupCode>> known = modes.getByCode(code);
    if (known.ok() && known.value()) return;
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    bench::check(modes.save(c), "payment mode");
}

void prepare() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    journal("INV", "CI", true);
    journal("DLV", "CD", false);
    journal("ORD", "CO", false);
    journal("TKT", "KT", false);
    mode("CASH", "Cash", 1);
    mode("CARD", "Card", 2);
    PaymentModeLDAO::paymentModes().reset();
    bench::check(SqliteService::runInTransaction([] {
                     if (std::string e = SqliteService::tryExecuteSqlSync(kHeadsSql, {kHeads}); !e.empty()) return e;
                     if (std::string e = SqliteService::tryExecuteSqlSync(
                             kRowsSql, {kHeads * kRowsPerHead, kRowsPerHead, kRowsPerHead, kRowsPerHead});
                         !e.empty())
                         return e;
                     if (std::string e = SqliteService::tryExecuteSqlSync(kPaymentsSql, {kHeads}); !e.empty()) return e;
                     return SqliteService::tryExecuteSqlSync(kCustomersSql, {kCustomers});
                 }),
                 "documents");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

// --- The screen ---

using bench::answerOf;

// The screen with its header as the list page holds it: the journal chosen, the search typed.
struct ScreenList {
    std::shared_ptr<UiGenDoc> screen = std::make_shared<UiGenDoc>();
    GenControls header;

    explicit ScreenList(const std::string& journalId, const std::string& search = "") {
        header = answerOf(screen->genListFirstControls({}));
        if (!journalId.empty()) {
            Result<int64_t> id = JournalLDAO::get_idFromJournalId(journalId);
            if (!id.ok()) bench::check(id.error(), "journal id");
            Field::lookupSet(header, id.value(), "@journalId");
            screen->journalId = journalId;
        }
        if (!search.empty()) Field::stringSet(header, search, "search");
    }
    GenCards page(int offset) {
        GenRequest r;
        r.controls = header;
        r.offset = offset;
        r.count = kPage;
        return answerOf(screen->genListGetCards(r));
    }
};

// Times pages of the list; each iteration asks page(i); the statements of the cards are counted.
template <typename F>
void runPages(benchmark::State& state, F&& page) {
    prepare();
    for (int64_t& c : counts) c = 0;
    int64_t cards = 0;
    int64_t i = 0;
    for (auto _ : state) {
        counting = true;
        const GenCards shown = page(i++);
        counting = false;
        if (shown.empty() || shown.front()->objectId == 0) {
            state.SkipWithError("no cards");
            return;
        }
        cards += static_cast<int64_t>(shown.size());
        benchmark::DoNotOptimize(shown);
    }
    int64_t all = 0;
    for (int k = 0; k < kKinds; ++k) {
        all += counts[k];
        state.counters[kKindNames[k]] = static_cast<double>(counts[k]) / static_cast<double>(cards);
    }
    state.counters["statements/card"] = static_cast<double>(all) / static_cast<double>(cards);
    state.counters["cards/page"] = static_cast<double>(cards) / static_cast<double>(state.iterations());
}

void BM_JournalFirstPage(benchmark::State& state) {
    prepare();
    ScreenList list("INV");
    runPages(state, [&](int64_t) { return list.page(0); });
}

// The list walks on by key to the deep page, then each iteration reads the next page.
void BM_JournalDeepPageWalkedByKey(benchmark::State& state) {
    prepare();
    ScreenList list("INV");
    for (int offset = 0; offset < kDeepOffset; offset += kPage) list.page(offset);
    runPages(state, [&](int64_t i) { return list.page(kDeepOffset + static_cast<int>(i) * kPage); });
}

// The same depth asked for at once, by offset (a jump, or a list the key was lost for).
void BM_JournalDeepPageByOffset(benchmark::State& state) {
    prepare();
    ScreenList list("INV");
    runPages(state, [&](int64_t) { return list.page(kDeepOffset); });
}

// A customer's name typed in every journal (one customer in 2,000: 50 documents).
void BM_SearchedPageOneCustomer(benchmark::State& state) {
    prepare();
    ScreenList list("", bench::sized<const char*>("Customer 1234", "Customer 123"));
    runPages(state, [&](int64_t) { return list.page(0); });
}

// A part of a name that many customers share.
void BM_SearchedPageManyCustomers(benchmark::State& state) {
    prepare();
    ScreenList list("INV", "Customer 1");
    runPages(state, [&](int64_t) { return list.page(0); });
}

// The documents linked to an invoice: itself and its two deliveries.
void BM_LinkedDocumentFilter(benchmark::State& state) {
    prepare();
    ScreenList list("INV");
    list.screen->docFilters.addLinkedDoc("Linked to INV", kHeads / 2 + 10 - (kHeads / 2) % 10);
    list.header = answerOf(list.screen->genListFirstControls({}));
    runPages(state, [&](int64_t) { return list.page(0); });
}

// For comparison, the same search without the documents' text index (a folder whose index is not
// built yet): the plain pass over every document. It drops the index, so it runs last.
void BM_SearchedPageOneCustomerWithoutTextIndex(benchmark::State& state) {
    prepare();
    for (const auto& [type, name] : SqliteSchema::textIndexObjects("Doc"))
        bench::check(SqliteService::tryExecuteSqlSync((type == "table" ? "DROP TABLE IF EXISTS " : "DROP TRIGGER IF EXISTS ") +
                                                       SqliteSchema::quote(name)),
                     "drop the text index");
    ScreenList list("", bench::sized<const char*>("Customer 1234", "Customer 123"));
    runPages(state, [&](int64_t) { return list.page(0); });
}

}  // namespace

BENCHMARK(BM_JournalFirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_JournalDeepPageWalkedByKey)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<300>);
BENCHMARK(BM_JournalDeepPageByOffset)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_SearchedPageOneCustomer)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_SearchedPageManyCustomers)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_LinkedDocumentFilter)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_SearchedPageOneCustomerWithoutTextIndex)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addTrace));
    return bench::runBenchmarks(argc, argv);
}
