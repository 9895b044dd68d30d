// The text-shortcut screen: the list under the trigger character, the card, the form and its save.

#include "screens/ui_gen/master_data/ui_gen_text_replacement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/master_data_flow.h"
#include "screens/ui_gen/master_data/ui_gen_text_replacement_config.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr const char* kTrTriggerSetting = "text_replacement_trigger_char";
constexpr const char* kTrKey = "key";
constexpr const char* kTrName = "name";
constexpr const char* kTrText = "text";
constexpr ArgbColor kTrBlue = 0xFF1967D2;
constexpr ArgbColor kTrGrey = 0xFF898989;
// How much of a replacement text the card shows.
constexpr std::int64_t kTrShownText = 50;

Task<std::string> trAnswer(std::string text) { co_return text; }

// The screen outlives the folder: without one there is nothing to read or write.
bool trFolderOpen() { return SqliteService::isOpen(); }

std::string trNoFolder() { return "Text replacements: no company folder is open"; }

std::string trNotFound(std::int64_t id) { return "Text replacement id " + std::to_string(id) + " not found"; }

bool trHasBlank(const std::string& text) {
    for (const char c : text)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
    return false;
}

std::string trTrimmed(const GenControls& controls, const std::string& fieldName) {
    return StringTools::trim(Field::stringGet(controls, fieldName));
}

std::string trDescription(const LookupCode& code) {
    return code.valueAlphas.size() >= 2 ? code.valueAlphas[1] : code.code;
}

// Opens a form and, once it is closed, answers the command that redraws what it changed.
Task<std::string> trOpenForm(PageRef context, std::string tableName, std::int64_t objectId, std::string title,
                             std::string afterwards) {
    if (!context.mounted()) co_return std::string();
    co_await GenListForm::openForm(context, tableName, {.objectId = objectId, .title = title});
    if (!context.mounted()) co_return std::string();
    co_return afterwards;
}

// The table is made from its built-in definition at its first use, which in a cloud folder asks
// the server: the page's job there. "" or why it is not there.
Task<std::string> trEnsureTable(PageRef context) {
    Result<std::int64_t> id = LookupTableLDAO::getTableIdSync(TextReplacementLDAO::kTableName, false);
    if (!id.ok()) co_return id.error();
    if (id.value() != 0) co_return std::string();
    const std::string made = co_await MasterDataCommon::runServerJob(context, [] {
        Result<std::int64_t> table = LookupTableLDAO::getTableId(TextReplacementLDAO::kTableName);
        return table.ok() ? std::string() : table.error();
    });
    co_return made;
}

// A choice in selection mode: the list closes once, with the shortcut's id.
Task<std::optional<std::string>> trChoose(std::shared_ptr<bool> chosen, PageRef page, std::int64_t id) {
    if (!*chosen && id > 0 && page.mounted()) {
        *chosen = true;
        page.close(PageResult{id});
    }
    co_return std::string();
}

// The key field's check, which the save repeats: a Save by Enter may come before it ran.
GenValidate trKeyValidate(std::int64_t objectId) {
    return [objectId](GenControls controls, PageRef) {
        const std::string error = UiGenTextReplacement::_keyError(trTrimmed(controls, kTrKey), objectId);
        return trAnswer(error.empty() ? error : "{CMD:FOCUS=key}" + error);
    };
}

}  // namespace

UiGenTextReplacement::UiGenTextReplacement() : GenListForm(kTableName) { listPreview = true; }

Task<std::string> UiGenTextReplacement::genListGetTitle(GenRequest) { co_return TS::l("2908^Text Replacements"); }

std::string UiGenTextReplacement::_triggerChar() {
    const std::string fallback = ":";
    if (!trFolderOpen()) return fallback;
    Result<DynValue> read = SettingsService::readSettingIsolateSync(kTrTriggerSetting, DynValue(fallback));
    if (!read.ok()) {
        LogService::debugPrint("Error loading trigger character: " + read.error());
        return fallback;
    }
    if (!read.value().isString() || read.value().asString().empty()) return fallback;
    return read.value().asString();
}

std::string UiGenTextReplacement::_keyError(const std::string& key, std::int64_t objectId) {
    if (key.empty()) return TS::l("2915^Key is required");
    if (trHasBlank(key)) return TS::l("2916^Key cannot contain spaces");
    if (!trFolderOpen()) return trNoFolder();
    Result<bool> taken = TextReplacementLDAO::keyExists(key, objectId);
    if (!taken.ok()) return taken.error();
    if (taken.value()) return TS::l("2917^Key already exists");
    return "";
}

Task<GenControls> UiGenTextReplacement::genListFirstControls(GenRequest) {
    const std::string trigger = _triggerChar();
    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(GenControl::text(TS::lArgs("2909^Current trigger character {0}", {DynValue("'" + trigger + "'")}),
                                        {.textStyle = TextStyle{.fontSize = 14, .fontWeight = 600},
                                         .widthPercentage = 75}));
    controls.push_back(GenControl::buttonFunction(
        "",
        [](GenControls, PageRef context) {
            return trOpenForm(context, UiGenTextReplacementConfig::kTableName, 1,
                              TS::l("2925^Configure Trigger Character"), "{CMD:REFRESH_PAGE}");
        },
        {.fieldName = "configure_trigger", .icon = GenIcon{"edit", kTrBlue}, .isSmall = true, .widthPercentage = 25}));
    Field::finishRow(controls, {.resizeWidthPc = false});
    co_return controls;
}

GenCardPtr UiGenTextReplacement::_getGenCard(const LookupCode& code, const std::string& trigger, bool isSelect,
                                             PageRef context) {
    GenControls key{GenControl::text(trigger + code.code, {.textStyle = TextStyle{.fontSize = 14, .fontWeight = 700}})};
    GenControls description{GenControl::text(trDescription(code), {.textStyle = TextStyle{.fontSize = 14}})};
    const std::string text = code.valueComment.value_or(std::string());
    if (!text.empty()) {
        const std::string shown =
            StringTools::length(text) > kTrShownText ? StringTools::left(text, kTrShownText) + "..." : text;
        description.push_back(GenControl::text(shown, {.textStyle = TextStyle{.color = kTrGrey, .fontSize = 12}}));
    }
    const std::int64_t id = code.id;
    GenControls edit{GenControl::iconFunction(
        GenIcon{"edit", kTrBlue},
        [id](GenControls, PageRef page) {
            return trOpenForm(page, kTableName, id, TS::l("2913^Edit Text Replacement"), "{CMD:REFRESH_LIST}");
        },
        "edit_" + std::to_string(id))};
    std::vector<GenCardColumn> columns{GenCardColumn::fixedWidth(std::move(key), 100),
                                       GenCardColumn::variableWidth(std::move(description), 100),
                                       GenCardColumn::fixedWidth(std::move(edit), 80)};
    // A card's controls take no press of their own: the same edit is the card's action, which
    // also serves while a tap chooses the card.
    GenCard::Args args;
    args.actions.emplace_back(
        kTrBlue, GenIcon{"edit", std::nullopt}, TS::l("2913^Edit Text Replacement"), [context, id]() {
            return trOpenForm(context, kTableName, id, TS::l("2913^Edit Text Replacement"), "{CMD:REFRESH_LIST}");
        });
    GenCardPtr card = GenCard::make(std::move(columns), id, std::move(args));
    if (isSelect) {
        auto chosen = std::make_shared<bool>(false);
        card->select = [chosen](PageRef page, std::int64_t objectId) { return trChoose(chosen, page, objectId); };
    }
    return card;
}

Task<GenCards> UiGenTextReplacement::genListGetCards(GenRequest r) {
    if (!trFolderOpen()) co_return getErrorCards(trNoFolder());
    if (std::string e = co_await trEnsureTable(r.context); !e.empty()) co_return getErrorCards(e);
    if (!trFolderOpen()) co_return getErrorCards(trNoFolder());
    Result<std::vector<LookupCode>> page = TextReplacementLDAO::getAll(r.count, r.filter, r.offset);
    if (!page.ok()) co_return getErrorCards(page.error());
    const std::string trigger = _triggerChar();
    GenCards cards;
    cards.reserve(page->size());
    for (const LookupCode& code : page.value()) cards.push_back(_getGenCard(code, trigger, r.isSelect, r.context));
    co_return cards;
}

Task<GenCardPtr> UiGenTextReplacement::genListGetCard(GenRequest r) {
    if (!trFolderOpen()) co_return getErrorCard(trNoFolder());
    Result<std::optional<LookupCode>> found = TextReplacementLDAO::getById(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value()) co_return getErrorCard(trNotFound(r.objectId));
    co_return _getGenCard(*found.value(), _triggerChar(), r.isSelect, r.context);
}

Task<std::string> UiGenTextReplacement::genFormGetTitle(GenRequest r) {
    co_return r.objectId < 1 ? TS::l("2912^New Text Replacement") : TS::l("2913^Edit Text Replacement");
}

Task<GenControls> UiGenTextReplacement::genFormGetControls(GenRequest r) {
    lastError.clear();
    if (!trFolderOpen()) co_return UiTools::genFormError(trNoFolder());
    std::string key, description, text;
    if (r.objectId >= 1) {
        Result<std::optional<LookupCode>> found = TextReplacementLDAO::getById(r.objectId);
        if (!found.ok()) co_return UiTools::genFormError(found.error());
        if (!found.value()) co_return UiTools::genFormError(trNotFound(r.objectId));
        key = found.value()->code;
        description = found.value()->valueAlphas.size() >= 2 ? found.value()->valueAlphas[1] : std::string();
        text = found.value()->valueComment.value_or(std::string());
    }
    GenControls controls;
    Field::beginStick(controls);
    GenControlPtr keyField = Field::stringControl(kTrKey, TS::l("2914^Replace"), 20, key);
    keyField->isNotEmpty = true;
    keyField->validate = trKeyValidate(r.objectId);
    controls.push_back(std::move(keyField));
    GenControlPtr nameField = Field::stringControl(kTrName, TS::l("2918^Name (Description)"), 40, description);
    nameField->isNotEmpty = true;
    controls.push_back(std::move(nameField));
    GenControlPtr textField = Field::stringControl(kTrText, TS::l("2919^With"), 5000, text);
    textField->isNotEmpty = true;
    textField->isMultiline = true;
    textField->maxLines = 10;
    controls.push_back(std::move(textField));
    Field::finishStick(controls);
    co_return controls;
}

Task<std::int64_t> UiGenTextReplacement::genFormSave(GenRequest r) {
    lastError.clear();
    const std::string key = trTrimmed(r.controls, kTrKey);
    const std::string description = trTrimmed(r.controls, kTrName);
    const std::string text = trTrimmed(r.controls, kTrText);
    if (key.empty() || description.empty() || text.empty()) {
        lastError = TS::l("2920^All fields are required");
        co_return std::int64_t{0};
    }
    const std::int64_t id = r.objectId < 1 ? 0 : r.objectId;
    std::string refused = _keyError(key, id);
    // The form's record must still be there: a shortcut deleted meanwhile is not written again.
    if (refused.empty() && id > 0) {
        Result<std::optional<LookupCode>> found = TextReplacementLDAO::getById(id);
        if (!found.ok()) refused = found.error();
        else if (!found.value()) refused = trNotFound(id);
    }
    if (!refused.empty()) {
        lastError = refused;
        co_return std::int64_t{0};
    }
    std::string e = co_await trEnsureTable(r.context);
    std::int64_t savedId = 0;
    if (e.empty() && !trFolderOpen()) e = trNoFolder();
    if (e.empty()) e = TextReplacementLDAO::save(id, key, description, text, &savedId);
    if (!e.empty()) {
        lastError = TS::l("2921^Failed to save text replacement");
        LogService::error(lastError + ": " + e);
        co_return std::int64_t{0};
    }
    // Stored: the text fields read the shortcuts again at their next key.
    TextReplacementConfig::instance().markStale();
    co_return id > 0 ? id : savedId;
}

Task<std::int64_t> UiGenTextReplacement::genFormDelete(GenRequest r) {
    lastError.clear();
    const std::int64_t id = r.objectId;
    std::string e = trFolderOpen() ? std::string() : trNoFolder();
    // Only a live shortcut: the data layer's delete of a deleted code would bring it back.
    if (e.empty()) {
        Result<std::optional<LookupCode>> found = TextReplacementLDAO::getById(id);
        if (!found.ok()) e = found.error();
        else if (!found.value()) e = trNotFound(id);
    }
    if (e.empty())
        e = co_await MasterDataCommon::runServerJob(r.context, [id] { return TextReplacementLDAO::delete_(id); });
    if (!e.empty()) {
        lastError = TS::l("2922^Failed to delete text replacement");
        LogService::error(lastError + ": " + e);
        co_return std::int64_t{0};
    }
    TextReplacementConfig::instance().markStale();
    co_return id;
}

}  // namespace neska
