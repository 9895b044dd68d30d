#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// The chain of analytic-code drop-downs of an entity: "A" items, "C" customers, "D" documents,
// "L" document rows. Level k (from 0) is the drop-down prefix + "@analyticsIds[" + k, the name of
// the dictionary's repeating field, so that a dictionary save reads it too. A level that is a
// child of the previous one offers only the codes under the code chosen there.
class FieldAnalytics {
public:
    static constexpr int kMaxLevels = 9;

    // The number of levels the folder gives the entity (its count setting); 0 for any other
    // entity, or when the count cannot be read (logged).
    static std::int64_t levelCount(const std::string& entity);
    // prefix + "@" + fieldName + "[" + index.
    static std::string fieldNameOf(int index, const std::string& prefix = {},
                                   const std::string& fieldName = "analyticsIds");

    struct ControlsArgs {
        // Inside a framed group: no row markers at all.
        bool inStick = false;
        // Drop-downs per row on a narrow screen (2 otherwise); 1 or less: no rows.
        int maxCountByRowNarrow = 1;
        std::string prefix;
    };
    // Appends one drop-down per level, holding the record's codes (padded with "" or cut to the
    // levels), paired in rows as the screen allows. A level whose data cannot be read keeps its
    // code and offers one "ERROR" entry with the reason (logged).
    static void controls(GenControls& controls, const std::string& entity, std::vector<std::string> codes,
                         ControlsArgs args);
    static void controls(GenControls& controls, const std::string& entity, std::vector<std::string> codes) {
        FieldAnalytics::controls(controls, entity, std::move(codes), ControlsArgs{});
    }

    struct GetArgs {
        std::string fieldName = "analyticsIds";
        std::optional<int> index;
        std::string prefix;
    };
    // With an index: that level's code ("" when absent). Without: the codes of levels 0 to 8 up
    // to the first missing one, joined by "/".
    static std::string get(const GenControls& controls, const GetArgs& args);
    static std::string get(const GenControls& controls) { return get(controls, GetArgs{}); }
    // The codes of "@analyticsIds[" 0 to 8 (no prefix) up to the first missing one.
    static std::vector<std::string> getList(const GenControls& controls);

    // What the drop-down of a level does once its code changed: when the next level is a child
    // of this one, that level offers the codes under the new one, and loses its code when it is
    // not among them. "" when done; the failure when the levels or codes cannot be read (the
    // next level is then left as it was).
    static std::string refreshNextLevel(const GenControls& controls, const std::string& entity, int level,
                                        std::int64_t levelCount, const std::string& prefix);
};

}  // namespace neska
