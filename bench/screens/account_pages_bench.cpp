// What the about, my-account, reseller and field-sizes pages cost to build (target under 16 ms
// each) on a folder of a few hundred users, the signed-in one with a password, and the field-size
// page's save with its check of every size. Run by hand:
//   build-<name>/bench/account_pages_bench

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_about.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_field_sizes.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

void prepare() {
    // The lambda initialises a static, so the filling runs once, in the first benchmark that gets
    // here, and later calls pass straight through.
    static const bool done = [] {
        bench::openFolder("accountpages");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        User signedIn;
        for (int i = 0; i < 300; ++i) {
            Result<User> made = UserLDAO::create();
            if (!made.ok()) bench::check(made.error(), "a user");
            User u = std::move(made).value();
            u.userId = "U" + std::to_string(i);
            u.name = "User number " + std::to_string(i);
            u.email = u.userId + "@example.be";
            // The hash is made from the user id as well as the password, so userId has to be set
            // before this line. User 150, for example, is hashed from "U150" and "pw150".
            u.passwordHash = UserPassword::encryptUserPassword(u.userId, "pw" + std::to_string(i));
            bench::check(UserLDAO::save(u), "a user");
            // Copied after the save, so that whatever the save may fill in u comes along. The
            // session thus gets a user that is also stored in the folder.
            if (i == 150) signedIn = u;
        }
        SessionService::setUser(signedIn);
        SessionService::setUserId(signedIn.userId);
        SessionService::setDevice("bench-device", "BENCH-PC");
        for (const char* key : {"DEALER_NAME", "DEALER_CITY", "DEALER_EMAIL"})
            bench::check(FolderHooks::saveSettingIsolate(key, DynValue(std::string("value of ") + key)), "a reseller field");
        // Comes after all the writes, so the pages do not start from values cached while the
        // folder was being filled.
        CacheService::clear();
        return true;
    }();
    (void)done;
}

using Make = std::function<std::shared_ptr<GenListForm>()>;

// The page is made once, before the loop, so its constructor is not in the time. Each pass asks
// the same object for its controls again; work a page does only on its first call would therefore
// weigh on the first pass alone.
void buildPage(benchmark::State& state, const Make& make) {
    prepare();
    std::shared_ptr<GenListForm> page = make();
    std::size_t size = 0;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(page->genFormGetControls(GenRequest{}));
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    // The number of controls in the last pass, to read the time against: a page that gains
    // controls can be expected to take longer.
    state.counters["controls"] = static_cast<double>(size);
}

void BM_BuildAbout(benchmark::State& s) {
    buildPage(s, [] { return std::make_shared<UiGenSettingsAbout>(); });
}
void BM_BuildMyAccount(benchmark::State& s) {
    buildPage(s, [] { return std::make_shared<UiGenSettingsMyAccount>(); });
}
void BM_BuildReseller(benchmark::State& s) {
    buildPage(s, [] { return std::make_shared<UiGenSettingsReseller>(); });
}
void BM_BuildFieldSizes(benchmark::State& s) {
    buildPage(s, [] { return std::make_shared<UiGenSettingsFieldSizes>(); });
}

// The sizes checked again and stored in one transaction.
void BM_SaveFieldSizes(benchmark::State& state) {
    prepare();
    UiGenSettingsFieldSizes page;
    GenRequest r;
    // The request hands the page its own controls back unchanged, so every pass checks and stores
    // the same sizes. Building them happens before the loop and is not measured.
    r.controls = bench::answerOf(page.genFormGetControls(GenRequest{}));
    for (auto _ : state) {
        // 1 is the answer taken as success; any other is reported with the page's lastError.
        const std::int64_t answer = bench::answerOf(page.genFormSave(r));
        if (answer != 1) state.SkipWithError(page.lastError.c_str());
    }
}

}  // namespace

BENCHMARK(BM_BuildAbout)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildMyAccount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildReseller)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildFieldSizes)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveFieldSizes)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
