/*
 * Compiles short plug-in sources, calls their functions by name and compares what the host
 * functions answer for HTTP requests, record look-ups, navigation and the console. The path is the
 * same throughout: runtimeOf builds a bound runtime from a source body, call runs a function in
 * it, and the result or the failure comes back as one text. The navigation hook and the HTTP time
 * limit lie outside the runtimes, so the fixture resets both after a test. The HTTP and console
 * tests also read the log file that the calls leave behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "logic/business_logic/menu_tools/developer/navigate.h"
#include "logic/plugin/runtime/bridge_functions/bridge_functions.h"
#include "logic/plugin/runtime/bridge_functions/http_functions.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "store/dao_client/item_ldao.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"

namespace neska {
namespace {

using plugin_vm::HostValue;
using plugin_vm::Value;
using test::must;

// A runtime of one source that imports the host functions, bound as a loaded plug-in's is.
std::shared_ptr<plugin_vm::Runtime> runtimeOf(const std::string& body) {
    const std::string source = "import 'package:neska_plugin/functions.dart';\nimport 'dart:convert';\n" + body;
    auto program = plugin_vm::compilePlugin("b", {{"b", source}}, addBridgeFunctions());
    // A fatal assertion needs a function that returns void, so a compile error is recorded with
    // EXPECT and its text.
    EXPECT_TRUE(program.ok()) << program.error();
    auto rt = std::make_shared<plugin_vm::Runtime>(std::move(program.value()));
    // The compiler needs just the declarations from addBridgeFunctions; the runtime needs the
    // functions themselves. Without this step the source would still compile, but a call to a host
    // function would fail as declared but not available.
    BridgeFunctions::registerBridgeFunctions(*rt);
    return rt;
}

// Puts success and failure into one text, so a test can compare either with a single expectation.
// Values come out as plain text without quotes: null gives "null" and a list of two ids gives
// "[I1003, I1001]".
std::string call(plugin_vm::Runtime& rt, const std::string& fn, std::vector<Value> values = {}) {
    auto r = rt.call(fn, std::move(values));
    if (!r.ok()) return "ERROR " + r.error();
    return plugin_vm::toText(r.value());
}

Value text(const std::string& s) { return plugin_vm::makeString8(s); }

class PluginBridgeTest : public test::FolderTest {
protected:
    // Runs even when an ASSERT has left the test early. The hook set by the navigation test refers
    // to local variables of that test, so it must not stay set once the test body has ended.
    void TearDown() override {
        setNavigationHook(nullptr);
        HttpFunctions::setTotalLimitForTest(0);
        test::FolderTest::TearDown();
    }
};

TEST_F(PluginBridgeTest, HttpRequestSpeaksToAServerAndAnswersJsonNeverFailing) {
    test::LocalHttpServer server;
    // Joins the content types it receives with "|", so a request that carried the header twice
    // would show as "text/plain|application/json" instead of passing unnoticed.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        std::string types;
        for (const auto& [k, v] : req.headers)
            if (k == "Content-Type" || k == "content-type") types += (types.empty() ? "" : "|") + v;
        res.set_content("{\"method\":\"" + req.method + "\",\"body\":\"" + req.body + "\",\"type\":\"" + types + "\",\"é\":1}",
                        "application/json");
    };
    for (const char* m : {"GET", "POST", "PUT", "DELETE", "PATCH"}) server.on(m, "/echo", echo);
    // The pair /latin and /cp checks the decoding. Here a single byte E9 is sent with no charset
    // and has to be read as Latin-1; /cp sends the two UTF-8 bytes and names the charset. Both
    // must end as the same "café".
    server.get("/latin", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string("caf\xE9"), "text/plain"); });
    server.get("/cp", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string("caf\xC3\xA9"), "text/plain; charset=utf-8"); });
    server.get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no", "text/plain");
    });
    // The stall of 3000 ms has to stay well above the 500 ms limit set further down, or the answer
    // would arrive before the time-out.
    server.get("/stall", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        res.set_content("late", "text/plain");
    });
    // 20 << 20 is 20,971,520 bytes. The request has to end in an error answer, not in a shortened
    // body.
    server.get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(20 << 20, 'x'), "text/plain"); });
    // The redirect is not to be followed: the plug-in gets the 302 itself with an empty body, not
    // the echo's 200.
    server.get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    server.start();
    const std::string base = server.baseUrl();
    auto rt = runtimeOf("f(String m, String url, String body, Map<String, dynamic> h) async => await httpRequest(m, url, body, h);");
    auto request = [&](const std::string& method, const std::string& path, const std::string& body = "",
                       HostValue headers = HostValue::ofMap({}, {})) {
        // A full URL passes unchanged, which lets the file: case through to httpRequest. Other
        // paths are appended without a slash, so base has to end in one.
        const std::string url = path.find("://") != std::string::npos ? path : base + path;
        // A call that threw would come back as text starting with "ERROR", which is not JSON.
        // Parsing each answer therefore also checks that httpRequest reports its failures as data.
        return must(HostValue::fromJson(call(*rt, "f", {text(method), text(url), text(body), plugin_vm::wrapHostValue(headers)})));
    };
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        int status;
        const char* answer;  // the body answered
    };
    // A method in lower case arrives as "GET", and the bodies given to GET and DELETE do not reach
    // the server. The content type is application/json when the plug-in names none. A 404 is an
    // ordinary answer with its body. The words "ignored" and "secret" are used again below, where
    // the console must not contain them.
    const std::vector<Case> cases = {
        {"GET", "echo", "ignored", 200, "{\"method\":\"GET\",\"body\":\"\",\"type\":\"application/json\",\"é\":1}"},
        {"get", "echo", "", 200, "{\"method\":\"GET\",\"body\":\"\",\"type\":\"application/json\",\"é\":1}"},
        {"POST", "echo", "p", 200, "{\"method\":\"POST\",\"body\":\"p\",\"type\":\"application/json\",\"é\":1}"},
        {"PUT", "echo", "u", 200, "{\"method\":\"PUT\",\"body\":\"u\",\"type\":\"application/json\",\"é\":1}"},
        {"DELETE", "echo", "d", 200, "{\"method\":\"DELETE\",\"body\":\"\",\"type\":\"application/json\",\"é\":1}"},
        {"PATCH", "echo", "q", 200, "{\"method\":\"PATCH\",\"body\":\"q\",\"type\":\"application/json\",\"é\":1}"},
        {"GET", "latin", "", 200, "café"},
        {"GET", "cp", "", 200, "café"},
        {"GET", "missing", "", 404, "no"},
        {"GET", "echo?token=secret", "", 200, "{\"method\":\"GET\",\"body\":\"\",\"type\":\"application/json\",\"é\":1}"},
        {"GET", "moved", "", 302, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const HostValue a = request(c.method, c.path, c.body);
        // The keys are compared in order. The check is fatal because the lines after it
        // dereference what get returns for these names.
        ASSERT_EQ(a.keys, (std::vector<std::string>{"statusCode", "body", "headers"})) << a.toJson();
        EXPECT_EQ(a.get("statusCode")->i, c.status);
        EXPECT_EQ(a.get("body")->text, c.answer);
        EXPECT_EQ(a.get("headers")->type, HostValue::Type::Map);
    }
    // One content type, whatever case the plug-in wrote it in.
    const HostValue typed = request("POST", "echo", "x", HostValue::ofMap({"content-type", "X-A"}, {HostValue::of("text/plain"), HostValue::integer(5)}));
    // Had the default been added beside the plug-in's lower-case header, the echo would show two
    // types joined by "|".
    EXPECT_EQ(typed.get("body")->text, "{\"method\":\"POST\",\"body\":\"x\",\"type\":\"text/plain\",\"é\":1}");
    // A header value may be a number: the integer 5 goes out as the text "5". This reads the last
    // request the server recorded, so no other request may come between.
    EXPECT_EQ(server.requests().back().headers.find("X-A")->second, "5");

    // An error answer has its own three keys and the status -1, which no HTTP answer uses. The
    // message is returned so that the caller can check the cause.
    auto errorOf = [&](const HostValue& a) {
        EXPECT_EQ(a.keys, (std::vector<std::string>{"error", "message", "statusCode"})) << a.toJson();
        EXPECT_EQ(a.get("statusCode")->i, -1);
        return a.get("message") ? a.get("message")->text : "";
    };
    EXPECT_EQ(errorOf(request("HEAD", "echo")), "Unsupported HTTP method: HEAD");
    EXPECT_NE(errorOf(request("GET", "file:///etc/passwd")).find("only http and https"), std::string::npos);
    EXPECT_NE(errorOf(request("GET", "big")).find("SocketException"), std::string::npos);
    // The limit is lowered for this one request and lifted directly after it, so that the next
    // failure comes from the stopped server and not from the clock.
    HttpFunctions::setTotalLimitForTest(500);
    EXPECT_NE(errorOf(request("GET", "stall")).find("TimeoutException"), std::string::npos);
    HttpFunctions::setTotalLimitForTest(0);
    server.stop();
    EXPECT_NE(errorOf(request("GET", "echo")).find("SocketException"), std::string::npos);
    // The console has one line a request, without query, header or body.
    const std::string console = FileTools::fileToString(LogService::logPath + "pluginConsole.log").first;
    // The address is logged up to the path and followed by the status. The leading line break in
    // the searched text makes sure the entry starts a line.
    EXPECT_NE(console.find("\nhttpRequest PATCH " + base + "echo 200\n"), std::string::npos) << console;
    EXPECT_NE(console.find("\nhttpRequest GET " + base + "missing 404\n"), std::string::npos);
    EXPECT_EQ(console.find("secret"), std::string::npos);
    EXPECT_EQ(console.find("text/plain"), std::string::npos);
    EXPECT_EQ(console.find("ignored"), std::string::npos);
}

TEST_F(PluginBridgeTest, RecordLookUpsReadTheFolder) {
    // Stores I1000 to I1119, which is 20 more than the 100 rows that a look-up without a limit
    // answers.
    for (int k = 0; k < 120; ++k) {
        Item i;
        i.itemId = "I" + std::to_string(1000 + k);
        i.names = {"Item " + std::to_string(k)};
        i.sysUId = "uid-" + std::to_string(k);
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
    }
    // The item is read back to learn the id it has in the store, which the byId call needs.
    const Item first = must(ItemLDAO::getByItemIdSync("I1005")).value();
    auto rt = runtimeOf(
        "all() async => (jsonDecode(await getListFilter('Item')) as List).length;\n"
        "some() async => (jsonDecode(await getListFilter('Item', null, null, {'itemId': ['I1003', 'I1001']}, ['itemId,desc'])) as List).map((r) => r['artid']).toList();\n"
        "page() async => (jsonDecode(await getListFilter('Item', '', '', null, ['itemId,desc'], 10, 2)) as List).map((r) => r['artid']).toList();\n"
        "contact() async => await getListFilter('Contact');\n"
        "byId(String id) async => await getItemIdById(id);\n"
        "rows(String id) async => await getDocRowsByItemId(id);\n");
    EXPECT_EQ(call(*rt, "all"), "100");
    EXPECT_EQ(call(*rt, "some"), "[I1003, I1001]");
    // The last two arguments are the rows to skip and the rows to answer. Sorted downwards, the
    // ten from I1119 to I1110 are skipped, which leaves I1109 and I1108.
    EXPECT_EQ(call(*rt, "page"), "[I1109, I1108]");
    const HostValue contact = must(HostValue::fromJson(call(*rt, "contact")));
    // An unsupported class is answered as a JSON object with an error flag; the call itself does
    // not fail.
    EXPECT_EQ(contact.get("error")->b, true);
    EXPECT_EQ(contact.get("message")->text, "getListFilter: unsupported class name Contact");
    // An id that is not a number gives an empty text, not an error.
    EXPECT_EQ(call(*rt, "byId", {text("abc")}), "");
    EXPECT_EQ(call(*rt, "byId", {text(std::to_string(first.id))}), "I1005");
    EXPECT_EQ(call(*rt, "rows", {text("I1005")}), "[]");
}

TEST_F(PluginBridgeTest, NavigationsWaitForTheWindowsHookAndCheckTheirValues) {
    std::vector<PluginNavigation> seen;
    std::string refuse;
    // An empty text from the hook accepts the navigation, and other text refuses it. Because
    // refuse is captured by reference, the test changes the answer later without setting a new
    // hook.
    setNavigationHook([&](const PluginNavigation& n) {
        seen.push_back(n);
        return refuse;
    });
    auto rt = runtimeOf(
        "three() => navigateToList('art', '', 0);\n"
        "empty() => navigateToList('art', 'doc', 7, true, false, '', '');\n"
        "once() => navigateToForm(3, 'art', '', 0, 'T', '', '', jsonEncode({'a': 1}), false);\n"
        "twice() => navigateToForm(3, 'art', '', 0, 'T', '', '{\"fieldName\": \"x\"}', jsonEncode(jsonEncode({'a': 1})), true);\n"
        "menu() => navigateToMenu('Title', 'stock');\n"
        "badControl() => navigateToList('art', '', 0, false, false, 'not json', '');\n"
        "big() => navigateToList('art', '', 0, false, false, '', jsonEncode(jsonEncode({'a': 'x' * 1100000})));\n"
        "caught() { try { navigateToMenu('a', 'b'); } catch (e) { return 'caught $e'; } }\n");
    EXPECT_EQ(call(*rt, "three"), "null");
    EXPECT_EQ(call(*rt, "empty"), "null");
    EXPECT_EQ(call(*rt, "once"), "ERROR Exception: navigateToForm: getArgs must be JSON encoded twice (jsonEncode(jsonEncode(map))) (source 'b' line 5)");
    // The arguments are encoded twice by the plug-in and decoded once on the way, so the hook sees
    // {"a":1} as plain JSON.
    EXPECT_EQ(call(*rt, "twice"), "null");
    EXPECT_EQ(call(*rt, "menu"), "null");
    // Searching backwards from position 0 matches just at the start, so this compares the
    // beginning and leaves the rest of the message open.
    EXPECT_EQ(call(*rt, "badControl").rfind("ERROR Exception: navigateToList: the control is not the JSON text", 0), 0u);
    EXPECT_EQ(call(*rt, "big").rfind("ERROR Exception: navigateToList: the arguments text is longer than 1 MB", 0), 0u);
    // Seven calls were made, but once, badControl and big are refused before the hook runs. That
    // leaves three, empty, twice and menu at the indexes 0 to 3.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].route, "/gen_list");
    EXPECT_EQ(seen[0].tableName, "art");
    EXPECT_FALSE(seen[0].isSelect);
    EXPECT_EQ(seen[0].controlJson, "");
    EXPECT_EQ(seen[1].parentTableName, "doc");
    EXPECT_EQ(seen[1].parentId, 7);
    EXPECT_TRUE(seen[1].isSelect);
    EXPECT_EQ(seen[2].route, "/gen_form");
    EXPECT_EQ(seen[2].objectId, 3);
    EXPECT_EQ(seen[2].argsJson, "{\"a\":1}");
    EXPECT_EQ(seen[2].controlJson, "{\"fieldName\": \"x\"}");
    EXPECT_TRUE(seen[2].isSelect);
    EXPECT_EQ(seen[3].route, "/gen_menu");
    EXPECT_EQ(seen[3].childTableName, "stock");
    // What the window refuses (a page the user may not open) fails the call with its text.
    refuse = "You may not open this page";
    // The refusal reaches the plug-in as an exception that its own try and catch can handle.
    EXPECT_EQ(call(*rt, "caught"), "caught Exception: You may not open this page");
    setNavigationHook(nullptr);
    EXPECT_EQ(call(*rt, "menu"), "null") << "without a window nothing opens";
}

TEST_F(PluginBridgeTest, TheConsoleTakesPrintsAndRotatesAtFiveMegabytes) {
    auto rt = runtimeOf("say(String m) { pluginPrint(m, 'trace'); print('also'); }\n");
    EXPECT_EQ(call(*rt, "say", {text("hello")}), "null");
    const std::string path = LogService::logPath + "pluginConsole.log";
    const std::string console = FileTools::fileToString(path).first;
    EXPECT_NE(console.find("\nhello\nStackTrace:\ntrace\n"), std::string::npos);
    EXPECT_NE(console.find("\nalso\n"), std::string::npos);
    const std::string chunk(1 << 20, 'z');
    // Six chunks make 6 MiB, which passes the limit of five megabytes once but not twice. So
    // "hello", written first, has to be in the old file; a second rotation would have replaced it.
    for (int k = 0; k < 6; ++k) LogService::pluginPrint(chunk);
    namespace fs = std::filesystem;
    const std::string old = LogService::logPath + "pluginConsole.old.log";
    ASSERT_TRUE(fs::exists(old));
    EXPECT_LE(fs::file_size(path), static_cast<uintmax_t>(LogService::kPluginConsoleMaxBytes));
    EXPECT_LE(fs::file_size(old), static_cast<uintmax_t>(LogService::kPluginConsoleMaxBytes));
    EXPECT_NE(FileTools::fileToString(old).first.find("hello"), std::string::npos);
    // Writing has to go on in the current file after the rotation.
    LogService::pluginPrint("after");
    EXPECT_NE(FileTools::fileToString(path).first.find("after"), std::string::npos);
}

}  // namespace
}  // namespace neska
