/*
 * Runs the Google sign-in, the renewal of its token and the sending of mail with it against
 * servers on this machine. The fixture points the sign-in at an HTTPS token and user-information
 * server and at an SMTP server, and takes the browser's place with an object that reads the
 * address it is handed and visits the sign-in's listener from its own thread. That object also
 * tells the token server the challenge it was sent with. The servers note what they are asked, and
 * the tests compare these notes with what the sign-in or the sending returned. Addresses, hooks,
 * time limit and trusted CA are static settings of the tested classes, so the fixture sets them
 * before a test and clears them after it.
 */
#include "logic/email/google_sign_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/wiring/window_sign_in.h"
#include "base/services/log_service.h"
#include "logic/email/email_sender.h"
#include "logic/services/settings/saved_google_sign_in.h"
#include "logic/services/settings/settings_email.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/smtp_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"

namespace neska::test {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Every secret holds "Secret", so that one search of a log finds any of them.
constexpr const char* kClientId = "123456789012-client.apps.test";
constexpr const char* kClientSecret = "cls-Secret-7";
constexpr const char* kCode = "code.Secret-9";
// The digit at the end tells where a token comes from: 1 is stored in the settings, 2 is the
// answer to a refresh, 3 the answer to a code exchange. The token that turns up in a result or at
// the SMTP server therefore shows which route was taken.
constexpr const char* kStoredToken = "atk.Secret-1";
constexpr const char* kStoredRefresh = "rtk.Secret-1";
constexpr const char* kRefreshedToken = "atk.Secret-2";
constexpr const char* kSignedInToken = "atk.Secret-3";
constexpr const char* kSignedInRefresh = "rtk.Secret-3";
// Two different addresses, so that a result shows whether its account came from the settings or
// from the user-information answer.
constexpr const char* kStoredEmail = "shop@acme.test";
constexpr const char* kSignedInEmail = "owner@acme.test";

// Encodes the raw 32 bytes of the digest as 43 characters of URL-safe base64 without padding,
// which is the S256 form of a challenge. A digest in hex, or one with its "=" left on, would match
// no challenge.
std::string sha256Url(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// Google's token and user-information services over HTTPS on 127.0.0.1. The code exchange checks
// the verifier against the challenge that the browser was sent with, as the real service does.
class GoogleStandIn {
public:
    // The server's certificate is issued by a CA of this object, and the CA's PEM goes into the
    // caller's folder, where a client finds it through caCertPath. The handlers hold this object's
    // address, so it has to stay where it was built.
    explicit GoogleStandIn(const std::string& caFolder)
        : cert_(ca_.issueServer()),
          server_(std::make_unique<httplib::SSLServer>(cert_.certificate.get(), cert_.key.get()), true),
          caFile_((std::filesystem::path(caFolder) / "google-ca.pem").string()) {
        server_.post("/token", [this](const httplib::Request& req, httplib::Response& res) { token(req, res); });
        server_.get("/userinfo", [this](const httplib::Request& req, httplib::Response& res) { userInfo(req, res); });
        // The temporary stream is closed at the end of this statement, so the whole PEM is on disk
        // before the server starts and a client can be told of the file.
        std::ofstream(caFile_, std::ios::binary) << ca_.certificatePem();
        server_.start();
    }
    // The mutex and the noted lists are declared after server_ and so are destroyed before it.
    // Stopping here keeps a late request from reaching them when they are gone.
    ~GoogleStandIn() { server_.stop(); }

    // Client id and secret are left unset: the tests put them into the settings, or fill them in
    // on the returned config where the addresses are to bring a client of their own.
    GoogleApiConfig addresses(int smtpPort) const {
        GoogleApiConfig c;
        c.authUrl = "https://accounts.example.test/o/oauth2/v2/auth";  // only the test's browser reads it
        c.tokenUrl = server_.baseUrl() + "token";
        c.userInfoUrl = server_.baseUrl() + "userinfo";
        c.smtpHost = "127.0.0.1";
        c.smtpPort = smtpPort;
        c.caCertPath = caFile_;
        c.connectTimeoutMs = 5'000;
        c.requestTimeoutMs = 10'000;
        return c;
    }

    // What the browser was sent with, noted by the test's browser.
    void sentWith(const std::string& challenge, const std::string& redirect) {
        // The browser hook calls this on the thread that opens the address, while token() reads
        // both values on a thread of the server.
        std::lock_guard lock(mutex_);
        challenge_ = challenge;
        redirect_ = redirect;
    }

    // A copy made under the lock, so that a test can compare it while the server goes on noting
    // steps.
    std::vector<std::string> steps() const {
        std::lock_guard lock(mutex_);
        return steps_;
    }
    std::vector<std::string> problems() const {
        std::lock_guard lock(mutex_);
        return problems_;
    }
    std::string verifier() const {
        std::lock_guard lock(mutex_);
        return verifier_;
    }

    // The handlers read these four under the mutex, but the tests write them without it. Change
    // them between sign-ins, when no request can be on its way.
    bool refuseRefresh = false;
    bool omitRefreshToken = false;
    // Status and body are sent when the signed-in token comes as the bearer; with another token
    // the answer is 401, whatever is set here.
    int userInfoStatus = 200;
    std::string userInfoBody = Json{{"sub", "1"}, {"email", kSignedInEmail}}.dump();

private:
    static void reply(httplib::Response& res, int status, const Json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json; charset=utf-8");
    }

    // Serves both grants. A mistake in the form of a request is noted in problems_ and the
    // exchange goes on, so that a test can report it at its end. A wrong code, refresh token or
    // verifier is answered with 400 invalid_grant instead, since the client's handling of that
    // refusal is under test.
    void token(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // A missing field reads as an empty text, which then fails the comparison with the
        // expected value like a wrong one.
        const auto field = [&req](const char* name) { return req.has_param(name) ? req.get_param_value(name) : ""; };
        if (req.get_header_value("Content-Type") != "application/x-www-form-urlencoded")
            problems_.push_back("token: not a form");
        if (req.get_header_value("Accept") != "application/json") problems_.push_back("token: JSON not asked for");
        if (field("client_id") != kClientId || field("client_secret") != kClientSecret)
            problems_.push_back("token: not the installation's client");
        if (field("grant_type") == "refresh_token") {
            // Noted before the refusal, so a refused refresh counts as a step too.
            steps_.push_back("refresh");
            if (refuseRefresh || field("refresh_token") != kStoredRefresh)
                return reply(res, 400, {{"error", "invalid_grant"}});
            // The answer brings no refresh token, so the stored one has to outlive the renewal.
            // The sending test checks that it does.
            return reply(res, 200, {{"access_token", kRefreshedToken}, {"expires_in", 3599}, {"token_type", "Bearer"}});
        }
        steps_.push_back("code");
        // Kept even if the exchange is refused further down, because one test looks at the
        // verifier of a refused exchange.
        verifier_ = field("code_verifier");
        if (field("grant_type") != "authorization_code" || field("code") != kCode)
            return reply(res, 400, {{"error", "invalid_grant"}});
        // A different redirect address is noted but does not decide the answer; the verifier check
        // below does.
        if (field("redirect_uri") != redirect_) problems_.push_back("token: another redirect address");
        // RFC 7636: 43 to 128 characters, S256 of them is the challenge.
        if (verifier_.size() < 43 || verifier_.size() > 128 || sha256Url(verifier_) != challenge_)
            return reply(res, 400, {{"error", "invalid_grant"}, {"error_description", "code verifier"}});
        Json answer{{"access_token", kSignedInToken}, {"expires_in", 3599}, {"token_type", "Bearer"}};
        if (!omitRefreshToken) answer["refresh_token"] = kSignedInRefresh;
        reply(res, 200, answer);
    }

    void userInfo(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Noted before the bearer token is checked, so the step shows that the request came, not
        // that it was granted.
        steps_.push_back("userinfo");
        if (req.get_header_value("Authorization") != std::string("Bearer ") + kSignedInToken)
            return reply(res, 401, {{"error", "invalid_token"}});
        res.status = userInfoStatus;
        res.set_content(userInfoBody, "application/json");
    }

    // The order of these members matters: ca_ issues cert_, and server_ is built from the
    // certificate and key of cert_. Members are initialised in the order of declaration, whatever
    // the constructor's list says.
    TestCa ca_;
    TestCa::Issued cert_;
    LocalHttpServer server_;
    std::string caFile_;
    // Guards the members below it, which the server's threads, the browser hook and the test
    // share. It is mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::string challenge_;
    std::string redirect_;
    std::string verifier_;
    std::vector<std::string> steps_;
    std::vector<std::string> problems_;
};

// One request of the test's browser to the sign-in's listener.
enum class Visit {
    favicon,      // GET /favicon.ico, as a browser does first
    post,         // POST /auth with the right state
    wrongState,   // GET /auth with a code and another state
    otherHost,    // a connection to 127.0.0.2 on the listener's port: must be refused
    denied,       // GET /auth?error=access_denied with the right state
    granted,      // GET /auth with the code and the right state
};

struct VisitResult {
    // Stays 0 when a request got no answer, and is 0 as well when the connection that must be
    // refused was accepted. Neither can pass for a status that a test expects.
    int status = 0;  // -1: the connection was refused
    std::string body;
};

// Returns 0 if something listens at the address and -1 if the connection fails. Nothing is sent
// and the socket is closed at once, so this just asks whether a listener is open.
int connectTo(const char* host, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host, &addr.sin_addr);
    const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    return rc;
}

// The system browser of the tests: reads the address it is handed and visits the listener from a
// thread of its own, as a browser would, while the sign-in waits.
class TestBrowser {
public:
    // Destroying a std::thread that is still joinable ends the program. Joining here covers the
    // tests that an ASSERT leaves early.
    ~TestBrowser() { join(); }

    // The hooks keep pointers to this browser and to google, so both must live as long as the
    // hooks are set. One browser serves one sign-in at a time: a second address opened before
    // join() would assign over a running thread, which ends the program.
    SignInWindowHooks hooks(std::vector<Visit> visits, GoogleStandIn* google) {
        SignInWindowHooks h;
        h.openBrowser = [this, visits, google](const std::string& address) {
            std::lock_guard lock(mutex_);
            addresses_.push_back(address);
            const QUrlQuery q(QUrl(QString::fromStdString(address)));
            // The redirect address is percent-encoded inside the query. The default decoding of
            // queryItemValue may leave some escapes in place, and the result has to be a URL that
            // can be taken apart again in visit().
            const std::string redirect = q.queryItemValue("redirect_uri", QUrl::FullyDecoded).toStdString();
            const std::string state = q.queryItemValue("state", QUrl::FullyDecoded).toStdString();
            // The challenge is handed over before the visiting thread starts, so it is in place
            // when the code that this visit delivers is exchanged.
            if (google) google->sentWith(q.queryItemValue("code_challenge").toStdString(), redirect);
            // Everything the thread needs is captured by copy, because the locals of this hook are
            // gone as soon as it returns.
            thread_ = std::thread([this, visits, redirect, state] { visit(visits, redirect, state); });
            return true;
        };
        h.bringToFront = [this] { ++raised_; };
        return h;
    }

    // Call this before reading results(), since a result is added only when its visit is over. If
    // no address was opened there is no thread, and the call does nothing.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::vector<std::string> addresses() const {
        std::lock_guard lock(mutex_);
        return addresses_;
    }
    std::vector<VisitResult> results() const {
        std::lock_guard lock(mutex_);
        return results_;
    }
    int raised() const { return raised_; }

private:
    // Makes the visits one after another and adds one result for each, so results()[i] belongs to
    // visits[i].
    void visit(const std::vector<Visit>& visits, const std::string& redirect, const std::string& state) {
        const QUrl url(QString::fromStdString(redirect));
        const int port = url.port();
        httplib::Client client(url.host().toStdString(), port);
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        for (Visit v : visits) {
            VisitResult r;
            // The state goes back into the query just as it was decoded, which relies on it
            // holding no characters that need escaping.
            const std::string right = "/auth?state=" + state;
            if (v == Visit::otherHost) {
                r.status = connectTo("127.0.0.2", port) == 0 ? 0 : -1;
            } else {
                // httplib::Result can be moved but not copied. Returning it from a lambda called
                // on the spot lets each kind of visit fill the same const variable.
                const httplib::Result answer = [&] {
                    switch (v) {
                    case Visit::favicon:
                        return client.Get("/favicon.ico");
                    case Visit::post:
                        return client.Post(right + "&code=" + kCode, "", "text/plain");
                    case Visit::wrongState:
                        return client.Get(std::string("/auth?state=forged&code=") + kCode);
                    case Visit::denied:
                        return client.Get(right + "&error=access_denied");
                    // Only granted gets here, as otherHost was handled before the lambda.
                    default:
                        return client.Get(right + "&code=" + kCode + "&scope=email%20openid");
                    }
                }();
                if (answer) {
                    r.status = answer->status;
                    r.body = answer->body;
                }
            }
            // Locked after the request and not around it: a request may take seconds, and
            // addresses() and results() would have to wait that long.
            std::lock_guard lock(mutex_);
            results_.push_back(r);
        }
    }

    mutable std::mutex mutex_;
    std::thread thread_;
    std::vector<std::string> addresses_;
    std::vector<VisitResult> results_;
    // Counted without the mutex, since the hook may run on another thread than the test that reads
    // it.
    std::atomic<int> raised_{0};
};

class GoogleSignInTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        setFolderKind("logistics");
        noAutomaticExport();
        setSetting("google_oauth_client_id", DynValue(kClientId));
        setSetting("google_oauth_client_secret", DynValue(kClientSecret));
        // The port is known only from the running SMTP server, so the addresses are put together
        // for each test.
        GoogleSignIn::setAddressesForTest(google.addresses(smtp.port()));
        // Bounds a test whose browser brings no usable answer; without it the sign-in would wait
        // for its default of five minutes.
        GoogleSignIn::setTimeLimitForTest(10s);
        EmailSender::setTrustedCaForTest(ca.certificatePem());
    }
    // Waits for the browser's thread first, then puts the static settings back to their defaults.
    // The hooks matter most here: they point to browser and google, which are destroyed with this
    // fixture.
    void TearDown() override {
        browser.join();
        GoogleSignIn::setWindowHooks({});
        GoogleSignIn::setAddressesForTest(std::nullopt);
        GoogleSignIn::setTimeLimitForTest(std::nullopt);
        EmailSender::setTrustedCaForTest("");
        FolderTest::TearDown();
    }

    // For tests that get by with one browser. Those with several sign-ins make a new TestBrowser
    // for each, so that its addresses, results and count start empty.
    void browse(std::vector<Visit> visits) { GoogleSignIn::setWindowHooks(browser.hooks(std::move(visits), &google)); }

    // ASSERT_EQ needs a function that returns void. A failure ends this function but not the test
    // that called it, which goes on with the failure recorded.
    static void storeAccount(const std::string& token) {
        ASSERT_EQ(SettingsEmail::saveGoogleAuth(token, kStoredEmail, kStoredRefresh), "");
    }

    static EmailMessage invoiceMessage() {
        EmailMessage m;
        // Differs from both account addresses, so that a sent mail shows whether the account took
        // its place.
        m.from = "sales@acme.test";
        m.to = {"customer@client.test"};
        m.subject = "Invoice FAC-12";
        m.body = "Please find attached your invoice.";
        return m;
    }

    // The setting "1" chooses the Google route. The answer is the text of sendEmail(): empty when
    // the mail was sent, otherwise the error. The setting is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::string sendThroughGoogle() {
        EXPECT_EQ(SettingsEmail::saveSetting("email_setting_sender", DynValue("1")), "");
        return EmailSender().sendEmail(invoiceMessage());
    }

    // Signs the certificates of the SMTP servers. The token server has a CA of its own, which the
    // client is given as a file, while this one is passed as PEM text.
    TestCa ca;
    TempDir caDir;
    GoogleStandIn google{caDir.str()};
    // Google's submission server: XOAUTH2 on TLS from the first byte, the refreshed and the
    // signed-in tokens good, the stored one expired.
    SmtpTestServer smtp{ca, {.user = kStoredEmail,
                             .password = "",
                             .offerStartTls = false,
                             .implicitTls = true,
                             .xoauth2Tokens = {kRefreshedToken, kSignedInToken}}};
    // Declared last and so destroyed first: its thread is joined while the servers still exist.
    TestBrowser browser;
};

// A request with a wrong method, path, state or host must not end the wait, so the granted visit
// after it still has to succeed. A denial with the right state does end it: the tab gets a 200 and
// the caller an error.
TEST_F(GoogleSignInTest, TheSignInTakesOnlyTheAnswerOfTheBrowserItSent) {
    struct Case {
        const char* name;
        std::vector<Visit> visits;
        bool signsIn;
        std::vector<int> statuses;  // of the visits, in order
    };
    const std::vector<Case> cases{
        {"granted", {Visit::otherHost, Visit::granted}, true, {-1, 200}},
        {"the browser's icon first, a POST, a forged state, then the answer",
         {Visit::favicon, Visit::post, Visit::wrongState, Visit::granted},
         true,
         {404, 404, 400, 200}},
        {"access denied", {Visit::denied}, false, {200}},
    };
    std::vector<std::string> states;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBrowser tab;
        GoogleSignIn::setWindowHooks(tab.hooks(c.visits, &google));
        // The settings page's button: always the browser.
        const Result<GoogleAuth> auth = GoogleSignIn::getGoogleToken(true, true);
        tab.join();

        std::vector<int> statuses;
        for (const VisitResult& r : tab.results()) statuses.push_back(r.status);
        EXPECT_EQ(statuses, c.statuses);
        // What the browser's tab shows for each refused request.
        for (const VisitResult& r : tab.results()) {
            if (r.status == 404) EXPECT_EQ(r.body, "Not found.");
            if (r.status == 400) EXPECT_EQ(r.body, "This answer does not belong to the sign-in in progress.");
        }
        ASSERT_EQ(tab.addresses().size(), 1u);
        const QUrl sent(QString::fromStdString(tab.addresses()[0]));
        const QUrlQuery q(sent);
        EXPECT_EQ(sent.toString(QUrl::RemoveQuery).toStdString(), "https://accounts.example.test/o/oauth2/v2/auth");
        EXPECT_EQ(q.queryItemValue("response_type").toStdString(), "code");
        EXPECT_EQ(q.queryItemValue("client_id").toStdString(), kClientId);
        EXPECT_EQ(q.queryItemValue("code_challenge_method").toStdString(), "S256");
        EXPECT_EQ(q.queryItemValue("access_type").toStdString(), "offline");
        EXPECT_EQ(q.queryItemValue("scope", QUrl::FullyDecoded).toStdString(), DesktopOAuthManager::scopes());
        const std::string redirect = q.queryItemValue("redirect_uri", QUrl::FullyDecoded).toStdString();
        EXPECT_TRUE(redirect.rfind("http://127.0.0.1:", 0) == 0 && redirect.size() > 22 &&
                    redirect.substr(redirect.size() - 5) == "/auth")
            << redirect;
        states.push_back(q.queryItemValue("state").toStdString());
        EXPECT_GE(states.back().size(), 22u);
        // The listener is gone once the answer came.
        EXPECT_NE(connectTo("127.0.0.1", QUrl(QString::fromStdString(redirect)).port()), 0);

        if (c.signsIn) {
            ASSERT_TRUE(auth.ok()) << auth.error();
            EXPECT_EQ(auth.value().email, kSignedInEmail);
            EXPECT_EQ(auth.value().accessToken, kSignedInToken);
            EXPECT_EQ(auth.value().refreshToken, kSignedInRefresh);
            // In the cases that sign in, the granted visit is the last one, so back() is the page
            // shown for it.
            EXPECT_EQ(tab.results().back().body, GoogleSignIn::kReplyPage);
            EXPECT_EQ(tab.raised(), 1);
        } else {
            ASSERT_FALSE(auth.ok());
            EXPECT_EQ(auth.error(), "the Google sign-in was not granted: access_denied");
        }
    }
    // The steps of all three cases add up in one server: two granted sign-ins make two pairs, and
    // the denied one adds nothing, because it brings no code to exchange.
    EXPECT_EQ(google.steps(), (std::vector<std::string>{"code", "userinfo", "code", "userinfo"}));
    EXPECT_EQ(google.problems(), std::vector<std::string>{});
    // A fresh state for every sign-in.
    EXPECT_NE(states[0], states[1]);
    EXPECT_NE(states[1], states[2]);
    // The result of a sign-in is for the settings page to save: nothing was stored.
    EXPECT_EQ(SettingsEmail::getGoogleAuth().accessToken, "");
}

// Tries a browser that stays silent and one whose visits do not count. Both have to run into the
// limit, so neither the favicon nor the forged state may end the wait or sign in.
TEST_F(GoogleSignInTest, ASignInWithoutItsAnswerEndsAtTheTimeLimit) {
    GoogleSignIn::setTimeLimitForTest(400ms);
    for (const auto& visits : {std::vector<Visit>{}, std::vector<Visit>{Visit::favicon, Visit::wrongState}}) {
        TestBrowser tab;
        GoogleSignIn::setWindowHooks(tab.hooks(visits, &google));
        const auto started = std::chrono::steady_clock::now();
        const Result<GoogleAuth> auth = GoogleSignIn::getGoogleToken(true, true);
        const auto took = std::chrono::steady_clock::now() - started;
        tab.join();
        ASSERT_FALSE(auth.ok());
        EXPECT_EQ(auth.error(), "the Google sign-in got no answer from the browser in time; nothing was signed in");
        // The lower bound shows that the visits did not cut the wait short. The upper one is far
        // above 400 ms to leave room for a slow machine.
        EXPECT_GE(took, 400ms);
        EXPECT_LT(took, 5s);
        const std::string redirect =
            QUrlQuery(QUrl(QString::fromStdString(tab.addresses().at(0)))).queryItemValue("redirect_uri",
                                                                                          QUrl::FullyDecoded).toStdString();
        EXPECT_NE(connectTo("127.0.0.1", QUrl(QString::fromStdString(redirect)).port()), 0) << "listener left open";
    }
    // The forged visit did carry the right code, yet it must not get as far as the token service.
    EXPECT_EQ(google.steps(), std::vector<std::string>{});
    EXPECT_EQ(GoogleSignIn::timeLimit(), 400ms);
    // TearDown() would clear the limit as well; it is cleared here to check that the default of
    // five minutes comes back.
    GoogleSignIn::setTimeLimitForTest(std::nullopt);
    EXPECT_EQ(GoogleSignIn::timeLimit(), std::chrono::minutes(5));
}

// The first sign-in runs on another thread with a browser that opens the address and stays silent.
// The second starts while it waits, and has to end that wait and still succeed itself.
TEST_F(GoogleSignInTest, ANewSignInClosesTheUnfinishedOne) {
    TestBrowser idle;
    GoogleSignIn::setWindowHooks(idle.hooks({}, &google));
    // Empty until login() has returned. It is written by the other thread and read after the join,
    // so it needs no lock.
    std::optional<Result<GoogleAuth>> first;
    // A thread of its own holds no folder: it is handed the client as a job would read it.
    std::thread earlier([&first, config = GoogleSignIn::config()] {
        DesktopOAuthManager manager(LoginProvider::google, config);
        first = manager.login();
    });
    // The first sign-in must have opened its browser before the second starts; otherwise the two
    // could swap places and the wrong one would be replaced. The deadline keeps a failed start
    // from looping forever.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (idle.addresses().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    const size_t opened = idle.addresses().size();
    // ASSERT_EQ below returns from the test, and a thread still joinable at that point would end
    // the program.
    if (opened != 1u) earlier.join();
    ASSERT_EQ(opened, 1u);

    const auto started = std::chrono::steady_clock::now();
    TestBrowser tab;
    GoogleSignIn::setWindowHooks(tab.hooks({Visit::granted}, &google));
    const Result<GoogleAuth> second = GoogleSignIn::getGoogleToken(true, true);
    earlier.join();
    tab.join();
    ASSERT_TRUE(second.ok()) << second.error();
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(first->ok());
    EXPECT_EQ(first->error(), "the Google sign-in was replaced by a new one");
    // The limit set in SetUp() is 10 s, so ending in less than 5 s shows that the new sign-in
    // stopped the first one, not the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the earlier one waited for its limit";
}

TEST_F(GoogleSignInTest, TheCodeIsExchangedWithTheVerifierOfItsChallengeOnly) {
    // A browser handed another challenge than the verifier's: the token service refuses the code.
    SignInWindowHooks h = browser.hooks({Visit::granted}, &google);
    const auto open = h.openBrowser;
    // Wraps the browser's own hook. That hook notes the true challenge itself, so the foreign one
    // has to be written after it, or it would be overwritten.
    h.openBrowser = [this, open](const std::string& address) {
        const bool opened = open(address);
        // The empty redirect also makes token() note a problem, which this test does not look at;
        // the 400 comes from the challenge.
        google.sentWith(sha256Url("a verifier of another sign-in, long enough to pass"), "");
        return opened;
    };
    GoogleSignIn::setWindowHooks(h);
    const Result<GoogleAuth> auth = GoogleSignIn::getGoogleToken(true, true);
    browser.join();
    ASSERT_FALSE(auth.ok());
    EXPECT_EQ(auth.error(), "the Google token service refused the sign-in: HTTP 400 invalid_grant");
    // After the refused exchange no user information is asked for, as there is no token to ask
    // with.
    EXPECT_EQ(google.steps(), std::vector<std::string>{"code"});
    // The verifier that was sent is of the PKCE form.
    const std::string verifier = google.verifier();
    EXPECT_GE(verifier.size(), 43u);
    EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"),
              std::string::npos);
}

TEST_F(GoogleSignInTest, TheAccountIsTheUserInformationsAddressAndNeedsARefreshToken) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool omitRefresh;
        std::string answer;  // "" for a sign-in
    };
    // A refused request, an answer without an address and a body that is no JSON end in the same
    // message. The last case has a good address, so the missing refresh token is the one thing
    // that can fail it.
    const std::vector<Case> cases{
        {"200 with the address", 200, Json{{"email", kSignedInEmail}}.dump(), false, ""},
        {"401", 401, Json{{"error", "invalid_token"}}.dump(), false, "Failed to retrieve user email"},
        {"200 without an address", 200, Json{{"sub", "1"}}.dump(), false, "Failed to retrieve user email"},
        {"not JSON", 200, "<html>", false, "Failed to retrieve user email"},
        {"no refresh token", 200, Json{{"email", kSignedInEmail}}.dump(), true,
         "the Google sign-in brought no refresh token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same server serves every case, so all three fields are set each time and nothing of
        // the case before is left over.
        google.userInfoStatus = c.status;
        google.userInfoBody = c.body;
        google.omitRefreshToken = c.omitRefresh;
        TestBrowser tab;
        GoogleSignIn::setWindowHooks(tab.hooks({Visit::granted}, &google));
        const Result<GoogleAuth> auth = GoogleSignIn::getGoogleToken(true, true);
        tab.join();
        if (c.answer.empty()) {
            ASSERT_TRUE(auth.ok()) << auth.error();
            EXPECT_EQ(auth.value().email, kSignedInEmail);
        } else {
            ASSERT_FALSE(auth.ok());
            EXPECT_EQ(auth.error(), c.answer);
        }
    }
}

TEST_F(GoogleSignInTest, WithoutAClientOrABrowserNothingIsAsked) {
    // No client in the settings: no built-in one takes its place, no browser opens.
    setSetting("google_oauth_client_id", DynValue(""), true);
    browse({Visit::granted});
    Result<GoogleAuth> auth = GoogleSignIn::getGoogleToken(true, true);
    ASSERT_FALSE(auth.ok());
    EXPECT_EQ(auth.error(), GoogleSignIn::kNoClient);
    EXPECT_EQ(browser.addresses().size(), 0u);
    // No account is stored in this test, so the sending has to sign in first and stops at the same
    // missing client.
    EXPECT_EQ(sendThroughGoogle(), GoogleSignIn::kNoClient);

    // No window hook (or a browser that does not open): "Could not launch " and the address.
    setSetting("google_oauth_client_id", DynValue(kClientId), true);
    GoogleSignIn::setWindowHooks({});
    auth = GoogleSignIn::getGoogleToken(true, true);
    ASSERT_FALSE(auth.ok());
    // rfind with position 0 can match at the start only, so this is a test of the beginning. The
    // query is left out because its state differs from one sign-in to the next.
    EXPECT_EQ(auth.error().rfind("Could not launch https://accounts.example.test/o/oauth2/v2/auth?", 0), 0u)
        << auth.error();
    EXPECT_EQ(google.steps(), std::vector<std::string>{});
    EXPECT_TRUE(smtp.messages().empty());
}

// Follows one mail through the route: offer the stored token, on a refusal refresh it, and if the
// refresh is refused too, sign in through the browser. Each case checks both servers, the mail and
// the settings afterwards.
TEST_F(GoogleSignInTest, TheGoogleRouteSendsWithXoauth2AndRenewsARefusedTokenOnce) {
    struct Case {
        const char* name;
        std::string storedToken;
        bool refuseRefresh;
        std::vector<Visit> visits;
        std::string answer;
        std::vector<std::string> googleSteps;
        std::vector<std::string> offered;  // tokens the SMTP server saw
        std::string sender;                // "" when nothing was sent
        std::string storedAfter;           // the stored access token afterwards
    };
    const std::vector<Case> cases{
        {"a good stored token: no other request", kRefreshedToken, false, {}, "", {}, {kRefreshedToken},
         kStoredEmail, kRefreshedToken},
        {"a refused token is refreshed and sent again", kStoredToken, false, {}, "", {"refresh"},
         {kStoredToken, kRefreshedToken}, kStoredEmail, kRefreshedToken},
        {"a refused refresh signs in", kStoredToken, true, {Visit::granted}, "",
         {"refresh", "code", "userinfo"}, {kStoredToken, kSignedInToken}, kSignedInEmail, kStoredToken},
        {"no stored token signs in", "", false, {Visit::granted}, "", {"code", "userinfo"}, {kSignedInToken},
         kSignedInEmail, ""},
        {"un-authorized is no sign-in", "un-authorized", false, {Visit::granted}, "Not authenticated with Google", {},
         {}, "", "un-authorized"},
        {"the sign-in is denied", kStoredToken, true, {Visit::denied}, "the Google sign-in was not granted: access_denied",
         {"refresh"}, {kStoredToken}, "", kStoredToken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeAccount(c.storedToken);
        google.refuseRefresh = c.refuseRefresh;
        // Both servers keep their notes over all cases, so each case compares only what was added
        // after these counts.
        const auto stepsBefore = google.steps().size();
        const auto offeredBefore = smtp.xoauth2Offered().size();
        const auto sentBefore = smtp.messages().size();
        TestBrowser tab;
        GoogleSignIn::setWindowHooks(tab.hooks(c.visits, &google));

        EXPECT_EQ(sendThroughGoogle(), c.answer);
        tab.join();

        const auto steps = google.steps();
        EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(stepsBefore), steps.end()), c.googleSteps);
        const auto offered = smtp.xoauth2Offered();
        EXPECT_EQ(std::vector<std::string>(offered.begin() + static_cast<long>(offeredBefore), offered.end()), c.offered);
        // The || binds tighter than the ?:, so no opened browser is expected if either condition
        // holds, and exactly one otherwise.
        EXPECT_EQ(tab.addresses().size(), c.visits.empty() || c.storedToken == "un-authorized" ? 0u : 1u);
        const auto sent = smtp.messages();
        if (c.sender.empty()) {
            EXPECT_EQ(sent.size(), sentBefore);
        } else {
            ASSERT_EQ(sent.size(), sentBefore + 1);
            // The account replaces the message's own sender in the envelope, in the login and in
            // the header.
            EXPECT_EQ(sent.back().mailFrom, c.sender);
            EXPECT_EQ(sent.back().authUser, c.sender);
            EXPECT_EQ(smtpHeader(sent.back().data, "From"), c.sender);
            EXPECT_EQ(sent.back().rcptTo, std::vector<std::string>{"customer@client.test"});
            EXPECT_TRUE(sent.back().encrypted);
        }
        // The account stays as it was; only a refresh renews its access token.
        const GoogleAuth after = SettingsEmail::getGoogleAuth();
        EXPECT_EQ(after.accessToken, c.storedAfter);
        EXPECT_EQ(after.email, kStoredEmail);
        EXPECT_EQ(after.refreshToken, kStoredRefresh);
    }
    EXPECT_EQ(google.problems(), std::vector<std::string>{});
    // TLS from the first byte: not a byte of the dialogue in the clear.
    EXPECT_EQ(smtp.clearText(), "");
}

// Without a retry the stored token is answered as it is, even if a sign-in is forced. A retry
// refreshes if a refresh token is stored and signs in if there is none. With both flags the
// browser is opened although a refresh would have worked.
TEST_F(GoogleSignInTest, OnlyARetryRefreshesAndOnlyAForcedRetryAlwaysOpensTheBrowser) {
    struct Case {
        bool forceSignIn;
        bool retry;
        std::string storedRefresh;
        std::string token;  // answered
        std::vector<std::string> googleSteps;
    };
    const std::vector<Case> cases{
        {false, false, kStoredRefresh, kStoredToken, {}},
        {true, false, kStoredRefresh, kStoredToken, {}},
        {false, true, kStoredRefresh, kRefreshedToken, {"refresh"}},
        {false, true, "", kSignedInToken, {"code", "userinfo"}},
        {true, true, kStoredRefresh, kSignedInToken, {"code", "userinfo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.forceSignIn) + std::to_string(c.retry) + " " + c.storedRefresh);
        // Stored anew for each case, so that a renewed token or another refresh token of the case
        // before plays no part.
        ASSERT_EQ(SettingsEmail::saveGoogleAuth(kStoredToken, kStoredEmail, c.storedRefresh), "");
        const auto before = google.steps().size();
        TestBrowser tab;
        // Each case gets a browser that would grant the sign-in. An unwanted sign-in therefore
        // shows as an opened address and as token 3, not as an error.
        GoogleSignIn::setWindowHooks(tab.hooks({Visit::granted}, &google));
        const Result<GoogleAuth> auth = GoogleSignIn::getGoogleToken(c.forceSignIn, c.retry);
        tab.join();
        ASSERT_TRUE(auth.ok()) << auth.error();
        EXPECT_EQ(auth.value().accessToken, c.token);
        EXPECT_EQ(auth.value().email, c.token == kSignedInToken ? kSignedInEmail : kStoredEmail);
        const auto steps = google.steps();
        EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(before), steps.end()), c.googleSteps);
        EXPECT_EQ(tab.addresses().size(), c.token == kSignedInToken ? 1u : 0u);
    }
}

// Two parts: first both configs must choose the same client for each mix of settings and
// environment, then a mail is sent with a client that comes with the addresses.
TEST_F(GoogleSignInTest, TheMailSignInAndTheExportRenewTheSavedSignInAsOneClient) {
    // The environment of the test run is put back afterwards.
    struct Variable {
        const char* name;
        // Empty optional for a variable that was not set, which is not the same as one set to an
        // empty text; each is put back as it was.
        std::optional<std::string> was;
    };
    std::vector<Variable> variables{{"NESKA_GOOGLE_CLIENT_ID", {}}, {"NESKA_GOOGLE_CLIENT_SECRET", {}}};
    // The value is copied into a string, because the pointer from getenv may no longer hold once
    // setenv changes the variable.
    for (Variable& v : variables)
        if (const char* value = std::getenv(v.name)) v.was = value;
    const auto setVariable = [](const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };

    struct Case {
        const char* name;
        const char* settingId;
        const char* settingSecret;
        const char* envId;  // nullptr: not set
        const char* envSecret;
        const char* id;
        const char* secret;
    };
    // The id decides where the client comes from, and the secret follows it. With no id and
    // "stray-secret" in the settings, the answer is env-client with env-secret; with an id but no
    // secret there, the secret stays empty although the environment has one.
    const std::vector<Case> cases{
        {"the settings' client first", kClientId, kClientSecret, "env-client", "env-secret", kClientId, kClientSecret},
        {"no id in the settings: the environment's pair", "", "", "env-client", "env-secret", "env-client", "env-secret"},
        {"a secret alone in the settings goes nowhere", "", "stray-secret", "env-client", "env-secret", "env-client",
         "env-secret"},
        {"an id of the settings never takes the environment's secret", kClientId, "", "env-client", "env-secret",
         kClientId, ""},
        {"no client anywhere", "", "", nullptr, nullptr, "", ""},
    };
    // Addresses can bring a client pair of their own, as the last part of this test shows.
    // Clearing them leaves the settings and the environment as the sources.
    GoogleSignIn::setAddressesForTest(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("google_oauth_client_id", DynValue(c.settingId), true);
        setSetting("google_oauth_client_secret", DynValue(c.settingSecret), true);
        setVariable("NESKA_GOOGLE_CLIENT_ID", c.envId);
        setVariable("NESKA_GOOGLE_CLIENT_SECRET", c.envSecret);
        const GoogleApiConfig mail = GoogleSignIn::config();
        // What the Sheets export renews the saved sign-in with.
        const GoogleApiConfig sheets = SavedGoogleSignIn::config();
        EXPECT_EQ(mail.clientId, c.id);
        EXPECT_EQ(mail.clientSecret, c.secret);
        EXPECT_EQ(sheets.clientId, c.id);
        EXPECT_EQ(sheets.clientSecret, c.secret);
    }
    // Put back before the rest of the test runs. The loop above uses EXPECT and no ASSERT, so a
    // failed case cannot leave before this line.
    for (const Variable& v : variables) setVariable(v.name, v.was ? v.was->c_str() : nullptr);

    // With no client in the settings, the pair the addresses came with renews the mail's token.
    setSetting("google_oauth_client_id", DynValue(""), true);
    setSetting("google_oauth_client_secret", DynValue(""), true);
    GoogleApiConfig addresses = google.addresses(smtp.port());
    addresses.clientId = kClientId;
    addresses.clientSecret = kClientSecret;
    GoogleSignIn::setAddressesForTest(addresses);
    storeAccount(kStoredToken);
    // A browser without visits: if a sign-in were started after all, its address would be counted
    // below.
    browse({});
    EXPECT_EQ(sendThroughGoogle(), "");
    EXPECT_EQ(google.steps(), std::vector<std::string>{"refresh"});
    // token() notes a problem for any other id or secret, so an empty list shows that the pair
    // from the addresses was sent.
    EXPECT_EQ(google.problems(), std::vector<std::string>{});
    EXPECT_EQ(browser.addresses().size(), 0u);
}

TEST_F(GoogleSignInTest, ATokenServiceOutOfReachIsAnErrorNotASignIn) {
    GoogleApiConfig addresses = google.addresses(smtp.port());
    std::string down = unusedPortUrl();
    addresses.tokenUrl = "https" + down.substr(4) + "token";
    GoogleSignIn::setAddressesForTest(addresses);
    storeAccount(kStoredToken);
    // This browser would grant a sign-in, so the count of 0 below shows that an unreachable
    // service, unlike a refused refresh, does not lead to one.
    browse({Visit::granted});
    const std::string answer = sendThroughGoogle();
    EXPECT_EQ(answer.rfind(GoogleRefreshTokenProvider::kUnreachable, 0), 0u) << answer;
    EXPECT_EQ(answer.find("Secret"), std::string::npos) << answer;
    EXPECT_EQ(browser.addresses().size(), 0u);
    // The mail was offered once with the stored token and not again, as no new token came.
    EXPECT_EQ(smtp.xoauth2Offered(), std::vector<std::string>{kStoredToken});
    EXPECT_EQ(SettingsEmail::getGoogleAuth().accessToken, kStoredToken);
}

TEST_F(GoogleSignInTest, ATokenRefusedAgainAfterTheRenewalEndsTheSending) {
    // Accepts one token that nobody holds, so the stored token and the refreshed one are both
    // refused. The sending must stop there, with one refresh, two offers and no browser.
    SmtpTestServer strict{ca, {.user = kStoredEmail, .password = "", .offerStartTls = false, .implicitTls = true,
                               .xoauth2Tokens = {"atk.none"}}};
    GoogleSignIn::setAddressesForTest(google.addresses(strict.port()));
    storeAccount(kStoredToken);
    browse({});
    EXPECT_EQ(sendThroughGoogle(), "Error sending email via SMTP: Login denied");
    EXPECT_EQ(strict.xoauth2Offered(), (std::vector<std::string>{kStoredToken, kRefreshedToken}));
    EXPECT_EQ(google.steps(), std::vector<std::string>{"refresh"});
    EXPECT_TRUE(strict.messages().empty());
}

TEST_F(GoogleSignInTest, ATokenIsNeverOfferedWithoutTlsFromTheFirstByte) {
    // This server knows the stored token and takes a login before TLS, so it would let the mail
    // through. Just the client's own rule can hold the token back.
    SmtpTestServer clear{ca, {.user = kStoredEmail, .password = "", .offerStartTls = true, .implicitTls = false,
                              .authOnlyAfterTls = false, .xoauth2Tokens = {kStoredToken}}};
    SmtpServer server;
    server.host = "127.0.0.1";
    server.port = clear.port();
    server.implicitTls = false;
    server.userName = kStoredEmail;
    server.oauth2Token = kStoredToken;
    server.trustedCaPem = ca.certificatePem();
    const SmtpOutcome outcome = EmailSender::_sendEmailSmtpOutcome(server, invoiceMessage().copyWith(kStoredEmail));
    EXPECT_EQ(outcome.text, "Error sending email via SMTP: a token is only sent over an encrypted connection (port 465)");
    // The flag is for a refusal by the server. Here the client stopped by itself, so the error
    // must not look like a token that a renewal could mend.
    EXPECT_FALSE(outcome.loginDenied);
    // Not one byte was sent in the clear, so the client gives up before its first command and not
    // just before the login.
    EXPECT_EQ(clear.clearText(), "");
    EXPECT_TRUE(clear.xoauth2Offered().empty());

    // Over implicit TLS the same token goes through, and a refusal is its own kind.
    server.port = smtp.port();
    server.implicitTls = true;
    const SmtpOutcome refused = EmailSender::_sendEmailSmtpOutcome(server, invoiceMessage().copyWith(kStoredEmail));
    EXPECT_TRUE(refused.loginDenied);
    EXPECT_EQ(refused.text, "Error sending email via SMTP: Login denied");
    // smtp accepts tokens 2 and 3 but not 1. The same call that ended in a denial with the stored
    // token now goes through, with nothing but the token changed.
    server.oauth2Token = kRefreshedToken;
    const SmtpOutcome sent = EmailSender::_sendEmailSmtpOutcome(server, invoiceMessage().copyWith(kStoredEmail));
    EXPECT_EQ(sent.text, "");
    EXPECT_FALSE(sent.loginDenied);
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(smtp.messages()[0].authUser, kStoredEmail);
}

TEST_F(GoogleSignInTest, NoTokenSecretCodeOrVerifierReachesTheLogOrTheDebugOutput) {
    // The level is shared by the whole process, so it is kept here and put back below.
    const int level = LogService::terminalLevel();
    LogService::setTerminalLevel(0);
    ::testing::internal::CaptureStderr();
    std::vector<std::string> answers;
    // A refresh, a sign-in after a refused refresh, and failures on each step.
    storeAccount(kStoredToken);
    browse({});
    answers.push_back(sendThroughGoogle());
    browser.join();
    // The first sending stored the refreshed token, which SMTP would accept without further
    // requests. Storing token 1 again forces the next sending through the refused refresh and the
    // browser.
    storeAccount(kStoredToken);
    google.refuseRefresh = true;
    TestBrowser second;
    GoogleSignIn::setWindowHooks(second.hooks({Visit::wrongState, Visit::granted}, &google));
    answers.push_back(sendThroughGoogle());
    second.join();
    // The sign-in before stored nothing, so token 1 is still in the settings and the refresh is
    // still refused. The third sending gets as far as the user information and fails there.
    google.userInfoStatus = 500;
    TestBrowser third;
    GoogleSignIn::setWindowHooks(third.hooks({Visit::granted}, &google));
    answers.push_back(sendThroughGoogle());
    third.join();
    // Ends the capture. Both this and the level are put back before the ASSERT below, which could
    // leave the test.
    const std::string debug = ::testing::internal::GetCapturedStderr();
    LogService::setTerminalLevel(level);

    EXPECT_EQ(answers, (std::vector<std::string>{"", "", "Failed to retrieve user email"}));
    const std::string log = logText();
    // Shows that the log has content of the sign-in at all; the searches below would pass on an
    // empty log too.
    EXPECT_NE(log.find("Google sign-in"), std::string::npos) << "the sign-in logs its steps";
    // The verifier is made by the client and holds no marker word, so it has to be searched by its
    // value. The server keeps the one of the last exchange, here of the third sending.
    const std::string verifier = google.verifier();
    // An empty text is found at position 0 of any string, so the searches below would fail without
    // a leak.
    ASSERT_FALSE(verifier.empty());
    for (const std::string& text : {log, debug}) {
        EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
        EXPECT_EQ(text.find(verifier), std::string::npos) << text;
    }
    for (const std::string& a : answers) EXPECT_EQ(a.find("Secret"), std::string::npos) << a;
}

TEST(WindowSignInTest, TheBrowserIsOpenedOnTheWindowThreadWhileTheJobWaits) {
    std::unique_ptr<QCoreApplication> ownApp;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one is made here only if none exists yet.
    if (!QCoreApplication::instance()) ownApp = std::make_unique<QCoreApplication>(argc, argv);
    QThread* const windowThread = QCoreApplication::instance()->thread();

    // Written on one thread and read on another while both run, hence atomic.
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> answered{false};
    std::atomic<bool> answer{false};
    std::thread job([&] {
        answer = WindowSignIn::onWindowThread([&] {
            ranOn = QThread::currentThread();
            return true;
        });
        answered = true;
    });
    // The job blocks until this thread has run its call, so events must be processed before the
    // join; joining at once would stop the very loop the job waits for. The deadline ends the loop
    // if the call does not come through.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!answered && std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    job.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(ranOn.load(), windowThread);

    // A window thread that does not come to it: the job gives up at its limit, never hangs.
    std::atomic<bool> late{false};
    // Starts as true, so that the false expected below can come only from the call itself.
    bool stalled = true;
    // This thread goes straight into join() and processes no events, so the call cannot run on it
    // within the 200 ms.
    std::thread waiting([&] { stalled = WindowSignIn::onWindowThread([&] { return late = true; }, 200ms); });
    waiting.join();
    EXPECT_FALSE(stalled);
    // A call that is still queued is dealt with here, while late, which it refers to, still
    // exists.
    QCoreApplication::processEvents();
    EXPECT_TRUE(WindowSignIn::hooks().openBrowser != nullptr);
    EXPECT_TRUE(WindowSignIn::hooks().bringToFront != nullptr);
}

}  // namespace

}  // namespace neska::test
