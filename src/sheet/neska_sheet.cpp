/*
 * Holds a result sheet's rows, kept in key order as they are added, with rows of equal keys merged
 * by summing their numbers. addData first sizes the columns through widen and cellText, then looks
 * for the row's place with compareKeys, which goes cell by cell through compareCells. The search
 * stops at the first row with greater keys, so it relies on the rows already being in ascending
 * key order.
 */
#include "sheet/neska_sheet.h"

#include <algorithm>

#include "services/base/date_tools.h"
#include "tools/numeric_tools.h"
#include "tools/string_tools.h"

namespace neska {

const char* sheetColumnTypeName(SheetColumnType type) {
    switch (type) {
        case SheetColumnType::String: return "String";
        case SheetColumnType::Int: return "int";
        case SheetColumnType::Double: return "double";
        case SheetColumnType::Bool: return "bool";
        case SheetColumnType::DateTime: return "DateTime";
    }
    return "String";
}

std::optional<SheetColumnType> sheetColumnTypeFromName(std::string_view name) {
    // Goes through the forward mapping, so both directions agree. A new type must join this list
    // too, or its name is not found.
    for (SheetColumnType t : {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double,
                              SheetColumnType::Bool, SheetColumnType::DateTime})
        if (name == sheetColumnTypeName(t)) return t;
    return std::nullopt;
}

std::vector<std::string> NeskaSheet::typeNames() const {
    std::vector<std::string> names;
    names.reserve(types.size());
    for (SheetColumnType t : types) names.emplace_back(sheetColumnTypeName(t));
    return names;
}

std::string NeskaSheet::cellText(const DynValue& v) {
    if (v.isNull()) return "null";
    if (v.isString()) return v.asString();
    if (v.isInt()) return std::to_string(v.asInt());
    if (v.isDouble()) return NumericTools::formatFixed(v.asDouble(), 2);
    if (v.isBool()) return v.asBool() ? "true" : "false";
    // Whatever passed the tests above is taken to be a date-time.
    return DateTools::ddMMyyyyHHmm(v.asDateTime());
}

namespace {

bool isNumber(const DynValue& v) { return v.isInt() || v.isDouble(); }
double numberOf(const DynValue& v) { return v.isInt() ? static_cast<double>(v.asInt()) : v.asDouble(); }

template <typename T>
int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

DynValue sum(const DynValue& a, const DynValue& b) {
    // Two integers give an integer; a decimal on either side makes the total a decimal, so 2 and
    // 0.5 give 2.5.
    if (a.isInt() && b.isInt()) return DynValue(static_cast<int64_t>(a.asInt() + b.asInt()));
    return DynValue(numberOf(a) + numberOf(b));
}

}  // namespace

int NeskaSheet::compareCells(const DynValue& a, const DynValue& b) {
    // Null against a value compares false with true and gives -1, so null sorts first; two nulls
    // are equal.
    if (a.isNull() || b.isNull()) return order(!a.isNull(), !b.isNull());
    if (isNumber(a) && isNumber(b)) {
        // Integers are not turned into doubles here, as a double cannot tell apart all integers
        // beyond 2^53.
        if (a.isInt() && b.isInt()) return order(a.asInt(), b.asInt());
        return order(numberOf(a), numberOf(b));
    }
    // Texts in UTF-16 order, as everywhere else in the system.
    if (a.isString() && b.isString())
        return order(StringTools::toUtf16(a.asString()), StringTools::toUtf16(b.asString()));
    if (a.isDateTime() && b.isDateTime()) return order(a.asDateTime(), b.asDateTime());
    if (a.isBool() && b.isBool()) return order(a.asBool(), b.asBool());
    return order(StringTools::toUtf16(cellText(a)), StringTools::toUtf16(cellText(b)));
}

int NeskaSheet::compareKeys(const SheetRow& a, const SheetRow& b) const {
    static const DynValue none;
    for (size_t i = 0; i < static_cast<size_t>(keyColumnCount); ++i) {
        // A key cell that a short row lacks is compared as a default DynValue instead of being
        // read past the row's end.
        int c = compareCells(i < a.size() ? a[i] : none, i < b.size() ? b[i] : none);
        if (c) return c;
    }
    return 0;
}

void NeskaSheet::widen(size_t column, const DynValue& value) {
    int len = static_cast<int>(StringTools::length(cellText(value)));
    columnWidths[column] = std::max(columnWidths[column], len);
}

void NeskaSheet::addData(SheetRow row) {
    // widen indexes columnWidths directly, so the list must cover the row first.
    if (columnWidths.size() < row.size()) columnWidths.resize(row.size(), 0);
    for (size_t i = 0; i < row.size(); ++i) widen(i, row[i]);
    // Without key columns nothing is merged and rows keep their order of arrival.
    if (keyColumnCount <= 0) {
        rows.push_back(std::move(row));
        return;
    }
    // With keys 1 and 3 present, a new 2 passes the 1, compares less than the 3 and goes in before
    // it.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        int c = compareKeys(row, *it);
        if (c == 0) {
            SheetRow& target = *it;
            // Starts after the keys, which are equal already: "A", 5 and a new "A", 7 leave one
            // row "A", 12.
            for (size_t i = static_cast<size_t>(keyColumnCount); i < row.size(); ++i) {
                if (!isNumber(row[i])) continue;
                if (target.size() <= i) target.resize(i + 1);
                // A cell without a number takes the new one; a text is never overwritten.
                if (target[i].isNull()) target[i] = row[i];
                else if (isNumber(target[i])) target[i] = sum(target[i], row[i]);
                else continue;
                // The total may be wider than any of the cells that made it.
                widen(i, target[i]);
            }
            return;
        }
        if (c < 0) {
            rows.insert(it, std::move(row));
            return;
        }
    }
    rows.push_back(std::move(row));
}

}  // namespace neska
