#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace neska {

struct GenControl;
struct GenMenuItem;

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
    // A menu hook: the entries the host built for the menu name (one entry naming the fault for a
    // name the host does not know), answered as the menu to show.
    using MenuItems = std::vector<GenMenuItem>;
    using BuildMenu = std::function<MenuItems(const MenuItems& items)>;

    // Registers (or, with an empty hook, removes) the menu hook of that menu name.
    static void registerMenu(const std::string& name, BuildMenu hook);
    static bool isRegisteredMenu(const std::string& name);
    // The hook of the name, empty when none; a copy, since a hook may register or remove hooks.
    static BuildMenu menuHook(const std::string& name);
    // What the hook of the name makes of the host's entries; the host's entries when no hook is
    // registered or the hook fails (logged). A template so that this layer needs no menu entry:
    // it is made where the entries are known.
    template <typename Items = MenuItems>
    static Items callBuildMenu(const std::string& name, const Items& items) {
        const BuildMenu hook = menuHook(name);
        if (!hook) return items;
        try {
            return hook(items);
        } catch (const std::exception& e) {
            logMenuFailure(name, e.what());
        } catch (...) {
            logMenuFailure(name, "unknown error");
        }
        return items;
    }
    static void logMenuFailure(const std::string& name, const std::string& what);

    // The save hooks of a table, one of each per table name. A can-save hook sees the form's
    // controls and the record id before anything is read; a before-save hook sees the controls
    // and the record's JSON once the form is written into it. A text answer refuses the save.
    using CanSave = std::function<std::string(const Controls& controls, std::int64_t objectId)>;
    using BeforeSave = std::function<std::string(const Controls& controls, const std::string& recordJson)>;
    // Registers (or, with an empty hook, removes) the hook of the table.
    static void registerCanSave(const std::string& tableName, CanSave hook);
    static void registerBeforeSave(const std::string& tableName, BeforeSave hook);
    // The hook's answer; "" when none is registered, and when it throws (logged): a failing
    // plug-in never stops a save.
    static std::string callCanSave(const std::string& tableName, const Controls& controls, std::int64_t objectId);
    static std::string callBeforeSave(const std::string& tableName, const Controls& controls,
                                      const std::string& recordJson);

    // Every hook goes (a folder closes, or a test ends).
    static void clear();

    // "T.F.b" or "T.F.a".
    static std::string validateKey(const std::string& tableName, const std::string& fieldName, bool isBefore);
};

}  // namespace neska
