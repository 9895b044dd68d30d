/*
 * Shows the ItemOrder records as cards, with a summary of the last computing above them and a
 * preview with quantities by size, and lets the user change what is ordered. readLastCompute(),
 * called while the summary is built, takes the filter of the last run into parameters, and
 * genListGetCards() queries with that filter. Edits go straight to the store without a separate
 * save step: step() changes the total from a card's buttons, while sizeChanged() sets one size
 * from the preview and makes the total their sum. Both read the record again first, so they work
 * on the stored state and not on what is displayed.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/services/use.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "model/om_client/process_bl.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// Quantities closer to zero than this are shown as empty text. Sums and differences of doubles may
// miss 0 by a tiny amount, so an exact comparison would not do.
constexpr double kZero = 0.0001;
constexpr const char* kParamTable = "process.OrderToSupplierParam";
constexpr ArgbColor kGrey = 0xFF808080;
constexpr ArgbColor kBlue = 0xFF1967D2;
constexpr ArgbColor kRed = 0xFFD32F2F;
constexpr ArgbColor kGreen = 0xFF2E7D32;

// Glue goes in only once there is text, so {"", "A"} gives "A", but an empty part further on keeps
// its glue: {"A", "", "B"} with "/" gives "A//B". joinNonEmpty() drops the empty parts first.
std::string joined(const std::vector<std::string>& parts, const std::string& glue) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += glue;
        out += p;
    }
    return out;
}

std::string joinNonEmpty(const std::vector<std::string>& parts, const std::string& glue) {
    std::vector<std::string> kept;
    for (const std::string& p : parts)
        if (!p.empty()) kept.push_back(p);
    return joined(kept, glue);
}

// Reads past the end as 0. The preview needs this for stockMins and stockMaxs, which it does not
// pad to the number of sizes as it does the other vectors.
double at(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

// The part of a translated label before its note for translators.
std::string shortLabel(const std::string& literal) {
    std::string text = TS::l(literal);
    // The two bytes are the UTF-8 form of one character, the mark between label and note. A text
    // "stk", mark, "stock" is cut to "stk"; a translation without the mark is kept whole.
    const std::size_t mark = text.find("\xC2\xA8");
    return mark == std::string::npos ? text : text.substr(0, mark);
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The columns of a record's table: labels and values, as the option "ORDER" shows them.
struct Column {
    std::string label;
    std::string value;
};

std::vector<Column> columnsOf(double stock, double customer, double supplier, double minOrMax, bool useMax,
                              std::optional<double> toOrder) {
    const bool order = Use::get("ORDER");
    std::vector<Column> out;
    out.push_back({shortLabel("214^stk\xC2\xA8stock"), UiGenProcessOrderToSupplier::figure(stock)});
    if (order) {
        // The literal is split after the mark because a hex escape takes in all hex digits that
        // follow: unsplit, the "bac" of "back" would become part of it. The same goes for the "f"
        // of "future" below.
        out.push_back({shortLabel("215^cus\xC2\xA8" "back orders customers"), UiGenProcessOrderToSupplier::figure(customer)});
        out.push_back({shortLabel("216^sup\xC2\xA8" "back orders suppliers"), UiGenProcessOrderToSupplier::figure(supplier)});
    }
    // Stock 5, customers 3 and suppliers 10 give 12. Both back orders count here even when the
    // option "ORDER" is off and their own columns are left out.
    out.push_back({shortLabel("217^fut\xC2\xA8" "future stock"), UiGenProcessOrderToSupplier::figure(stock - customer + supplier)});
    out.push_back({useMax ? shortLabel("218^max\xC2\xA8stock max") : shortLabel("219^min\xC2\xA8stock min"),
                   UiGenProcessOrderToSupplier::figure(minOrMax)});
    if (toOrder) out.push_back({shortLabel("220^ORD\xC2\xA8quantity to order"), UiGenProcessOrderToSupplier::figure(*toOrder)});
    // Label and value get the same width, so the two lines of a card stand under each other in the
    // fixed font of mono(): "stk" over " 12". An empty value becomes blanks and keeps its column
    // in place.
    for (Column& c : out) {
        const std::size_t width = std::max(c.label.size(), c.value.size());
        c.label = padLeft(c.label, width);
        c.value = padLeft(c.value, width);
    }
    return out;
}

TextStyle mono(double size, int weight = 400, std::optional<ArgbColor> color = std::nullopt) {
    return TextStyle{.color = color, .fontSize = size, .fontWeight = weight, .fontFamily = std::string(kFixedFontFamily)};
}

// The record id after the last "#" of a field name; 0 when there is none.
std::int64_t idOfField(const std::string& fieldName) {
    // "order#42" gives 42. Text after the mark that is no number also gives 0.
    const std::size_t mark = fieldName.rfind('#');
    if (mark == std::string::npos) return 0;
    return NumericTools::parseInt(fieldName.substr(mark + 1)).value_or(0);
}

}  // namespace

UiGenProcessOrderToSupplier::UiGenProcessOrderToSupplier() : GenListForm("process.OrderToSupplier") {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
}

std::vector<std::string> UiGenProcessOrderToSupplier::listTables() const { return {"ItemOrder"}; }

Task<std::string> UiGenProcessOrderToSupplier::genListGetTitle(GenRequest) {
    co_return std::string("Generate orders to suppliers");
}

// Whole numbers lose their decimals and others keep two: 12 gives "12", 2.5 gives "2.50", and
// 0.00005 gives "".
std::string UiGenProcessOrderToSupplier::figure(double value) {
    if (std::fabs(value) < kZero) return {};
    std::string text = NumericTools::formatFixed(value, 2);
    if (const std::size_t p = text.find(".00"); p != std::string::npos) text.erase(p, 3);
    return text;
}

// Unlike figure(), keeps the decimals asked for, so 3 with two decimals is "3.00". A negative
// count of decimals is taken as 0.
std::string UiGenProcessOrderToSupplier::orderText(double value, int decimals) {
    if (std::fabs(value) < kZero) return {};
    return NumericTools::formatFixed(value, std::max(decimals, 0));
}

// The numeric value of the unit's lookup code is its number of decimals, with any fraction cut
// off. No unit or a failed lookup gives 0, which makes the preview use whole-number fields.
int UiGenProcessOrderToSupplier::unitDecimals(const std::string& unit) {
    if (unit.empty()) return 0;
    Result<double> n = LookupCodeLDAO("UNIT").getNumeric(unit);
    if (!n.ok()) return 0;
    return static_cast<int>(NumericTools::toInt(std::trunc(n.value())));
}

// One size with a maximum is enough to switch the whole record from minimum to maximum. In the
// preview every size then gets the "max" column, blank where its own maximum is 0.
bool UiGenProcessOrderToSupplier::hasMax(const ItemOrder& record) {
    if (record.stockMax != 0) return true;
    return std::any_of(record.stockMaxs.begin(), record.stockMaxs.end(), [](double v) { return v != 0; });
}

// Returns "" or an error text. lastComputeText tells three states apart: no value before the first
// successful read, "" when no run was found, else the time and scope of the last run. After a
// success it has a value, which genListFirstControls() relies on when it dereferences it.
std::string UiGenProcessOrderToSupplier::readLastCompute() {
    Result<std::optional<ProcessBL>> last = ProcessLDAO::getLastProcess(
        {ProcessOrderToSupplier::kTaskCode, ProcessOrderToSupplier::kTaskCodeBrowse});
    if (!last.ok()) return last.error();
    // Has to be taken before lastComputeText is set below. Only the first successful read may copy
    // the run's parameters into the filter; later reads would otherwise overwrite a filter changed
    // in the meantime.
    const bool first = !lastComputeText.has_value();
    if (!last.value()) {
        lastComputeText = std::string();
        return {};
    }
    const ProcessBL& run = *last.value();
    // Unreadable parameters are logged and not returned, so the list still opens, with whatever
    // lastParameters then holds.
    if (std::string e = lastParameters.fromJson(run.parameters); !e.empty()) LogService::error(tableName + ": " + e);
    if (first) parameters = lastParameters;
    lastComputeText = DateTools::shortDateTime(run.start) + " " +
                      (lastParameters.recomputeOnlyFiltered ? TS::l("200^(filtered)") : TS::l("201^(all)"));
    return {};
}

std::string UiGenProcessOrderToSupplier::filterDescription() const {
    std::vector<std::string> lines;
    const ProcessOrderToSupplierParameters& p = parameters;
    if (!p.filterItemIdFrom.empty() && !p.filterItemIdTo.empty())
        lines.push_back(TS::lArgs("204^Item code between '{0}' and '{1}'",
                                  {DynValue(p.filterItemIdFrom), DynValue(p.filterItemIdTo)}));
    else if (!p.filterItemIdFrom.empty())
        lines.push_back(TS::lArgs("205^Item code from '{0}'", {DynValue(p.filterItemIdFrom)}));
    else if (!p.filterItemIdTo.empty())
        lines.push_back(TS::lArgs("206^Item code until '{0}'", {DynValue(p.filterItemIdTo)}));
    if (!p.filterFamilyCodes.empty())
        lines.push_back(TS::lArgs("207^Families {0}", {DynValue(joined(p.filterFamilyCodes, ", "))}));
    if (!p.filterSupplierThirdPartyIds.empty()) {
        // Only the first supplier is named in the text, while the query of genListGetCards()
        // receives the whole list.
        const std::string& id = p.filterSupplierThirdPartyIds.front();
        Result<std::optional<ThirdParty>> supplier = ThirdPartyLDAO::getByThirdPartyIdSync(id);
        if (supplier.ok() && supplier.value())
            lines.push_back(TS::lArgs("208^Supplier '{0}'", {DynValue(supplier.value()->name)}));
        else
            lines.push_back("Error: supplier id '" + id + "' not found");
    }
    // The list can consist of empty codes only, which counts as no filter: {"", ""} adds no line.
    if (!p.filterAnalyticsIds.empty() &&
        std::any_of(p.filterAnalyticsIds.begin(), p.filterAnalyticsIds.end(), [](const std::string& s) { return !s.empty(); }))
        lines.push_back(TS::l("209^Analytics ") + joined(p.filterAnalyticsIds, " / "));
    if (p.filterShowOnlyToOrder) lines.push_back(TS::l("199^Show only items to order"));
    if (lines.empty()) lines.push_back(TS::l("210^No filter"));
    return joined(lines, "\n");
}

Task<GenControls> UiGenProcessOrderToSupplier::genListFirstControls(GenRequest) {
    // Must come first: it sets lastComputeText, which decides between the two summaries below, and
    // parameters, which filterDescription() puts into words.
    if (std::string e = readLastCompute(); !e.empty()) co_return UiTools::genFormError(e);
    GenControls left;
    if (lastComputeText->empty()) {
        for (GenControlPtr& c :
             Field::iconText("warning", TS::l("202^No computing has been done yet.\nPlease click here to begin."),
                             {.color = 0xFFF57C00}))
            left.push_back(std::move(c));
    } else {
        for (GenControlPtr& c : Field::iconText("calculate", TS::lArgs("203^Last computing: {0}", {DynValue(*lastComputeText)})))
            left.push_back(std::move(c));
        for (GenControlPtr& c : Field::iconText("filter_alt", filterDescription(),
                                                {.color = kGrey, .textStyle = TextStyle{.color = kGrey, .fontSize = 16}}))
            left.push_back(std::move(c));
        std::string create =
            TS::lArgs("211^Create orders in journal {0}", {DynValue(createToJournalId.empty() ? "???" : createToJournalId)});
        if (Use::get("STATUS") && !createToStatus.empty())
            create += " " + TS::lArgs("212^with status {0}", {DynValue(createToStatus)});
        for (GenControlPtr& c : Field::iconText("create_new_folder", create)) left.push_back(std::move(c));
    }
    std::vector<GenCardColumn> columns;
    columns.push_back(GenCardColumn::variableWidth(std::move(left), 100));
    columns.push_back(GenCardColumn::fixedWidth({GenControl::iconControl(GenIcon{"arrow_forward_ios", kGrey})}, 20));
    GenControlPtr summary = GenControl::genCardControl(GenCard::make(std::move(columns), 0), "parameters");
    summary->childTableName = kParamTable;
    // Answers with a command and not a message. Building the controls again runs readLastCompute()
    // once more, which renews the time of the last run and the filter text.
    summary->refresh = [](std::int64_t) -> Task<std::optional<std::string>> {
        co_return std::optional<std::string>("{CMD:UPDATE_CONTROLS}");
    };
    co_return GenControls{std::move(summary)};
}

std::string UiGenProcessOrderToSupplier::CardReads::supplierCode(const std::string& thirdPartyId) {
    if (thirdPartyId.empty()) return {};
    // The empty code is inserted before the read, so a supplier that is missing or cannot be read
    // stays cached as "" and is not looked up again for each further card.
    auto [it, added] = supplierCodes.try_emplace(thirdPartyId);
    if (added)
        if (Result<std::optional<ThirdParty>> s = ThirdPartyLDAO::getByThirdPartyIdSync(thirdPartyId); s.ok() && s.value())
            it->second = s.value()->thirdPartyCode;
    return it->second;
}

int UiGenProcessOrderToSupplier::CardReads::decimals(const std::string& unit) {
    auto [it, added] = unitDecimals.try_emplace(unit, 0);
    // The class name is needed here: inside CardReads, plain unitDecimals is the cache map and
    // hides the function of the outer class.
    if (added) it->second = UiGenProcessOrderToSupplier::unitDecimals(unit);
    return it->second;
}

GenCardPtr UiGenProcessOrderToSupplier::card(const ItemOrder& record, CardReads& reads) const {
    // When the item cannot be read this stays a default Item, so the card still appears with the
    // record's own codes and figures.
    Item item;
    if (Result<std::optional<Item>> found = ItemLDAO::getSync(record.item_id); found.ok() && found.value())
        item = *found.value();
    const std::string supplierCode = reads.supplierCode(record.supplierThirdPartyId);
    const std::string id = std::to_string(record.id);

    GenControls left;
    left.push_back(GenControl::text(joinNonEmpty({record.itemId, record.colorId}, " - "),
                                    {.textStyle = TextStyle{.color = 0xFF000000, .fontSize = 14, .fontWeight = 700}}));
    left.push_back(GenControl::text(joinNonEmpty({item.names.empty() ? std::string() : item.names.front(), supplierCode}, " - "),
                                    {.textStyle = TextStyle{.color = kGrey, .fontSize = 14}}));
    const bool useMax = hasMax(record);
    const std::vector<Column> cols = columnsOf(record.stockAvailableQty, record.customerBOqty, record.supplierBOqty,
                                               useMax ? record.stockMax : record.stockMin, useMax, record.toOrderQty);
    // The first pass writes the labels and the second the values. They line up because columnsOf()
    // padded each pair to one width.
    for (int line = 0; line < 2; ++line) {
        Field::beginRow(left);
        for (const Column& c : cols)
            left.push_back(GenControl::text(line == 0 ? c.label : c.value, {.textStyle = mono(16, 400, kBlue)}));
        Field::finishRow(left, {.resizeWidthPc = false});
    }

    GenControls right;
    Field::beginRow(right);
    right.push_back(GenControl::text(record.warehouseCode.empty() ? std::string() : record.warehouseCode + " <-",
                                     {.fieldName = "wh#" + id, .textStyle = TextStyle{.fontSize = 14}}));
    // The record id in the field name is the only link from this control back to its record:
    // step() gets it out again with idOfField().
    GenControlPtr order = GenControl::text(orderText(record.orderQty, reads.decimals(item.unit)),
                                           {.fieldName = "order#" + id, .textAlign = GenTextAlign::right,
                                            .textStyle = TextStyle{.fontSize = 20, .fontWeight = 700}});
    // Taken before the pointer is moved into the list below. The button handlers hold it weakly
    // and so do not keep the control alive; once it is gone, lock() gives null and step() does
    // nothing.
    std::weak_ptr<GenControl> weakOrder = order;
    right.push_back(std::move(order));
    Field::finishRow(right);
    // Plus and minus are only for items without a size grid. With sizes, the total is the sum kept
    // by sizeChanged(), and a step on the total alone would make it differ from its sizes.
    if (item.sizeGridId.empty()) {
        Field::beginRow(right);
        right.push_back(GenControl::iconFunction(
            GenIcon{"remove_circle", kRed}, [weakOrder](GenControls, PageRef) { return step(-1, weakOrder.lock()); },
            "dec#" + id));
        right.push_back(GenControl::text("  "));
        right.push_back(GenControl::iconFunction(
            GenIcon{"add_circle", kGreen}, [weakOrder](GenControls, PageRef) { return step(1, weakOrder.lock()); },
            "inc#" + id));
        Field::finishRow(right);
    }
    std::vector<GenCardColumn> columns;
    columns.push_back(GenCardColumn::variableWidth(std::move(left), 100));
    columns.push_back(GenCardColumn::fixedWidth(std::move(right), 100));
    return GenCard::make(std::move(columns), record.id, {.backColor = std::vector<ArgbColor>{0xFFFFFFFF}});
}

Task<GenCards> UiGenProcessOrderToSupplier::genListGetCards(GenRequest r) {
    ItemOrderQuery query;
    query.filter = r.filter;
    query.itemIdFrom = parameters.filterItemIdFrom;
    query.itemIdTo = parameters.filterItemIdTo;
    query.familyCodes = parameters.filterFamilyCodes;
    query.supplierThirdPartyIds = parameters.filterSupplierThirdPartyIds;
    query.analyticsIds = parameters.filterAnalyticsIds;
    query.onlyToOrder = parameters.filterShowOnlyToOrder;
    query.offset = r.offset;
    query.count = r.count;
    Result<std::vector<ItemOrder>> records = ItemOrderLDAO::getListOrderToSupplier(query);
    if (!records.ok()) co_return UiTools::genListCardError(records.error());
    if (records->empty()) {
        // An empty first page means that nothing matches, and says so. At a higher offset it only
        // means that the list has ended, so no card is added.
        if (r.offset == 0) co_return UiTools::genListCardError(TS::l("213^No item to order"));
        co_return GenCards{};
    }
    GenCards cards;
    cards.reserve(records->size());
    // Shared by all cards of this page: thirty cards of one supplier cost one supplier read. It
    // ends with the call, so the next page or refresh reads afresh.
    CardReads reads;
    for (const ItemOrder& record : records.value()) {
        // An exception costs only the card concerned, which becomes an error card with the record
        // id; the other records are still shown.
        try {
            cards.push_back(card(record, reads));
        } catch (const std::exception& e) {
            cards.push_back(getErrorCard(std::to_string(record.id) + ": " + e.what()));
        }
    }
    co_return cards;
}

Task<GenCardPtr> UiGenProcessOrderToSupplier::genListGetCard(GenRequest r) {
    Result<std::optional<ItemOrder>> found = ItemOrderLDAO::getSync(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value()) co_return UiTools::genCardError("ItemOrder " + std::to_string(r.objectId) + " not found");
    CardReads reads;
    co_return card(*found.value(), reads);
}

// Runs for both buttons, with delta -1 or 1. A stored 0.5 with -1 gives -0.5 and is saved as 0,
// which orderText() shows as blank. The label changes only after the save, so a failed save leaves
// the old figure on the card.
Task<std::string> UiGenProcessOrderToSupplier::step(double delta, std::shared_ptr<GenControl> orderControl) {
    if (!orderControl) co_return std::string();
    const std::int64_t id = idOfField(orderControl->fieldName);
    Result<std::optional<ItemOrder>> found = ItemOrderLDAO::getSync(id);
    if (!found.ok()) co_return found.error();
    // Stays empty when the record no longer exists, so the card's figure goes blank and no error
    // is returned.
    std::string shown;
    if (found.value()) {
        ItemOrder record = *found.value();
        // The minus stops at 0: a negative quantity orders nothing and would only hide the plus.
        record.orderQty = std::max(0.0, record.orderQty + delta);
        if (std::string e = ItemOrderLDAO::saveSync(record); !e.empty()) co_return e;
        shown = orderText(record.orderQty, 0);
    }
    orderControl->label = shown;
    co_return std::string("{CMD:UPDATE_SINGLE_GEN_CARD}");
}

Task<std::string> UiGenProcessOrderToSupplier::sizeChanged(std::int64_t recordId, int position, bool isInt,
                                                           GenControls controls) {
    // Must match the name given to the edit field in genPreviewGetControls(), two digits included:
    // position 3 is "sizeO#03" and position 12 is "sizeO#12".
    const std::string fieldName = std::string("sizeO#") + (position < 10 ? "0" : "") + std::to_string(position);
    const std::string text = StringTools::trim(Field::stringGet(controls, fieldName));
    double value = 0;
    // Text that does not parse counts as 0. A negative number is turned down here, before the
    // record is read, so nothing is stored.
    if (isInt) {
        value = static_cast<double>(NumericTools::parseInt(text).value_or(0));
        if (value < 0) co_return TS::l("222^< 0 !!");
    } else {
        value = NumericTools::parseDouble(text).value_or(0);
        if (value < 0) co_return TS::l("223^Negative quantity not allowed");
    }
    Result<std::optional<ItemOrder>> found = ItemOrderLDAO::getSync(recordId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return "ItemOrder " + std::to_string(recordId) + " not found";
    ItemOrder record = *found.value();
    // Only ever grows the vector: position 3 in a vector of two makes it four long, with 0 for the
    // sizes between.
    if (record.orderQtys.size() <= static_cast<std::size_t>(position))
        record.orderQtys.resize(static_cast<std::size_t>(position) + 1, 0.0);
    record.orderQtys[static_cast<std::size_t>(position)] = value;
    // The total is added up anew and not adjusted by the difference, so it cannot drift from the
    // sizes: {2, 0, 3} with 4 at position 1 gives 9.
    record.orderQty = 0;
    for (double q : record.orderQtys) record.orderQty += q;
    if (std::string e = ItemOrderLDAO::saveSync(record); !e.empty()) co_return e;
    // Whole-number fields ask for a refresh after the save; fields with decimals return an empty
    // text and trigger none.
    co_return isInt ? std::string("{CMD:REFRESH}") : std::string();
}

Task<GenControls> UiGenProcessOrderToSupplier::genPreviewGetControls(GenRequest r) {
    // Object id 0 stands for no record and gives an empty preview, not the "not found" error
    // below.
    if (r.objectId == 0) co_return GenControls{GenControl::text("")};
    Result<std::optional<ItemOrder>> found = ItemOrderLDAO::getSync(r.objectId);
    if (!found.ok()) co_return UiTools::genFormError(found.error());
    if (!found.value()) co_return UiTools::genFormError("ItemOrder " + std::to_string(r.objectId) + " not found");
    ItemOrder record = *found.value();
    Result<std::optional<Item>> itemRead = ItemLDAO::getSync(record.item_id);
    if (!itemRead.ok()) co_return UiTools::genFormError(itemRead.error());
    if (!itemRead.value()) co_return UiTools::genFormError("Item " + std::to_string(r.objectId) + " not found");
    const Item item = *itemRead.value();

    GenControls list;
    UiGenItemPreview::addCode(list, item);
    UiGenItemPreview::addNames(list, item);
    UiGenItemPreview::addSupplier(list, item);
    UiGenItemPreview::addPrices(list, item, item.id, false);
    if (!item.sizeGridId.empty()) {
        Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
        // A missing or unreadable grid leaves out the table of sizes only; the blocks before and
        // after it are still added.
        if (grid.ok() && grid.value()) {
            const std::size_t n = grid.value()->sizes.size();
            const int decimals = unitDecimals(item.unit);
            list.push_back(Field::separator({}, TS::l("221^Quantity to order by size")));
            list.push_back(Field::explanations(""));
            // Brings the vectors up to one entry per size, which the direct access to orderQtys[i]
            // below depends on. Vectors that are longer already are not cut.
            for (std::vector<double>* v : {&record.stockAvailableQtys, &record.customerBOqtys, &record.supplierBOqtys,
                                           &record.orderQtys, &record.toOrderQtys})
                if (v->size() < n) v->resize(n, 0.0);
            // Showing the preview therefore writes to the store: the padded vectors are saved
            // before any size is edited.
            if (std::string e = ItemOrderLDAO::saveSync(record); !e.empty()) co_return UiTools::genFormError(e);
            const bool useMax = hasMax(record);
            // Copied out because the validate handlers run after this function has ended, when the
            // local record no longer exists.
            const std::int64_t recordId = record.id;
            for (std::size_t i = 0; i < n; ++i) {
                Field::beginStick(list);
                Field::beginRow(list, "beginRow_" + std::to_string(i));
                // No quantity to order is passed, so the sizes lack the "ORD" column that the
                // cards have.
                const std::vector<Column> cols =
                    columnsOf(at(record.stockAvailableQtys, i), at(record.customerBOqtys, i), at(record.supplierBOqtys, i),
                              useMax ? at(record.stockMaxs, i) : at(record.stockMins, i), useMax, std::nullopt);
                for (const Column& c : cols) {
                    GenControlPtr shown = GenControl::textField(
                        {}, c.label, {.initialValue = c.value, .isReadOnly = true, .maxLength = 4,
                                      .textStyle = mono(12, 700), .widthPercentage = 100});
                    shown->isSmall = true;
                    list.push_back(std::move(shown));
                }
                const int position = static_cast<int>(i);
                const std::string name = std::string("sizeO#") + (i < 10 ? "0" : "") + std::to_string(i);
                // A unit with 0 decimals gets a whole-number field, one with 2 a decimal field
                // with two places. The flag is handed on to sizeChanged(), which must parse the
                // text the same way.
                const bool isInt = decimals < 1;
                GenControlPtr edit =
                    isInt ? Field::integerControl(name, grid.value()->sizes[i], NumericTools::toInt(record.orderQtys[i]))
                          : Field::floatControl(name, grid.value()->sizes[i], record.orderQtys[i], {.decimals = decimals});
                edit->isSmall = true;
                edit->backColor = 0xFFF5F5F5;
                edit->textStyle = isInt ? mono(12, 700) : TextStyle{.fontSize = 13, .fontWeight = 700};
                // Validation is also what saves the size. Position and flag are captured by value,
                // as each size needs its own and the loop goes on.
                edit->validate = [recordId, position, isInt](GenControls c, PageRef) {
                    return sizeChanged(recordId, position, isInt, std::move(c));
                };
                list.push_back(std::move(edit));
                Field::finishRow(list);
                Field::finishStick(list);
            }
        }
    }
    UiGenItemPreview::addUnit(list, item);
    // From here on the blocks also take the record's colorId, so they concern the same item and
    // color as the card, whether or not the item has sizes.
    UiGenItemPreview::addStockOverview(list, item, record.colorId);
    UiGenItemPreview::addBackOrderView(list, item, "CO", record.colorId);
    UiGenItemPreview::addBackOrderView(list, item, "SO", record.colorId);
    UiGenItemPreview::addItemOrder(list, item, record.colorId);
    co_return list;
}

}  // namespace neska
