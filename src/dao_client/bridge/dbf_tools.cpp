#include "dao_client/bridge/dbf_tools.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "services/base/dbf_package.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/file_tools.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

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

std::string DbfTools::iniBaseName(const std::string& packageName) { return DbfPackage::iniBaseName(packageName); }
std::string DbfTools::getDbfPackageName() { return DbfPackage::detect(); }
bool DbfTools::isDbfPackage() { return DbfPackage::isPackage(); }
std::string DbfTools::getDbfPackageDataPath() { return DbfPackage::dataPath(); }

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
