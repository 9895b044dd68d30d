#pragma once

#include <nlohmann/json.hpp>

#include "simple_form_generator/gen_value.h"

namespace neska {

// A chart's data in its map form: {"type": "pie" | "line", ...}.
struct ChartMap {
    nlohmann::ordered_json map;

    static ChartMapPtr make(nlohmann::ordered_json map) { return std::make_shared<const ChartMap>(ChartMap{std::move(map)}); }
};

}  // namespace neska
