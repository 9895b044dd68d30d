#include "screens/ui_gen/tools/ui_gen_browse.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/expression_solver.h"
#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/tables.h"
#include "model/om_api/base_om.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/booking_category_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/custom_table_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_component_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/payment_ldao.h"
#include "store/dao_client/purchase_voucher_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

using Records = std::vector<std::unique_ptr<BaseOM>>;

struct Reader {
    std::function<Result<std::int64_t>(const SqlFilterMap&)> count;
    std::function<Result<Records>(std::int64_t, const SqlFilterMap&, std::int64_t)> list;
};

template <typename T>
Result<Records> owned(Result<std::vector<T>> read) {
    if (!read.ok()) return failure(read.error());
    Records out;
    out.reserve(read.value().size());
    for (T& r : read.value()) out.push_back(std::make_unique<T>(std::move(r)));
    return out;
}

// The two argument orders of the tables' list reads.
#define NESKA_CF(NAME, LDAO)                                                                                   \
    {NAME, Reader{[](const SqlFilterMap& f) { return LDAO::getCountFilter(f); },                              \
                  [](std::int64_t c, const SqlFilterMap& f, std::int64_t o) { return owned(LDAO::getListFilter(c, f, o)); }}}
#define NESKA_FC(NAME, LDAO)                                                                                   \
    {NAME, Reader{[](const SqlFilterMap& f) { return LDAO::getCountFilter(f); },                              \
                  [](std::int64_t c, const SqlFilterMap& f, std::int64_t o) { return owned(LDAO::getListFilter(f, c, o)); }}}

const std::map<std::string, Reader>& readers() {
    static const std::map<std::string, Reader> map{
        NESKA_CF("AccessRight", AccessRightLDAO),     NESKA_CF("Action", ActionLDAO),
        NESKA_CF("AgentPos", AgentPosLDAO),           NESKA_CF("Analytics", AnalyticsLDAO),
        NESKA_FC("AnalyticsStructure", AnalyticsStructureLDAO), NESKA_CF("Barcode", BarcodeLDAO),
        NESKA_CF("BatchSerial", BatchSerialLDAO),     NESKA_CF("BookingCategory", BookingCategoryLDAO),
        NESKA_CF("Color", ColorLDAO),                 NESKA_CF("ColorGrid", ColorGridLDAO),
        NESKA_CF("Contact", ContactLDAO),             NESKA_CF("CustomField", CustomFieldLDAO),
        NESKA_CF("CustomTable", CustomTableLDAO),     NESKA_CF("Discount", DiscountLDAO),
        NESKA_CF("Doc", DocListLDAO),                 NESKA_CF("DocPayment", DocPaymentLDAO),
        NESKA_FC("DocRow", DocRowLDAO),               NESKA_CF("Inventory", InventoryLDAO),
        NESKA_CF("Item", ItemLDAO),                   NESKA_FC("ItemComponent", ItemComponentLDAO),
        NESKA_CF("ItemMinStock", ItemMinStockLDAO),   NESKA_CF("ItemPrice", ItemPriceLDAO),
        NESKA_CF("Journal", JournalLDAO),             NESKA_FC("LookupCode", LookupCodeLDAO),
        NESKA_CF("LookupTable", LookupTableLDAO),     NESKA_CF("Loyalty", LoyaltyLDAO),
        NESKA_CF("Payment", PaymentLDAO),             NESKA_CF("PurchaseVoucher", PurchaseVoucherLDAO),
        NESKA_CF("SizeGrid", SizeGridLDAO),           NESKA_CF("Status", StatusLDAO),
        NESKA_CF("ThirdParty", ThirdPartyLDAO),       NESKA_CF("User", UserLDAO),
        NESKA_CF("UserGroup", UserGroupLDAO),
    };
    return map;
}

#undef NESKA_CF
#undef NESKA_FC

std::function<double()>& windowHeightHook() {
    static std::function<double()> hook;
    return hook;
}

constexpr const char* kMask = "****";
// The settings live in the lookup codes of this table, the key in the code.
constexpr std::int64_t kSettingsTableId = 1;

// The fields that hold a secret whatever their record says.
bool isSecretField(const std::string& table, const std::string& field) {
    return (table == "AgentPos" && field == "password") || (table == "User" && (field == "passwordHash" || field == "passwordKey"));
}

// A lookup code that stores a secret setting: its values are masked, its key kept.
bool isSecretSettingRow(const std::string& table, const BaseOM& record, const DicField& code,
                        const DicField& tableId) {
    if (table != "LookupCode") return false;
    const FieldValue id = tableId.get(record, std::nullopt);
    const auto* n = std::get_if<std::int64_t>(&id);
    if (!n || *n != kSettingsTableId) return false;
    const FieldValue key = code.get(record, std::nullopt);
    const auto* text = std::get_if<std::string>(&key);
    return text && ExpressionSolver::isSecretSetting(*text);
}

bool hasValue(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return false;
            else if constexpr (std::is_same_v<T, std::string>) return !StringTools::trim(x).empty();
            else if constexpr (std::is_same_v<T, std::int64_t>) return x != 0;
            else if constexpr (std::is_same_v<T, double>) return x != 0.0;  // NaN counts as a value
            else if constexpr (std::is_same_v<T, bool>) return x;
            else if constexpr (std::is_same_v<T, DateTime>) return true;
            else return !x.empty();
        },
        v);
}

DynValue dynOf(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> DynValue {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return DynValue();
            else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int64_t> ||
                               std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, DateTime>)
                return DynValue(x);
            else return DynValue();
        },
        v);
}

SheetCell cellOf(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> SheetCell {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return SheetCell();
            else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int64_t> ||
                               std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, DateTime>)
                return SheetCell(x);
            else return SheetCell();
        },
        v);
}

SheetColumnType typeOf(const DicField& f) {
    if (f.isList()) return SheetColumnType::String;
    if (f.type == "C" || f.type == "M") return SheetColumnType::String;
    if (f.type == "N") return f.decimals != 0 ? SheetColumnType::Double : SheetColumnType::Int;
    if (f.type == "F") return SheetColumnType::Double;
    if (f.type == "L") return SheetColumnType::Bool;
    if (f.type == "T" || f.type == "D") return SheetColumnType::DateTime;
    return SheetColumnType::String;
}

// "1:abc 3:x": the elements that hold a value, by index; a secret's elements are masked.
std::string listText(const DicField& f, const BaseOM& record, bool masked) {
    std::string out;
    const std::int64_t n = f.count ? f.count(record) : 0;
    for (std::int64_t k = 0; k < n; ++k) {
        const FieldValue v = f.get(record, k);
        if (!hasValue(v)) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(k) + ":" + (masked && k > 0 ? std::string(kMask) : StringTools::dynamicToString(dynOf(v)));
    }
    return out;
}

// Masks a token quoted in a text.
SheetCell guarded(SheetCell cell) {
    if (!cell.isString()) return cell;
    return SheetCell(StringTools::hideValue(cell.asString()));
}

// --- Pages by key ---
//
// A page deep in a table walks, on SQLite, every row its offset skips (about 60 ns a row, through
// the index of the order too). Where the order is one field (the document rows: newest date
// first, then the newest local id: a total order, so that the reverse order is its exact
// reverse), the browser remembers where the rows of a date begin (offset -> date) on each page it
// reads, and the count of the rows. A page is read from the nearest known point, whichever walks
// fewer rows: forward from a place at or before it (the rows of that date and older ones,
// "date<="; the start of the list is such a place), or in the reverse order from a place after it
// (the rows newer than that date, "date>"; the end of the list, where the count puts it, is such a
// place), the rows then turned round. Next, Previous and a page read before thus never walk the
// offset; a jump to a far offset never read walks it from the nearer end, at most half the list
// (with a few rows beside the page on the side walked from, so that its own page is found by key
// the next time). The places and the count are dropped when the table may have changed: another
// table, filter, engine or folder; a change the program announces; on SQLite any commit of another
// connection (data_version) or write of this one (total_changes()), asked on the connection that
// reads (another connection drops them too); on the object database another committed state of
// the file.

// The tables whose browser order is one field (then the local id the same way), that field's
// filters around a place, and the read in that order or in its reverse.
struct KeyedOrder {
    const char* field;
    const char* fromKey;    // the rows from a place on: that field at most ("<=", newest first)
    const char* beforeKey;  // the rows before a place: that field above it (">")
    Result<Records> (*list)(std::int64_t count, const SqlFilterMap& filters, std::int64_t offset, bool reversed);
};
const KeyedOrder* keyedOrderOf(const std::string& table) {
    static const KeyedOrder docRows{
        "date", "date<=", "date>", [](std::int64_t count, const SqlFilterMap& filters, std::int64_t offset, bool reversed) {
            // The whole order stated, the local id last: the reverse read is then the exact reverse.
            std::vector<SqlSortProperty> sort = reversed ? std::vector<SqlSortProperty>{SqlSortProperty::asc("date"),
                                                                                      SqlSortProperty::asc("id")}
                                                         : std::vector<SqlSortProperty>{SqlSortProperty::desc("date"),
                                                                                      SqlSortProperty::desc("id")};
            return owned(DocRowLDAO::getListFilter(filters, count, offset, std::move(sort)));
        }};
    return table == "DocRow" ? &docRows : nullptr;
}

// The rows read beside the page, on the side walked from, when a far offset is walked.
constexpr std::int64_t kRowsBefore = 20;
// Places kept at most (one table at a time); more drop them all.
constexpr size_t kMaxPlaces = 100000;
// A walk that long is worth a count (when none is known) to see whether the end is nearer.
constexpr std::int64_t kWalkWorthACount = 5000;

// What the places were found under; any difference drops them.
struct StoreMark {
    bool sqlite = true;
    const void* connection = nullptr;
    std::int64_t totalChanges = 0;
    std::int64_t dataVersion = 0;
    std::uint64_t announced = 0;
    bool operator==(const StoreMark&) const = default;
};

// Changes the program announces of the keyed tables, counted.
std::atomic<std::uint64_t>& announcedChanges() {
    static std::atomic<std::uint64_t> n{0};
    // Never ended: announcements may come while the program ends.
    static const auto* subscription =
        new ChangeSubscription(ChangeFeed::subscribe({"DocRow"}, [](const ChangeSet&) { ++n; }));
    (void)subscription;
    return n;
}

std::optional<StoreMark> storeMark() {
    StoreMark m;
    m.announced = announcedChanges().load();
    m.sqlite = SessionService::isSqlite();
    if (!m.sqlite) {
        // The state a read of the thread's handle sees: another after each commit on the file.
        const std::shared_ptr<ObjectDb>& db = ThreadObjectDb::current();
        if (!db) return std::nullopt;
        const std::optional<std::pair<std::uint64_t, std::uint64_t>> state = db->committedState();
        if (!state) return std::nullopt;
        m.totalChanges = static_cast<std::int64_t>(state->first);
        m.dataVersion = static_cast<std::int64_t>(state->second);
        return m;
    }
    if (!SqliteService::isOpen()) return std::nullopt;
    m.connection = &SqliteService::get(false);
    Result<SqlRows> rows = SqliteService::trySelectSqlSync(
        "SELECT total_changes() AS c, (SELECT data_version FROM pragma_data_version) AS v");
    if (!rows.ok() || rows->empty()) return std::nullopt;
    const DynValue* c = rows->front().find("c");
    const DynValue* v = rows->front().find("v");
    if (!c || !v || !c->isInt() || !v->isInt()) return std::nullopt;
    m.totalChanges = c->asInt();
    m.dataVersion = v->asInt();
    return m;
}

struct PagePlaces {
    std::mutex mutex;
    std::string key;
    StoreMark mark;
    std::map<std::int64_t, DateTime> starts;  // offset -> the date whose rows begin there
    std::optional<std::int64_t> total;        // the count of the rows

    // Under the lock: what is kept now belongs to that key and mark, and nothing else.
    void keepFor(const std::string& k, const StoreMark& m) {
        if (key == k && mark == m) return;
        key = k;
        mark = m;
        starts.clear();
        total.reset();
    }
};
PagePlaces& pagePlaces() {
    static PagePlaces p;
    return p;
}

std::string placesKey(const std::string& table, const SqlFilterMap& filters) {
    std::string key = (SessionService::isSqlite() ? "S|" : "O|") + SqliteService::dbName() + "|" + table;
    for (const auto& [name, value] : filters) {
        key += "|" + name + "=";
        if (value.isList())
            for (const DynValue& v : value.list()) key += StringTools::dynamicToString(v) + ",";
        else key += StringTools::dynamicToString(value.value());
    }
    return key;
}

std::optional<DateTime> orderValue(const BaseOM& record, const DicField& field) {
    const FieldValue v = field.get(record, std::nullopt);
    if (const auto* d = std::get_if<DateTime>(&v)) return *d;
    return std::nullopt;
}

// Notes where the rows of each date begin among rows (in the list's order) read from that offset
// on, when the store is still as it was marked before the read.
void notePlaces(const std::string& key, const StoreMark& mark, std::int64_t offset, const Records& rows,
                const DicField& field) {
    std::vector<std::pair<std::int64_t, DateTime>> found;
    std::optional<DateTime> previous = rows.empty() ? std::nullopt : orderValue(*rows.front(), field);
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::optional<DateTime> value = orderValue(*rows[i], field);
        if (value && (!previous || previous->epochMicros() != value->epochMicros()))
            found.emplace_back(offset + static_cast<std::int64_t>(i), *value);
        previous = value;
    }
    if (found.empty()) return;
    PagePlaces& p = pagePlaces();
    std::lock_guard lock(p.mutex);
    if (p.key != key || !(p.mark == mark)) return;
    if (p.starts.size() + found.size() > kMaxPlaces) p.starts.clear();
    for (auto& [at, value] : found) p.starts.insert_or_assign(at, std::move(value));
}

// The count of the rows, kept when the store is as it was marked before the count.
void noteTotal(const std::string& key, const StoreMark& mark, std::int64_t total) {
    PagePlaces& p = pagePlaces();
    std::lock_guard lock(p.mutex);
    p.keepFor(key, mark);
    p.total = total;
}

// The table's order field, when its pages are read by key under these filters (not on a filter of
// that field).
const DicField* keyedField(const KeyedOrder& order, const std::string& table, const SqlFilterMap& filters) {
    const Tables all;
    const DicTable* dic = all.find(table);
    const DicField* field = dic ? dic->field(order.field) : nullptr;
    if (!field) return nullptr;
    for (const FilterCondition& c : FilterGrammar::conditions(filters))
        if (c.field == field->name) return nullptr;
    return field;
}

// The page at that offset, from the nearest known point before or after it (see above).
Result<Records> readPage(const Reader& reader, const std::string& table, std::int64_t count,
                         const SqlFilterMap& filters, std::int64_t offset) {
    const KeyedOrder* order = keyedOrderOf(table);
    if (!order) return reader.list(count, filters, offset);
    const DicField* field = keyedField(*order, table, filters);
    const std::optional<StoreMark> mark = field ? storeMark() : std::nullopt;
    if (!mark) return order->list(count, filters, offset, false);

    const std::string key = placesKey(table, filters);
    std::optional<std::pair<std::int64_t, DateTime>> before, after;
    std::optional<std::int64_t> total;
    {
        PagePlaces& p = pagePlaces();
        std::lock_guard lock(p.mutex);
        p.keepFor(key, *mark);
        auto it = p.starts.upper_bound(offset);
        if (it != p.starts.begin()) before = *std::prev(it);
        auto next = p.starts.lower_bound(offset + count);
        if (next != p.starts.end()) after = *next;
        total = p.total;
    }
    // The walks: forward from the place before (or the start), backward from the place after.
    const std::int64_t forward = before ? offset - before->first : offset;
    std::optional<std::int64_t> backward;
    if (after) backward = after->first - offset - count;
    if (!total && std::min(forward, backward.value_or(forward)) > kWalkWorthACount) {
        Result<std::int64_t> n = reader.count(filters);
        if (!n.ok()) return failure(n.error());
        noteTotal(key, *mark, n.value());
        total = n.value();
    }
    // From the end: the page's rows there are (the last page may be partial).
    const std::int64_t fromTheEnd = total ? std::max<std::int64_t>(*total - offset - count, 0) : 0;
    const bool fromEnd = total && offset < *total && fromTheEnd < backward.value_or(*total);
    if (fromEnd) backward = fromTheEnd;

    // Forward: after a long walk a few rows before the page are read with it, so that a place at
    // or just before its offset is then known, and the same page is found by key the next time.
    auto readForward = [&](const SqlFilterMap& f, std::int64_t walk,
                           bool byKey) -> std::optional<Result<Records>> {
        const std::int64_t extra = walk > count ? std::min(walk, kRowsBefore) : 0;
        Result<Records> rows = order->list(count + extra, f, walk - extra, false);
        if (!rows.ok()) return rows;
        // A short page read by key may end among rows without a date (last in the order).
        if (byKey && static_cast<std::int64_t>(rows->size()) != count + extra) return std::nullopt;
        notePlaces(key, *mark, offset - extra, rows.value(), *field);
        rows->erase(rows->begin(),
                    rows->begin() + std::min<std::int64_t>(extra, static_cast<std::int64_t>(rows->size())));
        return rows;
    };
    // Backward: the page's rows (size of them, all there) and, after a long walk, a few after it,
    // read in the reverse order from the point after them and turned round.
    auto readBackward = [&](const SqlFilterMap& f, std::int64_t walk,
                            std::int64_t size) -> std::optional<Result<Records>> {
        const std::int64_t extra = walk > size ? std::min(walk, kRowsBefore) : 0;
        Result<Records> rows = order->list(size + extra, f, walk - extra, true);
        if (!rows.ok()) return rows;
        // Fewer rows than the point promised: the table is no longer as it was seen.
        if (static_cast<std::int64_t>(rows->size()) != size + extra) return std::nullopt;
        std::reverse(rows->begin(), rows->end());
        notePlaces(key, *mark, offset, rows.value(), *field);
        rows->resize(static_cast<size_t>(size));
        return rows;
    };
    if (backward && *backward < forward) {
        if (fromEnd) {
            const std::int64_t size = std::min(count, *total - offset);
            if (std::optional<Result<Records>> page = readBackward(filters, *backward, size)) return std::move(*page);
        } else {
            SqlFilterMap newer = filters;
            newer.set(order->beforeKey, DynValue(after->second));
            if (std::optional<Result<Records>> page = readBackward(newer, *backward, count)) return std::move(*page);
        }
    } else if (before && forward < offset) {
        SqlFilterMap from = filters;
        from.set(order->fromKey, DynValue(before->second));
        if (std::optional<Result<Records>> page = readForward(from, forward, true)) return std::move(*page);
    }
    return std::move(*readForward(filters, offset, false));
}

struct CheckAnswer {
    std::string error;
    std::int64_t count = 0;
    std::shared_ptr<NeskaSheet> sheet;
};

}  // namespace

UiGenBrowse::UiGenBrowse() : GenListForm(GenListForms::browseTable) {
    isFolderSpecific = true;
    formDelete = false;
    formSave = false;
    formMaxWidth = 4000;
}

void UiGenBrowse::setWindowHeightHook(std::function<double()> hook) { windowHeightHook() = std::move(hook); }

std::int64_t UiGenBrowse::boundedPageSize(std::int64_t pageSize) {
    if (pageSize < 1 || pageSize > kMaxPageSize) return kMaxPageSize;
    return pageSize;
}

std::vector<std::pair<std::string, std::string>> UiGenBrowse::tables() {
    std::vector<std::pair<std::string, std::string>> out;
    const Tables all;
    for (const auto& table : all.tables())
        if (readers().count(table->name)) out.emplace_back(table->name, table->apiName);
    return out;
}

Result<std::int64_t> UiGenBrowse::countFilter(const SqlFilterMap& filters, const std::string& table) {
    const auto it = readers().find(table);
    if (it == readers().end()) return std::int64_t{0};
    // The count of a table paged by key is kept with its places: a far page is then read from the end.
    const KeyedOrder* order = keyedOrderOf(table);
    const std::optional<StoreMark> mark = order && keyedField(*order, table, filters) ? storeMark() : std::nullopt;
    Result<std::int64_t> n = it->second.count(filters);
    if (n.ok() && mark) noteTotal(placesKey(table, filters), *mark, n.value());
    return n;
}

std::vector<std::string> UiGenBrowse::titles(const std::vector<const DicField*>& fields, const std::string& profile) {
    std::vector<std::string> out{"del", "id", "sqlid"};
    for (const DicField* f : fields) {
        if (profile == "api") out.push_back(f->apiName.empty() ? f->name : f->apiName);
        else if (profile == "neska") out.push_back(f->name);
        else out.push_back(f->label);
    }
    for (const char* t : {"modUser", "modTime", "uuid", "2sync"}) out.emplace_back(t);
    return out;
}

int UiGenBrowse::computeMaxLines(double windowHeight, double rowHeight) {
    if (windowHeight <= 300 || rowHeight <= 0) return 3;
    return static_cast<int>(std::floor((windowHeight - 300) / rowHeight));
}

Result<std::shared_ptr<NeskaSheet>> UiGenBrowse::getData(std::int64_t pageSize, const SqlFilterMap& filters,
                                                         bool emptyColumns, std::int64_t offset,
                                                         const std::string& profile, const std::string& table) {
    auto sheet = std::make_shared<NeskaSheet>();
    const auto it = readers().find(table);
    if (it == readers().end()) return sheet;
    Result<Records> records =
        readPage(it->second, table, boundedPageSize(pageSize), filters, std::max<std::int64_t>(offset, 0));
    if (!records.ok()) return failure(records.error());

    const Tables all;
    const DicTable* dic = all.find(table);
    if (!dic) return failure("no dictionary for the table " + table);
    std::vector<const DicField*> fields;
    for (const DicField& f : dic->fields()) fields.push_back(&f);
    const DicField* codeField = dic->field("code");
    const DicField* tableIdField = dic->field("lookupTableId");

    std::vector<SheetColumnType> types{SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Int};
    // A secret column holds the mask, whatever the field's type.
    for (const DicField* f : fields)
        types.push_back(isSecretField(table, f->name) ? SheetColumnType::String : typeOf(*f));
    for (int i = 0; i < 4; ++i) types.push_back(SheetColumnType::String);
    if (std::string e = sheet->setColumns(titles(fields, profile), types); !e.empty()) return failure(e);

    std::vector<bool> filled(fields.size(), false);
    std::vector<SheetRow> rows;
    rows.reserve(records.value().size());
    for (const std::unique_ptr<BaseOM>& record : records.value()) {
        const bool secretRow =
            codeField && tableIdField && isSecretSettingRow(table, *record, *codeField, *tableIdField);
        SheetRow row;
        row.reserve(fields.size() + 7);
        row.emplace_back(record->deleted ? "X" : "");
        row.emplace_back(record->id);
        row.emplace_back(record->externalIntId);
        for (size_t i = 0; i < fields.size(); ++i) {
            const DicField& f = *fields[i];
            const bool secret = isSecretField(table, f.name) ||
                                (secretRow && (f.name == "valueAlphas" || f.name == "valueComment"));
            if (f.isList()) {
                std::string text = listText(f, *record, secret);
                if (!text.empty()) filled[i] = true;
                row.emplace_back(secret ? text : StringTools::hideValue(text));
            } else {
                const FieldValue v = f.get(*record, std::nullopt);
                if (hasValue(v)) filled[i] = true;
                if (secret) row.emplace_back(hasValue(v) ? kMask : "");
                else row.push_back(guarded(cellOf(v)));
            }
        }
        row.emplace_back(record->sysModificationUserId);
        row.emplace_back(record->sysModificationDateTime ? DateTools::ddMMyyHHmmss(record->sysModificationDateTime)
                                                         : std::string());
        row.emplace_back(record->sysUId);
        row.emplace_back(record->isToSynchronize ? "X" : "");
        rows.push_back(std::move(row));
    }
    if (!emptyColumns) {
        std::vector<std::string> keptTitles;
        std::vector<SheetColumnType> keptTypes;
        std::vector<size_t> keep;
        const std::vector<std::string>& t = sheet->titles();
        for (size_t c = 0; c < t.size(); ++c) {
            const bool isField = c >= 3 && c < 3 + fields.size();
            if (isField && !filled[c - 3]) continue;
            keep.push_back(c);
            keptTitles.push_back(t[c]);
            keptTypes.push_back(types[c]);
        }
        for (SheetRow& row : rows) {
            SheetRow kept;
            kept.reserve(keep.size());
            for (size_t c : keep) kept.push_back(std::move(row[c]));
            row = std::move(kept);
        }
        auto pruned = std::make_shared<NeskaSheet>();
        if (std::string e = pruned->setColumns(std::move(keptTitles), std::move(keptTypes)); !e.empty())
            return failure(e);
        sheet = std::move(pruned);
    }
    // Rows keep the order read; no key columns, so nothing is merged.
    if (std::string e = sheet->setData(std::move(rows)); !e.empty()) return failure(e);
    // Ids and other whole numbers show without decimals; decimals keep the viewer's two.
    sheet->formats.clear();
    for (size_t c = 0; c < sheet->titles().size(); ++c)
        sheet->formats.emplace_back(sheet->columnType(c) == SheetColumnType::Int ? "#" : "#.##");
    return sheet;
}

Task<std::string> UiGenBrowse::genFormGetTitle(GenRequest) { co_return TS::l("444^Browse tables"); }

Task<GenControls> UiGenBrowse::genFormGetControls(GenRequest r) {
    std::shared_ptr<State> state = state_;
    GenValidate onCheck = [state](GenControls controls, PageRef context) {
        return check(state, std::move(controls), std::move(context));
    };
    GenControls controls;
    Field::beginRow(controls);
    auto profile = Field::dropdownNameControl(
        state->profile, "profile", {{"api", "API field name"}, {"neska", "Neska field name"}, {"description", "Description"}},
        TS::l("445^Profile"));
    profile->dropdownOrder = {"api", "neska", "description"};
    profile->validate = onCheck;
    controls.push_back(profile);

    Field::Items items;
    std::vector<std::string> order;
    for (const auto& [name, code] : tables()) {
        items[name] = name + " - " + code;
        order.push_back(name);
    }
    state->selectedTable = order.empty() ? std::string() : order.front();
    auto table = Field::dropdownNameControl(state->selectedTable, "tableName", items, TS::l("402^Table"));
    table->dropdownOrder = order;
    table->validate = onCheck;
    controls.push_back(table);
    auto empty = Field::booleanControl(state->emptyColumns, "isEmptyColumn", TS::l("446^Empty column"));
    empty->validate = onCheck;
    controls.push_back(empty);
    Field::finishRow(controls);

    Field::beginRow(controls);
    auto number = Field::integerControl("number", TS::l("447^Number of rows"), 0);
    number->isReadOnly = true;
    controls.push_back(number);
    auto offset = Field::integerControl("offset", TS::l("448^Offset"), 0);
    offset->validate = onCheck;
    controls.push_back(offset);
    controls.push_back(GenControl::buttonFunction(
        TS::l("449^Next"),
        [state](GenControls list, PageRef context) { return next(state, std::move(list), std::move(context)); },
        {.fieldName = "next"}));
    auto count = Field::integerControl("count", TS::l("450^Count on a page"), state->pageSize);
    count->validate = onCheck;
    controls.push_back(count);
    Field::finishRow(controls);

    Field::addSeparator(controls, TS::l("235^Filters"));
    controls.back()->fieldName = "separatorFilter";
    auto deleted = Field::booleanControl(state->deleted, "filter:deleted", TS::l("451^Deleted"));
    deleted->validate = onCheck;
    controls.push_back(deleted);
    auto sheet = std::make_shared<NeskaSheet>();
    sheet->computeColumnsPixelWidths();
    controls.push_back(GenControl::neskaSheetViewer(sheet, "", "neskaSheet"));

    // The first page is read before the form shows; a failure shows in its place.
    const std::string answer = co_await check(state, controls, r.context);
    if (!answer.empty() && answer.find("{CMD:") == std::string::npos) co_return UiTools::genFormError(answer);
    co_return controls;
}

Task<std::string> UiGenBrowse::check(std::shared_ptr<State> state, GenControls controls, PageRef context) {
    GenControlPtr sheetControl = Field::getControl(controls, "neskaSheet");
    if (!sheetControl) co_return std::string();
    state->selectedTable = Field::dropdownGet(controls, "tableName");
    state->profile = Field::dropdownGet(controls, "profile");
    state->emptyColumns = Field::booleanGet(controls, "isEmptyColumn");
    state->pageSize = boundedPageSize(Field::integerGet(controls, "count"));
    state->deleted = Field::booleanGet(controls, "filter:deleted");
    std::int64_t offset = std::max<std::int64_t>(Field::integerGet(controls, "offset"), 0);
    SqlFilterMap filters;
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName.rfind("filter:", 0) == 0)
            filters.set(c->fieldName.substr(7), DynValue(Field::booleanGet(controls, c->fieldName)));

    const std::uint64_t generation = ++state->generation;
    const std::string table = state->selectedTable;
    const std::string profile = state->profile;
    const bool emptyColumns = state->emptyColumns;
    const std::int64_t pageSize = state->pageSize;
    // Count and page on a worker: a large table never holds the window.
    CheckAnswer answer = co_await context.background<CheckAnswer>(
        [filters, table, profile, emptyColumns, pageSize, offset]() -> CheckAnswer {
            CheckAnswer a;
            Result<std::int64_t> n = countFilter(filters, table);
            if (!n.ok()) return {n.error(), 0, nullptr};
            a.count = n.value();
            const std::int64_t from = a.count < pageSize ? 0 : offset;
            // Nothing can be on the page (the sheet is then hidden): no read, which on a large
            // table would walk it whole for nothing.
            if (a.count == 0 || from >= a.count) {
                a.sheet = std::make_shared<NeskaSheet>();
                return a;
            }
            Result<std::shared_ptr<NeskaSheet>> sheet = getData(pageSize, filters, emptyColumns, from, profile, table);
            if (!sheet.ok()) return {sheet.error(), 0, nullptr};
            a.sheet = std::move(sheet.value());
            a.sheet->computeColumnsPixelWidths();
            return a;
        });
    // A later check owns the form now.
    if (generation != state->generation) co_return std::string();
    if (!answer.error.empty()) co_return answer.error;
    const std::int64_t n = answer.count;
    Field::integerSet(controls, n, "number");
    Field::setVisible(controls, "offset", pageSize < n);
    Field::setVisible(controls, "next", pageSize < n && offset + pageSize < n);
    if (n < pageSize) Field::integerSet(controls, 0, "offset");
    sheetControl->neskaSheet = answer.sheet;
    sheetControl->isVisible = answer.sheet && answer.sheet->rowCount() > 0;
    if (sheetControl->isVisible) {
        const double height = windowHeightHook() ? windowHeightHook()() : 900.0;
        sheetControl->maxLines = computeMaxLines(height, answer.sheet->rowHeight);
    }
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

Task<std::string> UiGenBrowse::next(std::shared_ptr<State> state, GenControls controls, PageRef context) {
    const std::int64_t n = Field::integerGet(controls, "number");
    const std::int64_t offset = Field::integerGet(controls, "offset");
    const std::int64_t pageSize = boundedPageSize(Field::integerGet(controls, "count"));
    if (offset + pageSize >= n) co_return std::string();
    Field::integerSet(controls, offset + pageSize, "offset");
    co_return co_await check(std::move(state), std::move(controls), std::move(context));
}

}  // namespace neska
