/*
 * Numbers barcodes, looks them up and turns document rows into lists of labels.
 * getLastBarcodeNumber has to run first on a worker: it reads the range from the settings and sets
 * the thread-local barcodeType that getNextBarcodeNumber and createBarcodesTest depend on.
 * createBarcodesDoc then carries the last number from row to row through _getBarcodeItemQtys and
 * getOrCreateBarcode, which reuses a live barcode or draws and stores a new one in a transaction.
 * Saves go through BarcodeOps, which derives the number from the text first. The numbering methods
 * report a stop as 0, {0, 0} or an empty optional, not as an error text.
 */
#include "store/dao_client/barcode_ldao.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "base/services/folder_hooks.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "store/dao/barcode_dao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/barcode_idao.h"

namespace neska {

namespace {

// The numbering type of the range read last on this worker.
thread_local int64_t barcodeType = BarcodeLDAO::kTypeFree;

int64_t settingNumber(const std::string& key) {
    const DynValue v = FolderHooks::setting(key);
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return static_cast<int64_t>(v.asDouble());
    if (v.isBool()) return v.asBool() ? 1 : 0;
    if (v.isString()) {
        const std::string text = StringTools::trim(v.asString());
        int64_t n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size()) return n;
    }
    return 0;
}

// Hides the two save functions of TableLDAO with versions that set the number first. Code in this
// file must therefore save through BarcodeOps and not through the base, or number and text could
// drift apart.
struct BarcodeOps : TableLDAO<BarcodeOps, Barcode, BarcodeSDAO, BarcodeIDAO> {
    static constexpr const char* kClassName = "BarcodeLDAO";
    static constexpr const char* kCollection = "barcodes";
    static bool postsDeletions() { return !BarcodeDAO::descriptor().hasServerDelete; }

    // The first barcode of the filter list on the engine s.
    template <typename Store>
    static Result<std::optional<Barcode>> firstListed(const Store& s, const SqlFilterMap& filters,
                                                      std::vector<SqlSortProperty> sort) {
        // Takes the engine as an argument, so that a lookup already inside a read, such as
        // getFirstByBarcodeSync, can use it without opening another one. No match is a success
        // with nullopt.
        Result<std::vector<Barcode>> found =
            s.getListFilterSync({.count = 1, .filters = filters, .sortProperties = std::move(sort)});
        if (!found.ok()) return failure(found.error());
        if (found->empty()) return std::nullopt;
        return std::move(found->front());
    }
    static Result<std::optional<Barcode>> firstOf(const char* operation, const SqlFilterMap& filters,
                                                  std::vector<SqlSortProperty> sort = {SqlSortProperty::asc("id")}) {
        return read(operation, [&](const auto& s) { return firstListed(s, filters, std::move(sort)); });
    }
    static Result<std::optional<Barcode>> getLocalByKey(const Barcode& imported) {
        // Does not filter on deleted, so a deleted local barcode with the same barcodeId is
        // matched as well.
        return firstOf("getLocalObject", {{"barcodeId", imported.barcodeId}});
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("colorId"), BaseLDAO::sqlSortAsc("size")};
    }
    static std::string justSaveSync(Barcode& record) {
        // The number is computed from the text at each save, whatever the caller put into it.
        // Lookups by number and the search for the last used number rely on this.
        BarcodeLDAO::setBarcodeNumber(record);
        return TableLDAO::justSaveSync(record);
    }
    static std::string justSaveAllSync(std::vector<Barcode>& records) {
        for (Barcode& r : records) BarcodeLDAO::setBarcodeNumber(r);
        return TableLDAO::justSaveAllSync(records);
    }
};

std::string decimal(int64_t n) { return std::to_string(n); }

// The highest number within [from, to], deleted barcodes included: a number once given (on a
// label, on the server) is never given again. SQLite walks its number index from the top; the
// object store its own.
Result<std::optional<int64_t>> lastUsedNumber(const BarcodeSDAO& s, int64_t from, int64_t to) {
    Result<std::vector<Barcode>> found = s.getListFilterSync(
        {.count = 1, .filters = {{"number>=", from}, {"number<=", to}}, .sortProperties = {SqlSortProperty::desc("number")}});
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::optional<int64_t>{};
    return std::optional<int64_t>(found->front().number);
}
// Same name and arguments as the SQLite version, so that the generic lambda in getLastUsedNumber
// picks the right one from the type of the store.
Result<std::optional<int64_t>> lastUsedNumber(const BarcodeIDAO& s, int64_t from, int64_t to) {
    return s.getLastUsedNumber(from, to);
}

// The live barcode with the lowest text after the given one, ties by local id.
Result<std::optional<Barcode>> firstAfter(const BarcodeSDAO& s, const std::string& text) {
    Result<std::vector<Barcode>> found = s.getListFilterSync(
        {.count = 1,
         .filters = {{"barcode>", text}, {"deleted", false}},
         .sortProperties = {SqlSortProperty::asc("barcode"), SqlSortProperty::asc("id")}});
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::optional<Barcode>{};
    return std::optional<Barcode>(std::move(found->front()));
}
Result<std::optional<Barcode>> firstAfter(const BarcodeIDAO& s, const std::string& text) {
    return s.getFirstAfterSync(text);
}

// Recognises SQLite's message for a broken unique index. getOrCreateBarcode tries another number
// only for this error; any other one ends the attempt.
bool isUniqueConflict(const std::string& error) { return error.find("UNIQUE constraint failed") != std::string::npos; }

// Adds the barcode once per started unit of the quantity.
void addLabels(std::vector<Barcode>& out, const Barcode& b, double qty) {
    // A quantity of 2.5 gives a label for j = 0, 1 and 2, so three labels. Zero and negative
    // quantities give none.
    for (int64_t j = 0; static_cast<double>(j) < qty; ++j) out.push_back(b);
}

}  // namespace

// The record gets its barcodeId here but no number, no item and no place in the store; those are
// up to the caller.
Result<Barcode> BarcodeLDAO::create() {
    Result<Barcode> made = BarcodeOps::createBase();
    if (!made.ok()) return made;
    Result<std::string> id = BarcodeOps::drawId();
    if (!id.ok()) return failure(id.error());
    made->barcodeId = std::move(id).value();
    return made;
}

Result<std::optional<Barcode>> BarcodeLDAO::get(int64_t id) { return BarcodeOps::getSync(id); }
Result<std::optional<Barcode>> BarcodeLDAO::getByBarcodeIdSync(const std::string& barcodeId) {
    // Finds deleted barcodes too, unlike the lookups by item or by barcode text further down.
    return BarcodeOps::firstOf("getByBarcodeIdSync", {{"barcodeId", barcodeId}});
}
Result<std::optional<Barcode>> BarcodeLDAO::getByExternalIdSync(int64_t externalIntId) {
    return BarcodeOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Barcode>> BarcodeLDAO::getLocalObject(const Barcode& imported) {
    return BarcodeOps::getLocalObject(imported);
}

std::string BarcodeLDAO::justSaveSync(Barcode& record) { return BarcodeOps::justSaveSync(record); }
std::string BarcodeLDAO::justSaveAllSync(std::vector<Barcode>& records) { return BarcodeOps::justSaveAllSync(records); }
std::string BarcodeLDAO::save(Barcode& record) {
    // Stamps without asking for synchronisation and requests no export. createBarcodesDoc makes
    // that request once for all the barcodes of a document.
    SessionService::updateTimeStamp(record, false);
    return BarcodeOps::justSaveSync(record);
}

Result<int64_t> BarcodeLDAO::countAll() { return BarcodeOps::countAll(); }
Result<int64_t> BarcodeLDAO::countToSynchronize() { return BarcodeOps::countToSynchronize(); }
Result<std::vector<Barcode>> BarcodeLDAO::getToSynchronize() { return BarcodeOps::getToSynchronize(); }
Result<int64_t> BarcodeLDAO::getLastExternalIntId() { return BarcodeOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> BarcodeLDAO::getExternalIds() { return BarcodeOps::getExternalIds(); }
Result<std::vector<Barcode>> BarcodeLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return BarcodeOps::getListFilter(count, filters, offset);
}
Result<int64_t> BarcodeLDAO::getCountFilter(const SqlFilterMap& filters) { return BarcodeOps::getCountFilter(filters); }

// --- Numbering ---

void BarcodeLDAO::setBarcodeNumber(Barcode& record) {
    record.barcode = StringTools::trim(record.barcode);
    const std::string& t = record.barcode;
    if (t.empty()) {
        record.number = 0;
        return;
    }
    // Each number of up to 18 digits fits into an int64_t, whose largest value has 19 digits, so
    // the conversion below cannot overflow.
    const bool digits = t.size() <= 18 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    int64_t n = 1;
    if (digits) std::from_chars(t.data(), t.data() + t.size(), n);
    record.number = digits ? n : 1;
}

// Appends the EAN-13 check digit to a body of exactly 12 digits; anything else is logged and gives
// "". Callers must test for the empty string before converting the result to a number.
std::string BarcodeLDAO::addCheckEAN13(const std::string& text) {
    const bool digits =
        text.size() == 12 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        LogService::error("addCheckEAN13('" + text + "'): barcode must be 12 digits");
        return "";
    }
    int sum = 0;
    // Digits at even positions, counted from 0, weigh 1 and the others 3. For "200000000001" the
    // sum is 2 + 3 * 1 = 5, so the check digit is 5 and the result "2000000000015". The outer % 10
    // in the next statement turns a 10 into 0 when the sum is a multiple of ten.
    for (size_t i = 0; i < 12; ++i) sum += (text[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return text + static_cast<char>('0' + (10 - sum % 10) % 10);
}

void BarcodeLDAO::clearCache() { barcodeType = kTypeFree; }

// Proposes the number after `last` without reserving it, so a caller that stores it needs a
// transaction around both steps. The result depends on the barcodeType set on this thread. It is 0
// when `last` is 0, when no EAN-13 body of 12 digits can be made, when the read fails or when a
// live barcode already has the number.
int64_t BarcodeLDAO::getNextBarcodeNumber(int64_t last) {
    if (last == 0) {
        LogService::error("getNextBarcode('0'): barcode cannot be 0");
        return 0;
    }
    int64_t candidate = last + 1;
    if (barcodeType == kTypeEan13) {
        // For EAN-13 the count runs over the first 12 digits, since adding 1 to the full number
        // would only spoil its check digit. From 2000000000015 the body 200000000001 becomes
        // 200000000002, whose check digit is 2, which gives 2000000000022.
        const std::string withCheck = addCheckEAN13(decimal(last / 10 + 1));
        if (withCheck.empty()) return 0;
        std::from_chars(withCheck.data(), withCheck.data() + withCheck.size(), candidate);
    }
    Result<std::optional<Barcode>> taken =
        BarcodeOps::firstOf("getNextBarcodeNumber", {{"number", candidate}, {"deleted", false}});
    if (!taken.ok()) return 0;
    if (taken.value()) {
        LogService::error("getNextBarcodeNumber('" + decimal(last) + "'): barcode number " + decimal(candidate) +
                          " already exists");
        return 0;
    }
    return candidate;
}

std::string BarcodeLDAO::checkItemSettings() { return ".\n" + TS::l("1319^Check the item settings."); }

// Returns "" for a usable number, else a message that names the value by `label`. The type is
// tested first, because the permitted length depends on it: 4 to 19 digits for free numbers,
// exactly 13 for EAN-13.
std::string BarcodeLDAO::isBarcodeValid(int64_t number, int64_t type, const std::string& label) {
    if (type != kTypeFree && type != kTypeEan13) return TS::lArgs("1313^Barcode type is not defined ({0})", {type});
    if (number == 0) return TS::lArgs("1314^{0} is not defined (0)", {label});
    const size_t length = decimal(number).size();
    if (type == kTypeFree) {
        if (length < 4) return TS::lArgs("1315^{0} is too short (min 4 digits){1}", {label, checkItemSettings()});
        if (length > 19) return TS::lArgs("1316^{0} is too long (max 19 digits){1}", {label, checkItemSettings()});
    } else if (length != 13) {
        return TS::lArgs("1317^{0} must be 13 digits (EAN13){1}", {label, checkItemSettings()});
    }
    return "";
}

std::string BarcodeLDAO::areBarcodesFromToValid(int64_t from, int64_t to) {
    // Equal limits are refused as well: getLastBarcodeNumber needs a last number that lies below
    // the upper limit.
    if (from < to) return "";
    return TS::lArgs("1318^Barcode from ({0}) must be less than barcode to ({1}){2}", {from, to, checkItemSettings()});
}

Result<std::optional<int64_t>> BarcodeLDAO::getLastUsedNumber(int64_t from, int64_t to) {
    return BarcodeOps::guarded<std::optional<int64_t>>("getLastUsedNumber",
                                                       [&](const auto& s) { return lastUsedNumber(s, from, to); });
}

// Returns the last number taken and the upper limit, or {0, 0} when numbering is not possible.
// With limits 1000 and 2000 and 1500 as the highest used number it returns {1500, 2000}. Callers
// need to test only the first value, as a valid one is not 0.
std::pair<int64_t, int64_t> BarcodeLDAO::getLastBarcodeNumber() {
    auto refused = [](const std::string& text) {
        LogService::error(text);
        return std::pair<int64_t, int64_t>{0, 0};
    };
    // Read and kept before anything else, because both limits are checked against it and later
    // calls on this thread number by it. It is set even when the range is then refused.
    barcodeType = settingNumber("BARCODE_TYPE");
    const int64_t from = settingNumber("BARCODE_FIRST_NUM");
    if (std::string e = isBarcodeValid(from, barcodeType, TS::l("1310^Barcode from")); !e.empty()) return refused(e);
    const int64_t to = settingNumber("BARCODE_LAST_NUM");
    if (std::string e = isBarcodeValid(to, barcodeType, TS::l("1311^Barcode to")); !e.empty()) return refused(e);
    if (std::string e = areBarcodesFromToValid(from, to); !e.empty()) return refused(e);
    Result<std::optional<int64_t>> used = getLastUsedNumber(from, to);
    if (!used.ok()) return {0, 0};
    // Nothing used in the range yet: the lower limit itself serves as the last number, so with
    // 1000 the next free number proposed is 1001. The search by text guards against a live barcode
    // that already shows that value.
    if (!used.value()) {
        Result<std::optional<Barcode>> first = getFirstByBarcodeSync(decimal(from));
        if (!first.ok()) return {0, 0};
        if (first.value())
            return refused("getLastBarcodeNumber(): number " + decimal(from) + " already exists");
        return {from, to};
    }
    // The highest used number must lie below the limit to leave room. When it equals the limit,
    // the range is exhausted and the numbering is refused.
    if (*used.value() < to) return {*used.value(), to};
    return refused(TS::lArgs("1312^getLastBarcode: last number ({0}) reached", {to}));
}

// Returns the live barcode of this item, colour and size if there is one, so repeated printing
// does not use up numbers. Otherwise it makes one with a quantity of 1. Requires an earlier
// getLastBarcodeNumber on the same thread, both for `last` and `max` and for the numbering type.
// An empty result means that nothing new was stored.
std::optional<Barcode> BarcodeLDAO::getOrCreateBarcode(const std::string& itemId, const std::string& colorId,
                                                       const std::string& size, int64_t sizeIndex, int64_t last,
                                                       int64_t max) {
    Result<std::optional<Barcode>> existing = getByItemColorSize(itemId, colorId, size);
    if (!existing.ok()) return std::nullopt;
    if (existing.value()) return existing.value();
    Result<Barcode> made = create();
    if (!made.ok()) return std::nullopt;
    Barcode b = std::move(made).value();
    b.itemId = itemId;
    b.colorId = colorId;
    b.size = size;
    // Stored counting from 1: the first size of the grid, index 0, becomes 1. Callers without a
    // size pass -1, which gives 0.
    b.indexOfSize = sizeIndex + 1;
    b.qty = 1;
    // Only a cloud folder has a server to send it to.
    b.isToSynchronize = SessionService::isDbCloud();

    // The number is chosen and stored in one write transaction, so that no other worker takes
    // it in between; a number another worker took since the caller read `last` moves the
    // numbering on. The unique index on live numbers also refuses what came in by another way
    // (an import): that number is passed over and the choice made again.
    bool given = false;
    for (int attempt = 0; attempt < 3 && !given; ++attempt) {
        const std::string error = UnitOfWork::run([&]() -> std::string {
            Result<std::optional<int64_t>> used = getLastUsedNumber(last, max);
            if (!used.ok()) return used.error();
            // Only ever moves upward. If the caller read 1500 and another worker has stored 1502
            // since, the next number is 1503; if nothing newer is found, the caller's value
            // stands.
            if (used.value() && *used.value() > last) last = *used.value();
            b.number = getNextBarcodeNumber(last);
            // An empty string ends the transaction without an error, but `given` stays false. The
            // loop then stops at the test for an empty error and the method returns no barcode:
            // another attempt would meet the same obstacle.
            if (b.number == 0) return "";
            if (b.number > max) {
                LogService::error(
                    TS::lArgs("1308^Max barcode number ({0}) is reached. Please check the item settings.", {max}));
                return "";
            }
            b.barcode = decimal(b.number);
            // The text is checked apart from the number, because a till scans the text and two
            // live barcodes must not show the same one.
            Result<std::optional<Barcode>> sameText = getFirstByBarcodeSync(b.barcode);
            if (!sameText.ok()) return sameText.error();
            if (sameText.value()) {
                LogService::error(TS::lArgs("1309^Barcode '{0}' already exists", {b.barcode}));
                return "";
            }
            if (std::string e = save(b); !e.empty()) return e;
            given = true;
            return "";
        });
        if (error.empty()) break;
        // The lambda may have set this before the transaction as a whole failed, so it is taken
        // back: an error means that the barcode was not kept.
        given = false;
        if (!isUniqueConflict(error)) return std::nullopt;
        // Passes over the refused number. If 1503 hit the unique index, the next attempt starts
        // from 1503 and proposes 1504 or later; without this step it could choose 1503 again.
        // After three refusals the method gives up.
        last = b.number;
    }
    if (!given) return std::nullopt;
    return b;
}

// --- Lookups ---

Result<std::optional<Barcode>> BarcodeLDAO::getByItemColorSize(const std::string& itemId, const std::string& colorId,
                                                               const std::string& size) {
    // Matches colour and size exactly, so an item without them is found by passing empty strings,
    // as _getBarcodeItemQtys does for the size.
    return BarcodeOps::firstOf("getByItemColorSize",
                               {{"itemId", itemId}, {"colorId", colorId}, {"size", size}, {"deleted", false}});
}

Result<std::vector<Barcode>> BarcodeLDAO::getByItemIdColorIdSizeSync(const std::string& itemId,
                                                                     const std::string& colorId,
                                                                     const std::string& size) {
    return BarcodeOps::list("getByItemIdColorIdSizeSync", [&](const auto& s) {
        return s.getListFilterSync({.filters = {{"itemId", itemId}, {"colorId", colorId}, {"size", size}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::asc("id")}});
    });
}

Result<std::vector<Barcode>> BarcodeLDAO::getByItemIdSync(const std::string& itemId) {
    return BarcodeOps::list("getByItemIdSync", [&](const auto& s) {
        return s.getListFilterSync(
            {.filters = {{"itemId", itemId}, {"deleted", false}}, .sortProperties = {SqlSortProperty::asc("id")}});
    });
}

Result<std::optional<Barcode>> BarcodeLDAO::getFirstByBarcodeSync(const std::string& barcode) {
    // The till's scan: on SQLite, a statement that stays prepared.
    return BarcodeOps::read("getFirstByBarcodeSync", [&](const auto& s) -> Result<std::optional<Barcode>> {
        // The branch is chosen at compile time for each engine. Both answer the same question: the
        // live barcode with this text.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, BarcodeSDAO>) {
            return s.getFirstLiveSync({{"barcode", DynValue(barcode)}});
        } else {
            return BarcodeOps::firstListed(s, {{"barcode", barcode}, {"deleted", false}}, {SqlSortProperty::asc("id")});
        }
    });
}

Result<std::optional<Barcode>> BarcodeLDAO::getFirstAfterSync(const std::string& text) {
    return BarcodeOps::read("getFirstAfterSync", [&](const auto& s) { return firstAfter(s, text); });
}

Result<std::vector<Barcode>> BarcodeLDAO::getListByBarcodeSync(const std::string& barcode) {
    return BarcodeOps::list("getListByBarcodeSync", [&](const auto& s) {
        return s.getListFilterSync(
            {.filters = {{"barcode", barcode}, {"deleted", false}}, .sortProperties = {SqlSortProperty::asc("id")}});
    });
}

Result<std::vector<Barcode>> BarcodeLDAO::getList(const std::string& itemId) {
    return BarcodeOps::list("getList", [&](const auto& s) {
        // Sizes are sorted by their place in the grid before their name, so that they appear in
        // grid order and not alphabetically.
        return s.getListFilterSync({.filters = {{"itemId", itemId}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::asc("colorId"),
                                                       SqlSortProperty::asc("indexOfSize"),
                                                       SqlSortProperty::asc("size"), SqlSortProperty::asc("qty")}});
    });
}

// Builds a table of texts with the header as its first row. An item without barcodes gives an
// empty table with no header, so callers must not assume that a first row exists.
Result<std::vector<std::vector<std::string>>> BarcodeLDAO::getItemBarcodes(const Item& item) {
    Result<std::vector<Barcode>> barcodes = getList(item.itemId);
    if (!barcodes.ok()) return failure(barcodes.error());
    std::vector<std::vector<std::string>> table;
    if (barcodes->empty()) return table;
    // The quantity column appears as soon as one barcode has a quantity other than 0; the rows
    // that have 0 then show an empty cell.
    const bool withQty = std::any_of(barcodes->begin(), barcodes->end(), [](const Barcode& b) { return b.qty != 0; });
    const bool withColor = ItemLDAO::isColor(item);
    const bool withSize = ItemLDAO::isSize(item);
    std::vector<std::string> header;
    if (withColor) header.push_back(TS::l("283^Color"));
    if (withSize) header.push_back(TS::l("470^Size"));
    header.push_back(TS::l("618^Barcode"));
    if (withQty) header.push_back(TS::l("504^Qty"));
    table.push_back(std::move(header));
    for (const Barcode& b : barcodes.value()) {
        std::vector<std::string> row;
        // The cells must be added under the same conditions and in the same order as the header
        // above, or the columns would no longer line up.
        if (withColor) row.push_back(b.colorId);
        if (withSize) row.push_back(b.size);
        row.push_back(b.barcode);
        if (withQty) row.push_back(b.qty == 0 ? "" : NumericTools::formatFixed(b.qty, 2));
        table.push_back(std::move(row));
    }
    return table;
}

// --- Labels ---

std::pair<std::vector<Barcode>, int64_t> BarcodeLDAO::_getBarcodeItemQtys(const std::string& itemId,
                                                                          const std::string& colorId,
                                                                          const std::vector<double>& qtys,
                                                                          int64_t last, int64_t max, double qty) {
    std::vector<Barcode> out;
    Result<std::optional<Item>> found = ItemLDAO::getByItemIdSync(itemId);
    if (!found.ok() || !found.value()) return {out, last};
    const Item& item = *found.value();
    if (FolderHooks::use("SIZE") && ItemLDAO::isSize(item)) {
        Result<std::optional<std::vector<std::string>>> sizes = ItemLDAO::getSizes(item);
        const std::string where = itemId + " size grid " + item.sizeGridId;
        if (!sizes.ok() || !sizes.value()) {
            LogService::error("Sizes not found for item " + where);
            return {out, last};
        }
        if (sizes.value()->empty()) {
            LogService::error("Sizes empty for item " + where);
            return {out, last};
        }
        const std::vector<std::string>& list = *sizes.value();
        for (size_t i = 0; i < list.size(); ++i) {
            // The position i links a size to its quantity. With sizes S, M, L and quantities 0, 2,
            // 1 there is no label for S, two for M and one for L. A quantity list shorter than the
            // grid leaves the remaining sizes out.
            if (i >= qtys.size() || !(qtys[i] > 0)) continue;
            std::optional<Barcode> b = getOrCreateBarcode(itemId, colorId, list[i], static_cast<int64_t>(i), last, max);
            if (!b) return {out, last};
            last = std::max(last, b->number);
            addLabels(out, *b, qtys[i]);
        }
        return {out, last};
    }
    if (qty > 0) {
        // Without sizes the barcode is kept under an empty size, and the -1 becomes a stored size
        // index of 0.
        std::optional<Barcode> b = getOrCreateBarcode(itemId, colorId, "", -1, last, max);
        if (!b) return {out, last};
        last = std::max(last, b->number);
        addLabels(out, *b, qty);
    }
    return {out, last};
}

// Turns the rows of a document into labels, drawing new barcodes where an item has none. An empty
// list comes back when the rows cannot be read, when there are none, or when the number range is
// not usable.
std::vector<Barcode> BarcodeLDAO::createBarcodesDoc(const Doc& doc) {
    std::vector<Barcode> out;
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
    if (!rows.ok() || rows->empty()) return out;
    // Read once for the whole document; this also sets the numbering type that the calls in the
    // loop need.
    auto [last, max] = getLastBarcodeNumber();
    if (last == 0) return out;
    for (const DocRow& row : rows.value()) {
        if (row.itemId.empty()) continue;
        auto [labels, reached] = _getBarcodeItemQtys(row.itemId, row.colorId, row.qtys, last, max, row.qty);
        // Carried over even when the row gave no labels, so the next row continues from the latest
        // number known.
        last = reached;
        out.insert(out.end(), labels.begin(), labels.end());
    }
    // Asked for once, after all rows, because the single saves do not request an export
    // themselves.
    if (SessionService::isDbCloud()) UnitOfWork::requestExport(Barcode::recordSchema().serverTable);
    return out;
}

// Makes trial labels that are only returned and not saved here, so their numbers are not taken
// from the range. Colours and sizes are run through in turn until `count` labels exist; a count of
// 0 or less gives an empty list.
std::vector<Barcode> BarcodeLDAO::createBarcodesTest(const Item& item, int64_t count) {
    std::vector<Barcode> out;
    int64_t last = getLastBarcodeNumber().first;
    if (last == 0) return out;
    // One empty entry stands for "no size", and the colours below start the same way. If the lists
    // cannot be read or are empty, this entry stays, so the index and the modulo in the loop work
    // on at least one element.
    std::vector<std::string> sizes{""};
    if (FolderHooks::use("SIZE") && ItemLDAO::isSize(item)) {
        Result<std::optional<std::vector<std::string>>> read = ItemLDAO::getSizes(item);
        if (read.ok() && read.value() && !read.value()->empty()) sizes = *read.value();
    }
    std::vector<std::string> colors{""};
    if (FolderHooks::use("COLOR") && ItemLDAO::isColor(item)) {
        std::optional<std::vector<ItemColor>> read = ItemLDAO::getColors(item);
        if (read && !read->empty()) {
            colors.clear();
            for (const ItemColor& c : *read) colors.push_back(c.colorId);
        }
    }
    size_t color = 0;
    size_t size = 0;
    for (int64_t n = 0; n < count; ++n) {
        Result<Barcode> made = create();
        if (!made.ok()) return out;
        Barcode b = std::move(made).value();
        b.itemId = item.itemId;
        b.colorId = colors[color];
        b.size = sizes[size];
        ++size;
        b.indexOfSize = static_cast<int64_t>(size);
        b.qty = 1;
        // An EAN-13 sheet carries real codes: the next body of 12 digits with its check digit,
        // so that a scanner reads the trial labels.
        if (barcodeType == kTypeEan13) {
            const std::string next = addCheckEAN13(decimal(last / 10 + 1));
            if (next.empty()) return out;
            std::from_chars(next.data(), next.data() + next.size(), last);
        } else {
            ++last;
        }
        b.number = last;
        b.barcode = decimal(b.number);
        // The sizes run fastest, and the colour moves on after each full round of them. With
        // colours R, B and sizes S, M, five labels are R/S, R/M, B/S, B/M and R/S again.
        if (size == sizes.size()) {
            size = 0;
            color = (color + 1) % colors.size();
        }
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace neska
