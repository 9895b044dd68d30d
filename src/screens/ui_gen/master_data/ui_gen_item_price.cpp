// The price-list and discounted-price screens over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_item_price.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// Runs two forms over the same price records: a full one with a list, usable under an item or a
// third party, and a small one that edits a single discounted price of an item. The full screen
// leaves loading, saving and deletion to the shared flow and adds the parent's code as a filter
// for the list or as a starting value for a new entry. The small one is addressed by its parent
// item instead of a record id, so it finds or creates the entry itself and saves it directly. Both
// delete through deleteEntry, and parent ids are turned into codes because the records refer to
// items and third parties by code.
constexpr ArgbColor kPriceBlue = 0xFF1967D2;
constexpr ArgbColor kPriceGreen = 0xFF2E7D32;

// Tells the shared flow how to reach and describe these records. Unlike the discount rules,
// entries have a key that must be unique, so sameKey does a real search and duplicateMessage names
// the entry it found.
struct ItemPriceTraits {
    using Record = ItemPrice;
    static const char* tableName() { return "ItemPrice"; }
    static const char* screenClass() { return "UiGenItemPrice"; }
    static const char* recordName() { return "itemPrice"; }
    static const char* formRecordName() { return "ItemPrice"; }
    static std::string singular() { return TS::l("347^Specific price/discount"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: ItemPrice id " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) { return TS::l("349^ItemPrice id " + std::to_string(id) + " not found"); }
    static std::string duplicateMessage(const ItemPrice& same) {
        return TS::lArgs("348^Item price '{0}' already exists", {DynValue(same.itemPriceId)});
    }
    static std::string dropdownNotFound(std::int64_t id) { return "ItemPrice " + std::to_string(id) + " not found"; }
    static Result<std::optional<ItemPrice>> get(std::int64_t id) { return ItemPriceLDAO::get(id); }
    static Result<ItemPrice> create() { return ItemPriceLDAO::create(); }
    static Result<std::optional<ItemPrice>> sameKey(const ItemPrice& p) { return ItemPriceLDAO::getSameKeyObject(p); }
    static std::string save(ItemPrice& p) { return ItemPriceLDAO::save(p); }
    static std::string remove(ItemPrice& p) { return ItemPriceLDAO::delete_(p); }
    static std::string dropdownText(const ItemPrice& p) { return std::to_string(p.type); }
    // Lets the flow build a single card with the function the list uses, so a refreshed card looks
    // like its neighbours.
    static GenCardPtr card(const ItemPrice& p) { return UiGenItemPrice::_getGenCard(p); }
};

using ItemPriceFlow = MasterDataFlow<ItemPriceTraits>;

// Used for log lines only. The types are tested one after the other, and whatever none of the
// tests recognises is read as a date, so a new kind of value needs its own test before the last
// line.
std::string priceArgText(const DynValue& v) {
    if (v.isNull()) return "null";
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isInt()) return std::to_string(v.asInt());
    if (v.isDouble()) return NumericTools::formatShortest(v.asDouble());
    if (v.isString()) return v.asString();
    return DateTools::ddMMyyyy(v.asDateTime());
}

std::string priceArgsText(const std::optional<GenArgs>& args) {
    // Absent arguments print as "null" and present but empty ones as "{}", so the log tells the
    // two apart.
    if (!args) return "null";
    std::string out = "{";
    for (const auto& [key, value] : *args) {
        // The text holds more than the opening brace once an entry has been written, so the comma
        // comes only between entries, as in "{a: 1, type: 2}".
        if (out.size() > 1) out += ", ";
        out += key + ": " + priceArgText(value);
    }
    return out + "}";
}

// One line of a card: an icon and a small text, as given (its blanks are part of the layout).
GenControls priceCardLine(const char* icon, ArgbColor color, std::string text, TextStyle style = {}) {
    // The icon and the caption stand between two row markers, which must stay paired because
    // several of these lines are put one after the other in a card.
    GenControls line{Field::row(), GenControl::iconControl(GenIcon{icon, color})};
    GenControlPtr caption = Field::textControl(std::move(text), {.textStyle = style});
    caption->isSmall = true;
    line.push_back(std::move(caption));
    line.push_back(Field::row());
    return line;
}

// Takes its source by value so that callers can pass a fresh result directly; the pointers are
// moved over in their order.
void appendPriceLines(GenControls& to, GenControls from) {
    for (GenControlPtr& c : from) to.push_back(std::move(c));
}

// The key of the parent record the list or a new entry is opened under; nullopt when there is
// no such parent of that kind, "" when the parent record is gone.
Result<std::optional<std::string>> parentItemId(const GenRequest& r) {
    // Having no item parent is a success with no value, not an error, because the list can also be
    // opened on its own. Callers must keep it apart from "", which means that the parent was asked
    // for and not found.
    if (r.parentTableName != "Item" || r.parentId == 0) return std::optional<std::string>{};
    Result<std::string> code = ItemLDAO::getItemIdFrom_id(r.parentId);
    if (!code.ok()) return failure(code.error());
    return std::optional<std::string>(code.value());
}

Result<std::optional<std::string>> parentThirdPartyId(const GenRequest& r) {
    // Follows the same three outcomes as parentItemId. The accepted table names exclude "Item", so
    // at most one of the two functions returns a code for a given request.
    if (!UiGenItemPrice::isThirdPartyTable(r.parentTableName) || r.parentId == 0) return std::optional<std::string>{};
    Result<std::string> code = ThirdPartyLDAO::getThirdPartyIdFrom_idSync(r.parentId);
    if (!code.ok()) return failure(code.error());
    return std::optional<std::string>(code.value());
}

}  // namespace

UiGenItemPrice::UiGenItemPrice() : GenListForm(GenListForms::itemPrice) {}

// The comparison is exact, including case. Every name accepted here has its parent id looked up as
// a third party, so a table whose ids are not third-party ids must not be added.
bool UiGenItemPrice::isThirdPartyTable(const std::string& t) {
    return t == "ThirdParty" || t == "Customer" || t == "CustomerPos" || t == "Supplier" || t == "Warehouse";
}

// Gives for example "genListGetCards: parentTableName=Item, parentId=7, args={type: 2}". The
// discounted-price screen uses it too, so the log lines of both have one form.
std::string UiGenItemPrice::requestLine(const std::string& operation, const GenRequest& r) {
    return operation + ": parentTableName=" + r.parentTableName + ", parentId=" + std::to_string(r.parentId) +
           ", args=" + priceArgsText(r.args);
}

Task<std::string> UiGenItemPrice::genListGetTitle(GenRequest r) {
    LogService::verbose(requestLine("genListGetTitle", r));
    co_return TS::l("342^Specific prices/discounts");
}

Task<GenControls> UiGenItemPrice::genListFirstControls(GenRequest r) {
    LogService::verbose(requestLine("genListFirstControls", r));
    co_return GenControls{};
}

Task<GenCards> UiGenItemPrice::genListGetCards(GenRequest r) {
    LogService::verbose(requestLine("genListGetCards", r));
    const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
    // Without arguments the query gets type 0.
    const std::int64_t type = r.args ? MasterDataCommon::argInteger(*r.args, "type") : 0;
    // Both parents are resolved before the query. For an item with code "A1" the query gets "A1"
    // and an empty third party; for a customer it is the reverse, and without a parent both are
    // empty.
    Result<std::optional<std::string>> item = parentItemId(r);
    if (!item.ok()) co_return getErrorCards(item.error());
    Result<std::optional<std::string>> party = parentThirdPartyId(r);
    if (!party.ok()) co_return getErrorCards(party.error());
    // A parent that is gone has no entries; an empty key would list everybody's.
    if ((item.value() && item.value()->empty()) || (party.value() && party.value()->empty())) co_return GenCards{};
    Result<std::vector<ItemPrice>> page = ItemPriceLDAO::getList(
        item.value().value_or(""), type, r.count,
        {.filter = search, .isDeleted = isDeleted, .offset = r.offset, .thirdPartyId = party.value().value_or("")});
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const ItemPrice& entry : page.value()) cards.push_back(_getGenCard(entry));
    co_return cards;
}

Task<GenCardPtr> UiGenItemPrice::genListGetCard(GenRequest r) { co_return ItemPriceFlow::listCard(r.objectId); }

GenControls UiGenItemPrice::_controlsItemFamily(const ItemPrice& p) {
    // An entry not tied to an item or family gets no line at all, instead of a label with nothing
    // after it.
    if (p.itemIdFamilyCode.empty()) return {};
    return priceCardLine("label", kPriceBlue, TS::l("285^Item") + " " + p.itemIdFamilyCode + " " + p.colorId,
                    TextStyle{.fontWeight = 700});
}

GenControls UiGenItemPrice::_controlsThirdParty(const ItemPrice& p) {
    std::string text;
    // An empty code is a valid entry that applies to everybody, so it gets its own text and needs
    // no lookup.
    if (p.thirdPartyId.empty()) {
        text = TS::l("344^All customers");
    } else {
        // Runs once for each card that has a third party. A failed or fruitless lookup becomes the
        // text of this line, so one bad reference does not keep the rest of the list from showing.
        Result<std::optional<ThirdParty>> party = ThirdPartyLDAO::getByThirdPartyId(p.thirdPartyId);
        if (!party.ok()) text = party.error();
        else if (!party.value()) text = TS::lArgs("345^Third party '{0}' not found", {DynValue(p.thirdPartyId)});
        else text = party.value()->name.empty() ? party.value()->toString() : party.value()->name;
    }
    if (text.empty()) return {};
    return priceCardLine("person", kPriceGreen, std::move(text));
}

GenControls UiGenItemPrice::_controlsPriceDiscount(const ItemPrice& p) {
    std::string qty;
    // One bound is enough to show the range, and both are then printed: from 10 with no upper
    // bound gives " [10.00 .. 0.00]". The dates below follow the same rule.
    if (p.qtyFrom != 0 || p.qtyTo != 0)
        qty = " [" + NumericTools::formatFixed(p.qtyFrom, 2) + " .. " + NumericTools::formatFixed(p.qtyTo, 2) + "]";
    std::string dates;
    if (p.dateFrom || p.dateTo) dates = " [" + DateTools::ddMMyy(p.dateFrom) + " .. " + DateTools::ddMMyy(p.dateTo) + "]";
    GenControls lines;
    // The quantity range and the period are repeated on each line, so that the discount and the
    // price can each be read alone. A discount of 12.5 starts its line with "12.5%".
    if (p.discountPc != 0)
        appendPriceLines(lines, priceCardLine("percent", kPriceGreen, NumericTools::formatFixed(p.discountPc, 1) + "% " + qty + " " + dates));
    // The price line is dropped only when the price is 0 and a discount exists. With price 0 and
    // no discount it shows "0.00", with both set there are two lines, and so the card never lacks
    // a result.
    if (!(p.price == 0 && p.discountPc != 0))
        appendPriceLines(lines, priceCardLine("euro", kPriceGreen, NumericTools::formatFixed(p.price, 2) + " " + qty + " " + dates));
    return lines;
}

GenCardPtr UiGenItemPrice::_getGenCard(const ItemPrice& p) {
    // The order of the three calls is the order of the lines on the card: item, third party, then
    // discount and price. The first two may add nothing.
    GenControls column = _controlsItemFamily(p);
    appendPriceLines(column, _controlsThirdParty(p));
    appendPriceLines(column, _controlsPriceDiscount(p));
    std::vector<GenCardColumn> columns{GenCardColumn::variableWidth(std::move(column), 100)};
    return GenCard::make(std::move(columns), p.id);
}

Task<std::string> UiGenItemPrice::genFormGetTitle(GenRequest r) {
    LogService::verbose(requestLine("genFormGetTitle", r));
    co_return ItemPriceFlow::formTitle(r.objectId);
}

Task<std::string> UiGenItemPrice::genGetDropdownDisplay(GenRequest r) { co_return ItemPriceFlow::dropdown(r.objectId); }

Task<GenControls> UiGenItemPrice::genFormGetControls(GenRequest r) {
    LogService::verbose(requestLine("genFormGetControls", r));
    GenControls error;
    // An empty result means that the flow has already put the controls to show in error.
    std::optional<ItemPrice> entry = ItemPriceFlow::formRecord(*this, r.objectId, error);
    if (!entry) co_return error;
    if (r.objectId == 0) {
        // A new entry opened under an item or a third party is theirs, of the type asked for.
        Result<std::optional<std::string>> item = parentItemId(r);
        Result<std::optional<std::string>> party = parentThirdPartyId(r);
        // Both results are checked in one loop, the item's first, so if both failed its error is
        // the one shown. The loop must stay before the values are read below.
        for (const auto* read : {&item, &party})
            if (!read->ok()) {
                lastError = read->error();
                LogService::error(lastError);
                co_return GenControls{GenControl::text(lastError)};
            }
        // Without such a parent, the field keeps what the new record came with.
        if (item.value()) entry->itemIdFamilyCode = *item.value();
        if (party.value()) entry->thirdPartyId = *party.value();
        // The key is tested first, so that arguments without a type leave the new record's own
        // type alone.
        if (r.args && r.args->contains("type")) entry->type = MasterDataCommon::argInteger(*r.args, "type");
    }
    // Notes the record and its deleted state as shown; genFormDelete passes the same object to the
    // deletion.
    shown_->remember(entry->id, entry->deleted);
    DicItemPrice dic;
    // The controls take their values from the entry through this pointer, so the parent's code and
    // the type must be filled in before this point.
    FieldDictionary fields(dic, &*entry);
    const bool isModify = r.objectId != 0;
    GenControls controls;
    // Reads the control's definition from the dictionary by field name. The flag is for the four
    // identifying fields, which can be entered on a new record but not changed on a stored one;
    // for the others the dictionary's own read-only setting stays untouched.
    const auto add = [&](const char* name, bool readOnlyOnModify = false) {
        GenControlPtr c = fields.control(name);
        if (readOnlyOnModify) c->isReadOnly = isModify;
        controls.push_back(std::move(c));
    };
    const auto addSizes = [&](const char* name) {
        // One control for each configured size, with indexes from 0: a count of 3 gives indexes 0,
        // 1 and 2, and a count of 0 adds nothing.
        const std::int64_t sizes = Count::get("SIZE");
        for (std::int64_t i = 0; i < sizes; ++i) controls.push_back(fields.control(name, {.index = i}));
    };
    // Each family control is pushed ahead of the fields that belong to it, so a field added
    // elsewhere in this sequence lands under another heading.
    controls.push_back(FieldDictionary::family(DicItemPrice::familyId()));
    add("itemPriceId", true);
    add("type", true);
    add("itemIdFamilyCode", true);
    add("thirdPartyId", true);
    add("colorId");
    controls.push_back(FieldDictionary::family(DicItemPrice::familyDiscount()));
    add("coefficient");
    add("discountPc");
    controls.push_back(FieldDictionary::family(DicItemPrice::familyPrices()));
    // The general price comes first and its prices by size right after; the final prices follow
    // the same pattern.
    add("price");
    addSizes("prices");
    add("finalPrice");
    addSizes("finalPrices");
    controls.push_back(FieldDictionary::family(DicItemPrice::familyConditions()));
    for (const char* name : {"qtyFrom", "qtyTo", "dateFrom", "dateTo"}) add(name);
    controls.push_back(FieldDictionary::family(DicItemPrice::familyThirdParty()));
    for (const char* name :
         {"thirdPartyItemReference", "currencyCode", "deliveryDelay", "thirdPartyItemName", "tariffNumber"})
        add(name);
    controls.push_back(FieldDictionary::family(DicItemPrice::familySource()));
    for (const char* name : {"journalId", "number", "docRowId"}) add(name);
    controls.push_back(FieldDictionary::family(DicItemPrice::familyMiscellaneous()));
    add("date");
    add("marginPc");
    MasterDataCommon::addButtons(controls, entry->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenItemPrice::genFormSave(GenRequest r) {
    LogService::verbose(requestLine("genFormSave", r));
    co_return ItemPriceFlow::save(*this, r, [](ItemPrice& entry, GenControls& controls) -> std::string {
        DicItemPrice dic;
        // Resizing comes before the controls are written because the size prices are addressed by
        // index and need their places in the entry. If it fails, nothing from the form is copied.
        if (std::string e = dic.resize(entry); !e.empty()) return e;
        FieldDictionary fields(dic, &entry);
        return fields.saveControlsToObj(controls);
    });
}

// A static function shared by both screens, which is why the screen and its note of the shown
// record are parameters. They are taken by value so that the coroutine owns them while it is
// suspended, whatever happens to the caller's copies.
Task<std::int64_t> UiGenItemPrice::deleteEntry(std::shared_ptr<GenListForm> screen, GenRequest r,
                                               std::shared_ptr<MasterDataShown> shown) {
    // Logged first because the request is moved away on the next line.
    LogService::verbose("genFormDelete: args=" + priceArgsText(r.args));
    const std::int64_t id = co_await ItemPriceFlow::remove(std::move(screen), std::move(r), std::move(shown));
    co_return id;
}

Task<std::int64_t> UiGenItemPrice::genFormDelete(GenRequest r) {
    // Requires the screen to be owned by a shared_ptr, since shared_from_this throws otherwise.
    const std::int64_t id = co_await deleteEntry(shared_from_this(), std::move(r), shown_);
    co_return id;
}

// --- The discounted price ---

namespace {

// A bound of the discounted-price period as the explanation shows it; "" when not set.
DynValue discountedBoundText(const char* key) {
    // One date serves both as the default for a missing setting and as the mark for an unset one,
    // so a period explicitly stored with 1 January 1900 also shows as empty.
    static const DateTime unset = DateTime::utc(1900, 1, 1);
    DynValue value = SettingsService::getSettingIsolateSync(key, DynValue(unset));
    // The type is tested before asDateTime is called, so a setting holding another kind of value
    // shows as empty too.
    if (!value.isDateTime() || value.asDateTime() == unset) return DynValue(std::string());
    return value;
}

}  // namespace

UiGenItemPriceDiscounted::UiGenItemPriceDiscounted() : GenListForm(GenListForms::itemPriceDiscounted) {
    // The form is offered without deletion; the only button it adds is the one to save.
    formDelete = false;
}

Task<std::string> UiGenItemPriceDiscounted::genFormGetTitle(GenRequest r) {
    LogService::verbose(UiGenItemPrice::requestLine("genFormGetTitle", r));
    co_return TS::l("484^Discounted price");
}

Task<GenControls> UiGenItemPriceDiscounted::genFormGetControls(GenRequest r) {
    LogService::verbose(UiGenItemPrice::requestLine("genFormGetControls", r));
    // Clears the message of an earlier call, so that lastError describes this one.
    lastError.clear();
    const auto fail = [this](std::string message) {
        lastError = std::move(message);
        LogService::error(lastError);
        return GenControls{GenControl::text(lastError)};
    };
    // The item comes from parentId, and objectId plays no part here, so the form cannot be opened
    // without a parent.
    if (r.parentId == 0) co_return fail("ERROR UiGenItemPriceDiscounted.genFormGetControls: parentId must be != 0");
    Result<std::optional<Item>> item = ItemLDAO::getSync(r.parentId);
    if (!item.ok()) co_return fail(item.error());
    if (!item.value()) co_return fail(TS::lArgs("457^Item id {0} not found", {DynValue(r.parentId)}));
    Result<std::vector<ItemPrice>> entries =
        ItemPriceLDAO::getList(item.value()->itemId, ItemPriceLDAO::kTypeDiscountedPrice);
    if (!entries.ok()) co_return fail(entries.error());
    // Only the first entry found counts, here and in the save. An item without one starts at 0.
    const double current = entries->empty() ? 0.0 : entries->front().finalPrice;

    GenControls controls;
    Field::beginStick(controls);
    // These controls only inform the user: the save takes nothing from them and reads the item
    // again by its id.
    const auto readOnly = [&](GenControlPtr c) {
        c->isReadOnly = true;
        controls.push_back(std::move(c));
    };
    readOnly(Field::stringControl("itemId", TS::l("783^Item code"), 30, item.value()->itemId));
    // An item may have no names, and calling front on an empty vector is undefined, hence the
    // test.
    readOnly(Field::stringControl("itemName", TS::l("140^Name"), 100,
                                  item.value()->names.empty() ? std::string() : item.value()->names.front()));
    readOnly(Field::floatControl("itemPurchasePrice", TS::l("531^Purchase price"), item.value()->purchasePrice));
    readOnly(Field::floatControl("itemFinalPrice", TS::l("784^Final price"), item.value()->finalPrice));
    Field::finishStick(controls);
    controls.push_back(Field::explanations(
        TS::lArgs("785^Discounted price is now valid between {0} and {1}\n",
                  {discountedBoundText(ItemPriceLDAO::kDiscountedPriceFrom),
                   discountedBoundText(ItemPriceLDAO::kDiscountedPriceTo)}) +
        TS::l("786^You can modify these dates in the menu Settings / Prices / Prices discounted.")));
    // The constant is also the name under which the save looks for the control, so both must keep
    // using it.
    controls.push_back(Field::floatControl(kDiscountedPrice, TS::l("484^Discounted price"), current));
    GenControlPtr save = GenControl::buttonSave();
    save->isSmall = true;
    controls.push_back(std::move(save));
    co_return controls;
}

Task<std::int64_t> UiGenItemPriceDiscounted::genFormSave(GenRequest r) {
    LogService::verbose(UiGenItemPrice::requestLine("genFormSave", r));
    lastError.clear();
    // Returns 0, which stands for failure where a success returns the entry's id. Wrong input and
    // a refused save are only reported through lastError, while failed reads and a missing parent
    // are also logged.
    const auto fail = [this](std::string message, bool log) -> std::int64_t {
        lastError = std::move(message);
        if (log) LogService::error(lastError);
        return 0;
    };
    if (r.parentId == 0) co_return fail("ERROR UiGenItemPriceDiscounted.genFormSave: parentId must be != 0", true);
    Result<std::optional<Item>> item = ItemLDAO::getSync(r.parentId);
    if (!item.ok()) co_return fail(item.error(), true);
    if (!item.value()) co_return fail(TS::lArgs("457^Item id {0} not found", {DynValue(r.parentId)}), true);
    // A text that is no number would read as 0 and silently end the item's discounted price.
    if (GenControlPtr typed = Field::getControl(r.controls, kDiscountedPrice); typed && typed->value.is<std::string>()) {
        // Only a value still held as text needs this check. Blank text and the word "null" are let
        // through, so emptying the field is not an error; "abc" is refused with the text quoted.
        const std::string text = StringTools::trim(typed->value.get<std::string>());
        if (!text.empty() && text != "null" && !NumericTools::parseDouble(NumericTools::formatToDouble(text)))
            co_return fail(TS::lArgs("3700^The discounted price '{0}' is not a number", {DynValue(text)}), false);
    }
    const double price = Field::floatGet(r.controls, kDiscountedPrice);
    // A negative price would be taken off the final price of every sale during the period.
    if (price < 0) co_return fail(TS::l("3701^The discounted price cannot be negative"), false);
    // The entry is looked up again because the form carries no entry id. If one was created since
    // the form was opened, it is updated and no second one is added.
    Result<std::vector<ItemPrice>> entries =
        ItemPriceLDAO::getList(item.value()->itemId, ItemPriceLDAO::kTypeDiscountedPrice);
    if (!entries.ok()) co_return fail(entries.error(), true);
    ItemPrice entry;
    // The first save for an item creates the entry and later ones change it. The stored entry is
    // taken over whole, so its other fields survive, and it is resized before it is saved.
    if (entries->empty()) {
        entry = ItemPriceLDAO::create();
    } else {
        entry = std::move(entries->front());
        ItemPriceLDAO::resize(entry);
    }
    // Item code and type are set in both cases, since they are what the search above finds the
    // entry by. The price is the only value that comes from the user.
    entry.itemIdFamilyCode = item.value()->itemId;
    entry.type = ItemPriceLDAO::kTypeDiscountedPrice;
    entry.finalPrice = price;
    // The save's own message is shown to the user as it is.
    if (std::string e = ItemPriceLDAO::save(entry); !e.empty()) co_return fail(e, false);
    // Read after the save, which takes the entry by reference and can therefore change its id.
    co_return entry.id;
}

Task<std::int64_t> UiGenItemPriceDiscounted::genFormDelete(GenRequest r) {
    // Uses the same deletion as the full screen, with this screen and its own note of the shown
    // record.
    const std::int64_t id = co_await UiGenItemPrice::deleteEntry(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
