/*
 * Describes the point-of-sale settings and keeps the state of the two item search drop-downs. Each
 * drop-down has a source number that decides its name, the item property it filters and the list
 * of codes it offers. The state is loaded from the settings on first use in a thread and then
 * served from memory; the save methods change memory and stored settings together. Whether the
 * second drop-down depends on the first is worked out from both sources, so it is computed after
 * both are known.
 */
#include "logic/services/settings/settings_pos.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "model/om_api/analytics_structure.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

// Sizes the array, bounds the loops and limits the accepted index, which counts from 1.
constexpr int64_t kDropdownCount = 2;

// Per thread, like every static of a worker: index 0 unused, 1 and 2 the drop-downs.
thread_local std::array<DropdownSearch, kDropdownCount + 1> dropdowns;
// Belongs to the same thread as dropdowns. A save or clearCache() on one thread leaves the copies
// of other threads as they were until those initialize again.
thread_local bool isInitialized = false;

// The analytic levels of items, not deleted, by level. The drop-downs have no error to show:
// levels that cannot be read offer none (the store logged why).
std::vector<AnalyticsStructure> itemLevels() {
    return AnalyticsStructureLDAO::getListSync().valueOr({});
}

// The position in the result is the source number, so the order matters: 0 none, 1 families, then
// the levels. With levels Brand and Colour, Colour sits at position 3 and is labelled "#2", which
// is why code elsewhere takes source - 1 as the level.
std::vector<std::string> searchNames(const std::vector<AnalyticsStructure>& levels) {
    std::vector<std::string> names = {TS::l("2407^(none)"), TS::l("239^Families")};
    for (size_t k = 0; k < levels.size(); ++k) {
        // A level may have no names at all, and front() on an empty list would be undefined.
        const std::string first = levels[k].names.empty() ? "" : levels[k].names.front();
        names.push_back(TS::l("1366^Analytics") + "#" + std::to_string(k + 1) + " - " + first);
    }
    return names;
}

// The number after a prefix, when the rest of the key is a whole number.
std::optional<int64_t> numberAfter(const std::string& key, const std::string& prefix) {
    if (!StringTools::startsWith(key, prefix)) return std::nullopt;
    const std::string rest = key.substr(prefix.size());
    // Eighteen digits always fit in an int64_t, so std::stoll below cannot throw for overflow.
    if (rest.empty() || rest.size() > 18) return std::nullopt;
    for (char c : rest)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoll(rest);
}

std::string sourceKey(int64_t n) { return "POS_SEARCH_SOURCE_" + std::to_string(n); }
std::string nameKey(int64_t n) { return "POS_SEARCH_NAME_" + std::to_string(n); }

// Brings the name and filter property in line with d.source, which the caller sets first. With
// reset the source's own name replaces a custom one, in memory and in the settings; without it a
// stored custom name wins.
void setPropertyNameFromSource(DropdownSearch& d, int64_t n, bool reset, const std::vector<std::string>& names) {
    if (d.source == 0) {
        d.propertyName.clear();
        d.name.clear();
        return;
    }
    d.propertyName = d.source == 1 ? "familyCode" : "analyticsIds";
    // The range is checked because saveSearchSource() passes on any number it is given. The
    // "Analytics#1 - " part is cut off, so the drop-down shows just the level's name.
    const std::string sourceName =
        d.source >= 0 && d.source < static_cast<int64_t>(names.size()) ? SettingsPos::cleanSearchName(names[d.source]) : "";
    if (reset) {
        d.name = sourceName;
        // Logged by the settings service; the screen keeps the value in memory.
        ignoreError(SettingsService::saveSettingIsolateSync(nameKey(n), DynValue("")));
        return;
    }
    // A stored value that is not text, or is empty, falls back to the name of the source.
    const DynValue stored = Settings::get(nameKey(n));
    d.name = stored.isString() && !stored.asString().empty() ? stored.asString() : sourceName;
}

// A drop-down is a child when its source is the analytic level right after that of the drop-down
// before it and the level itself is marked as such. Needs the sources of all drop-downs to be set.
void setChildFlags() {
    for (int64_t n = kDropdownCount; n >= 2; --n) {
        DropdownSearch& d = dropdowns[n];
        d.isChildOfPrevious = false;
        // Source 2 is the first analytic level and has no parent level. With sources 2 and 3 the
        // test passes and level "2" is looked up; with 1 and 3 it does not, and the store is not
        // asked.
        if (d.source <= 2 || d.source != dropdowns[n - 1].source + 1) continue;
        Result<AnalyticsStructure> level =
            AnalyticsStructureLDAO::getByEntityLevelCreateSync("A", std::to_string(d.source - 1));
        // A level that cannot be read leaves the drop-down independent.
        d.isChildOfPrevious = level.ok() && level->isChildOfPreviousLevel;
    }
}

// Loads source and name of each drop-down; the child flags are left to setChildFlags().
void initializeList(const std::vector<AnalyticsStructure>& levels) {
    const std::vector<std::string> names = searchNames(levels);
    const int64_t count = static_cast<int64_t>(names.size());
    for (int64_t n = 1; n <= kDropdownCount; ++n) {
        DropdownSearch& d = dropdowns[n];
        const DynValue stored = Settings::get(sourceKey(n));
        d.source = stored.isInt() ? stored.asInt() : -1;
        // Catches values that are missing, not integers or beyond the present levels. The first
        // drop-down falls back to the families, the second to the first analytic level, or to none
        // when there are no levels and count is 2.
        if (d.source < 0 || d.source >= count) d.source = n == 1 ? 1 : (count > 2 ? 2 : 0);
        setPropertyNameFromSource(d, n, false, names);
    }
}

}  // namespace

// Builds defaults only and does not touch the drop-down state. The two search prefixes need a
// whole number behind them, so "POS_SEARCH_NAME_x" ends in std::nullopt.
std::optional<Setting> SettingsPos::getSetting(const std::string& key) const {
    auto flag = [](bool value, const char* label) { return Setting::of(value, TS::l(label)); };
    if (key == keyDefaultCustomerId) {
        Setting s = Setting::of("", TS::l("2397^Default customer for counter sales"));
        s.tableName = "ThirdParty";
        return s;
    }
    if (key == keyPrintTicket) return flag(false, "2398^Print ticket after sale");
    if (key == keyFidelityItemId) {
        Setting s = Setting::of("", TS::l("2399^Item for loyalty card"));
        s.tableName = "Item";
        return s;
    }
    if (key == keyFidelityAcceptDiscount) return flag(true, "2400^Taking into account items sold with a discount");
    if (key == keyFidelityAcceptNoDiscountFrom) return Setting::of(DynValue(), TS::l("94^From"));
    if (key == keyFidelityAcceptNoDiscountUntil) return Setting::of(DynValue(), TS::l("95^To"));
    if (key == keyFidelityCanUseItAnytime) return flag(false, "2401^Allow to use the loyalty discount anytime");
    if (key == keyFidelityDeleteIfDocDeleted) return flag(false, "2402^Delete the sale, delete the loyalty card");
    if (key == keyFidelityDiscountMode) {
        Setting s = Setting::of(1, TS::l("2403^Which amount goes on the new loyalty card"));
        s.isInteger = true;
        s.valueLabels = Maps::loyaltyDiscountModes();
        return s;
    }
    if (key == keyFidelityCount) {
        Setting s = Setting::of(10, TS::l("2404^Number of visits"));
        s.isInteger = true;
        return s;
    }
    if (key == keyFidelityDiscount) return Setting::of(10, TS::l("2405^Discount (%)"));
    if (auto n = numberAfter(key, prefixKeySearchSource)) {
        const Maps::CodeLabels sources = getSearchSources();
        // The default source equals the drop-down's number if such a source exists: with no
        // analytic levels there are two sources, so 1 stays 1 and 2 becomes 0. The number holds
        // digits only, so it cannot be negative.
        Setting s = Setting::of(*n < static_cast<int64_t>(sources.size()) ? *n : 0,
                                TS::lArgs("2406^Field {0}", {DynValue(*n)}));
        s.isInteger = true;
        s.valueLabels = sources;
        return s;
    }
    if (auto n = numberAfter(key, prefixKeySearchName)) {
        const std::vector<std::string> names = getSearchNames();
        const std::string name = *n < static_cast<int64_t>(names.size()) ? cleanSearchName(names[*n]) : "";
        return Setting::of(name, TS::lArgs("403^Name {0}", {DynValue(*n)}), 20);
    }
    return std::nullopt;
}

std::vector<std::string> SettingsPos::getSearchNames() { return searchNames(itemLevels()); }

Maps::CodeLabels SettingsPos::getSearchSources() {
    Maps::CodeLabels sources;
    const std::vector<std::string> names = getSearchNames();
    for (size_t i = 0; i < names.size(); ++i) sources.emplace_back(std::to_string(i), names[i]);
    return sources;
}

// Cuts after the first "-", so a hyphen within the level's own name survives: "Analytics#1 -
// Semi-finished" gives "Semi-finished". Names lacking "#" or "-", such as the families, come back
// unchanged.
std::string SettingsPos::cleanSearchName(const std::string& name) {
    if (!StringTools::contains(name, "#") || !StringTools::contains(name, "-")) return name;
    return StringTools::trim(name.substr(name.find('-') + 1));
}

void SettingsPos::_checkIndex(const char* operation, int64_t index) {
    if (index < 1 || index > kDropdownCount)
        throw std::out_of_range(std::string(operation) + "(" + std::to_string(index) +
                                "): index has to be between 1 and " + std::to_string(kDropdownCount));
}

// Sources return to -1 and the next getter reads the settings again.
void SettingsPos::clearCache() {
    dropdowns = {};
    isInitialized = false;
}

// Cheap to call repeatedly, which the getters rely on. Pass true to reload after settings or
// levels have changed elsewhere.
void SettingsPos::initialize(bool reInitialize) {
    if (isInitialized && !reInitialize) return;
    const std::vector<AnalyticsStructure> levels = itemLevels();
    initializeList(levels);
    // Has to follow initializeList(), as it compares the source of a drop-down with that of the
    // one before.
    setChildFlags();
    isInitialized = true;
}

std::string SettingsPos::getSearchName(int64_t index) {
    _checkIndex("getSearchName", index);
    initialize();
    return dropdowns[index].name;
}

std::string SettingsPos::getSearchProperty(int64_t index) {
    _checkIndex("getSearchProperty", index);
    initialize();
    return dropdowns[index].propertyName;
}

int64_t SettingsPos::getSearchSource(int64_t index) {
    _checkIndex("getSearchSource", index);
    initialize();
    return dropdowns[index].source;
}

bool SettingsPos::isChildOfPreviousDropdown(int64_t index) {
    _checkIndex("isChildOfPrevious", index);
    initialize();
    return dropdowns[index].isChildOfPrevious;
}

// Choosing another source also drops the custom name, since that name described the old source.
void SettingsPos::saveSearchSource(int64_t index, int64_t source) {
    _checkIndex("saveSearchSource", index);
    // The cached source counts only once initialized; before that it is still -1.
    if (isInitialized && dropdowns[index].source == source) return;
    initialize();
    const std::vector<AnalyticsStructure> levels = itemLevels();
    DropdownSearch& d = dropdowns[index];
    d.source = source;
    setPropertyNameFromSource(d, index, true, searchNames(levels));
    // Logged by the settings service; the screen keeps the value in memory.
    ignoreError(SettingsService::saveSettingIsolateSync(sourceKey(index), DynValue(source)));
    // Changing one drop-down can alter the flag of the other: with sources 2 and 3 the second may
    // be a child, but once the first becomes 1 it no longer is.
    setChildFlags();
}

void SettingsPos::saveSearchName(int64_t index, const std::string& name) {
    // Checked too: out of range it would write past the list.
    _checkIndex("saveSearchName", index);
    if (isInitialized && dropdowns[index].name == name) return;
    initialize();
    DropdownSearch& d = dropdowns[index];
    // An empty name means going back to the source's own name, not showing a blank one.
    if (!name.empty()) {
        d.name = name;
        // Logged by the settings service; the screen keeps the value in memory.
        ignoreError(SettingsService::saveSettingIsolateSync(nameKey(index), DynValue(name)));
    } else {
        setPropertyNameFromSource(d, index, true, getSearchNames());
    }
}

// parentCode is used only if the drop-down is a child of the previous one; otherwise the whole
// level is offered. Without a source the map is empty.
Maps::CodeLabels SettingsPos::getSearchMap(int64_t index, const std::string& parentCode) {
    _checkIndex("getSearchMap", index);
    initialize();
    const DropdownSearch& d = dropdowns[index];
    if (d.source < 1) return {};
    if (d.source == 1) return LookupCodeLDAO("ARTFAMILY", false).getMap(true);
    // Source 2 is level "1", source 3 level "2".
    const std::string level = std::to_string(d.source - 1);
    if (d.source > 2 && d.isChildOfPrevious) return AnalyticsLDAO::getMap("A", level, parentCode);
    return AnalyticsLDAO::getMap("A", level);
}

// The same choice of source as getSearchMap(), returned as CodeName entries.
std::vector<CodeName> SettingsPos::getSearchList(int64_t index, const std::string& parentAnalyticsId) {
    _checkIndex("getSearchList", index);
    initialize();
    const DropdownSearch& d = dropdowns[index];
    if (d.source < 1) return {};
    if (d.source == 1) return LookupCodeLDAO("ARTFAMILY", false).getListCodeName(true);
    const std::string level = std::to_string(d.source - 1);
    return AnalyticsLDAO::getListCodeName("A", level, d.source > 2 ? parentAnalyticsId : "");
}

}  // namespace neska
