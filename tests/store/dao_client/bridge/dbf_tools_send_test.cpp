#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "model/om_api/action.h"
#include "support/access_point_server.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/peppol_send_fixture.h"
#include "base/tools/pause.h"

namespace neska {
namespace {

using Fixture = test::PeppolSendFixture;
using Outbound = test::AccessPointServer::Outbound;

// The headless sending in the open folder (start-up has logged in already), beside a package
// whose DBF files hold nothing new: the documents are the folder's.
class HeadlessSendTest : public test::DbfBridgeTest {
protected:
    void SetUp() override {
        DbfBridgeTest::SetUp();
        accessPoint.start();
        // The folder is made as a local one, then opened as the bridged one it stands for.
        setFolderKind("local-only");
        Fixture::prepareFolder();
        Fixture::journal("FAC", "CI");
        accessPoint.addSupplier("SUP-1");
        accessPoint.setReceiver(Fixture::reference(Fixture::customer("C1", "BE0876543270", "POK")), {"BIS3"});
        Fixture::customer("C2", "BE0202239951");  // unknown to the access point: not on Peppol
        Fixture::customer("C3", "");              // no Peppol data at all
        setFolderKind("peppol");
        Pause::setForTest([this](int64_t ms) { pauses.push_back(ms); });
    }
    void TearDown() override {
        Pause::setForTest(nullptr);
        accessPoint.stop();
        DbfBridgeTest::TearDown();
    }

    static std::map<std::string, std::string> range(int from, int to) {
        return {{"folder", "acme"},
                {"user", "ADMIN"},
                {"jnl", " FAC "},
                {"numberFrom", std::to_string(from)},
                {"numberTo", std::to_string(to)},
                {"other", "ignored"}};
    }
    // A document sent before the run, whose last action then holds `state`.
    Doc sentBefore(int64_t number, const std::string& state) {
        Doc doc = Fixture::document("FAC", "CI", "C1", number);
        EXPECT_EQ(Peppol::send(doc), "");
        accessPoint.setOutbound("SUP-1", "invoices", accessPoint.posted().back().id, Outbound{.technicalStatus = state});
        EXPECT_EQ(ActionLDAO::updatePeppolStatus(doc), "");
        return doc;
    }

    test::AccessPointServer accessPoint;
    std::vector<int64_t> pauses;
};

TEST_F(HeadlessSendTest, FirstNumberAboveTheLastSendsNothingAndEndsWell) {
    EXPECT_EQ(DbfTools::sendDocsToPeppolWithoutUI(range(5, 2)), "");
    EXPECT_EQ(pauses, std::vector<int64_t>{10000});
    EXPECT_EQ(accessPoint.requestCount(), 0);
    EXPECT_NE(logText().find("sendDocsToPeppolWithoutUI: start sending documents from acme for user ADMIN, journal FAC, "
                             "numbers from 5 to 2."),
              std::string::npos);
}

TEST_F(HeadlessSendTest, NumberWithoutDocumentFailsBeforeSending) {
    Fixture::document("FAC", "CI", "C1", 1);
    Fixture::document("FAC", "CI", "C1", 3);
    const std::string answer = DbfTools::sendDocsToPeppolWithoutUI(range(1, 3));
    EXPECT_EQ(answer, "sendDocsToPeppolWithoutUI: no document FAC 2: nothing sent.");
    EXPECT_NE(logText().find("ERR:" + answer), std::string::npos);
    EXPECT_TRUE(accessPoint.posted().empty());
    EXPECT_TRUE(pauses.empty());
}

// Only due documents go out: never sent, or last rejected. One that cannot be sent is named in
// the answer, and the others are still sent and checked.
TEST_F(HeadlessSendTest, SendsTheDueDocumentsThenChecksThem) {
    const Doc accepted = sentBefore(1, "accepted");
    const Doc rejected = sentBefore(2, "invalid");
    const Doc fresh = Fixture::document("FAC", "CI", "C1", 3);
    const Doc noPeppol = Fixture::document("FAC", "CI", "C3", 4);
    const Doc stranger = Fixture::document("FAC", "CI", "C2", 5);
    accessPoint.setSentState(Outbound{.technicalStatus = "created"});
    const size_t before = accessPoint.posted().size();
    const size_t at = logText().size();

    EXPECT_EQ(DbfTools::sendDocsToPeppolWithoutUI(range(1, 5)),
              "sendDocsToPeppolWithoutUI: 1 of 3 documents not sent: FAC 5.");
    const std::vector<test::AccessPointServer::Posted> posted = accessPoint.posted();
    ASSERT_EQ(posted.size(), before + 2);
    EXPECT_EQ(pauses, std::vector<int64_t>{10000});
    for (const Doc& d : {rejected, fresh})
        EXPECT_EQ(test::must(ActionLDAO::getLastPeppolActionByDocSync(d))->subject, "created") << d.number;
    EXPECT_EQ(test::must(ActionLDAO::getLastPeppolActionByDocSync(accepted))->subject, "accepted");
    EXPECT_FALSE(test::must(ActionLDAO::getLastPeppolActionByDocSync(noPeppol)));
    EXPECT_EQ(test::must(ActionLDAO::getLastPeppolActionByDocSync(stranger))->subject, "not-registered");
    const std::string log = logText().substr(at);
    EXPECT_NE(log.find("ERR:sendDocsToPeppolWithoutUI: sending document FAC 5 failed: Send doc FAC 5 to Peppol: The "
                       "third party Client C2 is not registered to Peppol"),
              std::string::npos)
        << log;
    // The status of each candidate is asked after the wait: the one not sent has nothing to ask.
    EXPECT_NE(log.find("ERR:sendDocsToPeppolWithoutUI: updating Peppol status for document FAC 5 failed: "),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("updating Peppol status for document FAC 3 failed"), std::string::npos) << log;
}

}  // namespace
}  // namespace neska
