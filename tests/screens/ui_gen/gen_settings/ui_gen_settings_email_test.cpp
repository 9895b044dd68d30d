#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QUrl>
#include <QUrlQuery>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/google_sign_in.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "logic/email/mail_services_fixture.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "settings_fixture.h"
#include "support/answer_of.h"
#include "support/local_http_server.h"
#include "support/recording_page_host.h"
#include "support/smtp_server.h"
#include "support/test_ca.h"

namespace neska {
namespace ui_gen_settings_email_test {

using test::RecordingPageHost;
using test::SettingsPageDriver;
using Json = nlohmann::ordered_json;

// These values are distinctive so that tests can search the log and the stored text for them. The
// token texts share the word "Secret", which the sign-in test looks for in the control values.
constexpr const char* kPassword = "Sm7p-Secret-Pa55";
constexpr const char* kStoredToken = "atk.Secret-stored";
constexpr const char* kStoredRefresh = "rtk.Secret-stored";
constexpr const char* kNewToken = "atk.Secret-new";
constexpr const char* kNewRefresh = "rtk.Secret-new";

// Without args this is a plain opening, as from a menu. Opening the same page object again matters
// too: the page keeps unsaved state between openings, and several tests check what a second
// opening keeps or drops.
GenControls openWith(GenListForm& page, RecordingPageHost& host, std::optional<GenArgs> args = std::nullopt) {
    GenRequest r;
    r.context = host.ref();
    r.args = std::move(args);
    return test::answerOf(page.genFormGetControls(r));
}

// A missing control or a value that is not text gives a marker naming the field, never an empty
// string, so an expectation of "" cannot pass because the control is absent.
std::string valueOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : "<none " + fieldName + ">";
}

std::string labelOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c ? c->label : "<none " + fieldName + ">";
}

// The field names of the panel (every name holding "email_settings"), in order.
std::vector<std::string> panelOf(const GenControls& controls) {
    std::vector<std::string> names;
    // The plural is what separates the panel from the shared controls: "email_settings_email_save"
    // matches, while "email_setting_type" and "email_setting_sender" do not and stay out of the
    // list.
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName.find("email_settings") != std::string::npos) names.push_back(c->fieldName);
    return names;
}

// The default is an empty text, so "" here means either that the key was not stored or that it was
// stored empty. Keys are case-sensitive in these tests: upper case is the shared value, lower case
// the one of this device.
std::string storedText(const std::string& key) {
    const DynValue v = test::FolderTest::settingOf(key, DynValue(""));
    return v.isString() ? v.asString() : "<not text>";
}

// Google's token and user-information services over HTTPS on 127.0.0.1, answering as set.
class GoogleServices {
public:
    // Both routes are registered before the server starts, so a request cannot arrive before its
    // handler exists. The certificate comes from a CA made for this object, and the CA is written
    // to a file because the sign-in configuration takes a path.
    explicit GoogleServices(const std::string& folder)
        : cert_(ca_.issueServer()),
          server_(std::make_unique<httplib::SSLServer>(cert_.certificate.get(), cert_.key.get()), true),
          caFile_((std::filesystem::path(folder) / "google-ca.pem").string()) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a client reads it.
        std::ofstream(caFile_, std::ios::binary) << ca_.certificatePem();
        server_.post("/token", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(Json{{"access_token", accessToken}, {"refresh_token", kNewRefresh}, {"expires_in", 3599}}
                                .dump(),
                            "application/json");
        });
        server_.get("/userinfo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Json{{"email", "owner@acme.test"}}.dump(), "application/json");
        });
        server_.start();
    }
    // The token handler uses accessToken and mutex_ through this. The server must stop before the
    // members go, as mutex_ is declared after server_ and would be destroyed first.
    ~GoogleServices() { server_.stop(); }

    // The base URL has to end with a slash, since "token" is appended to it and must reach the
    // route "/token". The authUrl is never fetched: Browser reads its query and calls the redirect
    // address directly.
    GoogleApiConfig addresses() const {
        GoogleApiConfig c;
        c.authUrl = "https://accounts.example.test/auth";
        c.tokenUrl = server_.baseUrl() + "token";
        c.userInfoUrl = server_.baseUrl() + "userinfo";
        c.caCertPath = caFile_;
        c.connectTimeoutMs = 5'000;
        c.requestTimeoutMs = 10'000;
        return c;
    }

    // Read at each token request, so a test can change the answer between two sign-ins.
    std::string accessToken = kNewToken;

private:
    // Members are initialised in this order whatever the constructor lists: the CA issues the
    // certificate, and the server is built from that certificate and its key. Moving one of them
    // would use an object not yet made.
    test::TestCa ca_;
    test::TestCa::Issued cert_;
    test::LocalHttpServer server_;
    std::string caFile_;
    std::mutex mutex_;
};

// The system browser: answers the sign-in's listener from a thread, granting or refusing.
class Browser {
public:
    // Destroying a std::thread that is still joinable ends the program, so the last answer is
    // waited for here.
    ~Browser() { join(); }
    // The returned hook captures this, so the Browser must outlive its use. EmailConnectTest
    // clears the hooks in TearDown, before its members are destroyed.
    SignInWindowHooks hooks(bool grant) {
        SignInWindowHooks h;
        // The sign-in passes the full authorisation address. Its redirect_uri tells where the
        // listener waits, and its state must be sent back unchanged for the answer to be matched
        // to this sign-in.
        h.openBrowser = [this, grant](const std::string& address) {
            const QUrlQuery q(QUrl(QString::fromStdString(address)));
            const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            const std::string state = q.queryItemValue("state", QUrl::FullyDecoded).toStdString();
            // Assigning to a joinable std::thread ends the program, so an earlier answer is
            // finished before the next thread starts.
            join();
            // The request runs on its own thread so that the hook can return and the sign-in can
            // go on to serve its listener. The values are captured by copy because the locals of
            // the hook are gone by then.
            thread_ = std::thread([redirect, state, grant] {
                httplib::Client client(redirect.host().toStdString(), redirect.port());
                client.set_connection_timeout(5);
                // With state "abc", a grant asks for "/auth?state=abc&code=c0de" and a refusal for
                // "/auth?state=abc&error=access_denied".
                client.Get("/auth?state=" + state + (grant ? "&code=c0de" : "&error=access_denied"));
            });
            return true;
        };
        h.bringToFront = [] {};
        return h;
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// A cloud folder whose server names both mail services, with an SMTP server beside it.
class EmailPagesTest : public test::MailServicesTest, public SettingsPageDriver {
protected:
    void SetUp() override {
        test::MailServicesTest::SetUp();
        // The settings table made while the folder was local, as in a folder already imported.
        setKind("local-only");
        // Asking for the table is what creates it, so this has to happen between the two setKind
        // calls; the folder gets its cloud kind only afterwards.
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
        setKind("logistics");
        // The SMTP server shows a certificate issued by the test's own CA, which the sender has to
        // trust for the TLS connection to succeed.
        EmailSender::setTrustedCaForTest(ca.certificatePem());
    }
    // The trusted CA is static state of EmailSender and would reach the next test if it were not
    // cleared.
    void TearDown() override {
        EmailSender::setTrustedCaForTest("");
        test::MailServicesTest::TearDown();
    }
    // The control's action on the page of the test.
    std::string press(const GenControls& c, const std::string& fieldName) {
        // A missing control or one without an action gives a readable text, so the comparison in
        // the test fails with the field name instead of a crash.
        const GenControlPtr control = Field::getControl(c, fieldName);
        if (!control || !control->validate) return "no action on " + fieldName;
        return test::answerOf(control->validate(c, host.ref()));
    }
    // Stores a complete SMTP configuration for the local server and selects kind "2". An ASSERT
    // leaves just this helper when it fails; the calling test goes on.
    void useSmtp() {
        ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "127.0.0.1", std::to_string(smtp.port()), "tls", "shop@acme.test",
                                          "Sm7p-Pa55"),
                  "");
        setSender("2");
    }

    // The CA is declared before the server that is built from it, and so is also destroyed after
    // it.
    test::TestCa ca;
    test::SmtpTestServer smtp{ca};
    RecordingPageHost host;
};

// --- The e-mail sending settings ---

TEST_F(EmailPagesTest, AFreshFolderShowsSharedSettingsAndTheSmtpPanel) {
    auto page = std::make_shared<UiGenSettingsEmail>();
    EXPECT_EQ(title(*page), TS::l("563^Settings / Email"));
    const GenControls c = openWith(*page, host);
    EXPECT_EQ(valueOf(c, "email_setting_type"), "shared");
    EXPECT_EQ(valueOf(c, "email_setting_sender"), "2");
    // The page object itself must report the kind as well as the control, although no sender has
    // been stored yet.
    EXPECT_EQ(page->senderKind(), "2");
    EXPECT_EQ(panelOf(c), (std::vector<std::string>{
                              "email_settings_email_title", "email_settings_email_smtp_driver",
                              "email_settings_email_smtp_host", "email_settings_email_smtp_port",
                              "email_settings_email_smtp_encryption", "email_settings_email_smtp_user",
                              "email_settings_email_smtp_password", "email_settings_email_save"}));
    // Driver and port have defaults that appear before anything is stored; the four fields checked
    // next start empty.
    EXPECT_EQ(valueOf(c, "email_settings_email_smtp_driver"), "smtp");
    EXPECT_EQ(valueOf(c, "email_settings_email_smtp_port"), "587");
    for (const char* f : {"email_settings_email_smtp_host", "email_settings_email_smtp_encryption",
                          "email_settings_email_smtp_user", "email_settings_email_smtp_password"})
        EXPECT_EQ(valueOf(c, f), "") << f;
    // Required fields, a whole-number port, a masked password that is not required.
    for (const char* f : {"email_settings_email_smtp_driver", "email_settings_email_smtp_host",
                          "email_settings_email_smtp_port", "email_settings_email_smtp_encryption",
                          "email_settings_email_smtp_user"})
        EXPECT_TRUE(Field::getControl(c, f)->isNotEmpty) << f;
    // The port is held as text in its control, as "587" above shows, so this flag is what limits
    // it to whole numbers.
    EXPECT_TRUE(Field::getControl(c, "email_settings_email_smtp_port")->isInt);
    // The password may stay empty on saving, unlike the other SMTP fields, and is hidden while
    // typed.
    const GenControlPtr password = Field::getControl(c, "email_settings_email_smtp_password");
    EXPECT_TRUE(password->obscureText);
    EXPECT_FALSE(password->isNotEmpty);
    // The page says that the location never covers the password or the tokens.
    const std::string note = labelOf(c, "email_setting_type_note");
    EXPECT_NE(note.find("password"), std::string::npos);
    EXPECT_NE(note.find("tokens"), std::string::npos);
}

// Starts from shared values, moves the page to "device" and saves. The new values must land under
// lower-case keys while the upper-case ones keep what they held, so other users of the folder see
// no change.
TEST_F(EmailPagesTest, TheDeviceLocationWritesLowerCaseKeysAndLeavesTheSharedOnes) {
    setSetting("EMAIL_SETTINGS_EMAIL_SMTP_HOST", DynValue("shared.acme.test"));
    setSetting("EMAIL_SETTING_SENDER", DynValue("2"));
    auto page = std::make_shared<UiGenSettingsEmail>();
    GenControls c = openWith(*page, host);
    // With no location chosen yet the page shows the shared host, which makes the later
    // "mail.device.test" clearly a device value.
    EXPECT_EQ(valueOf(c, "email_settings_email_smtp_host"), "shared.acme.test");
    Field::setControlValue(c, GenValue(std::string("device")), "email_setting_type");
    Field::setControlValue(c, GenValue(std::string("mail.device.test")), "email_settings_email_smtp_host");
    Field::setControlValue(c, GenValue(std::string("465")), "email_settings_email_smtp_port");
    Field::setControlValue(c, GenValue(std::string(kPassword)), "email_settings_email_smtp_password");
    ASSERT_EQ(save(*page, c), 1) << page->lastError;

    EXPECT_EQ(storedText("email_setting_type"), "device");
    // The sender was not edited, yet it is written for the device too, because saving stores the
    // page's location and sender along with the panel.
    EXPECT_EQ(storedText("email_setting_sender"), "2");
    EXPECT_EQ(storedText("email_settings_email_smtp_host"), "mail.device.test");
    EXPECT_EQ(storedText("email_settings_email_smtp_port"), "465");
    EXPECT_EQ(storedText("EMAIL_SETTINGS_EMAIL_SMTP_HOST"), "shared.acme.test");
    // The port had no shared value, and saving for the device must not create one.
    EXPECT_EQ(storedText("EMAIL_SETTINGS_EMAIL_SMTP_PORT"), "");
    // The password is stored encrypted, never as typed, and nowhere shared.
    EXPECT_EQ(storedText("email_settings_email_smtp_password").find(kPassword), std::string::npos);
    EXPECT_EQ(storedText("EMAIL_SETTINGS_EMAIL_SMTP_PASSWORD"), "");
    // Reading through SettingsEmail decrypts the password, so the stored form differs from the
    // typed text but no information is lost.
    EXPECT_EQ(SettingsEmail::getSmtp().password, kPassword);

    // A new opening reads the store again and must now prefer the device values over the shared
    // host that still exists.
    const GenControls again = openWith(*page, host);
    EXPECT_EQ(valueOf(again, "email_setting_type"), "device");
    EXPECT_EQ(valueOf(again, "email_settings_email_smtp_host"), "mail.device.test");
    EXPECT_EQ(logText().find(kPassword), std::string::npos);
}

// Picking another kind asks for a rebuild, which the test performs by opening the same page object
// again. The unsaved choices must survive that one opening and then be forgotten.
TEST_F(EmailPagesTest, PickingAKindReplacesOnlyThePanelAndStoresNothing) {
    struct Case {
        const char* kind;
        std::vector<std::string> panel;
        const char* heading;
    };
    // Kind "2" is not listed because it is what an unsaved folder shows, so choosing it would be
    // no change.
    const std::vector<Case> cases = {
        {"0", {"email_settings_email_is_html", "email_settings_email_save"}, ""},
        {"1", {"email_settings_gmail_email", "email_settings_gmail_button", "email_settings_test_button"}, ""},
        {"3", {"email_settings_mailgun_title", "email_settings_mailgun_save", "email_settings_test_button"}, "Mailgun Settings"},
        {"4", {"email_settings_mailgun_title", "email_settings_mailgun_save", "email_settings_test_button"},
         "MailerSend Settings"},
    };
    auto page = std::make_shared<UiGenSettingsEmail>();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        GenControls c = openWith(*page, host);
        // The same kind again changes nothing.
        EXPECT_EQ(change(c, "email_setting_sender"), "");
        // The location is changed as well, to show that a rebuild carries it along with the
        // sender.
        Field::setControlValue(c, GenValue(std::string("device")), "email_setting_type");
        Field::setControlValue(c, GenValue(std::string(k.kind)), "email_setting_sender");
        EXPECT_EQ(change(c, "email_setting_sender"), UiGenSettingsEmail::kRebuild);
        const GenControls rebuilt = openWith(*page, host);
        EXPECT_EQ(valueOf(rebuilt, "email_setting_sender"), k.kind);
        EXPECT_EQ(valueOf(rebuilt, "email_setting_type"), "device");
        EXPECT_EQ(panelOf(rebuilt), k.panel);
        // Kinds "3" and "4" have the same field names, so the heading is what tells their panels
        // apart. An empty heading means the panel has none to check.
        if (*k.heading) EXPECT_EQ(labelOf(rebuilt, "email_settings_mailgun_title"), k.heading);
        // Nothing stored: the next plain opening shows the stored SMTP page again.
        EXPECT_EQ(storedText("email_setting_type"), "");
        // The picks are used up by the rebuild: a further opening shows "2" again, not the kind of
        // this case.
        EXPECT_EQ(valueOf(openWith(*page, host), "email_setting_sender"), "2");
    }
}

// A stored kind the page does not know is kept as it is, not replaced by a default. With no panel
// to save, the page still writes location and sender, and no SMTP key appears.
TEST_F(EmailPagesTest, AnUnknownSenderHasNoPanelAndSavesTheTwoChoicesOnly) {
    setSender("7");
    auto page = std::make_shared<UiGenSettingsEmail>();
    const GenControls c = openWith(*page, host);
    EXPECT_EQ(valueOf(c, "email_setting_sender"), "7");
    EXPECT_TRUE(panelOf(c).empty());
    ASSERT_EQ(save(*page, c), 1) << page->lastError;
    // The location key is lower case even when its value is "shared"; the sender then goes to the
    // upper-case key.
    EXPECT_EQ(storedText("email_setting_type"), "shared");
    EXPECT_EQ(storedText("EMAIL_SETTING_SENDER"), "7");
    EXPECT_EQ(storedText("EMAIL_SETTINGS_EMAIL_SMTP_DRIVER"), "");
}

// Covers both ways of saving the switch: the page's save, and the Save button of the panel.
TEST_F(EmailPagesTest, TheHtmlSwitchStartsFromTheStoreAndIsSaved) {
    setSender("0");
    auto page = std::make_shared<UiGenSettingsEmail>();
    EXPECT_TRUE(Field::booleanGet(openWith(*page, host), "email_settings_email_is_html"));  // the group's default
    setSetting("email_is_html", DynValue(false), true);
    GenControls c = openWith(*page, host);
    EXPECT_FALSE(Field::booleanGet(c, "email_settings_email_is_html"));
    // Saving the page unchanged keeps what was stored.
    ASSERT_EQ(save(*page, c), 1) << page->lastError;
    EXPECT_EQ(Settings::get("email_is_html"), DynValue(false));
    Field::setControlValue(c, GenValue(true), "email_settings_email_is_html");
    // An empty answer from a button means it succeeded and has no text to show.
    EXPECT_EQ(change(c, "email_settings_email_save"), "");
    EXPECT_EQ(Settings::get("email_is_html"), DynValue(true));
}

// The host key is refused after the location and sender have been written, so this shows that the
// whole save is undone and that the error reaches the user by both ways of saving.
TEST_F(EmailPagesTest, AFailedStoreAnswersZeroWithItsTextAndKeepsNothing) {
    auto page = std::make_shared<UiGenSettingsEmail>();
    GenControls c = openWith(*page, host);
    Field::setControlValue(c, GenValue(std::string("mail.acme.test")), "email_settings_email_smtp_host");
    // From here on a write to this key fails with a text holding "refused here".
    refuse("EMAIL_SETTINGS_EMAIL_SMTP_HOST");
    EXPECT_EQ(save(*page, c), 0);
    EXPECT_NE(page->lastError.find("refused here"), std::string::npos) << page->lastError;
    // One transaction: the location and the sender written before were not kept either.
    EXPECT_EQ(storedText("email_setting_type"), "");
    EXPECT_EQ(storedText("EMAIL_SETTING_SENDER"), "");
    // The panel's own Save shows the same text.
    EXPECT_NE(change(c, "email_settings_email_save").find("refused here"), std::string::npos);
}

// Prepares a folder that already has a Google account connected, so each test can tell whether a
// sign-in kept or replaced it.
class EmailConnectTest : public EmailPagesTest {
protected:
    void SetUp() override {
        EmailPagesTest::SetUp();
        setSetting("google_oauth_client_id", DynValue("1234-client.apps.test"));
        setSetting("google_oauth_client_secret", DynValue("cls-Secret-7"));
        // The sign-in takes its addresses and CA file from here, so the token and user requests go
        // to the local server. They must be set before a test presses the connect button.
        GoogleSignIn::setAddressesForTest(google.addresses());
        // Bounds the wait for the browser to ten seconds, so a sign-in that gets no answer fails
        // instead of blocking the run.
        GoogleSignIn::setTimeLimitForTest(std::chrono::milliseconds(10'000));
        ASSERT_EQ(SettingsEmail::saveGoogleAuth(kStoredToken, "shop@acme.test", kStoredRefresh), "");
        setSender("1");
    }
    void TearDown() override {
        // The browser thread may still be finishing its request, so it is joined before the hooks
        // and addresses are reset.
        browser.join();
        GoogleSignIn::setWindowHooks({});
        GoogleSignIn::setAddressesForTest(std::nullopt);
        GoogleSignIn::setTimeLimitForTest(std::nullopt);
        EmailPagesTest::TearDown();
    }
    // The result tells the caller to refresh; the new labels are already in the controls of c,
    // which are shared by pointer.
    std::string connect(const GenControls& c) {
        const GenControlPtr button = Field::getControl(c, "email_settings_gmail_button");
        return test::answerOf(button->validate(c, host.ref()));
    }

    // Declared before google, whose constructor writes the CA file into this folder. The folder is
    // therefore removed after the server has stopped.
    test::TempDir caDir;
    GoogleServices google{caDir.str()};
    Browser browser;
};

// Signs in twice. The first account is abandoned by opening the page again and must leave the
// store untouched; the second is saved and must replace the token, the refresh token and the
// address together.
TEST_F(EmailConnectTest, ANewAccountIsTakenOnlyBySave) {
    auto page = std::make_shared<UiGenSettingsEmail>();
    GenControls c = openWith(*page, host);
    EXPECT_EQ(valueOf(c, "email_settings_gmail_email"), "shop@acme.test");
    // No control holds a token.
    for (const GenControlPtr& control : c) {
        // Controls without a text value count as clean by giving npos directly, since calling get
        // on another type would not fit.
        EXPECT_EQ(control->value.is<std::string>() ? control->value.get<std::string>().find("Secret") : std::string::npos,
                  std::string::npos)
            << control->fieldName;
    }
    GoogleSignIn::setWindowHooks(browser.hooks(true));
    EXPECT_EQ(connect(c), UiGenSettingsEmail::kUpdateControls);
    // The sign-in has to run as a background job of the host, and as exactly one.
    EXPECT_EQ(host.backgroundJobs, 1);
    EXPECT_EQ(labelOf(c, "email_settings_gmail_email"),
              TS::lArgs("572^Your Google account {0} is connected", {DynValue("owner@acme.test")}));
    EXPECT_TRUE(page->hasPendingGoogleAccount());
    EXPECT_EQ(SettingsEmail::getGoogleAuth().accessToken, kStoredToken);  // not before Save

    // A page left without saving drops them.
    GenControls left = openWith(*page, host);
    EXPECT_FALSE(page->hasPendingGoogleAccount());
    // Saving after the pending account was dropped succeeds and writes the old account's state,
    // not the abandoned one.
    ASSERT_EQ(save(*page, left), 1) << page->lastError;
    EXPECT_EQ(SettingsEmail::getGoogleAuth().accessToken, kStoredToken);
    EXPECT_EQ(SettingsEmail::getGoogleAuth().email, "shop@acme.test");

    // Waits for the first browser answer to end before a second sign-in begins.
    browser.join();
    c = openWith(*page, host);
    EXPECT_EQ(connect(c), UiGenSettingsEmail::kUpdateControls);
    ASSERT_EQ(save(*page, c), 1) << page->lastError;
    const GoogleAuth saved = SettingsEmail::getGoogleAuth();
    EXPECT_EQ(saved.accessToken, kNewToken);
    EXPECT_EQ(saved.refreshToken, kNewRefresh);
    EXPECT_EQ(saved.email, "owner@acme.test");
    for (const char* secret : {kNewToken, kNewRefresh, kStoredToken, kStoredRefresh})
        EXPECT_EQ(logText().find(secret), std::string::npos) << secret;
}

// Neither failure may leave a pending account behind: the button shows the reason, and a save
// afterwards still keeps the stored token and address.
TEST_F(EmailConnectTest, ARefusedOrUnauthorisedSignInKeepsTheStoredAccount) {
    struct Case {
        const char* name;
        bool grant;
        const char* tokenAnswered;
    };
    // The first case fails at the redirect with error=access_denied. The second gets a code and a
    // normal HTTP answer, but the token text "un-authorized" has to be treated as a refusal.
    const Case cases[] = {{"refused in the browser", false, kNewToken}, {"answered un-authorized", true, "un-authorized"}};
    const std::string notAuthorised =
        TS::lArgs("573^Connect Google Account {0}", {DynValue(TS::l("574^ - Not Authorized Google Account"))});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        browser.join();
        // Changed after the join, when the previous case's browser has finished.
        google.accessToken = k.tokenAnswered;
        GoogleSignIn::setWindowHooks(browser.hooks(k.grant));
        auto page = std::make_shared<UiGenSettingsEmail>();
        GenControls c = openWith(*page, host);
        EXPECT_EQ(connect(c), UiGenSettingsEmail::kUpdateControls);
        EXPECT_EQ(labelOf(c, "email_settings_gmail_button"), notAuthorised);
        EXPECT_EQ(valueOf(c, "email_settings_gmail_email"), "shop@acme.test");
        EXPECT_FALSE(page->hasPendingGoogleAccount());
        ASSERT_EQ(save(*page, c), 1) << page->lastError;
        EXPECT_EQ(SettingsEmail::getGoogleAuth().accessToken, kStoredToken);
        EXPECT_EQ(SettingsEmail::getGoogleAuth().email, "shop@acme.test");
    }
}

// The test page sends with the stored settings, so the button must save first; otherwise the mail
// would go by the old configuration.
TEST_F(EmailPagesTest, TestEmailSavesThenOpensTheTestPage) {
    setSender("3");
    auto page = std::make_shared<UiGenSettingsEmail>();
    GenControls c = openWith(*page, host);
    Field::setControlValue(c, GenValue(std::string("device")), "email_setting_type");
    const GenControlPtr test = Field::getControl(c, "email_settings_test_button");
    ASSERT_TRUE(test);
    EXPECT_EQ(test::answerOf(test->validate(c, host.ref())), "");
    EXPECT_EQ(storedText("email_setting_type"), "device");
    // The location was switched to "device" before the press, so the sender is expected under the
    // lower-case key.
    EXPECT_EQ(storedText("email_setting_sender"), "3");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes[0].name, "/gen_form");
    // get_if gives null when the pushed arguments are of another type, which the next check
    // reports before form is used.
    const auto* form = std::get_if<GenFormArguments>(&host.pushes[0].arguments);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->tableName, GenListForms::settingsEmailTest);
    EXPECT_EQ(form->title, TS::l("596^Settings / Email / Test"));
    EXPECT_EQ(form->objectId, 0);
    // No arguments are passed on, so the editor works out the sender from the stored kind.
    EXPECT_FALSE(form->getArgs.has_value());
}

// --- The mail editor ---

TEST_F(EmailPagesTest, TheSenderFollowsTheKindWithoutArguments) {
    struct Case {
        const char* kind;
        bool googleAccount;
        const char* from;
        bool readOnly;
    };
    const Case cases[] = {
        {"1", true, "shop@acme.test", true}, {"1", false, "", true}, {"3", false, "invoice@mg.acme.test", false},
        {"2", false, "", false},             {"4", false, "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + (k.googleAccount ? " with account" : ""));
        // Saving empty texts removes the account left by the previous case, as the loop shares one
        // store.
        ASSERT_EQ(SettingsEmail::saveGoogleAuth(k.googleAccount ? kStoredToken : "",
                                                k.googleAccount ? "shop@acme.test" : "", ""),
                  "");
        setSender(k.kind);
        auto page = std::make_shared<UiGenSettingsEmailTest>();
        const GenControls c = openWith(*page, host);
        EXPECT_EQ(valueOf(c, "emailFrom"), k.from);
        EXPECT_EQ(Field::getControl(c, "emailFrom")->isReadOnly, k.readOnly);
        for (const char* f : {"emailTo", "emailReplyTo", "emailCC", "emailBCC", "subject", "body"})
            EXPECT_EQ(valueOf(c, f), "") << f;
        EXPECT_EQ(labelOf(c, "attachmentsText"), "No attachments");
    }
}

// A null sender must open as an empty field, and an argument that is not given, such as
// emailReplyTo, likewise. The lock on the sender comes from isFromReadOnly here, not from the
// kind.
TEST_F(EmailPagesTest, ArgumentsFillTheMailANullSenderGivingEmpty) {
    auto page = std::make_shared<UiGenSettingsEmailTest>();
    GenArgs args{{"emailFrom", DynValue()},
                 {"emailTo", DynValue("customer@client.test")},
                 {"emailCC", DynValue(" a@client.test , ,b@client.test ")},
                 {"subject", DynValue("Invoice FAC-12")},
                 {"body", DynValue("Dear client")},
                 {"attachments", DynValue(Json::array({"/tmp/out/FAC-12.pdf"}).dump())},
                 {"isFromReadOnly", DynValue(true)}};
    const GenControls c = openWith(*page, host, args);
    EXPECT_EQ(valueOf(c, "emailFrom"), "");
    EXPECT_TRUE(Field::getControl(c, "emailFrom")->isReadOnly);
    EXPECT_EQ(valueOf(c, "emailTo"), "customer@client.test");
    EXPECT_EQ(valueOf(c, "emailReplyTo"), "");
    EXPECT_EQ(valueOf(c, "subject"), "Invoice FAC-12");
    // Only the file name is shown, while the page keeps the full path "/tmp/out/FAC-12.pdf" for
    // sending.
    EXPECT_EQ(labelOf(c, "attachmentsText"), "1 file(s): FAC-12.pdf");
    const EmailMessage m = UiGenSettingsEmailTest::messageOf(c, page->attachments());
    EXPECT_EQ(m.cc, (std::vector<std::string>{"a@client.test", "b@client.test"}));
    EXPECT_TRUE(m.bcc.empty());
    EXPECT_EQ(m.to, std::vector<std::string>{"customer@client.test"});
    EXPECT_FALSE(m.isHtml);
}

TEST_F(EmailPagesTest, PicksReplaceTheAttachmentsAndClearEmptiesThem) {
    // The answers and the counter are held by shared pointers because the picker is stored outside
    // this test's scope; the copy it keeps still counts in the same place.
    auto answers = std::make_shared<std::vector<std::optional<std::vector<std::string>>>>();
    answers->push_back(std::vector<std::string>{"/srv/a/first.pdf"});
    answers->push_back(std::vector<std::string>{"/srv/b/one.pdf", "/srv/b/two.txt"});
    answers->push_back(std::nullopt);  // cancelled
    auto asked = std::make_shared<int>(0);
    // Replaces the file dialog and gives the three prepared answers in turn, one for each press
    // below.
    UiGenSettingsEmailTest::setFilesPicker([answers, asked]() {
        return ready((*answers)[static_cast<std::size_t>((*asked)++)]);
    });
    auto page = std::make_shared<UiGenSettingsEmailTest>();
    GenControls c = openWith(*page, host);
    EXPECT_EQ(change(c, "email-attachments"), UiGenSettingsEmailTest::kUpdateControls);
    EXPECT_EQ(change(c, "email-attachments"), UiGenSettingsEmailTest::kUpdateControls);
    // The second pick replaces the first, so "first.pdf" is gone and not joined by the new names.
    EXPECT_EQ(labelOf(c, "attachmentsText"), "2 file(s): one.pdf, two.txt");
    // The third answer is a cancelled dialog, which keeps the two files; emptying the list takes
    // the separate clear button.
    EXPECT_EQ(change(c, "email-attachments"), UiGenSettingsEmailTest::kUpdateControls);
    EXPECT_EQ(page->attachments(), (std::vector<std::string>{"/srv/b/one.pdf", "/srv/b/two.txt"}));
    EXPECT_EQ(*asked, 3);
    EXPECT_EQ(change(c, "clear-attachments"), UiGenSettingsEmailTest::kUpdateControls);
    EXPECT_EQ(labelOf(c, "attachmentsText"), "No attachments");
    EXPECT_TRUE(page->attachments().empty());
    // The picker is static, so it is removed here to keep it from answering in later tests.
    UiGenSettingsEmailTest::setFilesPicker({});
    // A path with backslashes is shown whole, whereas one with forward slashes is cut to its last
    // part.
    EXPECT_EQ(UiGenSettingsEmailTest::attachmentsSummary({"C:\\out\\FAC-12.pdf"}), "1 file(s): C:\\out\\FAC-12.pdf");
}

// Save on the editor answers 1, which closes the page, but sending needs the send button. A valid
// route and recipient are set up so that an unwanted send would show on the server.
TEST_F(EmailPagesTest, SaveClosesWithoutSending) {
    useSmtp();
    auto page = std::make_shared<UiGenSettingsEmailTest>();
    GenControls c = openWith(*page, host);
    Field::setControlValue(c, GenValue(std::string("customer@client.test")), "emailTo");
    EXPECT_EQ(save(*page, c), 1);
    EXPECT_TRUE(smtp.messages().empty());
    EXPECT_TRUE(services.mailgunPosts().empty());
}

TEST_F(EmailPagesTest, SendGoesThroughTheConfiguredRouteAndShowsTheAnswer) {
    const std::string pdf = writeFile("FAC-12.pdf", "%PDF-1.4 test");
    struct Case {
        const char* kind;
        int mailgunStatus;
        int mailerSendStatus;
        const char* resultStart;
        size_t smtpPosts, mailgunPosts, mailerSendPosts;
    };
    // The first three cases show that the kind picks one route. In the last, Mailgun answers 500,
    // MailerSend is tried next and also fails, and the text shown is Mailgun's error: one post to
    // each service.
    const Case cases[] = {{"2", 200, 202, "Email sent", 1, 0, 0},
                          {"3", 200, 202, "Email sent", 0, 1, 0},
                          {"4", 200, 202, "Email sent", 0, 0, 1},
                          {"3", 500, 500, "Mailgun API error: status 500", 0, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + std::to_string(k.mailgunStatus));
        // SMTP is configured in each case, then the kind is overwritten, so the route must follow
        // the kind and not merely the presence of SMTP settings.
        useSmtp();
        setSender(k.kind);
        services.answerMailgun(k.mailgunStatus);
        services.answerMailerSend(k.mailerSendStatus);
        // The servers live through the whole loop and keep their messages, so each case compares
        // the growth of these counts.
        const size_t smtpBefore = smtp.messages().size();
        const size_t mgBefore = services.mailgunPosts().size();
        const size_t msBefore = services.mailerSendPosts().size();
        auto page = std::make_shared<UiGenSettingsEmailTest>();
        GenControls c = openWith(*page, host,
                                 GenArgs{{"emailFrom", DynValue("shop@acme.test")},
                                         {"emailTo", DynValue("customer@client.test")},
                                         {"emailCC", DynValue("copy@client.test, ")},
                                         {"subject", DynValue("Invoice FAC-12")},
                                         {"body", DynValue("Dear client")},
                                         {"attachments", DynValue(pdf)}});
        EXPECT_EQ(press(c, "send-email"), UiGenSettingsEmailTest::kUpdateControls);
        // rfind with position 0 can match only at the start, so this is a starts-with check; the
        // rest of the text may vary.
        EXPECT_EQ(labelOf(c, "emailResult").rfind(k.resultStart, 0), 0u) << labelOf(c, "emailResult");
        // The user gets the same text twice, as a toast and in the page.
        EXPECT_EQ(host.toasts.back(), labelOf(c, "emailResult"));
        const std::string kind = k.kind;
        EXPECT_EQ(smtp.messages().size() - smtpBefore, k.smtpPosts);
        EXPECT_EQ(services.mailgunPosts().size() - mgBefore, k.mailgunPosts);
        EXPECT_EQ(services.mailerSendPosts().size() - msBefore, k.mailerSendPosts);
        if (kind == "2") {
            const std::string data = smtp.messages().back().data;
            EXPECT_EQ(test::smtpHeader(data, "Subject"), "Invoice FAC-12");
            EXPECT_EQ(test::smtpPartText(data, "FAC-12.pdf"), "%PDF-1.4 test");
            EXPECT_EQ(smtp.messages().back().rcptTo,
                      (std::vector<std::string>{"customer@client.test", "copy@client.test"}));
        }
    }
    // The page wrote no body and no address to the log.
    EXPECT_EQ(logText().find("customer@client.test"), std::string::npos);
    EXPECT_EQ(logText().find("Dear client"), std::string::npos);
}

// One bad address in any of the four recipient fields must stop the mail before it reaches the
// server, and the message has to begin with the name of that field.
TEST_F(EmailPagesTest, AddressesAreCheckedBeforeSending) {
    useSmtp();
    struct Case {
        const char* field;
        const char* text;
        const char* start;
    };
    // The cases cover an empty recipient, a text without "@", a line break that would begin a new
    // header, a list with one bad entry among good ones, and an address in angle brackets.
    const Case cases[] = {{"emailTo", "", "Email To"},
                          {"emailTo", "customer client.test", "Email To"},
                          {"emailReplyTo", "office@acme.test\r\nBcc: x@evil.test", "Email Reply To"},
                          {"emailCC", "a@client.test, not an address", "Email CC"},
                          {"emailBCC", "<x@evil.test>", "Email BCC"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        auto page = std::make_shared<UiGenSettingsEmailTest>();
        GenControls c = openWith(*page, host);
        Field::setControlValue(c, GenValue(std::string("customer@client.test")), "emailTo");
        Field::setControlValue(c, GenValue(std::string("Test")), "subject");
        // Written last, so it replaces the valid recipient in the emailTo cases; in the others the
        // recipient stays valid and the tested field is the sole cause of failure.
        Field::setControlValue(c, GenValue(std::string(k.text)), k.field);
        EXPECT_EQ(press(c, "send-email"), UiGenSettingsEmailTest::kUpdateControls);
        EXPECT_EQ(labelOf(c, "emailResult").rfind(k.start, 0), 0u) << labelOf(c, "emailResult");
    }
    // Checked once after the loop, so it covers all the cases together.
    EXPECT_TRUE(smtp.messages().empty());
}

// A second Send pressed while the first still runs (here: while its first toast shows).
class SecondPressHost : public RecordingPageHost {
public:
    // Both page and controls must be set before the first send, because toast uses them for the
    // second press.
    std::shared_ptr<UiGenSettingsEmailTest> page;
    GenControls controls;
    std::optional<std::string> second;
    void toast(const std::string& text) override {
        RecordingPageHost::toast(text);
        // The second press happens once, at the first toast. The variable stays empty while the
        // nested send runs, so that send must return without a toast of its own; otherwise this
        // would call itself again.
        if (!second) second = test::answerOf(page->sendEmail(controls, ref()));
    }
};

// The second press is made inside the first one, on the same thread, so the overlap is certain and
// does not depend on timing. The page has to notice the running send and answer with an empty
// text.
TEST_F(EmailPagesTest, ASecondSendWhileOneRunsSendsNothing) {
    useSmtp();
    // This host takes the place of the fixture's, both for opening the page and for sending, so
    // that its toast is the one called.
    SecondPressHost pressing;
    pressing.page = std::make_shared<UiGenSettingsEmailTest>();
    pressing.controls = openWith(*pressing.page, pressing,
                                 GenArgs{{"emailFrom", DynValue("shop@acme.test")},
                                         {"emailTo", DynValue("customer@client.test")},
                                         {"subject", DynValue("Once")}});
    EXPECT_EQ(test::answerOf(pressing.page->sendEmail(pressing.controls, pressing.ref())),
              UiGenSettingsEmailTest::kUpdateControls);
    ASSERT_TRUE(pressing.second);
    EXPECT_EQ(*pressing.second, "");
    EXPECT_EQ(smtp.messages().size(), 1u);
    // The refused press must not even start a job: the single one counted belongs to the first
    // send.
    EXPECT_EQ(pressing.backgroundJobs, 1);
}

}  // namespace ui_gen_settings_email_test
}  // namespace neska
