// What the Peppol pages cost (target under 16 ms each): the registration page opened, with its
// checks, the account's records and the code's mail asked from a server on this machine, then
// the same page built again (no request); the advanced options page of a registered company.
// Run by hand:
//   build-<name>/bench/peppol_pages_bench

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/services/cache_service.h"
#include "base/services/cloud_db_access.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/email/email_provider.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_peppol.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_register_peppol.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

// The account's records, the mail services' list and the mail service itself.
struct AccountServer {
    httplib::Server server;
    // Zero until the constructor binds the server. The mail services' answer and the base URL set
    // in prepare both need the bound value.
    int port = 0;
    std::thread thread;
    AccountServer() {
        // A pointer to a string literal, which lives as long as the program, so the handlers can
        // copy it and use it after the constructor has returned.
        const char* json = "application/json";
        server.Get("/myadmincompany", [json](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"sqlId":12,"code":"ACME","name":"Dupont et Fils SPRL","vatCountry":"BE",)"
                            R"("vatNumber":"0123.456.749","email":"office@acme.test","deleted":false,"createdBy":"admin","modifiedBy":"admin"})",
                            json);
        });
        // The companyId 12 is the sqlId of the company answered above; the two records must keep
        // the same number to belong together.
        server.Get("/myadminuser", [json](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"sqlId":34,"email":"me@acme.test","language":"fr","companyId":12,"deleted":false,"createdBy":"admin","modifiedBy":"admin"})",
                            json);
        });
        // The port is not known yet when this handler is registered. It captures this and reads
        // the port at each request, after the bind. The URL it answers leads back to this server,
        // so the mail is posted to the route below and does not leave the machine.
        server.Get("/emailprovider", [this, json](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"([{"provider":"Mailgun","token":"key-bench","url":"http://127.0.0.1:)" +
                                std::to_string(port) + R"(/v3/mg.bench.test"}])",
                            json);
        });
        server.Post("/v3/mg.bench.test/messages", [json](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"message":"Queued. Thank you."})", json);
        });
        // Binding comes before the thread starts, so the port is set by the time the constructor
        // ends. The system picks a free one, which avoids a clash with another program. The
        // constructor then waits until the server runs, so that the first request finds it
        // listening.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping makes the listen call return, which lets the thread end. The join must follow, as
    // destroying a thread that is still joinable ends the program.
    ~AccountServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
};

void keep(const std::string& key, const std::string& value) {
    bench::check(FolderHooks::saveSettingIsolate(key, DynValue(value)), "a company setting");
}

void prepare() {
    // A plain pointer that nothing deletes, so the server keeps answering until the process ends,
    // whichever benchmark runs.
    static AccountServer* server = nullptr;
    // The initialiser of a static local runs once, so the folder, settings, server and account are
    // set up on the first call, and later calls return at once.
    static const bool done = [] {
        bench::openFolder("peppolpages");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        keep("COMPANY_NAME", "Dupont et Fils SPRL");
        keep("COMPANY_ADDRESS", "Rue Haute");
        keep("COMPANY_STREETNUMBER", "12");
        keep("COMPANY_ZIP", "1000");
        keep("COMPANY_CITY", "Bruxelles");
        keep("COMPANY_COUNTRY", "Belgium");
        keep("COMPANY_EMAIL", "info@dupont.test");
        keep("COMPANY_WEB", "https://dupont.test");
        keep("COMPANY_TEL", "+32 2 555 01 23");
        keep("COMPANY_IBAN", "BE68539007547034");
        keep("COMPANY_VAT", "BE0123456749");
        keep("COMPANY_PEPPOL_ENVIRONMENT", "integration");
        server = new AccountServer();
        // The server must exist before this line, because its port is part of the address.
        SessionService::setBaseUrl("http://127.0.0.1:" + std::to_string(server->port) + "/");
        // This is a copy of the session's access. The changed VAT country and number take effect
        // only when it is handed back below. They are the number in COMPANY_VAT split in two: "BE"
        // and "0123456749".
        std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
        if (!access) bench::check("no folder is open", "the folder");
        access->companyVatCountry = "BE";
        access->companyVatNumber = "0123456749";
        SessionService::setCloudDbAccess(*access);
        SessionService::setApiAccount("bench-login", "bench-password");
        // Both are cleared after the settings and the account are in place, so that the benchmarks
        // do not start with something kept from before.
        EmailProvider::clear();
        CacheService::clear();
        return true;
    }();
    (void)done;
}

// The screen object is shared by all iterations, while the host page is new in each. That new host
// is what sets this apart from BM_RebuildRegistration, and making it is part of the time.
void BM_OpenRegistration(benchmark::State& state) {
    prepare();
    auto page = std::make_shared<UiGenSettingsCompanyRegisterPeppol>();
    std::size_t size = 0;
    for (auto _ : state) {
        // Each opening is a page of its own: checks, records and one mail.
        bench::InlinePage host;
        GenRequest r;
        r.context = host.ref();
        GenControls controls = bench::answerOf(page->genFormGetControls(r));
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
        // A failed check would measure its text alone.
        if (size == 1) state.SkipWithError(controls.front()->label.c_str());
    }
    state.counters["controls"] = static_cast<double>(size);
}

void BM_RebuildRegistration(benchmark::State& state) {
    prepare();
    auto page = std::make_shared<UiGenSettingsCompanyRegisterPeppol>();
    // One host for all iterations. The untimed call below opens the page on it first, so the loop
    // times only the builds that follow an opening.
    bench::InlinePage host;
    GenRequest r;
    r.context = host.ref();
    (void)bench::answerOf(page->genFormGetControls(r));
    std::size_t size = 0;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(page->genFormGetControls(r));
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(size);
}

void BM_BuildAdvanced(benchmark::State& state) {
    prepare();
    // Makes the company a registered one. The setting is not removed afterwards, so it also holds
    // for whatever runs later in the same process.
    keep("COMPANY_ZAVIVI_UUID", "5f0c7a52-93d4-4d5e-9e61-0a8d2c7b4e11");
    // Must follow the write above, so that the page reads the new identifier and not settings
    // cached earlier.
    CacheService::clearSettings();
    auto page = std::make_shared<UiGenSettingsCompanyPeppol>();
    bench::InlinePage host;
    GenRequest r;
    r.context = host.ref();
    r.args = GenArgs{{"uuidsReadOnly", DynValue(true)}};
    std::size_t size = 0;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(page->genFormGetControls(r));
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(size);
}

}  // namespace

BENCHMARK(BM_OpenRegistration)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RebuildRegistration)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
// Benchmarks run in the order they are registered. This one stays last because it stores the
// company's identifier, which the two registration benchmarks run without.
BENCHMARK(BM_BuildAdvanced)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
