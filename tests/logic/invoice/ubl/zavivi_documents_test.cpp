/*
 * Exercises the outbound, inbound and customer search requests end to end against a local access
 * point, then the credential store they share a namespace with. For the request tests the fixture
 * starts a server in a fresh folder and registers one supplier. Each test then shapes the server's
 * state or fault, runs a request object, and checks both sides: the returned optional, status and
 * error text, and what the server recorded or the log gained. The credential test uses neither
 * server nor folder and steps two threads through a fixed sequence with promises.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "logic/invoice/ubl/zavivi_credentials.h"
#include "logic/invoice/ubl/zavivi_request_customer_search.h"
#include "logic/invoice/ubl/zavivi_request_inbound_document.h"
#include "logic/invoice/ubl/zavivi_request_outbound_document.h"
#include "support/access_point_server.h"
#include "support/folder_test.h"

namespace neska {
namespace {

using Fault = test::AccessPointServer::Fault;

// Sent and received documents against the local HTTPS access point, in a real folder (its log is
// read back), under Brussels time.
class AccessPointDocumentsTest : public test::FolderTest {
protected:
    // Runs once for the whole suite, so the saved value must be static. The conversions from local
    // time expected below hold only while this zone is in force.
    static void SetUpTestSuite() {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        setenv("TZ", "Europe/Brussels", 1);
        // The C library rereads TZ here; setting the variable alone need not change a zone that
        // was already loaded.
        tzset();
    }
    // Puts the process back as it was, so that other suites in the same binary do not inherit
    // Brussels time.
    static void TearDownTestSuite() {
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void SetUp() override {
        FolderTest::SetUp();
        accessPoint.start();
        // SendRefusals gets its 404 by sending as "OTHER", which is not registered here.
        accessPoint.addSupplier("SUP");
    }
    // Reverse order of SetUp: the server stops before the base class tears down the folder.
    void TearDown() override {
        accessPoint.stop();
        FolderTest::TearDown();
    }

    test::AccessPointServer accessPoint;
    // No value means TZ was not set at all, which teardown restores with unsetenv; that differs
    // from a variable set to an empty text.
    static inline std::optional<std::string> savedTz_;
};

TEST_F(AccessPointDocumentsTest, PostedDocumentCarriesTheXmlHeadersAndComesBackAsCreated) {
    const std::string xml = "<Invoice>REQ-MARKER</Invoice>";
    accessPoint.setSentState({.technicalStatus = "created", .transmissionId = "tr-\u00e9"});
    // Remembers the log's length so that the later search covers just what this request appended.
    const size_t before = logText().size();
    ZaviviRequestOutboundDocument request;
    std::optional<ZaviviOutboundDocument> sent = request.send("SUP", "invoices", xml);
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(sent) << request.errorMessage;
    EXPECT_EQ(request.statusCode, 201);
    EXPECT_EQ(sent->id, "out-1");
    EXPECT_EQ(sent->technicalStatus(), "created");
    EXPECT_EQ(sent->supplierId, "SUP");
    EXPECT_EQ(sent->attributes->transmissionId, "tr-\u00e9");  // JSON is UTF-8
    ASSERT_EQ(accessPoint.posted().size(), 1U);
    const test::AccessPointServer::Posted posted = accessPoint.posted().front();
    EXPECT_EQ(posted.kind, "invoices");
    EXPECT_EQ(posted.xml, xml);
    EXPECT_EQ(posted.contentType, "application/xml");
    EXPECT_EQ(posted.contentDisposition, "inline; filename=invoices.xml");
    // The marker stands inside the posted XML, so finding it would mean the document's content was
    // logged.
    EXPECT_EQ(logText().substr(before).find("REQ-MARKER"), std::string::npos);
    // What the access point now says of it.
    EXPECT_EQ(ZaviviRequestOutboundDocument().get("SUP", "invoices", "out-1")->id, "out-1");
}

TEST_F(AccessPointDocumentsTest, SendRefusals) {
    ZaviviRequestOutboundDocument unknownSupplier;
    EXPECT_FALSE(unknownSupplier.send("OTHER", "credit-notes", "<CreditNote/>"));
    EXPECT_EQ(unknownSupplier.statusCode, 404);
    EXPECT_EQ(unknownSupplier.errorMessage,
              "Company not found as sender to Peppol.\nPlease go to Settings > Company data and register the sender.");

    // Answers with well-formed JSON and a 2xx status, yet send must still return nothing and
    // report a parsing error.
    accessPoint.http().post("/einvoicing/peppol/suppliers/SUP/invoices", [](const auto&, httplib::Response& res) {
        res.status = 202;
        res.set_content(R"({"data":{"id":"x","attributes":{}}})", "application/vnd.api+json");
    });
    ZaviviRequestOutboundDocument unreadable;
    EXPECT_FALSE(unreadable.send("SUP", "invoices", "<Invoice/>"));
    // rfind with position 0 can match only at the start, so this is a prefix test; the parser's
    // own detail after it is left open.
    EXPECT_EQ(unreadable.errorMessage.rfind("Error parsing OutboundDocument:\n", 0), 0U) << unreadable.errorMessage;

    // Ids and kinds never reach the path unchecked.
    const int64_t served = accessPoint.requestCount();
    // The suppliers would climb out of the path, leave a segment empty or start a query string;
    // "orders" is a kind that send refuses. The unchanged request count afterwards shows that the
    // refusal happens before anything is sent.
    for (const auto& [supplier, kind] : std::vector<std::pair<std::string, std::string>>{
             {"../suppliers", "invoices"}, {"SUP", "orders"}, {"", "invoices"}, {"SUP?x=1", "invoices"}}) {
        ZaviviRequestOutboundDocument bad;
        EXPECT_FALSE(bad.send(supplier, kind, "<Invoice/>")) << supplier << " " << kind;
        EXPECT_NE(bad.errorMessage, "") << supplier;
    }
    EXPECT_FALSE(ZaviviRequestOutboundDocument().get("SUP", "invoices", "a/b"));
    EXPECT_EQ(accessPoint.requestCount(), served);
}

TEST_F(AccessPointDocumentsTest, InboundListReadsEveryElementOrRefusesTheWhole) {
    // Brussels is at UTC+1 in January, so 10:15 local becomes 09:15Z. The UTC value below is not
    // shifted, and its 5 milliseconds are padded to "005".
    EXPECT_EQ(ZaviviRequestInboundDocument::fromCreatedAtText(DateTime::local(2025, 1, 31, 10, 15)),
              "2025-01-31T09:15:00.000Z");
    EXPECT_EQ(ZaviviRequestInboundDocument::fromCreatedAtText(DateTime::utc(2025, 7, 1, 8, 0, 0, 5)),
              "2025-07-01T08:00:00.005Z");

    // With a start of 09:15Z, in-1 (09:00) is too early and in-3 belongs to another supplier,
    // which leaves in-2 (09:30).
    accessPoint.addInbound("SUP", "in-1", "2025-01-31T09:00:00.000Z", "<Invoice>1</Invoice>");
    accessPoint.addInbound("SUP", "in-2", "2025-01-31T09:30:00.000Z", "<Invoice>2</Invoice>");
    accessPoint.addInbound("OTHER", "in-3", "2025-01-31T09:30:00.000Z", "<Invoice>3</Invoice>");
    ZaviviRequestInboundDocument request;
    std::optional<std::vector<ZaviviInboundDocument>> listed = request.list("SUP", DateTime::local(2025, 1, 31, 10, 15));
    ASSERT_TRUE(listed) << request.errorMessage;
    ASSERT_EQ(listed->size(), 1U);
    EXPECT_EQ(listed->front().id, "in-2");
    ASSERT_TRUE(listed->front().attributes && listed->front().attributes->createdAt);
    EXPECT_EQ(*listed->front().attributes->createdAt, DateTime::utc(2025, 1, 31, 9, 30));
    EXPECT_EQ(listed->front().relationships->supplier->data.id, "SUP");
    EXPECT_EQ(accessPoint.inboundListQueries(),
              std::vector<std::string>{"fromCreatedAt=2025-01-31T09:15:00.000Z&supplierId=SUP"});

    struct Case {
        std::string body;
        std::optional<size_t> count;  // none: the list is refused
        std::string error;
    };
    // One bad element spoils the list: in the third case "a" is readable, but the date of "b"
    // gives no list instead of a list of one. Attributes may be absent and relationships empty,
    // but a supplier that is present needs its "data" object.
    const std::vector<Case> cases{
        {R"({"data":[]})", 0, ""},
        {R"({"data":[{"id":"a"},{"id":"b","type":"t","relationships":{}}]})", 2, ""},
        {R"({"data":[{"id":"a"},{"id":"b","attributes":{"createdAt":"yesterday"}}]})", std::nullopt,
         "Error while decoding the list of documents to import:\n\"createdAt\" is not a date: yesterday"},
        {R"({"data":{"id":"a"}})", std::nullopt, "Error while decoding the list of documents to import:\n"},
        {R"({"data":[{"id":"a","relationships":{"supplier":{}}}]})", std::nullopt,
         "Error while decoding the list of documents to import:\nmissing object \"data\""},
    };
    for (const Case& c : cases) {
        accessPoint.setInboundListBody(c.body);
        // A new request for each case keeps an earlier error message from satisfying a later
        // check.
        ZaviviRequestInboundDocument r;
        std::optional<std::vector<ZaviviInboundDocument>> got = r.list("SUP", DateTime::utc(2025, 1, 1));
        EXPECT_EQ(got.has_value(), c.count.has_value()) << c.body;
        if (got && c.count) EXPECT_EQ(got->size(), *c.count) << c.body;
        EXPECT_EQ(r.errorMessage.rfind(c.error, 0), 0U) << c.body << ": " << r.errorMessage;
    }
}

TEST_F(AccessPointDocumentsTest, InboundFailuresAndDownloads) {
    // The declaration, the non-ASCII letter and the final newline must all come back unchanged, as
    // the download is compared whole.
    accessPoint.addInbound("SUP", "in-1", "2025-01-31T09:00:00.000Z", "<?xml version=\"1.0\"?>\n<Invoice>é</Invoice>\n");
    ZaviviRequestInboundDocument download;
    EXPECT_EQ(download.get("in-1"), "<?xml version=\"1.0\"?>\n<Invoice>é</Invoice>\n");

    accessPoint.failDownload("in-1", 404);
    ZaviviRequestInboundDocument missing;
    EXPECT_FALSE(missing.get("in-1"));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_NE(missing.errorMessage.find("in-1"), std::string::npos);
    EXPECT_NE(missing.errorMessage.find("404"), std::string::npos);

    // 204 is a success status in HTTP, but list needs a body to decode and so treats it as a
    // failure.
    accessPoint.http().get("/einvoicing/peppol/inbound-documents", [](const auto&, httplib::Response& res) {
        res.status = 204;
    });
    ZaviviRequestInboundDocument noList;
    EXPECT_FALSE(noList.list("SUP", DateTime::utc(2025, 1, 1)));
    EXPECT_EQ(noList.errorMessage, "Error getting the list of documents to import (status 204):\n");
}

// A connection dropped mid-answer and an answer that is not JSON end as error texts; nothing of
// the bodies reaches the log.
TEST_F(AccessPointDocumentsTest, DroppedConnectionAndBadJsonAreErrorTexts) {
    // The document exists on the server, so the failures below come from the fault alone; the last
    // get, with the fault removed, confirms it.
    accessPoint.setOutbound("SUP", "invoices", "doc-1", {.technicalStatus = "sent"});
    const size_t before = logText().size();

    accessPoint.setFault(Fault::DropConnection);
    ZaviviRequestOutboundDocument dropped;
    EXPECT_FALSE(dropped.get("SUP", "invoices", "doc-1"));
    // No complete answer arrived, so there is no HTTP status to report and the code stays 0.
    EXPECT_EQ(dropped.statusCode, 0);
    EXPECT_NE(dropped.errorMessage.find("\nException: "), std::string::npos) << dropped.errorMessage;
    ZaviviRequestInboundDocument droppedList;
    EXPECT_FALSE(droppedList.list("SUP", DateTime::utc(2025, 1, 1)));
    EXPECT_NE(droppedList.errorMessage.find("\nException: "), std::string::npos) << droppedList.errorMessage;

    // A fault stays in force until it is replaced, so this one covers the three requests that
    // follow.
    accessPoint.setFault(Fault::BadJson);
    ZaviviRequestOutboundDocument bad;
    EXPECT_FALSE(bad.get("SUP", "invoices", "doc-1"));
    EXPECT_EQ(bad.errorMessage.rfind("Error parsing OutboundDocument:\n", 0), 0U) << bad.errorMessage;
    ZaviviRequestInboundDocument badList;
    EXPECT_FALSE(badList.list("SUP", DateTime::utc(2025, 1, 1)));
    EXPECT_EQ(badList.errorMessage.rfind("Error while decoding the list of documents to import:\n", 0), 0U);
    // The search returns a plain vector, so an unreadable answer shows up as no results.
    ZaviviRequestCustomerSearch badSearch;
    EXPECT_EQ(badSearch.execute("0208", "1"), std::vector<std::string>{});

    accessPoint.setFault(Fault::None);
    EXPECT_TRUE(ZaviviRequestOutboundDocument().get("SUP", "invoices", "doc-1"));
    EXPECT_EQ(logText().substr(before).find("unterminated"), std::string::npos);
}

// Each thread holds its own credentials and token; an environment change empties them on all.
TEST(AccessPointCredentials, HeldPerThreadAndClearedOnAll) {
    // Starts from a known state, since values set earlier on this thread would otherwise still be
    // held.
    ZaviviCredentials::clear();
    ZaviviCredentials::set({"client-main", "s", "c", "k", "", "", ""});
    ZaviviCredentials::setToken({"token-main", 300, 0});

    // The promises fix the order: the worker reads, sets its own values and signals loaded; the
    // main thread checks its values, clears and signals cleared; the worker reads again. Without
    // them the second reading could come before the clear.
    std::promise<void> loaded, cleared;
    std::promise<std::string> before, after;
    std::thread worker([&] {
        // A store shared between threads would give "client-main|token-main" here; a bare "|"
        // shows that the new thread began with neither value.
        before.set_value(ZaviviCredentials::get().clientId + "|" + ZaviviCredentials::token().accessToken);
        ZaviviCredentials::set({"client-worker", "s", "c", "k", "", "", ""});
        ZaviviCredentials::setToken({"token-worker", 300, 0});
        loaded.set_value();
        cleared.get_future().wait();
        after.set_value(ZaviviCredentials::get().clientId + "|" + ZaviviCredentials::token().accessToken);
    });
    EXPECT_EQ(before.get_future().get(), "|");
    loaded.get_future().wait();
    EXPECT_EQ(ZaviviCredentials::get().clientId, "client-main");
    EXPECT_EQ(ZaviviCredentials::token().accessToken, "token-main");
    // Called on the main thread, yet the worker's next reading must also be empty.
    ZaviviCredentials::clear();
    cleared.set_value();
    EXPECT_EQ(after.get_future().get(), "|");
    // The worker uses the promises by reference, so it must end before they go out of scope. The
    // checks above are EXPECTs: a failed ASSERT would return early and destroy a thread that is
    // still joinable, which terminates the program.
    worker.join();
    EXPECT_FALSE(ZaviviCredentials::get().isLoaded());
    EXPECT_TRUE(ZaviviCredentials::token().accessToken.empty());
}

}  // namespace
}  // namespace neska
