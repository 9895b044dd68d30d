#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "logic/invoice/ubl/zavivi_credentials.h"
#include "logic/invoice/ubl/zavivi_request_base.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "support/access_point_server.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

const char* const kEcho = "/einvoicing/echo/([0-9]+)";

// The access point over HTTPS and the maker's server in a real folder; the credentials start
// empty, so that each test's first request fetches them, and the token clock is the test's.
class AccessPointClientTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolEnvironment(), DynValue("integration")), "");
        accessPoint.serveCredentials(rest);
        // Answers its status with a body that holds a secret-named member.
        for (const char* verb : {"GET", "POST", "PATCH", "DELETE"})
            accessPoint.http().on(verb, kEcho, [](const httplib::Request& req, httplib::Response& res) {
                res.status = std::stoi(std::string(req.matches[1]));
                if (res.status != 204)
                    res.set_content(R"({"detail":"RSP-MARKER","access_token":"LEAKED-TOKEN"})",
                                    "application/vnd.api+json");
            });
        accessPoint.start();
        ZaviviCredentials::clear();
        ZaviviRequestBase::setClockForTest([this] { return now.load(); });
    }
    void TearDown() override {
        ZaviviRequestBase::setClockForTest(nullptr);
        ZaviviRequestBase::setTimeouts(0, 0);
        accessPoint.stop();
        RestFolderTest::TearDown();
    }

    // A guarded request of the access point; true when it succeeded.
    bool search(ZaviviRequestBase& request) {
        return request.iPost("peppol/customer-searches",
                             R"({"data":{"attributes":{"customerReference":"0208:1"}}})").has_value();
    }

    // No body of the request or the answer and no secret in what was logged since `before`.
    void expectLogClean(size_t before, const std::string& what) {
        const std::string log = logText().substr(before);
        for (const std::string& secret :
             {std::string("MARKER"), std::string("LEAKED-TOKEN"), std::string("bearer-"), std::string("secret-"),
              std::string("BEGIN"), std::string("key-pass-1")})
            EXPECT_EQ(log.find(secret), std::string::npos) << what << ": " << secret << " in\n" << log;
    }

    test::TempDir caFolder;
    test::AccessPointServer accessPoint{caFolder.path().string()};
    std::atomic<int64_t> now{1'000'000};
};

TEST_F(AccessPointClientTest, CredentialsFailuresAreTextsAndSendNothing) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string error;
    };
    const std::vector<Case> cases{
        {"missing environment",
         [] { ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolEnvironment(), DynValue("")), ""); },
         "Your Peppol environment is not defined.\n"
         "Please go to Settings > Company data and define the Peppol environment."},
        {"refused (401)", [this] { accessPoint.denyCredentials("no contract"); },
         "Your access to Peppol is denied.\nno contract"},
        {"incomplete",
         [this] {
             accessPoint.answerCredentials("integration", R"({"clientId":"client-integration","certificate":"eA=="})");
         },
         "Peppol credentials are incomplete."},
    };
    for (const Case& c : cases) {
        c.arrange();
        const int64_t asked = accessPoint.requestCount();
        const size_t before = logText().size();
        ZaviviRequestBase request;
        EXPECT_FALSE(search(request)) << c.what;
        EXPECT_EQ(request.errorMessage, c.error) << c.what;
        EXPECT_EQ(accessPoint.requestCount(), asked) << c.what;
        expectLogClean(before, c.what);
        ZaviviCredentials::clear();
        accessPoint.denyCredentials("");
        accessPoint.answerCredentials("integration", accessPoint.credentialsJson("integration"));
        ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolEnvironment(), DynValue("integration")), "");
    }
    ZaviviRequestBase request;
    EXPECT_TRUE(search(request)) << request.errorMessage;
}

TEST_F(AccessPointClientTest, EnvironmentChangeFetchesItsCredentialsAndANewToken) {
    ZaviviRequestBase first;
    ASSERT_TRUE(search(first)) << first.errorMessage;
    ASSERT_EQ(accessPoint.tokenRequests(), 1);

    ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolEnvironment(), DynValue("production")), "");
    accessPoint.setEnvironment("production");
    ZaviviCredentials::clear();  // what choosing the environment does
    EXPECT_TRUE(ZaviviCredentials::token().accessToken.empty());

    ZaviviRequestBase second;
    EXPECT_TRUE(search(second)) << second.errorMessage;
    EXPECT_EQ(accessPoint.credentialRequests(), 2);
    EXPECT_EQ(accessPoint.tokenRequests(), 2);
    EXPECT_EQ(ZaviviCredentials::get().clientId, "client-production");
}

TEST_F(AccessPointClientTest, TokenIsRenewedWithUnderAMinuteLeft) {
    accessPoint.setTokenLifetime(300);
    struct Step {
        int64_t afterMs;
        int tokens;
    };
    const int64_t start = now;
    for (const Step& s : std::vector<Step>{{0, 1}, {239'000, 1}, {240'000, 1}, {240'001, 2}, {300'000, 2}}) {
        now = start + s.afterMs;
        ZaviviRequestBase request;
        EXPECT_TRUE(search(request)) << s.afterMs << ": " << request.errorMessage;
        EXPECT_EQ(accessPoint.tokenRequests(), s.tokens) << s.afterMs;
    }
}

TEST_F(AccessPointClientTest, TokenRequestNeverAsksForAToken) {
    ZaviviRequestGetToken request;
    request.execute();
    EXPECT_EQ(request.errorMessage, "");
    EXPECT_EQ(accessPoint.tokenRequests(), 1);
    EXPECT_EQ(ZaviviCredentials::token().expiresIn, 300);
    const std::vector<test::ReceivedRequest> received = accessPoint.http().requests();
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].body, "grant_type=client_credentials");
}

TEST_F(AccessPointClientTest, ExpiredTokenAnswers401) {
    ZaviviRequestBase first;
    ASSERT_TRUE(search(first)) << first.errorMessage;
    accessPoint.expireTokens();
    const size_t before = logText().size();
    ZaviviRequestBase second;
    EXPECT_FALSE(search(second));
    EXPECT_EQ(second.statusCode, 401);
    EXPECT_EQ(second.errorMessage.rfind("Error: Wrong Peppol Credentials. Certificate invalid or not provided. (401)\n", 0),
              0U)
        << second.errorMessage;
    expectLogClean(before, "expired");
}

TEST_F(AccessPointClientTest, StatusTableOfEveryVerb) {
    struct Case {
        int status;
        bool returned;
        std::string start;  // of errorMessage
        bool logged;
    };
    const std::vector<Case> cases{
        {200, true, "", false},
        {201, true, "", false},
        {202, true, "", false},
        {204, true, "", false},
        {404, true, "", false},
        {400, false, "Error: Bad Request (400)\n", true},
        {401, false, "Error: Wrong Peppol Credentials. Certificate invalid or not provided. (401)\n", true},
        {403, false, "Error: Forbidden, wrong environment (403)}\n", true},
        {409, false, "Error: The resource already exists (409)\n", true},
        {500, false, "Error: Internal Server Error (500)\n", true},
        {418, false, "Error: Unknown error statusCode (418)\n", true},
        {503, false, "Server in maintenance (503)\n", false},
    };
    for (const std::string verb : {"GET", "POST", "PATCH", "DELETE"}) {
        for (const Case& c : cases) {
            const std::string what = verb + " " + std::to_string(c.status);
            const std::string path = "echo/" + std::to_string(c.status);
            const std::string body = R"({"iban":"REQ-MARKER"})";
            const size_t before = logText().size();
            ZaviviRequestBase r;
            const std::optional<HttpResponse> answer = verb == "GET"     ? r.iGet(path)
                                                       : verb == "POST"  ? r.iPost(path, body)
                                                       : verb == "PATCH" ? r.iPatch(path, body)
                                                                         : r.iDelete(path);
            EXPECT_EQ(answer.has_value(), c.returned) << what;
            EXPECT_EQ(r.statusCode, c.status) << what;
            EXPECT_EQ(r.errorMessage.rfind(c.start, 0), 0U) << what << ": " << r.errorMessage;
            if (!c.returned) {
                EXPECT_NE(r.errorMessage.find("RSP-MARKER"), std::string::npos) << what;
                EXPECT_EQ(r.errorMessage.find("LEAKED-TOKEN"), std::string::npos) << what;
            }
            const std::string log = logText().substr(before);
            EXPECT_EQ(log.find("ERR:") != std::string::npos, c.logged) << what << "\n" << log;
            expectLogClean(before, what);
        }
    }
    ASSERT_FALSE(accessPoint.http().requests().empty());
    EXPECT_EQ(accessPoint.http().requests().back().method, "DELETE");
}

TEST_F(AccessPointClientTest, ForeignClientCertificateOrUntrustedServerIsRefused) {
    ZaviviRequestBase loaded;
    ASSERT_TRUE(search(loaded)) << loaded.errorMessage;
    const int64_t served = accessPoint.requestCount();

    const test::TestCa other("Other CA");
    const test::TestCa::Issued foreign = other.issueClient("client-integration", "pw");
    ZaviviCredentials::Values values = ZaviviCredentials::get();
    values.certificate = foreign.certificatePem;
    values.privateKey = foreign.keyPem;
    values.certificatePassword = "pw";
    ZaviviCredentials::set(values);
    size_t before = logText().size();
    ZaviviRequestBase refused;
    EXPECT_FALSE(search(refused));
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_NE(refused.errorMessage.find("Exception: SocketException: "), std::string::npos) << refused.errorMessage;
    expectLogClean(before, "foreign certificate");

    // Our certificate again, but the server's CA not trusted: verification stays on.
    ZaviviCredentials::clear();
    ZaviviRequestBase::setCaFile("");
    before = logText().size();
    ZaviviRequestBase untrusted;
    EXPECT_FALSE(search(untrusted));
    EXPECT_NE(untrusted.errorMessage.find("Exception: SocketException: "), std::string::npos)
        << untrusted.errorMessage;
    expectLogClean(before, "untrusted server");
    ZaviviRequestBase::setCaFile(accessPoint.caFile());
    EXPECT_EQ(accessPoint.requestCount(), served);
}

TEST_F(AccessPointClientTest, TimeOutsAreErrorTexts) {
    test::ReleaseGate gate;
    accessPoint.http().get("/einvoicing/slow", [&gate](const auto&, httplib::Response& res) {
        gate.wait();
        res.set_content("{}", "application/vnd.api+json");
    });
    ZaviviRequestBase::setTimeouts(5'000, 300);
    ZaviviRequestBase slow;
    EXPECT_FALSE(slow.iGet("slow"));
    gate.open();
    EXPECT_EQ(slow.statusCode, 0);
    EXPECT_NE(slow.errorMessage.find("Exception: TimeoutException: "), std::string::npos) << slow.errorMessage;

    test::StalledListener stalled;
    std::string address = stalled.baseUrl();
    address.replace(0, 4, "https");
    const std::string old = ZaviviRequestBase::baseAddress();
    ZaviviRequestBase::setBaseAddress(address);
    ZaviviRequestBase::setTimeouts(200, 5'000);
    ZaviviRequestBase unreachable;
    EXPECT_FALSE(unreachable.iGet("slow"));
    ZaviviRequestBase::setBaseAddress(old);
    EXPECT_NE(unreachable.errorMessage.find("Exception: TimeoutException: "), std::string::npos)
        << unreachable.errorMessage;
}

TEST(AccessPointMaskedBody, SecretNamedMembersAreMaskedAndLongAnswersCut) {
    struct Case {
        std::string body;
        std::string shown;
    };
    const std::vector<Case> cases{
        {R"({"detail":"bad","refresh_token":"R1","data":[{"clientSecret":"S1","Password":"P1","apiKey":"K1"}]})",
         R"({"data":[{"Password":"...","apiKey":"...","clientSecret":"..."}],"detail":"bad","refresh_token":"..."})"},
        {R"({"tokens":{"a":"b"}})", R"({"tokens":"..."})"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZaviviRequestBase::maskedBody(c.body), c.shown) << c.body;
    const std::string longText = ZaviviRequestBase::maskedBody(R"({"detail":")" + std::string(100'000, 'x') + "\"}");
    EXPECT_LT(longText.size(), 5'000U);
    EXPECT_EQ(longText.rfind("{\"detail\":\"xxx", 0), 0U);
}

}  // namespace
}  // namespace neska
