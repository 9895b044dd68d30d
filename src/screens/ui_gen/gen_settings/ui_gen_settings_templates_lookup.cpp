#include "screens/ui_gen/gen_settings/ui_gen_settings_templates_lookup.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/layout/layout_template.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

using Store = SettingsLayoutStore;

constexpr ArgbColor kPickBlue = 0xFF1967D2;
constexpr ArgbColor kPickWhite = 0xFFFFFFFF;
constexpr ArgbColor kPickGrey = 0xFF757575;

bool isLightPickFolder() { return SessionService::isDbLocalOnly() || SessionService::isDbDbf(); }

GenControlPtr pickStandardTag() {
    GenControlPtr tag = GenControl::tag(" " + TS::l("480^Standard") + " ",
                                        TextStyle{.color = kPickWhite, .backgroundColor = kPickBlue}, {.isSmall = true});
    tag->backColor = kPickBlue;
    return tag;
}

Task<std::string> openPickForm(std::weak_ptr<GenListForm> screen, std::int64_t id, PageRef context) {
    std::shared_ptr<GenListForm> self = screen.lock();
    if (!self) co_return std::string();
    co_await GenListForm::openForm(std::move(context), self->tableName, {.objectId = id});
    co_return std::string();
}

// A card of a template: the PDF icon whatever the layout's kind, its title and grey text, the
// standard tag when asked, and on a phone a button opening the list's own form.
GenCardPtr pickCard(std::weak_ptr<GenListForm> screen, std::int64_t id, const std::string& title,
                        const std::string& grey, bool tagged) {
    GenControlPtr icon = GenControl::iconControl(GenIcon{"picture_as_pdf", kPickBlue});
    icon->isSmall = true;
    icon->textAlign = GenTextAlign::right;
    GenControls body{Field::textControl(title, {.textStyle = TextStyle{.fontWeight = 700}})};
    if (!grey.empty()) body.push_back(Field::textControl(grey, {.textStyle = TextStyle{.color = kPickGrey}}));
    if (tagged) body.push_back(pickStandardTag());
    std::vector<GenCardColumn> columns{GenCardColumn::fixedWidth({icon}, 40), GenCardColumn::variableWidth(body, 100)};
    if (isNarrowScreen()) {
        GenControlPtr preview = GenControl::buttonFunction(
            TS::l("3000^Preview"),
            [screen, id](GenControls, PageRef context) { return openPickForm(screen, id, std::move(context)); },
            {.isSmall = true});
        columns.push_back(GenCardColumn::fixedWidth({preview}, 120));
    }
    return GenCard::make(std::move(columns), id, GenCardArgs{});
}

GenControlPtr pickDesigner(const std::string& fieldName, const std::string& layoutText, bool imageEditing) {
    GenControlPtr c = GenControl::layoutDesigner(fieldName, layoutText, TS::l("3000^Preview"));
    c->isReadOnly = true;
    c->allowImageEditing = imageEditing;
    return c;
}

std::unique_ptr<InvoiceTemplate> builtInOf(std::int64_t id) { return Store::templateOf(id); }

// The template text shown for an id: a built-in's, a stored layout's when it holds one (all
// templates only); none otherwise.
Result<std::optional<std::string>> pickTemplateText(std::int64_t id, bool storedToo) {
    if (Store::isTemplateId(id)) {
        std::unique_ptr<InvoiceTemplate> found = builtInOf(id);
        if (!found) return std::optional<std::string>();
        return std::optional<std::string>(std::string(found->templateText()));
    }
    if (!storedToo) return std::optional<std::string>();
    Store store;
    Result<std::optional<LookupCode>> layout = store.get(id);
    if (!layout.ok()) return failure(layout.error());
    if (!layout.value() || layout.value()->valueComment.value_or("").empty()) return std::optional<std::string>();
    return std::optional<std::string>(*layout.value()->valueComment);
}

std::int64_t pickNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void setupPickPage(GenListForm& page, bool search, bool save) {
    page.isFolderSpecific = true;
    page.listSearch = search;
    page.listPreview = true;
    page.listAdd = false;
    page.listForm = true;
    page.formDelete = false;
    page.formSave = save;
    page.listMaxWidth = 1000;
    page.formMaxWidth = 1000;
}

}  // namespace

// --- Built-in templates only ---

UiGenInvoiceTemplatesLookup::UiGenInvoiceTemplatesLookup() : GenListForm(kFormName) { setupPickPage(*this, false, false); }

Task<std::string> UiGenInvoiceTemplatesLookup::genListGetTitle(GenRequest) { co_return TS::l("2956^Pick a template"); }

Task<GenCards> UiGenInvoiceTemplatesLookup::genListGetCards(GenRequest r) {
    GenCards cards;
    if (r.offset >= 1) co_return cards;
    std::vector<std::unique_ptr<InvoiceTemplate>> list = Store::templates();
    for (std::size_t i = 0; i < list.size(); ++i)
        cards.push_back(pickCard(weak_from_this(), Store::templateId(i), list[i]->name, list[i]->label, false));
    co_return cards;
}

Task<GenControls> UiGenInvoiceTemplatesLookup::genPreviewGetControls(GenRequest r) {
    std::unique_ptr<InvoiceTemplate> found = builtInOf(r.objectId);
    if (!found) co_return GenControls{};
    co_return GenControls{pickDesigner("template_preview", std::string(found->templateText()), false)};
}

Task<std::string> UiGenInvoiceTemplatesLookup::genFormGetTitle(GenRequest) { co_return TS::l("3000^Preview"); }

Task<GenControls> UiGenInvoiceTemplatesLookup::genFormGetControls(GenRequest r) {
    std::unique_ptr<InvoiceTemplate> found = builtInOf(r.objectId);
    if (!found) co_return GenControls{GenControl::text(TS::l("3003^Unknown"))};
    co_return GenControls{pickDesigner("template_preview_form", std::string(found->templateText()), false)};
}

Task<std::string> UiGenInvoiceTemplatesLookup::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    std::unique_ptr<InvoiceTemplate> found = builtInOf(r.objectId);
    co_return found ? found->name : TS::l("3003^Unknown");
}

// --- Stored layouts and built-in templates ---

UiGenAllInvoiceTemplatesLookup::UiGenAllInvoiceTemplatesLookup() : GenListForm(kFormName) { setupPickPage(*this, true, true); }

std::vector<std::string> UiGenAllInvoiceTemplatesLookup::listTables() const { return {"LookupCode"}; }

Task<std::string> UiGenAllInvoiceTemplatesLookup::genListGetTitle(GenRequest) { co_return TS::l("2956^Pick a template"); }

Task<GenCards> UiGenAllInvoiceTemplatesLookup::genListGetCards(GenRequest r) {
    const int count = (r.count == 0 && r.filter.empty()) ? kDefaultCount : r.count;
    Store store;
    Result<std::vector<LookupCode>> layouts = store.list(r.filter, r.offset, count);
    if (!layouts.ok()) co_return getErrorCards(layouts.error());
    GenCards cards;
    for (const LookupCode& layout : layouts.value())
        cards.push_back(pickCard(weak_from_this(), layout.id, Store::title(layout), Store::description(layout),
                                     Store::isStandard(layout)));
    if (r.offset == 0 && r.filter.empty()) {
        std::vector<std::unique_ptr<InvoiceTemplate>> list = Store::templates();
        for (std::size_t i = 0; i < list.size(); ++i)
            cards.push_back(pickCard(weak_from_this(), Store::templateId(i), list[i]->name, list[i]->label, true));
    }
    co_return cards;
}

Task<GenControls> UiGenAllInvoiceTemplatesLookup::genPreviewGetControls(GenRequest r) {
    Result<std::optional<std::string>> text = pickTemplateText(r.objectId, true);
    if (!text.ok()) co_return GenControls{GenControl::text(text.error())};
    if (text.value()) co_return GenControls{pickDesigner("template_preview", *text.value(), isLightPickFolder())};
    if (Store::isTemplateId(r.objectId)) co_return GenControls{};
    co_return GenControls{GenControl::text(TS::l("3001^Template not found"))};
}

Task<std::string> UiGenAllInvoiceTemplatesLookup::genFormGetTitle(GenRequest r) {
    if (Store::isTemplateId(r.objectId)) {
        if (std::unique_ptr<InvoiceTemplate> found = builtInOf(r.objectId))
            co_return TS::lArgs("3002^Template '{0}'", {DynValue(found->name)});
    } else {
        Store store;
        Result<std::optional<LookupCode>> layout = store.get(r.objectId);
        if (layout.ok() && layout.value())
            co_return TS::lArgs("3002^Template '{0}'", {DynValue(Store::title(*layout.value()))});
    }
    co_return TS::l("3000^Preview");
}

Task<GenControls> UiGenAllInvoiceTemplatesLookup::genFormGetControls(GenRequest r) {
    lastError.clear();
    Result<std::optional<std::string>> text = pickTemplateText(r.objectId, true);
    if (!text.ok()) co_return GenControls{GenControl::text(text.error())};
    if (!text.value()) co_return GenControls{GenControl::text(TS::l("3003^Unknown"))};
    co_return GenControls{pickDesigner("template_preview_form", *text.value(), isLightPickFolder())};
}

Task<std::int64_t> UiGenAllInvoiceTemplatesLookup::genFormSave(GenRequest r) {
    lastError.clear();
    const auto refuse = [this](std::string why) -> std::int64_t {
        lastError = std::move(why);
        return 0;
    };
    if (!isLightPickFolder()) co_return refuse("You can only edit templates in light mode");
    try {
        GenControlPtr control;
        for (const GenControlPtr& c : r.controls)
            if (c && c->controlType == GenControlType::layout_designer) {
                control = c;
                break;
            }
        if (!control) co_return refuse("Error saving template: Layout designer control not found");
        std::string text = control->layoutJson;
        if (!control->value.isNull()) {
            const GenValue& value = control->value;
            text = value.is<std::string>() ? value.get<std::string>() : value.toText();
        }
        if (text.empty()) co_return refuse("No template data available to save");
        const TemplateParseResult read = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text);
        if (!read.error.empty()) co_return refuse(unreadableLayoutText(read.error));
        if (read.invoiceData.empty()) co_return refuse("Invalid template data");
        Store store;
        LookupCode layout;
        if (!Store::isTemplateId(r.objectId)) {
            Result<std::optional<LookupCode>> found = store.get(r.objectId);
            if (!found.ok()) co_return refuse("Error saving template: " + found.error());
            if (!found.value()) co_return refuse("Template not found");
            layout = std::move(*found.value());
        } else {
            const std::string code = "custom_layout_" + std::to_string(pickNowMs());
            Result<std::optional<LookupCode>> same = store.dao().getByCode(code);
            if (!same.ok()) co_return refuse("Error saving template: " + same.error());
            if (same.value()) {
                layout = std::move(*same.value());
            } else {
                layout = LookupCodeLDAO::create();
                layout.lookupTableId = store.tableId();
            }
            layout.code = code;
            if (layout.valueAlphas.empty()) layout.valueAlphas.resize(1);
            layout.valueAlphas[0] = code;
        }
        layout.valueComment = text;
        const std::string error = store.save(layout);
        if (!error.empty()) co_return refuse("Error saving layout: " + error);
        co_return layout.id;
    } catch (const std::exception& e) {
        co_return refuse(std::string("Error saving template: ") + e.what());
    }
}

Task<std::string> UiGenAllInvoiceTemplatesLookup::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    if (Store::isTemplateId(r.objectId)) {
        std::unique_ptr<InvoiceTemplate> found = builtInOf(r.objectId);
        co_return found ? found->name : TS::l("3003^Unknown");
    }
    Store store;
    Result<std::optional<LookupCode>> layout = store.get(r.objectId);
    if (layout.ok() && layout.value()) co_return Store::title(*layout.value());
    co_return TS::l("3003^Unknown");
}

Task<std::string> UiGenAllInvoiceTemplatesLookup::genGetSearchCode(GenRequest) { co_return std::string(); }

}  // namespace neska
