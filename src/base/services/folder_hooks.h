#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"

namespace neska {

// The open folder's stored settings, options, counts and field sizes, as the layers below the
// settings service ask for them. The settings service installs the real readers at start-up,
// before any worker starts; asking before that is a programming error and throws.
class FolderHooks {
public:
    struct Readers {
        // A folder database is open on this thread.
        std::function<bool()> isOpen;
        // Settings::get: the stored value, or the setting's default.
        std::function<DynValue(const std::string& key, bool returnString)> setting;
        // SettingsService::getSettingIsolateSync / saveSettingIsolateSync: uncached, straight to the store.
        std::function<DynValue(const std::string& key, const DynValue& defaultValue)> settingIsolate;
        // SettingsService::readSettingIsolateSync: the same, with a failed read as its error.
        std::function<Result<DynValue>(const std::string& key, const DynValue& defaultValue)> readSettingIsolate;
        std::function<std::string(const std::string& key, const DynValue& value)> saveSettingIsolate;
        // Use::get, Count::get, FieldSize::getLength / getDec.
        std::function<bool(const std::string& option)> use;
        std::function<int64_t(const std::string& key)> count;
        // Count::slotOf / Count::getAt: a count's key found once (-1 for none), then its count read
        // by that place, as count would read it, for the readers that ask the same keys again and again.
        std::function<int(const std::string& key)> countSlot;
        std::function<int64_t(int slot)> countAt;
        std::function<int(const std::string& key)> fieldLength;
        std::function<int(const std::string& key)> fieldDecimals;
    };

    static void install(Readers readers);
    static bool installed();

    static bool isOpen();
    static DynValue setting(const std::string& key, bool returnString = false);
    static DynValue settingIsolate(const std::string& key, const DynValue& defaultValue);
    static Result<DynValue> readSettingIsolate(const std::string& key, const DynValue& defaultValue);
    [[nodiscard]] static std::string saveSettingIsolate(const std::string& key, const DynValue& value);
    static bool use(const std::string& option);
    static int64_t count(const std::string& key);
    // -1 when the key is not one the counts know, or no reader of places is installed: count(key)
    // then answers for it.
    static int countSlot(const std::string& key);
    static int64_t countAt(int slot);
    static int fieldLength(const std::string& key);
    static int fieldDecimals(const std::string& key);
};

}  // namespace neska
