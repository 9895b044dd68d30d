#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// The page of one option, named by the menu's argument: its switch, its explanation, and on a
// folder kept in step the note that the back office owns it. The other settings pages start
// with the same controls of their own option.
class UiGenSettingsToggle : public GenListForm {
public:
    UiGenSettingsToggle();

    // The switch (read-only and marked " (1)" when the back office owns it), the explanation,
    // the note "(1) ..." when owned, and a separator. An option the table does not hold gives
    // its text control and the separator.
    static GenControls controlsToggle(const std::string& useKey);
    Task<GenControls> genFormGetControlsToggle(std::string useKey);

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
};

// A page that holds the switch of one option only.
class UiGenSettingsSwitchPage : public UiGenSettingsPage {
public:
    // optionOnly: the save stores the option alone and starts no export run.
    UiGenSettingsSwitchPage(std::string formName, std::string title, std::string useKey, bool optionOnly);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;

private:
    std::string useKey_;
    bool optionOnly_;
};

// The switch pages by their form names: attachments, e-commerce, Intrastat, UBL, compound items,
// sizes and discount criteria.
struct UiGenSettingsSwitchPages {
    static std::shared_ptr<UiGenSettingsSwitchPage> attachment();
    static std::shared_ptr<UiGenSettingsSwitchPage> eCommerce();
    static std::shared_ptr<UiGenSettingsSwitchPage> intrastat();
    static std::shared_ptr<UiGenSettingsSwitchPage> ubl();
    static std::shared_ptr<UiGenSettingsSwitchPage> itemsCompound();
    static std::shared_ptr<UiGenSettingsSwitchPage> itemsSizes();
    static std::shared_ptr<UiGenSettingsSwitchPage> pricesCriteria();
};

}  // namespace neska
