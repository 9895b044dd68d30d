// The document selection of the Peppol batch ("DocRowPeppol") on a folder of 100,000 documents
// with 1,000,000 rows, 10,000 of them invoices still to send: the first page of 20 cards, a later
// one (page 200) and the last one, and select all over the 10,000 (ticking and unticking in
// turn). Run by hand:
//   build-<name>/bench/doc_select_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc_select.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

// Should stay a multiple of 10, so that kToSend is the exact number of heads with i % 10 = 0:
// 10,000 of 100,000, or 100 of 1,000.
const int kHeads = bench::sized(100'000, 1'000);
constexpr int kRowsPerHead = 10;
constexpr int kPage = 20;
// One head in ten is an invoice still to send.
const int kToSend = kHeads / 10;
constexpr const char* kFolder = "benchdocselect";

// Heads by i % 10: 0 invoices to send, 1-3 invoices sent (technical status 2), 4-5 deliveries,
// 6-7 orders, 8-9 tickets; every 15 minutes from 2022.
constexpr const char* kHeadsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [thirdPartyCode],
                   [thirdPartyName], [isClosed], [deleted], [posOperation], [isEditing], [isNew], [amountToPay],
                   [amountPaid], [isSelected], [sysUId], [isToSynchronize], [currencyCode], [isToSendToPeppol],
                   [peppolTechnicalStatus], [peppolBusinessStatus])
SELECT i, 'DOC' || i,
       CASE WHEN i % 10 < 4 THEN 'INV' WHEN i % 10 < 6 THEN 'DLV' WHEN i % 10 < 8 THEN 'ORD' ELSE 'TKT' END,
       CASE WHEN i % 10 < 4 THEN 'CI' WHEN i % 10 < 6 THEN 'CD' WHEN i % 10 < 8 THEN 'CO' ELSE 'KT' END,
       i, 1640995200000 + i * 900000, 'C' || (i % 2000), 'C' || (i % 2000), 'Customer ' || (i % 2000), 0, 0, '',
       0, 0, 100.0, 0.0, 0, 'uid-doc-' || i, 0, '', CASE WHEN i % 10 < 4 THEN 1 ELSE 0 END,
       CASE WHEN i % 10 IN (1, 2, 3) THEN 2 ELSE 0 END, 0
FROM n)";

// The four parameters are the total number of rows, then the rows per head three times. Integer
// division spreads the rows over the heads: j = 25 with 10 per head gives doc_id 25 / 10 + 1 = 3
// and rowOrder 25 % 10 + 1 = 6. The last, j = 999,999, is row 10 of document 100,000.
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [number], [rowOrder], [itemId], [name], [qty],
                      [docRowId2], [deleted], [sysUId], [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / ? + 1, '', j / ? + 1, j % ? + 1, 'IT' || (j % 1000), 'Item ' || (j % 1000), 1, '',
       0, 'uid-row-' || (j + 1), 0
FROM n)";

// The id and type given here must match the pairs that the CASE expressions of kHeadsSql write
// into each document, such as INV with CI.
void journal(const char* id, const char* type) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.type = type;
    j.warehouseCode = "W1";
    j.sysUId = std::string("uid-jnl-") + id;
    bench::check(JournalSDAO().justSaveSync(j), "journal");
}

// Opens the folder on every call but fills it once. The flag is set at the very end, after every
// step has been checked, and the fixed ids in the SQL would collide if the fill ran twice.
void prepare() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    journal("INV", "CI");
    journal("DLV", "CD");
    journal("ORD", "CO");
    journal("TKT", "KT");
    // The heads are dated from the start of 2022, so the start date is put there as well.
    bench::check(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2022, 1, 1))), "start date");
    // Heads and rows go in as one transaction. The lambda returns the first error text, and an
    // empty text means both inserts worked; if the heads fail, the rows are not tried.
    bench::check(SqliteService::runInTransaction([] {
                     if (std::string e = SqliteService::tryExecuteSqlSync(kHeadsSql, {kHeads}); !e.empty()) return e;
                     return SqliteService::tryExecuteSqlSync(
                         kRowsSql, {kHeads * kRowsPerHead, kRowsPerHead, kRowsPerHead, kRowsPerHead});
                 }),
                 "documents");
    // Gathers the table statistics SQLite's planner chooses indexes by. It has to follow the
    // inserts, or it would describe empty tables.
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

using bench::answerOf;

// Each benchmark gets a screen of its own, so nothing a screen remembers passes from one to the
// next.
std::shared_ptr<UiGenDocSelect> peppolScreen() {
    return std::make_shared<UiGenDocSelect>(GenListForms::docSelectPeppol, DocSelectAction::peppol);
}

// Asks the same page again and again from one screen, so whatever that screen keeps between
// requests is part of what is measured.
void runPage(benchmark::State& state, int offset) {
    prepare();
    auto screen = peppolScreen();
    for (auto _ : state) {
        GenRequest r;
        r.offset = offset;
        r.count = kPage;
        const GenCards cards = answerOf(screen->genListGetCards(r));
        // A short page counts as a failure, so callers must pass an offset with at least 20
        // documents after it. The size is tested first, which keeps front() off an empty list.
        if (cards.size() != static_cast<std::size_t>(kPage) || cards.front()->objectId == 0) {
            state.SkipWithError("not a page of cards");
            return;
        }
        benchmark::DoNotOptimize(cards);
    }
}

void BM_PeppolFirstPage(benchmark::State& state) { runPage(state, 0); }
// An offset of 4,000 among 10,000 documents, or of 40 among 100 in the small folder; both leave a
// full page.
void BM_PeppolPage200(benchmark::State& state) { runPage(state, bench::sized(200 * kPage, 2 * kPage)); }
// Starts at 9,980 of 10,000, or 80 of 100, leaving exactly the 20 cards runPage insists on.
void BM_PeppolLastPage(benchmark::State& state) { runPage(state, kToSend - kPage); }

// Select all as its check box asks for it, on every invoice still to send; ticks and unticks in turn.
void BM_SelectAll(benchmark::State& state) {
    prepare();
    auto screen = peppolScreen();
    bench::InlinePage page;
    GenControls header = answerOf(screen->genListFirstControls({}));
    // The box is a pointer to the control inside the header, so a value set through it is what
    // selectAllChanged finds there.
    GenControlPtr box = Field::getControl(header, UiGenDocSelect::kSelectAll);
    bool value = false;
    for (auto _ : state) {
        // Flipped before use, so the first pass ticks. The heads are stored unselected, and
        // alternating gives every pass documents to change; repeating one value would ask for a
        // state already reached. After an even number of passes they are unticked again.
        value = !value;
        box->value = value;
        const std::string answer = answerOf(UiGenDocSelect::selectAllChanged(screen, header, page.ref()));
        // The refresh command is the only answer taken as success; any other text becomes the
        // benchmark's error message.
        if (answer != "{CMD:REFRESH_ALL}") {
            state.SkipWithError(answer.c_str());
            return;
        }
    }
    // The expected number from the data, not one counted during the run.
    state.counters["documents"] = kToSend;
}

}  // namespace

BENCHMARK(BM_PeppolFirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PeppolPage200)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PeppolLastPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
// The only benchmark here that changes documents, registered after those that only read pages.
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
