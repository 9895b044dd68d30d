#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"

#include <nlohmann/json.hpp>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_text.h"
#include "logic/layout/layout_template.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/layout_forms/default_layout_template.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";
constexpr const char* kDescription = "Custom Layout";

std::string jsonArgument(const std::optional<GenArgs>& args) {
    if (!args) return "";
    auto it = args->find("json");
    if (it == args->end() || !it->second.isString()) return "";
    return it->second.asString();
}

bool hasJsonArgument(const std::optional<GenArgs>& args) { return args && args->count("json") > 0; }

std::string textArgument(const std::optional<GenArgs>& args, const std::string& key) {
    if (!args) return "";
    auto it = args->find(key);
    return it != args->end() && it->second.isString() ? it->second.asString() : std::string();
}

TextStyle sized(double size, std::optional<int> weight = std::nullopt) {
    TextStyle style;
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

GenCardPtr layoutCard(const LookupCode& layout, double nameSize, const std::string& kindLine) {
    const std::string id = std::to_string(layout.id);
    GenControls body{
        GenControl::text(SettingsLayoutStore::title(layout),
                         {.fieldName = "layout_name_" + id, .textStyle = sized(nameSize, 700)}),
        GenControl::text(kDescription, {.fieldName = "layout_description_" + id, .textStyle = sized(14)}),
        GenControl::text(kindLine, {.fieldName = "layout_logistics_" + id, .textStyle = sized(12)}),
    };
    return GenCard::make({GenCardColumn::variableWidth(std::move(body), 100)}, layout.id);
}

// The designer's text: a text value as it is, anything else as the control's layout text.
std::string designerText(const GenControl& control) {
    if (control.value.is<std::string>()) return control.value.get<std::string>();
    return control.layoutJson;
}

}  // namespace

LayoutDesignerForm::LayoutDesignerForm() : GenListForm(GenListForms::layoutDesignerForm) {
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    formDelete = true;
    formSave = true;
}

std::string LayoutDesignerForm::starterTemplate() { return std::string(DefaultLayoutTemplate::text()); }

Result<std::string> LayoutDesignerForm::layoutName(std::int64_t objectId) {
    if (objectId <= 0) return std::string();
    SettingsLayoutStore store;
    Result<std::optional<LookupCode>> found = store.get(objectId);
    if (!found.ok()) return failure(found.error());
    return found.value() ? found.value()->code : std::string();
}

Result<std::string> LayoutDesignerForm::madeName(std::int64_t nowMs) {
    SettingsLayoutStore store;
    // A few tries: two saves within one millisecond, or a code that came from the server.
    for (std::int64_t ms = nowMs; ms < nowMs + 1000; ++ms) {
        const std::string name = kMadePrefix + std::to_string(ms);
        Result<bool> taken = store.isCodeTaken(name, 0);
        if (!taken.ok()) return failure(taken.error());
        if (!taken.value()) return name;
    }
    return failure("no free layout name after " + std::string(kMadePrefix) + std::to_string(nowMs));
}

Task<GenCards> LayoutDesignerForm::genListGetCards(GenRequest r) {
    SettingsLayoutStore store;
    Result<std::vector<LookupCode>> all = store.list();
    if (!all.ok()) co_return getErrorCards(all.error());
    const std::string filter = StringTools::toLower(r.filter);
    const std::string kindLine = TS::l(std::string("2905^Zuzuridur: ") + "custom");
    std::vector<const LookupCode*> kept;
    for (const LookupCode& layout : all.value()) {
        if (!filter.empty() && StringTools::toLower(SettingsLayoutStore::title(layout)).find(filter) == std::string::npos &&
            StringTools::toLower(kDescription).find(filter) == std::string::npos)
            continue;
        kept.push_back(&layout);
    }
    const std::size_t offset = r.offset > 0 ? static_cast<std::size_t>(r.offset) : 0;
    std::size_t end = kept.size();
    if (r.count > 0) end = std::min(end, offset + static_cast<std::size_t>(r.count));
    GenCards cards;
    for (std::size_t i = offset; i < end; ++i) cards.push_back(layoutCard(*kept[i], 16, kindLine));
    co_return cards;
}

Task<GenCardPtr> LayoutDesignerForm::genListGetCard(GenRequest r) {
    SettingsLayoutStore store;
    Result<std::optional<LookupCode>> found = store.get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value()) co_return getErrorCard(TS::l(kNotFound));
    co_return layoutCard(*found.value(), 18, TS::l("2906^Zuzuridur: custom"));
}

Task<std::string> LayoutDesignerForm::genFormGetTitle(GenRequest r) {
    Result<std::string> name = layoutName(r.objectId);
    if (name.ok() && !name.value().empty()) co_return "Layout Designer - " + name.value();
    co_return std::string("Layout Designer");
}

Result<std::string> LayoutDesignerForm::startText(std::int64_t objectId, const std::optional<GenArgs>& args) {
    std::string text = jsonArgument(args);
    if (text.empty()) text = starterTemplate();
    if (objectId > 0) {
        SettingsLayoutStore store;
        Result<std::optional<LookupCode>> found = store.get(objectId);
        if (!found.ok()) return failure(found.error());
        if (found.value() && !found.value()->valueComment.value_or("").empty()) text = *found.value()->valueComment;
    }
    return text;
}

Task<GenControls> LayoutDesignerForm::genFormGetControls(GenRequest r) {
    // A layout that cannot be read is said, not replaced by the default template.
    Result<std::string> text = startText(r.objectId, r.args);
    if (!text.ok()) co_return getErrorControls(text.error());
    co_return GenControls{GenControl::layoutDesigner(kDesignerField, std::move(text).value(),
                                                     TS::l("2904^Layout Designer"))};
}

std::string LayoutDesignerForm::save(PageRef context, const GenControls& controls, std::int64_t objectId,
                                     const std::optional<GenArgs>& args, bool* handedBack) {
    if (handedBack) *handedBack = false;
    GenControlPtr designer;
    for (const GenControlPtr& c : controls)
        if (c && c->controlType == GenControlType::layout_designer) {
            designer = c;
            break;
        }
    if (!designer) return "Error saving template: Layout designer control not found";
    const std::string text = designerText(*designer);
    if (StringTools::trim(text).empty()) return kEmpty;
    // A text the designer could not read is the one it was opened on: the refusal keeps it stored.
    const TemplateParseResult read = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text);
    if (!read.error.empty()) return unreadableLayoutText(read.error);
    if (read.invoiceData.empty()) return kInvalid;
    Result<std::string> name = layoutName(objectId);
    if (!name.ok()) return "Error saving template: " + name.error();
    if (hasJsonArgument(args) && objectId < 0 && context.mounted()) {
        context.close(PageResult(text));
        if (handedBack) *handedBack = true;
        return "";
    }
    SettingsLayoutStore store;
    std::optional<LookupCode> layout;
    if (!name.value().empty()) {
        Result<std::optional<LookupCode>> stored = store.dao().getByCode(name.value());
        if (!stored.ok()) return "Error saving template: " + stored.error();
        layout = stored.value();
    } else {
        name = madeName(DateTime::nowUtc().epochMicros() / 1000);
        if (!name.ok()) return "Error saving template: " + name.error();
    }
    const bool isNew = !layout;
    if (isNew) layout = LookupCodeLDAO::create();
    if (layout->valueAlphas.size() < 6) layout->valueAlphas.resize(6);
    if (isNew) layout->valueAlphas[4] = SettingsLayoutStore::kPdf;
    layout->code = name.value();
    layout->valueAlphas[0] = name.value();
    layout->valueComment = text;
    if (std::string error = store.save(*layout); !error.empty()) return "Error saving layout: " + error;
    return "";
}

Task<std::int64_t> LayoutDesignerForm::genFormSave(GenRequest r) {
    lastError.clear();
    bool handedBack = false;
    try {
        lastError = save(r.context, r.controls, r.objectId, r.args, &handedBack);
    } catch (const std::exception& e) {
        lastError = std::string("Error saving template: ") + e.what();
    }
    if (!lastError.empty()) co_return std::int64_t{0};
    co_return handedBack ? std::int64_t{-1} : std::int64_t{1};
}

Task<std::int64_t> LayoutDesignerForm::genFormDelete(GenRequest r) {
    lastError.clear();
    Result<std::string> name = layoutName(r.objectId);
    if (!name.ok()) {
        lastError = "Error deleting layout: " + name.error();
        co_return std::int64_t{0};
    }
    if (name.value().empty()) {
        // A missing layout is not reported as deleted.
        lastError = r.objectId > 0 ? TS::l(kNotFound) : std::string(kInvalidIndex);
        co_return std::int64_t{0};
    }
    SettingsLayoutStore store;
    Result<std::optional<LookupCode>> stored = store.dao().getByCode(name.value());
    if (!stored.ok()) {
        lastError = "Error deleting layout: " + stored.error();
        co_return std::int64_t{0};
    }
    if (!stored.value()) {
        lastError = TS::l(kNotFound);
        co_return std::int64_t{0};
    }
    LookupCode layout = std::move(*stored.value());
    if (std::string error = store.dao().softDelete(layout); !error.empty()) {
        lastError = "Failed to delete layout: " + error;
        co_return std::int64_t{0};
    }
    co_return std::int64_t{1};
}

LayoutJsonEditorForm::LayoutJsonEditorForm() : GenListForm(GenListForms::layoutJsonEditorForm) {
    listAdd = true;
    listForm = false;
    formDelete = false;
    // The form's own Save closes it with the text: the page's would close it twice.
    formSave = false;
}

Task<std::string> LayoutJsonEditorForm::genFormGetTitle(GenRequest) { co_return TS::l("2893^Layout JSON"); }

Task<GenControls> LayoutJsonEditorForm::genFormGetControls(GenRequest r) {
    lastError.clear();
    GenControlPtr json = Field::stringControl(kJsonField, TS::l("2894^Template JSON"), 100000, jsonArgument(r.args));
    json->isMultiline = true;
    json->maxLines = 24;
    TextStyle fixedFont;
    fixedFont.fontSize = 11;
    fixedFont.fontFamily = "monospace";
    json->textStyle = fixedFont;
    GenControls controls{json};
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonFunction(
        TS::l("3^Save"),
        [](GenControls list, PageRef context) -> Task<std::string> {
            GenRequest save;
            save.controls = std::move(list);
            save.context = context;
            LayoutJsonEditorForm form;
            co_await form.genFormSave(std::move(save));
            // A refused text stays in the editor, and the refusal is shown.
            co_return form.lastError;
        },
        {.fieldName = kSaveField}));
    Field::finishRow(controls);
    co_return controls;
}

Task<std::int64_t> LayoutJsonEditorForm::genFormSave(GenRequest r) {
    lastError.clear();
    const std::string text = StringTools::trim(Field::stringGet(r.controls, kJsonField));
    // A text that no reader of layouts would take is not handed back to be stored.
    if (std::string refused = InvoiceText::tooLargeToRead(text); !refused.empty()) {
        lastError = unreadableLayoutText(refused);
        co_return std::int64_t{0};
    }
    if (!text.empty()) {
        // Only a test: a template with "define" lines is not plain JSON, and is kept all the same.
        try {
            (void)parseJson<nlohmann::json>(text, "the layout");
        } catch (const std::exception& e) {
            LogService::debugPrint(std::string("Error decoding json: ") + e.what());
        }
    }
    r.context.close(PageResult(text));
    co_return std::int64_t{-1};
}

TextContentEditorForm::TextContentEditorForm() : GenListForm(GenListForms::textContentEditorForm) {
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = true;
    formDelete = true;
    // Its own Save and Cancel close it.
    formSave = false;
}

Task<std::string> TextContentEditorForm::genListGetTitle(GenRequest) { co_return TS::l("2940^Edit Text Content"); }

Task<GenCardPtr> TextContentEditorForm::genListGetCard(GenRequest) {
    co_return getErrorCard(tableName + ".genListGetCard: not implemented");
}

Task<std::string> TextContentEditorForm::genFormGetTitle(GenRequest) { co_return TS::l("2940^Edit Text Content"); }

Task<std::string> TextContentEditorForm::genGetDropdownDisplay(GenRequest r) { co_return std::to_string(r.objectId); }

Task<std::string> TextContentEditorForm::picked(GenControls controls) {
    const std::int64_t id = Field::lookupGet(controls, kPickField);
    std::string hint;
    // No pick copies nothing: an empty placeholder would only overwrite the clipboard.
    if (id != 0) {
        GenRequest r;
        r.objectId = id;
        const std::string display = co_await GenListForm::get(GenListForms::settingsLabelFields)->genGetDropdownDisplay(r);
        const std::string placeholder = "{{" + display + "}}";
        UiGenSettingsLayout::writeClipboard(placeholder);
        hint = TS::lArgs("2941^You can paste the text '{0}' in the Text Content", {DynValue(placeholder)});
    }
    Field::setLabel(controls, hint, kHintField);
    co_return std::string(kUpdateControls);
}

Task<GenControls> TextContentEditorForm::genFormGetControls(GenRequest r) {
    GenControls controls;
    GenControlPtr pick = Field::lookupControl(kPickField, 0, TS::l("680^Pickup a field"), GenListForms::settingsLabelFields);
    pick->validate = [](GenControls list, PageRef) { return picked(std::move(list)); };
    controls.push_back(pick);
    TextStyle red;
    red.color = 0xFFFF0000;
    red.fontSize = 14;
    controls.push_back(GenControl::text("", {.fieldName = kHintField, .textStyle = red}));
    GenControlPtr text = Field::stringControl(kTextField, TS::l("2842^Text Content"), 0,
                                              textArgument(r.args, "currentTextContent"));
    text->isMultiline = true;
    text->maxLines = 15;
    controls.push_back(text);
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonCancel({.fieldName = kCancelField, .isIcon = false, .widthPercentage = 30}));
    controls.push_back(GenControl::buttonFunction(
        TS::l("3^Save"),
        [](GenControls list, PageRef context) -> Task<std::string> {
            GenRequest save;
            save.controls = std::move(list);
            save.context = context;
            co_await TextContentEditorForm().genFormSave(std::move(save));
            co_return std::string();
        },
        {.fieldName = kSaveField, .widthPercentage = 30}));
    Field::finishRow(controls, {.resizeWidthPc = false});
    co_return controls;
}

Task<std::int64_t> TextContentEditorForm::genFormSave(GenRequest r) {
    r.context.close(PageResult(StringTools::trim(Field::stringGet(r.controls, kTextField))));
    co_return std::int64_t{-1};
}

}  // namespace neska
