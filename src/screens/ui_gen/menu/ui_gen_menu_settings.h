#pragma once

#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// The settings menu: account, company, the option sub-menus, layouts, journals, lookup tables,
// plug-ins, users.
class UiGenMenuSettings {
public:
    static std::vector<GenMenuItem> getItems();
};

// The option sub-menus of the settings: one entry per option, its icon the option's state.
class UiGenMenuSettingsOptions {
public:
    static std::vector<GenMenuItem> getItems();
};

class UiGenMenuSettingsItems {
public:
    static std::vector<GenMenuItem> getItems();
};

class UiGenMenuSettingsPrices {
public:
    static std::vector<GenMenuItem> getItems();
};

class UiGenMenuSettingsThirdParties {
public:
    static std::vector<GenMenuItem> getItems();
};

class UiGenMenuSettingsDocuments {
public:
    static std::vector<GenMenuItem> getItems();
};

class UiGenMenuSettingsJournals {
public:
    static std::vector<GenMenuItem> getItems();
};

}  // namespace neska
