#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The one-field form of the trigger character that starts a text shortcut in text fields. The
// text fields take a new character only once it is stored.
class UiGenTextReplacementConfig : public GenListForm {
public:
    static constexpr const char* kTableName = "TextReplacementConfig";

    UiGenTextReplacementConfig();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // "" when the trimmed text is one character, else the refusal (without the focus command).
    static std::string _triggerError(const std::string& trimmed);
};

}  // namespace neska
