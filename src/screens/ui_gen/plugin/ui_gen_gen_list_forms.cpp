#include "screens/ui_gen/plugin/ui_gen_gen_list_forms.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/plugin_card_id.h"

namespace neska {

namespace {

GenCardPtr nameCard(const std::string& name) {
    TextStyle bold;
    bold.color = 0xFF000000;
    bold.fontSize = 16;
    bold.fontWeight = 700;
    TextStyle grey;
    grey.color = 0xFF808080;
    grey.fontSize = 14;
    GenControls body{GenControl::text(name, {.textStyle = bold})};
    if (GenListForm::getRegistered(name)) body.push_back(GenControl::text("Table: " + name, {.textStyle = grey}));
    return GenCard::make({GenCardColumn::variableWidth(std::move(body), 100)}, PluginCardId::ofName(name));
}

GenControlPtr readOnly(const std::string& fieldName, const std::string& label, const std::string& value) {
    GenControlPtr c = Field::stringControl(fieldName, label, 0, value);
    c->isReadOnly = true;
    return c;
}

}  // namespace

UiGenGenListForms::UiGenGenListForms() : GenListForm(GenListForms::genListForms) {
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    formDelete = true;
    formSave = true;
}

std::vector<std::string> UiGenGenListForms::names(const std::vector<std::string>& registered,
                                                  const std::string& filter, int offset, int count) {
    const std::string wanted = StringTools::toLower(filter);
    std::vector<std::string> kept;
    kept.reserve(registered.size());
    for (const std::string& name : registered)
        if (wanted.empty() || StringTools::toLower(name).find(wanted) != std::string::npos) kept.push_back(name);
    std::sort(kept.begin(), kept.end());
    if (offset <= 0 && count <= 0) return kept;
    const std::size_t from = offset > 0 ? static_cast<std::size_t>(offset) : 0;
    if (from >= kept.size()) return {};
    std::size_t end = kept.size();
    if (count > 0) end = std::min(end, from + static_cast<std::size_t>(count));
    return {kept.begin() + static_cast<std::ptrdiff_t>(from), kept.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::optional<std::string> UiGenGenListForms::nameOf(std::int64_t id) {
    for (const std::string& name : GenListForm::registeredNames())
        if (PluginCardId::ofName(name) == id) return name;
    return std::nullopt;
}

Task<std::string> UiGenGenListForms::genListGetTitle(GenRequest) { co_return TS::l("918^Available Forms"); }

Task<GenCards> UiGenGenListForms::genListGetCards(GenRequest r) {
    GenCards cards;
    for (const std::string& name : names(GenListForm::registeredNames(), r.filter, r.offset, r.count))
        cards.push_back(nameCard(name));
    co_return cards;
}

Task<GenCardPtr> UiGenGenListForms::genListGetCard(GenRequest r) {
    if (std::optional<std::string> name = nameOf(r.objectId)) co_return nameCard(*name);
    co_return getErrorCard(tableName + ".genListGetCard: form with objectId " + std::to_string(r.objectId) +
                           " not found");
}

Task<std::string> UiGenGenListForms::genFormGetTitle(GenRequest r) {
    co_return r.objectId != 0 ? TS::l("920^Form Details") : TS::l("919^Select Form");
}

Task<GenControls> UiGenGenListForms::genFormGetControls(GenRequest r) {
    GenControls controls;
    if (r.objectId == 0) co_return controls;
    if (std::optional<std::string> name = nameOf(r.objectId)) {
        controls.push_back(readOnly("formName", TS::l("921^Form Name"), *name));
        controls.push_back(readOnly("tableName", TS::l("54^Table Name"), *name));
    }
    co_return controls;
}

Task<std::string> UiGenGenListForms::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    if (std::optional<std::string> name = nameOf(r.objectId)) {
        std::string found = *name;
        co_return found;
    }
    co_return "form " + std::to_string(r.objectId) + " not found";
}

UiGenJsonView::UiGenJsonView() : GenListForm("JsonView") {
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenJsonView::genFormGetTitle(GenRequest) { co_return TS::l("79^Plugin JSON"); }

Task<GenControls> UiGenJsonView::genFormGetControls(GenRequest r) {
    lastError.clear();
    std::string text;
    if (r.args) {
        auto it = r.args->find("jsonContent");
        if (it != r.args->end() && it->second.isString()) text = it->second.asString();
    }
    GenControlPtr field = Field::stringControl(kField, TS::l("92^Register code"), 100000, std::move(text));
    field->isMultiline = true;
    field->maxLines = 20;
    co_return GenControls{field};
}

}  // namespace neska
