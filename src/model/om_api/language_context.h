#pragma once

#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// The language in which invoice words are given ("E", "F" or "N"). Never stored.
struct LanguageContext : BaseOM {
    std::string language;

    LanguageContext() = default;
    explicit LanguageContext(std::string language_) : language(std::move(language_)) {}

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
