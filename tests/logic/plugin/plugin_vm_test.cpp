/*
 * Feeds small plug-in sources to the compiler, runs the compiled program in a Runtime and compares
 * the answer, as text, with what is expected. run() takes one source the whole way and folds
 * compile failures, run-time failures and results into one string, so the language cases fit in a
 * table of source and text. The limits test needs more than one call on the same machine, so it
 * builds its Runtime itself: it has functions overrun the steps, the nesting or the memory, and
 * after each one calls a harmless function on that Runtime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"

namespace neska {
namespace {

using namespace plugin_vm;

// Compiles one source and runs its main(); the answer's text, or "ERROR " and the failure.
std::string run(const std::string& source, Limits limits = {}) {
    auto program = compilePlugin("t", {{"t", source}}, addBridgeFunctions());
    // A source that does not compile never reaches a Runtime. The prefix of its own shows that the
    // refusal came before main() could start, as for the set literal and Timer.
    if (!program.ok()) return "COMPILE " + program.error();
    // The program is moved into a Runtime that lives for this one source, so globals and static
    // fields start afresh: C.n is 5 again whatever an earlier source did.
    Runtime rt(std::move(program.value()), limits);
    auto r = rt.call("main", {});
    // An exception the plug-in leaves uncaught comes back as a failed result with its source line,
    // not as a C++ exception.
    if (!r.ok()) return "ERROR " + r.error();
    return toText(r.value());
}

// Both texts are compared whole. Strings print without quotes, so a null result and the string
// 'null' would look alike here.
struct Case {
    const char* source;
    const char* expected;
};

// Some answers pack several rules into one number. 7 ~/ 2 + 7 % 3 + (-7 % 3) is 3 + 1 + 2 = 6, as
// the remainder of -7 by 3 is 2 and not -1. The rounding case is 3 - 3 + 4 = 4: halves round away
// from zero, and "1.23" has four characters. The largest integer plus 1 wraps to the smallest.
TEST(PluginVmTest, TheLanguageRunsAsWritten) {
    const std::vector<Case> cases = {
        {"int main() => 1 + 2 * 3;", "7"},
        {"main() { var s = 0; for (var i = 0; i < 10; i++) { if (i == 5) continue; s += i; } return s; }", "40"},
        {"main() { var i = 0; while (true) { if (++i > 3) break; } return i; }", "4"},
        {"main() { var i = 0; do { i += 2; } while (i < 7); return i; }", "8"},
        {"main() => 7 ~/ 2 + 7 % 3 + (-7 % 3);", "6"},
        {"main() => 7 / 2;", "3.5"},
        {"main() => 9223372036854775807 + 1;", "-9223372036854775808"},
        {"main() => 'a${1 + 1}b${[1, 'x']}';", "a2b[1, x]"},
        {"main() { String? s; return s ?? 'none'; }", "none"},
        {"main() { String? s; return s?.length; }", "null"},
        {"main() { var m = <String, dynamic>{'b': 1, 'a': 2}; m['c'] = 3; m.remove('b'); return m; }", "{a: 2, c: 3}"},
        {"main() { var l = [3, 1, 2]; l.sort(); return l; }", "[1, 2, 3]"},
        {"main() { var l = [3, 1, 2]; l.sort((a, b) => b - a); return l.join(','); }", "3,2,1"},
        {"main() => [1, 2, 3].where((x) => x > 1).map((x) => x * 10).toList();", "[20, 30]"},
        {"main() => [1, 2, 3].firstWhere((x) => x > 5, orElse: () => -1);", "-1"},
        {"main() => [...[1, 2], 3, ...?null];", "[1, 2, 3]"},
        {"main() { var m = {'a': 1}; return {...m, 'b': 2}; }", "{a: 1, b: 2}"},
        {"f(int a, [int b = 10]) => a + b;\nmain() => f(1) + f(1, 2);", "14"},
        {"f({int a = 1, required int b}) => a * b;\nmain() => f(b: 5) + f(a: 2, b: 3);", "11"},
        {"main() { var n = 0; inc() { n++; } inc(); inc(); return n; }", "2"},
        {"main() { var fs = []; for (final x in [1, 2, 3]) { fs.add(() => x); } return fs.map((f) => f()).toList(); }", "[1, 2, 3]"},
        {"int fib(int n) => n < 2 ? n : fib(n - 1) + fib(n - 2);\nmain() => fib(20);", "6765"},
        {"main() { try { throw FormatException('bad'); } on FormatException catch (e) { return 'caught $e'; } }", "caught FormatException: bad"},
        {"main() { var log = []; try { try { throw 'x'; } finally { log.add('f'); } } catch (e) { log.add(e); } return log; }", "[f, x]"},
        {"main() { try { int.parse('abc'); } catch (e) { return e is FormatException; } return false; }", "true"},
        {"f() { try { return 1; } finally { print('done'); } }\nmain() => f();", "1"},
        {"main() { try { throw Exception('a'); } catch (e, st) { return st.toString().contains('main'); } }", "true"},
        {"main() { try { try { throw 'in'; } catch (e) { rethrow; } } catch (e) { return 'out $e'; } }", "out in"},
        {"main() { switch (2) { case 1: return 'one'; case 2: case 3: return 'two or three'; default: return 'other'; } }", "two or three"},
        {"class C { static int n = 5; static int twice(int x) => x * 2; }\nmain() { C.n++; return C.twice(C.n); }", "12"},
        {"var g = [1];\nmain() { g.add(2); return g; }", "[1, 2]"},
        {"main() => ' Ab '.trim().toUpperCase() + 'x'.padLeft(3, '0') + 'a-b-c'.split('-').length.toString();", "AB00x3"},
        {"main() => 'héllo'.length;", "5"},
        {"main() => 'abcdef'.substring(1, 3) + 'abc'.replaceAll('b', 'X') + 'abc'.indexOf('c').toString();", "bcaXc2"},
        {"main() => int.tryParse('12') + double.parse('1.5').round() + (int.tryParse('x') ?? 100);", "114"},
        {"main() => 2.5.round() + (-2.5).round() + 1.23456.toStringAsFixed(2).length;", "4"},
        {"import 'dart:convert';\nmain() => jsonEncode({'a': [1, 2.0, null, true, 'q\"']});", "{\"a\":[1,2.0,null,true,\"q\\\"\"]}"},
        {"import 'dart:convert';\nmain() => jsonDecode('{\"b\": 1, \"a\": [true, 2.5]}');", "{b: 1, a: [true, 2.5]}"},
        {"main() => DateTime.parse('2024-03-05 14:30:00').toIso8601String();", "2024-03-05T14:30:00.000"},
        {"main() => DateTime(2024, 3, 5).month;", "3"},
        {"Future<int> f() async => 5;\nmain() async { final v = await f(); return v + 1; }", "6"},
        {"main() { var m = {}; m.putIfAbsent('k', () => 1); m.putIfAbsent('k', () => 2); return m; }", "{k: 1}"},
        {"main() => identical([], []);", "false"},
        {"main() { var a = [1]; return identical(a, a); }", "true"},
        {"main() => 1 == 1.0;", "true"},
        {"main() { var m = {1: 'a'}; return m[1.0]; }", "a"},
        {"main() => [1, 2, 3].fold(0, (a, b) => a + b);", "6"},
        {"main() => null is String?;", "true"},
        {"main() => 'x' as int;", "ERROR TypeError: 'String' is not a subtype of 'int' (source 't' line 1)"},
        {"main() { List l = [1]; return l[5]; }", "ERROR RangeError: index 5 is out of range for '[]' of length 1 (source 't' line 1)"},
        {"main() { String? s; return s!.length; }", "ERROR TypeError: null check operator used on a null value (source 't' line 1)"},
        {"main() {\n  var x = null;\n  return x.foo();\n}", "ERROR NoSuchMethodError: The method 'foo' was called on null (source 't' line 3)"},
        {"main() => throw Exception('boom');", "ERROR Exception: boom (source 't' line 1)"},
        {"main() { var s = <int>{}; }", "COMPILE source 't', line 1, column 23: sets are not supported by the interpreter; use a list or a map"},
        {"import 'dart:async';\nmain() { Timer(null, null); }", "COMPILE source 't', line 2, column 10: 'Timer' is not in the interpreter's core library"},
    };
    for (const Case& c : cases) {
        // Names the source in a failure message, since the table's rows share the one expectation
        // below.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(run(c.source), c.expected);
    }
}

TEST(PluginVmTest, LimitsStopTheCallWithItsLineAndTheRuntimeGoesOn) {
    Limits limits;
    // The steps are counted for one call, not for the Runtime's life: spin uses up the million,
    // yet ok() runs straight after it and catchSpin can later use up a million again.
    limits.steps = 1'000'000;
    // One round of viaMap adds two calls, the closure's and viaMap's own, so 200 calls are reached
    // after about 100 rounds, before the separate limit of 150 callbacks.
    limits.recursion = 200;
    // 8 << 20 is 8388608 bytes, the 8 MB of the message. Each turn of grow() keeps another text of
    // 100 characters, so some 84000 turns are enough, and memory has to run out before the steps
    // do.
    limits.memoryBytes = 8 << 20;
    const std::string source =
        "spin() {\n  while (true) {}\n}\n"
        "deep(int n) => deep(n + 1);\nstartDeep() => deep(0);\n"
        "grow() {\n  var l = [];\n  while (true) {\n    l.add('x' * 100);\n  }\n}\n"
        "catchSpin() { try { spin(); } catch (e) { return 'caught'; } }\n"
        "viaMap(int n) => [n].map((x) => viaMap(x + 1)).toList();\n"
        "startViaMap() => viaMap(0);\n"
        "ok() => 'fine';\n";
    auto program = compilePlugin("t", {{"t", source}}, addBridgeFunctions());
    ASSERT_TRUE(program.ok()) << program.error();
    // One Runtime serves the whole table, so anything a stopped call left behind would show in the
    // calls that follow.
    Runtime rt(std::move(program.value()), limits);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"spin", "Error: the plug-in ran more than 1000000 steps in one call (source 't' line 2)"},
        {"startDeep", "Error: the plug-in nested more than 200 calls (source 't' line 4)"},
        {"grow", "MemoryLimit: the plug-in holds more than 8 MB of values (source 't' line 9)"},
        {"catchSpin", "Error: the plug-in ran more than 1000000 steps in one call (source 't' line 2)"},
        {"startViaMap", "Error: the plug-in nested more than 200 calls (source 't' line 13)"},
    };
    for (const auto& [fn, expected] : cases) {
        SCOPED_TRACE(fn);
        auto r = rt.call(fn, {});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), expected);
        // Same Runtime, directly after the failure: the stopped call must leave neither used-up
        // steps nor open calls that would fail this one.
        auto again = rt.call("ok", {});
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(toText(again.value()), "fine");
    }
    // The bound is 1048576 bytes. grow() alone got to about 8 MB, so keeping its list would break
    // it.
    EXPECT_LT(rt.heap()->live, 1 << 20) << "what the failed calls made is given back";
    // Callbacks of the core library (map, where, sort...) nest the machine on the thread's stack:
    // they have a limit of their own below the recursion limit.
    Runtime deeper(compilePlugin("t", {{"t", source}}, addBridgeFunctions()).value(), Limits{});
    // Same source under the default limits: here the 150 nested callbacks are reached before the
    // recursion limit, so the other text is expected.
    auto r = deeper.call("startViaMap", {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Error: the plug-in nested more than 150 callbacks (source 't' line 13)");
}

}  // namespace
}  // namespace neska
