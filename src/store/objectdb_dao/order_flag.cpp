#include "store/objectdb_dao/order_flag.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/record_id.h"
#include "model/om_api/base_om.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/record_schema.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"

namespace neska {

namespace {

enum class Source { none, item, position, row };

Source sourceOf(std::string_view collection) {
    if (collection == "Item") return Source::item;
    if (collection == "Inventory" || collection == "ItemMinStock") return Source::position;
    if (collection == "DocRow") return Source::row;
    return Source::none;
}

// The stored record of that id, read in the caller's transaction; none when there is none.
std::unique_ptr<BaseConvert> storedOf(ObjectDb& db, std::string_view collection, int64_t id) {
    std::unique_ptr<BaseConvert> record;
    if (collection == "Item") record = std::make_unique<Item>();
    else if (collection == "Inventory") record = std::make_unique<Inventory>();
    else if (collection == "ItemMinStock") record = std::make_unique<ItemMinStock>();
    else record = std::make_unique<DocRow>();
    if (!db.get(collection, id, *record)) return nullptr;
    return record;
}

const std::string& itemIdOf(const BaseConvert& record, Source source) {
    switch (source) {
        case Source::item: return static_cast<const Item&>(record).itemId;
        case Source::row: return static_cast<const DocRow&>(record).itemId;
        default: break;
    }
    if (const auto* inventory = dynamic_cast<const Inventory*>(&record)) return inventory->itemId;
    return static_cast<const ItemMinStock&>(record).itemId;
}

bool isBackOrderType(const BaseConvert& row) {
    const std::string& type = static_cast<const DocRow&>(row).journalType;
    return type == "CO" || type == "SO" || type == "FO";
}

// Whether the stored row of that id is of no back-order type, its journal type read alone; false
// when that cannot be told so (no such row, a damaged one: the whole read tells).
bool storedRowIsNoBackOrder(ObjectDb& db, int64_t id) {
    static const int journalType = [] {
        for (const auto& c : companyCollections())
            if (c->name == "DocRow") return c->number("journalType");
        return -1;
    }();
    if (journalType < 0) return false;
    try {
        const FieldValue type = db.property("DocRow", id, journalType);
        const std::string* text = std::get_if<std::string>(&type);
        return text && *text != "CO" && *text != "SO" && *text != "FO";
    } catch (const ObjectDbError&) {
        return false;
    }
}

// Whether one of the named fields differs between the two records of a class.
bool changed(const BaseConvert& a, const BaseConvert& b, std::initializer_list<const char*> fields) {
    for (const char* name : fields) {
        const FieldInfo* field = a.schema().find(name);
        if (!field) field = BaseOM::baseSchema().find(name);
        if (field && field->get(a) != field->get(b)) return true;
    }
    return false;
}

// Whether any stored field differs (an update that changes nothing runs no SQLite trigger).
bool changedAtAll(const BaseConvert& a, const BaseConvert& b) {
    for (const RecordSchema* schema : {&a.schema(), &BaseOM::baseSchema()})
        for (const FieldInfo& field : schema->fields)
            if (field.get(a) != field.get(b)) return true;
    return false;
}

// Clears the flag of every item of that code that has it set (deleted ones too, as the trigger).
void clearFlags(ObjectDb& db, const std::string& itemId) {
    for (Item& item : db.find<Item>(ObjectDbQuery::walk(IndexRange::equalTo("itemId", {DynValue(itemId)})))) {
        if (item.itemId != itemId || !item.isOrderComputed) continue;
        item.isOrderComputed = false;
        db.put(item);
    }
}

// The flags that the change from old to fresh (either may be none) clears.
void clearFor(ObjectDb& db, Source source, const BaseConvert* old, const BaseConvert* fresh) {
    if (source == Source::row) {
        const bool watched = (old && isBackOrderType(*old)) || (fresh && isBackOrderType(*fresh));
        if (!watched) return;
        if (old && fresh &&
            !changed(*old, *fresh,
                     {"itemId", "journalType", "journalId", "colorId", "warehouseCode", "qty", "qtys", "dlv", "dlvs",
                      "status", "deleted"}))
            return;
    }
    if (old && fresh && !changedAtAll(*old, *fresh)) return;
    std::set<std::string> codes;
    if (old) codes.insert(itemIdOf(*old, source));
    if (fresh) codes.insert(itemIdOf(*fresh, source));
    for (const std::string& code : codes) clearFlags(db, code);
}

void check(const std::string& error) {
    if (!error.empty()) throw ObjectDbError(error);
}

}  // namespace

bool OrderFlag::watches(std::string_view collection) { return sourceOf(collection) != Source::none; }

void OrderFlag::put(ObjectDb& db, std::string_view collection, BaseConvert& record) {
    const Source source = sourceOf(collection);
    check(db.write([&]() -> std::string {
        const int64_t id = static_cast<const BaseOM&>(record).id;
        // A row of no back-order type that replaces another clears no flag: the stored row's
        // journal type alone is read to tell.
        if (source == Source::row && !isNewRecordId(id) && !isBackOrderType(record) && storedRowIsNoBackOrder(db, id)) {
            db.put(record);
            return "";
        }
        std::unique_ptr<BaseConvert> old = isNewRecordId(id) ? nullptr : storedOf(db, collection, id);
        if (source != Source::item) {
            db.put(record);
            clearFor(db, source, old.get(), &record);
            return "";
        }
        // The item's flag is its setter's: off for a new item, else as stored unless a watched
        // field changes.
        Item& item = static_cast<Item&>(record);
        const bool given = item.isOrderComputed;
        const Item* stored = static_cast<const Item*>(old.get());
        item.isOrderComputed =
            stored && stored->isOrderComputed &&
            !changed(*stored, item,
                     {"itemId", "minStockQty", "maxStockQty", "stockMethod", "sizeGridId", "colorList",
                      "supplierThirdPartyId", "familyCode", "analyticsIds", "isHidden", "deleted"});
        try {
            db.put(item);
        } catch (...) {
            item.isOrderComputed = given;
            throw;
        }
        item.isOrderComputed = given;
        return "";
    }));
}

bool OrderFlag::remove(ObjectDb& db, std::string_view collection, int64_t id) {
    const Source source = sourceOf(collection);
    bool removed = false;
    check(db.write([&]() -> std::string {
        std::unique_ptr<BaseConvert> old = source == Source::item ? nullptr : storedOf(db, collection, id);
        removed = db.remove(collection, id);
        if (old) clearFor(db, source, old.get(), nullptr);
        return "";
    }));
    return removed;
}

void OrderFlag::clear(ObjectDb& db, std::string_view collection) {
    const Source source = sourceOf(collection);
    check(db.write([&]() -> std::string {
        std::vector<std::unique_ptr<BaseConvert>> all;
        if (source != Source::item) all = db.find(collection, {});
        db.clear(collection);
        for (const auto& old : all) clearFor(db, source, old.get(), nullptr);
        return "";
    }));
}

}  // namespace neska
