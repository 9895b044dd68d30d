/*
 * Compiles plug-in sources, stores the result as an .evc file, and turns such a file back into a
 * runtime ready to call. Saving records the SHA-256 digest of the bytes in the settings, and
 * loading refuses a file whose digest differs, so file and setting must change together. Compiling
 * and loading use the same host function table, and the runtime gets its bindings before it is
 * handed out. Compiling answers "OK" or an error text, while loading answers a Result.
 */
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/plugin_lang/plugin_checker.h"
#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "logic/plugin/runtime/bridge_functions/bridge_functions.h"
#include "logic/services/settings_service.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// The sources as the checker names them: by their place, from 1.
std::vector<plugin_lang::SourceText> sourcesOf(const std::vector<std::string>& lines) {
    std::vector<plugin_lang::SourceText> sources;
    for (size_t k = 0; k < lines.size(); ++k) sources.push_back({std::to_string(k + 1), lines[k]});
    return sources;
}

// Read as binary, since the digest covers the exact bytes and a line-end conversion would change
// it. The flag tells a file that cannot be opened from an empty one, as both give an empty text.
std::string readFile(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

bool PluginCompilation::isPlainCode(const std::string& code) {
    // The code becomes a file name. Without '.', '/' or '\' it stays a single name directly inside
    // the plug-in directory.
    if (code.empty() || code.size() > 20) return false;
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string PluginCompilation::compileSourceCode(const std::vector<std::string>& lines) {
    // A trial compile: the program is thrown away and nothing is written, so an installed plug-in
    // stays as it was.
    auto program = plugin_vm::compilePlugin("compile", sourcesOf(lines), addBridgeFunctions());
    if (!program.ok()) {
        LogService::debugPrint("CompileSourceCode Error: " + program.error());
        return program.error();
    }
    return "OK";
}

Result<std::string> PluginCompilation::evcPath(const std::string& code) {
    if (!isPlainCode(code))
        return failure("the plug-in code '" + code + "' cannot name a file: it takes 1 to 20 letters, digits, '_' or '-'");
    // The directory follows the name of the session's database at the time of the call, so the
    // same code can lead to another file after a switch.
    const fs::path dir = FileTools::getDbPluginDir(SessionService::dbName());
    return (dir / (code + ".evc")).string();
}

std::string PluginCompilation::compileAndSaveSourceCodes(const std::string& code, const std::vector<std::string>& lines) {
    const auto path = evcPath(code);
    if (!path.ok()) {
        LogService::debugPrint("CompileSourceCodes error: " + path.error());
        return path.error();
    }
    const fs::path target(path.value());
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // The error code is tested and not the return value, because create_directories also answers
    // false when the directory already exists.
    if (ec) return "the plug-in directory cannot be made: " + ec.message();
    // Compiled before anything is written, so a source with errors leaves the installed file and
    // its digest untouched.
    auto program = plugin_vm::compilePlugin(code, sourcesOf(lines), addBridgeFunctions());
    if (!program.ok()) {
        LogService::debugPrint("CompileSourceCodes error: " + program.error());
        return program.error();
    }
    const std::string bytes = plugin_vm::writeEvc(program.value());
    // A temporary file renamed over the old one: a reader sees the old file or the new, never half.
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when they are written out, on a full disk for instance, so
        // the flush must come before the test. The block then closes the stream ahead of the
        // rename.
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            const std::string why = "the compiled plug-in cannot be written to " + temp.string();
            LogService::debugPrint("CompileSourceCodes error: " + why);
            return why;
        }
    }
    // The digest is taken from the bytes in memory and stored before the rename. If the program
    // stops between the two steps, the old file no longer matches and loadRuntime refuses it until
    // the plug-in is compiled again.
    const std::string saved = SettingsService::saveSettingIsolateSync(digestSettingKey(code), DynValue(plugin_vm::sha256Hex(bytes)));
    if (!saved.empty()) {
        fs::remove(temp, ec);
        LogService::debugPrint("CompileSourceCodes error: " + saved);
        return saved;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        const std::string why = "the compiled plug-in cannot be put in place: " + ec.message();
        LogService::debugPrint("CompileSourceCodes error: " + why);
        return why;
    }
    return "OK";
}

plugin_vm::Limits PluginCompilation::limits() {
    // A fresh Limits holds the built-in defaults, which serve as the fallback for each setting
    // that is absent.
    plugin_vm::Limits l;
    l.steps = SettingsService::getIntSettingIsolateSync("plugin_step_limit", l.steps);
    l.recursion = static_cast<int32_t>(SettingsService::getIntSettingIsolateSync("plugin_recursion_limit", l.recursion));
    // The setting is in MB and the limit in bytes, so the default is shifted down for the question
    // and the answer back up: 64 becomes 67108864.
    l.memoryBytes = SettingsService::getIntSettingIsolateSync("plugin_memory_limit_mb", l.memoryBytes >> 20) << 20;
    l.millis = SettingsService::getIntSettingIsolateSync("plugin_time_limit_seconds", l.millis / 1000) * 1000;
    // A setting of 0 or less, or one past what the machine can take, gives the default.
    const plugin_vm::Limits d;
    // The bound is one hour: a setting of 90 seconds gives 90000 ms and stands, while 7200 gives
    // 7200000 ms, is over 3600000 and falls back to the default instead of being cut to the hour.
    if (l.millis <= 0 || l.millis > int64_t{3600} * 1000) l.millis = d.millis;
    if (l.steps <= 0) l.steps = d.steps;
    if (l.recursion <= 0 || l.recursion > 10000) l.recursion = d.recursion;
    if (l.memoryBytes <= 0 || l.memoryBytes > (int64_t{16} << 30)) l.memoryBytes = d.memoryBytes;
    return l;
}

Result<std::shared_ptr<plugin_vm::Runtime>> PluginCompilation::loadRuntime(const std::string& code) {
    const auto path = evcPath(code);
    if (!path.ok()) return failure(path.error());
    bool ok = false;
    const std::string bytes = readFile(path.value(), ok);
    if (!ok) return failure("the compiled plug-in '" + code + "' is missing: " + path.value());
    const DynValue recorded = SettingsService::getSettingIsolateSync(digestSettingKey(code), DynValue(std::string()));
    // A setting that is missing or not a text counts as no digest, and the file is refused like
    // one with the wrong digest.
    const std::string expected = recorded.isString() ? recorded.asString() : "";
    if (expected.empty() || expected != plugin_vm::sha256Hex(bytes))
        return failure("the compiled plug-in '" + code + "' is refused: it is not the file this device compiled; compile the plug-in again");
    // Decoded only after the digest matched, so bytes that differ from the recorded ones do not
    // reach the decoder.
    auto program = plugin_vm::readEvc(bytes, addBridgeFunctions());
    if (!program.ok()) return failure(program.error());
    // The digest ties the bytes to the setting; this ties the code stored in the program to the
    // name it was asked for by.
    if (program.value().code != code)
        return failure("the compiled plug-in file '" + path.value() + "' holds the plug-in '" + program.value().code + "'");
    try {
        // Each call makes a new runtime with the limits read at that moment, so a changed setting
        // takes effect at the next load and not in a runtime already made.
        auto runtime = std::make_shared<plugin_vm::Runtime>(std::move(program.value()), limits());
        BridgeFunctions::registerBridgeFunctions(*runtime);
        return runtime;
    } catch (const std::exception& e) {
        return failure(std::string("the plug-in runtime cannot be made: ") + e.what());
    }
}

}  // namespace neska
