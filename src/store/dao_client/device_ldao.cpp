#include "store/dao_client/device_ldao.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

struct DeviceInfo {
    std::string deviceId;
    std::string computerName;
    std::string platformId;
    std::string productName;
    std::string userName;
};

std::mutex pathsMutex;
std::vector<std::string> idPaths = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

bool isMachineId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return s != std::string(32, '0');
}

// The first well-formed machine id; an empty or "uninitialized" file (a fresh image) does not count.
std::string readMachineId() {
    std::string problems;
    for (const auto& path : DeviceLDAO::machineIdPaths()) {
        if (!FileTools::fileExists(path)) {
            problems += (problems.empty() ? "" : "; ") + path + " not found";
            continue;
        }
        auto [text, err] = FileTools::fileToString(path);
        std::string id = StringTools::trim(text);
        if (err.empty() && isMachineId(id)) return id;
        problems += (problems.empty() ? "" : "; ") + path + (err.empty() ? " holds no machine id" : ": " + err);
    }
    throw std::runtime_error(problems.empty() ? "no machine id file" : problems);
}

std::string productName() {
    auto [text, err] = FileTools::fileToString("/etc/os-release");
    if (!err.empty()) return "";
    for (const auto& line : StringTools::split(text, "\n"))
        if (StringTools::startsWith(line, "PRETTY_NAME=")) {
            std::string v = StringTools::trim(line.substr(12));
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
            return v;
        }
    return "";
}

// The machine id itself is kept private to the machine: the program uses an id derived from it
// for this program alone, stable across start-ups, in the UUID text form.
std::string appSpecificId(const std::string& machineId) {
    static const unsigned char kAppId[16] = {0x6e, 0x65, 0x73, 0x6b, 0x61, 0x2d, 0x64, 0x65,
                                             0x76, 0x69, 0x63, 0x65, 0x2d, 0x69, 0x64, 0x31};
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), machineId.data(), static_cast<int>(machineId.size()), kAppId, sizeof kAppId, mac, &len) ||
        len < 16)
        throw std::runtime_error("cannot derive the device id");
    mac[6] = (mac[6] & 0x0F) | 0x40;  // version 4
    mac[8] = (mac[8] & 0x3F) | 0x80;  // variant 1
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[mac[i] >> 4];
        out += hex[mac[i] & 0x0F];
    }
    return out;
}

DeviceInfo readDeviceInfo() {
    DeviceInfo info;
    info.deviceId = appSpecificId(readMachineId());
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) info.computerName = host;
    utsname u {};
    if (uname(&u) == 0) info.platformId = std::string(u.sysname) + " " + u.release;
    info.productName = productName();
    if (const passwd* pw = getpwuid(geteuid())) info.userName = pw->pw_name;
    return info;
}

}  // namespace

std::vector<std::string> DeviceLDAO::machineIdPaths() {
    std::lock_guard lock(pathsMutex);
    return idPaths;
}

void DeviceLDAO::setMachineIdPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(pathsMutex);
    idPaths = paths;
}

std::pair<std::string, std::string> DeviceLDAO::getDeviceIdAndName() {
    LogService::info("getDeviceIdAndName()");
    LogService::info("");
    std::string deviceId;
    std::string deviceName;
    try {
        DeviceInfo info = readDeviceInfo();
        deviceId = info.deviceId;
        deviceName = info.computerName;
        LogService::info("DEVICE INFO");
        LogService::info("deviceId: " + info.deviceId);
        LogService::info("computerName: " + info.computerName);
        LogService::info("digitalProductId: ");
        LogService::info("platformId: " + info.platformId);
        LogService::info("productId: ");
        LogService::info("productName: " + info.productName);
        LogService::info("registeredOwner: ");
        LogService::info("userName: " + info.userName);
    } catch (const std::exception& e) {
        LogService::exception(std::string("Error getDeviceId(): ") + e.what());
        deviceId.clear();
        deviceName.clear();
    }
    if (deviceId.empty()) deviceId = createdDeviceId();
    LogService::info("-> deviceId = " + deviceId + ", deviceName = " + deviceName);
    return {deviceId, deviceName};
}

std::string DeviceLDAO::createdDeviceId() {
    if (auto stored = SharedPref::get("deviceId"); stored && !stored->empty()) return *stored;
    LogService::info("-> create deviceId");
    std::string id = SessionService::sysUId();
    // Start-up goes on with the new id; the next one would make another.
    if (auto err = SharedPref::set("deviceId", id); !err.empty())
        LogService::error("createdDeviceId: the device id could not be stored: " + err);
    return id;
}

}  // namespace neska
