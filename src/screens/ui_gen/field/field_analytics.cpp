/*
 * Builds one drop-down per analytic level of an entity, refills a level when the code above it
 * changes, and reads the chosen codes back. The controls share no object: they find each other
 * through the names fieldNameOf gives, so building, refreshing and reading must all use the same
 * prefix. controls() attaches validateAnalytic to each drop-down, and that calls refreshNextLevel
 * for the level below. Levels count from 0 in names and loops but from 1 in the store reads, hence
 * the + 1 and + 2 in the code. A failed read is logged and shown as an "ERROR" item when building,
 * and returned as text when refreshing.
 */
#include "screens/ui_gen/field/field_analytics.h"

#include <stdexcept>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/list_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"

namespace neska {

namespace {

constexpr int kDropdownsPerWideRow = 2;

// An entity without a key gives nullptr, which levelCount turns into 0 levels, so controls() adds
// nothing for it.
const char* countKeyOf(const std::string& entity) {
    if (entity == "A") return "ART_ANA";
    if (entity == "C") return "CUST_ANA";
    if (entity == "D") return "DOC_ANA";
    if (entity == "L") return "LINE_ANA";
    return nullptr;
}

// The codes a level offers: every code of the level, or those under parentCode for a child level.
// A failed read gives the one ("ERROR", why) entry of the analytic codes and its reason.
struct LevelItems {
    Field::Items items;
    std::string error;
};

// level is the store's number, from 1. A failure is reported twice on purpose: as an item, which
// controls() shows in the drop-down, and as error, which refreshNextLevel returns.
LevelItems levelItems(const std::string& entity, int level, const std::string& parentCode) {
    LevelItems out;
    Maps::CodeLabels codes = AnalyticsLDAO::getMap(entity, std::to_string(level), parentCode);
    // A list that was read starts with the empty code; a failure is its one error pair.
    if (codes.size() == 1 && codes.front().first == "ERROR") {
        out.error = "analytics " + entity + " level " + std::to_string(level) + " : " + codes.front().second;
        LogService::error(out.error);
    }
    // Moves the labels out, so the error text above has to be built before this loop.
    for (auto& [code, label] : codes) out.items.emplace(std::move(code), std::move(label));
    return out;
}

// Takes its arguments by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive what it refers to if the task is resumed later.
Task<std::string> validateAnalytic(std::string entity, int level, std::int64_t levelCount, std::string prefix,
                                   GenControls controls) {
    co_return FieldAnalytics::refreshNextLevel(controls, entity, level, levelCount, prefix);
}

// The level's code when it is text; anything else reads as no code.
std::string codeOf(const GenValue& value) { return value.is<std::string>() ? value.get<std::string>() : std::string(); }

}  // namespace

std::int64_t FieldAnalytics::levelCount(const std::string& entity) {
    const char* key = countKeyOf(entity);
    if (!key) return 0;
    try {
        // An out_of_range is logged and becomes 0 levels; any other exception goes on to the
        // caller.
        return Count::get(key);
    } catch (const std::out_of_range& e) {
        LogService::error(std::string("FieldAnalytics::levelCount(") + entity + ") : " + e.what());
    }
    return 0;
}

// The bracket is left open: level 2 without a prefix gives "@analyticsIds[2". FieldDictionary cuts
// names at "[" and parses what follows as the index, so the two must agree.
std::string FieldAnalytics::fieldNameOf(int index, const std::string& prefix, const std::string& fieldName) {
    return prefix + "@" + fieldName + "[" + std::to_string(index);
}

void FieldAnalytics::controls(GenControls& controls, const std::string& entity, std::vector<std::string> codes,
                              ControlsArgs args) {
    const std::int64_t n = levelCount(entity);
    if (n <= 0) return;
    // Brings codes to exactly n entries, which makes codes[k] and codes[k - 1] valid in the loop
    // whatever the record held.
    codes = ListTools<std::string>::resize(codes, n, std::string());
    const int perRow = isNarrowScreen() ? args.maxCountByRowNarrow : kDropdownsPerWideRow;
    const bool useRows = !args.inStick && n > 1 && perRow > 1;

    bool rowOpen = false;
    int inRow = 0;
    for (int k = 0; k < n; ++k) {
        if (useRows && !rowOpen) {
            Field::beginRow(controls);
            rowOpen = true;
            inRow = 0;
        }
        const std::string level = std::to_string(k + 1);
        std::string label = TS::l("1366^Analytics") + " " + level;
        Field::Items items;
        Result<AnalyticsStructure> structure = AnalyticsStructureLDAO::getByEntityLevelCreateSync(entity, level);
        if (!structure.ok()) {
            const std::string why = "analytics " + entity + " level " + level + " : " + structure.error();
            LogService::error(why);
            items = {{"ERROR", why}};
        } else {
            const AnalyticsStructure& s = structure.value();
            if (!s.names.empty() && !s.names.front().empty()) label = s.names.front();
            // Level 1 has no previous level, whatever it says.
            const bool isChild = k > 0 && s.isChildOfPreviousLevel;
            // The parent is the record's code one level up. With codes {"X", "Y"}, the second
            // drop-down offers the codes under "X" if it is a child level, and otherwise every
            // code of level 2.
            items = levelItems(entity, k + 1, isChild ? codes[static_cast<size_t>(k - 1)] : std::string()).items;
        }
        // The record's code stays in the field even when it is not offered, so that a save
        // never drops it unseen.
        auto c = Field::dropdownCodeControl(codes[static_cast<size_t>(k)], fieldNameOf(k, args.prefix),
                                            std::move(items), std::move(label));
        // Captures copies, since the callback stays with the control after this call and its args
        // have ended. The PageRef is not needed: the refresh works on the list of controls it is
        // handed.
        c->validate = [entity, k, n, prefix = args.prefix](GenControls list, PageRef) {
            return validateAnalytic(entity, k, n, prefix, std::move(list));
        };
        controls.push_back(std::move(c));
        // Closes the row when it is full or when the levels run out, so no row stays open. With n
        // = 3 and perRow = 2 the rows hold levels 0 and 1, then level 2 alone.
        if (rowOpen && (++inRow >= perRow || k == n - 1)) {
            Field::finishRow(controls);
            rowOpen = false;
        }
    }
}

std::string FieldAnalytics::refreshNextLevel(const GenControls& controls, const std::string& entity, int level,
                                             std::int64_t levelCount, const std::string& prefix) {
    // The last level has nothing below it. With levelCount 3, level 1 refreshes level 2, whose
    // store number is 1 + 2 = 3, while level 2 returns here.
    if (level >= levelCount - 1) return {};
    const GenControlPtr current = Field::getControl(controls, fieldNameOf(level, prefix));
    if (!current) return {};
    const std::string nextLevel = std::to_string(level + 2);
    Result<bool> isChild = AnalyticsStructureLDAO::isChildOfPrevious(entity, nextLevel);
    if (!isChild.ok()) {
        const std::string why = "analytics " + entity + " level " + nextLevel + " : " + isChild.error();
        LogService::error(why);
        return why;
    }
    if (!isChild.value()) return {};
    const GenControlPtr next = Field::getControl(controls, fieldNameOf(level + 1, prefix));
    if (!next) return {};

    LevelItems fresh = levelItems(entity, level + 2, codeOf(current->value));
    // Returns before next is touched, so a failed read leaves the next level's items and code in
    // place.
    if (!fresh.error.empty()) return fresh.error;
    auto dropWhenGone = [&fresh](GenValue& value) {
        const std::string code = codeOf(value);
        if (!code.empty() && fresh.items.count(code) == 0) value = std::string();
    };
    // Both values are checked against the fresh items, so neither keeps a code the new parent does
    // not offer. This must come before the items are moved into the control below.
    dropWhenGone(next->value);
    dropWhenGone(next->initialValue);
    next->dropdownItems = std::move(fresh.items);
    return {};
}

std::string FieldAnalytics::get(const GenControls& controls, const GetArgs& args) {
    if (args.index) return Field::dropdownGet(controls, fieldNameOf(*args.index, args.prefix, args.fieldName));
    std::vector<std::string> codes;
    for (int i = 0; i < kMaxLevels; ++i) {
        const std::string name = fieldNameOf(i, args.prefix, args.fieldName);
        // Stops at the first gap, so a code's position in the result is also its level.
        if (!Field::getControl(controls, name)) break;
        codes.push_back(Field::dropdownGet(controls, name));
    }
    return StringTools::join(codes, "/");
}

std::vector<std::string> FieldAnalytics::getList(const GenControls& controls) {
    std::vector<std::string> codes;
    for (int i = 0; i < kMaxLevels; ++i) {
        const std::string name = fieldNameOf(i);
        if (!Field::getControl(controls, name)) break;
        codes.push_back(Field::dropdownGet(controls, name));
    }
    return codes;
}

}  // namespace neska
