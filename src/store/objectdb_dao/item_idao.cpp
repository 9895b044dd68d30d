#include "store/objectdb_dao/item_idao.h"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/base_om.h"

namespace neska {

template class BaseIDAO<Item>;

namespace {

// How many items, in code order from the cursor, a search looks through before it reads the
// searched properties of every item instead.
constexpr int64_t kWalk = 500;
// The most items whose search text holds the text that are read whole one by one; with more,
// the searched properties of every item are read instead.
constexpr size_t kReadCandidates = 2000;
constexpr const char* kRefusedPartial = "A record of Item read for a list only cannot be saved";

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string foldedAscii(std::string text) {
    for (char& c : text) c = foldAscii(c);
    return text;
}

// Whether the text holds the needle (already folded), only the ASCII letters ignoring case.
bool holdsFolded(const std::string& text, const std::string& needle) {
    if (needle.size() > text.size()) return false;
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                       [](char a, char b) { return foldAscii(a) == b; }) != text.end();
}

// The conditions of the item list over one item.
struct ItemListMatch {
    // A search property other than the analytic codes and the code it must equal.
    std::vector<std::pair<const FieldInfo*, std::string>> equal;
    // Codes each of which must be a whole element of the analytic codes.
    std::vector<std::string> analytics;
    std::string needle;  // folded; empty: no text
    std::optional<ItemListCursor> after;

    bool afterCursor(const Item& item) const {
        if (!after) return true;
        return std::tie(item.itemId, item.id) > std::tie(after->itemId, after->id);
    }
    bool matches(const Item& item) const {
        if (item.deleted || item.isHidden) return false;
        for (const auto& [field, code] : equal)
            if (!equals(field->get(item), code)) return false;
        for (const std::string& code : analytics)
            if (std::find(item.analyticsIds.begin(), item.analyticsIds.end(), code) == item.analyticsIds.end())
                return false;
        if (needle.empty()) return true;
        if (holdsFolded(item.itemId, needle) || holdsFolded(item.familyCode, needle)) return true;
        for (const std::string& name : item.names)
            if (holdsFolded(name, needle)) return true;
        for (const std::string& code : item.analyticsIds)
            if (holdsFolded(code, needle)) return true;
        return false;
    }
    // A stored value equal to the search code: a text as it is, a number by its text form, a
    // list by one of its elements.
    static bool equals(const FieldValue& value, const std::string& code) {
        if (const auto* text = std::get_if<std::string>(&value)) return *text == code;
        if (const auto* n = std::get_if<int64_t>(&value)) return FilterGrammar::textForm(DynValue(*n)) == code;
        if (const auto* b = std::get_if<bool>(&value)) return code == (*b ? "1" : "0");
        if (const auto* list = std::get_if<std::vector<std::string>>(&value))
            return std::find(list->begin(), list->end(), code) != list->end();
        return false;
    }
};

const FieldInfo* itemField(const std::string& name) {
    if (const FieldInfo* f = Item::recordSchema().find(name)) return f;
    return BaseOM::baseSchema().find(name);
}

// The items as a list with columns leaves them: the columns, the code and the local id read,
// every other field as a new item holds it; marked so that they cannot be stored again.
void keepColumns(std::vector<Item>& items, const std::vector<std::string>& columns) {
    if (columns.empty()) return;
    std::set<std::string, std::less<>> kept(columns.begin(), columns.end());
    kept.insert("id");
    kept.insert("itemId");
    const Item fresh;
    for (Item& item : items) {
        for (const RecordSchema* schema : {&Item::recordSchema(), &BaseOM::baseSchema()})
            for (const FieldInfo& f : schema->fields)
                if (!kept.count(f.property)) f.set(item, f.get(fresh));
        item.isPartial = true;
    }
}

}  // namespace

ItemIDAO::ItemIDAO() : BaseIDAO(std::make_shared<DicItem>()) {}

std::string ItemIDAO::justSaveSync(Item& item, bool updateObjectId) const {
    if (item.isPartial) return kRefusedPartial;
    return BaseIDAO::justSaveSync(item, updateObjectId);
}

std::string ItemIDAO::justSaveAllSync(std::vector<Item>& items) const {
    for (const Item& item : items)
        if (item.isPartial) return kRefusedPartial;
    return BaseIDAO::justSaveAllSync(items);
}

Result<std::vector<Item>> ItemIDAO::getListSync(const ItemListQuery& query) const {
    ItemListMatch match;
    match.after = query.after;
    match.needle = foldedAscii(query.search);
    // What the pass over every item reads.
    std::vector<std::string> scanned{"itemId", "deleted", "isHidden", "names", "analyticsIds", "familyCode"};
    for (const auto& [property, code] :
         {std::pair{&query.searchProperty1, &query.searchCode1}, std::pair{&query.searchProperty2, &query.searchCode2}}) {
        if (code->empty() || property->empty()) continue;
        const FieldInfo* field = itemField(*property);
        if (!field) return failure(FilterGrammar::unknownField(*property, collection()));
        if (*property == "analyticsIds") {
            match.analytics.push_back(*code);
        } else {
            match.equal.emplace_back(field, *code);
            if (std::find(scanned.begin(), scanned.end(), *property) == scanned.end()) scanned.push_back(*property);
        }
    }
    for (const std::string& c : query.columns)
        if (!itemField(c)) return failure("Field " + c + " not found in " + collection());

    const bool all = query.count <= 0;
    const int64_t offset = all ? 0 : std::max<int64_t>(0, query.offset);
    const int64_t wanted = all ? 0 : offset + query.count;

    // The code index from the cursor on (ties of a code by local id), in chunks that grow from
    // the page's size, until the page is full, the index ends or kWalk items were looked at.
    std::vector<Item> page;
    int64_t skipped = 0;
    int64_t looked = 0;
    int64_t chunk = wanted + 10;
    bool walkedToTheEnd = false;
    ItemListMatch walkMatch = match;
    for (;;) {
        IndexRange range = IndexRange::equalTo("itemId");
        if (walkMatch.after) range.lower(DynValue(walkMatch.after->itemId), true);
        ObjectDbQuery walk = ObjectDbQuery::walk(range);
        walk.limit = all ? 0 : chunk;
        Result<std::vector<Item>> items = typed(findRecords("getListSync", walk));
        if (!items.ok()) return items;
        looked += static_cast<int64_t>(items->size());
        walkedToTheEnd = all || static_cast<int64_t>(items->size()) < walk.limit;
        std::optional<ItemListCursor> last = walkMatch.after;
        for (Item& item : items.value()) {
            if (!walkMatch.afterCursor(item)) continue;
            last = ItemListCursor{item.itemId, item.id};
            if (!match.matches(item) || (!all && static_cast<int64_t>(page.size()) == query.count)) continue;
            if (skipped < offset) {
                ++skipped;
                continue;
            }
            page.push_back(std::move(item));
        }
        if (walkedToTheEnd || static_cast<int64_t>(page.size()) == query.count || looked >= kWalk) break;
        walkMatch.after = last;
        chunk *= 2;
    }
    bool selected = false;
    if (!walkedToTheEnd && static_cast<int64_t>(page.size()) < query.count && !match.needle.empty()) {
        // The first items did not fill the page of a text: the items whose search text (their
        // code, names, analytic codes and family, kept folded beside the indexes) holds it, read
        // whole and tested, unless they are too many.
        Result<std::vector<int64_t>> candidates = attempt<std::vector<int64_t>>(
            "getListSync", [&] { return db().searchTextCandidates(collection(), match.needle); });
        if (!candidates.ok()) return failure(candidates.error());
        if (candidates->size() <= kReadCandidates) {
            std::vector<Item> found;
            for (int64_t id : candidates.value()) {
                Result<std::optional<Item>> one = getSync(id);
                if (!one.ok()) return failure(one.error());
                if (one.value() && match.afterCursor(*one.value()) && match.matches(*one.value()))
                    found.push_back(std::move(*one.value()));
            }
            const size_t end = std::min(found.size(), static_cast<size_t>(wanted));
            std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(end), found.end(),
                              [](const Item& a, const Item& b) { return std::tie(a.itemId, a.id) < std::tie(b.itemId, b.id); });
            page.clear();
            for (size_t i = static_cast<size_t>(offset); i < end; ++i) page.push_back(std::move(found[i]));
            selected = true;
        }
    }
    if (!selected && !walkedToTheEnd && static_cast<int64_t>(page.size()) < query.count) {
        // The first items did not fill the page: the searched properties of every item, then
        // the page's items read whole.
        std::vector<std::pair<std::string, int64_t>> keys;
        Result<bool> scannedAll = attempt<bool>("getListSync", [&] {
            Item probe;
            db().scanPropertiesToSelect(collection(), scanned, probe, [&](BaseConvert& record) {
                const Item& item = static_cast<const Item&>(record);
                if (match.afterCursor(item) && match.matches(item)) keys.emplace_back(item.itemId, item.id);
                return true;
            });
            return true;
        });
        if (!scannedAll.ok()) return failure(scannedAll.error());
        const size_t end = std::min(keys.size(), static_cast<size_t>(wanted));
        std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(end), keys.end());
        page.clear();
        for (size_t i = static_cast<size_t>(offset); i < end; ++i) {
            Result<std::optional<Item>> one = getSync(keys[i].second);
            if (!one.ok()) return failure(one.error());
            // An item changed in between is left out as SQLite would leave it.
            if (one.value() && match.matches(*one.value())) page.push_back(std::move(*one.value()));
        }
    }
    keepColumns(page, query.columns);
    return page;
}

Result<std::vector<int64_t>> ItemIDAO::getListIdWithStockMinSync(const std::vector<int64_t>& stockMethods) const {
    std::vector<ObjectDbFilter> conditions{
        ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
        ObjectDbFilter::where({"isHidden", ObjectDbOp::equal, DynValue(false), true}),
        ObjectDbFilter::orGroup({ObjectDbFilter::where({"minStockQty", ObjectDbOp::greater, DynValue(0.0), true}),
                                 ObjectDbFilter::where({"maxStockQty", ObjectDbOp::greater, DynValue(0.0), true})})};
    if (!stockMethods.empty()) {
        std::vector<ObjectDbFilter> anyOf;
        for (int64_t m : stockMethods)
            anyOf.push_back(ObjectDbFilter::where({"stockMethod", ObjectDbOp::equal, DynValue(m), true}));
        conditions.push_back(ObjectDbFilter::orGroup(std::move(anyOf)));
    }
    return attempt<std::vector<int64_t>>("getListIdWithStockMinSync", [&] {
        // The searched properties of every item: no item is read whole.
        const ObjectDbFilter filter = ObjectDbFilter::andGroup(std::move(conditions));
        std::vector<int64_t> ids;
        Item probe;
        db().scanProperties(collection(), {"deleted", "isHidden", "minStockQty", "maxStockQty", "stockMethod"}, probe,
                            [&](BaseConvert& record) {
                                if (filter.matches(record)) ids.push_back(static_cast<const Item&>(record).id);
                                return true;
                            });
        return ids;
    });
}

Result<std::optional<ItemSDAO::StockFields>> ItemIDAO::getStockFieldsSync(const std::string& itemId) const {
    Result<ObjectDbQuery> q = listQuery({.count = 1, .filters = {{"itemId", itemId}, {"deleted", false}}});
    if (!q.ok()) return failure(q.error());
    return attempt<std::optional<ItemSDAO::StockFields>>("getStockFieldsSync", [&] {
        std::optional<ItemSDAO::StockFields> found;
        Item item;
        db().scanMatches(collection(), q.value(), {"itemId", "sizeGridId", "stockMethod"}, item, [&](BaseConvert&) {
            found = ItemSDAO::StockFields{item.itemId, item.sizeGridId, item.stockMethod};
            return false;
        });
        return found;
    });
}

Result<std::optional<Item>> ItemIDAO::getLastItemSync() const {
    // The local ids alone, then the items from the highest down until one is not deleted.
    Result<std::vector<int64_t>> ids = attempt<std::vector<int64_t>>("getLastItemSync", [&] {
        return db().ids(collection(), {});
    });
    if (!ids.ok()) return failure(ids.error());
    for (auto it = ids->rbegin(); it != ids->rend(); ++it) {
        Result<std::optional<Item>> item = getSync(*it);
        if (!item.ok() || (item.value() && !item.value()->deleted)) return item;
    }
    return std::nullopt;
}

Result<std::optional<Item>> ItemIDAO::getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId) const {
    // The supplier's local ids from its index, then its items from the highest id down until one
    // is not deleted.
    Result<std::vector<int64_t>> ids = attempt<std::vector<int64_t>>("getLastItemAddedFromSupplier", [&] {
        return db().ids(collection(), ObjectDbQuery::walk(IndexRange::equalTo(
                                          "supplierThirdPartyId", {DynValue(supplierThirdPartyId)})));
    });
    if (!ids.ok()) return failure(ids.error());
    std::vector<int64_t> sorted = std::move(ids).value();
    std::sort(sorted.begin(), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        Result<std::optional<Item>> item = getSync(*it);
        if (!item.ok() || (item.value() && !item.value()->deleted)) return item;
    }
    return std::nullopt;
}

std::string ItemIDAO::setOrderComputedSync(int64_t id, bool computed) const {
    try {
        return db().write([&]() -> std::string {
            std::optional<Item> item = db().get<Item>(id);
            if (!item || item->isOrderComputed == computed) return "";
            item->isOrderComputed = computed;
            if (std::string fault = StoreFaults::putFault(collection(), *item, false); !fault.empty()) return fault;
            db().put(*item);
            return "";
        });
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace neska
