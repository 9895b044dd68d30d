/*
 * Offers an order for delivery and turns the quantities typed into a delivery document. Building
 * the form reads the order, its rows, items and stock, and keeps a snapshot of order and rows,
 * with the quantity proposed for each line, in a shared Opening. The names of the quantity
 * controls carry the row and size they belong to, and the reading code takes these names apart
 * again, so both sides must agree on their form. Each edit is checked against the proposed
 * quantity and refreshes the total. Generating reads the controls once more, then makes the
 * delivery in the background, provided the order still matches the snapshot.
 */
#include "screens/ui_gen/doc/ui_gen_doc_deliver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "base/services/date_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

namespace {

constexpr ArgbColor kDeliverRed = 0xFFFF0000;
constexpr ArgbColor kDeliverGrey = 0xFF757575;
// The prefix tells how to read the value back, as an integer or as a decimal number; what follows
// the first dash is the line's key. The read-only figures use other prefixes and so are passed
// over when quantities are read.
constexpr const char* kIntPrefix = "iqty-";
constexpr const char* kFloatPrefix = "fqty-";
// What counts as nothing to deliver.
constexpr double kNothing = 0.005;

// Validators must return a Task; this wraps an answer that is already known.
Task<std::string> deliverAnswer(std::string text) { co_return text; }

std::string deliverNumber(double value, int decimals) {
    // The cast drops any fraction, so this branch is meant for values that are already whole.
    if (decimals < 1) return std::to_string(static_cast<std::int64_t>(value));
    const std::string text = Field::numberText(value, decimals);
    return text.empty() ? std::string("0") : text;
}

std::shared_ptr<const ButtonStyles> deliverButtonStyle(bool highlighted) {
    return highlighted ? ButtonStyles::mainStyle() : ButtonStyles::otherStyle();
}

// A read-only figure of a line: ordered, delivered, back order or stock.
GenControlPtr deliverFigure(const std::string& name, const std::string& label, double value, int decimals) {
    // Four figures of 15 percent and the quantity field of 34 take up 94 percent of the row;
    // widening one of them has to respect that sum.
    GenControlPtr c = decimals < 1
                          ? Field::integerControl(name, label, static_cast<std::int64_t>(value), 15)
                          : Field::floatControl(name, label, value, {.decimals = decimals, .widthPercentage = 15});
    c->isReadOnly = true;
    c->textStyle = TextStyle{.color = kDeliverGrey, .fontSize = 13};
    return c;
}

// What the form needs of the store beyond the order, read once per opening.
struct DeliverReads {
    std::map<std::string, int> unitDecimals;
    std::map<std::string, std::optional<SizeGrid>> grids;
    std::string mainWarehouse;
    bool sizes = false;

    int decimalsOf(const Item& item) {
        // An item without a unit gets 2 decimals, while a unit that cannot be read gets 0 and is
        // delivered in whole pieces. Either result of a read is remembered, so each unit is looked
        // up once per opening.
        if (item.unit.empty()) return 2;
        auto at = unitDecimals.find(item.unit);
        if (at != unitDecimals.end()) return at->second;
        Result<double> numeric = LookupCodeLDAO("UNIT").getNumeric(item.unit);
        const int decimals = numeric.ok() ? static_cast<int>(numeric.value()) : 0;
        unitDecimals.emplace(item.unit, decimals);
        return decimals;
    }
    const std::optional<SizeGrid>& gridOf(const std::string& id) {
        auto at = grids.find(id);
        if (at == grids.end()) {
            Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(id);
            // A failed read is stored as "no grid", and the row is then offered as a single line
            // without sizes. The caller keeps the address of the result, which works because map
            // entries do not move when others are added.
            at = grids.emplace(id, grid.ok() ? grid.value() : std::nullopt).first;
        }
        return at->second;
    }
};

// One line to fill in: a whole order row, or a single size of it.
struct DeliverLine {
    std::string key;  // docRowId, with "#" and the size index for a size
    std::string label;
    double ordered = 0;
    double delivered = 0;
    double stock = 0;
    int decimals = 2;
};

void deliverAddLine(GenControls& controls, UiGenDocDeliver::Opening& opening, const DeliverLine& line,
                    const std::shared_ptr<UiGenDocDeliver::Opening>& shared) {
    double ordered = line.ordered;
    double delivered = line.delivered;
    // Whole units drop their fractions before the subtraction: 5.7 ordered and 2.9 delivered
    // become 5 and 2, which leaves a back order of 3.
    if (line.decimals == 0) {
        ordered = std::trunc(ordered);
        delivered = std::trunc(delivered);
    }
    const double backOrder = std::max(0.0, ordered - delivered);
    // Leaves before anything is added, for lines delivered in full or in excess. The caller relies
    // on this, comparing the number of controls to see whether a line appeared.
    if (backOrder == 0.0) return;
    const double proposed = UiGenDocDeliver::proposedQty(backOrder, line.stock, opening.isCustomer, line.decimals);
    Field::beginRow(controls);
    controls.push_back(deliverFigure("ord-" + line.key, "ord", ordered, line.decimals));
    controls.push_back(deliverFigure("dlv-" + line.key, "deliv", delivered, line.decimals));
    controls.push_back(deliverFigure("bo-" + line.key, "BO", backOrder, line.decimals));
    controls.push_back(deliverFigure("stk-" + line.key, "stk", line.stock, line.decimals));
    const bool whole = line.decimals < 1;
    const std::string name = (whole ? kIntPrefix : kFloatPrefix) + line.key;
    GenControlPtr qty = whole ? Field::integerControl(name, line.label, static_cast<std::int64_t>(proposed), 34)
                              : Field::floatControl(name, line.label, proposed,
                                                    {.decimals = line.decimals, .widthPercentage = 34});
    if (!whole) qty->maxLength = line.decimals + 11;
    qty->isButtons = true;
    qty->textStyle = TextStyle{.fontSize = 13, .fontWeight = 700};
    // The quantity field does not keep the Opening alive; the generate button does that. Once the
    // Opening is gone, the check answers with an empty text.
    std::weak_ptr<UiGenDocDeliver::Opening> weak = shared;
    qty->validate = [weak, name](GenControls list, PageRef) {
        std::shared_ptr<UiGenDocDeliver::Opening> o = weak.lock();
        return deliverAnswer(o ? UiGenDocDeliver::checkQty(*o, list, name) : std::string());
    };
    controls.push_back(std::move(qty));
    Field::finishRow(controls, {.resizeWidthPc = false});
    // Stored under the control's name, which is how checkQty finds the upper limit again.
    opening.proposed[name] = proposed;
}

// The items of the rows that are stored and not deleted, by code, read a few hundred at a time.
Result<std::map<std::string, Item>> deliverItemsOf(const std::vector<DocRow>& rows) {
    // The set removes duplicates, so an item found on several rows is asked for once.
    std::set<std::string> codes;
    for (const DocRow& row : rows)
        if (!row.itemId.empty()) codes.insert(row.itemId);
    std::map<std::string, Item> out;
    std::vector<std::string> chunk;
    const auto read = [&]() -> std::string {
        Result<std::vector<Item>> found = ItemLDAO::getListFilter(
            0, SqlFilterMap{{"itemId", chunk}, {"deleted", false}}, 0, std::vector<SqlSortProperty>{});
        if (!found.ok()) return found.error();
        for (Item& item : found.value()) {
            // The code is copied first because the item itself is moved away in the same call that
            // needs the code as key.
            const std::string code = item.itemId;
            out.emplace(code, std::move(item));
        }
        chunk.clear();
        return "";
    };
    for (const std::string& code : codes) {
        chunk.push_back(code);
        // Limits the number of codes in one query: 1200 codes are read as 500, 500 and 200. The
        // last, incomplete group is read after the loop, and an order without items causes no
        // query.
        if (chunk.size() == 500)
            if (std::string e = read(); !e.empty()) return failure(e);
    }
    if (!chunk.empty())
        if (std::string e = read(); !e.empty()) return failure(e);
    return out;
}

// Whether the rows of the order are still those the form was built from.
bool deliverSameRows(const std::vector<DocRow>& a, const std::vector<DocRow>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const DocRow& x = a[i];
        const DocRow& y = b[i];
        // The rows are compared by position, so a changed order of rows counts as a change too.
        // Quantities are compared exactly, since both sides are stored values and none has been
        // recalculated.
        if (x.docRowId != y.docRowId || x.itemId != y.itemId || x.qty != y.qty || x.dlv != y.dlv ||
            x.qtys != y.qtys || x.dlvs != y.dlvs || x.status != y.status)
            return false;
    }
    return true;
}

}  // namespace

UiGenDocDeliver::UiGenDocDeliver() : GenListForm(GenListForms::docDeliver) {
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
    // Neither the form's save nor its delete applies here: the result comes from the generate
    // button alone.
    formDelete = false;
    formSave = false;
}

double UiGenDocDeliver::cutToDecimals(double value, int decimals) {
    // A negative number of decimals is treated as 0.
    const double scale = std::pow(10.0, std::max(0, decimals));
    double scaled = value * scale;
    // 0.29 * 100 is 28.999999999999996: a product that close to a whole number is that number.
    const double nearest = std::round(scaled);
    // The tolerance grows with the value, as floating-point error does: it is 1e-9 up to 1 and
    // 0.001 at a million. So 0.29 stays 0.29 at two decimals, while 0.299 is really cut, from 29.9
    // to 29, and gives 0.29.
    if (std::abs(scaled - nearest) < 1e-9 * std::max(1.0, std::abs(scaled))) scaled = nearest;
    return std::trunc(scaled) / scale;
}

double UiGenDocDeliver::proposedQty(double backOrder, double stock, bool isCustomer, int decimals) {
    double proposed = backOrder;
    // Goods for a customer cannot exceed the stock, and the stock is cut and not rounded, so that
    // the proposal never goes above it. For a back order of 10, a stock of 4.567 proposes 4.56 at
    // two decimals and a stock of -3 proposes 0. For a supplier the full 10 is proposed.
    if (isCustomer && proposed > stock) proposed = cutToDecimals(stock, decimals);
    return proposed < 0 ? 0.0 : proposed;
}

Task<std::string> UiGenDocDeliver::genFormGetTitle(GenRequest) { co_return std::string("DocDeliver"); }

Task<GenControls> UiGenDocDeliver::genFormGetControls(GenRequest r) {
    lastError.clear();
    // Both records the reason in lastError and returns controls that show it, so a failed read
    // ends the build with a single co_return.
    const auto fail = [this](std::string message) {
        lastError = std::move(message);
        return UiTools::genFormError(lastError);
    };
    Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
    if (!found.ok()) co_return fail(found.error());
    if (!found.value()) co_return UiTools::genFormError("doc id " + std::to_string(r.objectId) + " not found");
    // Shared because it has to outlive this call: the button's function holds on to it until the
    // form is gone.
    auto opening = std::make_shared<Opening>();
    opening->order = std::move(*found.value());
    const Doc& order = opening->order;
    Result<std::optional<Journal>> journalRead = JournalLDAO::getByJournalIdSync(order.journalId);
    if (!journalRead.ok()) co_return fail(journalRead.error());
    const std::optional<Journal>& journal = journalRead.value();
    // If the journal no longer exists, the type stored on the order decides whether the stock
    // limits the quantities.
    opening->isCustomer = JournalLDAO::isTypeCustomer(journal ? journal->type : order.journalType);
    // Stops before the rows are read. The same condition is tested again when the delivery is
    // generated, as editing may begin while the form is open.
    if (order.isEditing)
        co_return GenControls{Field::textControl(TS::l("350^The document is being edited and so cannot be transformed"),
                                                 {.textStyle = TextStyle{.color = kDeliverRed}})};
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(order);
    if (!rows.ok()) co_return fail(rows.error());
    opening->rows = std::move(rows).value();

    GenControls controls;
    // The source.
    controls.push_back(Field::separator({}, TS::l("351^Document source")));
    Field::beginRow(controls);
    GenControlPtr title = Field::textTitle(
        order.journalId + " " + (order.number == 0 ? "# " + std::to_string(order.id) : std::to_string(order.number)));
    title->isSmall = true;
    controls.push_back(std::move(title));
    // A journal that is gone is named by its id; the order can still be delivered elsewhere.
    const std::string journalName =
        !journal ? TS::lArgs("1395^Journal '{0}' not found", {DynValue(order.journalId)})
                 : (!journal->names.empty() && !journal->names.front().empty() ? journal->names.front() : journal->name);
    GenControlPtr name = Field::textControl("(" + journalName + ")", {.textStyle = TextStyle{.fontSize = 14}});
    name->isSmall = true;
    controls.push_back(std::move(name));
    Field::finishRow(controls, {.label = "source"});
    UiTools::Rows table{{TS::l("85^Date"), DateTools::ddMMyyyy(order.date)}};
    if (!order.agentCode.empty()) {
        Result<std::string> agent = LookupCodeLDAO("AGENT").getAlpha(order.agentCode, 1);
        table.push_back({TS::l("148^Agent"), agent.ok() ? agent.value() : order.agentCode});
    }
    if (!order.thirdPartyId.empty())
        table.push_back({JournalLDAO::getThirdPartyLabel(journal ? &*journal : nullptr), order.thirdPartyName});
    if (!order.yourReference.empty()) table.push_back({TS::l("87^Reference"), order.yourReference});
    if (order.comment && !order.comment->empty()) table.push_back({TS::l("151^Comment"), *order.comment});
    for (GenControlPtr& c : UiTools::arrayToNeskaSheet(table, {.countTitle = 0, .isLeftAligned = {true, true}}))
        controls.push_back(std::move(c));

    // The destination.
    controls.push_back(Field::separator({}, TS::l("352^Document destination")));
    Field::beginRow(controls);
    controls.push_back(Field::dateControl(DateTime::now(), "date", TS::l("85^Date")));
    controls.push_back(Field::stringControl("yourReference", TS::l("87^Reference"), 20, order.yourReference));
    Field::finishRow(controls, {.label = "destination"});
    Result<Maps::CodeLabels> targets = JournalLDAO::getTransformToJournals(journal ? &*journal : nullptr);
    if (!targets.ok()) co_return fail(targets.error());
    Field::Items items;
    // Keeps the sequence in which the targets were given; the first one is the default choice, and
    // the dropdown is ordered by it.
    std::vector<std::string> codes;
    for (const auto& [code, label] : targets.value()) {
        items.emplace(code, label);
        codes.push_back(code);
    }
    std::string proposedJournal = codes.empty() ? std::string() : codes.front();
    std::string warehouse;
    for (const std::string& code : codes) {
        Result<std::optional<Journal>> target = JournalLDAO::getByJournalIdSync(code);
        // A target that names the order's journal as its order journal is preferred over the first
        // in the list, and the first such match wins. With targets A, B and C where only B names
        // it, B is proposed. A target that cannot be read is passed over.
        if (target.ok() && target.value() && target.value()->journalIdOrder == order.journalId) {
            proposedJournal = code;
            break;
        }
    }
    if (!proposedJournal.empty()) {
        Result<std::optional<Journal>> target = JournalLDAO::getByJournalIdSync(proposedJournal);
        // Without a readable target journal the warehouse stays empty, and generate then asks for
        // one.
        if (target.ok() && target.value()) warehouse = target.value()->warehouseCode;
    }
    GenControlPtr journalId = Field::dropdownCodeNameControl(proposedJournal, "journalId", items, TS::l("84^Journal"));
    journalId->dropdownOrder = codes;
    journalId->validate = [](GenControls list, PageRef) { return deliverAnswer(journalChosen(list)); };
    controls.push_back(std::move(journalId));
    controls.push_back(Field::codeDropdownControl(warehouse, "warehouseDelivery", TS::l("353^Warehouse"), "STOCK"));

    // The lines.
    controls.push_back(Field::separator({}, TS::l("354^Items to deliver")));
    Field::beginStick(controls);
    DeliverReads reads;
    reads.sizes = FolderHooks::use("SIZE");
    const DynValue main = Settings::get("STOCK_MAIN", true);
    reads.mainWarehouse = main.isString() ? main.asString() : std::string();
    Result<std::map<std::string, Item>> rowItems = deliverItemsOf(opening->rows);
    if (!rowItems.ok()) co_return fail(rowItems.error());
    for (const DocRow& row : opening->rows) {
        const auto found = rowItems->find(row.itemId);
        // Rows without an item, and rows whose item is deleted or unknown, have nothing to deliver
        // and get no line.
        if (row.itemId.empty() || found == rowItems->end()) continue;
        const Item& item = found->second;
        const int decimals = reads.decimalsOf(item);
        // The row's own warehouse comes first; the main warehouse serves only rows that name none.
        const std::string rowWarehouse = row.warehouseCode.empty() ? reads.mainWarehouse : row.warehouseCode;
        Result<Inventory> stock = InventoryLDAO::getTotalStock(row, rowWarehouse, item);
        if (!stock.ok()) co_return fail(stock.error());
        GenControlPtr text = Field::textControl(
            StringTools::concatenate({row.itemId, row.colorId, item.names.empty() ? row.name : item.names.front()}),
            {.textStyle = TextStyle{.fontSize = 14, .fontWeight = 700}});
        const std::optional<SizeGrid>* grid = nullptr;
        if (reads.sizes && !item.sizeGridId.empty()) grid = &reads.gridOf(item.sizeGridId);
        // A null pointer means that sizes do not apply, an empty optional that the grid was not
        // found. Both lead to the single-line form below.
        if (grid && *grid) {
            controls.push_back(std::move(text));
            std::vector<double> stocks = stock.value().stockQtys;
            std::vector<double> dlvs = row.dlvs;
            // The stock and delivered lists may be shorter than the ordered one. They are padded
            // with zeros so that index k is valid in all three: with four sizes ordered and two
            // delivered entries, the last two count as 0 delivered.
            if (stocks.size() < row.qtys.size()) stocks.resize(row.qtys.size(), 0.0);
            if (dlvs.size() < row.qtys.size()) dlvs.resize(row.qtys.size(), 0.0);
            for (size_t k = 0; k < row.qtys.size(); ++k) {
                // Sizes that were not ordered are skipped, but k keeps its place in the grid:
                // quantities 0, 3, 0, 2 give the keys ending in "#1" and "#3".
                if (row.qtys[k] == 0.0) continue;
                const std::vector<std::string>& sizes = (*grid)->sizes;
                deliverAddLine(controls, *opening,
                               {.key = row.docRowId + "#" + std::to_string(k),
                                .label = k < sizes.size() ? sizes[k] : std::string(),
                                .ordered = row.qtys[k],
                                .delivered = dlvs[k],
                                .stock = stocks[k],
                                .decimals = decimals},
                               opening);
            }
            continue;
        }
        Result<double> quantity = InventoryLDAO::getStockQuantity(stock.value(), row);
        if (!quantity.ok()) co_return fail(quantity.error());
        const size_t before = controls.size();
        controls.push_back(std::move(text));
        deliverAddLine(controls, *opening,
                       {.key = row.docRowId,
                        .label = "deliv",
                        .ordered = row.qty,
                        .delivered = row.dlv,
                        .stock = quantity.value(),
                        .decimals = decimals},
                       opening);
        // A line with nothing left to deliver is not shown at all.
        if (controls.size() == before + 1) controls.pop_back();
    }
    Field::finishStick(controls);

    GenControlPtr button = GenControl::buttonFunction(
        "Generate delivery",
        [opening](GenControls list, PageRef context) { return generate(opening, std::move(list), std::move(context)); },
        {.fieldName = kGenerate, .showLoadingForValidate = true});
    button->buttonStyle = deliverButtonStyle(true);
    controls.push_back(std::move(button));
    // Run once for its side effects: it sets the total and highlights the button if anything is
    // proposed. The button must already be among the controls at this point.
    if (Result<std::vector<DocRowIdQtys>> read = readDeliveredQtys(controls, *opening); !read.ok())
        co_return fail(read.error());
    co_return controls;
}

Result<std::vector<DocRowIdQtys>> UiGenDocDeliver::readDeliveredQtys(const GenControls& controls, Opening& opening) {
    opening.totQty = 0.0;
    std::vector<DocRowIdQtys> out;
    GenControlPtr button;
    for (const GenControlPtr& c : controls) {
        if (!c) continue;
        if (c->fieldName == kGenerate) button = c;
        // Every control of the form passes through here; those without one of the two quantity
        // prefixes are ignored.
        const bool whole = c->fieldName.starts_with(kIntPrefix);
        if (!whole && !c->fieldName.starts_with(kFloatPrefix)) continue;
        const double value = whole ? static_cast<double>(Field::integerGetControl(*c, c->fieldName))
                                   : Field::floatGetFromControl(*c);
        // Cut at the first dash only, so a row id that itself contains dashes stays whole.
        const std::string key = c->fieldName.substr(c->fieldName.find('-') + 1);
        std::string docRowId = key;
        size_t index = 0;
        if (const size_t hash = key.find('#'); hash != std::string::npos) {
            docRowId = key.substr(0, hash);
            const std::string size = key.substr(hash + 1);
            const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), index);
            // The whole text after "#" must be a number. A key ending in "#", or in "#1x", makes
            // the entire reading fail instead of putting a quantity on the wrong size.
            if (ec != std::errc() || end != size.data() + size.size() || size.empty())
                return failure("error in _readDeliveredQtys: size not integer");
        }
        // Sizes are gathered under one entry only while controls of the same row follow one
        // another, as the builder lays them out. "iqty-R7#1" with 3 and "iqty-R7#3" with 2 give
        // one entry for R7, with 3 at index 1 and 2 at index 3.
        if (out.empty() || out.back().docRowId != docRowId) out.push_back(DocRowIdQtys{docRowId, {}});
        out.back().setQty(index, value);
        // Negative values lower the total, so the total alone does not show that every quantity is
        // valid.
        opening.totQty += value;
    }
    if (button) button->buttonStyle = deliverButtonStyle(opening.totQty > 0);
    return out;
}

std::string UiGenDocDeliver::checkQty(Opening& opening, const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr control = Field::getControl(controls, fieldName);
    const bool whole = fieldName.starts_with(kIntPrefix);
    if (!control) {
        const std::string suffix = fieldName.substr(fieldName.find('-') + 1);
        return whole ? "control row" + suffix + " not found" : "control 'fqty-" + suffix + "' not found";
    }
    const double value =
        whole ? static_cast<double>(Field::integerGetControl(*control, fieldName)) : Field::floatGetFromControl(*control);
    // Done before the value is judged, so the total and the button follow what was typed even when
    // the value is refused.
    if (Result<std::vector<DocRowIdQtys>> read = readDeliveredQtys(controls, opening); !read.ok()) return read.error();
    const auto at = opening.proposed.find(fieldName);
    // A control for which no proposal was recorded has a limit of 0.
    const double proposed = at == opening.proposed.end() ? 0.0 : at->second;
    // The small margin absorbs floating-point noise. With 4.56 proposed, typing 4.57 answers ">
    // 4.56 !!".
    if (value > proposed + 1e-9) return "> " + deliverNumber(proposed, whole ? 0 : control->decimals.value_or(2)) + " !!";
    if (value < 0) return "< 0";
    return "{CMD:UPDATE_CONTROLS}";
}

std::string UiGenDocDeliver::journalChosen(const GenControls& controls) {
    const std::string code = Field::stringGet(controls, "journalId");
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(code);
    if (!journal.ok()) return journal.error();
    // Replaces whatever warehouse was chosen before. An unknown journal leaves the field as it is.
    if (journal.value()) Field::stringSet(controls, journal.value()->warehouseCode, "warehouseDelivery");
    return "{CMD:UPDATE_CONTROLS}";
}

Task<std::string> UiGenDocDeliver::generate(std::shared_ptr<Opening> opening, GenControls controls, PageRef context) {
    // A second press while the first is still waiting for the background work ends here without an
    // answer, so one opening cannot produce two deliveries at once.
    if (!opening || opening->busy) co_return std::string();
    opening->busy = true;
    // Clears the flag on every way out, exceptions included, and owns the Opening until then. It
    // is created after the busy test, so a refused second press does not release the first one.
    struct Release {
        std::shared_ptr<Opening> o;
        ~Release() { o->busy = false; }
    } release{opening};

    const std::string journalId = Field::stringGet(controls, "journalId");
    if (journalId.empty()) co_return TS::l("91^Please select a journal");
    const std::string warehouse = Field::stringGet(controls, "warehouseDelivery");
    if (warehouse.empty()) co_return TS::l("355^Please select a warehouse");
    Result<std::vector<DocRowIdQtys>> quantities = readDeliveredQtys(controls, *opening);
    if (!quantities.ok()) co_return quantities.error();
    // A negative delivery would move the goods back into stock.
    for (const DocRowIdQtys& entry : quantities.value())
        for (double q : entry.qtys)
            if (q < 0) co_return "A quantity to deliver cannot be negative (row " + entry.docRowId + ")";
    // Comes after the search for negatives, because -1 and 5 would add up to an acceptable 4.
    if (opening->totQty < kNothing) co_return TS::l("356^There is no item to deliver");

    const std::optional<DateTime> date = Field::dateGet(controls, "date");
    // Copies, so that the background work does not depend on the form or its Opening, which may
    // disappear meanwhile.
    const Doc seen = opening->order;
    const std::vector<DocRow> rows = opening->rows;
    using Made = std::pair<std::optional<Doc>, std::string>;
    const Made made = co_await context.background<Made>(
        [seen, rows, journalId, date, quantities = std::move(quantities).value(), warehouse]() {
            // genDelivery works on its own copy; `seen` must stay untouched, as the check below
            // compares the order's current state with it.
            Doc order = seen;
            // The order as the delivery reads it must still be the one the quantities were typed on.
            return DocLDAO::genDelivery(order, journalId, date, rows, quantities, warehouse,
                                        [&seen, &rows](const Doc& now) -> std::string {
                                            // Returns the reason to refuse, or an empty text to go
                                            // ahead. It repeats the conditions tested at opening,
                                            // since the form may have been open for a long time.
                                            if (now.deleted)
                                                return TS::lArgs("1418^Document {0} not found",
                                                                 {DynValue(std::to_string(now.id))});
                                            if (now.isEditing)
                                                return TS::l("350^The document is being edited and so cannot be transformed");
                                            if (now.isClosed != 0) return "The order was closed meanwhile.";
                                            Result<std::vector<DocRow>> nowRows = DocRowLDAO::getListOfDoc(now);
                                            if (!nowRows.ok()) return nowRows.error();
                                            // Either difference is enough: the modification time
                                            // reveals a change to the order itself, the comparison
                                            // a change to its rows. The quantities typed were
                                            // based on both.
                                            if (now.sysModificationDateTime != seen.sysModificationDateTime ||
                                                !deliverSameRows(nowRows.value(), rows))
                                                return "The order was changed meanwhile: open the delivery again.";
                                            return "";
                                        });
        });
    // The page may have been left during the wait; there is then nobody to answer, though the work
    // in the background has already run.
    if (!context.mounted()) co_return std::string();
    if (!made.second.empty()) co_return made.second;
    // The delivery and the order were saved marked for export, which asked for the export run.
    co_return std::string("{CMD:GO_BACK_REFRESH}");
}

}  // namespace neska
