#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/http_client.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_outgoing.h"
#include "logic/email/email_sender.h"
#include "logic/email/mailer_send.h"
#include "logic/email/mailgun.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska::test {

namespace {

// The bodies read the files from disk in pieces of 48 KiB; the sizes around a piece's edge and
// over several pieces must come out whole, and their Base64 as that of the whole file.
TEST(EmailBodyTest, FilesOfAnySizeComeWholeIntoBothBodies) {
    const TempDir dir;
    constexpr size_t kPiece = 3 * 16 * 1024;
    for (const size_t size : {size_t{0}, size_t{1}, size_t{2}, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 2}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        const std::filesystem::path path = dir.path() / ("FAC-" + std::to_string(size) + ".pdf");
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        EmailMessage m;
        m.from = "invoice@mg.acme.test";
        m.to = {"customer@client.test"};
        m.subject = "Invoice";
        m.body = "Text";
        m.attachments = {path.string()};
        const OutgoingEmail mail = must(prepareOutgoingEmail(m));

        const HttpRequest request = Mailgun::request(mail, {"https://api.mailgun.test/v3/d", "key"});
        const std::string head = "filename=\"" + path.filename().string() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        const size_t at = request.body.find(head);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(request.body.substr(at + head.size(), size + 4), bytes + "\r\n--");

        const std::string json = MailerSend::body(mail);
        EXPECT_NE(json.find("{\"content\": \"" + StringTools::encodeBase64(bytes) + "\", \"filename\""), std::string::npos);
    }
}

// A file gone after the check fails the body with its name, as a missing one fails the check.
TEST(EmailBodyTest, AnAttachmentGoneAfterTheCheckFailsTheBody) {
    const TempDir dir;
    const std::filesystem::path path = dir.path() / "FAC-12.pdf";
    std::ofstream(path, std::ios::binary) << "%PDF";
    EmailMessage m;
    m.from = "invoice@mg.acme.test";
    m.to = {"customer@client.test"};
    m.attachments = {path.string()};
    const OutgoingEmail mail = must(prepareOutgoingEmail(m));
    std::filesystem::remove(path);
    const auto failure = [](const auto& build) {
        try {
            build();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("built");
    };
    EXPECT_EQ(failure([&] { Mailgun::request(mail, {"https://api.mailgun.test/v3/d", "key"}); }),
              "cannot read the attachment FAC-12.pdf");
    EXPECT_EQ(failure([&] { MailerSend::body(mail); }), "cannot read the attachment FAC-12.pdf");
}

}  // namespace

}  // namespace neska::test
