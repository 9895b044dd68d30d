#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/neska_plugin.h"

namespace neska {

// The plug-ins: one code of the lookup table "PLUGIN" per plug-in, so that they are stored,
// exported and imported like every other code. A plug-in is only a view of its code: saving it
// writes the whole code again from the plug-in's fields.
class NeskaPluginLDAO {
public:
    static constexpr const char* kTableName = "PLUGIN";

    // --- Conversions ---

    static NeskaPlugin fromLookupCode(const LookupCode& code);
    // A new code (LookupCodeLDAO::create) filled from the plug-in; the code's other columns stay
    // empty. A plug-in without a business id or sysUId keeps those of the new code.
    static LookupCode toLookupCode(const NeskaPlugin& plugin);

    // --- Readers ---

    // A new unsaved plug-in of the table (created from its definition when missing).
    static Result<NeskaPlugin> create();
    // The plug-in of the code with that local id; "LookupCode with id <id> not found" when none.
    static Result<NeskaPlugin> get(int64_t id);
    // The not-deleted plug-in with that code; none when there is none (or no table yet).
    static Result<std::optional<NeskaPlugin>> getByCode(const std::string& code);
    // The not-deleted plug-ins matching the free-text filter, by code (count 0: all); none while
    // the table does not exist.
    static Result<std::vector<NeskaPlugin>> getList(int64_t count = 0, const std::string& filter = "",
                                                    int64_t offset = 0);

    // --- Writers ("" or the message) ---

    // The rights check, then the store; on success the plug-in takes its id, dates and marks
    // from the stored code, so that a second save updates the same code.
    [[nodiscard]] static std::string save(NeskaPlugin& plugin, bool isToSynchronize = true);
    // Refused while the plug-in has not-deleted sources; a deleted plug-in is undeleted.
    [[nodiscard]] static std::string delete_(NeskaPlugin& plugin);
};

}  // namespace neska
