// What the journal form costs to build in a cloud folder with every option on and nine layouts
// (target under 30 ms): the identification, options with the type's statuses, linked journals,
// input, point of sale, booking, intrastat and stock groups, and nine layout groups whose codes
// are looked up first. Run by hand:
//   build-<name>/bench/journal_form_bench
//
// The layout codes exist (a first opening added them), as in a folder that prints.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/status.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/ui_gen_journal.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Times the building of one journal's form by UiGenJournal. prepare() makes the folder once:
// options and counts first, then the statuses and codes the journal refers to, then the journal
// itself, and last the switch of the session to a cloud folder. The benchmark opens the form once
// to check that it is complete and then repeats the same request. The cloud access is not taken
// back, so a benchmark added here would run with it too.
constexpr int kLayouts = 9;

// Writes the code both as the record's key and as its first value. It sets valueAlphas[0] without
// a resize, so it relies on create() giving at least one slot.
void storeCode(const char* table, const std::string& code) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    bench::check(LookupCodeLDAO(table).save(c), "a lookup code");
}

// Returns the id of the stored journal. The work sits in the initialiser of a static, which runs
// on the first call only; the library may call the benchmark function several times while it looks
// for an iteration count, and the later calls just read the id.
std::int64_t prepare() {
    static const std::int64_t id = [] {
        bench::openFolder("journalform");
        for (const std::string& key : Use::keys()) bench::check(Use::saveSync(key, true), "an option");
        // Saved before the journal is made and resized, since the journal has to hold kLayouts
        // layouts.
        bench::check(Count::saveSync("LAYOUT", kLayouts), "the layout count");
        bench::check(FolderHooks::saveSettingIsolate("JNL_LANG1", DynValue(std::string("English"))), "a language");
        bench::check(FolderHooks::saveSettingIsolate("JNL_LANG2", DynValue(std::string("French"))), "a language");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        // The statuses carry the journal's own type "CI", and "02" is among them because the
        // journal names it as its initial status.
        for (const char* c : {"01", "02", "03", "04"}) {
            Status s;
            s.entity = "D";
            s.journalType = "CI";
            s.status = c;
            s.names = {std::string("Status ") + c};
            s.sysUId = std::string("uid-bench-status-") + c;
            bench::check(StatusLDAO::justSaveSync(s), "a status");
        }
        // Each of these codes is named by a field of the journal below, so a value changed here
        // must be changed there too.
        storeCode("FORECOLOR", "RED");
        storeCode("ACCOUNT", "550000");
        storeCode("ACCOUNT", "604000");
        storeCode("ACCOUNT", "704000");
        storeCode("STOCK", "W1");
        Result<Journal> made = JournalLDAO::create();
        // The error is reported before value() is taken, as there is no journal to move out of a
        // failed result.
        if (!made.ok()) bench::check(made.error(), "a journal");
        Journal j = std::move(made).value();
        j.journalId = "VFB";
        j.type = "CI";
        j.names = {"Invoices", "Factures"};
        j.initialStatus = "02";
        j.foreColorCode = "RED";
        j.journalIdCreditNote = "CN";
        j.posBankTransferAccountCode = "550000";
        j.posExpenseAccountCode = "604000";
        j.posIncomeAccountCode = "704000";
        j.warehouseCode = "W1";
        // Must come before the loop, which writes layouts and descriptions by index from 0 to 8
        // and does not grow the lists itself.
        JournalLDAO::resize(j);
        for (int i = 0; i < kLayouts; ++i) {
            j.layouts[i] = "layout " + std::to_string(i + 1);
            j.layoutDescriptions[i] = "Copy " + std::to_string(i + 1);
        }
        bench::check(JournalLDAO::justSaveSync(j), "the journal");
        // Makes the first opening read the stored journal and codes instead of anything cached
        // while they were being made.
        CacheService::clear();
        // Its first opening adds the layout codes, in the local-only folder it was made in.
        GenRequest r;
        r.objectId = j.id;
        bench::answerOf(std::make_shared<UiGenJournal>()->genFormGetControls(r));
        CloudDbAccess access;
        access.dbType = "logistics";
        access.dbName = "journalform";
        access.prefixId = "BE";
        // Comes after the first opening has answered, because that one has to run in the local
        // folder. The caches are cleared once more so that nothing read under the local session is
        // used under the cloud one.
        SessionService::setCloudDbAccess(access);
        CacheService::clear();
        return j.id;
    }();
    return id;
}

void BM_JournalFormCloudAllOptions(benchmark::State& state) {
    const std::int64_t id = prepare();
    auto screen = std::make_shared<UiGenJournal>();
    GenRequest r;
    r.objectId = id;
    const GenControls first = bench::answerOf(screen->genFormGetControls(r));
    int groups = 0;
    // rfind with position 0 tests for a prefix: "layout#3" counts as a group, a name with
    // "layout#" further on does not.
    for (const GenControlPtr& c : first) groups += c->fieldName.rfind("layout#", 0) == 0 ? 1 : 0;
    // Both checks stand before the loop. After SkipWithError the range-for over state does not
    // enter its body, so an incomplete form gives an error and no time.
    if (groups != kLayouts) state.SkipWithError("the form does not show nine layout groups");
    if (first.size() < 100) state.SkipWithError("the form is short");
    for (auto _ : state) {
        // The controls are local to the iteration, so the time includes freeing them as well as
        // building them.
        GenControls controls = bench::answerOf(screen->genFormGetControls(r));
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(first.size());
}

}  // namespace

BENCHMARK(BM_JournalFormCloudAllOptions)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
