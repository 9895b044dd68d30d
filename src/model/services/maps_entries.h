#pragma once

// What the value lists of Maps share: a table of numbered labels made into a map in the language
// of the moment. Only the files of Maps include it.

#include <initializer_list>

#include "base/services/translation_service.h"
#include "model/services/maps.h"

namespace neska::maps_detail {

struct Entry {
    const char* code;
    const char* label;  // a numbered text, or "" for the empty label
};

// The map with its labels in the language of the moment; the empty label stays empty.
inline Maps::CodeLabels translated(std::initializer_list<Entry> entries) {
    Maps::CodeLabels out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.emplace_back(e.code, *e.label == '\0' ? std::string() : TS::l(e.label));
    return out;
}

}  // namespace neska::maps_detail
