/*
 * Builds menu entries, one builder per kind, and converts the entry kinds to and from their names.
 * The builders pass through one shared helper that assigns a fresh id and moves the parts in;
 * whatever a kind has no use for arrives there empty. SessionService::getFirstForm uses the same
 * builders to choose the entry a session starts with.
 */
#include "screens/simple_form_generator/gen_menu_item.h"

#include <array>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska {

namespace {

// Indexed by the enum's numeric value, so the order and count must follow GenMenuItemType; a new
// kind needs its name at the same position.
constexpr std::array<const char*, 5> kTypeNames = {"list", "form", "menu", "function", "separator"};

// rightCode and select are not set here, so a guarded entry needs its right code assigned after it
// is built.
GenMenuItem item(GenMenuItemType type, std::string childTableName, std::string title, std::string argument,
                 std::optional<GenIcon> icon) {
    GenMenuItem m;
    m.uniqueId = newUuidV4();
    m.type = type;
    m.icon = std::move(icon);
    m.title = std::move(title);
    m.childTableName = std::move(childTableName);
    m.argument = std::move(argument);
    return m;
}

}  // namespace

std::string enumName(GenMenuItemType v) { return kTypeNames[static_cast<size_t>(v)]; }

std::string enumToString(GenMenuItemType v) { return "GenMenuItemType." + enumName(v); }

// Exact, case-sensitive match: "menu" is found at index 2 and gives GenMenuItemType::menu, while
// "Menu" gives nullopt.
std::optional<GenMenuItemType> genMenuItemTypeFromName(const std::string& name) {
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (name == kTypeNames[i]) return static_cast<GenMenuItemType>(i);
    return std::nullopt;
}

GenMenuItem GenMenuItem::list(std::string childTableName, std::string title, std::optional<GenIcon> icon) {
    return item(GenMenuItemType::list, std::move(childTableName), std::move(title), {}, std::move(icon));
}

GenMenuItem GenMenuItem::form(std::string childTableName, std::string title, std::string argument,
                              std::optional<GenIcon> icon) {
    return item(GenMenuItemType::form, std::move(childTableName), std::move(title), std::move(argument),
                std::move(icon));
}

// The icon comes before the title here, unlike in list and form.
GenMenuItem GenMenuItem::menu(std::string childTableName, std::optional<GenIcon> icon, std::string title) {
    return item(GenMenuItemType::menu, std::move(childTableName), std::move(title), {}, std::move(icon));
}

GenMenuItem GenMenuItem::function(std::string title) {
    return item(GenMenuItemType::function, {}, std::move(title), {}, std::nullopt);
}

GenMenuItem GenMenuItem::separator() { return item(GenMenuItemType::separator, {}, {}, {}, std::nullopt); }

// The task code travels as the entry's argument, while the screen name stays the same for every
// task.
GenMenuItem GenMenuItem::formBusinessLogic(std::optional<GenIcon> icon, std::string taskCode, std::string title) {
    return item(GenMenuItemType::form, "BaseBL", std::move(title), std::move(taskCode), std::move(icon));
}

GenMenuItem SessionService::getFirstForm() {
    if (isPos()) return GenMenuItem::list("Pos", TS::l("970^POS"));
    return GenMenuItem::form("Dashboard", TS::l("416^Dashboard"));
}

}  // namespace neska
