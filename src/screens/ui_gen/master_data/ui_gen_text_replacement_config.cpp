// The trigger-character form of the text shortcuts.

#include "screens/ui_gen/master_data/ui_gen_text_replacement_config.h"

#include <cstdint>
#include <exception>
#include <string>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace {

constexpr const char* kTrcTriggerSetting = "text_replacement_trigger_char";
constexpr const char* kTrcTriggerField = "trigger_char";

Task<std::string> trcAnswer(std::string text) { co_return text; }

}  // namespace

UiGenTextReplacementConfig::UiGenTextReplacementConfig() : GenListForm(kTableName) {
    listSearch = false;
    listAdd = false;
    formDelete = false;
}

Task<std::string> UiGenTextReplacementConfig::genListGetTitle(GenRequest) {
    co_return TS::l("2924^Text Replacement Configuration");
}

Task<GenCards> UiGenTextReplacementConfig::genListGetCards(GenRequest) { co_return GenCards{}; }

Task<std::string> UiGenTextReplacementConfig::genFormGetTitle(GenRequest) {
    co_return TS::l("2925^Configure Trigger Character");
}

// Characters as the text fields count them: "§" is one, though two bytes.
std::string UiGenTextReplacementConfig::_triggerError(const std::string& trimmed) {
    if (trimmed.empty()) return TS::l("2927^Trigger character is required");
    if (StringTools::length(trimmed) != 1) return TS::l("2928^Trigger character must be exactly one character");
    return "";
}

Task<GenControls> UiGenTextReplacementConfig::genFormGetControls(GenRequest) {
    lastError.clear();
    // A character that cannot be read is not offered as ":" to be saved over the stored one.
    Result<DynValue> read = SettingsService::readSettingIsolateSync(kTrcTriggerSetting, DynValue(std::string(":")));
    if (!read.ok()) co_return UiTools::genFormError(read.error());
    const std::string current = read.value().isString() ? read.value().asString() : std::string(":");
    GenControls controls;
    GenControlPtr trigger = Field::stringControl(kTrcTriggerField, TS::l("2926^Trigger Character"), 1, current);
    trigger->isNotEmpty = true;
    trigger->validate = [](GenControls form, PageRef) {
        const std::string error = _triggerError(StringTools::trim(Field::stringGet(form, kTrcTriggerField)));
        return trcAnswer(error.empty() ? error : "{CMD:FOCUS=trigger_char}" + error);
    };
    controls.push_back(std::move(trigger));
    controls.push_back(GenControl::text(
        TS::l("2910^By default, this character is ':' but you can define another one like & # \\ ! § / * etc."),
        {.textStyle = TextStyle{.color = 0xFF898989, .fontSize = 12}}));
    co_return controls;
}

Task<std::int64_t> UiGenTextReplacementConfig::genFormSave(GenRequest r) {
    lastError.clear();
    const std::string value = StringTools::trim(Field::stringGet(r.controls, kTrcTriggerField));
    if (StringTools::length(value) != 1) {
        lastError = TS::l("2929^Invalid trigger character");
        co_return std::int64_t{0};
    }
    std::string error;
    try {
        error = Settings::save(kTrcTriggerSetting, DynValue(value));
    } catch (const std::exception& e) {
        error = e.what();
        if (error.empty()) error = "unknown error";
    }
    if (!error.empty()) {
        lastError = TS::l("2931^Error saving trigger character: ") + error;
        co_return std::int64_t{0};
    }
    // Only a stored character reaches the text fields; their shortcuts are rebuilt with it.
    TextReplacementConfig& config = TextReplacementConfig::instance();
    config.setTriggerChar(value);
    config.markStale();
    co_return std::int64_t{1};
}

}  // namespace neska
