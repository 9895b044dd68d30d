/*
 * Sends stored documents through Peppol::send to an access point server started for each test,
 * then compares the text returned with the traces left behind. Those traces are the requests and
 * posts the server saw, the actions recorded for the document, the log, and the files in the UBL
 * folder. A test that needs another company calls prepareFolder again after SetUp, and must do so
 * before it sends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "model/om_api/action.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "support/access_point_server.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/peppol_send_fixture.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using Fixture = test::PeppolSendFixture;

class PeppolSendTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        accessPoint.start();
        Fixture::prepareFolder();
        Fixture::journal("FAC", "CI");
        Fixture::journal("NC", "CC");
        Fixture::journal("BL", "DN");
        accessPoint.addSupplier("SUP-1");
    }
    void TearDown() override {
        accessPoint.stop();
        FolderTest::TearDown();
    }

    static std::string ublFile(const Doc& doc) { return test::must(DocLDAO::getFileNameUbl(doc)); }
    // A folder that does not exist gives the same empty list as one without files, so a test can
    // ask for empty() in both cases. Directory order is unspecified, so the names themselves are
    // compared just where a single file is expected.
    static std::vector<std::string> ublFolder() {
        std::vector<std::string> names;
        const fs::path dir = FileTools::getDbUblDir(SessionService::dbName());
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
    // Counts by journal and number rather than by document id, and whatever the kind of action.
    // Two documents of one test need a different journal or number to be counted apart.
    static int64_t actionsOf(const Doc& doc) {
        return test::must(ActionLDAO::getCountFilter({{"docJournalId", doc.journalId}, {"docNumber", doc.number}}));
    }
    // Reads the record again by id, so the check bears on what was saved and not on the object
    // handed to send. The document must exist, as the result is dereferenced.
    static Doc stored(const Doc& doc) { return *test::must(DocLDAO::getSync(doc.id)); }

    test::AccessPointServer accessPoint;
};

TEST_F(PeppolSendTest, RefusedBeforeAnythingIsAsked) {
    Fixture::customer("C1");
    Doc delivery = Fixture::document("BL", "DN", "C1", 1);
    // No customer NOBODY is created, so this document passes the type check and stops at the third
    // party.
    Doc orphan = Fixture::document("FAC", "CI", "NOBODY", 2);
    EXPECT_EQ(Peppol::send(delivery), "You can only send customer invoices or credit notes to Peppol");
    // Batch mode does not silence this refusal, unlike the missing format in the next test, where
    // the batch error is empty.
    EXPECT_EQ(Peppol::send(orphan, true), "The document FAC 2 has no third party");
    EXPECT_EQ(accessPoint.requestCount(), 0);
    // Counts cannot be negative, so a sum of 0 proves both are 0.
    EXPECT_EQ(actionsOf(delivery) + actionsOf(orphan), 0);
    EXPECT_TRUE(ublFolder().empty());
}

// A customer that accepts only another format is asked twice, recorded once as not registered,
// and no UBL is written; in batch mode the answer is empty but tells the outcome.
TEST_F(PeppolSendTest, CustomerNotAcceptingTheFormat) {
    const ThirdParty customer = Fixture::customer("C1");
    accessPoint.setReceiver(Fixture::reference(customer), {"UBL.BE"});
    const std::string warning =
        "Send doc FAC 1 to Peppol: The third party Client C1 does not accept the BIS 3.0 format";
    Doc first = Fixture::document("FAC", "CI", "C1", 1);
    EXPECT_EQ(Peppol::send(first), warning);
    EXPECT_EQ(accessPoint.searchedReferences().size(), 2U);
    EXPECT_EQ(actionsOf(first), 1);
    std::optional<Action> action = test::must(ActionLDAO::getLastPeppolActionByDocSync(first));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->subject, "not-registered");
    EXPECT_NE(logText().find("WRN:" + warning), std::string::npos);

    Doc second = Fixture::document("FAC", "CI", "C1", 2);
    const Peppol::SendOutcome batch = Peppol::sendWithOutcome(second, true);
    EXPECT_EQ(batch.error, "");
    EXPECT_TRUE(batch.notOnPeppol);
    EXPECT_EQ(actionsOf(second), 1);
    EXPECT_TRUE(ublFolder().empty());
    EXPECT_TRUE(accessPoint.posted().empty());
}

TEST_F(PeppolSendTest, CompanyWithoutSupplierIdIsAskedToRegister) {
    Fixture::prepareFolder("B1", "");
    // Tying the journal to B1 makes that company the sender, instead of the one prepared in SetUp.
    Fixture::journal("FB1", "CI", "B1");
    const ThirdParty customer = Fixture::customer("C1");
    accessPoint.setReceiver(Fixture::reference(customer), {"BIS3"});
    Doc doc = Fixture::document("FB1", "CI", "C1", 7);
    const std::string answer = Peppol::send(doc);
    EXPECT_EQ(answer, Peppol::pleaseRegister("B1"));
    EXPECT_NE(answer.find("Select the company you want to register (B1)"), std::string::npos);
    // The UBL is written before the send stops, so the file exists although nothing was posted and
    // no action recorded.
    EXPECT_EQ(ublFolder(), std::vector<std::string>{"FB1-7.xml"});
    // rfind with position 0 can match at the very start alone, so a result of 0 means the text
    // begins with the XML declaration.
    EXPECT_EQ(FileTools::fileToString(ublFile(doc)).first.rfind("<?xml", 0), 0U);
    EXPECT_TRUE(accessPoint.posted().empty());
    EXPECT_EQ(actionsOf(doc), 0);
}

TEST_F(PeppolSendTest, PostedDocumentIsKeptAndRecorded) {
    const ThirdParty customer = Fixture::customer("C1", "BE0876543270", "POK");
    struct Case {
        std::string journal;
        std::string type;
        std::string kind;
    };
    const std::vector<Case> cases{{"FAC", "CI", "invoices"}, {"NC", "CC", "credit-notes"}};
    // The server is not reset between the two cases, so its list of posts grows: 1 after the
    // invoice, 2 after the credit note. Both documents have number 3; the journal keeps their
    // files apart.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        Doc doc = Fixture::document(c.journal, c.type, "C1", 3);
        EXPECT_EQ(Peppol::send(doc), "");
        // A customer already known as registered is not asked again.
        EXPECT_TRUE(accessPoint.searchedReferences().empty());
        // Fatal on purpose: back() on an empty list would be undefined.
        ASSERT_EQ(accessPoint.posted().size(), i + 1);
        const test::AccessPointServer::Posted posted = accessPoint.posted().back();
        EXPECT_EQ(posted.supplierId, "SUP-1");
        EXPECT_EQ(posted.kind, c.kind);
        EXPECT_EQ(posted.contentType, "application/xml");
        // The file name in the header is the same for credit notes; the kind is what differs.
        EXPECT_EQ(posted.contentDisposition, "inline; filename=invoices.xml");
        EXPECT_EQ(posted.xml.rfind("<?xml", 0), 0U);
        // The copy kept on disk must be exactly the XML the server received.
        EXPECT_EQ(FileTools::fileToString(ublFile(doc)).first, posted.xml);

        std::optional<Action> action = test::must(ActionLDAO::getLastPeppolActionByDocSync(doc));
        ASSERT_TRUE(action);
        // The action carries the id the server gave the post, which ties the record to it.
        EXPECT_EQ(action->sysUId, posted.id);
        EXPECT_EQ(action->subject, "created");
        EXPECT_EQ(action->status, "WAIT");
        EXPECT_EQ(stored(doc).peppolTechnicalStatus, DocXDAO::technicalStatusIndex("created"));
    }
    // Each copy written whole under its own name, nothing left beside it.
    EXPECT_EQ(ublFolder().size(), 2U);
}

TEST_F(PeppolSendTest, SupplierUnknownAtTheAccessPoint) {
    // SUP-GONE is not added to the server, which knows SUP-1 alone, so the post is answered with
    // 404.
    Fixture::prepareFolder("", "SUP-GONE");
    Fixture::customer("C1", "BE0876543270", "POK");
    Doc doc = Fixture::document("FAC", "CI", "C1", 4);
    EXPECT_EQ(Peppol::send(doc),
              "Company not found as sender to Peppol.\nPlease go to Settings > Company data and register the sender.");
    EXPECT_NE(logText().find("ERR:request.send('SUP-GONE', 'invoices', ubl(FAC-4)) error: statusCode=404\n"),
              std::string::npos);
    // A failed post leaves its UBL on disk but no action.
    EXPECT_EQ(actionsOf(doc), 0);
    EXPECT_EQ(ublFolder(), std::vector<std::string>{"FAC-4.xml"});
}

}  // namespace
}  // namespace neska
