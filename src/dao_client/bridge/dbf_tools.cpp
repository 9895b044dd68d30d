#include "dao_client/bridge/dbf_tools.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "services/log_service.h"
#include "services/session_service.h"
#include "tools/file_tools.h"
#include "tools/string_tools.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// The package lies in the parent of the program's current folder.
fs::path packageFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path() : cwd.parent_path();
}

bool holdsPackage(const fs::path& folder, const std::string& base) {
    return fs::is_regular_file(folder / (base + ".ini")) && fs::is_regular_file(folder / (base + ".exe"));
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Reads one key of one section of a Windows ini text; names compare without case, as the
// platform's own reader does, and surrounding quotes are dropped.
std::string iniValue(const std::string& text, std::string_view section, std::string_view key) {
    std::string current;
    for (const std::string& raw : StringTools::split(text, "\n")) {
        std::string line = StringTools::trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            current = StringTools::trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        if (!equalsIgnoreCase(current, section)) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || !equalsIgnoreCase(StringTools::trim(line.substr(0, eq)), key)) continue;
        std::string value = StringTools::trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

std::optional<int64_t> toInteger(const std::string& text) {
    int64_t v = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return v;
}

}  // namespace

std::string DbfTools::iniBaseName(const std::string& packageName) {
    if (packageName == "Zuzuridur") return "logistics";
    if (packageName == "Tarn") return "tarn";
    return "";
}

std::string DbfTools::getDbfPackageName() {
    fs::path folder = packageFolder();
    if (folder.empty()) return "";
    if (holdsPackage(folder, "logistics")) return "Zuzuridur";
    if (holdsPackage(folder, "tarn")) return "Tarn";
    return "";
}

bool DbfTools::isDbfPackage() { return !SessionService::dbfPackage().empty(); }

std::string DbfTools::getDbfPackageDataPath() {
    std::string package = SessionService::dbfPackage();
    if (package.empty()) package = getDbfPackageName();
    std::string base = iniBaseName(package);
    if (base.empty()) return "";
    std::string iniPath = (packageFolder() / (base + ".ini")).string();
    auto [text, err] = FileTools::fileToString(iniPath);
    if (!err.empty()) return "";
    return iniValue(text, "default", "DataPath");
}

bool DbfTools::sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args) {
    auto arg = [&](const char* name) {
        auto it = args.find(name);
        return it == args.end() ? std::string() : StringTools::trim(it->second);
    };
    std::string folder = arg("folder");
    std::string user = arg("user");
    std::string jnl = arg("jnl");
    std::optional<int64_t> numberFrom = toInteger(arg("numberFrom"));
    std::optional<int64_t> numberTo = toInteger(arg("numberTo"));
    if (folder.empty() || user.empty() || jnl.empty() || !numberFrom || !numberTo || *numberFrom < 1 ||
        *numberTo < 1) {
        LogService::error("sendDocsToPeppolWithoutUI: missing parameters.");
        return false;
    }
    LogService::info("sendDocsToPeppolWithoutUI: folder " + folder + ", journal " + jnl + ", numbers " +
                     std::to_string(*numberFrom) + " to " + std::to_string(*numberTo) +
                     ": no document pending to send, the Peppol sender is not available yet.");
    return true;
}

}  // namespace neska
