#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// Sets up two booking companies (codes of the lookup table "ACCOUNTSOC"), the first proposed from
// the main company's name, and gives each its own company settings. The codes and the settings
// are written in one transaction: all of them, or none.
class UiGenSettingsCompanyMulti : public UiGenSettingsPage {
public:
    static constexpr const char* kTable = "ACCOUNTSOC";
    static constexpr const char* kSameShortNames = "The two companies need different short names.";

    UiGenSettingsCompanyMulti();

    static std::string fieldCode(int index) { return "code" + std::to_string(index); }
    static std::string fieldName(int index) { return "name" + std::to_string(index); }
    // The settings copied from the main company to the first booking company, in their order.
    static const std::vector<std::string>& copiedNames();
    // The first booking company's proposed short name: the main company's name in upper case,
    // cut to 10 characters.
    static std::string proposedShortName(const std::string& mainName);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

}  // namespace neska
