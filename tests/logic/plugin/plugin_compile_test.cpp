/*
 * Compiles plug-in sources to files, loads them into runtimes and checks what those runtimes
 * answer. A source becomes a Program, writeEvc turns that into bytes, and readEvc checks the bytes
 * before a Runtime may run them; the tests enter this chain at different points. Host values are
 * wrapped on the way into a call and unwrapped on the way out. PluginRuntimes keeps loaded
 * runtimes in a cache shared by all threads, so the test that counts its entries clears it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "logic/plugin/runtime/plugin_runtimes.h"
#include "logic/plugin/runtime/value_wrapping.h"
#include "support/folder_test.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using plugin_vm::HostValue;
using plugin_vm::Value;
using test::must;

// Reads in binary mode, so the bytes compare exactly on every platform. A file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. The length is passed along, so zero bytes inside a compiled file are
// written too.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A null pointer gives a control whose value is Null, while "" gives an empty text. The validation
// example has to treat both as missing, so the two must stay distinct here.
HostValue control(const std::string& field, const char* value) {
    HostValue::Type t = value ? HostValue::Type::Text : HostValue::Type::Null;
    HostValue v = value ? HostValue::of(value) : HostValue();
    (void)t;
    return HostValue::ofMap({"fieldName", "value"}, {HostValue::of(field), v});
}

Value listOf(std::vector<HostValue> items) { return wrapValueForPlugin(HostValue::ofList(std::move(items))); }

// What a call answers, as text; "ERROR " and the failure when it fails.
std::string answer(plugin_vm::Runtime& rt, const std::string& fn, std::vector<Value> values) {
    auto r = rt.call(fn, std::move(values));
    if (!r.ok()) return "ERROR " + r.error();
    // JSON keeps the kinds apart in the comparison: the text 0 would appear in quotes, the integer
    // 0 without them. This is why an empty text is expected as two quote characters.
    return neska::unwrapValue(r.value()).toJson();
}

// Adds nothing to the folder fixture but gives these tests a common name. The thread test at the
// end, in a reopened unnamed namespace, uses the same class, because both blocks are one namespace
// within a source file.
class PluginCompileTest : public test::FolderTest {};

TEST_F(PluginCompileTest, TheSevenExamplesCompileToFilesAndRunInTheirRuntimes) {
    for (const PluginExample& e : pluginExamples()) {
        SCOPED_TRACE(e.functionType);
        // The function type serves as the plug-in's code and so names its file. The loads below
        // ask for the same names, so they depend on this loop having run.
        ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes(e.functionType, {e.source}), "OK");
        EXPECT_TRUE(fs::exists(must(PluginCompilation::evcPath(e.functionType))));
    }
    auto load = [](const std::string& code) { return must(PluginCompilation::loadRuntime(code)); };
    auto validate = load("validate");
    // An empty value and, in the next call, a null value both give the message. Only a real text
    // such as "kg" gives the empty answer that means valid.
    EXPECT_EQ(answer(*validate, "validBeforeSave", {listOf({control("@name", "x"), control("@unit", "")}), plugin_vm::makeString8("{}")}),
              "\"Unit is required\"");
    EXPECT_EQ(answer(*validate, "validBeforeSave", {listOf({control("@unit", nullptr)}), plugin_vm::makeString8("{}")}),
              "\"Unit is required\"");
    EXPECT_EQ(answer(*validate, "validBeforeSave", {listOf({control("@unit", "kg")}), plugin_vm::makeString8("{}")}), "\"\"");

    auto after = load("afterBuildUI");
    // The example puts its new control directly after "@itemId" and leaves the order of the others
    // alone. Without that field, as in the second call, the list comes back unchanged.
    EXPECT_EQ(answer(*after, "exampleAfterBuildUI", {listOf({control("@a", "1"), control("@itemId", "I1"), control("@b", "2")})}),
              "[{\"fieldName\":\"@a\",\"value\":\"1\"},{\"fieldName\":\"@itemId\",\"value\":\"I1\"},"
              "{\"controlType\":\"textField\",\"label\":\"Example Field\",\"fieldName\":\"exampleFieldName\",\"initialValue\":\"\"},"
              "{\"fieldName\":\"@b\",\"value\":\"2\"}]");
    EXPECT_EQ(answer(*after, "exampleAfterBuildUI", {listOf({control("@a", "1")})}), "[{\"fieldName\":\"@a\",\"value\":\"1\"}]");

    auto menu = load("buildMenu");
    // The title is replaced while childTableName keeps the value "art" that was passed in.
    EXPECT_EQ(answer(*menu, "exampleBuildMenu", {listOf({HostValue::ofMap({"title", "childTableName"}, {HostValue::of("Items"), HostValue::of("art")})})}),
              "[{\"title\":\"Menu from Plugin\",\"childTableName\":\"art\"}]");

    auto canSave = load("canSave");
    EXPECT_EQ(answer(*canSave, "source2.canSave", {plugin_vm::makeString8("Item"), listOf({}), Value::integer(1)}), "\"\"");
    auto beforeSave = load("beforeSave");
    EXPECT_EQ(answer(*beforeSave, "source2.beforeSave",
                     {listOf({}), plugin_vm::makeString8("Item"), wrapMapForPlugin({{"id", HostValue::integer(1)}})}),
              "\"\"");

    auto function = load("function");
    EXPECT_EQ(answer(*function, "testFunc", {listOf({control("@unit", "")}), wrapMapForPlugin({})}),
              "{\"code\":-1,\"message\":\"Unit is required\"}");
    EXPECT_EQ(answer(*function, "testFunc", {listOf({control("@unit", "kg")}), wrapMapForPlugin({})}),
              "{\"code\":1,\"message\":\"Unit is valid\"}");

    auto listForm = load("ListForm");
    auto s = [](const char* t) { return plugin_vm::makeString8(t); };
    auto i = [](int64_t n) { return Value::integer(n); };
    // The arguments are matched by position, so their order and kinds have to follow the
    // signatures in the example's source. The bare Value() passed to genFormSave is a null.
    const std::vector<std::pair<std::string, std::vector<Value>>> calls = {
        {"genListGetTitle", {i(0), s(""), s("")}},
        {"genListFirstControls", {i(0), s(""), s("")}},
        {"genListGetCards", {s(""), i(0), i(20), i(0), s(""), listOf({}), s("")}},
        {"genListGetCard", {i(1), s(""), i(0), listOf({}), s("")}},
        {"genListNavigateBack", {listOf({})}},
        {"genPreviewGetControls", {i(1), Value::boolean(false), s("")}},
        {"genGetDropdownDisplay", {i(1), s("")}},
        {"genGetSearchCode", {i(1), s("")}},
        {"genFormGetTitle", {i(1), i(0), s(""), s(""), s("")}},
        {"genFormGetControls", {i(1), i(0), s(""), s(""), s(""), listOf({}), s("")}},
        {"genFormSave", {listOf({}), i(1), i(0), s(""), Value(), s(""), s("")}},
        {"genFormDelete", {i(1), s("")}},
        {"genFormNavigateBack", {listOf({}), i(1)}},
    };
    // The answers are gathered first and compared as one list, so a mismatch shows all 13
    // together. They stand in the order of the calls: the {} in fourth place belongs to
    // genListGetCard.
    std::vector<std::string> answers;
    for (const auto& [fn, values] : calls) answers.push_back(answer(*listForm, "ExampleListForm." + fn, values));
    EXPECT_EQ(answers, (std::vector<std::string>{"\"\"", "[]", "[]", "{}", "\"\"", "[]", "\"\"", "\"\"", "\"\"", "[]", "0", "0", "\"\""}));
}

TEST_F(PluginCompileTest, CompilationAnswersOkOrTheErrorAndKeepsTheFileOfTheLastGoodCompile) {
    // A declared host function that no runtime binds compiles; calling it fails.
    const std::string unbound = "import 'package:neska_plugin/functions.dart';\nf() async => await testBridgeLDAO();";
    EXPECT_EQ(PluginCompilation::compileSourceCode({unbound}), "OK");
    // Sources without a name are numbered from 1. Column 5 is where the name starts in "int a",
    // after the type and a space.
    EXPECT_EQ(PluginCompilation::compileSourceCode({"int a = 1;", "int a = 2;"}),
              "source '2', line 1, column 5: 'a' is declared twice: in source '1' line 1 and in source '2' line 1 (the sources of a plug-in make one library)");
    EXPECT_EQ(PluginCompilation::compileSourceCode({"f() => ;"}).rfind("source '1', line 1", 0), 0u);

    ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes("P1", {unbound, "g() => 'first';"}), "OK");
    const std::string path = must(PluginCompilation::evcPath("P1"));
    auto first = must(PluginCompilation::loadRuntime("P1"));
    auto failed = first->call("f", {});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Unsupported operation: the host function 'testBridgeLDAO' is declared but not available (source '1' line 2)");

    // The same code again replaces the file. The runtime loaded before is kept on purpose, to show
    // that it does not depend on the file any more.
    ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes("P1", {"g() => 'second';"}), "OK");
    auto second = must(PluginCompilation::loadRuntime("P1"));
    EXPECT_EQ(answer(*first, "g", {}), "\"first\"") << "a runtime runs on after its file was replaced";
    EXPECT_EQ(answer(*second, "g", {}), "\"second\"");
    const std::string kept = fileBytes(path);
    EXPECT_NE(PluginCompilation::compileAndSaveSourceCodes("P1", {"g() => undeclared;"}), "OK");
    EXPECT_EQ(fileBytes(path), kept) << "a failed compile keeps the file";
    // No temporary file may remain beside the good one after a failed compile.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(answer(*must(PluginCompilation::loadRuntime("P1")), "g", {}), "\"second\"");

    // The code becomes part of a file name, so it must not be empty, lead to another folder, or
    // hold a space or a letter outside ASCII. The long one has 21 letters. Compiling, asking for
    // the path and loading each have to refuse on their own.
    for (const char* code : {"", "a/b", "..", "a\\b", "abcdefghijklmnopqrstu", "a b", "é"}) {
        SCOPED_TRACE(code);
        EXPECT_NE(PluginCompilation::compileAndSaveSourceCodes(code, {"g() => 1;"}), "OK");
        EXPECT_FALSE(PluginCompilation::evcPath(code).ok());
        EXPECT_FALSE(PluginCompilation::loadRuntime(code).ok());
    }
    EXPECT_TRUE(PluginCompilation::isPlainCode("Ab_9-x"));
    // Listing the folder proves that no refused code left a file under some other name: just the
    // file of P1 may be there.
    const fs::path dir = FileTools::getDbPluginDir(SessionService::dbName());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"P1.evc"});
}

TEST_F(PluginCompileTest, AFileThatIsCutAlteredOrForeignIsRefusedBeforeItRuns) {
    // The second source brings a list, a map and a floating-point constant into the file, so that
    // the damage below also falls on such data.
    ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes("P2", {pluginExample("function")->source, "h(x) => [x, {'k': 1.5}];"}), "OK");
    const std::string path = must(PluginCompilation::evcPath("P2"));
    const std::string good = fileBytes(path);
    // The unaltered bytes have to be accepted first; otherwise the refusals in the loop would
    // prove nothing.
    ASSERT_TRUE(plugin_vm::readEvc(good, addBridgeFunctions()).ok());
    // Every byte flipped and every cut is refused, by the reader and by the loader.
    for (size_t k = 0; k < good.size(); ++k) {
        std::string bad = good;
        // XOR with a value other than zero changes the byte whatever it was, so no round tests an
        // unaltered file. The cut at the same k runs from empty input to a file that lacks just
        // its last byte.
        bad[k] = static_cast<char>(bad[k] ^ 0x5A);
        ASSERT_FALSE(plugin_vm::readEvc(bad, addBridgeFunctions()).ok()) << "byte " << k;
        ASSERT_FALSE(plugin_vm::readEvc(good.substr(0, k), addBridgeFunctions()).ok()) << "cut at " << k;
    }
    // Half a file goes through the loader this time. Its message names the plug-in and tells the
    // user to compile again.
    writeBytes(path, good.substr(0, good.size() / 2));
    EXPECT_EQ(PluginCompilation::loadRuntime("P2").error(),
              "the compiled plug-in 'P2' is refused: it is not the file this device compiled; compile the plug-in again");

    // A file whose digest holds but whose code jumps into an instruction, imports what the host
    // does not declare, or calls a function that is not there: the checks refuse it.
    auto program = must(plugin_vm::compilePlugin("P2", {{"s", "f(x) { while (x > 0) { x--; } return x; }"}}, addBridgeFunctions()));
    // The code is a flat row of integers in which each instruction is followed by its operands.
    auto& code = program.functions[0].code;
    // The search steps over whole instructions, one cell plus the operands. Looking at every cell
    // could take an operand for a Jump that happens to have the same number. The while loop in the
    // source supplies the Jump that ends the search.
    size_t jumpAt = 0;
    while (code[jumpAt] != static_cast<int32_t>(plugin_vm::Op::Jump)) jumpAt += 1 + static_cast<size_t>(plugin_vm::opWidth(static_cast<plugin_vm::Op>(code[jumpAt])));
    // Pairs one kind of damage with a part of the message it must cause, so a refusal for another
    // reason does not pass.
    struct Change {
        std::function<void(plugin_vm::Program&)> make;
        const char* why;
    };
    // The cell after the Jump is its target. Target 1 lies inside the first instruction and 100000
    // beyond the end. The Pop case takes a value from an empty stack. In the last change
    // httpRequest is a declared name, but not with a single parameter, so the name alone is not
    // enough.
    const std::vector<Change> changes = {
        {[&](plugin_vm::Program& p) { p.functions[0].code[jumpAt + 1] = 1; }, "jumps to 1, where no instruction begins"},
        {[&](plugin_vm::Program& p) { p.functions[0].code[jumpAt + 1] = 100000; }, "jumps to 100000"},
        {[](plugin_vm::Program& p) { p.functions[0].code[0] = 9999; }, "unknown instruction"},
        {[](plugin_vm::Program& p) { p.functions[0].code = {static_cast<int32_t>(plugin_vm::Op::Pop), static_cast<int32_t>(plugin_vm::Op::Return)}; }, "takes more values than it has"},
        {[](plugin_vm::Program& p) { p.functions[0].code = {static_cast<int32_t>(plugin_vm::Op::Call), 7, 0, -1, static_cast<int32_t>(plugin_vm::Op::Return)}; }, "calls function 7, which is not there"},
        {[](plugin_vm::Program& p) { p.functions[0].code = {static_cast<int32_t>(plugin_vm::Op::LoadLocal), 50, static_cast<int32_t>(plugin_vm::Op::Return)}; }, "uses local 50"},
        {[](plugin_vm::Program& p) { p.imports.push_back({"dart:io", "exit", {}, {}}); }, "imports 'dart:io' exit, which is not a host function"},
        {[](plugin_vm::Program& p) { p.imports.push_back({plugin_lang::kHostLibrary, "httpRequest", {plugin_lang::HostValueKind::Any}, {false}}); }, "imports 'package:neska_plugin/functions.dart' httpRequest"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.why);
        // Each change works on a fresh copy. The damage does not add up, and jumpAt still points
        // at the Jump.
        plugin_vm::Program p = program;
        c.make(p);
        // Writing the damaged copy gives it a matching digest, so the refusal has to come from the
        // checks on the code and the imports.
        const auto read = plugin_vm::readEvc(plugin_vm::writeEvc(p), addBridgeFunctions());
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().find(c.why), std::string::npos) << read.error();
    }
    std::string foreign = plugin_vm::writeEvc(program);
    // This byte is changed after writing, so the digest no longer fits. The expected message shows
    // that the check sum is compared before the version is judged.
    foreign[9] = 7;  // format version 7
    EXPECT_NE(plugin_vm::readEvc(foreign, addBridgeFunctions()).error().find("check sum"), std::string::npos);
    // Bytes put in front spoil the start of the file, which is reported as a foreign file and not
    // as a wrong check sum.
    EXPECT_NE(plugin_vm::readEvc("GIF89a" + good, addBridgeFunctions()).error().find("not a compiled plug-in"), std::string::npos);
}

TEST(PluginValueWrappingTest, HostTreesCrossBothWaysKeepingKindsAndOrder) {
    // The keys are deliberately not in alphabetical order: a conversion that sorted them would
    // give a, m, z and fail below. The values cover nested lists and maps as well as null.
    const HostMap map = {{"z", HostValue::integer(5)},
                         {"a", HostValue::ofList({HostValue::boolean(true), HostValue(), HostValue::real(2.5)})},
                         {"m", HostValue::ofMap({"q", "b"}, {HostValue::of("é"), HostValue::integer(-1)})}};
    const Value wrapped = wrapMapForPlugin(map);
    // This is fatal because the next step reads the value as a map.
    ASSERT_EQ(wrapped.kind, plugin_vm::Kind::Map);
    const auto& mo = plugin_vm::map(wrapped);
    EXPECT_EQ(mo.entries[0].first.kind, plugin_vm::Kind::String);
    EXPECT_EQ(mo.entries[0].second.kind, plugin_vm::Kind::Int);
    const auto& inner = plugin_vm::list(mo.entries[1].second).items;
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_EQ(inner[0].kind, plugin_vm::Kind::Bool);
    EXPECT_EQ(inner[1].kind, plugin_vm::Kind::Null);
    EXPECT_EQ(inner[2].kind, plugin_vm::Kind::Double);
    const HostValue back = neska::unwrapValue(wrapped);
    EXPECT_EQ(back.keys, (std::vector<std::string>{"z", "a", "m"}));
    // Comparing the whole tree also covers the nested map with its keys q and b, which the single
    // checks above leave out.
    EXPECT_EQ(back, HostValue::ofMap({"z", "a", "m"}, {map[0].second, map[1].second, map[2].second}));

    // A date-time crosses as its plain text, a map of integer keys as one text.
    const Value date = wrapValueForPlugin(HostValue::ofDate(DateTime::local(2024, 3, 5, 14, 30, 0)));
    EXPECT_EQ(plugin_vm::toText(date), "2024-03-05 14:30:00.000");
    // The plug-in receives a String, so a date does not come back as a date when it is unwrapped.
    EXPECT_EQ(date.kind, plugin_vm::Kind::String);
    const Value intKeys = wrapValueForPlugin(HostValue::ofOtherMap({HostValue::integer(5)}, {HostValue::of("a")}));
    EXPECT_EQ(intKeys.kind, plugin_vm::Kind::String);
    EXPECT_EQ(plugin_vm::toText(intKeys), "{5: a}");
    // A wrapped map with an integer key 5 unwraps to the key "5".
    Value m = plugin_vm::makeMap();
    // Set directly in the plug-in's map, because the wrapping of a host map with integer keys
    // gives a text, as shown above.
    plugin_vm::map(m).set(Value::integer(5), plugin_vm::makeString8("x"));
    EXPECT_EQ(neska::unwrapValue(m).keys, std::vector<std::string>{"5"});

    auto list = fromPlugin(toPlugin({map, {{"k", HostValue::of("v")}}}));
    ASSERT_TRUE(list.ok()) << list.error();
    ASSERT_EQ(list.value().size(), 2u);
    EXPECT_EQ(list.value()[1], (HostMap{{"k", HostValue::of("v")}}));
    // Items are counted from 0, so the text in second place is reported as item 1. One wrong item
    // makes the whole conversion fail.
    const auto wrong = fromPlugin(plugin_vm::makeList({wrapMapForPlugin({}), plugin_vm::makeString8("x")}));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error(), "type error: item 1 of the plug-in's answer is 'String', not a map");
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

// The function bump reads n into seen and writes it back in a separate step. Two calls running at
// once could both read the same number, and one addition would be lost.
TEST_F(PluginCompileTest, RuntimesAreSharedAcrossThreadsOneCallAtATime) {
    ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes(
                  "P3", {"var n = 0;\nbump(int times) { for (var k = 0; k < times; k++) { var seen = n; n = seen + 1; } return n; }"}),
              "OK");
    // Starts from an empty cache, so that the first get has to load the file and the second has to
    // find the same runtime.
    PluginRuntimes::clear();
    auto first = test::must(PluginRuntimes::get("P3"));
    EXPECT_EQ(test::must(PluginRuntimes::get("P3")).get(), first.get()) << "loaded once";
    // Four threads bump the plug-in's global at once: calls one at a time lose no step.
    std::vector<std::thread> threads;
    // Counted from four threads, hence atomic. The workers just count, and the result is checked
    // after they have ended.
    std::atomic<int> failed{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 25; ++k)
                if (!first->call("bump", {plugin_vm::Value::integer(100)}).ok()) ++failed;
        });
    // Meanwhile the cache is cleared and filled again from other threads.
    std::thread clearer([] {
        // Clearing drops the cache's hold on the runtime, but first still owns it, so the calls in
        // progress keep a live object.
        for (int k = 0; k < 20; ++k) PluginRuntimes::clear();
    });
    for (auto& t : threads) t.join();
    clearer.join();
    EXPECT_EQ(failed, 0);
    // Four threads with 25 calls of 100 steps make 4 * 25 * 100 = 10000. Zero steps read the total
    // without changing it.
    EXPECT_EQ(answer(*first, "bump", {plugin_vm::Value::integer(0)}), "10000");
    EXPECT_FALSE(PluginRuntimes::get("missing").ok());
    // The workers call the runtime through first and do not ask the cache for it, so nothing has
    // filled the cache since the last clear. An entry here could only come from the failed load.
    EXPECT_EQ(PluginRuntimes::size(), 0u) << "a failed load is not kept";
    PluginRuntimes::clear();
}

}  // namespace
}  // namespace neska
