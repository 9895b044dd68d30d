#pragma once

// The property tables and indexes of the object database's collections, as the collection tests
// write and compare them.

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "store/objectdb_dao/collection_descriptor.h"

namespace neska::test {

inline std::shared_ptr<const CollectionDescriptor> collectionNamed(const std::string& name) {
    for (const auto& d : companyCollections())
        if (d->name == name) return d;
    return nullptr;
}

// "name:kind" pairs, the kinds in the record's own width: integers of any width as Int,
// decimals (the per-size and per-tariff lists too) as Double.
inline std::vector<std::pair<std::string, StoredKind>> storedKinds(const std::string& pairs) {
    std::vector<std::pair<std::string, StoredKind>> out;
    std::istringstream in(pairs);
    for (std::string entry; in >> entry;) {
        const size_t colon = entry.find(':');
        const std::string kind = entry.substr(colon + 1);
        const StoredKind k = kind == "text"    ? StoredKind::Text
                             : kind == "opt"   ? StoredKind::OptText
                             : kind == "int"   ? StoredKind::Int
                             : kind == "dec"   ? StoredKind::Double
                             : kind == "bool"  ? StoredKind::Bool
                             : kind == "date"  ? StoredKind::DateTime
                             : kind == "texts" ? StoredKind::ListText
                             : kind == "ints"  ? StoredKind::ListInt
                             : kind == "bools" ? StoredKind::ListBool
                                               : StoredKind::ListDouble;
        out.emplace_back(entry.substr(0, colon), k);
    }
    return out;
}

// An index by its name and, for each component, whether it is hashed.
struct IndexShape {
    std::string name;
    std::vector<bool> hashed;
    bool operator==(const IndexShape&) const = default;
};

inline void PrintTo(const IndexShape& i, std::ostream* os) {
    *os << i.name << "/";
    for (const bool h : i.hashed) *os << (h ? "#" : "=");
}

inline std::vector<IndexShape> indexShapes(const CollectionDescriptor& d) {
    std::vector<IndexShape> out;
    for (const IndexDescriptor& i : d.indexes) {
        IndexShape shape{i.name, {}};
        for (const IndexComponent& c : i.components) shape.hashed.push_back(c.hashed);
        out.push_back(std::move(shape));
    }
    return out;
}

}  // namespace neska::test
