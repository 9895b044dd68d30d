/*
 * Runs plug-in sources that try to exhaust memory, stack or time and checks that the host survives
 * them. The test binary starts itself again for each row of the table: the parent puts the row's
 * index into an environment variable, and the child loads that source, limits its own address
 * space, calls the hook and prints three marked lines. The parent reads these lines back and
 * compares the answer, the next call and the memory growth. A separate test lets two flows call
 * one runtime at the same time.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/tools/dyn_value.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/services/settings_service.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "screens/ui_gen/plugin/plugin_folder_fixture.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "support/process_memory.h"

namespace neska {
namespace {

using plugin_vm::HostValue;

using test::kSanitized;
using test::statusKb;

// The plug-in's memory limit in these runs, and what the child may grow beyond it: the host's
// copies of an answer (at most 16 MB as unwrapped, then its JSON), the allocator's slack. Under
// the sanitizers, whose memory keeps freed blocks aside, neither the growth nor the address space
// is bounded.
constexpr long kLimitMb = 64;
// Added to the limit this gives the ceiling the parent checks: 64 + 128 = 192 MB of growth in
// resident memory.
constexpr long kMarginMb = 128;

// How the hook of a case is called.
enum class Via { run, afterBuildUI, validate };

// One row of the table. The expected text is searched as a part of what the child prints, so it
// can be a fragment of a longer message, but it has to lie within the first 400 characters, where
// the child cuts its answer.
struct Hostile {
    const char* name;
    Via via;
    std::string body;      // the statements of the hook h(controls)
    std::string expected;  // a part of the answer or of its error text
};

// Each round makes one list that holds the previous one twice, so 31 small lists exist in memory.
// Whoever walks them as a tree meets 2 to the power of 30, about a thousand million, innermost
// lists, which is why copying or printing must be bounded while it runs and not by the size of the
// graph.
const std::string kDoubled = "var a = []; for (var i = 0; i < 30; i++) { a = [a, a]; } ";
// A chain of 300,000 lists, each holding the next. Code that goes down one native stack frame per
// level would overflow the stack, and freeing the chain is such a walk too, which the row
// answering 'freed' covers.
const std::string kDeep = "var a = []; for (var i = 0; i < 300000; i++) { a = [a]; } ";

// The position of a row is its identity between the two processes: the parent passes the index and
// the child looks it up in its own copy. Both run the same binary, so rows can be added or moved
// freely.
const std::vector<Hostile>& cases() {
    static const std::vector<Hostile> all = {
        {"self-holding list answered to a form", Via::afterBuildUI, "var a = []; a.add(a); return a;", "holds itself"},
        {"self-holding list", Via::run, "var a = []; a.add(a); return a;", "the plug-in's value holds itself"},
        {"self-holding map in a list", Via::run, "var m = {}; m['m'] = m; return [m];", "the plug-in's value holds itself"},
        {"list nested 300,000 deep answered", Via::run, kDeep + "return a;", "nested more than 200 deep"},
        {"list nested 300,000 deep to a form", Via::afterBuildUI, kDeep + "return a;", "nested more than 200 deep"},
        {"list nested 300,000 deep freed", Via::run, kDeep + "return 'freed';", "freed"},
        {"shared graph doubled 30 times answered", Via::run, kDoubled + "return a;", "is larger than 16 MB as the host reads it"},
        {"shared graph doubled 30 times as text", Via::run, kDoubled + "return a.toString();", "holds more than 64 MB"},
        {"shared graph doubled 30 times interpolated", Via::run, kDoubled + "return 'x$a';", "holds more than 64 MB"},
        {"shared graph doubled 30 times printed", Via::run, kDoubled + "print(a); return 'p';", "holds more than 64 MB"},
        {"shared graph doubled 30 times joined", Via::run, kDoubled + "return a.join(',');", "holds more than 64 MB"},
        {"shared graph doubled 30 times in a validation", Via::validate, kDoubled + "return '$a';", "holds more than 64 MB"},
        {"6 million closures", Via::run, "var l = []; for (var i = 0; i < 6000000; i++) { var x = i; l.add(() => x); } return 'n';",
         "holds more than 64 MB"},
        {"a million circles made and dropped", Via::run,
         "for (var i = 0; i < 1000000; i++) { var a = []; a.add(a); var f; f = () => f; } return 'circles freed';", "circles freed"},
        {"text doubled 40 times", Via::run, "var s = 'ab'; for (var i = 0; i < 40; i++) { s = s + s; } return s;", "holds more than 64 MB"},
        {"endless loop", Via::run, "var n = 0; while (true) { n++; } return '$n';", "in one call"},
        {"indexOf over 20 million characters", Via::run,
         "var s = 'a' * 20000000; var n = 0; for (var i = 0; i < 100000000; i++) { n += s.indexOf('b'); } return '$n';",
         "steps in one call"},
        {"awaited host calls to a refused port", Via::run,
         "for (;;) { await httpRequest('GET', 'http://127.0.0.1:1/', '', {}); } return 'never';", "in one call"},
        {"deep recursion", Via::run, "return '${f(0)}';", "nested more than 1000 calls"},
        {"JSON nested a million deep", Via::run, "return jsonDecode('[' * 1000000 + ']' * 1000000).toString();",
         "nested more than 200 deep"},
        {"self-holding list encoded", Via::run, "var a = []; a.add(a); return jsonEncode(a);", "JsonUnsupportedObjectError"},
        {"navigation arguments nested 400,000 deep", Via::run,
         "navigateToList('Item', '', 0, false, false, '', jsonEncode('[' * 400000 + ']' * 400000)); return 'went';",
         "getArgs must hold the JSON text of an object"},
        {"control updates nested 200,000 deep", Via::validate,
         "return '{CMD:UPDATE_CONTROLS_MAP:' + '[' * 200000 + ']' * 200000 + '}';", ""},
        {"a million futures kept", Via::run, "var l = []; for (var i = 0; i < 1000000; i++) { l.add(Future.value(i)); } return 'k';",
         "holds more than 64 MB"},
        {"callbacks nested over a big list, each walking a copy", Via::run,
         "var l = List.filled(700000, 0); var d = 0; go() { d++; var first = true; "
         "l.forEach((x) { if (first) { first = false; if (d < 140) go(); } }); } go(); return '$d';",
         "holds more than 64 MB"},
        {"a thrown value whose text is gigabytes", Via::run, kDoubled + "throw a;", "[[[[[[[[[[[[[[[["},
        {"sort fields each a shared graph of 65,536 leaves", Via::run,
         "var a = []; for (var i = 0; i < 16; i++) { a = [a, a]; } var s = []; for (var i = 0; i < 1000; i++) { s.add(a); } "
         "return await getListFilter('Item', null, null, null, s, 0, 10);",
         "MB"},
        {"list filled past the limit", Via::run, "var l = List.filled(100000000, 0); return '${l.length}';", "holds more than 64 MB"},
    };
    return all;
}

// Wraps the body of a row into a whole plug-in source. The same statements go into h, called for
// Via::run and Via::afterBuildUI, and into v, which takes the extra context argument of a
// validation. The function f has no end condition and serves the recursion row; ping is the
// harmless call made before and after.
std::string sourceOf(const Hostile& c) {
    return "import 'dart:convert';\nimport 'package:neska_plugin/functions.dart';\n"
           "int f(int n) => f(n + 1) + 1;\n"
           "ping() => 'pong';\n"
           "h(controls) async {\n" +
           c.body + "\n}\n"
                    "v(controls, context) async {\n" +
           c.body + "\n}\n";
}

// The child's side: one hostile hook, run through the hooks with the address space limited.
class PluginHostileChild : public plugin_fixture::PluginFolderTest {
protected:
    void SetUp() override {
        // An ordinary run of the whole binary reaches this test without the variable and must skip
        // it, since the case would lower the address space limit for all tests after it. The other
        // test of this fixture has a different name and runs as usual.
        const bool oneCase = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) == "RunsOneCase";
        if (oneCase && !std::getenv("NESKA_HOSTILE_CASE")) GTEST_SKIP() << "run by PluginHostileTest in a child process";
        set_ = true;
        plugin_fixture::PluginFolderTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
        User user;
        user.userId = "ADMIN";
        SessionService::setUser(user);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped. Without the flag the base class would
        // take down what it never set up.
        if (set_) plugin_fixture::PluginFolderTest::TearDown();
    }
    // True from just before the base SetUp starts, so a setup that fails halfway is still taken
    // down.
    bool set_ = false;
};

TEST_F(PluginHostileChild, RunsOneCase) {
    // Cannot be null here, because SetUp skips the test when the variable is not set. An index
    // outside the table makes at() throw, which fails the child.
    const char* which = std::getenv("NESKA_HOSTILE_CASE");
    const Hostile& c = cases().at(static_cast<size_t>(std::atoi(which)));
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("plugin_memory_limit_mb", DynValue(int64_t{kLimitMb})), "");
    // The sanitizers run the machine several times slower.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("plugin_time_limit_seconds", DynValue(int64_t{kSanitized ? 30 : 3})), "");
    using plugin_fixture::hookEntry;
    using plugin_fixture::memoOf;
    // Both hooks are registered for Item, so one loaded plug-in serves all three ways of calling
    // and the row's via decides which is used.
    addPlugin("HX", {sourceOf(c)},
              memoOf({hookEntry("afterBuildUI", "Item", "form", "", "h"), hookEntry("validate", "Item", "form", "@unit", "v", true)}));
    const auto problems = PluginLoader::load();
    ASSERT_TRUE(problems.empty()) << problems.front();
    GenControls controls;
    GenControlPtr unit = GenControl::textField("@unit", "Unit");
    unit->value = GenValue(std::string("pc"));
    controls.push_back(unit);
    // A first call, so that what every call needs is in place before the limit is set.
    auto warm = PluginHooks::runNow("HX", "ping", {});
    ASSERT_TRUE(warm.ok()) << warm.error();

    // Read after the warm-up call, so what loading the plug-in and a first call need is not
    // counted as growth.
    const long rssBefore = statusKb("VmRSS:");
    if (!kSanitized) {
        // The limit is set relative to what is mapped already, because libraries and the runtime
        // can take far more address space than resident memory. With 64 + 128 + 256 = 448 MB of
        // room, the sum is made in kB and then multiplied by 1024, as setrlimit takes bytes.
        const rlim_t limit = static_cast<rlim_t>(statusKb("VmSize:") + (kLimitMb + kMarginMb + 256) * 1024) * 1024;
        const rlimit rl{limit, limit};
        // The hard limit is lowered along with the soft one, so an unprivileged process cannot
        // raise it again. That is one reason each case gets a process of its own.
        ASSERT_EQ(setrlimit(RLIMIT_AS, &rl), 0);
    }
    std::string answer;
    switch (c.via) {
    case Via::run: {
        // Calls the function by name, past the register, and keeps the error text apart from an
        // answer by its prefix.
        auto r = PluginHooks::runNow("HX", "h", {PluginHooks::controlsValue(controls)});
        answer = r.ok() ? "ANSWER " + r.value().toText() : "ERROR " + r.error();
        break;
    }
    case Via::afterBuildUI: {
        // Just the number of controls comes back this way, so the expected error text of a form
        // hook has to be found in the console text appended here.
        GenControls out = plugin_fixture::pluginAnswer(PluginHooks::callAfterBuildUI("Item", PluginUiType::form, controls));
        answer = "CONTROLS " + std::to_string(out.size()) + " " + consoleText();
        break;
    }
    case Via::validate:
        // A failing validation hands its error back as the field's text, so no console output is
        // needed to see it.
        answer = "VALIDATE " + plugin_fixture::pluginAnswer(PluginHooks::callValidate("Item", "@unit", controls, 0, true));
        break;
    }
    // The runtime answers its next call.
    auto again = PluginHooks::runNow("HX", "ping", {});
    const std::string next = again.ok() ? again.value().text : again.error();
    // VmHWM is the peak of resident memory, so memory taken during the call counts even if it was
    // freed before this line. Both values are in kB.
    const long grewMb = (statusKb("VmHWM:") - rssBefore) / 1024;
    // The parent reads an answer as one line. A line break inside an error text would cut it
    // short, so breaks become spaces.
    for (char& ch : answer)
        if (ch == '\n') ch = ' ';
    std::printf("HOSTILE-ANSWER %s\nHOSTILE-NEXT %s\nHOSTILE-GREW-MB %ld\n", answer.substr(0, 400).c_str(), next.c_str(), grewMb);
}

// Rounds of one plug-in function on a worker, each answer checked; the count of bad answers. What
// it counts is shared with it: a flow that ends after the test gave up writes into live memory.
Task<void> rounds(int count, HostValue controls, std::shared_ptr<int> bad, std::shared_ptr<bool> done) {
    for (int k = 0; k < count; ++k) {
        // The function answers one entry per control, 20 here. An error or another length adds one
        // to the count, and the loop goes on, so the total shows how often calls disturbed each
        // other.
        auto r = co_await PluginHooks::run("TT", "h", {controls});
        if (!r.ok() || r.value().list.size() != 20) ++*bad;
    }
    *done = true;
}

// Two flows calling one plug-in's runtime at once, as a list page's title, cards and preview do:
// each call's values are wrapped, run, read back and freed under the runtime's lock (run under
// the sanitizers by scripts/test-asan).
TEST_F(PluginHostileChild, TwoFlowsCallingOneRuntimeAtOnceTakeTurns) {
    using plugin_fixture::memoOf;
    // Each answer holds the list that every call changes.
    addPlugin("TT", {"var kept = [];\n"
                     "h(controls) { kept.add({'n': kept.length, 'text': 'kept ${kept.length}'}); if (kept.length > 60) kept.removeAt(0); "
                     "var out = []; for (final c in controls) { out.add({'n': c['n'], 'kept': kept, 'again': [c, c]}); } return out; }"},
              memoOf({}));
    ASSERT_TRUE(PluginLoader::load().empty());
    std::vector<HostValue> items;
    // Keys and values are given as two lists of equal length, so item 3 becomes the map with n = 3
    // and text = "item 3".
    for (int k = 0; k < 20; ++k) items.push_back(HostValue::ofMap({"n", "text"}, {HostValue::integer(k), HostValue::of("item " + std::to_string(k))}));
    const HostValue controls = HostValue::ofList(items);
    auto bad = std::make_shared<int>(0);
    auto first = std::make_shared<bool>(false);
    auto second = std::make_shared<bool>(false);
    // Both flows start before the event loop turns, so their 200 calls each overlap. A flow that
    // ends with an error never sets its done flag; the loop below then runs until its 120 seconds
    // are over.
    spawn(rounds(200, controls, bad, first), [](const std::string& e) { ADD_FAILURE() << e; });
    spawn(rounds(200, controls, bad, second), [](const std::string& e) { ADD_FAILURE() << e; });
    QElapsedTimer timer;
    timer.start();
    while (!(*first && *second) && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(*first && *second);
    EXPECT_EQ(*bad, 0);
}

// Finds the running binary through the proc file system, whatever the working directory is.
// readlink writes no closing zero, so the length it returns sets the end of the string; on failure
// the result is empty and the parent stops there.
std::string selfPath() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

// Returns the rest of the line after the first occurrence of key, or an empty text if it does not
// occur. For "HOSTILE-NEXT pong\n" the key takes 13 characters and the break is at 17, so 17 - 0 -
// 13 = 4 characters are taken: "pong". Without a closing break the rest of the output is returned.
std::string lineAfter(const std::string& out, const std::string& key) {
    const auto at = out.find(key);
    if (at == std::string::npos) return "";
    const auto end = out.find('\n', at);
    return out.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

// Every hostile source of the table, each in a child process of its own with its address space
// limited: the child ends normally, within the plug-in's limit and the margin, with an error text,
// and the plug-in's next call still answers.
TEST(PluginHostileTest, HostileSourcesThroughTheHooksEndWithATextAndTheProgramUp) {
    const std::string self = selfPath();
    ASSERT_FALSE(self.empty());
    // Unmet expectations let the loop go on to the next row, while an ASSERT ends it, so a child
    // that crashes hides the rows after it. SCOPED_TRACE adds the row's name to both.
    for (size_t k = 0; k < cases().size(); ++k) {
        const Hostile& c = cases()[k];
        SCOPED_TRACE(c.name);
        // For row 0 the shell sees NESKA_HOSTILE_CASE=0 before the quoted path, which sets the
        // variable for that child alone. The quotes keep a path with spaces together, and 2>&1
        // brings error output into the same pipe, so it shows up in the failure text.
        const std::string command = "NESKA_HOSTILE_CASE=" + std::to_string(k) + " '" + self +
                                    "' --gtest_filter=PluginHostileChild.RunsOneCase 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
        // Called after the pipe was read to its end. Closing earlier could lose output or end the
        // child on a write to a closed pipe.
        const int status = pclose(pipe);
        // A GoogleTest program exits with a value other than 0 when a check failed, so this covers
        // failed checks in the child as well as crashes and kills. The message keeps the last
        // 3,000 characters, where the cause usually stands.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child did not end normally (" << status << "):\n" << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        const std::string answer = lineAfter(out, "HOSTILE-ANSWER ");
        EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
        // The same runtime must still work after the case: an answer with the right text but a
        // broken runtime fails here.
        EXPECT_EQ(lineAfter(out, "HOSTILE-NEXT "), "pong");
        const long grew = std::atol(lineAfter(out, "HOSTILE-GREW-MB ").c_str());
        if (!kSanitized) EXPECT_LE(grew, kLimitMb + kMarginMb) << answer;
        // Prints one table row per case, so the memory use can be compared between runs even when
        // all checks pass.
        std::printf("%-45s %4ld MB  %s\n", c.name, grew, answer.substr(0, 110).c_str());
    }
}

}  // namespace
}  // namespace neska
