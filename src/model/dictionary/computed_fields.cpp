/*
 * Adds calculated fields of documents and their rows to the dictionary's field maps. The two
 * append functions build entries whose closures take a record, cast it with as() and work out a
 * value (get) or a printed text (toText) anew at each call. Data from outside the record comes
 * through ComputedFieldLookups, whose functions are tested for presence and run inside guarded().
 * The casts stay outside guarded(), so a record of the wrong table still throws. Row fields also
 * use the thread's ComputedFieldBatch, which keeps layout settings and unit data from one row to
 * the next.
 */
#include "model/dictionary/computed_fields.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string_view>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/string_from.h"
#include "model/om_api/attachment.h"
#include "model/om_api/color.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"

namespace neska {

namespace {

using Lookups = ComputedFieldLookups;

// The record as the table's own class; a record of another table is a programming error.
template <typename R>
const R& as(const BaseConvert& record, const char* field) {
    // The pointer form of the cast gives null on a mismatch instead of throwing, which lets the
    // error below name both tables.
    if (const auto* r = dynamic_cast<const R*>(&record)) return *r;
    throw DicTypeError(std::string(field) + ": a record of " + record.schema().className +
                       " is not a record of the table " + R::recordSchema().className);
}

// Runs a lookup; a failing store is logged and counts as nothing found.
template <typename F>
auto guarded(const char* what, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        LogService::error(std::string("Computed field ") + what + ": " + e.what());
        // A value-initialised result: 0, false, an empty text or a null pointer, depending on the
        // lookup. Callers cannot tell it from a real answer of that value; those that must know
        // keep a flag of their own.
        return decltype(f()){};
    }
}

// Fills in what the computed fields have in common. The caller still has to set get and toText
// before adding the field to a map.
DicField computed(const char* name, const char* type, int length, int decimals, std::string label) {
    DicField f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    f.label = std::move(label);
    f.family = DicField::kComputedFamily;
    return f;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

template <typename R>
void addMonthAndYear(DicFieldMap& m) {
    // Without a date the value is 0 and the text two blanks. A date in March 2024 gives the month
    // 3, shown as "03", and the year 2024.
    DicField month = computed("month", "I", 2, 0, TS::l("224^Month"));
    month.get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        const auto& date = as<R>(r, "month").date;
        return int64_t{date ? date->month() : 0};
    };
    month.toText = [](const BaseConvert& r, std::optional<int64_t>, std::string_view) {
        const auto& date = as<R>(r, "month").date;
        return date ? twoDigits(date->month()) : std::string("  ");
    };
    m.add(std::move(month));

    DicField year = computed("year", "I", 4, 0, TS::l("2297^Year"));
    year.get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        const auto& date = as<R>(r, "year").date;
        return int64_t{date ? date->year() : 0};
    };
    year.toText = [](const BaseConvert& r, std::optional<int64_t>, std::string_view) {
        const auto& date = as<R>(r, "year").date;
        return date ? std::to_string(date->year()) : std::string("  ");
    };
    m.add(std::move(year));
}

// A text field whose value is the empty text and whose shown text is computed.
template <typename R>
void addShown(DicFieldMap& m, const char* name, std::string label,
              std::function<std::string(const R&, std::string_view)> shown) {
    // The closures below keep the name as a bare pointer, so it must outlive the field map; the
    // callers pass string literals.
    DicField f = computed(name, "M", 4, 0, std::move(label));
    f.get = [name](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        // Called only for its check: a record of another table throws here too, although the value
        // is the same for every record.
        as<R>(r, name);
        return std::string();
    };
    f.toText = [name, shown = std::move(shown)](const BaseConvert& r, std::optional<int64_t>,
                                                std::string_view format) { return shown(as<R>(r, name), format); };
    m.add(std::move(f));
}

double sum(const std::vector<double>& values) {
    double total = 0.0;
    for (double v : values) total += v;
    return total;
}

// --- Documents ---

std::string paymentsText(const Doc& doc) {
    // The list is copied inside the guard, so a throw from docPayments() leaves an empty list and
    // thus an empty text.
    const std::vector<DocPayment> payments =
        guarded("payments", [&doc] { return std::vector<DocPayment>(doc.docPayments()); });
    std::string out;
    for (const DocPayment& p : payments) {
        // Payments of exactly zero are left out. Amounts of 20 and 5.5 with the names "Cash" and
        // "Card" give "Cash 20.00, Card 5.50"; a mode without a name shows its code.
        if (p.amount == 0.0) continue;
        std::string name;
        if (Lookups::paymentModeName)
            name = guarded("payments", [&p] { return Lookups::paymentModeName(p.paymentModeCode); });
        if (name.empty()) name = p.paymentModeCode;
        if (!out.empty()) out += ", ";
        out += name + " " + NumericTools::formatFixed(p.amount, 2);
    }
    return out;
}

std::string agentName(const Doc& doc) {
    if (doc.agentCode.empty()) return "";
    // An id of 0 stands for no such table, no lookup function or a failed lookup; each of these
    // leads to the last line, which shows the code in proper case.
    const int64_t tableId =
        Lookups::lookupTableId ? guarded("agentName", [] { return Lookups::lookupTableId("AGENT"); }) : 0;
    if (tableId != 0 && Lookups::lookupCode) {
        const auto code =
            guarded("agentName", [&] { return Lookups::lookupCode(tableId, doc.agentCode); });
        // An agent without a name (no second value, or a blank one) is named by its code.
        if (code) {
            const std::string name = code->valueAlphas.size() > 1 ? code->valueAlphas[1] : std::string();
            return StringTools::trim(name).empty() ? doc.agentCode : name;
        }
    }
    return StringTools::toProper(doc.agentCode);
}

double totalQty(const Doc& doc) {
    return Lookups::totalQty ? guarded("totalQty", [&doc] { return Lookups::totalQty(doc); }) : 0.0;
}

void addTotal(DicFieldMap& m, const char* name, std::string label, std::vector<double> Doc::*list) {
    // The pointer to member lets one function serve both lists of amounts. Entries of 100 and 21.5
    // give the value 121.5 and the text "121.50"; an empty list gives 0 and "0.00".
    DicField f = computed(name, "F", 12, 2, std::move(label));
    f.get = [name, list](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        return sum(as<Doc>(r, name).*list);
    };
    f.toText = [name, list](const BaseConvert& r, std::optional<int64_t>, std::string_view) {
        return NumericTools::formatFixed(sum(as<Doc>(r, name).*list), 2);
    };
    m.add(std::move(f));
}

// --- Document rows ---

// The three row layout settings; on unless stored off, also when they cannot be read.
bool layoutSetting(const char* key) {
    ComputedFieldBatch* batch = ComputedFieldBatch::current();
    // The map compares with std::less<>, so the search works on the string_view without building a
    // string.
    if (batch)
        if (auto it = batch->layoutSettings.find(std::string_view(key)); it != batch->layoutSettings.end()) return it->second;
    bool failed = false;
    const DynValue v = guarded("description", [key, &failed] {
        // The flag goes up before the read and down only after it. A throw skips the second step,
        // which is how the code after guarded() learns of the failure and keeps the fallback out
        // of the batch.
        failed = true;
        DynValue value = FolderHooks::setting(key);
        failed = false;
        return value;
    });
    // Any answer other than a boolean counts as on, and is kept as such for the rest of the batch.
    const bool on = v.isBool() ? v.asBool() : true;
    if (batch && !failed) batch->layoutSettings.emplace(key, on);
    return on;
}

// The row's unit as the batch knows it: its own code, else its item.
std::pair<std::string, std::string> unitKey(const DocRow& row) {
    // One of the two parts is left empty so that codes and item ids cannot collide: unit "BOX"
    // gives {"BOX", ""}, while item "BOX" without a unit gives {"", "BOX"}.
    return row.unit.empty() ? std::pair{std::string(), row.itemId} : std::pair{row.unit, std::string()};
}

// A lookup of the row's unit, kept in the batch's map when there is one and the lookup did not fail.
template <typename T, typename Lookup>
T unitLookup(std::map<std::pair<std::string, std::string>, T>* kept, const DocRow& row, const Lookup& lookup) {
    // No batch on this thread: each row asks the store.
    if (!kept) return guarded("qtyUnit", [&] { return lookup(row); });
    const auto key = unitKey(row);
    // The first row's answer serves all later rows with the same key, so a lookup may depend on
    // nothing in the row but its unit code or, without one, its item id.
    if (auto it = kept->find(key); it != kept->end()) return it->second;
    bool failed = false;
    T value = guarded("qtyUnit", [&] {
        failed = true;
        T found = lookup(row);
        failed = false;
        return found;
    });
    if (!failed) kept->emplace(key, value);
    return value;
}

std::string rowDescription(const DocRow& row) {
    std::string text;
    // A size of "*" is passed on as an empty text, so the star itself is never printed.
    if (layoutSetting("STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE"))
        text = StringTools::concatenate({row.itemId, row.colorId, row.size == "*" ? std::string() : row.size}, " / ");
    if (layoutSetting("STANDARD_LAYOUT_PRINT_ROW_NAME") && !row.name.empty()) {
        // The line feed is added only after earlier text: with the code switched off, the name
        // starts the description without a blank line above it.
        if (!text.empty()) text += "\n";
        text += row.name;
    }
    if (layoutSetting("STANDARD_LAYOUT_PRINT_ROW_COMMENT") && row.comment && !row.comment->empty()) {
        if (!text.empty()) text += "\n";
        text += *row.comment;
    }
    return text;
}

std::string qtyUnit(const DocRow& row) {
    // A zero quantity prints nothing, not even the unit, and costs no lookup.
    if (row.qty == 0.0) return "";
    // Without the unit data access there is no unit to give decimals or a name.
    ComputedFieldBatch* batch = ComputedFieldBatch::current();
    const int decimals = Lookups::rowQtyDecimals
                             ? unitLookup(batch ? &batch->unitDecimals : nullptr, row, Lookups::rowQtyDecimals)
                             : 0;
    const std::string unit = Lookups::rowUnitName
                                 ? unitLookup(batch ? &batch->unitNames : nullptr, row, Lookups::rowUnitName)
                                 : std::string();
    // At least the unit's decimals, and every decimal the quantity holds: a printed 1.5 in a
    // whole unit must agree with the amount beside it.
    return NumericTools::formatQty(row.qty, decimals) + " " + unit;
}

// A quantity without decimals; huge magnitudes in the usual floating-point notation.
std::string wholeQty(double q) {
    if (std::isfinite(q) && std::fabs(q) >= 1e21) {
        // The shortest scientific form of a double takes at most 24 characters, so the buffer
        // suffices and the error code needs no check. 1e21 becomes "1e+21".
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, q, std::chars_format::scientific);
        return std::string(buf, res.ptr);
    }
    return NumericTools::formatFixed(q, 0);
}

std::string qtysPerSize(const DocRow& row) {
    // If the option cannot be read, guarded() answers false and the row shows no sizes.
    const bool useSize = guarded("qtysPerSize", [] { return FolderHooks::use("SIZE"); });
    if (!useSize || row.itemId.empty()) return "";
    // A row with a size of its own shows just that size; the grid is consulted only for rows
    // without one.
    if (!row.size.empty()) return " " + row.size;
    if (!Lookups::itemById || !Lookups::sizeGridById) return "";
    const auto item = guarded("qtysPerSize", [&row] { return Lookups::itemById(row.itemId); });
    if (!item || item->sizeGridId.empty()) return "";
    const auto grid = guarded("qtysPerSize", [&item] { return Lookups::sizeGridById(item->sizeGridId); });
    if (!grid) return "";
    std::string text;
    for (size_t i = 0; i < grid->sizes.size(); ++i) {
        const std::string& size = grid->sizes[i];
        // The first empty name ends the grid: with the sizes S, M, "" and L, a quantity held for L
        // is not shown.
        if (size.empty()) break;
        // A row may hold fewer quantities than its grid has sizes: the missing ones are 0.
        const double q = i < row.qtys.size() ? row.qtys[i] : 0.0;
        // Sizes without a quantity are skipped: S, M and L with 2, 0 and 3 list "S:2, L:3".
        if (q == 0.0) continue;
        if (!text.empty()) text += ", ";
        text += size + ":" + wholeQty(q);
    }
    if (text.empty()) return "";
    return "\\n" + StringTools::trim(text);
}

std::string discountText(const DocRow& row, std::string_view format) {
    const double x = row.discountPc;
    // Amounts below 0.0001 either way count as no discount. The empty text still goes through the
    // format, like any other result.
    if (x == 0.0 || std::fabs(x) < 0.0001) return StringFrom::string("", format);
    std::string text;
    // A "-" in the format shows a discount as the sign it has on the price.
    if (StringTools::contains(format, "-"))
        text = (x > 0 ? "-" : "+") + NumericTools::removeZeroDecimals(std::fabs(x), 2);
    else
        text = NumericTools::removeZeroDecimals(x, 2);
    if (StringTools::contains(format, "%")) text += "%";
    return StringFrom::string(text, format);
}

std::string colorName(const DocRow& row) {
    if (row.colorId.empty()) return "";
    if (Lookups::itemById && Lookups::colorById) {
        const auto item = guarded("colorName", [&row] { return Lookups::itemById(row.itemId); });
        if (item) {
            // A colour is identified by the item's colour grid together with the row's code, hence
            // the item is fetched first. When the item, the colour or its names are missing, the
            // code itself is shown.
            const auto color =
                guarded("colorName", [&] { return Lookups::colorById(item->colorGridId, row.colorId); });
            if (color && !color->names.empty()) return color->names.front();
        }
    }
    return row.colorId;
}

// The attachment path, relative to the attachment folder, as a path that cannot leave it:
// none for an absolute path, a drive or a ".." step.
std::optional<std::filesystem::path> relativeAttachmentPath(const std::string& text) {
    std::filesystem::path out;
    for (const std::string& part : StringTools::split(StringTools::replaceAll(text, "\\", "/"), "/")) {
        // Skipping empty and "." parts turns "a//./b.png" into a/b.png. It also swallows a leading
        // slash, which is why the original text is tested again after the loop.
        if (part.empty() || part == ".") continue;
        if (!FileTools::isPlainName(part)) return std::nullopt;
        out /= part;
    }
    // The emptiness test must come first: an empty text yields no parts, and front() on it would
    // be undefined.
    if (out.empty() || text.front() == '/' || text.front() == '\\') return std::nullopt;
    return out;
}

std::string imagePath(const DocRow& row) {
    if (row.itemId.empty() || !Lookups::itemPicture) return "";
    // The item id is passed twice: as the item and as the file name of its picture.
    const auto picture = guarded("image", [&row] { return Lookups::itemPicture(row.itemId, row.itemId); });
    if (!picture || !picture->path) return "";
    // No folder open: no attachment folder to look in.
    const std::string dbName = SessionService::dbName();
    if (dbName.empty()) return "";
    const auto relative = relativeAttachmentPath(*picture->path);
    if (!relative) {
        LogService::warning("Computed field image: attachment path refused: " + *picture->path);
        return "";
    }
    const std::filesystem::path dir =
        guarded("image", [&dbName] { return FileTools::getDbDataAttachDirSync(dbName); });
    // A failed folder lookup comes back from guarded() as an empty path; joining to it would give
    // a path relative to the working directory.
    if (dir.empty()) return "";
    return FileTools::getPictureFilePath((dir / *relative).string());
}

}  // namespace

namespace {

// One pointer per thread, so printouts filled on different threads do not share a batch. It does
// not own the batch.
thread_local ComputedFieldBatch* currentComputedFieldBatch = nullptr;

}  // namespace

ComputedFieldBatch::ComputedFieldBatch() : outer_(currentComputedFieldBatch) {
    // Only the outermost batch registers itself; the maps of a nested one stay unused. Batches
    // must therefore end in reverse order of their creation, on the thread that made them, as
    // local variables do.
    if (!outer_) currentComputedFieldBatch = this;
}

ComputedFieldBatch::~ComputedFieldBatch() {
    if (!outer_) currentComputedFieldBatch = nullptr;
}

ComputedFieldBatch* ComputedFieldBatch::current() { return currentComputedFieldBatch; }

void appendDocComputedFields(DicFieldMap& m) {
    addMonthAndYear<Doc>(m);
    addShown<Doc>(m, "payments", TS::l("2298^Payments"),
                  [](const Doc& d, std::string_view) { return paymentsText(d); });
    addShown<Doc>(m, "€", TS::l("2299^Currency symbol"), [](const Doc&, std::string_view) {
        // The folder's base currency, whatever the document's own currency.
        return Lookups::currencySymbol ? guarded("€", [] { return Lookups::currencySymbol(""); }) : std::string();
    });
    addShown<Doc>(m, "agentName", TS::l("2300^Agent name"),
                  [](const Doc& d, std::string_view) { return agentName(d); });

    DicField qty = computed("totalQty", "F", 12, 2, TS::l("872^Total quantity"));
    // Nothing is kept between calls: the value and the text each run the quantity lookup again.
    qty.get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        return totalQty(as<Doc>(r, "totalQty"));
    };
    qty.toText = [](const BaseConvert& r, std::optional<int64_t>, std::string_view) {
        const double total = totalQty(as<Doc>(r, "totalQty"));
        // A total of zero, or a rounding remainder such as 0.00001, prints as an empty text,
        // unlike the amount totals, which print "0.00". A total of -3 prints "-3.00".
        return std::fabs(total) >= 0.0001 ? NumericTools::formatFixed(total, 2) : std::string();
    };
    m.add(std::move(qty));

    addTotal(m, "totalBaseAmount", TS::l("3150^Total base amount"), &Doc::totalBaseAmounts);
    addTotal(m, "totalVatAmount", TS::l("3151^Total VAT amount"), &Doc::totalVatAmounts);
}

void appendDocRowComputedFields(DicFieldMap& m) {
    addMonthAndYear<DocRow>(m);
    addShown<DocRow>(m, "description", TS::l("840^Description"),
                     [](const DocRow& r, std::string_view) { return rowDescription(r); });
    addShown<DocRow>(m, "qtyUnit", TS::l("2301^Qty unit"),
                     [](const DocRow& r, std::string_view) { return qtyUnit(r); });
    addShown<DocRow>(m, "qtysPerSize", TS::l("2302^Qty/size"),
                     [](const DocRow& r, std::string_view) { return qtysPerSize(r); });
    // Passed without a wrapper because it is the one shown row field that reads the format; the
    // others ignore it.
    addShown<DocRow>(m, "discount%", TS::l("1636^Discount %"), &discountText);

    DicField color = computed("colorName", "M", 4, 0, TS::l("283^Color"));
    color.get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        // The value is the colour code while the text is the name, so code that reads the value
        // never sees the translated or descriptive form.
        return as<DocRow>(r, "colorName").colorId;
    };
    color.toText = [](const BaseConvert& r, std::optional<int64_t>, std::string_view) {
        return colorName(as<DocRow>(r, "colorName"));
    };
    m.add(std::move(color));

    DicField image = computed("image", "C", 255, 0, DicTable::pick("Image", "Image", "Afbeelding"));
    image.description = DicTable::pick("Computed local image path from item picture", "Chemin image local calculé",
                                       "Berekend lokaal afbeeldingspad");
    image.isLocal = true;
    image.get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        return imagePath(as<DocRow>(r, "image"));
    };
    image.toText = [](const BaseConvert& r, std::optional<int64_t>, std::string_view format) {
        // The text is the same path as the value, put through the format. Both calls repeat the
        // picture lookup, and a row without a usable picture gives an empty path.
        return StringFrom::string(imagePath(as<DocRow>(r, "image")), format);
    };
    m.add(std::move(image));
}

}  // namespace neska
