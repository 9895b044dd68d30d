/*
 * Decides whether the signed-in user may see a menu entry or open a screen. A name is first mapped
 * to a right code by codeOf, then canUse puts the code to the right service, and canOpen adds the
 * developer-mode test in front. The menus go through stamped and visible, which rest on the same
 * mapping, so an entry and its screen get the same answer. Refusals travel as text, and an empty
 * text means allowed.
 */
#include "screens/ui_gen/menu_rights.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "base/tools/result.h"
#include "model/om_api/user.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/user_ldao.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

// Screen and menu names to the code that guards them. Upper-case names are lookup tables, which
// the routing would otherwise serve by name to anyone.
const std::map<std::string, std::string>& guardedNames() {
    static const std::map<std::string, std::string> names = {
        {"Tools", MenuRights::tools},
        {GenListForms::browseTable, MenuRights::tools},
        {GenListForms::adminLog, MenuRights::tools},
        {GenListForms::adminLogApi, MenuRights::tools},
        {GenListForms::logFile, MenuRights::tools},
        {GenListForms::synchronization, MenuRights::tools},
        // It can unregister any supplier of the account, and no menu offers it.
        {GenListForms::peppolSupplier, MenuRights::tools},
        {GenListForms::dbBackupRestore, MenuRights::backup},
        {GenListForms::neskaPlugin, MenuRights::plugin},
        {GenListForms::neskaPluginSource, MenuRights::plugin},
        {"PluginFunction", MenuRights::plugin},
        {"plugin_code", MenuRights::plugin},
        {"PLUGIN", MenuRights::plugin},
        // The plug-in pick lists show sources and registrations.
        {GenListForms::fieldNameLookup, MenuRights::plugin},
        {GenListForms::genListForms, MenuRights::plugin},
        {GenListForms::methodLookup, MenuRights::plugin},
        {"JsonView", MenuRights::plugin},
        {GenListForms::lookupTable, MenuRights::lookupTable},
        {GenListForms::param, MenuRights::param},
        {GenListForms::user, MenuRights::user},
        {GenListForms::userGroup, MenuRights::userGroup},
    };
    return names;
}

// These names carry no right code in the table above; developer mode is what opens them.
bool isDeveloperName(const std::string& name) {
    static const std::vector<std::string> names = {
        "Developer", "TestForm", "TestFormDevNeSka", "ChartExamples", "FileSyncExample",
        GenListForms::example, "SettingsLayout", GenListForms::layoutDesignerForm,
    };
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// For the task launcher the argument decides, not the name: an argument "tool.x" gives "M.TOOLS",
// while "process.ImportPeppol" gives "" and so needs no right. A name missing from the table also
// gives "".
std::string MenuRights::codeOf(const std::string& name, const std::string& argument) {
    // The tools' background tasks start through the task launcher shared with the reports.
    if (name == GenListForms::baseBL) return StringTools::startsWith(argument, "tool.") ? tools : std::string();
    auto it = guardedNames().find(name);
    return it == guardedNames().end() ? std::string() : it->second;
}

bool MenuRights::needsGrant(const std::string& code) { return code == backup || code == plugin; }

// The order matters: an unguarded name passes at once, an ordinary code passes through canView,
// and only backup and plug-in codes reach the folder administrator test. That test reads the user
// table, so it runs for these two codes alone.
std::string MenuRights::canUse(const std::string& code) {
    if (code.empty()) return "";
    if (!needsGrant(code)) return RightService::canView(code);
    if (isLocalFolderAdministrator()) return "";
    return RightService::canViewGranted(code);
}

bool MenuRights::isLocalFolderAdministrator() {
    if (!SessionService::isDbLocalOnly()) return false;
    const std::optional<User>& user = SessionService::user();
    // Id 0 is no stored user and can never be the administrator.
    if (!user || user->id == 0) return false;
    // Deleted users are left out, so when the user with the lowest id is deleted, the next lowest
    // takes the role. With ids 1 (deleted), 4 and 7, user 4 is the administrator.
    Result<std::vector<User>> users = UserLDAO::getListFilter(0, {{"deleted", false}});
    if (!users.ok()) {
        LogService::error("MenuRights.isLocalFolderAdministrator: " + users.error());
        // A failed read denies the role; the code is then still put to canViewGranted.
        return false;
    }
    const auto oldest = std::min_element(users.value().begin(), users.value().end(),
                                         [](const User& a, const User& b) { return a.id < b.id; });
    // For an empty list min_element returns end, which must be tested before oldest is
    // dereferenced.
    return oldest != users.value().end() && oldest->id == user->id;
}

bool MenuRights::isDeveloperMode() { return SharedPref::isDeveloperMode(); }

bool MenuRights::isDeveloperOnly(const std::string& name) { return isDeveloperName(name); }

std::string MenuRights::canOpen(const std::string& name, const std::string& argument) {
    // Comes before the right code, since a developer screen without a code would otherwise pass
    // canUse.
    if (isDeveloperOnly(name) && !isDeveloperMode()) {
        LogService::info("MenuRights: " + name + " is offered in developer mode only");
        return TS::l("399^Access denied");
    }
    return canUse(codeOf(name, argument));
}

bool MenuRights::canShow(const GenMenuItem& item) {
    const std::string targetCode = codeOf(item.childTableName, item.argument);
    // A code of the entry's own (a plug-in's) is asked too; the target's is asked once.
    if (item.rightCode != targetCode && !canUse(item.rightCode).empty()) return false;
    // An entry without a target has only its own code to satisfy, and that was asked above.
    return item.childTableName.empty() || canOpen(item.childTableName, item.argument).empty();
}

std::vector<GenMenuItem> MenuRights::stamped(std::vector<GenMenuItem> items) {
    // A code already set is kept, and an unguarded target leaves the code empty.
    for (GenMenuItem& item : items)
        if (item.rightCode.empty()) item.rightCode = codeOf(item.childTableName, item.argument);
    return items;
}

// Each entry is tested before it is moved, because canShow reads its names and code.
std::vector<GenMenuItem> MenuRights::visible(std::vector<GenMenuItem> items) {
    std::vector<GenMenuItem> kept;
    kept.reserve(items.size());
    for (GenMenuItem& item : items)
        if (canShow(item)) kept.push_back(std::move(item));
    return kept;
}

}  // namespace neska
