/*
 * Answers the width and decimals of a record field from a fixed table whose defaults a stored
 * setting may override. The getters look an entry up, read its setting on first use and keep the
 * result in the entry; the save methods put the new value there and write it to the settings. Each
 * thread works on its own table, so a value kept by one thread reaches another only when that one
 * reads the setting itself.
 */
#include "logic/services/field_size.h"

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings_service.h"

namespace neska {

namespace {

using SizeTable = std::map<std::string, SizeValue>;

SizeTable makeTable() {
    // key, length, decimals, min length, max length, min decimals, max decimals
    const struct {
        const char* key;
        int len, dec, minLen, maxLen, minDec, maxDec;
    } rows[] = {
        {"ART_NAME", 40, 0, 30, 240, 0, 5}, {"CUSTREF", 20, 0, 1, 40, 0, 5},    {"UNIT", 8, 0, 1, 20, 0, 5},
        {"COLOR", 5, 0, 1, 10, 0, 5},       {"SIZE", 10, 0, 1, 10, 0, 5},       {"BARCODE", 20, 0, 6, 40, 0, 5},
        {"LOTSER", 15, 0, 1, 40, 0, 5},     {"CUST_NAME", 40, 0, 30, 240, 0, 5}, {"STREET", 40, 0, 30, 240, 0, 5},
        {"PAYDISC", 4, 1, 3, 6, 0, 2},      {"SUBJECT", 120, 0, 1, 120, 0, 5},  {"YOURREF", 20, 0, 1, 40, 0, 5},
        {"SUBINDEX", 8, 2, 1, 20, 0, 19},   {"ANA_NAME", 40, 0, 20, 80, 0, 5},  {"ACC_ANA#", 10, 0, 1, 10, 0, 5},
        {"ART_ANA#", 10, 0, 1, 10, 0, 5},   {"CUST_ANA#", 10, 0, 1, 10, 0, 5},  {"DOC_ANA#", 10, 0, 1, 10, 0, 5},
        {"HIST_ANA#", 10, 0, 1, 10, 0, 5},  {"LINE_ANA#", 10, 0, 1, 10, 0, 5},  {"QTY", 10, 3, 1, 20, 0, 19},
        {"QTYI", 10, 3, 1, 20, 0, 19},      {"PRICE", 12, 2, 1, 20, 0, 19},     {"DISCOUNT", 5, 2, 2, 9, 0, 6},
        {"COEF", 6, 2, 5, 9, 0, 5},         {"MARGIN", 7, 2, 2, 9, 0, 5},       {"KG", 8, 2, 8, 12, 2, 5},
    };
    SizeTable t;
    for (const auto& r : rows)
        t.emplace(r.key, SizeValue{std::nullopt, std::nullopt, r.len, r.dec, r.minLen, r.maxLen, r.minDec, r.maxDec});
    return t;
}

SizeTable& table() {
    thread_local SizeTable t = makeTable();
    return t;
}

// Gives a reference into this thread's table, so that the callers fill length and dec in place.
SizeValue& entry(const std::string& key) {
    auto it = table().find(key);
    if (it == table().end()) throw std::out_of_range("Size key " + key + " not found");
    return it->second;
}

std::string lengthKey(const std::string& key) { return "SIZE_" + key + "_LEN"; }
std::string decKey(const std::string& key) { return "SIZE_" + key + "_DEC"; }

// The store answers the default when nothing is stored; a number beyond the range of a size
// reads as the default too. None when the store cannot be read: nothing is kept then, so that
// it is asked again.
std::optional<int> readStored(const std::string& settingKey, int defaultValue) {
    const Result<DynValue> stored = SettingsService::readSettingIsolateSync(settingKey, DynValue(defaultValue));
    if (!stored.ok()) return std::nullopt;
    const DynValue& v = stored.value();
    double n = 0;
    if (v.isInt())
        n = static_cast<double>(v.asInt());
    else if (v.isDouble())
        n = std::trunc(v.asDouble());
    else
        return defaultValue;
    // The range is tested before the cast, because converting an out-of-range double to int is
    // undefined. A stored 12.7 was cut to 12 above and passes; 3000000000 gives the default.
    if (!std::isfinite(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(n);
}

// kept refers to the field inside the table entry. After a failed write it is emptied, not set
// back, so the next getter reads what the store really holds.
std::string store(const std::string& settingKey, std::optional<int>& kept, int value) {
    kept = value;
    std::string answer = SettingsService::saveSettingIsolateSync(settingKey, DynValue(value));
    if (!answer.empty()) kept.reset();
    return answer;
}

}  // namespace

std::optional<SizeValue> FieldSize::get(const std::string& key) {
    auto it = table().find(key);
    if (it == table().end()) return std::nullopt;
    return it->second;
}

int FieldSize::getLength(const std::string& key) {
    SizeValue& s = entry(key);
    // An unreadable store leaves length absent: this call answers the default, 40 for ART_NAME,
    // and the next one reads again.
    if (!s.length) s.length = readStored(lengthKey(key), s.defaultLength);
    return s.length.value_or(s.defaultLength);
}

int FieldSize::getDec(const std::string& key) {
    SizeValue& s = entry(key);
    if (!s.dec) s.dec = readStored(decKey(key), s.defaultDec);
    return s.dec.value_or(s.defaultDec);
}

// The entry is looked up before store runs, so an unknown key throws with nothing written.
std::string FieldSize::saveLengthSync(const std::string& key, int length) {
    return store(lengthKey(key), entry(key).length, length);
}

std::string FieldSize::saveDecSync(const std::string& key, int dec) {
    return store(decKey(key), entry(key).dec, dec);
}

bool FieldSize::isInSize(const std::string& key) { return table().count(key) > 0; }

void FieldSize::clearCache() {
    LogService::info("Clearing size cache");
    for (auto& [key, s] : table()) {
        s.length.reset();
        s.dec.reset();
    }
}

}  // namespace neska
