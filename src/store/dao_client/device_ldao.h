#pragma once

#include <string>
#include <utility>
#include <vector>

namespace neska {

// The identity of this device that the login request and the server parameters carry.
class DeviceLDAO {
public:
    // (device id, device name): the machine id and the host name; when no machine id can be
    // read, the created device id of this installation and an empty name.
    static std::pair<std::string, std::string> getDeviceIdAndName();
    // The "deviceId" preference, made (a version-1 UUID) and stored the first time.
    static std::string createdDeviceId();

    // Where the machine id is looked for, first readable one wins. Tests point it elsewhere.
    static std::vector<std::string> machineIdPaths();
    static void setMachineIdPaths(const std::vector<std::string>& paths);
};

}  // namespace neska
