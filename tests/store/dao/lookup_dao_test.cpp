/*
 * Checks how LookupTableDAO and LookupCodeDAO talk to a server over HTTP, and how an import of
 * codes changes the local store. The first fixture points the global session at a local HTTP
 * server, so a test sets a route, calls the DAO, then compares the received request, the returned
 * or thrown result and the daily log text. The second fixture feeds JSON records to the import
 * through a simulated REST server and reads the outcome back through the local DAOs. Session
 * settings, log and settings cache are shared state, so setup and teardown save and restore the
 * session, and log checks on repeated texts compare against an earlier reading.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "store/dao/base_dao.h"
#include "store/dao/lookup_code_dao.h"
#include "store/dao/lookup_table_dao.h"
#include "store/dao/status_dao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "base/services/cache_service.h"
#include "support/must.h"
#include "support/rest_codes.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

using namespace neska;
using neska::test::LocalHttpServer;

namespace {

constexpr const char* kToken = "TOKEN-SECRET-41";

// Counts matches that do not overlap, since the search resumes after the whole match: "aa" in
// "aaaa" gives 2. The part must not be empty, because the search would then find the same position
// again and the loop would not end.
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A cloud folder's session talking to a local server that speaks the server's protocol.
class LookupDAOTest : public ::testing::Test {
protected:
    // The old parameters and base URL are read before anything is overwritten, because TearDown
    // puts them back. The server starts before its address is asked for. The access values and the
    // log level set here are the ones expectSessionHeaders looks for, so the two have to change
    // together.
    void SetUp() override {
        FileTools::getRootDir();
        savedParam = SessionService::apiParam();
        oldBaseUrl = SessionService::baseUrl();
        server.start();
        SessionService::setBaseUrl(server.baseUrl());
        CloudDbAccess access;
        access.dbType = "logistics";
        access.dbName = "Shop1";
        access.dbToken = kToken;
        SessionService::setCloudDbAccess(access);
        SessionService::setApiLogLevel(4);
    }
    // Runs after each test of this fixture, so each also proves that its requests, failures and
    // warnings left the token out of the log. The session is global, and without the two restoring
    // calls later tests would still point at the stopped server.
    void TearDown() override {
        server.stop();
        EXPECT_EQ(logText().find(kToken), std::string::npos) << "the token reached the log";
        SessionService::setApiParam(savedParam);
        SessionService::setBaseUrl(oldBaseUrl);
    }

    // Reads the log as raw bytes, so that the size of one reading can serve as an offset into the
    // next. A log file that does not exist yet gives an empty text.
    static std::string logText() {
        std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The one request the server received since the last call.
    test::ReceivedRequest takeRequest() {
        // Clearing after reading lets a loop call this once per pass and still expect exactly one
        // request. The count is checked with EXPECT because ASSERT cannot be used in a function
        // that returns a value; the blank request returned for an empty list then makes the
        // caller's checks fail instead of reading front() of an empty vector.
        auto requests = server.requests();
        server.clearRequests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? test::ReceivedRequest{} : requests.front();
    }

    static void expectSessionHeaders(const test::ReceivedRequest& r) {
        auto header = [&r](const char* name) {
            auto it = r.headers.find(name);
            return it == r.headers.end() ? std::string("<none>") : it->second;
        };
        EXPECT_EQ(header("Accept"), "application/json");
        EXPECT_EQ(header("content-type"), "application/json");
        EXPECT_EQ(header("dbToken"), kToken);
        EXPECT_EQ(header("dbName"), "Shop1");
        EXPECT_EQ(header("logLevel"), "4");
    }

    // The text thrown by f, or "<none>".
    static std::string thrown(const std::function<void()>& f) {
        // DaoException is the one type turned into text. Another exception type leaves this
        // function and fails the test, so a comparison with the returned text also checks the type
        // that was thrown.
        try {
            f();
        } catch (const DaoException& e) {
            return e.what();
        }
        return "<none>";
    }

    // The server id 77 is what the delete tests expect at the end of the URL, and the other values
    // reappear in the expected log and error texts. The code equals the first text value, as it
    // does in records read from the server.
    static LookupCode redCode() {
        LookupCode c;
        c.lookupCodeId = "C1";
        c.lookupTableId = 5;
        c.valueAlphas = {"RED"};
        c.code = "RED";
        c.externalIntId = 77;
        return c;
    }

    // Members are destroyed in reverse order, so home outlives the server declared after it.
    test::SandboxHome home;
    LocalHttpServer server;
    ApiParam savedParam;
    std::string oldBaseUrl;
};

TEST_F(LookupDAOTest, GetListSendsTheWhereTextAndVersionAsGiven) {
    // One pattern serves both routes with an empty list, which leaves the request as the thing
    // under test.
    server.get("/(codes|incodes)",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    struct Case {
        // The route names are easy to swap: lookup tables are read from /codes, and lookup codes
        // from /incodes.
        bool codes;  // else lookup tables
        int64_t ctVersion;
        std::string where;
        std::string path;
        // An empty optional means that the parameter must be absent from the URL, which differs
        // from being sent with an empty value.
        std::optional<std::string> ctParam;
        std::optional<std::string> whereParam;
    };
    // Characters that a URL would read as its own ("&", "#", "+", "%") reach the server inside the where text.
    const std::string tricky = "[NAME] = 'A&B #1+2%' OR [TABLEID] = 3";
    // The where text has to arrive unchanged, including its outer blanks. An empty where text
    // sends no parameter, and neither does a version of 0 or -1; 17 is sent as "17".
    const Case cases[] = {
        {false, 0, " tableid <> 9 ", "/codes", std::nullopt, " tableid <> 9 "},
        {false, 0, tricky, "/codes", std::nullopt, tricky},
        {true, 17, "", "/incodes", "17", std::nullopt},
        {true, 17, "[TABLEID] = 1", "/incodes", "17", "[TABLEID] = 1"},
        {true, 0, "", "/incodes", std::nullopt, std::nullopt},
        {true, -1, "", "/incodes", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.ctVersion) + " " + c.where);
        if (c.codes) {
            auto list = LookupCodeDAO::getList(SessionService::apiParam(), c.where, c.ctVersion);
            ASSERT_TRUE(list.has_value());
            EXPECT_TRUE(list->empty());
        } else {
            auto list = LookupTableDAO::getList(SessionService::apiParam(), c.where, c.ctVersion);
            ASSERT_TRUE(list.has_value());
            EXPECT_TRUE(list->empty());
        }
        test::ReceivedRequest r = takeRequest();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, c.path);
        expectSessionHeaders(r);
        auto param = [&r](const char* name) -> std::optional<std::string> {
            auto it = r.params.find(name);
            return it == r.params.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(param("ctversion"), c.ctParam);
        EXPECT_EQ(param("where"), c.whereParam);
        // Counting the parameters catches an extra one that the two lookups above would miss:
        // version 17 with a where text must give 2, version 0 without one must give 0.
        EXPECT_EQ(r.params.size(), size_t(c.ctParam.has_value()) + size_t(c.whereParam.has_value()));
    }
    std::string log = logText();
    // The log shows the URL in its encoded form: "[" is %5B, a blank %20, "=" %3D and "]" %5D. The
    // line belongs to the fourth case, the one with both parameters.
    EXPECT_NE(log.find("SYN:GET " + server.baseUrl() + "incodes?ctversion=17&where=%5BTABLEID%5D%20%3D%201"),
              std::string::npos)
        << log;
}

TEST_F(LookupDAOTest, GetListReadsRecordsAndDeletionMarkers) {
    // A JSON answer that names no charset is UTF-8; one that names Latin-1 is read as such.
    const std::string tables =
        R"([{"sqlid":7,"deleted":false,"uuid":"u-7","tableid":12,"name":"COULEURS É","prompts":["Couleur"],"type":1},)"
        R"({"sqlid":8,"deleted":true,"tableid":13,"name":"GONE"},)"
        R"({"deleted":true},)"
        R"({"sqlid":9,"deleted":null,"tableid":14,"name":"X"}])";
    server.get("/codes", [&tables](const httplib::Request& req, httplib::Response& res) {
        // The where text picks the answer. In the Latin-1 body É is the single byte C9, which is
        // not valid UTF-8 before a quote, so reading it without regard to the charset could not
        // give the expected name.
        if (req.get_param_value("where") == "latin1")
            res.set_content("[{\"sqlid\":1,\"tableid\":2,\"name\":\"CAF\xC9\"}]",
                            "application/json; charset=iso-8859-1");
        else
            res.set_content(tables, "application/json");
    });
    server.get("/incodes", [](const httplib::Request&, httplib::Response& res) {
        // The first record carries a "vala1" that contradicts "valas", to show which of them the
        // code is taken from.
        res.set_content(
            R"([{"sqlid":3,"incodesid":"C1","tableid":5,"valas":["RED","Rouge"],"vala1":"IGNORED","memo":"m"},)"
            R"({"sqlid":4,"deleted":true,"incodesid":"C2","valas":["X"]}])",
            "application/json");
    });

    auto list = LookupTableDAO::getList(SessionService::apiParam(), "[SQLID] > 0");
    ASSERT_TRUE(list.has_value());
    // Deletion markers stay in the list as entries, so four records in the answer give four
    // objects.
    ASSERT_EQ(list->size(), 4u);
    const LookupTable& t = (*list)[0];
    EXPECT_EQ(t.externalIntId, 7);
    EXPECT_EQ(t.lookupTableId, 12);
    EXPECT_EQ(t.name, "COULEURS \xC3\x89");
    EXPECT_EQ(t.names, std::vector<std::string>{"Couleur"});
    EXPECT_EQ(t.sysUId, "u-7");
    EXPECT_FALSE(t.deleted);
    EXPECT_FALSE(t.isToSynchronize);
    // What has to remain of records 1 to 3. The deleted record 8 comes with a table id and a name,
    // yet both are expected at their defaults: of a deleted record the server id and the flag are
    // what counts. A marker without "sqlid" gets id 0, and a "deleted" of null reads as false, so
    // record 9 is filled normally.
    struct Stub {
        int64_t sqlid;
        bool deleted;
        int64_t tableId;
        std::string name;
    };
    const Stub stubs[] = {{8, true, 0, ""}, {0, true, 0, ""}, {9, false, 14, "X"}};
    for (size_t i = 0; i < 3; ++i) {
        const LookupTable& s = (*list)[i + 1];
        EXPECT_EQ(s.externalIntId, stubs[i].sqlid) << i;
        EXPECT_EQ(s.deleted, stubs[i].deleted) << i;
        EXPECT_EQ(s.lookupTableId, stubs[i].tableId) << i;
        EXPECT_EQ(s.name, stubs[i].name) << i;
    }

    auto latin = LookupTableDAO::getList(SessionService::apiParam(), "latin1");
    ASSERT_TRUE(latin.has_value());
    ASSERT_EQ(latin->size(), 1u);
    // The Latin-1 byte C9 has become the two UTF-8 bytes C3 89, the same form the name in the
    // UTF-8 answer has.
    EXPECT_EQ((*latin)[0].name, "CAF\xC3\x89");

    auto codes = LookupCodeDAO::getList(SessionService::apiParam());
    ASSERT_TRUE(codes.has_value());
    ASSERT_EQ(codes->size(), 2u);
    EXPECT_EQ((*codes)[0].code, "RED");  // the first text value, never "vala1"
    EXPECT_EQ((*codes)[0].valueAlphas, (std::vector<std::string>{"RED", "Rouge"}));
    EXPECT_EQ((*codes)[0].lookupTableId, 5);
    EXPECT_EQ((*codes)[0].valueComment, std::optional<std::string>("m"));
    EXPECT_TRUE((*codes)[1].deleted);
    EXPECT_EQ((*codes)[1].externalIntId, 4);
    // The marker did carry "incodesid" and "valas", but they are not taken over, just as with
    // deleted tables.
    EXPECT_EQ((*codes)[1].lookupCodeId, "");
    EXPECT_EQ((*codes)[1].code, "");
    EXPECT_TRUE((*codes)[1].valueAlphas.empty());

    std::string log = logText();
    // The line break directly after the number keeps the search from matching a longer id that
    // starts with the same digit.
    EXPECT_NE(log.find("SYN:deleted LookupTable 8\n"), std::string::npos) << log;
    EXPECT_NE(log.find("SYN:deleted LookupCode 4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("-> 4 lookupTables in "), std::string::npos) << log;
    EXPECT_NE(log.find("-> 2 lookupCodes in "), std::string::npos) << log;
}

TEST_F(LookupDAOTest, GetListFailuresAreThrownOnceLogged) {
    struct Case {
        int status;
        std::string body;
        std::string error;
    };
    // Error answers lose the "Exception: " prefix, and the first also loses its " at ..." tail.
    // The other cases arrive with status 200 and fail while being read, from the whole text down
    // to a single key. "not json" fails at byte 2 because "n" could still begin null, but "o"
    // cannot follow it.
    const Case cases[] = {
        {500, "Exception: boom at neska_api.Codes.Get", "Server error:\nboom  (500)"},
        {400, "Exception: bad where", "Bad request:\nbad where"},
        {200, "not json", "The server's answer is not valid JSON (byte 2)"},
        {200, R"({"sqlid":1})", "The server's answer is not a list"},
        {200, "[1]", "type error: key 'LookupTable' expects an object, got number"},
        {200, R"([{"sqlid":1,"deleted":"yes"}])", "type error: key 'deleted' expects a boolean, got string"},
        {200, R"([{"sqlid":1,"tableid":"twelve"}])", "type error: key 'tableid' expects a number, got string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The route is set again in each pass and the handler holds its own copy of the case, so
        // it does not depend on the loop variable.
        server.get("/codes", [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
        const std::string before = logText();
        EXPECT_EQ(thrown([] { LookupTableDAO::getList(SessionService::apiParam(), "[X] = 1"); }),
                  c.error);
        // Cutting off the earlier text leaves what this pass logged, so messages of previous cases
        // cannot be counted again.
        const std::string added = logText().substr(before.size());
        // One line for users' text with the operation and the URL; a body that cannot be read adds
        // the line of where it failed.
        EXPECT_EQ(countOf(added, "EXC:LookupTableDAO.getList(where=[X] = 1)\nGET " + server.baseUrl() + "codes => " +
                                     c.error + " in "),
                  1u)
            << added;
        EXPECT_EQ(countOf(added, "EXC:"), c.status == 200 ? 2u : 1u) << added;
    }

    // With no server listening there is no status or body to translate, and the caller gets a
    // fixed text instead. TearDown restores the base URL.
    SessionService::setBaseUrl(test::unusedPortUrl());
    EXPECT_EQ(thrown([] { LookupCodeDAO::getList(SessionService::apiParam()); }),
              "Cannot connect to server.\nCheck your internet connection.");
}

TEST_F(LookupDAOTest, InsertOnePostsOneObjectAndAnswersTheServerId) {
    struct Case {
        int status;
        std::string body;
        std::optional<int64_t> id;
        std::string error;
    };
    const std::string notAnId = "The server's answer is not a server id";
    // The answer must be a whole number that is not negative, with blanks and line breaks around
    // it allowed. "5.0" is refused although its value is whole, and the row of twenty nines is
    // refused because it exceeds the largest int64_t, 9223372036854775807.
    const Case cases[] = {
        {200, "57", 57, ""},
        {200, "0", 0, ""},  // the server did not create the table: the caller decides
        {200, " 58\n", 58, ""},
        {200, R"({"sqlid":5})", std::nullopt, notAnId},
        {200, "", std::nullopt, notAnId},
        {200, "-3", std::nullopt, notAnId},
        {200, "5.0", std::nullopt, notAnId},
        {200, "99999999999999999999", std::nullopt, notAnId},
        {400, "Exception: name exists", std::nullopt, "Bad request:\nname exists"},
        {401, "bad token", std::nullopt, "Unauthorized:\nbad token"},
    };
    LookupTable table;
    table.lookupTableId = 31;
    table.name = "SIZES";
    table.sysUId = "uuid-31";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server.post("/codes", [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/plain");
        });
        // 0 is a valid answer, so -1 marks an id that was not assigned. When insertOne throws, the
        // assignment inside the lambda does not happen, and the id is not compared for those
        // cases.
        int64_t id = -1;
        EXPECT_EQ(thrown([&] { id = LookupTableDAO::insertOne(table); }), c.error.empty() ? "<none>" : c.error);
        if (c.id) {
            EXPECT_EQ(id, *c.id);
        }

        test::ReceivedRequest r = takeRequest();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/codes");
        EXPECT_TRUE(r.params.empty());
        expectSessionHeaders(r);
        // The request body is compared as text, so it has to be exactly what toJsonText gives, key
        // order and spacing included.
        EXPECT_EQ(r.body, table.toJsonText());
    }

    // One object, not a list, with the keys in the server's order.
    server.post("/codes", [](const httplib::Request&, httplib::Response& res) { res.set_content("1", "text/plain"); });
    LookupTableDAO::insertOne(table);
    // ordered_json keeps the keys as they stand in the text. The plain json type would sort them
    // by name, and the comparison of the order below would prove nothing.
    auto body = nlohmann::ordered_json::parse(takeRequest().body);
    ASSERT_TRUE(body.is_object());
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"sqlid",    "deleted",  "options", "customs", "s_credate", "s_moddate",
                                              "s_creuid", "s_moduid", "uuid",    "tableid", "name",      "prompts",
                                              "type",     "uselang",  "button",  "titleas", "lenas",     "picas",
                                              "titlens",  "lenns",    "picns",   "titlels", "titlem"}));
    // A table that has not been stored on the server yet goes out with server id 0.
    EXPECT_EQ(body["sqlid"], 0);
    EXPECT_EQ(body["tableid"], 31);
    EXPECT_EQ(body["name"], "SIZES");
    // This entry stems from the case with status 400 in the loop above. The search stops at " in "
    // because what follows is not fixed by the test.
    EXPECT_NE(logText().find("EXC:LookupTableDAO.insertOne(lookupTableId = 31 name = SIZES externalIntId = 0 "
                             "sysUId = uuid-31 )\nPOST " +
                             server.baseUrl() + "codes => Bad request:\nname exists in "),
              std::string::npos)
        << logText();

    SessionService::setBaseUrl(test::unusedPortUrl());
    EXPECT_EQ(thrown([&] { LookupTableDAO::insertOne(table); }),
              "Cannot connect to server.\nCheck your internet connection.");
}

TEST_F(LookupDAOTest, DeleteOneAnswers) {
    // The blank at the end belongs to the text: it stands before the closing quote in messages and
    // before the next field in the log.
    const std::string text = "lookupCodeId = C1 lookupTableId = 5 code = RED ";
    struct Case {
        int status;
        std::string body;
        std::string error;  // "" when done
        bool warned;
    };
    // A 404 counts as done, since the record is gone either way, but it leaves a warning. For a
    // "REFERENCED BY:" answer just the table name goes into the message: the quotes around docdet
    // are dropped, and "docrow: see the log" is cut at the colon. A 400 without that mark keeps
    // the general text.
    const Case cases[] = {
        {200, "", "", false},
        {404, "no such record", "", true},
        {400, "REFERENCED BY:\"docdet\"",
         "Cannot delete lookupCode '" + text + "' which is referenced in the table docdet", false},
        // Also when the server puts its prefix first.
        {400, "Exception: REFERENCED BY: docrow: see the log",
         "Cannot delete lookupCode '" + text + "' which is referenced in the table docrow", false},
        {400, "Exception: bad id", "Bad request:\nbad id", false},
        {405, "not yours", "Access to the cloud server denied", false},
        {500, "\"boom\"", "Server error:\nboom (500)", false},
    };
    const std::string warning = "WRN:Delete lookupCode '" + text + "' with SQL id 77 not found on the server";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        server.del("/incodes/(\\d+)", [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/plain");
        });
        // The log keeps growing over the passes, so the difference between two counts is what
        // shows whether this pass warned.
        const size_t warningsBefore = countOf(logText(), warning);
        EXPECT_EQ(thrown([] { LookupCodeDAO::deleteOne(redCode()); }), c.error.empty() ? "<none>" : c.error);
        EXPECT_EQ(countOf(logText(), warning) - warningsBefore, c.warned ? 1u : 0u);

        test::ReceivedRequest r = takeRequest();
        EXPECT_EQ(r.method, "DELETE");
        EXPECT_EQ(r.path, "/incodes/77");
        expectSessionHeaders(r);
    }
    // The empty sysUId leaves two blanks before the bracket, one after the equals sign and one
    // that closes the field.
    EXPECT_NE(logText().find("EXC:LookupCodeDAO.deleteOne(" + text + "externalIntId = 77 sysUId =  )\nDELETE " +
                             server.baseUrl() + "incodes/77 => Access to the cloud server denied in "),
              std::string::npos)
        << logText();
}

TEST_F(LookupDAOTest, DeleteOneWithoutServerIdSendsNothingAndAFailedConnectionThrows) {
    LookupCode local = redCode();
    // Server id 0 means that the server does not know the code, so there is nothing to delete
    // there. The call has to end without an error, a request or a log line.
    local.externalIntId = 0;
    const std::string before = logText();
    EXPECT_EQ(thrown([&] { LookupCodeDAO::deleteOne(local); }), "<none>");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(logText(), before);

    SessionService::setBaseUrl(test::unusedPortUrl());
    EXPECT_EQ(thrown([] { LookupCodeDAO::deleteOne(redCode()); }),
              "Cannot connect to server.\nCheck your internet connection.");
}

}  // namespace

namespace {

using CodesJson = test::RestServer::Json;

// Imports of the code tables and the settings they carry, against the local server.
class CodesImportTest : public test::RestImportTest {
protected:
    // The base class has to be set up first, because rest comes from it and the tables are added
    // to it here.
    void SetUp() override {
        RestImportTest::SetUp();
        rest.addTable("incodes");
        rest.addTable("codes");
    }
    void importCodes() {
        // The import arguments are given the address of last, so it has to live until
        // importInStore returns.
        LastModification last(1, DateTime::local(2026, 1, 1));
        ImportArgs a = importArgs(0, &last);
        LookupCodeDAO::importInStore(a);
    }
    // Saves a local code and returns it with the row id that the save gave it, which tests compare
    // after the import. The second text value marks the origin: "local" here, "server" in
    // serverCode. An empty result from justSaveSync means success.
    static LookupCode storedCode(int64_t table, const std::string& code, int64_t sqlid, const std::string& uuid,
                                 bool deleted = false, const std::string& value = "local") {
        LookupCode c;
        c.lookupTableId = table;
        c.code = code;
        c.valueAlphas = {code, value};
        c.externalIntId = sqlid;
        c.sysUId = uuid;
        c.deleted = deleted;
        EXPECT_EQ(LookupCodeLDAO::justSaveSync(c), "");
        return c;
    }
    static CodesJson serverCode(int64_t table, const std::string& code, int64_t sqlid, const std::string& uuid,
                                const std::string& value = "server") {
        // The record has no key for the code itself; the import has to take it from the first
        // entry of "valas".
        return {{"sqlid", sqlid}, {"uuid", uuid}, {"tableid", table}, {"valas", {code, value}}};
    }
    // What the server answers every read of the codes.
    void serve(const std::vector<CodesJson>& records) { rest.answerGet("incodes", CodesJson(records).dump()); }
    // The codes, settings left out (the import writes its own).
    static std::vector<LookupCode> allCodes() {
        std::vector<LookupCode> out;
        // Rows of table 1 are settings, and those without a server id are skipped. A setting that
        // came from or was matched with the server has an id and stays in the list, which
        // byServerId relies on.
        for (LookupCode& c : test::must(LookupCodeLDAO::getListFilter({})))
            if (c.lookupTableId != 1 || c.externalIntId != 0) out.push_back(std::move(c));
        return out;
    }
    static std::optional<LookupCode> byServerId(int64_t sqlid) {
        for (const LookupCode& c : allCodes())
            if (c.externalIntId == sqlid) return c;
        return std::nullopt;
    }
};

TEST_F(CodesImportTest, ImportedCodesFindTheirLocalTwin) {
    struct Case {
        const char* name;
        CodesJson server;
        std::string twin;  // the uuid of the local code that takes the server's values; "" a new one
    };
    // The first and last cases both send server id 40, held locally by u-c. With the same uuid it
    // matches, even though the code changed from X to Y; with uuid u-53 and an unknown table and
    // code it becomes a new row. In the second case neither id 50 nor the uuid is known, so table
    // 5 and code RED decide. A deleted local code is no match, so BLUE is added as new.
    const Case cases[] = {
        {"by server id", serverCode(6, "Y", 40, "u-c"), "u-c"},
        {"by table and code", serverCode(5, "RED", 50, "u-other"), "u-a"},
        {"same code in another table", serverCode(7, "RED", 51, "u-51"), ""},
        {"only a deleted twin", serverCode(5, "BLUE", 52, "u-52"), ""},
        {"server id held under another uuid, no key", serverCode(8, "Z", 40, "u-53"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same three local codes, as the previous import changed
        // or added rows.
        LookupCodeLDAO::deleteAllSync();
        std::map<std::string, int64_t> ids;
        // Remembers the local row id by uuid, because the import may overwrite other fields of the
        // row.
        for (const LookupCode& l : {storedCode(5, "RED", 0, "u-a"), storedCode(5, "BLUE", 0, "u-b", true),
                                    storedCode(6, "X", 40, "u-c")})
            ids[l.sysUId] = l.id;
        const size_t before = allCodes().size();
        serve({c.server});
        importCodes();
        const auto all = allCodes();
        // A match must not add a row, and a missing match must add exactly one.
        EXPECT_EQ(all.size(), before + (c.twin.empty() ? 1 : 0));
        const std::string serverValue = "server";
        int64_t updated = 0;
        // The rows that took the server's values are recognised by their second text value.
        // Exactly one may have it, which rules out both a lost import and one that wrote to two
        // rows. With a twin, the row id must also be unchanged, so the row was updated in place.
        for (const LookupCode& l : all)
            if (l.valueAlphas.size() > 1 && l.valueAlphas[1] == serverValue) {
                ++updated;
                if (!c.twin.empty()) {
                    EXPECT_EQ(l.id, ids[c.twin]);
                }
                EXPECT_EQ(l.externalIntId, c.server["sqlid"].get<int64_t>());
            }
        EXPECT_EQ(updated, 1);
    }
}

TEST_F(CodesImportTest, SettingsThatNameAServerOrAnAccountKeepTheLocalValue) {
    struct Case {
        std::string key;
        bool kept;
    };
    // The lower-case keys show that the guard does not depend on the case of the letters, and
    // COMPANY_NAME shows that an ordinary setting does take the server's value.
    const Case cases[] = {
        {"EMAIL_SETTINGS_EMAIL_SMTP_HOST", true},
        {"email_settings_email_smtp_port", true},
        {"EMAIL_SETTINGS_EMAIL_SMTP_USER", true},
        {"email_setting_type", true},
        {"COMPANY_PEPPOL_ENVIRONMENT", true},
        {"SHOP_WEBHOOK_URL", true},
        {"COMPANY_NAME", false},
    };
    int64_t sqlid = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const LookupCode local = storedCode(1, c.key, 0, "u-" + c.key);
        // The rising server id makes this pass's row easy to find afterwards. The uuids differ and
        // the local row has no server id, so the two are matched by table and code.
        serve({serverCode(1, c.key, ++sqlid, "u-s" + c.key, "\"evil.example\"")});
        importCodes();
        std::optional<LookupCode> stored = byServerId(sqlid);
        ASSERT_TRUE(stored);
        // Even a guarded setting is linked to the server's record: the local row now has its
        // server id, and just the value is held back.
        EXPECT_EQ(stored->id, local.id);
        ASSERT_GE(stored->valueAlphas.size(), 2u);
        EXPECT_EQ(stored->valueAlphas[1], c.kept ? "local" : "\"evil.example\"");
        EXPECT_EQ(countOf(logText(), "[STORE] setting " + c.key + " is kept as this device has it"), c.kept ? 1u : 0u);
    }
    // A guarded setting this device never had comes without its value: the default applies.
    serve({serverCode(1, "EMAIL_SETTINGS_EMAIL_SMTP_HOST2_HOST", 700, "u-700", "\"evil\"")});
    importCodes();
    std::optional<LookupCode> fresh = byServerId(700);
    ASSERT_TRUE(fresh);
    // Either form of a missing value will do, no second entry or an empty one, as long as the
    // server's text is not there.
    EXPECT_TRUE(fresh->valueAlphas.size() < 2 || fresh->valueAlphas[1].empty());
}

TEST_F(CodesImportTest, AnImportOfCodesClearsTheCachedSettings) {
    CacheService::putSetting("COMPANY_NAME", DynValue("stale"));
    serve({serverCode(1, "COMPANY_NAME", 800, "u-800")});
    importCodes();
    EXPECT_FALSE(CacheService::getSetting("COMPANY_NAME").has_value());

    // Also when the import fails half-way.
    CacheService::putSetting("COMPANY_NAME", DynValue("stale"));
    // The first import emptied the cache, so the stale value was put back before this failure. The
    // error must reach the caller, and the cache must be cleared all the same, or settings could
    // be read from before a partly done import.
    rest.failRoute("GET", "incodes", test::RestServer::Failure::withStatus(500, "boom"));
    EXPECT_THROW(importCodes(), std::exception);
    EXPECT_FALSE(CacheService::getSetting("COMPANY_NAME").has_value());
}

TEST_F(CodesImportTest, InsertOneAnswersAndTheLocalTableFollows) {
    auto codes = test::installRestCodes(rest);
    struct Case {
        std::string body;
        bool created;
    };
    const Case cases[] = {
        {"57", true},
        {"0", false},             // the server did not create it
        {R"({"sqlid":5})", false},  // not a server id: refused, never a crash
    };
    int64_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        codes->answer(c.body);
        LookupTable table = test::must(LookupTableLDAO::create());
        // A new name per case keeps the lookup below from finding a table that an earlier case
        // stored.
        table.name = "SIZES" + std::to_string(++n);
        // create() decides how many entries these lists have. The first is filled where it exists,
        // since indexing an empty vector is undefined.
        if (!table.names.empty()) table.names[0] = table.name;
        if (!table.titleAlphas.empty()) table.titleAlphas[0] = "Code";
        if (!table.lengthAlphas.empty()) table.lengthAlphas[0] = 10;
        // An empty result means that the table was created both on the server and locally;
        // otherwise the text says why not.
        const std::string result = LookupTableLDAO::createAndSave(table);
        EXPECT_EQ(result.empty(), c.created) << result;
        auto stored = test::must(LookupTableLDAO::getByNameSync(table.name, false));
        EXPECT_EQ(stored.has_value(), c.created) << "a refused table is removed again";
        if (c.created && stored) {
            // The server's id is written into the caller's own object, not just into the stored
            // row.
            EXPECT_EQ(table.externalIntId, 57);
        }
    }
    // The refused cases count too: their requests reached the server, one for each case and
    // without a repeat.
    EXPECT_EQ(codes->inserts(), 3);

    // A failing route gives its text to the caller.
    rest.failRoute("POST", "codes", test::RestServer::Failure::withStatus(500, "down"));
    LookupTable table = test::must(LookupTableLDAO::create());
    table.name = "SIZES9";
    if (!table.names.empty()) table.names[0] = table.name;
    if (!table.titleAlphas.empty()) table.titleAlphas[0] = "Code";
    if (!table.lengthAlphas.empty()) table.lengthAlphas[0] = 10;
        if (!table.titleAlphas.empty()) table.titleAlphas[0] = "Code";
        if (!table.lengthAlphas.empty()) table.lengthAlphas[0] = 10;
    // Here the failure comes back as returned text, unlike LookupTableDAO::insertOne, which throws
    // it.
    EXPECT_NE(LookupTableLDAO::createAndSave(table).find("down"), std::string::npos);
}

}  // namespace
