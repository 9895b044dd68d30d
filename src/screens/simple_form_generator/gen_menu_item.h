#pragma once

#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// What a click on a menu entry does.
enum class GenMenuItemType { list, form, menu, function, separator };

std::string enumToString(GenMenuItemType v);
std::string enumName(GenMenuItemType v);
std::optional<GenMenuItemType> genMenuItemTypeFromName(const std::string& name);

// One entry of a menu page or of the side menu.
struct GenMenuItem {
    std::string uniqueId;
    GenMenuItemType type = GenMenuItemType::function;
    std::optional<GenIcon> icon;
    // The caption; also the title of the page the entry opens.
    std::string title;
    // The screen (list, form) or menu (menu) the entry opens; empty: a click does nothing.
    std::string childTableName;
    // Handed to the opened page as its parent table name.
    std::string argument;
    // The "M." right code that guards the entry, "" for none; the constructors leave it empty.
    std::string rightCode;
    // Set by no builder and called by nothing.
    std::function<void()> select;

    // Each gives a new random UUID.
    static GenMenuItem list(std::string childTableName, std::string title, std::optional<GenIcon> icon = {});
    static GenMenuItem form(std::string childTableName, std::string title, std::string argument = {},
                            std::optional<GenIcon> icon = {});
    static GenMenuItem menu(std::string childTableName, std::optional<GenIcon> icon, std::string title);
    static GenMenuItem function(std::string title);
    static GenMenuItem separator();
    // Opens the form of "BaseBL", the parameter form of the task taskCode.
    static GenMenuItem formBusinessLogic(std::optional<GenIcon> icon, std::string taskCode, std::string title);
};

}  // namespace neska
