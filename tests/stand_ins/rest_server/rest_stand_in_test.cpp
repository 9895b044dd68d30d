#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/background_worker.h"
#include "base/services/http_client.h"
#include "base/services/session_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "stand_ins/rest_server/demo_company.h"
#include "stand_ins/rest_server/server_tables_store.h"
#include "support/local_http_server.h"
#include "support/must.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// The demo shop made through the program's own stores in a cloud folder and sent by its export:
// what the server then holds is the demo company of the REST server stand-in. Run by hand with
// NESKA_DEMO_OUT=<file> and --gtest_also_run_disabled_tests to write it anew.
class DemoShopMaker : public RestFolderTest {
protected:
    void SetUp() override {
        // Comes first, because the lines below change the access that this set-up has put in the
        // session.
        RestFolderTest::SetUp();
        // The records carry the id prefix of the demo folder's access.
        CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
        access.prefixId = "SH";
        SessionService::setCloudDbAccess(access);
    }
};

TEST_F(DemoShopMaker, DISABLED_WritesTheDemoCompany) {
    const char* out = std::getenv("NESKA_DEMO_OUT");
    // Stops before anything is made when no output file is named.
    ASSERT_TRUE(out && *out);
    rest.serveEveryTable(true);
    ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");
    for (const char* option : {"PAY", "POS", "BARCODE"}) ASSERT_EQ(Use::saveSync(option, true), "") << option;
    // Saved before the till, which names COUNTER as its customer for counter sales.
    ThirdParty counter = must(ThirdPartyLDAO::create());
    counter.thirdPartyId = "COUNTER";
    counter.thirdPartyCode = "COUNTER";
    counter.name = "Counter sale";
    ASSERT_EQ(ThirdPartyLDAO::save(counter), "");
    for (const auto& [id, name, vat, peppol] :
         {std::tuple{"C001", "Bakery De Smet", "BE0403019261", "0403019261"},
          std::tuple{"C002", "Marie Dubois", "", ""}, std::tuple{"C003", "Garage Peeters", "", ""}}) {
        ThirdParty c = must(ThirdPartyLDAO::create());
        c.thirdPartyId = id;
        c.thirdPartyCode = id;
        c.name = name;
        c.vatNumber = vat;
        c.peppolEndpointID = peppol;
        c.addrCountryCode = "BE";
        ASSERT_EQ(ThirdPartyLDAO::save(c), "");
    }
    Journal till = must(JournalLDAO::create());
    till.journalId = "TILL";
    till.name = "Till";
    till.names = {"Till"};
    till.type = "CD";
    till.displayOrder = 3;
    till.isVatIncluded = true;
    till.counterSaleThirdPartyId = "COUNTER";
    till.isInputPayment = true;
    ASSERT_EQ(JournalLDAO::save(till), "");
    for (const auto& [code, name, order] : {std::tuple{"CASH", "Cash", 1.0}, std::tuple{"CARD", "Card", 2.0}}) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        // The same layout as other payment modes in this table: code and name as texts, the
        // display order as number.
        c.valueAlphas = {code, name};
        c.valueNumerics = {order};
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }
    // Drops the list of payment modes held in memory, so that one read before the two saves is not
    // used afterwards.
    PaymentModeLDAO::paymentModes().reset();
    struct Article {
        const char* id;
        const char* name;
        const char* unit;
        double price;
        const char* vat;
        const char* barcode;
    };
    for (const Article& a : {Article{"COFFEE", "Coffee beans 250 g", "PCE", 6.5, "6", "5400000000017"},
                             Article{"TEA", "Green tea", "PCE", 3.2, "6", "5400000000024"},
                             Article{"MUG", "Mug", "PCE", 9.95, "21", "5400000000031"},
                             Article{"CHEESE", "Old cheese", "KG", 18.9, "6", "5400000000048"}}) {
        Item item = must(ItemLDAO::create());
        item.itemId = a.id;
        item.names = {a.name};
        item.unit = a.unit;
        item.stockMethod = 1;
        item.finalPrice = a.price;
        item.saleVatCodeNational = a.vat;
        ASSERT_EQ(ItemLDAO::save(item), "");
        Barcode b = must(BarcodeLDAO::create());
        // A fixed id made from the item, for example "B-COFFEE", keeps the written file the same
        // from run to run in this field.
        b.barcodeId = std::string("B-") + a.id;
        b.barcode = a.barcode;
        b.itemId = a.id;
        b.isToSynchronize = true;
        ASSERT_EQ(BarcodeLDAO::save(b), "");
    }
    for (const auto& [id, password, pos] :
         {std::tuple{"ADMIN", "demo-admin", false}, std::tuple{"SYSTEM", "demo-system", false},
          std::tuple{"CASHIER", "demo-till", true}}) {
        User u = must(UserLDAO::create());
        u.userId = id;
        u.name = id;
        u.language = "E";
        u.usePosUi = pos;
        // The hash is made from the user id and the password together. DemoCompanyTest below
        // repeats these pairs, so a change here needs the same change there and a newly written
        // file.
        u.passwordHash = UserPassword::encryptUserPassword(id, password);
        ASSERT_EQ(UserLDAO::save(u), "");
    }
    for (const auto& [id, code, name, password] :
         {std::tuple{"A1", "ANNA", "Anna", "1234"}, std::tuple{"A2", "BOB", "Bob", ""}}) {
        AgentPos a = must(AgentPosLDAO::create());
        a.agentPosId = id;
        a.agentCode = code;
        a.name = name;
        a.password = password;
        ASSERT_EQ(AgentPosLDAO::save(a), "");
    }
    ExportAllOptions all;
    all.isForce = true;
    ASSERT_TRUE(SyncServiceExport::exportAll(all));
    // The export may still be sending in the background; the server's tables are complete once the
    // workers have finished.
    BackgroundWorker::waitAll();
    // ordered_json keeps the order in which keys are added, so the tables and fields are written
    // in the order the server gives them.
    nlohmann::ordered_json tables = nlohmann::ordered_json::object();
    for (const std::string& name : rest.tables().tableNames()) {
        // Set even when a table has no live rows, so an empty table is written as an empty list.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& s : rest.tables().live(name)) rows.push_back(s.data);
        tables[name] = rows;
    }
    std::ofstream(out) << tables.dump(1) << "\n";
}


using Json = nlohmann::ordered_json;

std::string assetFile(const char* name) { return Assets::assetsDir() + "/demo/" + name; }

// The stand-in program on a data folder of its own, started and stopped (or killed) by the test.
class RestStandInProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cuts the fixed start off the URL, so that the digits of the port are left for stoi.
        port = std::stoi(unusedPortUrl().substr(std::string("http://127.0.0.1:").size()));
        data = (dir.path() / "server").string();
    }
    // Ends a program that a failed test has left running. After a test's own stop this does
    // nothing, because pid is 0 again.
    void TearDown() override { stop(SIGTERM); }

    void start() {
        const std::string dataArg = "--data=" + data, account = "--account=" + assetFile("shop_account.json"),
                          tables = "--tables=" + assetFile("shop_company.json"), portArg = "--port=" + std::to_string(port);
        pid = fork();
        // In the child, execl returns only if the program could not be started. _exit then ends
        // the child at once, without running the exit handlers it copied from the test process.
        if (pid == 0) {
            execl(NESKA_REST_SERVER_PROGRAM, "neska_rest_server", dataArg.c_str(), account.c_str(), tables.c_str(),
                  portArg.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Asked without the folder headers, because reading the token needs a store that the
        // program may not have made yet. A refused connection gives an empty body and counts as
        // "not ready".
        while (get("version", false).body != "1.0") {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the stand-in did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Ends the program with the signal; its exit status.
    int stop(int signal) {
        // Nothing is running, so there is nothing to signal. kill with pid 0 would reach the whole
        // process group of the test.
        if (pid <= 0) return 0;
        kill(pid, signal);
        int status = 0;
        // Waits for the end and collects the child, so the port and the data files are released
        // before a restart. The status is the raw one of waitpid: 0 for a normal end with code 0,
        // otherwise read with the W... macros.
        waitpid(pid, &status, 0);
        pid = 0;
        return status;
    }
    // The folder's token, as the stand-in keeps it beside its tables.
    std::string token() const {
        // The tests do not set the token, so it is read from the program's own database file, also
        // while the program is running.
        stand_in::ServerTablesStore store;
        EXPECT_EQ(store.open(data + "/tables.sqlite"), "");
        return store.meta("token");
    }
    HttpHeaders headers() const { return {{"dbToken", token()}, {"dbName", "shop"}, {"logLevel", "0"}}; }
    HttpResponse get(const std::string& path, bool withHeaders = true) const {
        try {
            // The headers are built for each request, so the token is read anew each time.
            return HttpClient::get(url(path), withHeaders ? headers() : HttpHeaders{}, 5000);
        } catch (const std::exception&) {
            // A connection that fails becomes an empty response, which lets start() poll without
            // handling exceptions.
            return HttpResponse{};
        }
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + path; }
    // The live records the stand-in answers for a table.
    Json list(const std::string& table) const { return Json::parse(get(table).body); }

    TempDir dir;
    std::string data;
    int port = 0;
    // 0 means that no program is running.
    pid_t pid = 0;
};

// Covers the first start on an empty folder, the checks on headers and login, and a second start
// on the same folder.
TEST_F(RestStandInProgramTest, ItsDemoCompanyIsMadeOnceAndItChecksTheFolderHeadersAndTheApiLogin) {
    start();
    if (HasFatalFailure()) return;
    const Json journals = list("jnl");
    ASSERT_EQ(journals.size(), 3u);
    EXPECT_EQ(journals[2]["jnl"], "TILL");
    EXPECT_EQ(journals[2]["type"], "CD");
    EXPECT_EQ(list("user").size(), 3u);
    EXPECT_EQ(list("barcode").size(), 4u);
    // A table the company has nothing in answers an empty list, as the server does.
    EXPECT_EQ(list("dochead"), Json::array());

    // The folder headers: all three on a table route; the right token and folder.
    struct Case {
        HttpHeaders headers;
        int status;
    };
    const std::string right = token();
    // A length check on the generated token, so that the refusals below are not tested against an
    // empty one.
    ASSERT_EQ(right.size(), 32u);
    // Missing headers are answered with 400, whether all or just logLevel is absent. A wrong token
    // or a wrong folder name with all three present gives 401. Each case changes one thing against
    // the last, which is accepted.
    for (const Case& c : {Case{{}, 400}, Case{{{"dbToken", right}, {"dbName", "shop"}}, 400},
                          Case{{{"dbToken", "tok-other"}, {"dbName", "shop"}, {"logLevel", "0"}}, 401},
                          Case{{{"dbToken", right}, {"dbName", "acme"}, {"logLevel", "0"}}, 401},
                          Case{{{"dbToken", right}, {"dbName", "shop"}, {"logLevel", "0"}}, 200}})
        EXPECT_EQ(HttpClient::get(url("art"), c.headers, 5000).statusCode, c.status) << c.headers.size();

    // The API user of the account answers the folder's access with its token; a wrong password nothing.
    const HttpHeaders json = {{"content-type", "application/json"}};
    HttpResponse refused = HttpClient::post(url("login"), R"({"userName":"demo","password":"wrong","deviceId":"d1"})", json, 5000);
    EXPECT_EQ(refused.statusCode, 401);
    // The refusal must not give away the token in its text.
    EXPECT_EQ(refused.body.find(right), std::string::npos);
    HttpResponse login = HttpClient::post(url("login"), R"({"userName":"demo","password":"demo-shop","deviceId":"d1"})", json, 5000);
    ASSERT_EQ(login.statusCode, 200);
    const Json access = Json::parse(login.body);
    ASSERT_EQ(access.size(), 1u);
    EXPECT_EQ(access[0]["dbName"], "shop");
    EXPECT_EQ(access[0]["prefixId"], "SH");
    EXPECT_EQ(access[0]["dbToken"], right);

    // A second start keeps the company and its token: nothing is made twice.
    EXPECT_EQ(stop(SIGTERM), 0);
    // Same data folder as before, so the program finds its tables there and must not load the
    // company again; a second load would show as more than 3 journals or users.
    start();
    if (HasFatalFailure()) return;
    EXPECT_EQ(token(), right);
    EXPECT_EQ(list("jnl").size(), 3u);
    EXPECT_EQ(list("user").size(), 3u);
}

// Writes through HTTP, kills the program without a chance to tidy up, and reads the result after a
// restart.
TEST_F(RestStandInProgramTest, AnAnsweredWriteOutlivesAKillAndTheChangeVersionsGoOnAfterIt) {
    start();
    if (HasFatalFailure()) return;
    // Taken before the two writes, as the starting point for the question "what changed since".
    const int64_t before = std::stoll(get("changetracking").body);
    HttpHeaders h = headers();
    h.emplace_back("content-type", "application/json");
    HttpResponse posted = HttpClient::post(url("cust/list?safe=false"),
                                           R"([{"sqlid":0,"custid":"C009","name":"Late customer"}])", h, 5000);
    ASSERT_EQ(posted.statusCode, 200) << posted.body;
    // The record is sent with sqlid 0 and the answer carries the id the server gave it.
    const int64_t id = Json::parse(posted.body)[0]["sqlid"].get<int64_t>();
    // The demo company has four customers, COUNTER and C001 to C003, so a new id lies above 4.
    ASSERT_GT(id, 4);
    // Deleted: the mark must survive too.
    ASSERT_EQ(HttpClient::del(url("cust/1"), headers(), 5000).statusCode, 200);

    const int status = stop(SIGKILL);
    // Makes sure that the signal ended the program, so the restart really follows a kill and not a
    // normal end.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    start();
    if (HasFatalFailure()) return;
    const Json customers = list("cust");
    std::vector<int64_t> ids;
    for (const Json& c : customers) ids.push_back(c["sqlid"].get<int64_t>());
    // Customer 1 is gone and the new one is there, so both answered writes were on disk before the
    // kill.
    EXPECT_EQ(ids, (std::vector<int64_t>{2, 3, 4, id}));
    EXPECT_EQ(customers.back()["name"], "Late customer");
    // What changed after the version read before: the new one and the deletion.
    const Json changed = Json::parse(get("cust?ctversion=" + std::to_string(before)).body);
    ASSERT_EQ(changed.size(), 2u);
    // The deletion was made second but is answered first, so the list does not follow the order of
    // the changes. A deleted record comes back as its id and the mark, without its other fields.
    EXPECT_EQ(changed[0], (Json{{"sqlid", 1}, {"deleted", true}}));
    // One step for the new customer and one for the deletion; the restart itself adds none and
    // does not start the count again.
    EXPECT_EQ(std::stoll(get("changetracking").body), before + 2);
}

// The demo's users log in with the passwords the README gives: the program's own hash of each.
TEST(DemoCompanyTest, TheUsersPasswordsAreTheDocumentedOnes) {
    std::ifstream in(assetFile("shop_company.json"));
    std::stringstream text;
    text << in.rdbuf();
    const Json tables = Json::parse(text.str());
    int found = 0;
    for (const Json& u : tables.at("user")) {
        // Read through the program's own model, so the field names in the file are checked along
        // with the values.
        const User user = BaseOM::fromJsonText<User>(u.dump());
        for (const auto& [id, password, pos] : {std::tuple{"ADMIN", "demo-admin", false},
                                                std::tuple{"SYSTEM", "demo-system", false},
                                                std::tuple{"CASHIER", "demo-till", true}}) {
            // Other users are skipped without a failure; the count at the end is what notices a
            // missing one.
            if (user.userId != id) continue;
            ++found;
            EXPECT_EQ(user.passwordHash, UserPassword::encryptUserPassword(id, password)) << id;
            EXPECT_NE(user.passwordHash, UserPassword::encryptUserPassword(id, "")) << id;
            EXPECT_EQ(user.usePosUi, pos) << id;
        }
    }
    // One match for each of the three pairs. A missing user gives fewer, one listed twice gives
    // more.
    EXPECT_EQ(found, 3);
}

}  // namespace
}  // namespace neska::test
