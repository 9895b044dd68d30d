/*
 * Finds an older package in the folder above the current one and reads values from its ini file. A
 * package counts only when an ini file and the program of the same name lie together; detection
 * and data path both start from that one search. Names are compared through ASCII lower case, and
 * folder errors end as "not found" instead of an exception.
 */
#include "base/services/dbf_package.h"

#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

bool dbfPackageIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Trims ASCII white space only: an ini file of the package may be in a Windows code page, whose
// bytes must come through as they are.
std::string dbfPackageTrim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && dbfPackageIsBlank(text[begin])) ++begin;
    while (end > begin && dbfPackageIsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// Only A to Z change, so the bytes of other characters must match exactly.
std::string dbfPackageLowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<fs::path> dbfFileNoCase(const fs::path& folder, const std::string& name, bool directory) {
    std::error_code ec;
    // The test has its own error code, so an entry that cannot be examined is passed over without
    // ending the folder scan, which stops on ec.
    auto fits = [&](const fs::path& p) {
        std::error_code e;
        return directory ? fs::is_directory(p, e) : fs::is_regular_file(p, e);
    };
    if (fits(folder / name)) return folder / name;
    const std::string wanted = dbfPackageLowerText(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (dbfPackageLowerText(it->path().filename().string()) == wanted && fits(it->path())) return it->path();
    return std::nullopt;
}

std::string DbfPackage::folder() {
    std::error_code ec;
    // Depends on where the program was started: a current folder of /opt/pkg/bin gives /opt/pkg.
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string() : cwd.parent_path().string();
}

std::string DbfPackage::iniBaseName(const std::string& packageName) {
    if (packageName == "Zuzuridur") return "logistics";
    if (packageName == "Tarn") return "tarn";
    return "";
}

std::string DbfPackage::iniFilePath(const std::string& folder) {
    // An empty folder joined with a name would be a relative path and would search the current
    // folder instead.
    if (folder.empty()) return "";
    for (const char* stem : {"logistics", "tarn"}) {
        const std::string base = stem;
        std::optional<fs::path> ini = dbfFileNoCase(folder, base + ".ini");
        if (ini && dbfFileNoCase(folder, base + ".exe")) return ini->string();
    }
    return "";
}

std::string DbfPackage::detect() {
    const std::string ini = iniFilePath(folder());
    if (ini.empty()) return "";
    // The file may be found as "LOGISTICS.INI", so its stem is lowered before the comparison.
    return StringTools::toLower(fs::path(ini).stem().string()) == "logistics" ? "Zuzuridur" : "Tarn";
}

bool DbfPackage::isPackage() { return !SessionService::dbfPackage().empty(); }

Result<std::optional<std::string>> DbfPackage::readIniValue(const std::string& iniPath, const std::string& key) {
    std::error_code ec;
    // A missing file gives an empty text, whereas a missing key gives no value; callers can tell
    // the two apart.
    if (!fs::exists(iniPath, ec)) return std::optional<std::string>(std::string());
    auto [text, error] = FileTools::fileToString(iniPath);
    if (!error.empty()) return failure(error);
    // A UTF-8 byte order mark would otherwise become part of the first key and keep it from
    // matching.
    if (StringTools::startsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);

    // The logical lines, each with the number of the line it starts on.
    std::vector<std::pair<size_t, std::string>> lines;
    const std::vector<std::string> raw = StringTools::split(text, "\n");
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string line = dbfPackageTrim(raw[i]);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // The trimmed continuation is joined without a blank: "DataPath=/srv/da" followed by an
        // indented "ta/" gives "DataPath=/srv/data/". An indented first line has nothing to
        // continue and stands as a line of its own.
        if (dbfPackageIsBlank(raw[i].front()) && !lines.empty()) {
            lines.back().second += line;
            continue;
        }
        lines.emplace_back(i + 1, line);
    }
    std::optional<std::string> value;
    // The loop runs on after a match, so the last of several equal keys wins, and a malformed line
    // after the wanted key still gives an error.
    for (const auto& [number, line] : lines) {
        // Only the entries before the first section count.
        if (line.front() == '[' && line.back() == ']') break;
        // The first "=" divides key and value, so a value may itself contain "=".
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return failure("'" + iniPath + "' line " + std::to_string(number) + ": '" + line +
                           "' is neither a section, a comment nor an entry");
        if (dbfPackageTrim(std::string_view(line).substr(0, eq)) == key)
            value = dbfPackageTrim(std::string_view(line).substr(eq + 1));
    }
    return value;
}

std::string DbfPackage::dataPath() {
    const std::string ini = iniFilePath(folder());
    if (ini.empty()) return "";
    Result<std::optional<std::string>> value = readIniValue(ini, "DataPath");
    // An error, a missing key and an empty value all end as "".
    if (!value.ok() || !value.value()) return "";
    return *value.value();
}

}  // namespace neska
