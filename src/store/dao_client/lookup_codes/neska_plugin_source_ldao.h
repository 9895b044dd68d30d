#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/neska_plugin_source.h"

namespace neska {

// The source files of the plug-ins: codes of the lookup table "PLUGIN_SOURCE" whose code is the
// plug-in code, "/" and the source name.
class NeskaPluginSourceLDAO {
public:
    static constexpr const char* kTableName = "PLUGIN_SOURCE";

    // --- Conversions ---

    static NeskaPluginSource fromLookupCode(const LookupCode& code);
    // A new code (LookupCodeLDAO::create) filled from the source; a source without a business
    // id or sysUId keeps those of the new code.
    static LookupCode toLookupCode(const NeskaPluginSource& source);
    // The plug-in code, "/" and the source name.
    static std::string codeText(const NeskaPluginSource& source);

    // --- Readers ---

    static Result<NeskaPluginSource> create();
    // "LookupCode with id <id> not found" when there is no code with that id.
    static Result<NeskaPluginSource> get(int64_t id);
    // By the plug-in code, "/" and the source name.
    static Result<std::optional<NeskaPluginSource>> getByCode(const std::string& code);
    // The not-deleted sources of that plug-in only (its code followed by "/", compared exactly),
    // by code; count 0: all.
    static Result<std::vector<NeskaPluginSource>> getList(const std::string& pluginCode, int64_t count = 0,
                                                          const std::string& filter = "", int64_t offset = 0);

    // --- Writers ("" or the message) ---

    // Needs a plug-in code of an existing plug-in and a source name; gives the plug-in a newer
    // modification date, then stores the source.
    [[nodiscard]] static std::string save(NeskaPluginSource& source);
    [[nodiscard]] static std::string delete_(NeskaPluginSource& source);
};

}  // namespace neska
