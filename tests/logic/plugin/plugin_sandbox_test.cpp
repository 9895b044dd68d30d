#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"

namespace neska {
namespace {

using namespace plugin_vm;

Program compiled(const std::string& source) {
    auto program = compilePlugin("t", {{"t", source}}, addBridgeFunctions());
    EXPECT_TRUE(program.ok()) << (program.ok() ? "" : program.error());
    return program.ok() ? std::move(program).value() : Program{};
}

Limits small() {
    Limits l;
    l.memoryBytes = int64_t{32} << 20;
    l.steps = 20'000'000;
    l.millis = 5'000;
    return l;
}

// The answer of main() as the host reads it, or "ERROR " and the failure's text.
std::string hostRun(Runtime& rt, const std::string& function = "main") {
    auto r = rt.callForHost(function, {});
    if (!r.ok()) return "ERROR " + r.error();
    return r.value().toText();
}

std::string hostRun(const std::string& source, Limits limits = small()) {
    Runtime rt(compiled(source), limits);
    return hostRun(rt);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Values that hold themselves, are nested deeper than any page, or share one another a billion
// times over come back as a text, never a crash or gigabytes.
TEST(PluginSandboxTest, SelfHoldingDeepAndSharedValuesAreRefusedWithATextAndFreedWithoutRecursion) {
    struct Case {
        const char* what;
        const char* source;
        const char* expected;  // a part of the answer or of the failure
    };
    const std::string doubled = "var a = []; for (var i = 0; i < 30; i++) { a = [a, a]; } ";
    const std::string deep = "var a = []; for (var i = 0; i < 150000; i++) { a = [a]; } ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"main() { var a = []; a.add(a); return a; }", "ERROR the plug-in's value holds itself"},
        {"main() { var m = {}; m['m'] = [m]; return m; }", "ERROR the plug-in's value holds itself"},
        {"main() { " + deep + "return a; }", "ERROR the plug-in's value is nested more than 200 deep"},
        {"main() { " + deep + "return 'freed'; }", "freed"},
        {"main() { " + doubled + "return a; }", "ERROR the plug-in's value is larger than"},
        {"main() { " + doubled + "return a.toString(); }", "ERROR MemoryLimit: the plug-in holds more than 32 MB of values"},
        {"main() { " + doubled + "return '$a'; }", "ERROR MemoryLimit: the plug-in holds more than 32 MB of values"},
        {"main() { " + doubled + "print(a); return 'printed'; }", "ERROR MemoryLimit: the plug-in holds more than 32 MB of values"},
        {"main() { " + doubled + "return [a].join(); }", "ERROR MemoryLimit: the plug-in holds more than 32 MB of values"},
        // Text forms of what holds itself, as the language prints them; JSON refuses it.
        {"main() { var a = [1]; a.add(a); var m = {}; m['k'] = m; return '$a $m'; }", "[1, [...]] {k: {...}}"},
        {"import 'dart:convert';\nmain() { var a = []; a.add(a); return jsonEncode(a); }", "ERROR JsonUnsupportedObjectError"},
        {"import 'dart:convert';\nmain() => jsonDecode('${'[' * 100000}${']' * 100000}');", "ERROR FormatException: the JSON text is nested more than 200 deep"},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source.substr(0, 120));
        const std::string answer = hostRun(source);
        EXPECT_TRUE(has(answer, expected)) << answer.substr(0, 300);
    }
    // A thrown value's text is cut for the console and the pop-up.
    const std::string thrown = hostRun("main() { " + doubled + "throw a; }");
    EXPECT_EQ(thrown.rfind("ERROR [[[[", 0), 0u) << thrown.substr(0, 100);
    EXPECT_LT(thrown.size(), 2100u);
    EXPECT_NE(thrown.find("... (source 't' line 1)"), std::string::npos) << thrown.substr(thrown.size() - 100);
    // A value nested far deeper than the machine's stack, left to the host, is freed in a loop.
    Value v = makeList();
    for (int k = 0; k < 1'000'000; ++k) v = makeList({v});
    v = Value();
    SUCCEED();
}

// Everything a plug-in makes is charged, and what only holds itself is given back.
TEST(PluginSandboxTest, ClosuresCellsTextsAndHostValuesAreChargedAndCirclesAreFreed) {
    // Closures and their cells.
    EXPECT_TRUE(has(hostRun("main() { var l = []; for (var i = 0; i < 6000000; i++) { var x = i; l.add(() => x); } return 'n'; }"),
                    "ERROR MemoryLimit: the plug-in holds more than 32 MB of values"));
    // Circles made in a loop do not add up: half a million of them hold 150 MB, beyond the limit.
    Limits slow = small();
    slow.millis = 120'000;
    EXPECT_EQ(hostRun("main() { for (var i = 0; i < 500000; i++) { var a = []; a.add(a); var m = {}; m['m'] = m; } return 'ok'; }", slow),
              "ok");
    // Also when the memory was nearly full at the last walk, and emptied since.
    {
        Runtime rt(compiled("var kept = [];\nfill() { for (var i = 0; i < 120000; i++) { kept.add([i]); } return kept.length; }\n"
                            "drop() { kept = []; return 0; }\n"
                            "circles() { for (var i = 0; i < 500000; i++) { var a = []; a.add(a); } return 'ok'; }"),
                   slow);
        EXPECT_EQ(hostRun(rt, "fill"), "120000");
        EXPECT_EQ(hostRun(rt, "circles"), "ok");  // walked for circles with the memory nearly full
        EXPECT_EQ(hostRun(rt, "drop"), "0");
        EXPECT_EQ(hostRun(rt, "circles"), "ok");
    }
    // A host function's answer is charged to the runtime that asked for it.
    {
        Runtime rt(compiled("import 'package:neska_plugin/functions.dart';\n"
                            "main() async { var l = []; for (var i = 0; i < 100; i++) { l.add(await getItemIdById('1')); } return l.length; }"),
                   small());
        rt.bind("getItemIdById", [](Runtime&, const std::vector<Value>&) { return makeFuture(makeString8(std::string(1 << 20, 'x'))); });
        EXPECT_TRUE(has(hostRun(rt), "ERROR MemoryLimit: the plug-in holds more than 32 MB of values")) << hostRun(rt);
    }
    // The host's values are charged while the plug-in holds them, and given back after.
    {
        Runtime rt(compiled("var kept = [];\nmain(x) { kept.add(x); return kept.length; }"), small());
        HostValue big = HostValue::of(std::string(4 << 20, 'y'));
        const int64_t before = rt.heap()->live;
        auto r = rt.callForHost("main", {big});
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_GT(rt.heap()->live - before, int64_t{8} << 20);
        std::string last;
        for (int k = 0; k < 8 && last.rfind("ERROR", 0) != 0; ++k) {
            auto again = rt.callForHost("main", {big});
            last = again.ok() ? again.value().toText() : "ERROR " + again.error();
        }
        EXPECT_TRUE(has(last, "ERROR MemoryLimit: the plug-in holds more than 32 MB of values")) << last;
    }
    // A runtime dropped takes its circles with it; what the host still holds stays whole.
    std::shared_ptr<Heap> heap;
    Value kept;
    {
        Runtime rt(compiled("var g = [];\nmain() { var a = [1]; a.add(a); g.add(a); var b = [2]; b.add(b); return b; }"), small());
        heap = rt.heap();
        auto r = rt.call("main", {});
        ASSERT_TRUE(r.ok()) << r.error();
        kept = r.value();
    }
    EXPECT_EQ(heap->objects, 1u);
    EXPECT_EQ(toText(kept), "[2, [...]]");
    kept = Value();
    collect(heap);
    EXPECT_EQ(heap->objects, 0u);
    EXPECT_EQ(heap->live, 0);
}

// A program well formed but ill typed, or with frames of 65,535 locals, fails with a text.
TEST(PluginSandboxTest, IllTypedBytecodeFailsCleanlyAndFramesCountAgainstTheMemoryLimit) {
    auto fn = [](std::vector<int32_t> code, int32_t locals = 0) {
        Function f;
        f.name = "main";
        f.localCount = locals;
        f.code = std::move(code);
        return f;
    };
    auto op = [](Op o) { return static_cast<int32_t>(o); };
    struct Case {
        std::vector<int32_t> code;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{op(Op::Null), op(Op::Null), op(Op::ListAppend), op(Op::Return)}, "adds to a 'Null' as to a list"},
        {{op(Op::Null), op(Op::Null), op(Op::ListSpread), 0, op(Op::Return)}, "spreads into a 'Null' as into a list"},
        {{op(Op::Null), op(Op::Null), op(Op::Null), op(Op::MapPut), op(Op::Return)}, "puts into a 'Null' as into a map"},
        {{op(Op::True), op(Op::Null), op(Op::MapSpread), 1, op(Op::Return)}, "spreads into a 'bool' as into a map"},
        {{op(Op::MakeList), 0, op(Op::Null), op(Op::Null), op(Op::MapPut), op(Op::Return)}, "puts into a 'List<dynamic>' as into a map"},
    };
    for (const Case& c : cases) {
        Program p;
        p.code = "t";
        p.functions.push_back(fn(c.code));
        // Written and read back as a file is: the reader takes it, the machine refuses to run it.
        auto read = readEvc(writeEvc(p), addBridgeFunctions());
        ASSERT_TRUE(read.ok()) << read.error();
        Runtime rt(std::move(read).value(), small());
        const std::string answer = hostRun(rt);
        EXPECT_TRUE(has(answer, std::string("ERROR Error: the compiled code ") + c.expected)) << answer;
        // The runtime stays usable: the same failure again, no crash.
        EXPECT_EQ(hostRun(rt), answer);
    }
    // Each frame of 65,535 locals recursing to the call limit would take 2 GB.
    Program p;
    p.code = "t";
    p.functions.push_back(fn({op(Op::Call), 0, 0, -1, op(Op::Return)}, 65535));
    Limits limits = small();
    limits.recursion = 1000;
    auto read = readEvc(writeEvc(p), addBridgeFunctions());
    ASSERT_TRUE(read.ok()) << read.error();
    Runtime rt(std::move(read).value(), limits);
    EXPECT_TRUE(has(hostRun(rt), "ERROR MemoryLimit: the plug-in holds more than 32 MB of values"));
    EXPECT_EQ(rt.heap()->live, 0);
}

// Work inside the core library and waits inside host functions count against the call's budget.
TEST(PluginSandboxTest, LibraryWorkAndHostCallsCountAgainstTheStepAndTimeBudget) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(has(hostRun("main() { var s = 'a' * 2000000; var n = 0; for (var i = 0; i < 1000000; i++) { n += s.indexOf('b'); } return n; }"),
                    "ERROR Error: the plug-in ran more than 20000000 steps in one call"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // What does not walk its receiver is not charged as if it did: a text of 200,000 characters
    // read one at a time, a list grown one by one and by small lists.
    EXPECT_EQ(hostRun("main() { var s = 'ab' * 100000; var n = 0; for (var i = 0; i < s.length; i++) { if (s.substring(i, i + 1) == 'a' "
                      "&& s.startsWith('a')) n++; } var l = []; for (var i = 0; i < 100000; i++) { l.add([i]); l.addAll([i]); } "
                      "return n + l.length; }"),
              "300000");
    Limits limits = small();
    limits.millis = 300;
    limits.steps = int64_t{1} << 50;
    Runtime rt(compiled("import 'package:neska_plugin/functions.dart';\n"
                        "main() async { for (;;) { await getItemIdById('1'); } }"),
               limits);
    rt.bind("getItemIdById", [](Runtime&, const std::vector<Value>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return makeFuture(makeString8(""));
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(has(hostRun(rt), "ERROR Error: the plug-in ran longer than 300 ms in one call"));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

// Two threads calling one runtime at once: each call's values are wrapped, run, read back and
// freed under the runtime's lock (run under the sanitizers by scripts/test-asan).
TEST(PluginSandboxTest, TwoThreadsCallingOneRuntimeTakeTurns) {
    // Each answer holds the list that every call changes.
    Runtime rt(compiled("var kept = [];\n"
                        "main(c) { kept.add({'n': kept.length}); if (kept.length > 60) kept.removeAt(0); var out = []; "
                        "for (final x in c) { out.add({'n': x['n'], 'kept': kept, 'self': [x]}); } return out; }"),
               small());
    std::vector<HostValue> items;
    for (int k = 0; k < 50; ++k) items.push_back(HostValue::ofMap({"n"}, {HostValue::integer(k)}));
    const HostValue controls = HostValue::ofList(items);
    std::atomic<int> bad{0};
    auto worker = [&] {
        for (int round = 0; round < 200; ++round) {
            auto r = rt.callForHost("main", {controls});
            if (!r.ok() || r.value().list.size() != 50) ++bad;
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(hostRun(rt, "main").rfind("ERROR", 0), 0u);  // main needs its value
}

}  // namespace
}  // namespace neska
