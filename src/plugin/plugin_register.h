#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace neska {

struct GenControl;

// The plug-in hooks that the pages call, by table name and field name. Until the plug-in runtime
// loads compiled plug-ins, hooks are registered in code (a screen's own before/after check).
// Window thread only.
class PluginRegister {
public:
    using Controls = std::vector<std::shared_ptr<GenControl>>;
    // A validation hook: the controls of the list or form and the record id; answers a command text.
    using Validate = std::function<std::string(const Controls& controls, std::int64_t objectId)>;

    // Registers (or, with an empty hook, removes) the hook under "T.F.b" (before) or "T.F.a" (after).
    static void registerValidate(const std::string& tableName, const std::string& fieldName, bool isBefore,
                                 Validate hook);
    static bool isRegisteredValidate(const std::string& tableName, const std::string& fieldName, bool isBefore);
    // Runs the hook with the controls and the id; "" when none is registered. What it throws passes.
    static std::string callValidate(const std::string& tableName, const std::string& fieldName,
                                    const Controls& controls, std::int64_t objectId, bool isBefore);
    // Every hook goes (a folder closes, or a test ends).
    static void clear();

    // "T.F.b" or "T.F.a".
    static std::string validateKey(const std::string& tableName, const std::string& fieldName, bool isBefore);
};

}  // namespace neska
