// The bodies of an invoice mail with a 10 MB PDF for the two mail-sending services: the Mailgun
// multipart upload and the MailerSend JSON (the file in Base64), each built from the file on disk,
// which is read once per message. Run by hand:
//   build-<name>/bench/email_body_bench
// It writes the PDF to a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "logic/email/email_outgoing.h"
#include "logic/email/mailer_send.h"
#include "logic/email/mailgun.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

constexpr size_t kPdfBytes = 10u * 1024u * 1024u;

// The message, its PDF written once.
const EmailMessage& invoiceMail() {
    static const EmailMessage message = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "neska_email_body_bench";
        std::filesystem::create_directories(dir);
        const std::filesystem::path pdf = dir / "FAC-2026-0012.pdf";
        std::string bytes(kPdfBytes, '\0');
        std::mt19937 random(12);
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        std::ofstream(pdf, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path() / "neska_email_body_bench"); });
        EmailMessage m;
        m.from = "invoice@mg.acme.test";
        m.replyTo = "office@acme.test";
        m.to = {"customer@client.test"};
        m.cc = {"accounts@client.test"};
        m.subject = "Invoice FAC-2026-0012";
        m.body = "Dear customer,\nplease find attached our invoice FAC-2026-0012.\nKind regards";
        m.attachments = {pdf.string()};
        return m;
    }();
    return message;
}

void BM_MailgunMultipart(benchmark::State& state) {
    const EmailMessage& message = invoiceMail();
    const MailgunCredentials account{"https://api.mailgun.test/v3/mg.acme.test", "key-bench"};
    for (auto _ : state) {
        Result<OutgoingEmail> mail = prepareOutgoingEmail(message);
        if (!mail.ok()) state.SkipWithError(mail.error().c_str());
        HttpRequest request = Mailgun::request(mail.value(), account);
        benchmark::DoNotOptimize(request.body.data());
        if (request.body.size() < kPdfBytes) state.SkipWithError("the PDF is not in the body");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPdfBytes));
}
BENCHMARK(BM_MailgunMultipart)->Unit(benchmark::kMillisecond);

void BM_MailerSendJson(benchmark::State& state) {
    const EmailMessage& message = invoiceMail();
    const MailerSendCredentials account{"https://api.mailersend.test/v1/email", "mlsn.bench", "acme.test"};
    for (auto _ : state) {
        Result<OutgoingEmail> mail = prepareOutgoingEmail(message);
        if (!mail.ok()) state.SkipWithError(mail.error().c_str());
        HttpRequest request = MailerSend::request(mail.value(), account);
        benchmark::DoNotOptimize(request.body.data());
        if (request.body.size() < kPdfBytes * 4 / 3) state.SkipWithError("the PDF is not in the body");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPdfBytes));
}
BENCHMARK(BM_MailerSendJson)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
