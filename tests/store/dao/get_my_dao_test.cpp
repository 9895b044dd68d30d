/*
 * Runs the account reads and the admin log read against a test REST server and compares the
 * decoded records, error texts, recorded requests and log lines. The fixture installs an account
 * on the server; each test then swaps the body or adds a failure for a route before calling a DAO.
 * The account reads hand back a pair of optional value and error text, while the log list throws a
 * DaoException on failure. Server state carries over between the steps of one test, so the order
 * of body changes, failures and calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/dao/admin_log_dao.h"
#include "store/dao/base_dao.h"
#include "store/dao/get_my_dao.h"
#include "support/rest_account.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using Failure = test::RestServer::Failure;
using AccountJson = test::RestAccount::Json;

class AccountReadTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the account is installed on the server object the
        // base class provides.
        RestFolderTest::SetUp();
        // The log level is shared state outside the fixture, not a member that goes away with the
        // test.
        LogService::logLevel = 1;
        account.install(rest);
    }

    test::RestAccount account;
};

// Every failure of a read becomes the error text, with no value.
TEST_F(AccountReadTest, GetMyAnswersAnObjectOrAnErrorText) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<int> status;  // a failure of the route
        std::string error;          // the start of the error text; "" for success
        // True compares the whole text; false checks the prefix, for rows where the rest of the
        // message is not fixed here.
        bool exact;
    };
    const std::vector<Case> cases = {
        {"an object", AccountJson::object({{"a", 1}}).dump(), std::nullopt, "", true},
        {"401", "{}", 401, "Error: 401", true},
        {"500", "{}", 500, "Error: 500", true},
        {"an array", "[{\"a\": 1}]", std::nullopt, "Error: ", false},
        {"not JSON", "<html>", std::nullopt, "Error: ", false},
        {"a number", "12", std::nullopt, "Error: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure from an earlier row must not leak into the next: "an array" follows "500" and
        // has to be judged by its body alone.
        rest.clearFailures();
        account.setCompanyBody(c.body);
        if (c.status) rest.failRoute("GET", "myadmincompany", Failure::withStatus(*c.status, "refused"));
        auto [value, error] = GetMyDAO::getMy("myadmincompany");
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ((*value)["a"], 1);
        } else {
            EXPECT_FALSE(value.has_value());
            // rfind with position 0 matches at the very start or not at all, so it works as a
            // prefix test.
            if (c.exact) EXPECT_EQ(error, c.error);
            else EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            // With an exact text of 10 characters, "Error: 401", the size must exceed 9; with the
            // 7 characters of "Error: " it must exceed 7, so a bare prefix without a reason fails.
            EXPECT_GT(error.size(), c.error.size() - (c.exact ? 1 : 0));
        }
    }
    // Sent with the folder's headers and no query.
    const auto recorded = rest.recorded();
    // The last request belongs to the final row, "a number". The fatal check keeps back() from
    // being called on an empty vector.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().path, "myadmincompany");
    EXPECT_EQ(recorded.back().query, "");
}

TEST_F(AccountReadTest, CompanyAndUserRecords) {
    // No body has been set in this test yet, so these values come from what the account installed.
    auto company = GetMyDAO::getMyAdminCompany();
    EXPECT_EQ(company.second, "");
    ASSERT_TRUE(company.first.has_value());
    EXPECT_EQ(company.first->name, "Acme Trading");
    EXPECT_EQ(company.first->vatCountry, "BE");
    EXPECT_EQ(company.first->vatNumber, "0123456789");
    EXPECT_EQ(company.first->externalIntId, 12);

    // The screens need the e-mail address only: the account's login and password are not kept.
    auto user = GetMyDAO::getMyAdminUser();
    EXPECT_EQ(user.second, "");
    ASSERT_TRUE(user.first.has_value());
    EXPECT_EQ(user.first->email, "me@acme.test");
    EXPECT_EQ(user.first->login, "");
    EXPECT_EQ(user.first->password, "");

    // Decoding failures, and a failure of the read passed on unchanged.
    AccountJson noId = test::RestAccount::company();
    // A company without its sqlId must be refused as a whole rather than returned with a default
    // id.
    noId.erase("sqlId");
    account.setCompanyBody(noId.dump());
    AccountJson badStamp = test::RestAccount::user();
    // A number in createdBy is the decoding failure for the user record.
    badStamp["createdBy"] = 5;
    account.setUserBody(badStamp.dump());
    company = GetMyDAO::getMyAdminCompany();
    EXPECT_FALSE(company.first.has_value());
    EXPECT_EQ(company.second.rfind("Error parsing AdminCompany: ", 0), 0u) << company.second;
    user = GetMyDAO::getMyAdminUser();
    EXPECT_FALSE(user.first.has_value());
    EXPECT_EQ(user.second.rfind("Error parsing AdminUser: ", 0), 0u) << user.second;
    // The parse error may describe the fault but must not quote the password held in the body.
    EXPECT_EQ(user.second.find(test::RestAccount::kPassword), std::string::npos);

    // The undecodable user body is still in place, so getting "Error: 500" shows that the status
    // is reported before the body is looked at.
    rest.failRoute("GET", "myadminuser", Failure::withStatus(500, "down"));
    user = GetMyDAO::getMyAdminUser();
    EXPECT_FALSE(user.first.has_value());
    EXPECT_EQ(user.second, "Error: 500");

    // Covers the successful reads, the parse failures and the 500 alike, since the log is read
    // after the last of them.
    const std::string log = logText();
    EXPECT_EQ(log.find(test::RestAccount::kPassword), std::string::npos);
    EXPECT_EQ(log.find(test::RestAccount::kLogin), std::string::npos);
}

TEST_F(AccountReadTest, AdminLogOfAPeriod) {
    // A live entry carries createdBy and modifiedBy; the last failure row below leaves them out
    // and is refused.
    AccountJson live = {{"sqlId", 3},       {"source", "C"},        {"level", 2},  {"message", "m"},
                        {"count", 1},       {"deleted", false},     {"createdBy", "x"}, {"modifiedBy", "x"}};
    // The deleted elements name their id in lower case; the other spelling is not read for them.
    AccountJson deletedLower = {{"sqlid", 7}, {"deleted", true}};
    AccountJson deletedCamel = {{"sqlId", 7}, {"deleted", true}};
    account.setLogBody(AccountJson::array({live, deletedLower, deletedCamel}).dump());

    const DateTime from = DateTime::local(2026, 3, 1);
    // BETWEEN includes both ends, so the period has to run to the last second of the 31st to cover
    // that day.
    const DateTime to = DateTime::local(2026, 3, 31, 23, 59, 59);
    auto list = AdminLogDAO::getList(SessionService::apiParam(), from, to);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_FALSE((*list)[0].deleted);
    EXPECT_EQ((*list)[0].externalIntId, 3);
    EXPECT_EQ((*list)[0].message, "m");
    EXPECT_TRUE((*list)[1].deleted);
    EXPECT_EQ((*list)[1].externalIntId, 7);
    EXPECT_TRUE((*list)[2].deleted);
    // The id under "sqlId" is ignored for a deleted element, which leaves 0 instead of 7. The
    // element still stays in the list.
    EXPECT_EQ((*list)[2].externalIntId, 0);

    const auto recorded = rest.recorded();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().path, "log");
    // Decoded, the filter reads [created] BETWEEN '2026-03-01 00:00:00' AND '2026-03-31 23:59:59'.
    EXPECT_EQ(recorded.back().query,
              "where=%5Bcreated%5D%20BETWEEN%20%272026-03-01%2000%3A00%3A00%27%20AND%20%272026-03-31%2023%3A59%3A59%27"
              "&order=SqlId");
    const std::string log = logText();
    // The count includes the two deleted elements.
    EXPECT_NE(log.find("-> 3 adminLogs"), std::string::npos);
    EXPECT_NE(log.find("deleted AdminLog 7"), std::string::npos);

    // Failures reach the caller as passed-on texts.
    struct Case {
        const char* name;
        std::string body;
        std::optional<int> status;
    };
    // The first row fails by status; the other two are answered normally and fail on the shape of
    // the body.
    for (const Case& c : {Case{"500", "[]", 500}, Case{"not a list", "{}", std::nullopt},
                          Case{"entry without its stamps", "[{\"sqlId\": 1}]", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        rest.clearFailures();
        account.setLogBody(c.body);
        if (c.status) rest.failRoute("GET", "log", Failure::withStatus(*c.status, "down"));
        try {
            AdminLogDAO::getList(SessionService::apiParam(), from, to);
            // Reached only when getList returns normally, because a DaoException would have left
            // the try block before this line.
            ADD_FAILURE() << "no failure";
        } catch (const DaoException& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            EXPECT_EQ(std::string(e.what()).find("[rethrow]"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace neska
