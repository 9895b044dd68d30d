#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "logic/invoice/ubl/zavivi_credentials.h"
#include "store/dao/peppol_dao.h"
#include "support/access_point_server.h"
#include "support/rest_peppol.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using Failure = test::RestServer::Failure;
using CopyJson = test::PeppolCopies::Json;

const char* kApiUser = "owner@acme.test";
const char* kApiPassword = "Pw-7f3q!secret";
const char* kIban1 = "BE68539007547034";
const char* kIban2 = "NL91ABNA0417164300";

class PeppolDaoTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
        access.companyId = 42;
        SessionService::setCloudDbAccess(access);
        SessionService::setApiAccount(kApiUser, kApiPassword);
        copies = test::installPeppolRoutes(rest);
        accessPoint.serveCredentials(rest);
        accessPoint.start();
    }
    void TearDown() override {
        accessPoint.stop();
        SessionService::setApiAccount("", "");
        ZaviviCredentials::clear();
        RestFolderTest::TearDown();
    }

    static ZaviviSupplier supplier(std::vector<std::string> ibans = {kIban1, kIban2},
                                   std::vector<std::string> names = {"Acme Trading"}) {
        ZaviviSupplier s;
        s.attributes.enterpriseIdentification = {"0123456789", "BE0123456789"};
        for (const std::string& v : ibans) s.attributes.ibans.push_back({"", v});
        for (const std::string& v : names) s.attributes.names.push_back({"", v});
        return s;
    }
    static std::string setting(const std::string& key) {
        DynValue v = FolderHooks::settingIsolate(key, DynValue("<unset>"));
        return v.isString() ? v.asString() : "<not text>";
    }
    static void store(const std::string& key, const std::string& value) {
        ASSERT_EQ(FolderHooks::saveSettingIsolate(key, DynValue(value)), "");
    }
    // No secret of the registration reaches the log.
    static void expectLogClean(const std::string& log) {
        EXPECT_EQ(log.find(kApiPassword), std::string::npos) << log;
        EXPECT_EQ(log.find(kIban1), std::string::npos) << log;
        EXPECT_EQ(log.find(kIban2), std::string::npos) << log;
    }

    test::AccessPointServer accessPoint;
    std::shared_ptr<test::PeppolCopies> copies;
};

TEST(PeppolDaoText, MasksAccountNumbersAndSplitsVatNumbers) {
    const struct {
        std::string iban, masked;
    } ibans[] = {{"", ""},
                 {"1", "****"},
                 {"12345678", "****"},
                 {"123456789", "1234****6789"},
                 {kIban1, "BE68****7034"}};
    for (const auto& c : ibans) EXPECT_EQ(PeppolDAO::_hideIban(c.iban), c.masked) << c.iban;

    const struct {
        std::string vat, country, number;
    } vats[] = {{"", "", ""}, {"B", "", ""}, {"BE", "BE", ""}, {"BE0", "BE", "0"}, {"BE0123456789", "BE", "0123456789"}};
    for (const auto& c : vats) {
        EXPECT_EQ(PeppolDAO::_getVatCounty(c.vat), c.country) << c.vat;
        EXPECT_EQ(PeppolDAO::_getVatNumber(c.vat), c.number) << c.vat;
    }
    EXPECT_EQ(PeppolDAO::companyKey("ZAVIVI_UUID", ""), "COMPANY_ZAVIVI_UUID");
    EXPECT_EQ(PeppolDAO::companyKey("ZAVIVI_UUID", " B1 "), "B1_COMPANY_ZAVIVI_UUID");
}

TEST_F(PeppolDaoTest, RegisterStoresTheIdsAndSendsAMaskedCopy) {
    ZaviviCredentials::set({"client", "secret", "cert", "key", "pw", "/certs", "old error"});

    EXPECT_EQ(PeppolDAO::registerSupplier(supplier(), "integration", " B1 "), "");

    // The access point got the real account numbers; the settings keep its ids.
    ASSERT_EQ(accessPoint.supplierBodies().size(), 1u);
    EXPECT_NE(accessPoint.supplierBodies()[0].find(kIban2), std::string::npos);
    EXPECT_EQ(setting("B1_COMPANY_ZAVIVI_UUID"), "sup-1");
    EXPECT_EQ(setting("B1_COMPANY_IBAN_ZAVIVI_UUID"), "sup-1-iban-1");
    EXPECT_EQ(setting("B1_COMPANY_NAME_ZAVIVI_UUID"), "sup-1-name-1");
    EXPECT_EQ(setting("COMPANY_ZAVIVI_UUID"), "<unset>");
    EXPECT_EQ(setting("COMPANY_PEPPOL_ENVIRONMENT"), "integration");
    // The old environment's credentials were emptied: those of the chosen one were fetched.
    EXPECT_EQ(ZaviviCredentials::get().clientSecret, "secret-integration");
    EXPECT_EQ(ZaviviCredentials::get().lastError, "");
    EXPECT_EQ(accessPoint.credentialRequests(), 1);

    ASSERT_EQ(copies->all().size(), 1u);
    const CopyJson expected = {{"Token", ""},
                               {"ApiUserName", kApiUser},
                               {"ApiPassword", kApiPassword},
                               {"Action", "register"},
                               {"Type", "integration"},
                               {"AdminCompany_Id", 42},
                               {"VatCountry", "BE"},
                               {"VatNumber", "0123456789"},
                               {"Name", "Acme Trading"},
                               {"PeppolIBANs", "BE68****7034|NL91****4300"},
                               {"PeppolVatId", "sup-1"},
                               {"PeppolNameId", "sup-1-name-1"},
                               {"PeppolIBANIds", "sup-1-iban-1|sup-1-iban-2"}};
    EXPECT_EQ(copies->all()[0].dump(), expected.dump());  // keys in this order too
    const auto recorded = rest.recorded();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().path, "registerpeppol");
    EXPECT_EQ(recorded.back().headers.find("dbToken")->second, kToken);
    expectLogClean(logText());
}

TEST_F(PeppolDaoTest, UnregisterEmptiesTheIdsWhetherOrNotTheAccessPointStillKnowsTheSupplier) {
    accessPoint.setEnvironment("production");
    for (bool known : {true, false}) {
        SCOPED_TRACE(known ? "known" : "unknown (404)");
        const std::string id = known ? "sup-77" : "sup-gone";
        if (known) accessPoint.addSupplier(id);
        for (const char* key : {"COMPANY_ZAVIVI_UUID", "COMPANY_ZAVIVI_STATUS", "COMPANY_IBAN_ZAVIVI_UUID",
                                "COMPANY_NAME_ZAVIVI_UUID"})
            store(key, "old-" + std::string(key));
        ZaviviSupplier s = supplier({kIban1}, {});
        s.id = id;
        s.attributes.ibans[0].id = "iban-x";

        EXPECT_EQ(PeppolDAO::unregisterSupplier(s, "production", ""), "");

        EXPECT_FALSE(accessPoint.knowsSupplier(id));
        EXPECT_EQ(accessPoint.deletedSuppliers().back(), id);
        for (const char* key : {"COMPANY_ZAVIVI_UUID", "COMPANY_ZAVIVI_STATUS", "COMPANY_IBAN_ZAVIVI_UUID",
                                "COMPANY_NAME_ZAVIVI_UUID"})
            EXPECT_EQ(setting(key), "") << key;
        EXPECT_EQ(setting("COMPANY_PEPPOL_ENVIRONMENT"), "production");
        const CopyJson copy = copies->all().back();
        EXPECT_EQ(copy["Action"], "unregister");
        EXPECT_EQ(copy["Type"], "production");
        EXPECT_EQ(copy["PeppolVatId"], id);
        EXPECT_EQ(copy["Name"], "");
        EXPECT_EQ(copy["PeppolNameId"], "");
        EXPECT_EQ(copy["PeppolIBANs"], "BE68****7034");
        EXPECT_EQ(copy["PeppolIBANIds"], "iban-x");
    }
    expectLogClean(logText());
}

TEST_F(PeppolDaoTest, AccessPointFailureChangesNoSupplierSettingAndSendsNoCopy) {
    const struct {
        bool registering;
        int status;
    } cases[] = {{true, 500}, {true, 409}, {false, 403}, {false, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.registering ? "register " : "unregister ") + std::to_string(c.status));
        store("COMPANY_ZAVIVI_UUID", "sup-9");
        store("COMPANY_IBAN_ZAVIVI_UUID", "sup-9-iban-1");
        accessPoint.addSupplier("sup-9");
        // The access point echoes what it was sent: the account number must not reach the log.
        accessPoint.failWith(c.status, std::string("{\"rejected\":\"") + kIban1 + "\"}");
        ZaviviSupplier s = supplier();
        if (!c.registering) s.id = "sup-9";

        const std::string error = c.registering ? PeppolDAO::registerSupplier(s, "integration", "")
                                                : PeppolDAO::unregisterSupplier(s, "integration", "");

        EXPECT_NE(error, "");
        EXPECT_NE(error.find("(" + std::to_string(c.status) + ")"), std::string::npos) << error;
        EXPECT_EQ(setting("COMPANY_ZAVIVI_UUID"), "sup-9");
        EXPECT_EQ(setting("COMPANY_IBAN_ZAVIVI_UUID"), "sup-9-iban-1");
        EXPECT_EQ(setting("COMPANY_PEPPOL_ENVIRONMENT"), "integration");  // chosen before the call
        accessPoint.failWith(0);
    }
    EXPECT_TRUE(copies->all().empty());
    EXPECT_EQ(rest.requestsTo("POST", "registerpeppol"), 0);
    expectLogClean(logText());
}

TEST_F(PeppolDaoTest, FailedServerCopyStillSaysTheAccessPointPartSucceeded) {
    const std::string secretReply = "reply echoing " + std::string(kApiPassword);
    struct Case {
        const char* name;
        bool registering;
        Failure failure;
        std::string expectedTail;  // after the two sentences
        bool exact;                // false: the failure's own text follows
    };
    const Case cases[] = {
        {"register, 500", true, Failure::withStatus(500, secretReply), " statusCode 500\nException: " + secretReply, true},
        {"unregister, 400", false, Failure::withStatus(400, secretReply), " statusCode 400\nException: " + secretReply, true},
        {"register, connection dropped", true, Failure::drop(), "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rest.clearFailures();
        rest.failRoute("POST", "registerpeppol", c.failure);
        ZaviviSupplier s = supplier();
        if (!c.registering) {
            s.id = "sup-old";
            accessPoint.addSupplier("sup-old");
        }

        const std::string text = c.registering ? PeppolDAO::registerSupplier(s, "integration", "")
                                               : PeppolDAO::unregisterSupplier(s, "integration", "");

        const std::string head =
            std::string("Your company (BE0123456789 Acme Trading) has been correctly ") +
            (c.registering ? "registered to" : "unregistered from") +
            " Peppol in integration.\nBut there was an error backing up the registration to the cloud database:";
        ASSERT_EQ(text.substr(0, head.size()), head);
        if (c.exact) {
            EXPECT_EQ(text.substr(head.size()), c.expectedTail);
        } else {
            EXPECT_EQ(text.substr(head.size(), c.expectedTail.size()), c.expectedTail);
            EXPECT_GT(text.size(), head.size() + c.expectedTail.size()) << text;
        }
        // The access point's part stays done.
        if (c.registering) EXPECT_NE(setting("COMPANY_ZAVIVI_UUID"), "");
        else EXPECT_EQ(setting("COMPANY_ZAVIVI_UUID"), "");
    }
    const std::string log = logText();
    EXPECT_NE(log.find("statusCode 500"), std::string::npos);  // the failure is logged...
    EXPECT_EQ(log.find(secretReply), std::string::npos);       // ...without the reply body
    expectLogClean(log);
}

TEST_F(PeppolDaoTest, CopyIsRefusedOverPlainHttpToAnotherMachine) {
    SessionService::setBaseUrl("http://peppol-copies.invalid/");

    const std::string text = PeppolDAO::saveRegisteredSupplierToCloud(supplier(), "register");

    EXPECT_NE(text.find("But there was an error backing up"), std::string::npos) << text;
    EXPECT_EQ(rest.requestsTo("POST", "registerpeppol"), 0);
    expectLogClean(logText());
}

TEST_F(PeppolDaoTest, ChoosingTheEnvironmentAlwaysDropsTheCredentials) {
    for (const char* environment : {"integration", "integration", "production", ""}) {
        SCOPED_TRACE(environment);
        ZaviviCredentials::set({"client", "secret", "cert", "key", "pw", "/certs", "error"});
        PeppolDAO::setEnvironment(environment);
        const ZaviviCredentials::Values v = ZaviviCredentials::get();
        for (const std::string* field : {&v.clientId, &v.clientSecret, &v.certificate, &v.privateKey,
                                         &v.certificatePassword, &v.certificateFolder, &v.lastError})
            EXPECT_EQ(*field, "");
        EXPECT_EQ(setting("COMPANY_PEPPOL_ENVIRONMENT"), environment);
    }
}

}  // namespace
}  // namespace neska
