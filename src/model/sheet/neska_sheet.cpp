#include "model/sheet/neska_sheet.h"

#include <date/date.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/services/date_tools.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska {

const char* sheetColumnTypeName(SheetColumnType type) {
    switch (type) {
        case SheetColumnType::String: return "String";
        case SheetColumnType::Int: return "int";
        case SheetColumnType::Double: return "double";
        case SheetColumnType::Bool: return "bool";
        case SheetColumnType::DateTime: return "DateTime";
        case SheetColumnType::Control: return "GenControl";
    }
    return "String";
}

std::optional<SheetColumnType> sheetColumnTypeFromName(std::string_view name) {
    for (SheetColumnType t : {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double,
                              SheetColumnType::Bool, SheetColumnType::DateTime, SheetColumnType::Control})
        if (name == sheetColumnTypeName(t)) return t;
    return std::nullopt;
}

namespace {

std::string newUuidV4() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

// Decimals as a two-decimal text, the way the sheet's character widths and dump count them.
std::string fixed2Text(double v) {
    if (std::isfinite(v) && std::fabs(v) >= 1e21) return NumericTools::formatShortest(v);
    return NumericTools::formatFixed(v, 2);
}

// The shortest text that reads back as the value, with a point and at least one decimal between
// 1e-6 and 1e21 ("3.0", "0.000001"), else in exponent form ("1e+21", "1.5e-7").
std::string shortestText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t ePos = sci.find('e');
    std::string digits;
    bool negative = false;
    for (char c : sci.substr(0, ePos)) {
        if (c == '-') negative = true;
        else if (c != '.') digits += c;
    }
    int exponent = 0;
    const std::string_view expText = sci.substr(ePos + 1);
    std::from_chars(expText.data() + (expText[0] == '+' ? 1 : 0), expText.data() + expText.size(), exponent);
    std::string out = negative ? "-" : "";
    if (exponent >= -6 && exponent < 21) {
        const int pointAt = exponent + 1;  // digits before the point
        if (pointAt <= 0) {
            out += "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
        } else if (static_cast<size_t>(pointAt) >= digits.size()) {
            out += digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
}

// "yyyy-MM-dd HH:mm:ss.SSS" without going through a pattern: the pixel widths write one per cell.
std::string dateTimeText(const DateTime& d) {
    constexpr int64_t kMicrosPerDay = 86400LL * 1000000;
    const int64_t wall = d.wallMicros();
    const int64_t days = DateTime::floorDiv(wall, kMicrosPerDay);
    const date::year_month_day ymd{date::sys_days{date::days{days}}};
    const int year = static_cast<int>(ymd.year());
    if (year < 0 || year > 9999) return d.format("yyyy-MM-dd HH:mm:ss.SSS");
    const int64_t ms = (wall - days * kMicrosPerDay) / 1000;
    char text[24];
    auto put = [&text](size_t at, int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10) text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, static_cast<unsigned>(ymd.month()), 2);
    text[7] = '-';
    put(8, static_cast<unsigned>(ymd.day()), 2);
    text[10] = ' ';
    put(11, ms / 3600000, 2);
    text[13] = ':';
    put(14, ms / 60000 % 60, 2);
    text[16] = ':';
    put(17, ms / 1000 % 60, 2);
    text[19] = '.';
    put(20, ms % 1000, 3);
    return std::string(text, 23);
}

int sign(int64_t a, int64_t b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Decimals in the order of their compareTo: -0.0 before 0.0, NaN equal to NaN and after the rest.
int compareDoubles(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) {
        if (a == 0 && std::signbit(a) != std::signbit(b)) return std::signbit(a) ? -1 : 1;
        return 0;
    }
    if (std::isnan(a)) return std::isnan(b) ? 0 : 1;
    return -1;
}

// Exact, whatever the magnitude: an integer is a +0 when it is 0.
int compareIntDouble(int64_t i, double d) {
    if (std::isnan(d)) return -1;
    if (d >= 9223372036854775808.0) return -1;
    if (d < -9223372036854775808.0) return 1;
    if (i == 0 && d == 0) return std::signbit(d) ? 1 : 0;
    const double whole = std::trunc(d);
    const auto wholeInt = static_cast<int64_t>(whole);
    if (i != wholeInt) return sign(i, wholeInt);
    const double fraction = d - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

// One code point at text[i], or false for a malformed sequence.
bool decodeUtf8(std::string_view text, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        return true;
    }
    size_t n;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) n = 1, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) n = 2, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) n = 3, cp = b0 & 0x07, min = 0x10000;
    else return false;
    if (i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The first UTF-16 code unit of a code point: what orders texts at their first difference.
char32_t firstUnit(char32_t cp) { return cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10); }

// The length of the UTF-8 sequence a lead byte starts.
size_t sequenceLength(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Texts in the order of their UTF-16 code units, without converting them: bytes up to the first
// difference, then code point by code point from the start of the one that differs. A malformed
// text is converted after all.
int compareUtf16(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return 0;
    auto continuation = [](std::string_view t, size_t at) {
        return at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80;
    };
    while (i > 0 && (continuation(a, i) || continuation(b, i))) --i;
    // From a code point's start the bytes before the difference decode alike in both.
    for (;;) {
        const bool endA = i == a.size();
        const bool endB = i == b.size();
        if (endA || endB) {
            if (endA && endB) return 0;
            char32_t rest = 0;
            // A malformed rest may not read as characters.
            if (!decodeUtf8(endA ? b : a, i, rest)) break;
            return endA ? -1 : 1;
        }
        char32_t ca = 0;
        char32_t cb = 0;
        if (!decodeUtf8(a, i, ca) || !decodeUtf8(b, i, cb)) break;
        if (ca != cb) {
            const char32_t ua = firstUnit(ca);
            const char32_t ub = firstUnit(cb);
            if (ua != ub) return ua < ub ? -1 : 1;
            return ca < cb ? -1 : 1;
        }
        i += sequenceLength(ca);
    }
    const std::u16string ua = StringTools::toUtf16(a);
    const std::u16string ub = StringTools::toUtf16(b);
    return ua < ub ? -1 : (ub < ua ? 1 : 0);
}

// The order of two cells; false when they do not compare.
bool compareCells(const SheetCell& a, const SheetCell& b, int& out) {
    // Variant indexes: 0 none, 1 bool, 2 int, 3 double, 4 text, 5 date-time, 6 control.
    const size_t ia = a.variant().index();
    const size_t ib = b.variant().index();
    if (ia == 4 && ib == 4) {
        out = compareUtf16(a.asString(), b.asString());
        return true;
    }
    if ((ia == 2 || ia == 3) && (ib == 2 || ib == 3)) {
        if (ia == 2 && ib == 2) out = sign(a.asInt(), b.asInt());
        else if (ia == 3 && ib == 3) out = compareDoubles(a.asDouble(), b.asDouble());
        else if (ia == 2) out = compareIntDouble(a.asInt(), b.asDouble());
        else out = -compareIntDouble(b.asInt(), a.asDouble());
        return true;
    }
    if (ia == 1 && ib == 1) {
        out = a.asBool() == b.asBool() ? 0 : (a.asBool() ? 1 : -1);
        return true;
    }
    if ((ia == 0 || ia == 5) && (ib == 0 || ib == 5)) {
        if (ia == 0 || ib == 0) out = ia == ib ? 0 : (ia == 0 ? -1 : 1);
        else {
            const auto c = a.asDateTime() <=> b.asDateTime();
            out = c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        return true;
    }
    return false;
}

std::string compareError(const SheetCell& a, const SheetCell& b) {
    return "can't compare " + NeskaSheet::plainText(a) + " " + a.typeName() + " with " + NeskaSheet::plainText(b) +
           " " + b.typeName();
}

const SheetCell& keyCell(const SheetRow& row, size_t i) {
    static const SheetCell none;
    return i < row.size() ? row[i] : none;
}

constexpr int kNoOrder = 2;

// The order of the first `keys` key cells of two rows; kNoOrder, with the key in failedKey, when a
// pair met does not compare.
int compareKeys(const SheetRow& a, const SheetRow& b, size_t keys, size_t& failedKey) {
    for (size_t k = 0; k < keys; ++k) {
        int c = 0;
        if (!compareCells(keyCell(a, k), keyCell(b, k), c)) {
            failedKey = k;
            return kNoOrder;
        }
        if (c != 0) return c;
    }
    return 0;
}

}  // namespace

NeskaSheet::NeskaSheet() : headerLayout(HeaderLayout::defaultLayout()), uniqueId_(newUuidV4()) {}

Result<NeskaSheet> NeskaSheet::create(NeskaSheetArgs args) {
    if (args.titles.size() != args.types.size()) return failure("titles and types must have the same length");
    if (args.keyColumnCount < 0) return failure("keyColumnCount must not be negative");
    NeskaSheet sheet;
    if (!args.uniqueId.empty()) sheet.uniqueId_ = std::move(args.uniqueId);
    if (args.headerLayout) sheet.headerLayout = std::move(*args.headerLayout);
    sheet.formats = std::move(args.formats);
    sheet.titleTextStyle = std::move(args.titleTextStyle);
    sheet.horizontalPadding = args.horizontalPadding;
    sheet.titleHeight = args.titleHeight;
    sheet.rowHeight = args.rowHeight;
    sheet.isHeaderVisible = args.isHeaderVisible;
    sheet.isHoverEnabled = args.isHoverEnabled;
    sheet.keyColumnCount_ = args.keyColumnCount;
    sheet.types_ = std::move(args.types);
    sheet.titles_ = std::move(args.titles);
    if (!sheet.titles_.empty()) {
        SheetRow titleRow(sheet.titles_.begin(), sheet.titles_.end());
        sheet.columnsWidths_ = _getColumnsWidths({std::move(titleRow)});
    }
    if (!args.data.empty()) {
        std::string error = sheet.setData(std::move(args.data));
        if (!error.empty()) return failure(std::move(error));
    }
    return sheet;
}

SheetColumnType NeskaSheet::columnType(size_t i) const {
    return i < types_.size() ? types_[i] : SheetColumnType::String;
}

std::vector<std::string> NeskaSheet::typeNames() const {
    std::vector<std::string> names;
    names.reserve(types_.size());
    for (SheetColumnType t : types_) names.emplace_back(sheetColumnTypeName(t));
    return names;
}

std::string NeskaSheet::setColumns(std::vector<std::string> titles, std::vector<SheetColumnType> types) {
    if (titles.size() != types.size()) return "titles and types must have the same length";
    titles_ = std::move(titles);
    types_ = std::move(types);
    for (size_t i = 0; i < titles_.size(); ++i) widen(i, SheetCell(titles_[i]));
    changed();
    return "";
}

std::string NeskaSheet::cellText(const SheetCell& v) {
    if (v.isNull()) return "null";
    if (v.isString()) return v.asString();
    if (v.isInt()) return std::to_string(v.asInt());
    if (v.isDouble()) return fixed2Text(v.asDouble());
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isDateTime()) return DateTools::ddMMyyyyHHmm(v.asDateTime());
    return v.asControl().label();
}

std::string NeskaSheet::plainText(const SheetCell& v) {
    if (v.isDouble()) return shortestText(v.asDouble());
    if (v.isDateTime()) return dateTimeText(v.asDateTime());
    return cellText(v);
}

Result<int> NeskaSheet::compareDynamic(const SheetCell& a, const SheetCell& b) {
    int c = 0;
    if (!compareCells(a, b, c)) return failure(compareError(a, b));
    return c;
}

std::vector<int> NeskaSheet::_getColumnsWidths(const std::vector<SheetRow>& rows) {
    if (rows.empty() || rows.front().empty()) return {};
    std::vector<int> widths(rows.front().size(), 0);
    for (const SheetRow& row : rows) {
        // A longer row than the first still counts.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t j = 0; j < row.size(); ++j)
            widths[j] = std::max(widths[j], static_cast<int>(StringTools::length(cellText(row[j]))));
    }
    return widths;
}

void NeskaSheet::widen(size_t column, const SheetCell& value) {
    if (columnsWidths_.size() <= column) columnsWidths_.resize(column + 1, 0);
    const int length = static_cast<int>(value.isString() ? StringTools::length(value.asString())
                                                         : StringTools::length(cellText(value)));
    columnsWidths_[column] = std::max(columnsWidths_[column], length);
}

std::string NeskaSheet::addData(SheetRow row) {
    if (keyColumnCount_ <= 0) {
        for (size_t i = 0; i < row.size(); ++i) widen(i, row[i]);
        data_.push_back(std::move(row));
        changed();
        return "";
    }
    return addKeyed(row);
}

// The rows are in strictly ascending key order, and every row meets, at the first key where it
// differs from the others of its group (the rows of equal keys before it), a key of the same kind
// as theirs: the walk of the rows from the first compares a new row with every row up to its
// place, so it refuses a row exactly when one of those keys does not compare with the new row's.
// Searching the blocks' last rows, then within one block, meets such a key whenever the walk does
// (the rows that do not compare lie between those below and those above the new row, and the
// search must look at a row on either side of the place it answers), and answers the same place.
std::string NeskaSheet::addKeyed(SheetRow& row) {
    const auto keys = static_cast<size_t>(keyColumnCount_);
    auto& blocks = data_.blocks_;
    size_t failedKey = 0;
    std::optional<SheetRows::Place> place;  // where the row goes, or the row it merges into
    bool merge = false;
    bool refused = false;

    if (data_.empty()) {
        place = SheetRows::Place{blocks.size(), 0};
    } else {
        // In key order, rows come after the last one.
        const int last = compareKeys(row, data_.back(), keys, failedKey);
        if (last == kNoOrder) {
            refused = true;
        } else if (last > 0) {
            place = SheetRows::Place{blocks.size(), 0};
        } else {
            // The first block whose last row is not below the new row (the last block is).
            size_t lo = 0;
            size_t hi = blocks.size() - 1;
            while (lo < hi && !refused) {
                const size_t mid = lo + (hi - lo) / 2;
                const int c = compareKeys(row, blocks[mid].back(), keys, failedKey);
                if (c == kNoOrder) refused = true;
                else if (c > 0) lo = mid + 1;
                else hi = mid;
            }
            // Then the first row of that block that is not below it.
            const std::vector<SheetRow>& block = blocks[lo];
            size_t first = 0;
            size_t end = block.size() - 1;
            while (first < end && !refused) {
                const size_t mid = first + (end - first) / 2;
                const int c = compareKeys(row, block[mid], keys, failedKey);
                if (c == kNoOrder) refused = true;
                else if (c > 0) first = mid + 1;
                else end = mid;
            }
            if (!refused) {
                const int c = compareKeys(row, block[first], keys, failedKey);
                if (c == kNoOrder) refused = true;
                place = SheetRows::Place{lo, first};
                merge = c == 0;
            }
        }
    }

    if (refused) {
        // The walk stops at the first row whose keys before failedKey equal the new row's: all
        // its keys before compare, and the one at failedKey does not.
        for (;;) {
            size_t lo = 0;
            size_t hi = data_.size();
            bool again = false;
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                size_t k = 0;
                const int c = compareKeys(row, data_[mid], failedKey, k);
                if (c == kNoOrder) {
                    failedKey = k;
                    again = true;
                    break;
                }
                if (c > 0) lo = mid + 1;
                else hi = mid;
            }
            if (again) continue;
            const SheetCell& existing = keyCell(data_[std::min(lo, data_.size() - 1)], failedKey);
            return compareError(keyCell(row, failedKey), existing);
        }
    }

    if (!merge) {
        for (size_t i = 0; i < row.size(); ++i) widen(i, row[i]);
        data_.insert(*place, std::move(row));
        changed();
        return "";
    }

    // Every cell of the merge is checked before any is added: never half a merge.
    SheetRow& target = data_.at(*place);
    auto refusal = [&](size_t j, const std::string& into) {
        return "can't add " + plainText(row[j]) + " " + row[j].typeName() + " to " + into + " in column " +
               std::to_string(j);
    };
    for (size_t j = keys; j < row.size(); ++j) {
        const SheetCell& add = row[j];
        if (!add.isNumber()) continue;
        if (j >= target.size()) return refusal(j, "a missing cell");
        const SheetCell& into = target[j];
        if (!into.isNumber()) return refusal(j, plainText(into) + " " + into.typeName());
        int64_t total = 0;
        if (into.isInt() && add.isInt() && __builtin_add_overflow(into.asInt(), add.asInt(), &total))
            return refusal(j, plainText(into) + " " + into.typeName()) + ": the total is beyond 64 bits";
    }
    for (size_t i = 0; i < row.size(); ++i) widen(i, row[i]);
    for (size_t j = keys; j < row.size(); ++j) {
        const SheetCell& add = row[j];
        if (!add.isNumber()) continue;
        SheetCell& into = target[j];
        if (into.isInt() && add.isInt()) {
            into = SheetCell(into.asInt() + add.asInt());  // checked above
        } else {
            const double a = into.isInt() ? static_cast<double>(into.asInt()) : into.asDouble();
            const double b = add.isInt() ? static_cast<double>(add.asInt()) : add.asDouble();
            into = SheetCell(a + b);
        }
        // The total may be wider than any of the cells that made it.
        widen(j, into);
    }
    changed();
    return "";
}

std::string NeskaSheet::setData(std::vector<SheetRow> rows) {
    SheetRows before = std::move(data_);
    const std::vector<int> widthsBefore = columnsWidths_;
    data_.clear();
    for (SheetRow& row : rows) {
        std::string error = addData(std::move(row));
        if (!error.empty()) {
            data_ = std::move(before);
            columnsWidths_ = widthsBefore;
            return error;
        }
    }
    changed();
    return "";
}

void NeskaSheet::computeColumnsPixelWidths(std::shared_ptr<const SheetTextMeasurer> measurer) {
    if (titles_.empty() || data_.empty() || data_.front().empty()) {
        columnsPixelWidths.clear();
        return;
    }
    const size_t n = std::max(titles_.size(), data_.front().size());
    if (!autoColumnsPixelWidths && columnsPixelWidths.size() == n) return;
    if (!measurer) measurer = SheetTextMeasurer::installed();

    WidthsCache& cache = widthsCache_;
    if (cache.valid && cache.revision == revision_ && cache.horizontalPadding == horizontalPadding &&
        cache.style == titleTextStyle && cache.measurer == measurer) {
        columnsPixelWidths = cache.widths;
        return;
    }

    const double extra = 2 * horizontalPadding + 18;
    const double maxWidth = kMeasureMaxWidth;
    std::unordered_map<std::string, double> measured;
    auto measure = [&](std::string_view text) {
        auto it = measured.find(std::string(text));
        if (it != measured.end()) return it->second;
        const double m = std::clamp(measurer->measure(text, titleTextStyle, maxWidth), 0.0, maxWidth);
        measured.emplace(std::string(text), m);
        return m;
    };

    std::vector<double> widths(n, 0.0);
    // What each title's lines need with the padding either side (and the menu button in the first
    // column): the 95 % below would cut a long line.
    std::vector<double> titleWidths(n, 0.0);
    for (size_t i = 0; i < titles_.size(); ++i) {
        const double title = measure(titles_[i]);
        widths[i] = title + extra + (i == 0 ? 36 : 0);
        titleWidths[i] = std::ceil(title) + 2 * horizontalPadding + (i == 0 ? 36 : 0);
    }
    std::string buffer;
    for (const SheetRow& row : data_) {
        // Cells beyond the columns have no column to widen.
        const size_t cells = std::min(row.size(), n);
        for (size_t i = 0; i < cells; ++i) {
            const SheetCell& cell = row[i];
            std::string_view text;
            if (cell.isString()) {
                text = cell.asString();
            } else {
                buffer = cell.isControl() ? cell.asControl().label() + "1234" : plainText(cell);
                text = buffer;
            }
            const double first = i == 0 ? 36 : 0;
            const double factor = cell.isControl() ? 0.7 : 1.0;
            const double bound = std::clamp(measurer->upperBound(text, titleTextStyle, maxWidth), 0.0, maxWidth);
            if ((bound + extra + first) * factor <= widths[i]) continue;
            widths[i] = std::max(widths[i], (measure(text) + extra + first) * factor);
        }
    }
    for (size_t i = 0; i < n; ++i) widths[i] = std::max(widths[i] * 0.95, titleWidths[i]);

    cache.valid = true;
    cache.revision = revision_;
    cache.horizontalPadding = horizontalPadding;
    cache.style = titleTextStyle;
    cache.measurer = std::move(measurer);
    cache.widths = widths;
    columnsPixelWidths = std::move(widths);
}

void NeskaSheet::fixColumnsPixelWidths(const std::vector<int>& widths) {
    if (widths.empty()) return;
    columnsPixelWidths.assign(titles_.size(), 0.0);
    for (size_t i = 0; i < titles_.size(); ++i)
        columnsPixelWidths[i] = static_cast<double>(i < widths.size() ? widths[i] : widths.back());
}

std::string NeskaSheet::toString() const {
    auto width = [this](size_t i) -> int64_t { return i < columnsWidths_.size() ? columnsWidths_[i] : 0; };
    std::string out;
    for (size_t i = 0; i < titles_.size(); ++i) out += StringTools::padRight(titles_[i], width(i) + 1);
    out += "\n";
    for (size_t i = 0; i < titles_.size(); ++i) out += std::string(static_cast<size_t>(width(i)), '-') + " ";
    out += "\n";
    for (const SheetRow& row : data_) {
        for (size_t j = 0; j < row.size(); ++j) {
            const SheetCell& cell = row[j];
            if (cell.isNumber()) {
                out += StringTools::padLeft(cellText(cell), width(j)) + " ";
            } else if (cell.isControl()) {
                out += StringTools::padRight(cell.asControl().fieldName() + "-" + cell.asControl().label(),
                                             width(j) + 1);
            } else {
                out += StringTools::padRight(cellText(cell), width(j) + 1);
            }
        }
        out += "\n";
    }
    return out;
}

}  // namespace neska
