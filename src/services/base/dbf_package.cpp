#include "services/base/dbf_package.h"

#include <filesystem>

#include "services/base/file_tools.h"
#include "services/base/session_service.h"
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

}  // namespace

std::string DbfPackage::iniBaseName(const std::string& packageName) {
    if (packageName == "Zuzuridur") return "logistics";
    if (packageName == "Tarn") return "tarn";
    return "";
}

std::string DbfPackage::detect() {
    fs::path folder = packageFolder();
    if (folder.empty()) return "";
    if (holdsPackage(folder, "logistics")) return "Zuzuridur";
    if (holdsPackage(folder, "tarn")) return "Tarn";
    return "";
}

bool DbfPackage::isPackage() { return !SessionService::dbfPackage().empty(); }

std::string DbfPackage::dataPath() {
    std::string package = SessionService::dbfPackage();
    if (package.empty()) package = detect();
    std::string base = iniBaseName(package);
    if (base.empty()) return "";
    std::string iniPath = (packageFolder() / (base + ".ini")).string();
    auto [text, err] = FileTools::fileToString(iniPath);
    if (!err.empty()) return "";
    return iniValue(text, "default", "DataPath");
}

}  // namespace neska
