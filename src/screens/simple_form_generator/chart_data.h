#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/gen_value.h"

namespace neska {

// The kind of chart the chart control draws.
enum class ChartType { line, pie };

// What both chart records share: the chart area's size and its place in the row.
struct BaseChartData {
    virtual ~BaseChartData() = default;

    // Logical pixels.
    double height = 300;
    // None: the chart takes the width it is given.
    std::optional<double> width;
    // "left", "right"; anything else centres the chart.
    std::string alignment = "center";

    // The map form of the record, every key written.
    virtual nlohmann::ordered_json toMap() const = 0;

protected:
    BaseChartData() = default;
    BaseChartData(const BaseChartData&) = default;
    BaseChartData& operator=(const BaseChartData&) = default;
    bool sameBase(const BaseChartData& o) const {
        return height == o.height && width == o.width && alignment == o.alignment;
    }
};

using ChartDataPtr = std::shared_ptr<const BaseChartData>;

struct PieChartSegment {
    std::string name;
    // The segment's share is its value over the sum of all values.
    double value = 0;
    // None: the palette colour of the segment's position.
    std::optional<ArgbColor> color;

    // "name" and "value" must be there; "color" is optional.
    static Result<PieChartSegment> fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;
    bool operator==(const PieChartSegment&) const = default;
};

struct PieChartData : BaseChartData {
    // In drawing order.
    std::vector<PieChartSegment> pieData;
    bool showLegend = false;
    // "right", "left"; anything else puts the legend below.
    std::string legendPosition = "bottom";
    bool showValuesInLegend = false;
    // Percentages instead of raw values.
    bool showPercentages = true;
    // 0 draws a full pie.
    double donutHoleRadius = 40;

    static Result<PieChartData> fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const override;
    bool operator==(const PieChartData& o) const;
};

struct LineChartData : BaseChartData {
    // One per point of the horizontal axis: point j of every series sits at x = j.
    std::vector<std::string> xLabels;
    // Series i's point j is yValues[i][j].
    std::vector<std::vector<double>> yValues;
    // The legend title of series i.
    std::vector<std::string> titles;
    // The colour of series i.
    std::vector<ArgbColor> colors = defaultColors();
    bool useStraightLines = true;
    bool showHorizontalLines = true;
    bool showVerticalLines = true;
    int xLabelInterval = 1;
    bool useDashedGridLines = false;
    // Divisions of the vertical axis between 0 and the largest value.
    int yAxisDivisions = 6;
    bool fillArea = true;
    bool showLegend = false;
    std::string legendPosition = "bottom";
    // Kept and written; the line legend does not use it.
    bool showValuesInLegend = false;

    // Blue, red, green, orange, purple: the colours of a map without "colors".
    static std::vector<ArgbColor> defaultColors();

    static Result<LineChartData> fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const override;
    bool operator==(const LineChartData& o) const;
};

class ChartDataFactory {
public:
    // By "type": "line" or "pie" (that case exactly); any other value or none gives no data (a
    // null pointer). A map of that type that cannot be read is a failure with the reason; nothing
    // escapes as an exception.
    static Result<ChartDataPtr> fromMap(const nlohmann::ordered_json& map);
};

// A colour of the map form: a number, or a text of its decimal digits ("0x" for hexadecimal),
// taken as 32-bit ARGB; none for anything else.
std::optional<ArgbColor> chartColorFromValue(const nlohmann::ordered_json& value);
// The written form of a colour: the decimal text of its ARGB value.
std::string chartColorText(ArgbColor color);

// A chart control's value in record form: the record, with its map beside it so that the value
// still compares, prints and travels as a map.
ChartMapPtr chartValueOf(ChartDataPtr data);

}  // namespace neska
