/*
 * Builds the field maps of the tables, keeps them in a cache per thread and runs record operations
 * over them. A table calls attachFields, which builds its map or takes the cached one, and
 * initFields then completes it with the folder's field sizes once the database is ready. Until
 * that succeeds, each further attachFields tries again. Tables share ownership of their map, so
 * clearing the cache does not take it away from a table already attached. Resizing and comparing
 * records go through the accessors that DicFieldMap::add has bound.
 */
#include "model/dictionary/dic_table.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/base_om.h"

namespace neska {

// The switch has no default; a value outside the listed ones ends in the "?" text.
std::string toString(TableGroup group) {
    switch (group) {
        case TableGroup::admin: return "TableGroup.admin";
        case TableGroup::code: return "TableGroup.code";
        case TableGroup::common: return "TableGroup.common";
        case TableGroup::crm: return "TableGroup.crm";
        case TableGroup::dictionary: return "TableGroup.dictionary";
        case TableGroup::document: return "TableGroup.document";
        case TableGroup::item: return "TableGroup.item";
        case TableGroup::local: return "TableGroup.local";
        case TableGroup::pos: return "TableGroup.pos";
        case TableGroup::settings: return "TableGroup.settings";
        case TableGroup::stock: return "TableGroup.stock";
        case TableGroup::thirdParty: return "TableGroup.thirdParty";
    }
    return "TableGroup.?";
}

// --- Field map ---

DicFieldMap::DicFieldMap(std::string tableName, const RecordSchema& schema)
    : tableName_(std::move(tableName)), schema_(&schema) {}

namespace {

// The server key of a field is its record property's, in a table that the server has; a
// computed field and a field of no property have none of their own to take.
void takeServerKey(DicField& field, const std::string& tableName, const RecordSchema& schema) {
    if (field.isComputed()) return;
    const FieldInfo* info = schema.find(field.name);
    if (!info && schema.hasBaseFields) info = BaseOM::baseSchema().find(field.name);
    // Not refused here: bindStandardAccessors, called next, decides whether a field without a
    // property is acceptable.
    if (!info) return;
    // In a table without a server name the key is empty, so its fields count as not sent and a
    // definition that gives an apiName is refused below.
    const std::string key = schema.serverTable.empty() ? std::string() : info->jsonKey;
    if (field.apiName.empty()) {
        field.apiName = key;
        return;
    }
    if (field.apiName != key)
        throw std::logic_error(tableName + "." + field.name + ": server key \"" + field.apiName +
                               "\" is not the record's \"" + key + "\"");
}

}  // namespace

// Everything that can refuse the definition runs before the index and the list are touched, so a
// bad field leaves the map unchanged.
void DicFieldMap::add(DicField field) {
    if (index_.count(field.name)) throw std::logic_error(tableName_ + "." + field.name + ": defined twice");
    takeServerKey(field, tableName_, *schema_);
    bindStandardAccessors(field, tableName_, *schema_);
    // The size before the push is the position the field is about to take: the third field gets 2.
    // The name must be read before the field is moved away.
    index_.emplace(field.name, fields_.size());
    fields_.push_back(std::move(field));
}

// The pointer leads into the map's own storage, so it must not be kept longer than the map.
const DicField* DicFieldMap::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &fields_[it->second];
}

DicField* DicFieldMap::find(std::string_view name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &fields_[it->second];
}

// --- The per-thread field maps ---

namespace {

// The ready flag is stored beside the map, so a map shared by several table objects is completed
// once and not once per object.
struct CacheEntry {
    std::shared_ptr<DicFieldMap> fields;
    bool fieldsReady = false;
};

// One cache per thread needs no lock, but clearing it reaches only the calling thread.
std::map<std::string, CacheEntry>& fieldCache() {
    thread_local std::map<std::string, CacheEntry> cache;
    return cache;
}

}  // namespace

// Keeps a pointer to the schema, which must therefore outlive the table.
DicTable::DicTable(const RecordSchema& schema, std::string singularKey_, std::string pluralKey_,
                   std::string displayName_, TableGroup group)
    : name(schema.className),
      apiName(schema.serverTable),
      singularKey(std::move(singularKey_)),
      pluralKey(std::move(pluralKey_)),
      displayName(std::move(displayName_)),
      tableGroup(group),
      schema_(&schema) {}

// Without a schema attachFields throws, and recordSchema falls back on the schema of the field
// map.
DicTable::DicTable(std::string name_, std::string apiName_, std::string singularKey_, std::string pluralKey_,
                   std::string displayName_, TableGroup group)
    : name(std::move(name_)),
      apiName(std::move(apiName_)),
      singularKey(std::move(singularKey_)),
      pluralKey(std::move(pluralKey_)),
      displayName(std::move(displayName_)),
      tableGroup(group) {}

// Before attachFields the table answers with one shared empty map, so loops over the fields simply
// do nothing.
const DicFieldMap& DicTable::fields() const {
    if (fields_) return *fields_;
    static const DicFieldMap none("", BaseOM::baseSchema());
    return none;
}

const RecordSchema& DicTable::recordSchema() const { return schema_ ? *schema_ : fields().schema(); }

void DicTable::attachFields(BuildFields build) {
    if (!schema_) throw std::logic_error("Table " + name + " has no record schema to build its fields over");
    CacheEntry& entry = fieldCache()[name];
    if (!entry.fields) {
        // The new map enters the cache only after build has returned. If build throws, the entry
        // stays without a map and the next call builds again.
        auto fresh = std::make_shared<DicFieldMap>(name, *schema_);
        build(*fresh);
        entry.fields = std::move(fresh);
        entry.fieldsReady = false;
    }
    // Set before initFields, so the table has its fields even when that step fails.
    fields_ = entry.fields;
    try {
        // An exception leaves the flag as it was, so a map that was not ready is tried again at
        // the next attachFields.
        entry.fieldsReady = initFields(*entry.fields, entry.fieldsReady);
    } catch (const std::exception& e) {
        LogService::error("initFields " + name + ": " + e.what());
    }
}

// Comparing the map pointers matters after a clear: another table object may have cached a new
// map, whose flag says nothing about the old one still held here.
bool DicTable::fieldsReady() const {
    auto& cache = fieldCache();
    auto it = cache.find(name);
    return it != cache.end() && it->second.fields == fields_ && it->second.fieldsReady;
}

namespace {
thread_local uint64_t fieldCacheDrops = 0;
}  // namespace

void DicTable::clearFieldCaches() {
    // Tables already attached keep their old map until they call attachFields again.
    fieldCache().clear();
    ++fieldCacheDrops;
}

void DicTable::clearFieldCache(const std::string& tableName) {
    fieldCache().erase(tableName);
    // The count goes up even when the name was not cached.
    ++fieldCacheDrops;
}

// The counter is per thread like the cache, so compare two readings only when both come from the
// same thread.
uint64_t DicTable::fieldCacheGeneration() { return fieldCacheDrops; }

bool DicTable::initFields(DicFieldMap& fields, bool alreadyDone) const {
    if (alreadyDone) return true;
    // False keeps the map marked as unfinished, and the lengths written in the dictionary apply
    // for the time being.
    if (!SessionService::isDbReady()) return false;
    for (DicField& f : fields) {
        if (f.legacyFieldName.empty()) continue;
        // Replaces the dictionary's length, and this is the limit that the check before upload
        // then applies.
        f.length = FolderHooks::fieldLength(f.legacyFieldName);
        if (f.type == "N") f.decimals = FolderHooks::fieldDecimals(f.legacyFieldName);
    }
    // Must follow the loop, because adding fields while iterating over them would invalidate the
    // iterators.
    appendComputedFields(fields);
    return true;
}

void DicTable::appendComputedFields(DicFieldMap&) const {}

// --- Operations on records ---

std::string DicTable::resize(BaseConvert& record, const CountMap& counts) const {
    // Stops at the first failure; lists resized before it keep their new length.
    for (const DicField& f : fields()) {
        if (f.repeatCountKey == "0" || !f.resize) continue;
        if (std::string e = f.resize(record, counts); !e.empty()) return e;
    }
    return "";
}

// Two absent times are the same, but an absent and a present one differ. 10:15:30.2 equals
// 10:15:30.9, while 10:15:30.9 and 10:15:31.0 differ.
bool DicTable::sameTime(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    // To the second: the fraction is lost on the way through the server.
    return a->year() == b->year() && a->month() == b->month() && a->day() == b->day() && a->hour() == b->hour() &&
           a->minute() == b->minute() && a->second() == b->second();
}

bool DicTable::isSame(const BaseConvert& first, const BaseConvert& second) const {
    // Tested first because the standard get throws on a record of another table, while here a
    // mismatch is logged and answered with false.
    if (first.schema().className != name || second.schema().className != name) {
        LogService::error("isSame " + name + ": records of " + first.schema().className + " and " +
                          second.schema().className);
        return false;
    }
    for (const DicField& f : fields()) {
        if (f.isComputed()) continue;
        if (!f.isList()) {
            if (f.get(first, std::nullopt) != f.get(second, std::nullopt)) return false;
            continue;
        }
        const int64_t m = f.count(first);
        const int64_t n = f.count(second);
        // Lists of different length can still be the same: {5, 7} equals {5, 7, 0, 0}, as the
        // surplus is empty, but not {5, 7, 0, 3}.
        const int64_t common = std::min(m, n);
        for (int64_t i = 0; i < common; ++i)
            if (f.get(first, i) != f.get(second, i)) return false;
        const BaseConvert& longer = m > n ? first : second;
        for (int64_t i = common; i < std::max(m, n); ++i)
            if (!DicField::isEmptyValue(f.get(longer, i))) return false;
    }
    // Records without the common fields (the local run and process records) compare by their fields alone.
    const auto* a = first.asStored();
    const auto* b = second.asStored();
    // If only one record has the common fields the two differ; if neither has, the comparison
    // above has settled it.
    if (!a || !b) return !a && !b;
    return a->externalIntId == b->externalIntId && a->sysUId == b->sysUId && a->deleted == b->deleted &&
           a->options == b->options && a->customs == b->customs && a->isToSynchronize == b->isToSynchronize &&
           sameTime(a->sysCreationDateTime, b->sysCreationDateTime) &&
           sameTime(a->sysModificationDateTime, b->sysModificationDateTime) &&
           a->sysCreationUserId == b->sysCreationUserId && a->sysModificationUserId == b->sysModificationUserId;
}

// Returns the message for the user and logs it. A given label wins over the field's own caption,
// and an unknown field name gives a different text, logged as an error.
std::string DicTable::required(const std::string& fieldName, const std::optional<std::string>& label) const {
    const DicField* f = field(fieldName);
    if (!f) {
        std::string text = TS::lArgs("2303^Field {0} not found in the table {1}", {fieldName, name});
        LogService::error(text);
        return text;
    }
    std::string text = TS::lArgs("2304^The field '{0}' is required", {label ? *label : f->label});
    LogService::info(text);
    return text;
}

const DicField* DicTable::getDicFieldByApiName(std::string_view apiName_) const {
    // A field that the server does not have is never found by a server name.
    if (apiName_.empty()) return nullptr;
    // Only the wanted name is lowered, so the search finds keys that are stored in lower case.
    const std::string wanted = StringTools::toLower(apiName_);
    for (const DicField& f : fields())
        if (f.apiName == wanted) return &f;
    return nullptr;
}

// The first underscore parts the article from the noun: "an_order_line" gives "an order_line", or
// "order_line" without the article. A key with no underscore is returned whole.
std::string DicTable::getSingular(bool withoutArticle) const {
    const size_t u = singularKey.find('_');
    if (u == std::string::npos) return singularKey;
    if (withoutArticle) return singularKey.substr(u + 1);
    return singularKey.substr(0, u) + " " + singularKey.substr(u + 1);
}

std::string DicTable::getPlural() const {
    const size_t u = pluralKey.find('_');
    return u == std::string::npos ? pluralKey : pluralKey.substr(u + 1);
}

// --- Language ---

std::string DicTable::uiLanguage() { return SessionService::language(); }

// Any language other than "F" and "N" gets the English text.
std::string DicTable::pick(std::string_view english, std::string_view french, std::string_view dutch) {
    const std::string& lang = SessionService::language();
    if (lang == "F") return std::string(french);
    if (lang == "N") return std::string(dutch);
    return std::string(english);
}

}  // namespace neska
