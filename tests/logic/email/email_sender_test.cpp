/*
 * Sends mail through the SMTP route to a local TLS server and checks what arrives: envelope,
 * headers, parts and the bytes seen before encryption. The fixture makes the server's CA trusted,
 * and useAccount stores an account that points at the server's port, so a test starts its server
 * first. Failing sendings must return a prefixed error, deliver nothing and keep the password out
 * of answers and log. Further tests check that other routes leave the SMTP server alone and that
 * the counter's receipt uses the stored account.
 */
#include "logic/email/email_sender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/tools/string_tools.h"
#include "logic/email/google_sign_in.h"
#include "logic/email/mailgun.h"
#include "logic/email/email_service.h"
#include "logic/services/settings/settings_email.h"
#include "store/dao_client/ticket_ldao.h"
#include "support/folder_test.h"
#include "support/smtp_server.h"
#include "support/temp_dir.h"

namespace neska::test {

namespace {

constexpr const char* kSmtpUser = "shop@acme.test";
// A text distinctive enough to be searched for in answers, log and unencrypted traffic.
constexpr const char* kSmtpPassword = "Sm7p-Pa55";

// Shared ground for the SMTP tests: a logistics folder, a CA of its own and a directory for
// attachments.
class EmailSenderTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        setFolderKind("logistics");
        noAutomaticExport();
        // The server's certificate comes from this CA; without the trust set here the client would
        // refuse the handshake, as the unknown CA row below shows.
        EmailSender::setTrustedCaForTest(ca.certificatePem());
    }
    void TearDown() override {
        // Static state of EmailSender, so it is reset here and does not reach the next test.
        EmailSender::setTrustedCaForTest("");
        FolderTest::TearDown();
    }

    // Stores the account and requires an empty answer from saving. A portText that is not empty
    // replaces the number, which lets a test store a port such as 58x. A failed ASSERT leaves only
    // this helper, not the calling test.
    static void useAccount(int port, const std::string& password = kSmtpPassword, const std::string& portText = "",
                           const std::string& encryption = "") {
        ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "127.0.0.1", portText.empty() ? std::to_string(port) : portText,
                                          encryption, kSmtpUser, password),
                  "");
    }

    // Binary mode keeps CR, LF and NUL bytes as given. The temporary stream is closed at the end
    // of its statement, so the file is complete when the path is returned.
    std::string writeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = (files.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A valid message with one recipient; tests change just the field they are about.
    static EmailMessage invoiceMessage() {
        EmailMessage m;
        m.from = "sales@acme.test";
        m.replyTo = "office@acme.test";
        m.to = {"customer@client.test"};
        m.subject = "Invoice FAC-12";
        m.body = "Please find attached your invoice.\nKind regards";
        return m;
    }

    TestCa ca;
    TempDir files;
};

// Follows one message with copies, a blind copy and attachments from the envelope down to the
// bytes of each part.
TEST_F(EmailSenderTest, SmtpDeliversTheMessageWithItsAttachmentsAndCopiesOverTls) {
    SmtpTestServer smtp(ca);
    useAccount(smtp.port());
    // Binary bytes, a line that starts with a dot and one of the boundary's dashes.
    const std::string pdfBytes = std::string("%PDF-1.4\r\n.\r\n--x\0\xff\x01 end", 24);
    EmailMessage m = invoiceMessage();
    m.cc = {"copy1@acme.test", "copy2@acme.test"};
    m.bcc = {"hidden@acme.test"};
    // Attachments may be given as text or as a filesystem path. The integer is neither, and the
    // sending still has to succeed.
    m.attachments = {writeFile("FAC-12.pdf", pdfBytes), DynValue(int64_t{42}),
                     std::filesystem::path(writeFile("notes.zzqx", "plain notes"))};

    ASSERT_EQ(EmailSender().sendEmail(m), "");

    const auto received = smtp.messages();
    ASSERT_EQ(received.size(), 1u);
    const SmtpTestServer::Message& got = received[0];
    EXPECT_TRUE(got.encrypted);
    EXPECT_EQ(got.authUser, kSmtpUser);
    EXPECT_EQ(got.mailFrom, "sales@acme.test");
    // Envelope recipients come in the order to, cc, bcc, each in its own command.
    EXPECT_EQ(got.rcptTo, (std::vector<std::string>{"customer@client.test", "copy1@acme.test", "copy2@acme.test",
                                                    "hidden@acme.test"}));
    EXPECT_EQ(smtpHeader(got.data, "From"), "sales@acme.test");
    EXPECT_EQ(smtpHeader(got.data, "To"), "customer@client.test");
    EXPECT_EQ(smtpHeader(got.data, "Cc"), "copy1@acme.test, copy2@acme.test");
    EXPECT_EQ(smtpHeader(got.data, "Subject"), "Invoice FAC-12");
    // The blind copy is an envelope recipient only; this transport sets no Reply-To.
    EXPECT_EQ(got.data.find("hidden@acme.test"), std::string::npos);
    EXPECT_EQ(smtpHeader(got.data, "Bcc"), "");
    EXPECT_EQ(smtpHeader(got.data, "Reply-To"), "");
    EXPECT_EQ(smtpPartText(got.data, "Content-Type: text/plain"), m.body);
    EXPECT_NE(got.data.find("Content-Type: application/pdf; name=\"FAC-12.pdf\""), std::string::npos);
    EXPECT_NE(got.data.find("Content-Disposition: attachment; filename=\"FAC-12.pdf\""), std::string::npos);
    // Compared byte for byte, including the NUL bytes. The line with a single dot would end the
    // message early if it went out bare, and the dashes could pass for a part boundary.
    EXPECT_EQ(smtpPartText(got.data, "filename=\"FAC-12.pdf\""), pdfBytes);
    // An extension without a known type falls back to the general binary type.
    EXPECT_NE(got.data.find("Content-Type: application/octet-stream; name=\"notes.zzqx\""), std::string::npos);
    EXPECT_EQ(smtpPartText(got.data, "filename=\"notes.zzqx\""), "plain notes");
    // Nothing of the login crossed the wire unencrypted.
    const std::string clear = smtp.clearText();
    // The start of a STARTTLS session is readable, so the clear text may hold greetings, but the
    // login has to wait for encryption.
    EXPECT_EQ(clear.find("AUTH"), std::string::npos) << clear;
    EXPECT_EQ(clear.find(kSmtpPassword), std::string::npos);
    EXPECT_EQ(logText().find(kSmtpPassword), std::string::npos);
}

// Here the server expects TLS at once. Unlike with STARTTLS there is no readable opening, so the
// clear text must be empty altogether.
TEST_F(EmailSenderTest, AnAccountOfEncryptionSslSpeaksTlsFromTheFirstByte) {
    SmtpTestServer::Options implicit;
    implicit.implicitTls = true;
    SmtpTestServer smtp(ca, implicit);
    useAccount(smtp.port(), kSmtpPassword, "", "SSL");
    ASSERT_EQ(EmailSender().sendEmail(invoiceMessage()), "");
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_TRUE(smtp.messages()[0].encrypted);
    EXPECT_TRUE(smtp.clearText().empty());
}

// Each row breaks one thing. The answer must carry the common prefix and a reason, and no message
// may be accepted. The table also records how far the sending got, by whether the server saw a
// login.
TEST_F(EmailSenderTest, AFailingSendingIsAnErrorAndNeverLeaksThePassword) {
    struct Case {
        const char* name;
        SmtpTestServer::Options options;
        std::function<void(EmailMessage&)> change;
        std::string portText;  // the stored port text in place of the server's
        bool closedPort = false;
        bool trustTestCa = true;
        std::string says;  // a part of the answer after the common prefix
        // True where the fault shows only after the login, as with a refused recipient; false
        // where the client has to stop earlier.
        bool loginSent = true;
    };
    SmtpTestServer::Options plain;
    SmtpTestServer::Options refusingLogin;
    refusingLogin.refuseLogin = true;
    SmtpTestServer::Options refusingCopy;
    // One refused copy fails the whole message, even though the main recipient would be accepted.
    refusingCopy.refusedRecipients = {"copy1@acme.test"};
    SmtpTestServer::Options noTls;
    noTls.offerStartTls = false;
    noTls.authOnlyAfterTls = false;  // it would take the password in the clear
    const auto withCopy = [](EmailMessage& m) { m.cc = {"copy1@acme.test"}; };
    const auto none = [](EmailMessage&) {};
    // The no STARTTLS row as an example: the server offers no encryption but would accept a login,
    // so the client itself must stop. The answer then contains STARTTLS, the login count stays at
    // zero and no AUTH appears in the clear text.
    const std::vector<Case> cases = {
        {"refused login", refusingLogin, none, "", false, true, "", true},
        {"refused recipient", refusingCopy, withCopy, "", false, true, "", true},
        {"closed port", plain, none, "", true, true, "", false},
        {"no STARTTLS", noTls, none, "", false, true, "STARTTLS", false},
        {"certificate of an unknown CA", plain, none, "", false, false, "", false},
        {"port not a number", plain, none, "58x", false, true, "58x", false},
        {"missing attachment", plain,
         [](EmailMessage& m) { m.attachments = {std::string("/nonexistent/FAC-404.pdf")}; }, "", false, true,
         "FAC-404.pdf", false},
        {"no recipient", plain, [](EmailMessage& m) { m.to.clear(); }, "", false, true, "recipient", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per row, so messages and login attempts count from zero.
        SmtpTestServer smtp(ca, c.options);
        // For the closed port the account points elsewhere, while the row's server keeps running
        // and must stay unused.
        useAccount(c.closedPort ? SmtpTestServer::closedPort() : smtp.port(), kSmtpPassword, c.portText);
        // Set in every round, because the unknown CA row takes the trust away and the rows after
        // it need it back.
        EmailSender::setTrustedCaForTest(c.trustTestCa ? ca.certificatePem() : "");
        EmailMessage m = invoiceMessage();
        c.change(m);

        const std::string answer = EmailSender().sendEmail(m);
        EXPECT_EQ(answer.rfind("Error sending email via SMTP: ", 0), 0u) << answer;
        // The prefix alone would tell the user nothing, so some reason has to follow it.
        EXPECT_GT(answer.size(), std::string("Error sending email via SMTP: ").size());
        if (!c.says.empty()) EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
        EXPECT_EQ(answer.find(kSmtpPassword), std::string::npos);
        EXPECT_TRUE(smtp.messages().empty());
        EXPECT_EQ(smtp.loginAttempts() > 0, c.loginSent);
        EXPECT_EQ(smtp.clearText().find("AUTH"), std::string::npos);
    }
    // One look at the log covers all rows.
    EXPECT_EQ(logText().find(kSmtpPassword), std::string::npos);
}

// Texts and addresses are treated differently: a line break in a subject is turned into blanks and
// the mail goes out, while a malformed address stops the sending.
TEST_F(EmailSenderTest, LineBreaksInTextsNeverMakeHeaderLinesOrEnvelopeCommands) {
    SmtpTestServer smtp(ca);
    useAccount(smtp.port());
    EmailMessage m = invoiceMessage();
    // CR LF gives two blanks and a lone LF gives one, which is the spacing the Subject check
    // expects.
    m.subject = "Invoice FAC-12\r\nBcc: victim@evil.test\nX-Injected: yes";
    ASSERT_EQ(EmailSender().sendEmail(m), "");
    const auto received = smtp.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].rcptTo, std::vector<std::string>{"customer@client.test"});
    EXPECT_EQ(smtpHeader(received[0].data, "Bcc"), "");
    EXPECT_EQ(smtpHeader(received[0].data, "X-Injected"), "");
    EXPECT_EQ(smtpHeader(received[0].data, "Subject"), "Invoice FAC-12  Bcc: victim@evil.test X-Injected: yes");

    // An address with a line break (or any other delimiter) is refused before anything is sent.
    for (const std::string bad : {"customer@client.test\r\nRCPT TO:<victim@evil.test>", "a@b.test>, <victim@evil.test",
                                  "Name <a@b.test>", "no-at-sign", "two@@at.test"}) {
        SCOPED_TRACE(bad);
        // Puts each of the five bad addresses in the to, cc, bcc and from fields in turn, twenty
        // sendings in all, since each field ends up in the envelope.
        for (const auto& put : std::vector<std::function<void(EmailMessage&)>>{
                 [&](EmailMessage& x) { x.to = {bad}; }, [&](EmailMessage& x) { x.cc = {bad}; },
                 [&](EmailMessage& x) { x.bcc = {bad}; }, [&](EmailMessage& x) { x.from = bad; }}) {
            EmailMessage x = invoiceMessage();
            put(x);
            const std::string answer = EmailSender().sendEmail(x);
            EXPECT_EQ(answer.rfind("Error sending email via SMTP: ", 0), 0u) << answer;
        }
    }
    // The one message is the first sending; none of the twenty added another.
    EXPECT_EQ(smtp.messages().size(), 1u);
    // The first subject contains this word too, but it travelled inside TLS and does not appear
    // here.
    EXPECT_EQ(smtp.clearText().find("victim"), std::string::npos);
}

// Reads the encoded subject back word by word and checks the HTML body and an attachment name with
// an accent and a blank.
TEST_F(EmailSenderTest, TextsBeyondAsciiGoOutEncodedAndComeBackWhole) {
    SmtpTestServer smtp(ca);
    useAccount(smtp.port());
    EmailMessage m = invoiceMessage();
    // Long enough to be folded, with characters of two, three and four bytes.
    m.subject = "Facture n° FAC-12 – reçue à Liège, merci 😀 " + std::string(60, 'x');
    m.body = "Bonjour, voici la facture de l'été.";
    m.isHtml = true;
    m.attachments = {writeFile("Facture été.pdf", "%PDF")};
    ASSERT_EQ(EmailSender().sendEmail(m), "");
    const auto received = smtp.messages();
    ASSERT_EQ(received.size(), 1u);
    const std::string subject = smtpHeader(received[0].data, "Subject");
    std::string decoded;
    // A folded subject consists of several encoded words with blanks between them. Those blanks
    // belong to the folding and are not part of the text.
    for (const std::string& word : StringTools::split(subject, " ")) {
        ASSERT_EQ(word.rfind("=?UTF-8?B?", 0), 0u) << subject;
        // Ten characters of opening and the two closing ones surround the Base64 text: a word of
        // 40 characters holds 28 of it. Decoding each word by itself also requires that every word
        // is complete Base64.
        decoded += StringTools::decodeBase64(word.substr(10, word.size() - 12));
    }
    EXPECT_EQ(decoded, m.subject);
    EXPECT_EQ(smtpPartText(received[0].data, "Content-Type: text/html; charset=UTF-8"), m.body);
    // The extended filename form carries UTF-8 bytes as percent codes: the blank is %20 and é is
    // %C3%A9.
    EXPECT_NE(received[0].data.find("filename*=UTF-8''Facture%20%C3%A9t%C3%A9.pdf"), std::string::npos);
}

// The stored SMTP account is valid and its server is running, so a wrongly chosen route would
// leave traces there. Each row must instead get the answer of its own route.
TEST_F(EmailSenderTest, EveryOtherRouteAnswersForItselfAndNeverReachesTheSmtpServer) {
    SmtpTestServer smtp(ca);
    useAccount(smtp.port());
    // No REST server is set up here: the services' list cannot be read. No window installed a
    // mail program.
    const std::string noList = "Error loading Email provider:\n";
    struct Case {
        const char* folderKind;
        const char* sender;
        std::string answer;  // with a trailing "*" its beginning
    };
    // The service rows compare only the beginning, because the reason after the first line may
    // vary. The other rows name a fixed text and must match it exactly.
    const std::vector<Case> cases = {
        // No Google client is set up on this installation: no browser opens, nothing is sent.
        {"logistics", "1", GoogleSignIn::kNoClient},
        {"logistics", "3", noList + "*"},
        {"logistics", "4", noList + "*"},
        {"logistics", "0", EmailService::kNotOpened},
        {"logistics", "7", EmailService::kNotOpened},
        {"logistics", "", EmailService::kNotOpened},
        // Light folders send through the services only, whatever the setting says.
        {"local-only", "2", noList + "*"},
        {"peppol", "2", noList + "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folderKind) + " " + c.sender);
        // Kind and setting are both stored anew for each row, since together they choose the
        // route.
        setFolderKind(c.folderKind);
        ASSERT_EQ(SettingsEmail::saveSetting("email_setting_sender", DynValue(c.sender)), "");
        const std::string answer = EmailSender().sendEmail(invoiceMessage());
        // A trailing star is cut off and the rest compared as a beginning. This reads the last
        // character, so no row may have an empty answer.
        if (c.answer.back() == '*')
            EXPECT_EQ(answer.rfind(c.answer.substr(0, c.answer.size() - 1), 0), 0u) << answer;
        else
            EXPECT_EQ(answer, c.answer);
    }
    // Not even a greeting was exchanged, so no row connected to the server.
    EXPECT_TRUE(smtp.clearText().empty());
    // Nor is the Mailgun account.
    EXPECT_EQ(Mailgun::loadCredentials().error().rfind(noList, 0), 0u);
    // The receipt mail of the point of sale says it did not leave, and logs no address or subject.
    EXPECT_NE(EmailService::sendEmail("Ticket 7", {"ann@client.test"}, "Your receipt 7"), "");
    EXPECT_NE(logText().find("EmailService.sendEmail(1 recipient(s))"), std::string::npos);
    EXPECT_EQ(logText().find("ann@client.test"), std::string::npos);
    EXPECT_EQ(logText().find("Your receipt 7"), std::string::npos);
}

}  // namespace

}  // namespace neska::test

namespace neska::test {
namespace {

// The counter's receipt mail, as the program wires it: the stored account carries it from the
// service sender address, and a server that cannot be reached is an error, never a sent receipt.
TEST_F(EmailSenderTest, TheCountersReceiptGoesThroughTheStoredAccount) {
    SmtpTestServer smtp(ca);
    useAccount(smtp.port());
    ASSERT_EQ(SettingsEmail::saveSetting("email_setting_service_from", DynValue("till@acme.test")), "");
    // Taken once and used for both receipts, before and after the stored account changes.
    const TicketLDAO::Sender sender = TicketLDAO::sender();
    // The member is callable and could be empty; calling an empty one would throw.
    ASSERT_TRUE(sender.sendEmail);
    EXPECT_EQ(sender.sendEmail("Thank you for your visit", {"ann@client.test"}, "Your receipt"), "");
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(smtp.messages()[0].mailFrom, "till@acme.test");
    EXPECT_EQ(smtp.messages()[0].rcptTo, std::vector<std::string>{"ann@client.test"});
    EXPECT_NE(smtp.messages()[0].data.find("Your receipt"), std::string::npos);

    // The same sender must now fail, which shows that the account is read when sending and not
    // when the sender was obtained.
    useAccount(SmtpTestServer::closedPort());
    EXPECT_NE(sender.sendEmail("Thank you", {"bob@client.test"}, "Your receipt"), "");
    // The count is still that of the first receipt; the second reached no server.
    EXPECT_EQ(smtp.messages().size(), 1u);
}

}  // namespace
}  // namespace neska::test
