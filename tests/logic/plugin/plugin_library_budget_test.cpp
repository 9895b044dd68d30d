#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "support/limited_child.h"
#include "support/process_memory.h"

namespace neska {
namespace {

using namespace plugin_vm;
using test::kSanitized;
using test::statusKb;

constexpr int64_t kLimitMb = 32;
constexpr int64_t kMillis = 1000;
constexpr int64_t kSteps = 20'000'000;
// What a child may grow beyond the plug-in's limit (a text being built beside the one it
// replaces, the allocator's slack), and how long past the time limit a call may take to end.
constexpr long kMarginMb = 64;
constexpr long kLateMs = 2000;

// Which of the call's limits a case runs against: the step budget as the runtime has it, or the
// clock alone (a step budget no call reaches), so that the clock must be read inside the library.
enum class Budget { steps, clock };

struct Hostile {
    const char* name;
    Budget budget;
    std::string body;      // the statements of main()
    std::string expected;  // a part of the failure's text
};

const std::string kOverSteps = "ran more than 20000000 steps in one call";
const std::string kOverClock = "ran longer than 1 s in one call";
const std::string kOverMemory = "MemoryLimit: the plug-in holds more than 32 MB of values";
// 'a' * 500,000 and 'b' at the end is met again at each of the half million places of a text of
// a million 'a': a search that compares from every place does 2.5e11 steps.
const std::string kNeedle = "var s = 'a' * 1000000; var t = 'a' * 500000 + 'b'; ";
// Two texts of 4 million characters, equal but for the last one.
const std::string kTwoLong = "var s = 'x' * 4000000; var u = 'x' * 3999999 + 'y'; ";
// A text of 3 million characters and a list of 200,000 items: three of each fit in 32 MB (the one
// a loop holds, the one it makes, the one it made the turn before).
const std::string kText = "var s = 'x' * 3000000; ";
const std::string kList = "var l = List.filled(200000, 0); ";

const std::vector<Hostile>& hostileCases() {
    static const std::vector<Hostile> all = {
        // Sizes past 64 bits.
        {"padLeft whose size passes 64 bits", Budget::steps, "return 'a'.padLeft(3074457345618258604, 'abc');", kOverMemory},
        {"padRight whose size passes 64 bits", Budget::steps, "return 'a'.padRight(3074457345618258604, 'abc');", kOverMemory},
        {"repeat whose size passes 64 bits", Budget::steps, "return 'abc' * 3074457345618258603;", kOverMemory},
        {"text repeated 4e9 times", Budget::steps, "return 'x' * 4000000000;", kOverMemory},
        {"list filled with 2^59 items", Budget::steps, "return List.filled(576460752303423488, 0);", kOverMemory},
        {"list filled with 4e9 items", Budget::steps, "return List.filled(4000000000, 0);", kOverMemory},
        // What is made item by item is checked before it is made.
        {"code units of 8 million characters", Budget::steps, "return ('x' * 8000000).codeUnits.length;", kOverMemory},
        {"UTF-8 bytes of 8 million characters", Budget::steps, "return utf8.encode('x' * 8000000).length;", kOverMemory},
        {"base64 of 8 million characters decoded", Budget::steps, "return base64Decode('AAAA' * 2000000).length;", kOverMemory},
        {"text replaced into 400 million characters", Budget::steps, "return ('x' * 4000000).replaceAll('x', 'y' * 100).length;",
         kOverMemory},
        // Searches that would compare a pattern again from every place.
        {"contains of a pattern met half a million times", Budget::steps, kNeedle + "for (;;) { s.contains(t); }", kOverSteps},
        {"indexOf of that pattern", Budget::clock, kNeedle + "for (;;) { s.indexOf(t); }", kOverClock},
        {"lastIndexOf of that pattern", Budget::clock, kNeedle + "for (;;) { s.lastIndexOf(t); }", kOverClock},
        {"split at that pattern", Budget::clock, kNeedle + "for (;;) { s.split(t); }", kOverClock},
        {"replaceAll of that pattern", Budget::clock, kNeedle + "for (;;) { s.replaceAll(t, 'c'); }", kOverClock},
        // Long texts copied, compared or hashed over and over, a few steps of code each time:
        // the work of the library is what ends them.
        {"text + text", Budget::steps, kText + "for (;;) { var t = s + 'y'; }", kOverSteps},
        {"text interpolated", Budget::steps, kText + "for (;;) { var t = '$s!'; }", kOverSteps},
        {"text joined", Budget::steps, kText + "var l = [s]; for (;;) { l.join(); }", kOverSteps},
        {"text cut", Budget::steps, kText + "for (;;) { s.substring(1); }", kOverSteps},
        {"text printed", Budget::steps, kText + "for (;;) { print(s); }", kOverSteps},
        {"text padded", Budget::steps, kText + "for (;;) { s.padLeft(3000001); }", kOverSteps},
        {"text repeated once", Budget::steps, kText + "for (;;) { s * 1; }", kOverSteps},
        {"texts compared with compareTo", Budget::steps, kTwoLong + "for (;;) { s.compareTo(u); }", kOverSteps},
        {"map written with a long key", Budget::steps, "var s = 'x' * 8000000; var m = {}; for (;;) { m[s] = 1; }", kOverSteps},
        {"map of a long key compacted", Budget::steps,
         "var m = {'x' * 8000000: 0}; for (;;) { for (var i = 0; i < 17; i++) { m[i] = i; } "
         "for (var i = 0; i < 17; i++) { m.remove(i); } }",
         kOverSteps},
        // The same, and long lists and maps copied, against the clock alone: it is read as the
        // library's work is charged.
        {"texts compared with ==", Budget::clock, kTwoLong + "for (;;) { s == u; }", kOverClock},
        {"hash of a long text", Budget::clock, "var s = 'x' * 8000000; for (;;) { s.hashCode; }", kOverClock},
        {"map read with a long key", Budget::clock, "var s = 'x' * 8000000; var m = {s: 1}; for (;;) { m[s]; }", kOverClock},
        {"list of 2e5 items + list", Budget::clock, kList + "for (;;) { var k = l + [1]; }", kOverClock},
        {"list of 2e5 items spread", Budget::clock, kList + "for (;;) { var k = [...l]; }", kOverClock},
        {"list of 2e5 items walked by for-in", Budget::clock, kList + "for (;;) { for (final x in l) { break; } }", kOverClock},
        {"list of 2e5 items copied", Budget::clock, kList + "for (;;) { l.toList(); }", kOverClock},
        {"list of 2e5 items cut", Budget::clock, kList + "for (;;) { l.sublist(1); }", kOverClock},
        {"list of 2e5 items taken", Budget::clock, kList + "for (;;) { l.skip(1); }", kOverClock},
        {"list of 2e5 items filled", Budget::clock, "for (;;) { List.filled(200000, 0); }", kOverClock},
        {"map of 3e4 entries spread", Budget::clock,
         "var m = {}; for (var i = 0; i < 30000; i++) { m[i] = i; } for (;;) { var k = {...m, -1: 0}; }", kOverClock},
        // One library call that compares long texts many times.
        {"sort of long equal texts", Budget::clock, kTwoLong + "var l = []; for (var i = 0; i < 1000; i++) { l.add(i.isEven ? s : u); } l.sort(); return 'sorted';",
         kOverClock},
        {"list contains among long texts", Budget::clock, kTwoLong + "var l = List.filled(100000, s); return l.contains(u);", kOverClock},
        {"list indexOf among long texts", Budget::clock, kTwoLong + "var l = List.filled(100000, s); return l.indexOf(u);", kOverClock},
        {"map containsValue among long texts", Budget::clock,
         kTwoLong + "var m = {}; for (var i = 0; i < 10000; i++) { m[i] = s; } return m.containsValue(u);", kOverClock},
        {"JSON of 1.4 million lists read", Budget::steps, "return jsonDecode('[' + '[],' * 1400000 + '[]]').length;", kOverMemory},
        // Texts of JSON made again and again from a graph that shares itself.
        {"JSON of a shared graph", Budget::clock, "var a = []; for (var i = 0; i < 18; i++) { a = [a, a]; } for (;;) { jsonEncode(a); }",
         kOverClock},
    };
    return all;
}

std::string sourceOf(const std::string& body) {
    return "import 'dart:convert';\n"
           "main() {\n" +
           body +
           "\n}\n"
           "normal() => '${'7'.padLeft(5, '0')} ${'ab' * 3} ${List.filled(1000, 'x').join(',').length}';\n";
}

Program budgetProgram(const std::string& source) {
    auto program = compilePlugin("t", {{"t", source}}, addBridgeFunctions());
    EXPECT_TRUE(program.ok()) << (program.ok() ? "" : program.error());
    return program.ok() ? std::move(program).value() : Program{};
}

struct ChildRun {
    std::string ended;   // "" when the child ended by itself, else how it ended
    std::string answer;  // main's failure ("ERROR ...") or answer
    std::string next;    // what normal() answered after it
    long millis = 0;
    long grewMb = 0;
};

// Runs main() of the program in a child process, its address space and processor time bounded,
// then normal() in the same runtime; what the child saw, line by line.
ChildRun runInChild(const Program& program, const Limits& limits) {
    const test::ChildOutcome child = test::runForked([&]() -> std::string {
        // What the plug-in prints goes nowhere.
        const int none = ::open("/dev/null", O_WRONLY);
        if (none >= 0) dup2(none, STDERR_FILENO);
        // The plug-in's 1 s, and ten times that of processor time before the child is killed.
        test::limitCpuSeconds(10);
        Runtime rt(program, limits);
        const long before = statusKb("VmRSS:");
        if (!kSanitized) test::limitAddressSpaceBeyondUse((kLimitMb + kMarginMb + 256) * 1024LL * 1024LL);
        const auto start = std::chrono::steady_clock::now();
        auto r = rt.call("main", {});
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const std::string answer = r.ok() ? toText(r.value()) : "ERROR " + r.error();
        auto again = rt.call("normal", {});
        const std::string next = again.ok() ? toText(again.value()) : "ERROR " + again.error();
        return answer.substr(0, 300) + "\n" + next + "\n" + std::to_string(took.count()) + "\n" +
               std::to_string((statusKb("VmHWM:") - before) / 1024) + "\n";
    });
    ChildRun run;
    if (!child.endedNormally()) run.ended = child.how();
    std::vector<std::string> lines;
    const std::string& out = child.output;
    for (size_t at = 0; at < out.size();) {
        const size_t nl = out.find('\n', at);
        lines.push_back(out.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? out.size() : nl + 1;
    }
    lines.resize(4);
    run.answer = lines[0];
    run.next = lines[1];
    run.millis = std::atol(lines[2].c_str());
    run.grewMb = std::atol(lines[3].c_str());
    return run;
}

// Every hostile use of the core library and of the operators on texts, lists and maps ends with
// the runtime's own failure, within its step budget, clock and memory limit, in a child process
// bounded in memory and processor time; and the runtime then runs a plain call as before.
TEST(PluginLibraryBudgetTest, HostileTextListAndMapWorkEndsWithinTheCallsLimits) {
    for (const Hostile& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        const Program program = budgetProgram(sourceOf(c.body));
        Limits limits;
        limits.memoryBytes = kLimitMb << 20;
        limits.millis = kMillis;
        limits.steps = c.budget == Budget::steps ? kSteps : int64_t{1} << 60;
        const ChildRun run = runInChild(program, limits);
        EXPECT_EQ(run.ended, "");
        EXPECT_NE(run.answer.find("ERROR"), std::string::npos) << run.answer;
        // A sanitized build runs the work several times slower: there the call's clock, its other
        // limit, may stop it before its step budget does.
        const bool clockFirst = kSanitized && c.expected == kOverSteps && run.answer.find(kOverClock) != std::string::npos;
        if (!clockFirst) EXPECT_NE(run.answer.find(c.expected), std::string::npos) << run.answer;
        EXPECT_EQ(run.next, "00007 ababab 1999");
        if (!kSanitized) {
            EXPECT_LE(run.millis, kMillis + kLateMs);
            EXPECT_LE(run.grewMb, kLimitMb + kMarginMb);
        }
        std::printf("%-50s %5ld ms %4ld MB  %s\n", c.name, run.millis, run.grewMb, run.answer.substr(0, 90).c_str());
    }
}

// The answer of main() under a memory limit of 32 MB, or "ERROR " and the failure.
std::string mainAnswer(const std::string& source) {
    Limits limits;
    limits.memoryBytes = kLimitMb << 20;
    Runtime rt(budgetProgram(source), limits);
    auto r = rt.call("main", {});
    return r.ok() ? toText(r.value()) : "ERROR " + r.error();
}

// What plug-ins do every day answers as before, also near the edges: empty texts and patterns,
// counts of 0 and below, a replacement longer than the text, patterns that overlap themselves.
TEST(PluginLibraryBudgetTest, PlainTextListAndMapWorkAnswersAsBefore) {
    const std::vector<std::pair<std::string, std::string>> plain = {
        {"main() => ['7'.padLeft(5, '0'), '7'.padRight(3), '12345'.padLeft(3, '0'), 'x'.padLeft(4, 'ab'), ''.padLeft(3, '')];",
         "[00007, 7  , 12345, abababx, ]"},
        {"main() => ['ab' * 3, 'ab' * 1, 'ab' * 0, 'ab' * -2, '' * 5];", "[ababab, ab, , , ]"},
        // Nothing repeated, any number of times, is made at once: no loop runs per repetition.
        {"main() => ['' * 4000000000, '' * 9000000000000000000, 'x'.padLeft(4000000000, ''), "
         "'x'.padRight(9000000000000000000, '')];",
         "[, , x, x]"},
        {"main() => [List.filled(1000, 'x').join(',').length, [1, 'a', null].join('-'), [].join(','), ['a'].join(', ')];",
         "[1999, 1-a-null, , a]"},
        {"main() => ['aXbXc'.replaceAll('X', '--'), 'aaa'.replaceAll('aa', 'b'), 'ab'.replaceAll('', '.'), "
         "'abc'.replaceFirst('', '>'), 'abab'.replaceFirst('b', ''), ('x' * 4000000).replaceAll('q', 'abcd').length];",
         "[a--b--c, ba, .a.b., >abc, aab, 4000000]"},
        {"main() => ['a,b,,c'.split(','), 'abc'.split(''), ''.split(','), 'aaa'.split('aa'), 'abc'.split('abc')];",
         "[[a, b, , c], [a, b, c], [], [, a], [, ]]"},
        {"main() => ['abababc'.indexOf('ababc'), 'aaaa'.lastIndexOf('aa'), 'abc'.indexOf(''), 'abc'.lastIndexOf(''), "
         "'abcabc'.indexOf('c', 3), 'abc'.contains('bd'), 'aab'.contains('ab')];",
         "[2, 2, 0, 3, 5, false, true]"},
        {"main() { var n = 3; return ['n=$n ${[n]}', 'a' + 'b', 'abc'.substring(1), 'héllo'.codeUnits, [1] + [2]]; }",
         "[n=3 [3], ab, bc, [104, 233, 108, 108, 111], [1, 2]]"},
        {"main() => [utf8.encode('é'), base64Decode('QUJD'), List.filled(3, 'z'), [3, 1, 2].sublist(1), [1, 2, 3].skip(2), [1, 2].take(5)];",
         "[[195, 169], [65, 66, 67], [z, z, z], [1, 2], [3], [1, 2]]"},
        {"main() { var l = ['b', 'a', 'c', 'a']; l.sort(); var m = {'k': 1}; m.remove('k'); m['j'] = 2; "
         "return [l, l.contains('c'), l.indexOf('c'), 'a'.compareTo('b'), m, m.containsValue(2), {...m, 'i': 3}, jsonEncode(m)]; }",
         "[[a, a, b, c], true, 3, -1, {j: 2}, true, {j: 2, i: 3}, {\"j\":2}]"},
        {"main() => jsonDecode('{\"a\": 1, \"b\": {\"c\": [1, -2, 18446744073709551615, 1.5e2, \"x\\\\n\", null, false]}, \"a\": 3}');",
         "{a: 3, b: {c: [1, -2, 18446744073709551616.0, 150.0, x\n, null, false]}}"},
        {"main() => jsonDecode('[1, [2, {}],');",
         "ERROR FormatException: Unexpected character in JSON: [json.exception.parse_error.101] parse error at line 1, column 13: "
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal (source 't' line 2)"},
        {"main() => List.filled(-1, 0);", "ERROR RangeError: a negative length (source 't' line 2)"},
    };
    for (const auto& [body, expected] : plain) {
        SCOPED_TRACE(body);
        EXPECT_EQ(mainAnswer("import 'dart:convert';\n" + body), expected);
    }
}

// The searches of the core library answer as a plain search does, over texts of two letters,
// where patterns overlap themselves most.
TEST(PluginLibraryBudgetTest, SearchesAnswerAsAPlainSearchOnRandomTexts) {
    Runtime rt(budgetProgram("f(s, t) => [s.indexOf(t), s.lastIndexOf(t), s.contains(t), s.split(t).length, s.replaceAll(t, '-'), "
                        "s.replaceFirst(t, '-'), s.indexOf(t, 2)];"),
               Limits{});
    std::mt19937 random(7);
    auto word = [&](size_t most) {
        std::string w(random() % (most + 1), 'a');
        for (char& ch : w) ch = static_cast<char>('a' + random() % 2);
        return w;
    };
    for (int k = 0; k < 2000; ++k) {
        const std::string s = word(14), t = word(4);
        SCOPED_TRACE(s + " / " + t);
        auto r = rt.call("f", {makeString8(s), makeString8(t)});
        ASSERT_TRUE(r.ok()) << r.error();
        // What a plain search gives.
        const auto at = [](size_t p) { return p == std::string::npos ? std::string("-1") : std::to_string(p); };
        std::string all, parts = "0", first = s;
        if (t.empty()) {
            all = "-";
            for (char ch : s) all += std::string(1, ch) + "-";
            parts = std::to_string(s.size());
            first = "-" + s;
        } else {
            size_t from = 0, count = 0;
            for (size_t f; (f = s.find(t, from)) != std::string::npos; from = f + t.size(), ++count) all += s.substr(from, f - from) + "-";
            all += s.substr(from);
            parts = std::to_string(count + 1);
            if (const size_t f = s.find(t); f != std::string::npos) first = s.substr(0, f) + "-" + s.substr(f + t.size());
        }
        const std::string from2 = s.size() < 2 ? "-1" : at(s.find(t, 2));
        const std::string expected = "[" + at(s.find(t)) + ", " + at(s.rfind(t)) + ", " + (s.find(t) != std::string::npos ? "true" : "false") +
                                     ", " + parts + ", " + all + ", " + first + ", " + from2 + "]";
        EXPECT_EQ(toText(r.value()), expected);
    }
}

}  // namespace
}  // namespace neska
