#pragma once

#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// What guards a menu or a screen, in one place: the "M." right codes of the sensitive functions
// and the screens that only developer mode offers. The menus drop what the user may not open and
// the screen routing answers such a screen as the access-denied form, so that neither a plug-in's
// menu nor a typed table name reaches it.
class MenuRights {
public:
    static inline const std::string tools = "M.TOOLS";
    static inline const std::string backup = "M.BACKUP";
    static inline const std::string plugin = "M.PLUGIN";
    static inline const std::string lookupTable = "M.LOOKUPTABLE";
    static inline const std::string param = "M.PARAM";
    static inline const std::string user = "M.USER";
    static inline const std::string userGroup = "M.USERGROUP";

    // The code that guards a screen or menu name, "" when none. argument is what the entry hands
    // the screen as its parent table name: the task code for the task launcher "BaseBL".
    static std::string codeOf(const std::string& name, const std::string& argument = {});
    // A code that needs an explicit grant: the absence of a refusal is not enough.
    static bool needsGrant(const std::string& code);
    // "" when the signed-in user may use the code, else the refusal text.
    static std::string canUse(const std::string& code);
    // In a folder kept on this device alone, no server grants rights: the user that the folder's
    // first login made (its oldest user) is its administrator, granted what SYSTEM is.
    static bool isLocalFolderAdministrator();

    // The preference "isDeveloperMode" is "true".
    static bool isDeveloperMode();
    // The developer menu and its test screens.
    static bool isDeveloperOnly(const std::string& name);

    // "" when the signed-in user may open that screen or menu, else why not.
    static std::string canOpen(const std::string& name, const std::string& argument = {});
    // Neither the entry's own right code nor its target refuses it.
    static bool canShow(const GenMenuItem& item);

    // The entries with the right code of their target, where they have none of their own.
    static std::vector<GenMenuItem> stamped(std::vector<GenMenuItem> items);
    // The entries the signed-in user may open, in their order.
    static std::vector<GenMenuItem> visible(std::vector<GenMenuItem> items);
};

}  // namespace neska
