/*
 * Turns chart records into ordered JSON maps and back. The factory looks at "type" and hands the
 * map to the reader of that record, which starts from a record holding its defaults and lets small
 * readers overwrite one field apiece. Such a reader answers an empty string for success or the
 * reason for refusal, and the first reason in key order becomes the failure of the whole chart.
 * Writing goes the other way and puts colours down as decimal text, a form chartColorFromValue
 * reads back to the same colour. The functions keep no changing state between calls, so what a
 * result holds depends on its arguments alone.
 */
#include "screens/simple_form_generator/chart_data.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/chart_map.h"

namespace neska {

using Json = nlohmann::ordered_json;

namespace {

// A key's value, or null when the key is absent (or the map is no object): absent and null read
// the same wherever a key has a default.
const Json& chartDataAt(const Json& map, const char* key) {
    // A default-built Json is null. It is static because the function answers a reference, which
    // must outlive the call; a local value would leave the caller with a dangling one.
    static const Json none;
    if (!map.is_object()) return none;
    auto it = map.find(key);
    // The answer points into `map` itself, so it holds only while the caller's map lives
    // unchanged.
    return it == map.end() ? none : *it;
}

std::string chartDataWrongKind(const char* key, const char* kind) {
    return std::string("The chart key \"") + key + "\" is not " + kind;
}

// Each reader leaves `out` as it was (its default) for an absent or null key, and answers the
// reason when the value is of another kind.
std::string chartDataBool(const Json& map, const char* key, bool& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    if (!v.is_boolean()) return chartDataWrongKind(key, "a boolean");
    out = v.get<bool>();
    return "";
}

std::string chartDataText(const Json& map, const char* key, std::string& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    if (!v.is_string()) return chartDataWrongKind(key, "a text");
    out = v.get<std::string>();
    return "";
}

// Integers and reals alike, as a real.
std::string chartDataNumber(const Json& v, const char* key, double& out) {
    // A boolean is not a number to the JSON library, so true is refused here rather than read as
    // 1. Integers beyond 2^53 may lose their last digits in the double.
    if (!v.is_number()) return chartDataWrongKind(key, "a number");
    out = v.get<double>();
    return "";
}

std::string chartDataReal(const Json& map, const char* key, double& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    return chartDataNumber(v, key, out);
}

// Whole numbers that fit an int are taken; a real such as 2.0 is refused even though it has no
// fraction, because the library keeps integers and reals as separate kinds.
std::string chartDataInt(const Json& map, const char* key, int& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    if (!v.is_number_integer()) return chartDataWrongKind(key, "an integer");
    // The library holds integers as signed or unsigned 64-bit, and is_number_integer accepts both.
    // The unsigned kind is compared as unsigned, since a value above the int64 range would turn
    // negative if fetched as signed and could slip past the limits. 3000000000, for example,
    // exceeds 2147483647 and is refused here.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return chartDataWrongKind(key, "a small integer");
        out = static_cast<int>(u);
        return "";
    }
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return chartDataWrongKind(key, "a small integer");
    out = static_cast<int>(i);
    return "";
}

std::string chartDataTexts(const Json& map, const char* key, std::vector<std::string>& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    if (!v.is_array()) return chartDataWrongKind(key, "a list of texts");
    // The list is gathered aside and moved into `out` at the end, so a bad element halfway leaves
    // the default whole. An empty list is a valid value and does replace the default.
    std::vector<std::string> read;
    read.reserve(v.size());
    for (const Json& e : v) {
        if (!e.is_string()) return chartDataWrongKind(key, "a list of texts");
        read.push_back(e.get<std::string>());
    }
    out = std::move(read);
    return "";
}

std::string chartDataColors(const Json& map, const char* key, std::vector<ArgbColor>& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    if (!v.is_array()) return chartDataWrongKind(key, "a list of colours");
    std::vector<ArgbColor> read;
    read.reserve(v.size());
    for (const Json& e : v) {
        // Elements may mix numbers and texts, as one colour is read independently of the next.
        // With "colors": [] the loop does not run and the chart ends up with no colours, not with
        // the default five.
        std::optional<ArgbColor> c = chartColorFromValue(e);
        if (!c) return chartDataWrongKind(key, "a list of colours");
        read.push_back(*c);
    }
    out = std::move(read);
    return "";
}

// The inner lists may differ in length and may be empty: nothing here compares them with one
// another or with the labels.
std::string chartDataSeries(const Json& map, const char* key, std::vector<std::vector<double>>& out) {
    const Json& v = chartDataAt(map, key);
    if (v.is_null()) return "";
    if (!v.is_array()) return chartDataWrongKind(key, "a list of lists of numbers");
    std::vector<std::vector<double>> read;
    read.reserve(v.size());
    for (const Json& s : v) {
        if (!s.is_array()) return chartDataWrongKind(key, "a list of lists of numbers");
        std::vector<double> series;
        series.reserve(s.size());
        for (const Json& e : s) {
            double d = 0;
            // Tested before chartDataNumber so that the reason describes the nested list the key
            // expects; that reader would merely ask for "a number".
            if (!e.is_number()) return chartDataWrongKind(key, "a list of lists of numbers");
            if (std::string r = chartDataNumber(e, key, d); !r.empty()) return r;
            series.push_back(d);
        }
        read.push_back(std::move(series));
    }
    out = std::move(read);
    return "";
}

// height, width, alignment.
std::string chartDataBase(const Json& map, BaseChartData& data) {
    if (std::string e = chartDataReal(map, "height", data.height); !e.empty()) return e;
    // Width is read by hand because it is optional: chartDataReal needs a plain double to write
    // to, and could not tell "not given" from a number.
    const Json& w = chartDataAt(map, "width");
    if (!w.is_null()) {
        double width = 0;
        if (std::string e = chartDataNumber(w, "width", width); !e.empty()) return e;
        data.width = width;
    }
    return chartDataText(map, "alignment", data.alignment);
}

void chartDataWriteBase(Json& map, const BaseChartData& data) {
    map["height"] = data.height;
    // Both branches are made Json so that the conditional has one type. The null written for a
    // missing width is read by chartDataBase as no width again.
    map["width"] = data.width ? Json(*data.width) : Json(nullptr);
    map["alignment"] = data.alignment;
}

// Reads the whole text as an integer: an optional sign, then decimal digits or "0x" and
// hexadecimal digits; blanks around it are allowed.
std::optional<std::int64_t> chartDataParseInt(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // The sign is taken off by hand because from_chars accepts no plus, and no minus for an
    // unsigned target. It stands before the prefix, so "-0x10" gives -16, while "- 5" and "--5"
    // fail on what is left after the first sign.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // from_chars does not know the prefix, so it must go first. A bare "0x" fails the length test,
    // stays decimal and is refused below because reading stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Stopping early counts as failure, so "12px" is no number instead of 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Keeping the magnitude within the int64 maximum makes the negation below free of overflow. It
    // also means the lowest int64, whose magnitude is one larger, is not accepted as text.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    const auto signedValue = static_cast<std::int64_t>(value);
    return negative ? -signedValue : signedValue;
}

}  // namespace

std::optional<ArgbColor> chartColorFromValue(const Json& value) {
    std::optional<std::int64_t> n;
    // The unsigned test must come first, since is_number_integer is true for unsigned values too.
    // Values above the int64 range leave `n` empty, as do reals, booleans, lists and null. With
    // the mask below, 4280391411 and -14575885 both give 0xFF2196F3; a number without alpha bits,
    // such as 0x2196F3, keeps alpha 0.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) n = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        n = value.get<std::int64_t>();
    } else if (value.is_string()) {
        n = chartDataParseInt(value.get_ref<const std::string&>());
    }
    if (!n) return std::nullopt;
    // A colour keeps the low 32 bits of its number.
    return static_cast<ArgbColor>(static_cast<std::uint64_t>(*n) & 0xFFFFFFFFu);
}

std::string chartColorText(ArgbColor color) { return std::to_string(color); }

// ---- PieChartSegment

Result<PieChartSegment> PieChartSegment::fromMap(const Json& map) {
    // Without this test a segment that is, say, a plain number would be reported as lacking a
    // name, because chartDataAt reads a non-map as having no keys.
    if (!map.is_object()) return failure("A pie segment is not a map");
    PieChartSegment s;
    const Json& name = chartDataAt(map, "name");
    if (!name.is_string()) return failure(name.is_null() ? "A pie segment has no \"name\"" : chartDataWrongKind("name", "a text"));
    s.name = name.get<std::string>();
    const Json& value = chartDataAt(map, "value");
    if (value.is_null()) return failure("A pie segment has no \"value\"");
    // Any number passes, negative ones included; the range is not judged here.
    if (std::string e = chartDataNumber(value, "value", s.value); !e.empty()) return failure(e);
    const Json& color = chartDataAt(map, "color");
    if (!color.is_null()) {
        // An absent or null colour is allowed and stays none, but one that is present and
        // unreadable fails the segment instead of falling back quietly.
        s.color = chartColorFromValue(color);
        if (!s.color) return failure(chartDataWrongKind("color", "a colour"));
    }
    return s;
}

Json PieChartSegment::toMap() const {
    // Ordered JSON keeps keys in the order they are added, so the assignments below also fix the
    // order in which they are written out.
    Json m = Json::object();
    m["name"] = name;
    m["value"] = value;
    m["color"] = color ? Json(chartColorText(*color)) : Json(nullptr);
    return m;
}

// ---- PieChartData

Result<PieChartData> PieChartData::fromMap(const Json& map) {
    // Neither "type" nor the kind of `map` is checked here: a map without any of the keys, or a
    // value that is no map, gives a pie with no segments and the defaults.
    PieChartData d;
    const Json& segments = chartDataAt(map, "pieData");
    if (!segments.is_null()) {
        if (!segments.is_array()) return failure(chartDataWrongKind("pieData", "a list of segments"));
        for (const Json& s : segments) {
            Result<PieChartSegment> segment = PieChartSegment::fromMap(s);
            // One unreadable segment fails the whole chart; the segments gathered so far go away
            // with `d`.
            if (!segment.ok()) return failure(segment.error());
            d.pieData.push_back(std::move(segment).value());
        }
    }
    // The braced list is built completely before the loop looks at its first entry, so all the
    // readers run, left to right, even after one has refused. That does no harm because they write
    // to different fields and `d` is dropped on failure.
    for (std::string e : {chartDataBool(map, "showLegend", d.showLegend),
                          chartDataText(map, "legendPosition", d.legendPosition),
                          chartDataBool(map, "showValuesInLegend", d.showValuesInLegend),
                          chartDataBool(map, "showPercentages", d.showPercentages),
                          chartDataReal(map, "donutHoleRadius", d.donutHoleRadius), chartDataBase(map, d)})
        if (!e.empty()) return failure(e);
    return d;
}

Json PieChartData::toMap() const {
    Json m = Json::object();
    m["type"] = "pie";
    Json segments = Json::array();
    for (const PieChartSegment& s : pieData) segments.push_back(s.toMap());
    m["pieData"] = std::move(segments);
    m["showLegend"] = showLegend;
    m["legendPosition"] = legendPosition;
    m["showValuesInLegend"] = showValuesInLegend;
    m["showPercentages"] = showPercentages;
    m["donutHoleRadius"] = donutHoleRadius;
    chartDataWriteBase(m, *this);
    return m;
}

// Reals are compared exactly, without tolerance. A new field has to be added here as well as in
// fromMap and toMap, or two differing records would count as equal.
bool PieChartData::operator==(const PieChartData& o) const {
    return sameBase(o) && pieData == o.pieData && showLegend == o.showLegend && legendPosition == o.legendPosition &&
           showValuesInLegend == o.showValuesInLegend && showPercentages == o.showPercentages &&
           donutHoleRadius == o.donutHoleRadius;
}

// ---- LineChartData

std::vector<ArgbColor> LineChartData::defaultColors() { return {0xFF2196F3, 0xFFF44336, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0}; }

Result<LineChartData> LineChartData::fromMap(const Json& map) {
    LineChartData d;
    // The readers run and report as in the pie's reader. Labels, series, titles and colours are
    // read independently, so their counts may disagree in a record that was read successfully.
    for (std::string e : {chartDataTexts(map, "xLabels", d.xLabels), chartDataSeries(map, "yValues", d.yValues),
                          chartDataTexts(map, "titles", d.titles), chartDataColors(map, "colors", d.colors),
                          chartDataBool(map, "useStraightLines", d.useStraightLines),
                          chartDataBool(map, "showHorizontalLines", d.showHorizontalLines),
                          chartDataBool(map, "showVerticalLines", d.showVerticalLines),
                          chartDataInt(map, "xLabelInterval", d.xLabelInterval),
                          chartDataBool(map, "useDashedGridLines", d.useDashedGridLines),
                          chartDataInt(map, "yAxisDivisions", d.yAxisDivisions),
                          chartDataBool(map, "fillArea", d.fillArea), chartDataBool(map, "showLegend", d.showLegend),
                          chartDataText(map, "legendPosition", d.legendPosition),
                          chartDataBool(map, "showValuesInLegend", d.showValuesInLegend), chartDataBase(map, d)})
        if (!e.empty()) return failure(e);
    return d;
}

Json LineChartData::toMap() const {
    Json m = Json::object();
    m["type"] = "line";
    m["xLabels"] = xLabels;
    Json series = Json::array();
    for (const auto& s : yValues) series.push_back(Json(s));
    m["yValues"] = std::move(series);
    m["titles"] = titles;
    // Colours go out as texts, the same form a pie segment uses. The defaults are written too, so
    // a chart read without "colors" has them spelled out from then on.
    Json colorTexts = Json::array();
    for (ArgbColor c : colors) colorTexts.push_back(chartColorText(c));
    m["colors"] = std::move(colorTexts);
    m["useStraightLines"] = useStraightLines;
    m["showHorizontalLines"] = showHorizontalLines;
    m["showVerticalLines"] = showVerticalLines;
    m["xLabelInterval"] = xLabelInterval;
    m["useDashedGridLines"] = useDashedGridLines;
    m["yAxisDivisions"] = yAxisDivisions;
    m["fillArea"] = fillArea;
    m["showLegend"] = showLegend;
    m["legendPosition"] = legendPosition;
    m["showValuesInLegend"] = showValuesInLegend;
    chartDataWriteBase(m, *this);
    return m;
}

bool LineChartData::operator==(const LineChartData& o) const {
    return sameBase(o) && xLabels == o.xLabels && yValues == o.yValues && titles == o.titles && colors == o.colors &&
           useStraightLines == o.useStraightLines && showHorizontalLines == o.showHorizontalLines &&
           showVerticalLines == o.showVerticalLines && xLabelInterval == o.xLabelInterval &&
           useDashedGridLines == o.useDashedGridLines && yAxisDivisions == o.yAxisDivisions && fillArea == o.fillArea &&
           showLegend == o.showLegend && legendPosition == o.legendPosition &&
           showValuesInLegend == o.showValuesInLegend;
}

// ---- ChartDataFactory

Result<ChartDataPtr> ChartDataFactory::fromMap(const Json& map) {
    try {
        const Json& type = chartDataAt(map, "type");
        // A missing or unknown type is a success holding a null pointer, not a failure, so a
        // caller has to test the pointer as well as ok().
        if (!type.is_string()) return ChartDataPtr();
        const std::string& t = type.get_ref<const std::string&>();
        if (t == "line") {
            Result<LineChartData> d = LineChartData::fromMap(map);
            if (!d.ok()) return failure(d.error());
            return ChartDataPtr(std::make_shared<const LineChartData>(std::move(d).value()));
        }
        if (t == "pie") {
            Result<PieChartData> d = PieChartData::fromMap(map);
            if (!d.ok()) return failure(d.error());
            return ChartDataPtr(std::make_shared<const PieChartData>(std::move(d).value()));
        }
        return ChartDataPtr();
    } catch (const std::exception& e) {
        // The readers check every kind before they convert; this is the last guard.
        return failure(std::string("The chart map cannot be read: ") + e.what());
    }
}

// Pairs a record with the map made from it, and shares the pair as const so that the two cannot
// drift apart through this pointer.
ChartMapPtr chartValueOf(ChartDataPtr data) {
    ChartMap m;
    // The map has to be made before `data` is moved away on the next line. Without a record the
    // map stays null rather than becoming an empty object.
    if (data) m.map = data->toMap();
    m.data = std::move(data);
    return std::make_shared<const ChartMap>(std::move(m));
}

}  // namespace neska
