// The headless sending from its entry on: the folder list, the login with the password kept for
// unattended runs, the import of the range from the DBF files, the sending to the local access
// point, the status check and the write-back, with the exit status and what stderr says.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "base/services/secure_storage.h"
#include "base/tools/pause.h"
#include "logic/services/login_service.h"
#include "model/om_api/action.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/sqlite_service.h"
#include "support/access_point_server.h"
#include "support/peppol_send_fixture.h"

namespace neska {
namespace {

using test::DbfTestRow;
using Fixture = test::PeppolSendFixture;
using Outbound = test::AccessPointServer::Outbound;

// What stderr received while it was held.
class StderrCapture {
public:
    // Setting the new buffer returns the previous one, which is kept for the destructor to put
    // back.
    StderrCapture() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    // The destructor body runs before the members are destroyed, so std::cerr has its old buffer
    // again by the time buffer_ goes.
    ~StderrCapture() { std::cerr.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    // Must stay declared before old_: members are initialised in this order, and the initialiser
    // of old_ already uses buffer_.
    std::stringstream buffer_;
    std::streambuf* old_;
};

// Sets up a folder, a package of DBF files and a local access point that agree with each other,
// then lets the tests call the headless entry functions in this same process.
class HeadlessDbfTest : public test::DbfBridgeTest {
protected:
    void SetUp() override {
        DbfBridgeTest::SetUp();
        accessPoint.start();
        // The folder's company data, VAT and currency, as a local folder would hold them.
        setFolderKind("local-only");
        Fixture::prepareFolder();
        setSetting("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2025, 1, 1)), true);
        // The ids are read while the folder still counts as local-only and are written into the
        // "codes" rows below, so the imported VAT and currency tables carry the ids the folder
        // already uses.
        const int64_t vat = test::must(LookupTableLDAO::getTableIdSync("VAT", false));
        const int64_t currency = test::must(LookupTableLDAO::getTableIdSync("CURRENCY", false));
        setFolderKind("peppol");
        Result<User> user = UserLDAO::create();
        ASSERT_TRUE(user.ok()) << user.error();
        user.value().userId = "BOT";
        // The hash is made from the user name and the password together. Tests log in by keeping
        // the same "s3cret" with keepPassword; another text gives a failed login.
        user.value().passwordHash = UserPassword::encryptUserPassword("BOT", "s3cret");
        ASSERT_EQ(UserLDAO::save(user.value()), "");
        // Closed so that the run under test has to open the folder itself through its login.
        SqliteService::close();

        CloudDbAccessLDAO::init();
        CloudDbAccess access;
        access.dbType = "peppol";
        access.dbName = "acme";
        access.dbToken = "local";
        access.prefixId = "AC";
        // The list is replaced by this single entry, so "acme" is the one folder name a run can
        // find.
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");

        // The package's files: the journals and lookup tables replace the folder's at login.
        pkg.rows("codes", {DbfTestRow{{"tableid", 1.0}, {"name", std::string("PARAM")}},
                           DbfTestRow{{"tableid", static_cast<double>(vat)}, {"name", std::string("VAT")}},
                           DbfTestRow{{"tableid", static_cast<double>(currency)}, {"name", std::string("CURRENCY")}}});
        pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}, {"type", std::string("CI")}}});
        // C1 has a VAT number and is made known to the access point below; C3 has none, which is
        // why its document ends as "Not to send".
        pkg.rows("cust", {customer("C1", "BE0876543270"), customer("C3", "")});
        // Documents 1 to 3 exist and no others, so a range that reaches 4 has a gap.
        pkg.rows("dochead", {head(1, "C1"), head(2, "C1"), head(3, "C3")});
        pkg.rows("docdet", {row(1), row(2), row(3)});

        accessPoint.addSupplier("SUP-1");
        ThirdParty c1;
        c1.thirdPartyId = "C1";
        c1.vatCountryCode = "BE";
        c1.vatNumber = "BE0876543270";
        c1.addrCountryCode = "BE";
        // The receiver is registered under the reference computed from the same country and VAT
        // number as the C1 row; if the two differed, its documents would not find their receiver.
        accessPoint.setReceiver(Fixture::reference(c1), {"BIS3"});
        // This status is what the check after the sending reads back, and it comes out again as
        // the subject in the "hist" table.
        accessPoint.setSentState(Outbound{.technicalStatus = "created"});
        // Pauses are recorded instead of waited for. The function holds this fixture's pointer, so
        // TearDown has to remove it before the fixture goes.
        Pause::setForTest([this](int64_t ms) { pauses.push_back(ms); });
    }
    void TearDown() override {
        Pause::setForTest(nullptr);
        accessPoint.stop();
        // The runs may leave the database closed, so the folder is opened again before the base
        // class cleans up.
        if (!SqliteService::isOpen()) ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        DbfBridgeTest::TearDown();
    }

    // An empty VAT number leaves the VAT country empty too, which gives a customer without any VAT
    // identity.
    static DbfTestRow customer(const std::string& id, const std::string& vat) {
        return {{"custid", id},          {"groupid", id},           {"name", "Client " + id},
                {"vat", vat},            {"vatcountry", std::string(vat.empty() ? "" : "BE")},
                {"adrstreet", std::string("Main street 1")},        {"adrzip", std::string("1000")},
                {"adrcity", std::string("City")},                   {"adrcountry", std::string("BE")},
                {"email", "buyer@" + id + ".test"}};
    }
    // The number is a double as in the DBF row, while the id needs whole digits: 1.0 becomes
    // "FAC-1", where to_string on the double would give "1.000000". The amounts fit together: 100
    // plus 21 of VAT is 121 to pay.
    static DbfTestRow head(double number, const std::string& third) {
        return {{"docheadid", "FAC-" + std::to_string(static_cast<int>(number))},
                {"jnl", std::string("FAC")}, {"number", number}, {"type", std::string("CI")},
                {"date", std::string("20250304")}, {"thirdid", third}, {"thirdname", "Client " + third},
                {"currid", std::string("EUR")}, {"topay", 121.0}, {"basis1", 100.0}, {"vatid1", std::string("21")},
                {"vatpc1", 21.0}, {"vatamt1", 21.0}};
    }
    // One line that accounts for the whole document: 2 pieces at 50 make 100, and with 21 percent
    // VAT 121, the totals of head().
    static DbfTestRow row(double number) {
        return {{"docdetid", "FAC-" + std::to_string(static_cast<int>(number)) + "-r1"},
                {"jnl", std::string("FAC")}, {"number", number}, {"lineorder", 1.0}, {"artname", std::string("Chair")},
                {"qty", 2.0}, {"unitprice", 50.0}, {"amount", 100.0}, {"vatid", std::string("21")}, {"vatpc", 21.0},
                {"amtvatinc", 121.0}};
    }
    // The arguments as the entry function takes them, names without dashes and numbers as text.
    // Both ends belong to the range.
    static std::map<std::string, std::string> range(int from, int to, const std::string& user = "BOT") {
        return {{"folder", "acme"}, {"user", user}, {"jnl", "FAC"},
                {"numberFrom", std::to_string(from)}, {"numberTo", std::to_string(to)}};
    }
    // Passes the password as one line of input, the way the program would read it, and returns the
    // exit status of the storing mode.
    static int keepPassword(const std::string& password) {
        std::istringstream in(password + "\n");
        return storeUnattendedPassword({{"storeUnattendedPassword", "1"}, {"folder", "acme"}, {"user", "BOT"}}, in);
    }

    test::AccessPointServer accessPoint;
    std::vector<int64_t> pauses;
};

TEST_F(HeadlessDbfTest, TheRangeIsImportedSentCheckedAndWrittenBack) {
    ASSERT_EQ(keepPassword("s3cret"), kExitOk);
    int status = 0;
    std::string err;
    {
        StderrCapture capture;
        status = runHeadlessSending(range(1, 3));
        // The text is copied out before the block ends, since the capture's buffer goes with it.
        err = capture.text();
    }
    EXPECT_EQ(status, kExitOk) << err;
    EXPECT_EQ(err, "");
    // One pause of 10000 ms is expected in the whole run; a second status round would add another
    // entry.
    EXPECT_EQ(pauses, std::vector<int64_t>{10000});
    // The two documents of the customer on Peppol went out; the third one is not to be sent.
    EXPECT_EQ(accessPoint.posted().size(), 2u);
    // Their actions reached the DBF files: one per document, with the status read back.
    const auto hist = test::readDbfTable(pkg.table("hist"));
    std::map<std::string, std::string> subjects;
    std::string ids;
    // The map keeps one subject for a document number, while ids lists every row that was read and
    // is shown if the comparison fails.
    for (const auto& h : hist) {
        subjects[h.at("refnumber")] = h.at("subject");
        ids += h.at("histid") + " " + h.at("refnumber") + "; ";
    }
    EXPECT_EQ(subjects, (std::map<std::string, std::string>{{"1", "created"}, {"2", "created"}, {"3", "Not to send"}}))
        << ids;
    EXPECT_FALSE(exists(pkg.data() / "hist_histid.csv"));
    // The password never shows in the log.
    EXPECT_EQ(logText().find("s3cret"), std::string::npos);
    EXPECT_NE(logText().find("sendDocsToPeppolWithoutUI: start sending documents from acme for user BOT, journal FAC, "
                             "numbers from 1 to 3."),
              std::string::npos);
}

// Documents 2 and 3 exist and only 4 is missing, yet nothing may be posted: the range is checked
// as a whole before the first document goes out.
TEST_F(HeadlessDbfTest, ANumberWithoutItsDocumentSendsNothing) {
    ASSERT_EQ(keepPassword("s3cret"), kExitOk);
    StderrCapture capture;
    EXPECT_EQ(runHeadlessSending(range(2, 4)), kExitFailed);
    EXPECT_EQ(capture.text(), "neska: sendDocsToPeppolWithoutUI: no document FAC 4: nothing sent.\n");
    EXPECT_TRUE(accessPoint.posted().empty());
    EXPECT_NE(logText().find("ERR:sendDocsToPeppolWithoutUI: no document FAC 4: nothing sent."), std::string::npos);
}

// Goes through three states in order: no password kept, a wrong one kept, and a call to the
// storing mode without a user. The first two must fail at the login, before anything is posted.
TEST_F(HeadlessDbfTest, TheUnattendedPasswordComesFromTheProtectedStore) {
    {
        StderrCapture capture;
        EXPECT_EQ(runHeadlessSending(range(1, 1)), kExitFailed);
        EXPECT_NE(capture.text().find("neska: Cannot log in as BOT to acme: "), std::string::npos) << capture.text();
    }
    ASSERT_EQ(keepPassword("wrong"), kExitOk);
    {
        StderrCapture capture;
        EXPECT_EQ(runHeadlessSending(range(1, 1)), kExitFailed);
        EXPECT_NE(capture.text().find("Cannot log in as BOT to acme: "), std::string::npos) << capture.text();
    }
    EXPECT_TRUE(accessPoint.posted().empty());
    // Storing succeeded although the password does not fit the user: it is kept as given, under a
    // key made of folder and user, and only the login finds out.
    EXPECT_EQ(SecureStorage::get(DbfTools::unattendedPasswordKey("acme", "BOT")), "wrong");
    // The store's own mode refuses what it does not know.
    std::istringstream in("x\n");
    StderrCapture capture;
    EXPECT_EQ(storeUnattendedPassword({{"storeUnattendedPassword", "1"}, {"folder", "acme"}}, in), kExitBadArguments);
    EXPECT_NE(capture.text().find("--user is missing"), std::string::npos);
}

// No password is kept here, and still the folder is what the message names: it is looked up before
// the login.
TEST_F(HeadlessDbfTest, AnUnknownFolderIsNamed) {
    StderrCapture capture;
    std::map<std::string, std::string> args = range(1, 1);
    args["folder"] = "nowhere";
    EXPECT_EQ(runHeadlessSending(args), kExitFailed);
    EXPECT_EQ(capture.text(), "neska: The folder nowhere is not in the folder list\n");
    EXPECT_NE(logText().find("ERR:The folder nowhere is not in the folder list"), std::string::npos);
}

}  // namespace
}  // namespace neska
