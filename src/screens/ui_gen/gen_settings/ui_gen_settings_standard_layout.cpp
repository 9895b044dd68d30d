#include "screens/ui_gen/gen_settings/ui_gen_settings_standard_layout.h"

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/doc.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/invoice_layout_names.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

namespace {

using Store = SettingsLayoutStore;

constexpr const char* kRowKeys[] = {"STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", "STANDARD_LAYOUT_PRINT_ROW_NAME",
                                    "STANDARD_LAYOUT_PRINT_ROW_COMMENT"};

std::string firstTemplateName() {
    std::vector<std::unique_ptr<InvoiceTemplate>> list = Store::templates();
    return list.empty() ? std::string() : list.front()->name;
}


Task<std::string> pickOf(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsStandardLayout>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->pickTemplate(std::move(controls));
}

Task<std::string> previewOf(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsStandardLayout>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->preview(std::move(controls));
}

Task<std::string> logoOf(std::weak_ptr<GenListForm> screen, PageRef context) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsStandardLayout>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->selectLogo(std::move(context));
}

Task<std::string> saveOf(std::weak_ptr<GenListForm> screen, GenControls controls, PageRef context) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsStandardLayout>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->saveButton(std::move(controls), std::move(context));
}

}  // namespace

UiGenSettingsStandardLayout::UiGenSettingsStandardLayout() : UiGenSettingsPage(kFormName, "3125^Layout settings") {}

std::int64_t UiGenSettingsStandardLayout::_resolveTemplateId(const std::string& name) {
    if (name.empty()) return 0;
    std::vector<std::unique_ptr<InvoiceTemplate>> list = Store::templates();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->name == name) return Store::templateId(i);
    // The rule a light folder prints by, so that the page shows what will print.
    Result<std::optional<LookupCode>> layout = InvoiceLayoutNames::storedLayoutNamed(name);
    if (layout.ok() && layout.value()) return layout.value()->id;
    return Store::templateId(0);
}

std::string UiGenSettingsStandardLayout::_resolveTemplateName(std::int64_t id) {
    if (Store::isTemplateId(id)) {
        if (std::unique_ptr<InvoiceTemplate> found = Store::templateOf(id)) return found->name;
    } else if (Store::isStoredId(id)) {
        Store store;
        Result<std::optional<LookupCode>> layout = store.get(id);
        if (layout.ok() && layout.value()) {
            const std::string name = Store::alpha(*layout.value(), 1);
            if (!name.empty()) return name;
            if (!layout.value()->code.empty()) return layout.value()->code;
        }
    }
    return firstTemplateName();
}

bool UiGenSettingsStandardLayout::isAttachmentName(const std::string& subPath) {
    return FileTools::isPlainName(subPath) && !StringTools::trim(subPath).empty();
}

GenControls UiGenSettingsStandardLayout::buildControls(const GenRequest&) {
    lastError.clear();
    selectedTemplateName = Settings::get(kTemplateKey, true).asString();
    const std::weak_ptr<GenListForm> screen = weak_from_this();
    GenControls c;
    // Every folder picks among its own layouts too: a light folder prints a stored layout named
    // here (a copy, an image edit), and a list of built-ins only would show that one as unknown.
    GenControlPtr pick = Field::lookupControl("lookupTemplate", _resolveTemplateId(selectedTemplateName),
                                              TS::l("2956^Pick a template"), GenListForms::allInvoiceTemplatesLookup);
    pick->validate = [screen](GenControls controls, PageRef) { return pickOf(screen, std::move(controls)); };
    c.push_back(pick);
    c.push_back(GenControl::buttonFunction(
        TS::l("2957^Preview template"),
        [screen](GenControls controls, PageRef) { return previewOf(screen, std::move(controls)); },
        {.fieldName = "preview_template",
         .icon = GenIcon{"picture_as_pdf", std::nullopt},
         .showLoadingForValidate = true,
         .widthPercentage = 60}));
    c.push_back(GenControl::buttonFunction(
        TS::l("2831^Select Picture"),
        [screen](GenControls, PageRef context) { return logoOf(screen, std::move(context)); },
        {.fieldName = "select_logo_image", .icon = GenIcon{"image", std::nullopt}, .widthPercentage = 60}));
    Field::addSeparator(c, TS::l("3126^Description of the rows"));
    Field::beginStick(c);
    for (const char* key : kRowKeys) c.push_back(FieldSetting::settingControl(key));
    Field::finishStick(c);
    c.push_back(GenControl::buttonFunction(
        TS::l("3^Save"),
        [screen](GenControls controls, PageRef context) { return saveOf(screen, std::move(controls), std::move(context)); },
        {.fieldName = "save_settings", .icon = GenIcon{"save", std::nullopt}, .widthPercentage = 40}));
    return c;
}

std::int64_t UiGenSettingsStandardLayout::save(const GenControls& controls) {
    lastError.clear();
    const std::string name = selectedTemplateName.empty() ? firstTemplateName() : selectedTemplateName;
    // The template and the row options are kept together or not at all.
    return UiGenSettings::commonSave(*this, controls, [name] { return Settings::save(kTemplateKey, DynValue(name)); });
}

Task<std::string> UiGenSettingsStandardLayout::pickTemplate(GenControls controls) {
    const std::int64_t id = Field::lookupGet(controls, "lookupTemplate");
    selectedTemplateName = _resolveTemplateName(id);
    Field::lookupSet(controls, id, "lookupTemplate");
    co_return std::string(UiGenSettings::kUpdateControls);
}

Task<std::string> UiGenSettingsStandardLayout::preview(GenControls controls) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    Result<std::vector<Doc>> docs =
        DocListLDAO::getListFilter(1, {{"deleted", false}}, 0, std::vector<SqlSortProperty>{SqlSortProperty::desc("id")});
    if (!docs.ok()) co_return docs.error();
    if (docs.value().empty()) co_return std::string(kNoDocument);
    if (save(controls) == 0) co_return std::string(lastError);
    co_return co_await UiGenDocPreview::createPdf(std::move(docs.value().front()));
}

Task<std::string> UiGenSettingsStandardLayout::selectLogo(PageRef context) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    OpenFormArgs args;
    args.args = GenArgs{{"itemId", DynValue("COMPANY_LOGO")}};
    const PageResult answer = co_await GenListForm::openForm(context, GenListForms::logoPicture, args);
    if (!std::holds_alternative<std::string>(answer)) co_return std::string();
    const nlohmann::json picked = nlohmann::json::parse(std::get<std::string>(answer), nullptr, false);
    if (!picked.is_object() || !picked.contains("sub_path") || !picked["sub_path"].is_string()) co_return std::string();
    const std::string subPath = picked["sub_path"].get<std::string>();
    if (subPath.empty()) co_return std::string();
    if (!isAttachmentName(subPath)) co_return std::string(kLogoOutside);
    co_return Settings::save(kLogoKey, DynValue(subPath));
}

Task<std::string> UiGenSettingsStandardLayout::saveButton(GenControls controls, PageRef context) {
    if (save(controls) == 0) co_return std::string(lastError);
    if (context.mounted()) context.close(PageResult(std::string("REFRESH")));
    co_return std::string();
}

}  // namespace neska
