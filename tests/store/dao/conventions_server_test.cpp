#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "store/dao/base_dao.h"
#include "store/dao/lookup_code_dao.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using Failure = test::RestServer::Failure;
using ServerJson = test::RestServer::Json;

class ConventionsServerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        LogService::logLevel = 1;  // every line written, so that the log shows all a request leaves
        rest.addTable("incodes");
    }
    static ApiParam api() {
        ApiParam p = SessionService::apiParam();
        p.logLevel = 9;
        return p;
    }
    static const ServerTable& codes() { return LookupCodeDAO::serverTable(); }
    std::vector<LookupCode> read(const std::string& where) {
        auto list = BaseDAO::getList<LookupCode>(api(), codes(), 0, where);
        return list ? *list : std::vector<LookupCode>{};
    }
    // The text a request threw, or "" when it did not throw.
    template <typename F>
    static std::string thrown(F&& f) {
        try {
            f();
        } catch (const DaoException& e) {
            return e.what();
        }
        return {};
    }
    static LookupCode codeWithId(int64_t sqlid) {
        LookupCode c;
        c.lookupTableId = 1;
        c.code = "C" + std::to_string(sqlid);
        c.externalIntId = sqlid;
        return c;
    }
};

// A where text full of query syntax reaches the server whole, as one parameter, and selects
// exactly the record it names.
TEST_F(ConventionsServerTest, WhereTextTravelsAsOneValue) {
    const std::vector<std::string> memos = {"R&D=1 #2 %3 +4 \"5\" '6'", "plain", "a&ctversion=1", "100%"};
    std::vector<ServerJson> seeds;
    for (size_t i = 0; i < memos.size(); ++i)
        seeds.push_back({{"tableid", 1}, {"vala1", "K" + std::to_string(i)}, {"memo", memos[i]}});
    rest.seed("incodes", seeds);

    for (const auto& memo : memos) {
        const std::string where = "[MEMO] = '" + StringTools::replaceAll(memo, "'", "''") + "'";
        auto list = read(where);
        ASSERT_EQ(list.size(), 1u) << memo;
        EXPECT_EQ(list[0].valueComment, memo);
        auto sent = rest.recorded().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.query.find('&'), std::string::npos) << "only one parameter: " << sent.query;
        EXPECT_EQ(sent.query.rfind("where=", 0), 0u) << sent.query;
    }
    // By change-tracking version the where follows as the second and last parameter.
    (void)BaseDAO::getList<LookupCode>(api(), codes(), 12, "[MEMO] = 'a&ctversion=1'");
    auto sent = rest.recorded().back();
    EXPECT_EQ(sent.query.rfind("ctversion=12&where=", 0), 0u) << sent.query;
    EXPECT_EQ(StringTools::replaceAll(sent.query, "&where=", "").find('&'), std::string::npos) << sent.query;
}

// Refused before anything is sent: a control character in a filter, an address that would carry
// the token in clear. Each is logged once, as any failure.
TEST_F(ConventionsServerTest, RefusalsSendNothing) {
    const auto before = rest.recorded().size();
    const std::vector<std::string> wheres = {"[MEMO] = 'a\nb'", std::string("[MEMO] = 'a\0'", 13), "\x1B[2J"};
    for (const auto& where : wheres) {
        std::string error = thrown([&] { (void)read(where); });
        EXPECT_EQ(error.find("[rethrow]"), std::string::npos) << error;
        EXPECT_NE(error.find("control character"), std::string::npos) << error;
    }
    for (const std::string base : {"http://localhost:1/", "http://10.1.2.3/", "ftp://127.0.0.1/"}) {
        ApiParam p = api();
        p.baseUrl = base;
        std::string errors[3] = {
            thrown([&] { (void)BaseDAO::getList<LookupCode>(p, codes(), 0, ""); }),
            thrown([&] { BaseDAO::deleteOne(p, codes(), codeWithId(4)); }),
            thrown([&] { (void)BaseDAO::insertOne(p, codes(), codeWithId(0)); }),
        };
        for (const auto& e : errors) EXPECT_NE(e.find("is refused"), std::string::npos) << base << ": " << e;
    }
    EXPECT_EQ(rest.recorded().size(), before);
    EXPECT_EQ(test::FolderTest::countOf(logText(), "is refused"), 9u);
}

// Replies that are not the expected shape end as a failure text, and nothing of the body is logged.
TEST_F(ConventionsServerTest, RepliesAreCheckedForShape) {
    rest.answerGet("incodes", R"([{"deleted": true}, {"deleted": true, "sqlid": 7, "vala1": "ignored"}, {"deleted": null, "vala1": "X"}])");
    auto list = read("");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].deleted);
    EXPECT_EQ(list[0].externalIntId, 0);
    EXPECT_TRUE(list[1].deleted);
    EXPECT_EQ(list[1].externalIntId, 7);
    EXPECT_EQ(list[1].code, "");
    EXPECT_FALSE(list[2].deleted);

    const std::vector<std::string> bad = {
        R"({"sqlid": 1})", R"([1, 2])", R"([{"deleted": "yes"}])", R"([{"deleted": true, "sqlid": "SECRET-ID"}])",
        R"([{"sqlid": 1}, null])", "[", "", "SECRET-BODY not json", R"("SECRET-STRING")",
    };
    for (const auto& body : bad) {
        rest.answerGet("incodes", body);
        std::string error = thrown([&] { (void)read(""); });
        EXPECT_EQ(error.find("[rethrow]"), std::string::npos) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    rest.clearFailures();
    rest.failRoute("GET", "incodes", Failure::notJson());
    EXPECT_NE(thrown([&] { (void)read(""); }), "");
    EXPECT_EQ(logText().find("SECRET"), std::string::npos);
    EXPECT_EQ(logText().find("maintenance"), std::string::npos);
}

TEST_F(ConventionsServerTest, DeleteStatusTable) {
    auto stored = rest.seed("incodes", {{{"tableid", 1}, {"vala1", "A"}}, {{"tableid", 1}, {"vala1", "B"}},
                                        {{"tableid", 1}, {"vala1", "C"}}});
    const int64_t a = stored[0]["sqlid"].get<int64_t>();
    const int64_t b = stored[1]["sqlid"].get<int64_t>();
    const int64_t c = stored[2]["sqlid"].get<int64_t>();
    rest.setReferencedBy("incodes", b, "Journals");

    // 200: gone from the server.
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(a)); }), "");
    EXPECT_TRUE(read("[SQLID] = " + std::to_string(a)).empty());
    // 404: done, with a warning.
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(a)); }), "");
    EXPECT_NE(logText().find("WRN:"), std::string::npos);
    EXPECT_NE(logText().find("not found on the server"), std::string::npos);
    // Server id 0: nothing sent.
    const auto sentBefore = rest.recorded().size();
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(0)); }), "");
    EXPECT_EQ(rest.recorded().size(), sentBefore);

    // 400 with the marker: the referencing table named.
    std::string referenced = thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(b)); });
    EXPECT_EQ(referenced, TS::lArgs("3047^Cannot delete {0} '{1}' which is referenced in the table {2}",
                                    {"lookupCode", codeWithId(b).toString(), "Journals"}));
    EXPECT_EQ(read("[SQLID] = " + std::to_string(b)).size(), 1u);

    // 400 without the marker: a bad request with the cleaned body.
    rest.failRoute("DELETE", "incodes", Failure::withStatus(400, "\"Bad id\"").onlyFor(1));
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(c)); }),
              TS::lArgs("2776^Bad request:\n{0}", {"Bad id"}));
    // 500: a server error with its status.
    rest.failRoute("DELETE", "incodes", Failure::withStatus(500, "boom").onlyFor(1));
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(c)); }),
              TS::lArgs("2779^Server error:\n{0} ({1})", {"boom", 500}));
    // 405: access denied.
    rest.denyDeletes("incodes");
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(c)); }),
              TS::l("1023^Access to the cloud server denied"));
    EXPECT_EQ(read("[SQLID] = " + std::to_string(c)).size(), 1u);
    // A lost connection fails too.
    rest.failRoute("DELETE", "incodes", Failure::drop());
    EXPECT_NE(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(c)); }), "");
}

// A layer above the server access: a DaoException is already logged, so its text is passed on as
// it is, as every caller of a request does; anything else is logged here with the context.
void conventionsLayer(const std::function<void()>& below, const std::string& context) {
    try {
        below();
    } catch (const DaoException& e) {
        throw DaoException(e.what());
    } catch (const std::exception& e) {
        throw DaoException(InternetService::exceptionErrorMessage(e, context, 1));
    }
}

TEST_F(ConventionsServerTest, FailureCrossesThreeLayersWithOneLogLine) {
    rest.failRoute("DELETE", "incodes", Failure::withStatus(500, "LAYERED-FAULT"));
    const auto logBefore = logText().size();
    std::string top = thrown([&] {
        conventionsLayer(
            [&] { conventionsLayer([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(9)); }, "LayerTwo"); },
            "LayerThree");
    });
    const std::string log = logText().substr(logBefore);
    EXPECT_EQ(test::FolderTest::countOf(log, "LAYERED-FAULT"), 1u) << log;
    EXPECT_EQ(test::FolderTest::countOf(log, "EXC:"), 1u) << log;
    EXPECT_EQ(log.find("LayerTwo"), std::string::npos);
    EXPECT_EQ(log.find("LayerThree"), std::string::npos);
    EXPECT_EQ(top, TS::lArgs("2779^Server error:\n{0} ({1})", {"LAYERED-FAULT", 500}));
}

// The token travels in its header and nowhere else: not in the address, not in any log line,
// whatever the request and its outcome.
TEST_F(ConventionsServerTest, TokenNeverReachesTheLog) {
    auto stored = rest.seed("incodes", {{{"tableid", 1}, {"vala1", "A"}, {"memo", "BODY-TEXT-77"}}});
    const int64_t id = stored[0]["sqlid"].get<int64_t>();
    EXPECT_EQ(read("").size(), 1u);
    (void)BaseDAO::getList<LookupCode>(api(), codes(), 3, "[SQLID] > 0");
    EXPECT_EQ(thrown([&] { BaseDAO::deleteOne(api(), codes(), codeWithId(id)); }), "");
    rest.failRoute("GET", "incodes", Failure::withStatus(401, "Invalid token"));
    EXPECT_NE(thrown([&] { (void)read(""); }), "");
    rest.failRoute("POST", "incodes", Failure::drop());
    EXPECT_NE(thrown([&] { (void)BaseDAO::insertOne(api(), codes(), codeWithId(0)); }), "");

    for (const auto& r : rest.recorded()) {
        EXPECT_EQ(r.query.find(kToken), std::string::npos);
        auto h = r.headers.find("dbToken");
        ASSERT_NE(h, r.headers.end());
        EXPECT_EQ(h->second, kToken);
    }
    const std::string log = logText();
    EXPECT_NE(log.find("GET "), std::string::npos) << "the requests were logged";
    EXPECT_EQ(log.find(kToken), std::string::npos) << log;
    EXPECT_EQ(log.find("BODY-TEXT-77"), std::string::npos) << log;
}

}  // namespace
}  // namespace neska
