/*
 * Turns the dashboard's figures into one JSON text and back. The small readers check a value's
 * type before converting it and throw std::invalid_argument with the key's name, so that fromJson
 * can turn every such refusal into one error result. A field whose key is missing or null is left
 * as the default record has it.
 */
#include "screens/ui_gen/dashboard/stat_dash_board.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/numeric_tools.h"

namespace neska {

namespace {

using Json = nlohmann::ordered_json;

// A real read from JSON: any number (a writer that drops the point of 150.0 loses nothing).
double readReal(const Json& j, const char* key) {
    if (!j.is_number()) throw std::invalid_argument(std::string(key) + " is not a number");
    return j.get<double>();
}

// Stricter than readReal: nlohmann keeps 3 and 3.0 as different number types, so 3 is taken and
// 3.0 throws instead of being cut to an integer.
int64_t readInteger(const Json& j, const char* key) {
    if (!j.is_number_integer()) throw std::invalid_argument(std::string(key) + " is not an integer");
    return j.get<int64_t>();
}

bool readBool(const Json& j, const char* key) {
    if (!j.is_boolean()) throw std::invalid_argument(std::string(key) + " is not a boolean");
    return j.get<bool>();
}

std::string readText(const Json& j, const char* key) {
    if (!j.is_string()) throw std::invalid_argument(std::string(key) + " is not a text");
    return j.get<std::string>();
}

// Treats a null like a missing key, so callers test one pointer for both. The pointer refers into
// the object and holds only as long as that object does.
const Json* field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Gives back the same reference once it is known to be an array. Without the check a range-for
// over a plain value such as 5 would visit it as a single element.
const Json& list(const Json& j, const char* key) {
    if (!j.is_array()) throw std::invalid_argument(std::string(key) + " is not a list");
    return j;
}

// One element of another type refuses the whole list; the error names the list's key, not the
// position.
std::vector<double> reals(const Json& j, const char* key) {
    std::vector<double> out;
    for (const Json& v : list(j, key)) out.push_back(readReal(v, key));
    return out;
}

std::vector<std::string> texts(const Json& j, const char* key) {
    std::vector<std::string> out;
    for (const Json& v : list(j, key)) out.push_back(readText(v, key));
    return out;
}

// Starts from Json::array() so that no values give [] and not null. With toCent, 1234.567 is
// written as 1234.57.
Json realList(const std::vector<double>& values, bool toCent) {
    Json out = Json::array();
    for (double v : values) out.push_back(toCent ? NumericTools::round2(v) : v);
    return out;
}

}  // namespace

// Sets the four flags together. They are part of the JSON record, so a reader of the stored text
// sees the computation too.
void StatDashBoard::computing() {
    computingTO = true;
    computingToDeliver = true;
    computingToInvoice = true;
    computingStock = true;
}

// The order of the assignments below is the order of the keys in the text, because ordered_json
// keeps insertion order.
std::string StatDashBoard::toJson() const {
    Json j = Json::object();
    // Without a date the key is still written, as null, which fromJson reads back as no date.
    j["dateLastCompute"] = dateLastCompute ? Json(dateLastCompute->toIso8601()) : Json(nullptr);
    j["yearFrom"] = yearFrom;
    j["yearTo"] = yearTo;
    j["offset"] = 0;
    Json rows = Json::array();
    // The monthly rows keep their full precision; only the yearly lists and the two amounts are
    // rounded.
    for (const std::vector<double>& row : array) rows.push_back(realList(row, false));
    j["array"] = std::move(rows);
    j["titleRows"] = titleRows;
    j["titleCols"] = titleCols;
    j["listTO"] = realList(listTO, true);
    j["listYTD"] = realList(listYTD, true);
    j["countToDeliver"] = countToDeliver;
    j["amountToDeliver"] = NumericTools::round2(amountToDeliver);
    j["countToInvoice"] = countToInvoice;
    j["amountToInvoice"] = NumericTools::round2(amountToInvoice);
    j["countToSendToPeppol"] = countToSendToPeppol;
    j["countRejectedByPeppol"] = countRejectedByPeppol;
    j["countToCheckPeppol"] = countToCheckPeppol;
    j["stockLowerMin"] = stockLowerMin;
    j["futureStockLowerZero"] = futureStockLowerZero;
    j["futureStockLowerMin"] = futureStockLowerMin;
    j["computingTO"] = computingTO;
    j["computingToDeliver"] = computingToDeliver;
    j["computingToInvoice"] = computingToInvoice;
    j["computingStock"] = computingStock;
    // nlohmann writes every double with a point or an exponent, whatever the locale.
    return j.dump();
}

// Fills a fresh record key by key and returns it only when all present keys were accepted; on an
// error the half-filled record is dropped with the function.
Result<StatDashBoard> StatDashBoard::fromJson(const std::string& text) {
    try {
        // Malformed text makes parse throw, which ends in the catch below like a wrong type does.
        const Json j = Json::parse(text);
        if (!j.is_object()) return failure("not a JSON object");
        StatDashBoard s;
        if (const Json* v = field(j, "dateLastCompute")) {
            // Two refusals are possible here: a value that is no text throws in readText, a text
            // that is no ISO date gives an empty optional and its own message.
            std::optional<DateTime> d = DateTime::parseIso8601(readText(*v, "dateLastCompute"));
            if (!d) return failure("dateLastCompute is not a date");
            s.dateLastCompute = d;
        }
        if (const Json* v = field(j, "yearFrom")) s.yearFrom = readInteger(*v, "yearFrom");
        if (const Json* v = field(j, "yearTo")) s.yearTo = readInteger(*v, "yearTo");
        if (const Json* v = field(j, "offset")) s.offset = readInteger(*v, "offset");
        if (const Json* v = field(j, "array")) {
            for (const Json& row : list(*v, "array")) s.array.push_back(reals(row, "array"));
        }
        if (const Json* v = field(j, "titleRows")) s.titleRows = texts(*v, "titleRows");
        if (const Json* v = field(j, "titleCols")) s.titleCols = texts(*v, "titleCols");
        if (const Json* v = field(j, "listTO")) s.listTO = reals(*v, "listTO");
        if (const Json* v = field(j, "listYTD")) s.listYTD = reals(*v, "listYTD");
        if (const Json* v = field(j, "countToDeliver")) s.countToDeliver = readInteger(*v, "countToDeliver");
        if (const Json* v = field(j, "amountToDeliver")) s.amountToDeliver = readReal(*v, "amountToDeliver");
        if (const Json* v = field(j, "countToInvoice")) s.countToInvoice = readInteger(*v, "countToInvoice");
        if (const Json* v = field(j, "amountToInvoice")) s.amountToInvoice = readReal(*v, "amountToInvoice");
        if (const Json* v = field(j, "countToSendToPeppol")) s.countToSendToPeppol = readInteger(*v, "countToSendToPeppol");
        if (const Json* v = field(j, "countRejectedByPeppol"))
            s.countRejectedByPeppol = readInteger(*v, "countRejectedByPeppol");
        if (const Json* v = field(j, "countToCheckPeppol")) s.countToCheckPeppol = readInteger(*v, "countToCheckPeppol");
        if (const Json* v = field(j, "stockLowerMin")) s.stockLowerMin = readInteger(*v, "stockLowerMin");
        if (const Json* v = field(j, "futureStockLowerZero"))
            s.futureStockLowerZero = readInteger(*v, "futureStockLowerZero");
        if (const Json* v = field(j, "futureStockLowerMin")) s.futureStockLowerMin = readInteger(*v, "futureStockLowerMin");
        if (const Json* v = field(j, "computingTO")) s.computingTO = readBool(*v, "computingTO");
        if (const Json* v = field(j, "computingToDeliver")) s.computingToDeliver = readBool(*v, "computingToDeliver");
        if (const Json* v = field(j, "computingToInvoice")) s.computingToInvoice = readBool(*v, "computingToInvoice");
        if (const Json* v = field(j, "computingStock")) s.computingStock = readBool(*v, "computingStock");

        // Starts false for an empty array, so that front() below is never called without a row.
        bool allZero = !s.array.empty();
        for (const std::vector<double>& row : s.array) {
            for (double v : row) allZero = allZero && v == 0.0;
        }
        // The first row is replaced whole by twelve values, whatever its length was: [[0, 0], [0,
        // 0]] reads as twelve times 0.01 and then [0, 0].
        if (allZero) s.array.front().assign(12, 0.01);
        return s;
    } catch (const std::exception& e) {
        // Catches both nlohmann's own exceptions and the readers' std::invalid_argument, as both
        // derive from std::exception; callers get a Result and no throw.
        return failure(e.what());
    }
}

}  // namespace neska
