#pragma once

#include <cstdint>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A typed view of one code of the lookup table "PLUGIN".
struct NeskaPlugin : BaseOM {
    std::string code;
    std::string description;
    std::string author;
    std::string version;
    int64_t resellerId = 0;
    int64_t type = 0;  // 1 compiled into the program, 2 interpreted by the plug-in runtime
    bool isActive = false;
    std::string memo;  // the plug-in's registration list (JSON text)
    int64_t lookupTableId = 0;
    std::string lookupCodeId;

    NeskaPlugin() = default;
    NeskaPlugin(std::string author_, std::string code_, std::string description_, bool isActive_, std::string memo_,
                int64_t resellerId_, int64_t type_, std::string version_)
        : code(std::move(code_)),
          description(std::move(description_)),
          author(std::move(author_)),
          version(std::move(version_)),
          resellerId(resellerId_),
          type(type_),
          isActive(isActive_),
          memo(std::move(memo_)) {}

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
