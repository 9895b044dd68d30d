// What the company pages cost on a cloud folder with three languages and eight booking companies:
// the company data page built for a registered company (target under 30 ms) and the booking
// companies page built (under 16 ms). The name is set, so no server is asked. Run by hand:
//   build-<name>/bench/company_pages_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_multi.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Saves one text setting in the open folder. bench::check is given the error text of the save,
// which is empty when it worked.
void keep(const std::string& key, const std::string& value) {
    bench::check(FolderHooks::saveSettingIsolate(key, DynValue(value)), "a company setting");
}

// The initialiser of the static runs on the first call only, so both benchmarks share one prepared
// folder and a later call costs next to nothing. The folder has to be opened first, since
// everything after it is stored there.
void prepare() {
    static const bool done = [] {
        bench::openFolder("companypages");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        // Only the outcome of the lookup counts here; the table itself is not used afterwards.
        Result<LookupTable> table = LookupTableLDAO::getByName("ACCOUNTSOC");
        if (!table.ok()) bench::check(table.error(), "the booking companies");
        // Gives the codes B1 to B8, named "Company 1" to "Company 8".
        for (int i = 1; i <= 8; ++i)
            bench::check(LookupCodeLDAO("ACCOUNTSOC").createIfNotExist("B" + std::to_string(i), "Company " + std::to_string(i)),
                         "a booking company");
        for (const char* code : {"F", "N", "D"}) bench::check(LookupCodeLDAO("LANGUAGE").createIfNotExist(code, code), "a language");
        for (const char* code : {"EUR", "USD"}) bench::check(LookupCodeLDAO("CURRENCY").createIfNotExist(code, code), "a currency");
        keep("COMPANY_LANG1", "F");
        keep("COMPANY_LANG2", "N");
        keep("COMPANY_LANG3", "D");
        keep("COMPANY_NAME", "Dupont et Fils SPRL");
        keep("COMPANY_ADDRESS", "Rue Haute");
        keep("COMPANY_STREETNUMBER", "12");
        keep("COMPANY_ZIP", "1000");
        keep("COMPANY_CITY", "Bruxelles");
        keep("COMPANY_VAT", "BE0123456749");
        keep("COMPANY_IBAN", "BE68539007547034");
        keep("COMPANY_ZAVIVI_UUID", "5f0c7a52-93d4-4d5e-9e61-0a8d2c7b4e11");
        keep("COMPANY_ZAVIVI_STATUS", "ONBOARDED");
        keep("COMPANY_PEPPOL_ENVIRONMENT", "integration");
        // Shown as a cloud folder not kept in step: every block of the page.
        std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
        // The lines below dereference the optional, so it must hold a value by then.
        if (!access) bench::check("no folder is open", "the folder");
        // This changes a local copy, which takes effect only once it is handed back to the
        // session. It comes after the saves above, so those still ran with the access the folder
        // was opened with.
        access->dbType = "sql-server";
        SessionService::setCloudDbAccess(*access);
        // Comes last, so that nothing cached during the preparation is served to the pages.
        CacheService::clear();
        return true;
    }();
    (void)done;
}

// Preparation stays outside the timed loop. The caller creates the page before this call, so on
// the first run its constructor runs before the folder is open; one page object then serves all
// iterations.
void buildPage(benchmark::State& state, const std::shared_ptr<GenListForm>& page) {
    prepare();
    GenRequest r;
    // Declared outside the loop to keep the number of controls of the last build for the counter.
    std::size_t size = 0;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(page->genFormGetControls(r));
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(size);
}

void BM_BuildCompany(benchmark::State& state) { buildPage(state, std::make_shared<UiGenSettingsCompany>()); }
void BM_BuildCompanyMulti(benchmark::State& state) { buildPage(state, std::make_shared<UiGenSettingsCompanyMulti>()); }

}  // namespace

BENCHMARK(BM_BuildCompany)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildCompanyMulti)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
