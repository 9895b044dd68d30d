#include "logic/services/count.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"

namespace neska {

namespace {

// Twenty short keys: found by a walk, which costs less than a search of a map of texts, and
// every read of a record with lists asks a few of them.
struct CountEntry {
    std::string key;
    CountValue value;
};
using CountTable = std::vector<CountEntry>;
// The analytic languages' count is worked out from two others (getCountAnaLang).
constexpr int kAnaLangSlot = 0;

CountTable makeTable() {
    // key, default, min, max; the analytic languages first (kAnaLangSlot)
    const struct {
        const char* key;
        int64_t def, min, max;
    } rows[] = {
        {"ANA_LANG", 2, 1, 9}, {"DOC_ANA", 0, 0, 9},   {"LINE_ANA", 0, 0, 9},   {"VAT", 3, 3, 9},
        {"ART_ANA", 0, 0, 9},  {"ART_LANG", 2, 1, 9},  {"SIZE", 0, 0, 20},      {"ART_TARIF", 0, 0, 9},
        {"JNL_LANG", 2, 1, 9}, {"LAYOUT", 3, 1, 9},    {"CODE_LOG", 5, 5, 9},   {"CODE_NUM", 5, 5, 9},
        {"CODE_ALPHA", 6, 6, 9}, {"CUST_ANA", 0, 0, 9}, {"USER_LANG", 2, 1, 9}, {"TAX", 0, 0, 5},
        {"HIST_ANA", 0, 0, 9}, {"DISCOUNT", 0, 0, 9},  {"CRIT_DISC", 0, 0, 9},  {"ACC_ANA", 0, 0, 9},
    };
    CountTable t;
    t.reserve(std::size(rows));
    for (const auto& r : rows) t.push_back({r.key, CountValue{std::nullopt, r.def, r.min, r.max}});
    return t;
}

CountTable& table() {
    thread_local CountTable t = makeTable();
    return t;
}

CountValue* find(const std::string& key) {
    for (CountEntry& e : table())
        if (e.key == key) return &e.value;
    return nullptr;
}

CountValue& entry(const std::string& key) {
    if (CountValue* c = find(key)) return *c;
    throw std::out_of_range("Count key '" + key + "' not found");
}

std::string settingKey(const std::string& key) {
    return key == "CRIT_DISC" ? "DISCOUNT_FIELD_COUNT" : "COUNT_" + key;
}

// The count to keep for the entry: what is stored, or the default when nothing is, so that the
// lists of every record read do not ask the store again until the cache is dropped (login,
// logout, a change of the folder's settings). A count that cannot be read stays absent (logged
// by the store): asked again next time.
std::optional<int64_t> readStored(const std::string& key, int64_t defaultValue) {
    Result<std::optional<int64_t>> stored = SessionService::isSqlite()
                                                ? BaseSDAOCore::getSettingsCount(settingKey(key))
                                                : LookupCodeIDAO::getSettingsCount(settingKey(key));
    if (!stored.ok()) return std::nullopt;
    return stored.value() ? stored.value() : std::optional<int64_t>(defaultValue);
}

// get's answer for the entry.
int64_t countOf(CountEntry& e) {
    CountValue& c = e.value;
    if (!c.value) c.value = readStored(e.key, c.defaultValue);
    if (!c.value) return c.defaultValue;
    // A stored count is kept to the bounds, and the table holds the count in use.
    if (*c.value < c.min) c.value = c.min;
    if (*c.value > c.max) c.value = c.max;
    return *c.value;
}

}  // namespace

int64_t Count::get(const std::string& key) {
    const int slot = slotOf(key);
    if (slot < 0) throw std::out_of_range("Count key '" + key + "' not found");
    return getAt(slot);
}

int Count::slotOf(const std::string& key) {
    const CountTable& t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].key == key) return static_cast<int>(i);
    return -1;
}

int64_t Count::getAt(int slot) {
    if (slot == kAnaLangSlot) return getCountAnaLang();
    return countOf(table().at(static_cast<size_t>(slot)));
}

Count::AnaLang Count::useItemLangForAnaLang() {
    AnaLang a;
    a.itemLanguageCount = get("ART_LANG");
    a.userLanguageCount = get("USER_LANG");
    // Only a folder feeding an online shop with more item languages than user languages names
    // analytics in the item languages.
    a.useItemLanguages = a.userLanguageCount < a.itemLanguageCount && (Use::get("ECOM") || Use::get("PRESTASHOP"));
    return a;
}

bool Count::useItemLangForAnaLangBool() { return useItemLangForAnaLang().useItemLanguages; }

int64_t Count::getCountAnaLang() {
    AnaLang a = useItemLangForAnaLang();
    return a.useItemLanguages ? a.itemLanguageCount : a.userLanguageCount;
}

CountValue Count::getCountValue(const std::string& key) { return entry(key); }

std::string Count::saveSync(const std::string& key, int64_t count) {
    if (!isInCount(key)) throw std::out_of_range("Count key " + key + " not found");
    entry(key).value = count;
    std::string answer = SettingsService::saveSettingIsolateSync(settingKey(key), DynValue(count));
    if (!answer.empty()) entry(key).value.reset();
    return answer;
}

bool Count::isInCount(const std::string& key) { return find(key) != nullptr; }

void Count::clearCache() {
    for (CountEntry& e : table()) e.value.value.reset();
}

}  // namespace neska
