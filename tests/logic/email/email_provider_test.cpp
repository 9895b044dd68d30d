/*
 * Tests the path from the company's list of email services to the message each service receives.
 * EmailProvider loads the list from the server and keeps it for the current folder; Mailgun and
 * MailerSend take their credentials from it, and the send functions build and post the request.
 * The server counts how often the list was asked for, which shows whether the kept one was used.
 * Since that list is shared between calls, cases that change it call clear() first.
 */
#include "logic/email/email_provider.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/mail_services_fixture.h"
#include "logic/email/mailer_send.h"
#include "logic/email/mailgun.h"
#include "logic/services/login_service.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"

namespace neska::test {

namespace {

using ProviderListTest = MailServicesTest;

// Each answer of the server is loaded twice: once with load(), then with loadProvider(), and the
// request counter tells a kept list from a failed one.
TEST_F(ProviderListTest, TheListIsReadWithTheFolderHeadersAndChecked) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string error;  // "" for a list; with a trailing "*" its beginning
        // Compared for lists that load; the error cases leave it at 0.
        size_t entries = 0;
    };
    const std::string mg = services.mailgunEntry().dump();
    // A single object counts as a list of one. Positions in the messages start at 1, so a bad
    // second entry is "#2", and one bad entry refuses the whole list even though the first is
    // good. A status other than 200 puts the server's text into the message.
    const std::vector<Case> cases = {
        {"array", 200, "[" + mg + "," + services.mailerSendEntry().dump() + "]", "", 2},
        {"one object", 200, "  " + mg + "\n", "", 1},
        {"blank", 200, " \n ", "Email provider is not defined for your company or your reseller."},
        {"empty array", 200, "[]", "No Email provider defined for your company or your reseller."},
        {"entry 2 without provider", 200, "[" + mg + ", {\"token\": \"t\"}]",
         "The field 'provider' is empty in the 'Email provider' #2."},
        {"entry 2 with an empty provider", 200, "[" + mg + ", {\"provider\": \"\"}]",
         "The field 'provider' is empty in the 'Email provider' #2."},
        {"unknown service", 200, "[{\"provider\": \"PostHorn\", \"token\": \"t\"}]",
         "None of the Email providers (PostHorn) are supported.\nSupported providers are: Mailgun, MailerSend."},
        {"server error", 500, "Exception: down", "Error loading Email provider: status code 500\nException: down"},
        {"bad JSON", 200, "[{\"provider\": ", "Error loading Email provider:\n*"},
        {"neither list nor object", 200, "\"Mailgun\"", "Error loading Email provider:\n*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the list of the round before; otherwise load would not be tested from an empty
        // state.
        EmailProvider::clear();
        providers.answer(c.status, c.body);
        const int before = providers.asked();
        const Result<std::vector<EmailProviderEntry>> list = EmailProvider::load();
        EXPECT_EQ(providers.asked(), before + 1);
        EXPECT_EQ(list.ok(), c.error.empty()) << list.error();
        EXPECT_EQ(EmailProvider::isLoaded(), c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(list.value().size(), c.entries);
            EXPECT_EQ(EmailProvider::errorMessage(), "");
            EXPECT_TRUE(EmailProvider::hasProvider("Mailgun"));
            EXPECT_EQ(EmailProvider::getProperty("Mailgun", "token"), "key-mg-5e5e");
            // An unknown property and an unknown provider both give an empty text, not an error.
            EXPECT_EQ(EmailProvider::getProperty("Mailgun", "nothing"), "");
            EXPECT_EQ(EmailProvider::getProperty("PostHorn", "token"), "");
            // Kept: the next sending does not ask again.
            EXPECT_TRUE(EmailProvider::loadProvider());
            EXPECT_EQ(providers.asked(), before + 1);
            continue;
        }
        // The end of these messages is not fixed here, so only the beginning is compared: the star
        // is cut off and the rest must stand at position 0.
        if (c.error.back() == '*')
            EXPECT_EQ(list.error().rfind(c.error.substr(0, c.error.size() - 1), 0), 0u) << list.error();
        else
            EXPECT_EQ(list.error(), c.error);
        // The same text is returned, kept for later callers and written to the log.
        EXPECT_EQ(EmailProvider::errorMessage(), list.error());
        EXPECT_NE(logText().find(list.error()), std::string::npos);
        // A failed load is not kept: the next sending asks again.
        EXPECT_FALSE(EmailProvider::loadProvider());
        EXPECT_EQ(providers.asked(), before + 2);
    }
    // Every request named the folder; the guard answers 401 to any other.
    const auto recorded = rest.recorded();
    // An empty record would let the loop below pass without checking a single request.
    ASSERT_FALSE(recorded.empty());
    for (const auto& r : recorded) {
        EXPECT_EQ(r.query, "list=true");
        EXPECT_EQ(r.headers.find("dbToken")->second, kToken);
        EXPECT_EQ(r.headers.find("dbName")->second, "acme");
        EXPECT_EQ(r.headers.find("Accept")->second, "application/json");
    }
    EXPECT_EQ(logText().find("key-mg-5e5e"), std::string::npos);
}

// Follows one request counter through a cleared cache, a logout and a change of folder: each of
// them must lead to exactly one new request, from 1 up to 4.
TEST_F(ProviderListTest, TheListBelongsToTheFolderItWasReadFor) {
    ASSERT_TRUE(EmailProvider::loadProvider());
    EXPECT_EQ(providers.asked(), 1);
    // A login or a logout empties the caches: the list goes with them.
    CacheService::clear();
    EXPECT_FALSE(EmailProvider::isLoaded());
    ASSERT_TRUE(EmailProvider::loadProvider());
    EXPECT_EQ(providers.asked(), 2);
    // The program's own logout, then the same folder again.
    const CloudDbAccess same = *SessionService::apiParam().cloudDbAccess;
    LoginService::logout();
    SessionService::setCloudDbAccess(same);
    // The folder's local database is opened again after the logout, before the list is asked for.
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    EXPECT_FALSE(EmailProvider::isLoaded());
    ASSERT_TRUE(EmailProvider::loadProvider());
    EXPECT_EQ(providers.asked(), 3);

    // Another company's folder on the same server never sees it, even without a clear (a job of
    // the folder before stores its list late): it asks for its own.
    CloudDbAccess other = *SessionService::apiParam().cloudDbAccess;
    // Just the folder name and company code change; the server and token stay, so the list has to
    // be tied to the folder and not to the server alone.
    other.dbName = "beta";
    other.companyCode = "BETA";
    SessionService::setCloudDbAccess(other);
    EXPECT_FALSE(EmailProvider::isLoaded());
    // Read before anything is loaded for the new folder: the url of the earlier folder's list must
    // not show through.
    EXPECT_EQ(EmailProvider::getProperty("Mailgun", "url"), "");
    // The server checks the folder name of a request, so it has to expect "beta" before the next
    // load.
    rest.setExpectedAccess(kToken, "beta");
    setList(Json::array({Json{{"provider", "Mailgun"}, {"token", "key-beta"}, {"url", "http://127.0.0.1:1/v3/mg.beta.test"}}}));
    ASSERT_TRUE(EmailProvider::loadProvider());
    EXPECT_EQ(providers.asked(), 4);
    // Taken from the url just set, which shows that the new list is the one in use.
    EXPECT_EQ(Mailgun::getDomain(), "mg.beta.test");
}

TEST_F(ProviderListTest, EachServiceTakesItsCredentialsFromTheList) {
    struct Case {
        const char* name;
        Json list;
        std::string mailgunError;
        std::string mailerSendError;
    };
    // Takes the entry by value, so removing a key leaves the fixture's own entry whole.
    const auto without = [](Json entry, const char* key) {
        entry.erase(key);
        return entry;
    };
    const std::string mgEmpty = "The field '{0}' is empty in the 'Mailgun Email credentials (json)'.";
    const std::string msEmpty = "The field '{0}' is empty in the 'MailerSend Email credentials (json)'.";
    // Puts the field's name into the message, so "{0}" with "token" gives "The field 'token' is
    // empty in the ...".
    const auto field = [](std::string text, const char* key) { return StringTools::replaceAll(text, "{0}", key); };
    // The services are judged apart: a fault in one entry does not touch the other. A service with
    // no entry at all is reported as an empty 'provider', and a missing 'domain' matters to
    // MailerSend alone, as Mailgun finds its domain in the url.
    const std::vector<Case> cases = {
        {"both", Json::array({services.mailgunEntry(), services.mailerSendEntry()}), "", ""},
        {"Mailgun only", Json::array({services.mailgunEntry()}), "", field(msEmpty, "provider")},
        {"no token", Json::array({without(services.mailgunEntry(), "token"), without(services.mailerSendEntry(), "token")}),
         field(mgEmpty, "token"), field(msEmpty, "token")},
        {"no url", Json::array({without(services.mailgunEntry(), "url"), without(services.mailerSendEntry(), "url")}),
         field(mgEmpty, "url"), field(msEmpty, "url")},
        {"no domain", Json::array({services.mailgunEntry(), without(services.mailerSendEntry(), "domain")}), "",
         field(msEmpty, "domain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is kept once loaded, so without this the next case would be judged by the list
        // before it.
        EmailProvider::clear();
        setList(c.list);
        const Result<MailgunCredentials> mg = Mailgun::loadCredentials();
        EXPECT_EQ(mg.ok() ? std::string() : mg.error(), c.mailgunError);
        const Result<MailerSendCredentials> ms = MailerSend::loadCredentials();
        EXPECT_EQ(ms.ok() ? std::string() : ms.error(), c.mailerSendError);
        // The value is read only when loading worked; in the error cases there is none.
        if (mg.ok()) EXPECT_EQ(mg.value().url, services.mailgunUrl());
        if (ms.ok()) EXPECT_EQ(ms.value().domain, "acme.test");
    }
    // The list's failure is the services' failure.
    EmailProvider::clear();
    providers.answer(200, "");
    EXPECT_EQ(Mailgun::loadCredentials().error(), EmailProvider::kNotDefined);
    // getDomain has no way to report an error, so a list that fails to load gives an empty domain.
    EXPECT_EQ(Mailgun::getDomain(), "");
    // Sending loads the list itself and returns the list's message unchanged, so the user sees the
    // real cause.
    EXPECT_EQ(sendEmailWithMailgun(invoiceMessage()), EmailProvider::kNotDefined);
    EXPECT_EQ(sendEmailWithMailerSend(invoiceMessage()), EmailProvider::kNotDefined);

    // The sending domain is the URL's last component; a URL without "/" has none.
    for (const auto& [url, domain] : std::vector<std::pair<std::string, std::string>>{
             {"https://api.mailgun.net/v3/mg.acme.test", "mg.acme.test"}, {"mg.acme.test", ""}}) {
        EmailProvider::clear();
        setList(Json::array({Json{{"provider", "Mailgun"}, {"token", "k"}, {"url", url}}}));
        EXPECT_EQ(Mailgun::getDomain(), domain) << url;
    }
}

// Sends one message without files and one with, checks both forms of the request, and then the
// refusals.
TEST_F(ProviderListTest, MailgunGetsTheFieldsInOrderAndTheFilesWhole) {
    // The header is the same whether the key is stored with "api:" or without.
    EXPECT_EQ(Mailgun::authHeader("api:key-1"), Mailgun::authHeader("key-1"));
    // Basic authentication is the Base64 of user and password joined by a colon. The user "api" is
    // added when the key lacks it, and not a second time when the key has it.
    EXPECT_EQ(Mailgun::authHeader("key-1"), "Basic " + StringTools::encodeBase64("api:key-1"));
    setList(Json::array({services.mailgunEntry("api:key-mg-5e5e")}));

    EmailMessage m = invoiceMessage();
    m.to = {"customer@client.test", "second@client.test"};
    m.cc = {"copy@acme.test"};
    m.subject = "Facture n° 12 & co";
    // An empty text means the message was sent; anything else is the error.
    ASSERT_EQ(sendEmailWithMailgun(m), "");
    auto posts = services.mailgunPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/v3/mg.acme.test/messages");
    EXPECT_EQ(posts[0].authorization, "Basic " + StringTools::encodeBase64("api:key-mg-5e5e"));
    // Without files the fields travel as an ordinary form, which keeps their order, so it can be
    // compared directly.
    EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded");
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Several recipients are joined by a comma without a space into one "to" field, and the reply
    // address goes out under "h:Reply-To".
    EXPECT_EQ(posts[0].fields, (Fields{{"from", m.from},
                                       {"h:Reply-To", "office@acme.test"},
                                       {"to", "customer@client.test,second@client.test"},
                                       {"subject", m.subject},
                                       {"cc", "copy@acme.test"},
                                       {"text", m.body}}));

    // With files: a multipart upload, one "attachment" part per file, bytes unchanged.
    const std::string pdf = std::string("%PDF-1.4\r\n--\0\xff\x01\r\n\r\nend", 24);
    m.isHtml = true;
    m.body = "<p>Bonjour</p>";
    // Cleared fields must disappear from the request, not be sent empty: the list expected below
    // has neither "h:Reply-To" nor "cc".
    m.replyTo.clear();
    m.cc.clear();
    m.bcc = {"hidden@acme.test"};
    // The entries have different types: a path as text, a number and a path object. The number
    // names no file and is passed over, which leaves two files.
    m.attachments = {writeFile("FAC-12.pdf", pdf), DynValue(int64_t{7}), std::filesystem::path(writeFile("notes.txt", "n"))};
    ASSERT_EQ(sendEmailWithMailgun(m), "");
    posts = services.mailgunPosts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].contentType.rfind("multipart/form-data; boundary=", 0), 0u);
    Fields sorted = posts[1].fields;  // the stand-in's parser keeps them by name
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Fields{{"bcc", "hidden@acme.test"},
                              {"from", m.from},
                              {"html", m.body},
                              {"subject", m.subject},
                              {"to", "customer@client.test,second@client.test"}}));
    ASSERT_EQ(posts[1].files.size(), 2u);
    EXPECT_EQ(posts[1].files[0].name, "attachment");
    EXPECT_EQ(posts[1].files[0].fileName, "FAC-12.pdf");
    EXPECT_EQ(posts[1].files[0].contentType, "application/octet-stream");
    EXPECT_EQ(posts[1].files[0].bytes, pdf);
    EXPECT_EQ(posts[1].files[1].fileName, "notes.txt");
    EXPECT_EQ(posts[1].files[1].bytes, "n");
    // The parts in the order of the form, the files last (the stand-in's parser keeps no order).
    const HttpRequest request = Mailgun::request(must(prepareOutgoingEmail(m)), must(Mailgun::loadCredentials()));
    std::vector<std::string> names;
    // The search text is 8 characters long, so the name starts at at + 8 and runs to the next
    // quote. A part's "; filename=" does not match, because the semicolon and space must be
    // followed by "name".
    for (size_t at = request.body.find("; name=\""); at != std::string::npos; at = request.body.find("; name=\"", at + 1))
        names.push_back(request.body.substr(at + 8, request.body.find('"', at + 8) - at - 8));
    EXPECT_EQ(names, (std::vector<std::string>{"from", "to", "subject", "bcc", "html", "attachment", "attachment"}));

    // Anything but 200 is the service's refusal, its answer shown; the key never is.
    services.answerMailgun(401, "Forbidden");
    EXPECT_EQ(sendEmailWithMailgun(invoiceMessage()), "Mailgun API error: status 401\nForbidden");
    // 202 is a success for MailerSend but not for Mailgun, so each service has to judge the status
    // by its own rule.
    services.answerMailgun(202, "{}");
    EXPECT_EQ(sendEmailWithMailgun(invoiceMessage()), "Mailgun API error: status 202\n{}");
    EXPECT_EQ(logText().find("key-mg-5e5e"), std::string::npos);
}

// Compares the JSON that MailerSend receives, first with copies, a reply address and a file, then
// with none of them.
TEST_F(ProviderListTest, MailerSendGetsItsJsonInOrderWithTheFilesInBase64) {
    setList(Json::array({services.mailerSendEntry()}));
    EmailMessage m = invoiceMessage();
    m.cc = {"copy@acme.test"};
    m.bcc = {"hidden@acme.test"};
    // Line breaks have no place in a subject: the carriage return and the line feed each become a
    // space, hence the two spaces expected below. The quotes stay.
    m.subject = "Invoice\r\nFAC-12 \"final\"";
    // The line break, tab and backslash must come back unchanged after parsing, which shows that
    // they were escaped in the JSON.
    m.body = "Line 1\nLine 2\t\\ end";
    // The length is given because the bytes hold a zero; without it the string would end after
    // "%PDF".
    const std::string pdf = std::string("%PDF\0\xff", 6);
    m.attachments = {writeFile("FAC-12.pdf", pdf), DynValue(int64_t{7})};
    ASSERT_EQ(sendEmailWithMailerSend(m), "");
    const auto posts = services.mailerSendPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].authorization, "Bearer mlsn.5e5e");
    EXPECT_EQ(posts[0].contentType, "application/json");
    const Json body = Json::parse(posts[0].body);
    // Collects the keys as the parsed object lists them, to compare the order of the members.
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"from", "to", "cc", "bcc", "reply_to", "subject", "text", "attachments"}));
    EXPECT_EQ(body["from"], Json({{"email", m.from}}));
    // Recipients and copies are arrays even for one address, while the sender and the reply
    // address are single objects.
    EXPECT_EQ(body["to"], Json::array({Json{{"email", "customer@client.test"}}}));
    EXPECT_EQ(body["cc"], Json::array({Json{{"email", "copy@acme.test"}}}));
    EXPECT_EQ(body["bcc"], Json::array({Json{{"email", "hidden@acme.test"}}}));
    EXPECT_EQ(body["reply_to"], Json({{"email", "office@acme.test"}}));
    EXPECT_EQ(body["subject"], "Invoice  FAC-12 \"final\"");
    EXPECT_EQ(body["text"], m.body);
    // The number among the attachments is passed over here too, so one file remains.
    ASSERT_EQ(body["attachments"].size(), 1u);
    EXPECT_EQ(body["attachments"][0]["filename"], "FAC-12.pdf");
    const std::string content = body["attachments"][0]["content"].get<std::string>();
    // Decoded again rather than compared as Base64, so the check is on the file's bytes, the zero
    // and 0xff included.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(content)).toStdString(), pdf);
    // Gives the objects joined by a comma but without the brackets, so the caller has to add them.
    EXPECT_EQ(MailerSend::toCcBcc({"a@x.test", "b@x.test"}), "{\"email\": \"a@x.test\"},{\"email\": \"b@x.test\"}");

    // No copies, no files: those members are absent; an HTML body is "html".
    m.cc.clear();
    m.bcc.clear();
    m.replyTo.clear();
    m.attachments.clear();
    m.isHtml = true;
    ASSERT_EQ(sendEmailWithMailerSend(m), "");
    // The posts pile up over the case, so the latest is the one just sent.
    const Json plain = Json::parse(services.mailerSendPosts().back().body);
    keys.clear();
    for (auto it = plain.begin(); it != plain.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"from", "to", "subject", "html"}));

    // Only 202 is a success.
    for (const int status : {200, 422}) {
        services.answerMailerSend(status, "{\"message\": \"no\"}");
        EXPECT_EQ(sendEmailWithMailerSend(invoiceMessage()),
                  "MailerSend API error: status " + std::to_string(status) + "\n{\"message\": \"no\"}");
    }
    // Looked for after the refusals as well as the sendings, so the error messages are covered
    // too: the token must not have reached the log.
    EXPECT_EQ(logText().find("mlsn.5e5e"), std::string::npos);
}

}  // namespace

}  // namespace neska::test
