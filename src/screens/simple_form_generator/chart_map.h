#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/gen_value.h"

namespace neska {

struct BaseChartData;

// A chart's data in its map form: {"type": "pie" | "line", ...}. A value built from a chart
// record (chart_data.h) also keeps the record, which the chart control then draws as it is.
struct ChartMap {
    nlohmann::ordered_json map;
    std::shared_ptr<const BaseChartData> data;

    static ChartMapPtr make(nlohmann::ordered_json map) {
        ChartMap m;
        m.map = std::move(map);
        return std::make_shared<const ChartMap>(std::move(m));
    }
};

}  // namespace neska
