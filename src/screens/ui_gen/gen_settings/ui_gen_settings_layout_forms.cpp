#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_forms.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/layout/layout_template.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

std::string jsonArgument(const std::optional<GenArgs>& args) {
    if (!args) return "";
    auto it = args->find("json");
    if (it == args->end() || !it->second.isString()) return "";
    return it->second.asString();
}

bool hasJsonArgument(const std::optional<GenArgs>& args) { return args && args->count("json") > 0; }

GenControlPtr saveButton(const char* fieldName, GenValidate validate) {
    return GenControl::buttonFunction(TS::l("3^Save"), std::move(validate),
                                      {.fieldName = fieldName, .icon = GenIcon{"save", std::nullopt}});
}

Task<std::string> closeWithText(PageRef context, GenControls controls) {
    context.close(PageResult(Field::stringGet(controls, LayoutJsonEditorForm::kJsonField)));
    co_return std::string();
}

}  // namespace

LayoutDesignerForm::LayoutDesignerForm() : GenListForm(GenListForms::layoutDesignerForm) {
    listAdd = false;
    formDelete = false;
    formSave = false;
}

std::string LayoutDesignerForm::starterTemplate() {
    return "[{\"type\": \"text\", \"text\": \"{{D.number}}\", \"textStyle\": {\"font\": \"helvetica\", "
           "\"size\": 10, \"bold\": false, \"color\": \"#000000\", \"textAlign\": \"left\", "
           "\"verticalAlign\": \"center\"}}]";
}

std::string LayoutDesignerForm::startText(std::int64_t objectId, const std::optional<GenArgs>& args) {
    if (std::string json = jsonArgument(args); !json.empty()) return json;
    if (objectId > 0) {
        SettingsLayoutStore store;
        Result<std::optional<LookupCode>> found = store.get(objectId);
        if (found.ok() && found.value()) {
            Result<std::optional<LookupCode>> byCode = store.dao().getByCode(found.value()->code);
            if (byCode.ok() && byCode.value()) return byCode.value()->valueComment.value_or("");
        }
    }
    return starterTemplate();
}

Task<std::string> LayoutDesignerForm::genFormGetTitle(GenRequest) { co_return std::string("Layout Designer"); }

Task<GenControls> LayoutDesignerForm::genFormGetControls(GenRequest r) {
    GenControls controls;
    GenControlPtr designer = GenControl::layoutDesigner(kDesignerField, startText(r.objectId, r.args), "");
    controls.push_back(designer);
    const std::int64_t objectId = r.objectId;
    std::optional<GenArgs> args = r.args;
    controls.push_back(saveButton(kSaveField, [objectId, args](GenControls list, PageRef context) {
        return save(std::move(context), std::move(list), objectId, args);
    }));
    co_return controls;
}

Task<std::string> LayoutDesignerForm::save(PageRef context, GenControls controls, std::int64_t objectId,
                                           std::optional<GenArgs> args) {
    const GenValue value = Field::getControlValue(controls, kDesignerField);
    const std::string text = value.is<std::string>() ? value.get<std::string>() : std::string();
    if (StringTools::trim(text).empty()) co_return std::string(kEmpty);
    if (InvoiceCanvasBuilder::parseInvoiceTemplate(text).empty()) co_return std::string(kInvalid);
    if (hasJsonArgument(args) && objectId < 0) {
        context.close(PageResult(text));
        co_return std::string();
    }
    SettingsLayoutStore store;
    Result<std::optional<LookupCode>> found = store.get(objectId);
    if (!found.ok()) co_return "Error saving layout: " + found.error();
    if (found.value()) {
        LookupCode layout = std::move(*found.value());
        layout.valueComment = text;
        if (std::string error = store.save(layout); !error.empty()) co_return "Error saving layout: " + error;
    } else {
        LookupCode layout = LookupCodeLDAO::create();
        if (layout.valueAlphas.size() < 6) layout.valueAlphas.resize(6);
        layout.code = "custom_layout_" + std::to_string(DateTime::nowUtc().epochMicros() / 1000);
        layout.valueAlphas[0] = layout.code;
        layout.valueAlphas[4] = SettingsLayoutStore::kPdf;
        layout.valueComment = text;
        if (std::string error = store.save(layout); !error.empty()) co_return "Error saving template: " + error;
    }
    context.close(PageResult(std::string("REFRESH")));
    co_return std::string();
}

LayoutJsonEditorForm::LayoutJsonEditorForm() : GenListForm(GenListForms::layoutJsonEditorForm) {
    listAdd = false;
    formDelete = false;
    formSave = false;
}

Task<std::string> LayoutJsonEditorForm::genFormGetTitle(GenRequest) { co_return TS::l("2894^Template JSON"); }

Task<GenControls> LayoutJsonEditorForm::genFormGetControls(GenRequest r) {
    GenControlPtr json = Field::stringControl(kJsonField, TS::l("2894^Template JSON"), 100000, jsonArgument(r.args));
    json->isMultiline = true;
    json->maxLines = 24;
    TextStyle fixedFont;
    fixedFont.fontSize = 11;
    fixedFont.fontFamily = "monospace";
    json->textStyle = fixedFont;
    GenControls controls{json};
    controls.push_back(saveButton(kSaveField, [](GenControls list, PageRef context) {
        return closeWithText(std::move(context), std::move(list));
    }));
    co_return controls;
}

}  // namespace neska
