// The e-mail settings page, the mail editor and the invoice e-mail page built on a folder's
// settings: the controls each answers. The services' list comes once from a local server before
// the timing; the invoice page then reads it from the login's copy, so no build touches the network.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/email/email_provider.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_send_invoice_email.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

// The folder's server as far as the mail pages ask it: the list of services, counted.
struct ProviderServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the server's own threads raise it while the benchmark thread reads it.
    std::atomic<int> asked{0};
    // The order matters: the route is registered first, the port is bound before the thread starts
    // so that it is known at once, and the constructor returns only when the server is running, so
    // the first request finds it listening.
    ProviderServer() {
        // The pattern accepts any path that ends in this word, whatever the client puts between
        // the base URL and it.
        server.Get(R"(.*emailprovider)", [this](const httplib::Request&, httplib::Response& res) {
            ++asked;
            res.set_content(R"([{"provider":"Mailgun","token":"key-bench","url":"https://api.mailgun.example/v3/mg.acme.test"}])",
                            "application/json");
        });
        // Takes any free port, so a run does not depend on a fixed one being available.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    // stop() makes listen_after_bind return, which lets join() finish; destroying a thread that is
    // still joinable would end the program.
    ~ProviderServer() {
        server.stop();
        thread.join();
    }
};

// Starts the server on the first call. The object is allocated and not deleted, so the server
// stays up until the process ends and takes no part in the destruction of statics.
ProviderServer& providers() {
    static ProviderServer* kept = new ProviderServer();
    return *kept;
}

// The static's initializer does the work once; later calls find it done, so each benchmark can
// call this and be run alone.
void prepare() {
    static const bool done = [] {
        bench::openFolder("emailpages");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        bench::check(SettingsEmail::saveSmtp("smtp", "smtp.acme.test", "587", "tls", "shop@acme.test", "Sm7p-Pa55"),
                     "the SMTP account");
        bench::check(SettingsEmail::saveSetting("email_setting_sender", DynValue("2")), "the sender");
        // Each language has its own pair of keys, such as SEND_INVOICE_EMAIL_SUBJECT_F and
        // SEND_INVOICE_EMAIL_BODY_F.
        for (const char* language : {"E", "F", "N"}) {
            bench::check(Settings::save(std::string("SEND_INVOICE_EMAIL_SUBJECT_") + language, DynValue("Invoice {{D.docId}}")),
                         "a subject");
            bench::check(Settings::save(std::string("SEND_INVOICE_EMAIL_BODY_") + language,
                                        DynValue("Dear customer,\n\nPlease find attached your invoice.")),
                         "a body");
        }
        // From here the order counts: the cache is cleared once the settings are saved, the base
        // URL points at the local server before anything is loaded, and the provider list is
        // cleared so that load() starts afresh.
        CacheService::clear();
        // This call to providers() is what starts the server, so the port is already bound when it
        // is written into the URL.
        SessionService::setBaseUrl("http://127.0.0.1:" + std::to_string(providers().port) + "/");
        EmailProvider::clear();
        // Ends the program, since without the list the invoice page would not be timed in the
        // state it is meant to have.
        if (!EmailProvider::load().ok()) {
            std::fprintf(stderr, "the list of services did not load\n");
            std::exit(1);
        }
        return true;
    }();
    (void)done;
}

// Times one page: the page, the host and the request are made once and reused by every build. The
// host is declared outside the loop because the request keeps a reference to it as its context.
void build(benchmark::State& state, const std::shared_ptr<GenListForm>& page, std::optional<GenArgs> args) {
    prepare();
    bench::InlinePage host;
    GenRequest r;
    r.context = host.ref();
    r.args = std::move(args);
    // Read after prepare(), so the request made by the load there is not held against the builds.
    const int askedBefore = providers().asked;
    std::size_t size = 0;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(page->genFormGetControls(r));
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    // The count must not move during the loop: 1 before and 4 after would mean three requests, and
    // the timing is then reported as an error because it includes network time.
    if (providers().asked != askedBefore) state.SkipWithError("a build asked the server");
    state.counters["controls"] = static_cast<double>(size);
}

void BM_BuildEmailSettings(benchmark::State& s) { build(s, std::make_shared<UiGenSettingsEmail>(), std::nullopt); }

// As the invoice's preview opens it.
void BM_BuildMailEditor(benchmark::State& s) {
    // The arguments describe a mail already filled in. Both CC addresses share one text separated
    // by a comma, the attachments are a JSON array held as text, and isFromReadOnly is a real
    // boolean.
    build(s, std::make_shared<UiGenSettingsEmailTest>(),
          GenArgs{{"emailFrom", DynValue("shop@acme.test")},
                  {"emailTo", DynValue("dupont@client.test")},
                  {"emailReplyTo", DynValue("office@acme.test")},
                  {"emailCC", DynValue("sales@acme.test, accounts@acme.test")},
                  {"emailBCC", DynValue("")},
                  {"subject", DynValue("Invoice FAC-12")},
                  {"body", DynValue("Dear customer,\n\nPlease find attached your invoice.")},
                  {"attachments", DynValue(R"(["/tmp/FAC-12.pdf"])")},
                  {"isFromReadOnly", DynValue(true)}});
}

void BM_BuildInvoiceEmail(benchmark::State& s) {
    build(s, std::make_shared<UiGenSettingsSendInvoiceEmail>(), std::nullopt);
}

}  // namespace

BENCHMARK(BM_BuildEmailSettings)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildMailEditor)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildInvoiceEmail)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
