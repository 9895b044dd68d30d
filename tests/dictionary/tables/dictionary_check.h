#pragma once

// The check every table dictionary passes against its record class: each field with a server
// name is a key of the record's server JSON, in the same order; and get and set by name
// round-trip through the record member.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "dictionary/dic_table.h"
#include "om_api/record_json.h"

namespace neska::test {

template <typename Dic, typename Rec>
void checkDictionaryAgainstRecord(const char* expectedName = nullptr) {
    Dic dic;
    Rec rec;
    SCOPED_TRACE(dic.name);
    if (expectedName) {
        EXPECT_EQ(dic.name, expectedName);
    }
    EXPECT_EQ(dic.name, rec.schema().className) << "the dictionary's table is its record class";
    ASSERT_FALSE(dic.fields().empty());

    if constexpr (std::is_base_of_v<BaseOM, Rec>) {
        // Server names appear as JSON keys, in the dictionary's order.
        Json j = recordToJson(rec);
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        size_t at = 0;
        for (const DicField& f : dic.fields()) {
            if (f.apiName.empty() || f.isComputed()) continue;
            auto pos = std::find(keys.begin() + static_cast<long>(at), keys.end(), f.apiName);
            EXPECT_NE(pos, keys.end()) << f.name << ": server name '" << f.apiName
                                       << "' missing from the JSON, or out of order";
            if (pos != keys.end()) at = static_cast<size_t>(pos - keys.begin()) + 1;
        }
    }

    // Get and set by name go through the record member.
    for (const DicField& f : dic.fields()) {
        if (f.isComputed()) continue;
        SCOPED_TRACE(f.name);
        if (f.resize) {
            EXPECT_EQ(f.resize(rec, {{f.repeatCountKey, 2}}), "");
        }
        std::optional<int64_t> index = f.isList() ? std::optional<int64_t>(0) : std::nullopt;
        if (f.isList() && f.count(rec) == 0) continue;
        FieldValue v = f.get(rec, index);
        EXPECT_EQ(f.set(rec, index, v), "");
        EXPECT_EQ(f.get(rec, index), v);
        if (!f.isList()) {
            auto byName = rec.getField(f.name);
            ASSERT_TRUE(byName.has_value()) << "no record property " << f.name;
            EXPECT_EQ(*byName, v);
        }
    }
}

}  // namespace neska::test
