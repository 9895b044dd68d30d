/*
 * Converts a layout between JSON and a tree of shared map and list nodes, and looks values up in
 * that tree. Reading JSON builds new nodes at every level, and writing it walks them back in the
 * same order. Between the two, callers reach nodes by key and edit them in place, so every holder
 * of a node sees the edit. A lookup that meets a missing key or another kind of value answers
 * null, an empty text or -1 instead of throwing.
 */
#include "screens/simple_form_generator/layout_designer/layout_tree.h"

namespace neska {

namespace {
// Gives scalar() something that outlives the call to refer to when there is no scalar to return.
const Json kNullValue;
}

MapRef LayoutValue::map() const {
    const auto* m = std::get_if<MapRef>(&value);
    return m ? *m : nullptr;
}

ListRef LayoutValue::list() const {
    const auto* l = std::get_if<ListRef>(&value);
    return l ? *l : nullptr;
}

const Json& LayoutValue::scalar() const {
    const auto* j = std::get_if<Json>(&value);
    return j ? *j : kNullValue;
}

// Differs from scalar().is_null(), which is also true for a map or a list.
bool LayoutValue::isNull() const {
    const auto* j = std::get_if<Json>(&value);
    return j && j->is_null();
}

const LayoutValue* LayoutMap::find(const std::string& key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) return &v;
    }
    return nullptr;
}

const Json& LayoutMap::scalar(const std::string& key) const {
    const LayoutValue* v = find(key);
    return v ? v->scalar() : kNullValue;
}

MapRef LayoutMap::map(const std::string& key) const {
    const LayoutValue* v = find(key);
    return v ? v->map() : nullptr;
}

ListRef LayoutMap::list(const std::string& key) const {
    const LayoutValue* v = find(key);
    return v ? v->list() : nullptr;
}

std::string LayoutMap::text(const std::string& key) const {
    const Json& v = scalar(key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

void LayoutMap::set(const std::string& key, LayoutValue value) {
    for (auto& [k, v] : entries) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    // Appending can move the entries, so pointers from find() and references from scalar() must
    // not be kept across a set().
    entries.emplace_back(key, std::move(value));
}

void LayoutMap::erase(const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first == key) {
            entries.erase(it);
            return;
        }
    }
}

// Compares by identity: another map with equal content is not found. The null check matters
// because a scalar item's map() is null too and would otherwise match a null argument.
int LayoutList::indexOf(const LayoutMap* map) const {
    for (size_t i = 0; i < items.size(); ++i) {
        if (map && items[i].map().get() == map) return static_cast<int>(i);
    }
    return -1;
}

LayoutValue layoutFromJson(const Json& json) {
    if (json.is_object()) {
        auto map = std::make_shared<LayoutMap>();
        map->entries.reserve(json.size());
        for (auto it = json.begin(); it != json.end(); ++it) map->entries.emplace_back(it.key(), layoutFromJson(it.value()));
        return map;
    }
    if (json.is_array()) {
        auto list = std::make_shared<LayoutList>();
        list->items.reserve(json.size());
        for (const auto& item : json) list->items.push_back(layoutFromJson(item));
        return list;
    }
    return json;
}

// An empty map or list pointer passes both branches and is written as JSON null, since scalar()
// then returns the null value.
Json layoutToJson(const LayoutValue& value) {
    if (const MapRef map = value.map()) {
        Json out = Json::object();
        for (const auto& [k, v] : map->entries) out[k] = layoutToJson(v);
        return out;
    }
    if (const ListRef list = value.list()) {
        Json out = Json::array();
        for (const auto& item : list->items) out.push_back(layoutToJson(item));
        return out;
    }
    return value.scalar();
}

ListRef layoutListFromJson(const std::vector<Json>& elements) {
    auto list = std::make_shared<LayoutList>();
    list->items.reserve(elements.size());
    for (const auto& e : elements) list->items.push_back(layoutFromJson(e));
    return list;
}

std::vector<Json> layoutListToJson(const ListRef& list) {
    std::vector<Json> out;
    if (!list) return out;
    out.reserve(list->items.size());
    for (const auto& item : list->items) out.push_back(layoutToJson(item));
    return out;
}

}  // namespace neska
