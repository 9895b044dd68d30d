#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/om_api/base_om.h"

namespace neska {

// A typed view of one code of the lookup table "PLUGIN_SOURCE": one source text of a plug-in,
// whose code text is the plug-in code and the source name joined by "/".
struct NeskaPluginSource : BaseOM {
    std::string code;  // the plug-in the source belongs to
    std::string name;
    bool isActive = false;
    std::string memo;  // the source text
    int64_t lookupTableId = 0;
    std::string lookupCodeId;

    NeskaPluginSource() = default;
    NeskaPluginSource(bool isActive_, std::string code_, std::string memo_, std::string name_)
        : code(std::move(code_)), name(std::move(name_)), isActive(isActive_), memo(std::move(memo_)) {}

    // The code and the name from the code text: its first and second "/"-separated parts (the
    // name is empty without a "/").
    void setFromCodeText(std::string_view codeText);

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
