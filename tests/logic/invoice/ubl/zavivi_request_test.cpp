#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logic/invoice/ubl/zavivi_request_customer_search.h"
#include "logic/invoice/ubl/zavivi_request_outbound_document.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "support/access_point_server.h"
#include "support/folder_test.h"

namespace neska {
namespace {

class AccessPointRequestTest : public ::testing::Test {
protected:
    void SetUp() override { accessPoint.start(); }
    void TearDown() override { accessPoint.stop(); }
    test::AccessPointServer accessPoint;
};

TEST_F(AccessPointRequestTest, CustomerSearchListsTheAcceptedFormats) {
    accessPoint.setReceiver("0208:0123456749", {"BIS3", "UBL.BE"});
    accessPoint.setReceiver("9944:NL1", {"UBL.BE"});
    accessPoint.setReceiver("9944:NL2", {});
    struct Case {
        std::string endpoint;
        std::optional<std::vector<std::string>> kinds;
        int status;
    };
    const std::vector<Case> cases{{"0208:0123456749", std::vector<std::string>{"BIS3", "UBL.BE"}, 200},
                                  {"9944:NL1", std::vector<std::string>{"UBL.BE"}, 200},
                                  {"9944:NL2", std::vector<std::string>{}, 200},
                                  {"9944:NL3", std::nullopt, 404}};
    for (const Case& c : cases) {
        ZaviviRequestCustomerSearch request;
        const std::string scheme = c.endpoint.substr(0, 4);
        EXPECT_EQ(request.execute(scheme, c.endpoint.substr(5)), c.kinds) << c.endpoint;
        EXPECT_EQ(request.statusCode, c.status) << c.endpoint;
        EXPECT_EQ(request.errorMessage, "") << c.endpoint;
    }
}

TEST_F(AccessPointRequestTest, CustomerReferenceWithAQuoteTravelsAsJson) {
    ZaviviRequestCustomerSearch request;
    EXPECT_FALSE(request.execute("0208", "a\"b"));
    ASSERT_EQ(accessPoint.searchedReferences().size(), 1U);
    EXPECT_EQ(accessPoint.searchedReferences().front(), "0208:a\"b");
}

TEST_F(AccessPointRequestTest, FailingStatusesBecomeTheirTextsAndTheBody) {
    struct Case {
        int status;
        std::string start;
    };
    for (const Case& c : std::vector<Case>{{500, "Error: Internal Server Error (500)\n"},
                                           {401, "Error: Wrong Peppol Credentials."},
                                           {418, "Error: Unknown error statusCode (418)\n"},
                                           {503, "Server in maintenance (503)\nback soon"}}) {
        accessPoint.failWith(c.status, "back soon");
        ZaviviRequestCustomerSearch request;
        EXPECT_FALSE(request.execute("0208", "1"));
        EXPECT_EQ(request.statusCode, c.status);
        EXPECT_EQ(request.errorMessage.rfind(c.start, 0), 0U) << request.errorMessage;
        EXPECT_NE(request.errorMessage.find("back soon"), std::string::npos);
    }
}

TEST_F(AccessPointRequestTest, SentDocumentIsReadWithItsStatuses) {
    test::AccessPointServer::Outbound sent;
    sent.technicalStatus = "";
    sent.status = "created";
    sent.createdAt = "2026-03-01T09:15:00.000Z";
    sent.transmissionId = "T-1";
    sent.errorsJson = R"([{"code":"E1","detail":"bad"}, "plain", 7])";
    accessPoint.setOutbound("SUP", "invoices", "doc-1", sent);
    ZaviviRequestOutboundDocument request;
    std::optional<ZaviviOutboundDocument> doc = request.get("SUP", "invoices", "doc-1");
    ASSERT_TRUE(doc) << request.errorMessage;
    EXPECT_EQ(doc->id, "doc-1");
    EXPECT_EQ(doc->supplierId, "SUP");
    EXPECT_EQ(doc->technicalStatus(), "created");
    ASSERT_TRUE(doc->attributes->createdAt);
    EXPECT_EQ(*doc->attributes->createdAt, DateTime::utc(2026, 3, 1, 9, 15));
    ASSERT_TRUE(doc->attributes->errors);
    EXPECT_EQ(*doc->attributes->errors,
              (std::vector<ZaviviError>{{"E1", "bad"}, {"plain"}, {"7"}}));

    sent.status = "";
    accessPoint.setOutbound("SUP", "invoices", "doc-2", sent);
    EXPECT_EQ(ZaviviRequestOutboundDocument().get("SUP", "invoices", "doc-2")->technicalStatus(), "unknown");
    sent.withAttributes = false;
    accessPoint.setOutbound("SUP", "credit-notes", "doc-3", sent);
    ZaviviRequestOutboundDocument noAttributes;
    EXPECT_FALSE(noAttributes.get("SUP", "credit-notes", "doc-3"));
    EXPECT_EQ(noAttributes.errorMessage.rfind("Error parsing OutboundDocument:\n", 0), 0U);
}

TEST_F(AccessPointRequestTest, UnknownOrUnreadableSentDocument) {
    ZaviviRequestOutboundDocument unknown;
    EXPECT_FALSE(unknown.get("SUP", "invoices", "nope"));
    EXPECT_EQ(unknown.statusCode, 404);
    EXPECT_EQ(unknown.errorMessage, "The document was not found on Peppol.");

    accessPoint.http().get("/einvoicing/peppol/suppliers/SUP/invoices/bad", [](const auto&, httplib::Response& res) {
        res.set_content(R"({"data":{"id":"bad","attributes":{}}})", "application/vnd.api+json");
    });
    ZaviviRequestOutboundDocument bad;
    EXPECT_FALSE(bad.get("SUP", "invoices", "bad"));
    EXPECT_EQ(bad.errorMessage.rfind("Error parsing OutboundDocument:\n", 0), 0U);
    EXPECT_NE(bad.errorMessage.find("relationships"), std::string::npos);
}

TEST(AccessPointRequestNoAddress, FailsWithAClearText) {
    ZaviviRequestBase::setBaseAddress("");
    ZaviviRequestCustomerSearch request;
    EXPECT_FALSE(request.execute("0208", "1"));
    EXPECT_EQ(request.errorMessage, "The address of the Peppol access point is not configured.");
}

// What the access-point client logs of an exchange: the request line, the status and the sizes,
// never a body (they hold customer data and account numbers).
class AccessPointLogTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        accessPoint.start();
    }
    void TearDown() override {
        accessPoint.stop();
        FolderTest::TearDown();
    }
    test::AccessPointServer accessPoint;
};

TEST_F(AccessPointLogTest, NoBodyReachesTheLog) {
    const std::string unreadable = R"({"data":{"id":"RSP-MARKER)";
    accessPoint.http().get("/einvoicing/peppol/suppliers/SUP/invoices/bad", [&](const auto&, httplib::Response& res) {
        res.set_content(unreadable, "application/vnd.api+json");
    });
    accessPoint.http().post("/einvoicing/suppliers", [&](const auto&, httplib::Response& res) {
        res.status = 201;
        res.set_content(unreadable, "application/vnd.api+json");
    });
    ZaviviSupplier supplier;
    supplier.attributes.enterpriseIdentification.vatNumber = "BE0123456789";
    supplier.attributes.ibans.push_back({"", "REQ-MARKER-IBAN"});
    struct Case {
        std::string what;
        std::function<std::string()> exchange;  // the request's error text
        std::string logged;                     // a part of the error line
    };
    const std::vector<Case> cases{
        {"failing status",
         [&] {
             accessPoint.failWith(500, "RSP-MARKER in the answer");
             ZaviviRequestCustomerSearch request;
             request.execute("0208", "REQ-MARKER");
             accessPoint.failWith(0);
             return request.errorMessage;
         },
         "Response statusCode=500, 24 bytes"},
        {"unreadable answer",
         [] {
             ZaviviRequestOutboundDocument request;
             request.get("SUP", "invoices", "bad");
             return request.errorMessage;
         },
         "error parsing OutboundDocument:\nthe answer is not valid JSON (byte "},
        {"unreadable supplier",
         [&] {
             ZaviviRequestSupplier request;
             request.create(supplier);
             return request.errorMessage;
         },
         "answer is not a supplier: the answer is not valid JSON (byte "},
        {"no connection",
         [] {
             const std::string address = ZaviviRequestBase::baseAddress();
             ZaviviRequestBase::setBaseAddress(test::unusedPortUrl());
             ZaviviRequestCustomerSearch request;
             request.execute("0208", "REQ-MARKER");
             ZaviviRequestBase::setBaseAddress(address);
             return request.errorMessage;
         },
         "\nBody: "},
    };
    for (const Case& c : cases) {
        const size_t before = logText().size();
        EXPECT_NE(c.exchange(), "") << c.what;
        const std::string log = logText().substr(before);
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ":\n" << log;
        EXPECT_EQ(log.find("MARKER"), std::string::npos) << c.what << ":\n" << log;
    }
}

class ZaviviToolsTest : public test::FolderTest {};

TEST_F(ZaviviToolsTest, StatusListsFollowTheCompanySettings) {
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusToCheck("created"));
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusToCheck("unknown/accepted"));
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusToCheck("sent"));
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusRejected("not-registered"));
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusRejected("sent/rejected"));
    // Whole names only: "sen" is no prefix match of "sending".
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusToCheck("sen"));
    ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolCheckStatuses(), DynValue("sent")), "");
    EXPECT_TRUE(ZaviviTools::isTechnicalStatusToCheck("sent"));
    EXPECT_FALSE(ZaviviTools::isTechnicalStatusToCheck("created"));
}

TEST(PeppolTexts, PleaseRegisterNamesTheBookingCompany) {
    EXPECT_EQ(Peppol::pleaseRegister(""),
              "You have to register the company to Peppol before sending invoices or credit notes.\n"
              "Go in Settings > Company\nFill/check all company data and click on [Register]");
    EXPECT_NE(Peppol::pleaseRegister("B2").find("Select the company you want to register (B2)\n"), std::string::npos);
}

}  // namespace
}  // namespace neska
