#include "screens/ui_gen/plugin/ui_gen_field_name_lookup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

namespace {

std::string argText(const GenRequest& r, const std::string& key) {
    if (!r.args) return "";
    auto it = r.args->find(key);
    return it != r.args->end() && it->second.isString() ? it->second.asString() : std::string();
}

std::string uiTypeOf(const GenRequest& r) {
    if (!r.args || r.args->find("uiType") == r.args->end()) return "form";
    return StringTools::toLower(argText(r, "uiType"));
}

// The target screen's controls, asked of it directly: no plug-in hook adds to them.
Task<GenControls> targetControls(std::shared_ptr<GenListForm> form, std::string uiType) {
    GenRequest ask;
    if (uiType == "form") co_return co_await form->genFormGetControls(ask);
    if (uiType == "list") co_return co_await form->genListFirstControls(ask);
    if (uiType == "preview") {
        ask.objectId = 1;
        co_return co_await form->genPreviewGetControls(ask);
    }
    co_return GenControls{};
}

}  // namespace

UiGenFieldNameLookup::UiGenFieldNameLookup() : GenListForm(GenListForms::fieldNameLookup) {
    listSearch = true;
    listPreview = false;
    listAdd = false;
    listForm = false;
    formDelete = true;
    formSave = true;
}

std::vector<std::pair<std::string, std::string>> UiGenFieldNameLookup::fieldMap(const GenControls& controls) {
    std::vector<std::pair<std::string, std::string>> map;
    for (const GenControlPtr& c : controls) {
        if (!c || c->fieldName.empty()) continue;
        auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == c->fieldName; });
        if (it != map.end())
            it->second = c->label;
        else
            map.emplace_back(c->fieldName, c->label);
    }
    return map;
}

Task<std::string> UiGenFieldNameLookup::genListGetTitle(GenRequest r) {
    co_return TS::l("182^Field Names") + " - " + argText(r, "targetTableName") + " (" + uiTypeOf(r) + ")";
}

Task<GenCards> UiGenFieldNameLookup::genListGetCards(GenRequest r) {
    // Every field comes on the first page.
    if (r.offset >= 1) co_return GenCards{};
    const std::string target = argText(r, "targetTableName");
    if (target.empty()) co_return getErrorCards("Target table name is required");
    GenControls controls;
    try {
        controls = co_await targetControls(GenListForm::get(target), uiTypeOf(r));
    } catch (const std::exception& e) {
        co_return getErrorCards("Error loading fields for table " + target + ": " + e.what());
    }
    const std::vector<std::pair<std::string, std::string>> map = fieldMap(controls);
    const std::string filter = StringTools::toLower(r.filter);
    struct Entry {
        std::int64_t number;
        const std::pair<std::string, std::string>* field;
    };
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto& [name, label] = map[i];
        if (!filter.empty() && StringTools::toLower(name).find(filter) == std::string::npos &&
            StringTools::toLower(label).find(filter) == std::string::npos)
            continue;
        kept.push_back({static_cast<std::int64_t>(i + 1), &map[i]});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Entry& a, const Entry& b) { return a.field->first < b.field->first; });
    GenCards cards;
    for (const Entry& e : kept) {
        const std::string& label = e.field->second;
        GenControls name{GenControl::text(e.field->first, {.fieldName = "fieldName"})};
        GenControls shown{GenControl::text(label.empty() ? TS::l("183^No label") : label, {.fieldName = "label"})};
        cards.push_back(GenCard::make(
            {GenCardColumn::variableWidth(std::move(name), 60), GenCardColumn::variableWidth(std::move(shown), 40)},
            e.number));
    }
    co_return cards;
}

Task<GenCardPtr> UiGenFieldNameLookup::genListGetCard(GenRequest r) {
    co_return getErrorCard(tableName + ".genListGetCard: field lookup id " + std::to_string(r.objectId) +
                           " not found");
}

}  // namespace neska
