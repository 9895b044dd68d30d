#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"

namespace neska {

// The dashboard's figures, as the statistics worker hands them to the screen: one JSON object in
// the setting "no_cache_dashboard", written whole after each step of a computation.
struct StatDashBoard {
    std::optional<DateTime> dateLastCompute;  // local; none before the first computation ends
    int64_t yearFrom = 0;                     // 0: the folder has no documents
    int64_t yearTo = 0;
    int64_t offset = 0;
    std::vector<std::vector<double>> array;  // per year, the running turnover of its 12 months
    std::vector<std::string> titleRows;      // the years
    std::vector<std::string> titleCols;      // the 12 month labels, translated
    std::vector<double> listTO;              // turnover per year, index 0 = yearFrom
    std::vector<double> listYTD;             // year-to-date turnover per year
    int64_t countToDeliver = 0;
    double amountToDeliver = 0.0;
    int64_t countToInvoice = 0;
    double amountToInvoice = 0.0;
    int64_t countToSendToPeppol = 0;
    int64_t countRejectedByPeppol = 0;
    int64_t countToCheckPeppol = 0;
    int64_t stockLowerMin = 0;
    int64_t futureStockLowerZero = 0;
    int64_t futureStockLowerMin = 0;
    bool computingTO = false;
    bool computingToDeliver = false;
    bool computingToInvoice = false;
    bool computingStock = false;

    StatDashBoard() = default;
    StatDashBoard(int64_t from, int64_t to) : yearFrom(from), yearTo(to) {}

    // Every group is being computed.
    void computing();
    bool anyComputing() const { return computingTO || computingToDeliver || computingToInvoice || computingStock; }

    // The JSON text, keys in their fixed order; integers without a point, reals always with one,
    // the amounts and the yearly lists to the cent.
    std::string toJson() const;
    // The record of a stored text; an error when the text is not JSON or a key holds a value of
    // another type (an integer key given a real, a list given a text...). A missing or null key
    // takes its default; an "array" of only zeros reads with 0.01 in its first row, so that the
    // chart has a scale.
    static Result<StatDashBoard> fromJson(const std::string& text);

    bool operator==(const StatDashBoard&) const = default;
};

}  // namespace neska
