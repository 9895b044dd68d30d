#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace neska {

using Json = nlohmann::ordered_json;

// The designer's own copy of a layout: maps and lists are shared objects, so that the selection,
// a drag and the canvas outline can hold an element by identity while lists around it change.
class LayoutMap;
class LayoutList;
using MapRef = std::shared_ptr<LayoutMap>;
using ListRef = std::shared_ptr<LayoutList>;

struct LayoutValue {
    std::variant<Json, MapRef, ListRef> value;  // Json holds scalars only

    LayoutValue() = default;
    LayoutValue(Json scalar) : value(std::move(scalar)) {}  // NOLINT: scalars stand for themselves
    LayoutValue(MapRef map) : value(std::move(map)) {}      // NOLINT
    LayoutValue(ListRef list) : value(std::move(list)) {}   // NOLINT

    MapRef map() const;
    ListRef list() const;
    // The scalar, or null for a map or a list.
    const Json& scalar() const;
    bool isNull() const;
};

class LayoutMap {
public:
    std::vector<std::pair<std::string, LayoutValue>> entries;

    const LayoutValue* find(const std::string& key) const;
    bool has(const std::string& key) const { return find(key) != nullptr; }
    // Null when absent or when it is a map or a list.
    const Json& scalar(const std::string& key) const;
    MapRef map(const std::string& key) const;
    ListRef list(const std::string& key) const;
    std::string text(const std::string& key) const;  // a text value, else ""
    // Replaces the value in place or appends the key.
    void set(const std::string& key, LayoutValue value);
    void erase(const std::string& key);
};

class LayoutList {
public:
    std::vector<LayoutValue> items;
    // The index holding this very map, or -1.
    int indexOf(const LayoutMap* map) const;
};

LayoutValue layoutFromJson(const Json& json);
Json layoutToJson(const LayoutValue& value);
ListRef layoutListFromJson(const std::vector<Json>& elements);
std::vector<Json> layoutListToJson(const ListRef& list);

}  // namespace neska
