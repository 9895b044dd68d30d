/*
 * Keeps menu builders by name in one map for the whole process and runs the matching one when a
 * menu is requested.
 */
#include "ui_gen/ui_gen_menu.h"

#include <map>

namespace neska {

namespace {

// Created at first use, so a registration made during static initialisation already finds the map.
std::map<std::string, UiGenMenu::Builder>& builders() {
    static std::map<std::string, UiGenMenu::Builder> all;
    return all;
}

}  // namespace

void UiGenMenu::registerMenu(const std::string& name, Builder builder) {
    if (builder) builders()[name] = std::move(builder);
    else builders().erase(name);
}

bool UiGenMenu::isRegistered(const std::string& name) { return builders().count(name) > 0; }

Task<std::vector<GenMenuItem>> UiGenMenu::getItems(std::string name) {
    auto it = builders().find(name);
    // Searching with find leaves the map unchanged; operator[] would add an empty builder and make
    // isRegistered true.
    if (it == builders().end()) co_return std::vector<GenMenuItem>{GenMenuItem::function("getItems: " + name + " is invalid")};
    // A copy: the builder may be replaced while it runs.
    Builder builder = it->second;
    co_return co_await builder();
}

}  // namespace neska
