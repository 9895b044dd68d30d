/*
 * Builds the menu of secondary files from three sources: fixed entries, the lookup tables
 * described in Maps, and the analytic levels read from the local store. getItems sets the order
 * and the separators, and calls getLookupTables once per group digit and getAnalytics at the end.
 * Options filter at several points, so an entry can be missing because its option is off, because
 * its table belongs to another group, or because its analytic level could not be read. A light
 * folder takes none of this and gets a short fixed list.
 */
#include "screens/ui_gen/menu/ui_gen_menu_other_files.h"

#include <algorithm>
#include <map>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/use.h"
#include "model/services/maps.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao_client/analytics_structure_ldao.h"

namespace neska {

namespace {

// One kind of analytics as getAnalytics uses it: option switches the kind on, countKey gives its
// number of levels, and entity is the letter that goes into both the structure read and the table
// name. title is still to be translated.
struct AnalyticsKind {
    const char* option;
    const char* countKey;
    const char* entity;
    const char* title;
    const char* icon;
};

constexpr AnalyticsKind kAnalyticsKinds[] = {
    {"ANA_DOC", "DOC_ANA", "D", "964^Doc. analytics", "bar_chart"},
    {"ANA_LINE", "LINE_ANA", "L", "965^Row analytics", "bar_chart"},
    {"ANA_ART", "ART_ANA", "A", "966^Item analytics", "bar_chart"},
    {"ANA_CUST", "CUST_ANA", "C", "967^3rd party analytics", "analytics"},
};

}  // namespace

GenMenuItem UiGenMenuOtherFiles::_list(const std::string& title, const std::string& icon, const std::string& tableName) {
    return GenMenuItem::list(tableName, title, UiMenuTools::icon(icon, UiMenuTools::kBlue));
}

// The first character of a table's text in Maps is its group, and the rest is its label: with
// group "2", a text "2Abc" is kept and becomes "Abc".
std::vector<GenMenuItem> UiGenMenuOtherFiles::getLookupTables(const std::string& group) {
    std::map<std::string, std::string> options;
    // Turned into a map for lookup by table code; should a table be listed twice, the later option
    // wins.
    for (const auto& [table, option] : Maps::useLookupTables()) options[table] = option;
    struct Kept {
        std::string code;
        std::string label;
        std::u16string order;
    };
    std::vector<Kept> kept;
    for (const auto& [code, text] : Maps::lookupTables()) {
        // The test for an empty group is needed because each text starts with the empty string:
        // without it, an empty group would return the tables of all groups with their digit still
        // in the label.
        if (group.empty() || !StringTools::startsWith(text, group)) continue;
        // A table with no option attached stays in; it is dropped only when it has an option and
        // that option is off.
        if (auto it = options.find(code); it != options.end() && !UiMenuTools::isOn(it->second)) continue;
        std::string label = text.substr(group.size());
        // The sort key is the label before TS::l, so the order is the same in all languages.
        // UTF-16 units are compared, not UTF-8 bytes; the two orders differ for characters outside
        // the basic plane.
        kept.push_back({code, label, StringTools::toUtf16(label)});
    }
    // By character codes, as the labels are shown.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.order < b.order; });
    std::vector<GenMenuItem> items;
    for (const Kept& k : kept) items.push_back(_list(TS::l(k.label), "list", k.code));
    // getItems stamps these entries again as part of its whole list, so MenuRights::stamped must
    // give the same result when applied twice.
    return MenuRights::stamped(std::move(items));
}

std::vector<GenMenuItem> UiGenMenuOtherFiles::getAnalytics() {
    std::vector<GenMenuItem> items;
    for (const AnalyticsKind& kind : kAnalyticsKinds) {
        if (!UiMenuTools::isOn(kind.option)) continue;
        const int64_t levels = UiMenuTools::count(kind.countKey);
        // Levels count from 1, and a count of 0 leaves the kind without entries even when its
        // option is on.
        for (int64_t level = 1; level <= levels; ++level) {
            const std::string levelText = std::to_string(level);
            Result<AnalyticsStructure> structure =
                AnalyticsStructureLDAO::getByEntityLevelCreateSync(kind.entity, levelText);
            // A failed read costs this one level: it is logged and the loop goes on, so level 3
            // can still appear when level 2 could not be read.
            if (!structure.ok()) {
                LogService::warning("UiGenMenuOtherFiles: analytics " + std::string(kind.entity) + " level " +
                                    levelText + " left out: " + structure.error());
                continue;
            }
            // A sub-family's codes are reached through the level above it.
            if (structure.value().isChildOfPreviousLevel) continue;
            // The first name completes the title: kind "C", level 2, first name "Region" gives the
            // translated title followed by " #2 Region". The empty check matters because front()
            // on an empty vector is undefined.
            const std::vector<std::string>& names = structure.value().names;
            const std::string title =
                TS::l(kind.title) + " #" + levelText + " " + (names.empty() ? std::string() : names.front());
            // Packs kind and level into the list's name, so that one analytics list serves them
            // all: entity "L" at level 3 gives UiGen::analytics, then "L", then "3", joined by the
            // character U+00A8.
            const std::string tableName =
                UiGen::analytics + "\u00A8" + kind.entity + "\u00A8" + levelText;
            items.push_back(GenMenuItem::list(tableName, title, UiMenuTools::icon(kind.icon)));
        }
    }
    // Returned unstamped; getItems stamps the complete list, and another caller would have to do
    // so itself.
    return items;
}

std::vector<GenMenuItem> UiGenMenuOtherFiles::getItems() {
    std::vector<GenMenuItem> items;
    if (Use::isLightVersion()) {
        items = {
            _list(TS::l("3035^VAT codes"), "percent", "VAT"),
            _list(TS::l("3036^Units"), "scale", "UNIT"),
            _list(TS::l("3037^Civilities"), "person", "CIVILITY"),
            _list(TS::l("3038^Countries"), "map", "COUNTRY"),
            _list(TS::l("3039^Languages"), "language", "LANGUAGE"),
            _list(TS::l("3136^Payment terms"), "date_range", "PAYDELAY"),
        };
        return MenuRights::stamped(std::move(items));
    }
    // Takes the list by value, so the temporary returned by a getter can be emptied by moving its
    // entries one by one.
    const auto append = [&items](std::vector<GenMenuItem> more) {
        for (GenMenuItem& item : more) items.push_back(std::move(item));
    };
    items.push_back(_list(TS::l("958^Agents POS"), "person", GenListForms::agentPos));
    append(getLookupTables("1"));
    items.push_back(GenMenuItem::separator());
    if (UiMenuTools::isOn("DISCOUNT_CRIT"))
        items.push_back(_list(TS::l("959^Multi-criteria discount"), "percent", GenListForms::discount));
    // Both options lead to the same price list, so either is enough and the entry appears once.
    if (UiMenuTools::isOn("DISCOUNT") || UiMenuTools::isOn("PRICE_QTY"))
        items.push_back(_list(TS::l("535^Prices"), "euro", GenListForms::itemPrice));
    if (UiMenuTools::isOn("SIZE")) items.push_back(_list(TS::l("960^Size grids"), "format_size", GenListForms::sizeGrid));
    if (UiMenuTools::isOn("COLOR"))
        items.push_back(_list(TS::l("961^Color grids"), "color_lens", GenListForms::colorGrid));
    items.push_back(_list(TS::l("617^Unit"), "scale", "UNIT"));
    append(getLookupTables("2"));
    items.push_back(GenMenuItem::separator());
    append(getLookupTables("3"));
    items.push_back(GenMenuItem::separator());
    append(getLookupTables("4"));
    items.push_back(_list(TS::l("962^Action folders"), "folder", GenListForms::actionFolder));
    items.push_back(_list(TS::l("963^Action types"), "category", GenListForms::actionType));
    items.push_back(GenMenuItem::separator());
    // These are the four options of kAnalyticsKinds. A kind added there must be added here too, or
    // it would show only while one of the others is on.
    const bool anyAnalytics = UiMenuTools::isOn("ANA_DOC") || UiMenuTools::isOn("ANA_LINE") ||
                              UiMenuTools::isOn("ANA_ART") || UiMenuTools::isOn("ANA_CUST");
    if (anyAnalytics) {
        items.push_back(GenMenuItem::separator());
        append(getAnalytics());
    }
    return MenuRights::stamped(std::move(items));
}

}  // namespace neska
