/*
 * Sends messages through EmailSender and EmailService and checks which route carries them, what
 * that route receives and what answer comes back. The sender setting and the folder kind choose
 * the route. Fake Mailgun and MailerSend servers count the posts, while the two recorders stand in
 * for the mail program and the browser. An empty answer means the message was handed over
 * completely; other text is an error or names what was left out. The recorders install
 * process-wide hooks, so each must live until the sendings it watches are over.
 */
#include "logic/email/email_sender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/google_sign_in.h"
#include "logic/email/mail_services_fixture.h"
#include "logic/email/mailer_send.h"
#include "logic/email/mailgun.h"
#include "logic/email/email_service.h"
#include "support/smtp_server.h"
#include "support/test_ca.h"

namespace neska::test {

namespace {

// The links the mail program was asked to open, answering as set.
class LinkRecorder {
public:
    // The opener captures this, so the recorder has to stay at its address while installed. The
    // value of opens is what the sending code is told: true for a program that took the link,
    // false for one that did not start.
    explicit LinkRecorder(bool opens = true) {
        EmailService::setLinkOpener([this, opens](const std::string& link) {
            std::lock_guard lock(mutex_);
            links_.push_back(link);
            return opens;
        });
    }
    // Takes the opener out again; otherwise a later sending would call into a destroyed recorder.
    ~LinkRecorder() { EmailService::setLinkOpener({}); }
    // Returns a copy made under the lock, so a caller can index it while further links arrive.
    std::vector<std::string> links() const {
        std::lock_guard lock(mutex_);
        return links_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> links_;
};

// The addresses the Google sign-in asked the browser to open; none opens.
class BrowserRecorder {
public:
    // Sets the openBrowser hook alone and answers false, so a sign-in that gets this far leaves
    // its address here and no real browser starts.
    BrowserRecorder() {
        SignInWindowHooks hooks;
        hooks.openBrowser = [this](const std::string& address) {
            std::lock_guard lock(mutex_);
            addresses_.push_back(address);
            return false;
        };
        GoogleSignIn::setWindowHooks(hooks);
    }
    // Empty hooks replace the one that points at this object.
    ~BrowserRecorder() { GoogleSignIn::setWindowHooks({}); }
    std::vector<std::string> addresses() const {
        std::lock_guard lock(mutex_);
        return addresses_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> addresses_;
};

using EmailRoutesTest = MailServicesTest;

// Each row sets up a folder kind, a sender setting, a service list and two HTTP statuses, then
// compares the number of posts per service and the failure lines. Setting 3 puts Mailgun first and
// 4 MailerSend, but only for the logistics kind; the local-only and peppol rows follow the list
// alone.
TEST_F(EmailRoutesTest, TheServicesAreTriedPreferredFirstThenByTheListEachOnce) {
    struct Case {
        const char* name;
        const char* kind;
        const char* sender;
        std::vector<const char*> list;  // "MG", "MS", "XX" (unknown)
        int mailgunStatus;
        int mailerSendStatus;
        size_t mailgunPosts;
        size_t mailerSendPosts;
        std::vector<std::string> answerLines;  // the beginnings of the answer's lines; none for success
    };
    // The answer's service lines are compared whole with these texts, so nothing may follow the
    // status.
    const std::string mgFail = "Mailgun API error: status 500";
    const std::string msFail = "MailerSend API error: status 500";
    // Second row as an example: setting 3 posts to Mailgun, which answers 500. The list then
    // offers MG, already tried and passed over, and MS, which answers 202. That makes one post
    // each and an empty answer, because a later success drops the earlier failure.
    const std::vector<Case> cases = {
        {"3: Mailgun takes it", "logistics", "3", {"MS", "MG"}, 200, 202, 1, 0, {}},
        {"3: Mailgun fails, not again, MailerSend takes it", "logistics", "3", {"MG", "MS"}, 500, 202, 1, 1, {}},
        {"3: both fail, each named once", "logistics", "3", {"MG", "MS"}, 500, 500, 1, 1, {mgFail, msFail}},
        {"3: Mailgun listed twice, posted once", "logistics", "3", {"MG", "MG"}, 500, 202, 1, 0, {mgFail}},
        {"3 without Mailgun: MailerSend from the list", "logistics", "3", {"MS"}, 200, 202, 0, 1, {}},
        {"4: MailerSend takes it", "logistics", "4", {"MG", "MS"}, 200, 202, 0, 1, {}},
        {"4: MailerSend fails, Mailgun takes it", "logistics", "4", {"MG", "MS"}, 200, 500, 1, 1, {}},
        {"4 with only Mailgun: skipped, Mailgun once", "logistics", "4", {"MG"}, 500, 202, 1, 0, {mgFail}},
        {"4: an unknown service is skipped", "logistics", "4", {"XX", "MS"}, 200, 500, 0, 1, {msFail}},
        {"local-only, setting 2: the list's order", "local-only", "2", {"MS", "MG"}, 200, 500, 1, 1, {}},
        {"local-only, setting 3: no preferred service", "local-only", "3", {"MS", "MG"}, 200, 202, 0, 1, {}},
        {"DBF-bridged, setting 4: the list's order", "peppol", "4", {"MG", "MS"}, 500, 500, 1, 1, {mgFail, msFail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New servers for each row, so the post counts start at zero.
        MailServiceServers fresh;
        Json list = Json::array();
        // Turns the short names into list entries that point at this row's servers. XX becomes an
        // entry with a provider name the sender has to pass over without an error line.
        for (const char* s : c.list)
            list.push_back(std::string(s) == "MG"   ? fresh.mailgunEntry()
                           : std::string(s) == "MS" ? fresh.mailerSendEntry()
                                                    : Json{{"provider", "PostHorn"}, {"token", "t"}});
        // Cleared before the row's own list is set, so that no earlier row's services take part.
        EmailProvider::clear();
        setList(list);
        setKind(c.kind);
        setSender(c.sender);
        fresh.answerMailgun(c.mailgunStatus, "{}");
        fresh.answerMailerSend(c.mailerSendStatus, "{}");

        const std::string answer = EmailSender().sendEmail(invoiceMessage());
        EXPECT_EQ(fresh.mailgunPosts().size(), c.mailgunPosts);
        EXPECT_EQ(fresh.mailerSendPosts().size(), c.mailerSendPosts);
        // Success is an empty answer and must give no lines at all, whatever split makes of an
        // empty text.
        const std::vector<std::string> lines = answer.empty() ? std::vector<std::string>() : StringTools::split(answer, "\n");
        // Keeps the lines that begin with a service's name, in their order, so the comparison also
        // checks which service was tried first. Other lines of the answer are not compared.
        std::vector<std::string> firsts;
        for (const std::string& line : lines)
            if (line.rfind("Mailgun", 0) == 0 || line.rfind("MailerSend", 0) == 0) firsts.push_back(line);
        EXPECT_EQ(firsts, c.answerLines) << answer;
    }
}

// Runs five routes against four faults, twenty sendings, and expects a refusal from each before
// anything leaves. The SMTP server, both services and both recorders are ready to receive, so
// their emptiness at the end shows that the check comes first.
TEST_F(EmailRoutesTest, ABadAddressOrAMissingFileStopsEveryRouteBeforeARequest) {
    TestCa ca;
    SmtpTestServer smtp(ca);
    // With the test CA trusted, the SMTP route could really deliver. Without it a failed handshake
    // would also leave the server empty and prove nothing about the address check.
    EmailSender::setTrustedCaForTest(ca.certificatePem());
    ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "127.0.0.1", std::to_string(smtp.port()), "", "shop@acme.test", "pw"), "");
    LinkRecorder program;
    // The Google account with a client and no stored token: a sign-in would open the browser.
    setSetting("google_oauth_client_id", DynValue("123456789012-client.apps.test"));
    // A stored token would let the Google route go on without a browser, and the empty browser
    // record would then say less.
    ASSERT_EQ(SettingsEmail::getGoogleAuth().accessToken, "");
    BrowserRecorder browser;
    // The prefix tells which route refused the message. Google shares the SMTP prefix, so these
    // two are told apart by the setting only.
    struct Route {
        const char* name;
        const char* sender;
        const char* prefix;
    };
    const std::vector<Route> routes = {
        {"Google", "1", "Error sending email via SMTP: "},
        {"SMTP", "2", "Error sending email via SMTP: "},
        {"Mailgun", "3", "Mailgun API error: "},
        {"MailerSend", "4", "MailerSend API error: "},
        {"mail program", "0", "The message was not handed to the mail program: "},
    };
    // Each fault changes one field of an otherwise valid message. The first three try to smuggle
    // in a second address or a display name; the last names a file that does not exist.
    const std::vector<std::pair<const char*, std::function<void(EmailMessage&)>>> faults = {
        {"line break in a recipient", [](EmailMessage& m) { m.to = {"customer@client.test\r\nRCPT TO:<victim@evil.test>"}; }},
        {"a second address in a copy", [](EmailMessage& m) { m.cc = {"a@b.test>, <victim@evil.test"}; }},
        {"display name in a blind copy", [](EmailMessage& m) { m.bcc = {"Name <victim@evil.test>"}; }},
        {"missing attachment", [](EmailMessage& m) { m.attachments = {std::string("/nonexistent/FAC-404.pdf")}; }},
    };
    for (const Route& route : routes) {
        setSender(route.sender);
        for (const auto& [fault, change] : faults) {
            SCOPED_TRACE(std::string(route.name) + ": " + fault);
            // Built anew for each fault, so that faults do not add up.
            EmailMessage m = invoiceMessage();
            change(m);
            const std::string answer = EmailSender().sendEmail(m);
            EXPECT_EQ(answer.rfind(route.prefix, 0), 0u) << answer;
            if (std::string(fault) == "missing attachment") EXPECT_NE(answer.find("FAC-404.pdf"), std::string::npos);
            // The other service is not tried with a message that cannot go.
            EXPECT_EQ(StringTools::split(answer, "\n").size(), 1u) << answer;
        }
    }
    // Checked once after the loops: a single leak from any of the twenty sendings shows here.
    EXPECT_TRUE(smtp.messages().empty());
    EXPECT_TRUE(services.mailgunPosts().empty());
    EXPECT_TRUE(services.mailerSendPosts().empty());
    EXPECT_TRUE(program.links().empty());
    EXPECT_TRUE(browser.addresses().empty());
    // The trusted CA is a static setting and would outlast this test.
    EmailSender::setTrustedCaForTest("");

    // A subject's line break is a blank on every route.
    EmailMessage m = invoiceMessage();
    // CR and LF each become one blank, hence the two blanks expected below. The text after them
    // stays in the subject and makes no Bcc.
    m.subject = "Invoice\r\nBcc: victim@evil.test";
    setSender("3");
    ASSERT_EQ(EmailSender().sendEmail(m), "");
    setSender("4");
    ASSERT_EQ(EmailSender().sendEmail(m), "");
    setSender("0");
    // The link was opened, yet the answer is not empty: a reply-to address has no place in the
    // link and is named as left out.
    ASSERT_EQ(EmailSender().sendEmail(m), TS::lArgs(EmailService::kLeftOut, {DynValue(TS::lArgs(EmailService::kReplyTo, {DynValue("office@acme.test")}))}));
    ASSERT_EQ(services.mailgunPosts().size(), 1u);
    // The position counts as well: the subject is the fourth form field here. In the service
    // message test below, which has no reply-to, it is the third.
    EXPECT_EQ(services.mailgunPosts()[0].fields[3], (std::pair<std::string, std::string>{"subject", "Invoice  Bcc: victim@evil.test"}));
    EXPECT_EQ(Json::parse(services.mailerSendPosts().at(0).body)["subject"], "Invoice  Bcc: victim@evil.test");
    ASSERT_EQ(program.links().size(), 1u);
    // The ampersand at the end shows that the subject's value stops there and the next parameter
    // begins.
    EXPECT_NE(program.links()[0].find("subject=Invoice%20%20Bcc%3A%20victim%40evil.test&"), std::string::npos);
}

// Checks the exact link, then the answers for messages that hold more than a link can carry.
TEST_F(EmailRoutesTest, TheMailProgramGetsTheFirstRecipientSubjectAndBodyEncoded) {
    LinkRecorder program;
    EmailMessage m;
    m.from = "shop@acme.test";
    m.to = {"anne-marie@client.test"};
    m.subject = "Facture été & co?";
    m.body = "Bonjour,\nvoici 100% de la facture.";
    // Encoding works on UTF-8 bytes, so é becomes %C3%A9. The text's own ampersand, question mark
    // and percent sign become %26, %3F and %25, or they would be read as parts of the link; the
    // line feed becomes %0A.
    const std::string link =
        "mailto:anne-marie%40client.test?subject=Facture%20%C3%A9t%C3%A9%20%26%20co%3F"
        "&body=Bonjour%2C%0Avoici%20100%25%20de%20la%20facture.";
    // An empty and an unknown setting fall back to the mail program just as 0 does.
    for (const char* sender : {"0", "", "7"}) {
        SCOPED_TRACE(sender);
        setSender(sender);
        EXPECT_EQ(EmailSender().sendEmail(m), "");
        EXPECT_EQ(program.links().back(), link);
    }
    EXPECT_EQ(program.links().size(), 3u);
    EXPECT_NE(logText().find("sendEmailMacOS"), std::string::npos);

    // What a link cannot carry is named, never taken for sent.
    EmailMessage full = m;
    full.to.push_back("bob@client.test");
    full.cc = {"copy@acme.test"};
    full.bcc = {"hidden@acme.test"};
    // The integer is no file path; the expected answer names only FAC-12.pdf and passes over it.
    full.attachments = {writeFile("FAC-12.pdf", "%PDF"), DynValue(int64_t{1})};
    const std::string answer = EmailSender().sendEmail(full);
    EXPECT_EQ(answer, "The mail program has only the first recipient, the subject and the body: the other recipients "
                      "(bob@client.test), the copies (copy@acme.test), the blind copies (hidden@acme.test), the "
                      "attachments (FAC-12.pdf) must be added there.");
    // The extra recipients, copies and files leave the link itself unchanged.
    EXPECT_EQ(program.links().back(), link);
    // With attachments as the only extra, the answer names just them: groups that are empty are
    // not mentioned.
    EmailMessage attached = m;
    attached.attachments = {writeFile("FAC-12.pdf", "%PDF")};
    EXPECT_EQ(EmailSender().sendEmail(attached),
              "The mail program has only the first recipient, the subject and the body: the attachments "
              "(FAC-12.pdf) must be added there.");
}

TEST_F(EmailRoutesTest, AProgramThatDoesNotOpenIsNotSuccess) {
    setSender("0");
    {
        // The inner scope ends the recorder's life before the second sending, which then finds no
        // opener.
        LinkRecorder refusing(false);
        EXPECT_EQ(EmailSender().sendEmail(invoiceMessage()), EmailService::kNotOpened);
        // The program is asked once; a refusal is not retried.
        EXPECT_EQ(refusing.links().size(), 1u);
    }
    // No window installed an opener.
    EXPECT_EQ(EmailSender().sendEmail(invoiceMessage()), EmailService::kNotOpened);
}

// EmailService::sendEmail takes body, recipients and subject, in that order, and fills in the
// stored service address as sender. The local-only kind with setting 2 sends it through the listed
// services.
TEST_F(EmailRoutesTest, TheServiceMessagesGoThroughTheRoute) {
    setKind("local-only");
    setSender("2");
    ASSERT_EQ(SettingsEmail::saveSetting("email_setting_service_from", DynValue("till@acme.test")), "");
    // The body is expected in the text field below, which holds only while service messages are
    // not HTML.
    EXPECT_FALSE(EmailService::isBodyHtml());
    EXPECT_EQ(EmailService::sendEmail("Thank you\nfor your visit", {"ann@client.test"}, "Your receipt 7"), "");
    ASSERT_EQ(services.mailgunPosts().size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The whole field list is compared, so an added reply-to or copy field would fail here too.
    EXPECT_EQ(services.mailgunPosts()[0].fields, (Fields{{"from", "till@acme.test"},
                                                          {"to", "ann@client.test"},
                                                          {"subject", "Your receipt 7"},
                                                          {"text", "Thank you\nfor your visit"}}));
    // A failure is the answer; the log keeps no address or subject.
    services.answerMailgun(500, "{}");
    // Both services have to fail, or the second would take the message and the answer would be
    // empty.
    services.answerMailerSend(500, "{}");
    EXPECT_NE(EmailService::sendEmail("Ticket 8", {"bob@client.test"}, "Your receipt 8"), "");
    // The log keeps the number of recipients in place of their addresses.
    EXPECT_NE(logText().find("EmailService.sendEmail(1 recipient(s))"), std::string::npos);
    EXPECT_EQ(logText().find("bob@client.test"), std::string::npos);
    EXPECT_EQ(logText().find("Your receipt 8"), std::string::npos);
    // Nor when the answer names them: the mail program's says whom it left out.
    setKind("logistics");
    setSender("0");
    LinkRecorder program;
    // The link takes carl, the first recipient; dora is left out and named in the answer, which is
    // therefore not empty although the program opened.
    EXPECT_NE(EmailService::sendEmail("Ticket 9", {"carl@client.test", "dora@client.test"}, "Your receipt 9"), "");
    ASSERT_EQ(program.links().size(), 1u);
    EXPECT_NE(logText().find("EmailService.sendEmail(2 recipient(s))"), std::string::npos);
    // It is dora's address that the answer contains, so hers would reach the log if the answer
    // were written there unchanged.
    EXPECT_EQ(logText().find("dora@client.test"), std::string::npos);
}

}  // namespace

}  // namespace neska::test
