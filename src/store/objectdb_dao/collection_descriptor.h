#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/om_api/record_schema.h"

namespace neska {

class BaseConvert;
struct CollectionDescriptor;

// How the object database keeps one property: the record field's own kind, at its own width
// (decimals as doubles, integers as 64 bits), or a list of embedded records.
enum class StoredKind : uint8_t {
    Text = 1,
    OptText,
    Int,
    OptInt,
    Double,
    OptDouble,
    Bool,
    DateTime,
    ListText,
    ListInt,
    ListDouble,
    ListBool,
    ListEmbedded,
};

StoredKind storedKindOf(FieldKind kind);
const char* storedKindName(StoredKind kind);

// The records of a list of embedded records inside their owner (Synchronization's tables).
struct EmbeddedAccess {
    size_t (*count)(const BaseConvert& owner) = nullptr;
    const BaseConvert& (*at)(const BaseConvert& owner, size_t index) = nullptr;
    void (*clear)(BaseConvert& owner) = nullptr;
    // A new element at the end, built by its constructor.
    BaseConvert& (*append)(BaseConvert& owner) = nullptr;
};

// One stored property: a field of the record's table, or a list of embedded records.
struct PropertyDescriptor {
    std::string name;
    StoredKind kind = StoredKind::Text;
    const FieldInfo* field = nullptr;  // null for an embedded list
    const CollectionDescriptor* embedded = nullptr;
    EmbeddedAccess access;
};

// One component of an index: a value kept in order (ranges, walks), or a text kept as a hash
// (equality only, checked again on the record).
struct IndexComponent {
    size_t property = 0;  // the property's number in the collection
    bool hashed = false;
    // Hashed with the ASCII letters folded (as SQLite's NOCASE folds): an equality ignoring case,
    // checked again on the record.
    bool foldCase = false;
};

struct IndexDescriptor {
    std::string name;  // the properties' names joined by "_"
    std::vector<IndexComponent> components;
    // The properties (by number) whose values each entry carries beside its key, written with
    // the entry from the record: a walk that reads no other property reads no record.
    std::vector<size_t> carried;
    std::string carriedNames;  // their names joined by ","
    // A component is a decimal: its keys hold -0 as 0 (entries of files written before were
    // apart, and are built anew).
    bool decimal = false;

    // The name in the file's list of built indexes, which also gives its entries' prefix: the
    // name, then the carried properties in parentheses, then "@2" for an index over a decimal.
    // An index that carries other properties or keys its decimals otherwise is another index,
    // built anew at a file's next opening.
    std::string storedName() const {
        std::string out = carriedNames.empty() ? name : name + "(" + carriedNames + ")";
        if (decimal) out += "@2";
        return out;
    }
};

// An index of the collection given by its properties' names; a name ending in "#" is hashed, one
// ending in "~" hashed with the ASCII letters folded (case ignored). The carried properties are
// kept in each entry (no list).
struct IndexSpec {
    std::vector<std::string> properties;
    std::vector<std::string> carried = {};
};

// What the object database knows of one collection: its name, its properties numbered from 0 in
// the ordinal order of their names (the numbers of the one-property read), the id field, the
// indexes and how to build a new record. The stored layout numbers the same properties by the
// order they first reached the file (the catalogue's append-only layout).
struct CollectionDescriptor {
    std::string name;
    std::vector<PropertyDescriptor> properties;
    std::vector<IndexDescriptor> indexes;
    const FieldInfo* idField = nullptr;  // null for an embedded record
    std::unique_ptr<BaseConvert> (*make)() = nullptr;
    // A record as its constructor leaves it: the value of every property a stored record lacks.
    std::shared_ptr<const BaseConvert> defaults;
    // The properties (texts, lists of texts) of the records' search text, by number: kept beside
    // the indexes and written with them, their texts with the ASCII letters folded, for a pass
    // that looks for a text in every record without reading the records
    // (ObjectDb::searchTextCandidates). Empty: the collection keeps none.
    std::vector<size_t> searchText;
    // The property that only its setter writes (a save keeps the stored value), left out of a
    // record's stamp; -1: none.
    int unstamped = -1;

    // The search text's name in the file's list of built indexes ("" without one).
    std::string searchTextName() const;
    // -1 when the collection has no property of that name.
    int number(std::string_view property) const;
    const IndexDescriptor* findIndex(std::string_view index) const;
    int64_t idOf(const BaseConvert& record) const;
    void setId(BaseConvert& record, int64_t id) const;

    // The descriptor of a record class from its field table: its own stored fields and, for a
    // BaseOM class, the common ones; the common indexes where the record has the property
    // (externalIntId, isToSynchronize by value; sysUId hashed), then `indexes`. Throws
    // std::invalid_argument for an index over a property it lacks or over a list, and for a search
    // text over a property that is no text nor list of texts.
    static CollectionDescriptor fromSchema(const RecordSchema& schema, std::unique_ptr<BaseConvert> (*make)(),
                                           const std::vector<IndexSpec>& indexes = {},
                                           const std::vector<std::string>& searchText = {});
    // The same for an embedded record class: no id, no index.
    static CollectionDescriptor embeddedFromSchema(const RecordSchema& schema, std::unique_ptr<BaseConvert> (*make)());

private:
    std::map<std::string, int, std::less<>> numbers_;
    void numberProperties();
};

// The collections of a company folder's object database, in the order of their names.
const std::vector<std::shared_ptr<const CollectionDescriptor>>& companyCollections();

}  // namespace neska
