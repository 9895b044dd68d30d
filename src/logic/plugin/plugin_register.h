#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace neska {

struct GenControl;
struct GenMenuItem;

// The screen kinds of an afterBuildUI hook, in the order of their letters "l", "f", "p", "m".
enum class PluginUiType { list, form, preview, menu };

// The events a registration names.
enum class PluginEvent { validate, afterBuildUI, buildMenu, canSave, beforeSave, function };

// The registry of plug-in hooks that the pages ask, by key. An entry is either a callback compiled
// into the program (registered in code) or a plug-in function: its method name and the code of its
// plug-in, run by the hook runners of the screens. Window thread only.
class PluginRegister {
public:
    using Controls = std::vector<std::shared_ptr<GenControl>>;
    using MenuItems = std::vector<GenMenuItem>;
    // A validation hook: the controls of the list or form and the record id; answers a command text.
    using Validate = std::function<std::string(const Controls& controls, std::int64_t objectId)>;
    // A menu hook: the entries the host built for the menu name, answered as the menu to show.
    using BuildMenu = std::function<MenuItems(const MenuItems& items)>;
    // A can-save hook sees the form's controls and the record id before anything is read; a
    // before-save hook the controls and the record's JSON. A text answer refuses the save.
    using CanSave = std::function<std::string(const Controls& controls, std::int64_t objectId)>;
    using BeforeSave = std::function<std::string(const Controls& controls, const std::string& recordJson)>;

    // One registered hook: a compiled-in callback (of the entry's event), or a plug-in function.
    struct Callback {
        Validate validate;
        BuildMenu buildMenu;
        CanSave canSave;
        BeforeSave beforeSave;
        std::string methodName;
        std::string pluginCode;
        bool isCompiled() const { return validate || buildMenu || canSave || beforeSave; }
    };

    // --- Compiled-in hooks (an empty hook removes the entry) ---
    static void registerValidate(const std::string& tableName, const std::string& fieldName, bool isBefore,
                                 Validate hook);
    static void registerCompiledValidate(const std::string& tableName, const std::string& fieldName, bool isBefore,
                                         Validate hook) {
        registerValidate(tableName, fieldName, isBefore, std::move(hook));
    }
    static void registerMenu(const std::string& name, BuildMenu hook);
    static void registerCanSave(const std::string& tableName, CanSave hook);
    static void registerBeforeSave(const std::string& tableName, BeforeSave hook);

    // --- Plug-in functions (the loader) ---
    // Puts the plug-in function under the key of the event, replacing an entry of the same key.
    static void registerPlugin(PluginEvent event, const std::string& key, std::string methodName,
                               std::string pluginCode);

    // --- Questions ---
    static bool isRegisteredValidate(const std::string& tableName, const std::string& fieldName, bool isBefore);
    static bool isRegisteredAfterBuildUI(const std::string& tableName, PluginUiType uiType);
    static bool isRegisteredMenu(const std::string& name);
    // A copy of the entry of the event under the key (the hook may change the registry while it runs).
    static std::optional<Callback> find(PluginEvent event, const std::string& key);
    // How many entries the event's map holds.
    static std::size_t count(PluginEvent event);

    // Every hook goes (a load starts, a folder closes, a test ends).
    static void clear();

    // "T.F.b" or "T.F.a".
    static std::string validateKey(const std::string& tableName, const std::string& fieldName, bool isBefore);
    // "T." and the letter of the screen kind.
    static std::string getAfterBuildUIKey(const std::string& tableName, PluginUiType uiType);
};

}  // namespace neska
