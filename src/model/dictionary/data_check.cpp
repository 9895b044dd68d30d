/*
 * Walks the fields of one record that have a server key, reports numbers and texts that break the
 * field's limits and, when asked, repairs them in the record. checkData builds a Walk and hands it
 * the fields one by one; Walk splits a list into its elements and picks the number or the text
 * check by type letter. Both checks read and write through the field's own accessors and add to
 * one shared result. That result stays ok as long as each problem found was repaired. An exception
 * from a field's check ends the walk and is added to the report.
 */
#include "model/dictionary/data_check.h"

#include <cmath>
#include <stdexcept>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/base_om.h"

namespace neska {

namespace {

// Keeps references to the table and the record, so it must not outlive either of them.
class Walk {
public:
    Walk(const DicTable& table, BaseOM& record, bool autoFix) : table_(table), record_(record), autoFix_(autoFix) {}

    void field(const DicField& f) {
        if (!f.isList()) {
            value(f, std::nullopt);
            return;
        }
        // The count is read once: a repair through the standard set replaces an element and leaves
        // the list's length alone.
        const int64_t n = f.count(record_);
        for (int64_t i = 0; i < n; ++i) value(f, i);
    }

    CheckDataResult result;

private:
    const DicTable& table_;
    BaseOM& record_;
    bool autoFix_;

    void value(const DicField& f, std::optional<int64_t> index) {
        // Amounts of both decimal types: a NaN or an infinity cannot be carried to the server.
        if (f.type == "N" || f.type == "F") number(f, index);
        else if (f.type == "C") text(f, index);
    }

    // The line naming the record is written with the first problem, so an empty report still means
    // that nothing was found.
    void issue(const std::string& text) {
        if (result.report.empty()) result.report = DicTableCheckData::getObj(table_, record_);
        result.report += text;
    }

    static std::string valueLine(const DicField& f, std::optional<int64_t> index, const std::string& v, bool quoted) {
        std::string line = "    " + f.name;
        if (index) line += "[" + std::to_string(*index) + "]";
        return line + " = " + (quoted ? "'" + v + "'" : v) + "\n";
    }

    // Turns the refusal text of set into an exception, which checkData catches and reports.
    // Callers store first and write the "FIXED" line afterwards, so a refused repair is not
    // reported as done.
    void store(const DicField& f, std::optional<int64_t> index, const FieldValue& v) {
        if (std::string e = f.set(record_, index, v); !e.empty()) throw std::runtime_error(e);
    }

    void number(const DicField& f, std::optional<int64_t> index) {
        const FieldValue v = f.get(record_, index);
        double d = 0;
        // An integer is finite after the conversion, so it can fail the length test alone. Any
        // other kind, absent included, throws.
        if (const double* p = std::get_if<double>(&v)) d = *p;
        else if (const int64_t* p = std::get_if<int64_t>(&v)) d = static_cast<double>(*p);
        else throw std::runtime_error(std::string("number expected, ") + fieldValueKindName(v) + " found");

        if (!std::isfinite(d)) {
            const char* what =
                std::isnan(d) ? "2285^- {0} is not a number\n" : "2288^- {0} is infinite (divided by 0?)\n";
            issue(TS::lArgs(what, {f.label}) + valueLine(f, index, describeValue(v), false));
            if (autoFix_) {
                // The zero must have the kind that was read, because the standard set refuses an
                // integer for a decimal.
                store(f, index, std::holds_alternative<double>(v) ? FieldValue(0.0) : FieldValue(int64_t{0}));
                result.report += TS::l("2286^    -> FIXED TO 0");
            } else {
                result.report += TS::l("2287^    -> COULD BE AUTOMATICALLY FIXED TO 0");
                result.ok = false;
                result.fixable = true;
            }
            result.report += "\n";
            return;
        }
        if (f.type != "N") return;
        // Too many digits cannot be repaired without changing the amount: reported only, and the
        // record keeps its value.
        const std::string s = NumericTools::formatFixed(d, f.decimals);
        // The whole formatted text is measured, so whatever it holds besides digits counts against
        // the length too.
        if (StringTools::length(s) > f.length) {
            issue(TS::lArgs("2289^- {0} is too long (max {1} digits)\n", {f.label, f.length}) +
                  valueLine(f, index, s, index.has_value()) + TS::l("2290^    -> PLEASE FIX THE ISSUE MANUALLY !!!") +
                  "\n");
            result.ok = false;
        }
    }

    void text(const DicField& f, std::optional<int64_t> index) {
        const FieldValue v = f.get(record_, index);
        const std::string* p = std::get_if<std::string>(&v);
        if (!p) throw std::runtime_error(std::string("text expected, ") + fieldValueKindName(v) + " found");
        std::string s = *p;

        // A payment id is the server's own reference, blanks included.
        if (index || f.name != "paymentId") {
            // Trimming comes before the length test: with length 5 and autoFix, "abcde " becomes
            // "abcde" and is not truncated. Without autoFix s keeps its blank, so both problems
            // are reported.
            std::string trimmed = StringTools::trim(s);
            if (trimmed != s) {
                issue(TS::lArgs("2291^- {0} has heading or trailing spaces\n", {f.label}) +
                      valueLine(f, index, s, true));
                if (autoFix_) {
                    store(f, index, trimmed);
                    s = std::move(trimmed);
                    result.report += TS::l("2292^    -> FIXED BY TRIMMING");
                } else {
                    result.report += TS::l("2293^    -> COULD BE AUTOMATICALLY FIXED BY TRIMMING");
                    result.ok = false;
                    result.fixable = true;
                }
                result.report += "\n";
            }
        }
        if (StringTools::length(s) > f.length) {
            issue(TS::lArgs("2294^- {0} is too long (max {1} chars)\n", {f.label, f.length}) +
                  valueLine(f, index, s, true));
            if (autoFix_) {
                store(f, index, StringTools::left(s, f.length));
                result.report += TS::lArgs("2295^    -> FIXED BY TRUNCATING TO {0} CHARS", {f.length});
            } else {
                result.report += TS::lArgs("2296^    -> COULD BE AUTOMATICALLY FIXED BY TRUNCATING TO {0} CHARS",
                                           {f.length});
                result.ok = false;
                result.fixable = true;
            }
            result.report += "\n";
        }
    }
};

}  // namespace

std::string DicTableCheckData::getObj(const DicTable& table, const BaseOM& record) {
    return table.name + ": " + record.toString() + "\n";
}

CheckDataResult DicTableCheckData::checkData(const DicTable& table, BaseOM& record, bool autoFix) {
    // These tables are not checked at all: the default result is ok with an empty report.
    if (StringTools::startsWith(table.name, "Admin")) return {};
    Walk walk(table, record, autoFix);
    // Declared outside the try so that the handler can name the field that failed.
    std::string current;
    try {
        for (const DicField& f : table.fields()) {
            if (f.apiName.empty()) continue;
            current = f.name;
            walk.field(f);
        }
    } catch (const std::exception& e) {
        CheckDataResult& r = walk.result;
        if (r.report.empty()) r.report = getObj(table, record);
        r.report += "\nException in checkData() on " + table.name + "." + current + ":\n" + e.what() + "\n";
        r.ok = false;
    }
    // Ok with a report means that all problems found were repaired, which is logged as a warning.
    // Unrepaired ones are left to the caller, through the result.
    if (walk.result.ok && !walk.result.report.empty()) LogService::warning(walk.result.report);
    return walk.result;
}

}  // namespace neska
