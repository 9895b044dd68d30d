#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace neska {

// The installation's preferences ("lastDb", "lastUser", "autoUpdate", "isDeveloperMode",
// "deviceId"), kept under "neska." + name in "neska_prefs.json" in the working folder. The
// platform's preference store is read for "lastDb" only and never written. Process-wide and
// guarded; used from the main thread, before and after a folder is open.
class SharedPref {
public:
    static constexpr const char* kFileName = "neska_prefs.json";
    static constexpr const char* kPrefix = "neska.";

    // Reads both stores anew (and forgets cached preference values). Returns "" or the error
    // text, e.g. when the file is not a JSON object: start-up then ends. After a failed init
    // nothing is written, so a damaged file stays as it was for the user to look at.
    [[nodiscard]] static std::string init();
    // The non-empty value, or nothing.
    static std::optional<std::string> get(const std::string& name);
    // Returns "" or the error text of the write.
    [[nodiscard]] static std::string set(const std::string& name, const std::string& value);
    // True unless "false" is stored; on a fresh installation stores "true".
    static bool isAutoUpdate();
    static void setAutoUpdate(bool autoUpdate);
    // "isDeveloperMode" is "true".
    static bool isDeveloperMode();

    // The working folder, "/" and the file name.
    static std::string filePath();
    // The platform store of this system: (configuration folder)/preferences.json.
    static std::filesystem::path platformStorePath();
};

}  // namespace neska
