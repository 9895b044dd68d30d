// The multi-criteria discount screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_discount.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/om_api/discount.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_gen.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"

namespace neska {

namespace {

// Lists, shows, edits and deletes discount rules, handing the parts that do not depend on criteria
// to a shared flow that calls back into the static functions below. A rule's values have no names
// of their own: position i in fieldValues, entry i of the criteria list and the control named by
// criterionFieldName(i) belong together, so their order must stay the same from form to save.
// Opening a form turns stored codes into controls, and saving resizes the rule, writes the
// dictionary fields and then turns the controls back into codes. The screen keeps a shared note of
// the record last shown, which the deletion receives.
struct DiscountTraits {
    using Record = Discount;
    static const char* tableName() { return "Discount"; }
    static const char* screenClass() { return "UiGenDiscount"; }
    static const char* recordName() { return "discount"; }
    static const char* formRecordName() { return "Discount"; }
    static std::string singular() { return TS::l("106^discount"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: Discount id " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) { return TS::l("110^Discount id " + std::to_string(id) + " not found"); }
    // Empty because sameKey finds no duplicate for any rule, so there is nothing to name.
    static std::string duplicateMessage() { return ""; }
    static std::string dropdownNotFound(std::int64_t id) { return "Discount " + std::to_string(id) + " not found"; }
    static Result<std::optional<Discount>> get(std::int64_t id) { return DiscountLDAO::get(id); }
    static Result<Discount> create() { return DiscountLDAO::create(); }
    // The key is generated: two rules may hold the same criteria.
    static Result<std::optional<Discount>> sameKey(const Discount&) { return std::optional<Discount>(); }
    static std::string save(Discount& d) { return DiscountLDAO::save(d); }
    static std::string remove(Discount& d) { return DiscountLDAO::delete_(d); }
    // Joins the values by position and keeps the empty ones, so a reader can tell which criterion
    // is filled: "A", "" and "B" give "[A, , B]", and a rule without values gives "[]".
    static std::string dropdownText(const Discount& d) {
        std::string out = "[";
        for (std::size_t i = 0; i < d.fieldValues.size(); ++i) out += (i ? ", " : "") + d.fieldValues[i];
        return out + "]";
    }
};

using DiscountFlow = MasterDataFlow<DiscountTraits>;

// "Item.Family": the table's label, a point and the field's.
std::string criterionLabel(const TableDicField& c) { return c.tableLabel + "." + c.fieldName; }

// Analytics criteria are told apart from the other lookups because their control holds the code
// itself, while the others hold a record id that has to be translated both ways.
bool isAnalyticsCriterion(const TableDicField& c) { return c.dicField.lookup == UiGen::analytics; }

// A criterion stored as the code of a record of another table, chosen by its local id.
bool isLookupCriterion(const TableDicField& c) { return !c.dicField.lookup.empty() && !isAnalyticsCriterion(c); }

std::string twoDecimals(double value) { return NumericTools::formatFixed(value, 2); }

std::string discountCurrency() { return CurrencyLDAO::storedBaseCurrency(); }

// The control's text exactly as entered: a criterion value is compared as it is stored.
std::string rawText(const GenControl& c) { return c.value.is<std::string>() ? c.value.get<std::string>() : std::string(); }

// Typing one of the two sides clears the other; a 0 changes nothing.
std::string clearOther(const GenControls& controls, const std::string& own, const std::vector<std::string>& others) {
    // The dictionary gets no record here, since the value is read from the controls and nothing is
    // written to a rule.
    DicDiscount dic;
    FieldDictionary fields(dic, nullptr);
    const std::optional<FieldValue> value = fields.getValueControl(controls, own);
    // Null when the control gave no value or one that is not a double; both cases end like a 0,
    // with the other side untouched. Typing 10 in discountPc empties unitPrice and finalPrice.
    const double* number = value ? std::get_if<double>(&*value) : nullptr;
    if (!number || *number == 0) return "";
    for (const std::string& other : others)
        if (GenControlPtr c = FieldDictionary::getControl(controls, other)) c->value = GenValue(std::string());
    // The other controls were already changed in place above. The command is returned even if none
    // of them was found on the form.
    return "{CMD:UPDATE_CONTROLS}";
}

// Both names are captured by value because the returned function runs after the form has been
// built, when the caller's arguments are gone. The relation is not symmetric: the discount clears
// both prices, but each price clears only the discount, so a unit price and a final price can be
// kept together.
GenValidate clearOnChange(std::string own, std::vector<std::string> others) {
    return [own, others](GenControls controls, PageRef) { return ready(clearOther(controls, own, others)); };
}

// The control of criterion i; the error when the code's record cannot be looked up.
Result<GenControlPtr> criterionControl(const TableDicField& c, std::size_t i, const std::string& stored) {
    // The index in the name is the only link back to the criterion, and writeCriteria rebuilds the
    // same name to find the control.
    const std::string name = UiGenDiscount::criterionFieldName(i);
    const std::string label = criterionLabel(c);
    if (isAnalyticsCriterion(c)) {
        // The index counts from 0 and the levels from 1, so analyticsIndex 0 asks for level "1".
        const std::string level = std::to_string(c.analyticsIndex + 1);
        std::map<std::string, std::string> items;
        // The map orders the choices by code, and emplace keeps the first text if a code comes
        // twice.
        for (auto& [code, text] : AnalyticsLDAO::getMap("A", level)) items.emplace(code, text);
        return GenControl::dropdown(name, label,
                                    {.dropdownDisplayControl = GenDropdownDisplay::codeAndName,
                                     .dropdownDisplayList = GenDropdownDisplay::codeAndName,
                                     .dropdownItems = std::move(items),
                                     .initialValue = GenValue(stored),
                                     .validate = [](GenControls, PageRef) { return ready(std::string()); }});
    }
    if (isLookupCriterion(c)) {
        // The rule stores a code but the lookup control works with a local id, so the code is
        // translated here and translated back in writeCriteria.
        Result<std::optional<std::int64_t>> id = FieldSetting::get_idFromCode(c.dicField.lookup, stored);
        if (!id.ok()) return failure(id.error());
        // A missing id and an id of 0 are treated alike, as no record.
        const std::int64_t found = id.value().value_or(0);
        // An empty stored value also gets the lookup control, with id 0, so that a criterion not
        // filled yet can be chosen. Only a code that is filled but unknown goes on to the text
        // below.
        if (found != 0 || stored.empty()) return Field::lookupControl(name, found, label, c.dicField.lookup);
        // The code names no record any more (deleted since): shown as it is and never changed here.
        GenControlPtr kept = Field::stringControl(name, label, c.dicField.length, stored);
        kept->isReadOnly = true;
        return kept;
    }
    // Plain criteria are free text, limited to the length the dictionary gives for the field.
    return Field::stringControl(name, label, c.dicField.length, stored);
}

// Writes the criterion controls into the rule; "" or why not.
std::string writeCriteria(Discount& rule, const GenControls& controls, const std::vector<TableDicField>& criteria) {
    // The same bound as in the form, so that positions without a control are not visited and
    // criteria[i] and fieldValues[i] both exist.
    const std::size_t n = UiGenDiscount::criterionCount(rule, criteria);
    for (std::size_t i = 0; i < n; ++i) {
        const GenControlPtr c = Field::getControl(controls, UiGenDiscount::criterionFieldName(i));
        // A criterion whose control is absent keeps its stored value; it is not emptied.
        if (!c) continue;
        const TableDicField& criterion = criteria[i];
        if (!isLookupCriterion(criterion)) {
            // Plain and analytics values are stored as typed, without trimming. A control value
            // that is not text reads as "" and so empties the criterion.
            rule.fieldValues[i] = rawText(*c);
            continue;
        }
        // The read-only text of a code that names no record keeps the stored code.
        if (!c->value.is<std::int64_t>()) continue;
        const std::int64_t id = c->value.get<std::int64_t>();
        Result<std::string> code = FieldSetting::getCodeFrom_id(criterion.dicField.lookup, id);
        // Criteria before this one are already changed in the rule at this point, so a caller must
        // not store the rule after a non-empty return.
        if (!code.ok()) return code.error();
        // An empty criterion matches every item: a chosen record that vanished stops the save.
        if (id != 0 && code.value().empty())
            return TS::lArgs("3688^The record chosen for {0} no longer exists", {DynValue(criterionLabel(criterion))});
        // Id 0 passes the check above, which is how a user can empty a lookup criterion.
        rule.fieldValues[i] = code.value();
    }
    return "";
}

}  // namespace

UiGenDiscount::UiGenDiscount() : GenListForm(GenListForms::discount) {}

// Index 2 gives "fieldValue#2". The form and the save both call this, so a change of the format
// applies to both sides at once.
std::string UiGenDiscount::criterionFieldName(std::size_t index) { return "fieldValue#" + std::to_string(index); }

std::size_t UiGenDiscount::criterionCount(const Discount& rule, const std::vector<TableDicField>& criteria) {
    // The clamp comes before the conversion to size_t, because a negative count would turn into a
    // huge unsigned number and no longer limit anything.
    const std::int64_t configured = std::max<std::int64_t>(0, Count::get("CRIT_DISC"));
    // With 5 configured, 4 values in the rule and 3 criteria found, the result is 3, so a loop up
    // to it can index both vectors without a further check.
    return std::min({static_cast<std::size_t>(configured), rule.fieldValues.size(), criteria.size()});
}

std::string UiGenDiscount::_getExplanation() {
    return TS::l("97^The criteria are checked following the display order.\n") +
           TS::l("98^The first that match all filled criteria is applied.");
}

// Builds rows of label, sign and value, then lets arrayOneString turn them into controls. Empty
// criteria are left out, so a rule without any filled criterion shows only its period and its
// result.
GenControls UiGenDiscount::_getTextCard(const Discount& rule, const std::vector<TableDicField>& criteria,
                                        const std::string& currency) {
    UiTools::Rows rows;
    const std::size_t n = criterionCount(rule, criteria);
    for (std::size_t i = 0; i < n; ++i)
        if (!rule.fieldValues[i].empty()) rows.push_back({criterionLabel(criteria[i]), "=", rule.fieldValues[i]});
    if (rule.dateFrom) rows.push_back({TS::l("85^Date"), TS::l("100^>="), DateTools::ddMMyyHH(rule.dateFrom)});
    // With both dates set, the label stands only on the first row and this one starts with a blank
    // cell, so that the two rows read as one period. With an end date alone, the label moves here.
    if (rule.dateTo)
        rows.push_back({rule.dateFrom ? std::string() : TS::l("85^Date"), TS::l("101^<="), DateTools::ddMMyyHH(rule.dateTo)});
    if (rule.unitPrice == 0 && rule.finalPrice == 0) {
        if (rule.discountPc != 0)
            rows.push_back({TS::l("104^=> Discount"), "", twoDecimals(rule.discountPc) + " %"});
        else
            rows.push_back({"=> ???", "", TS::l("105^no price, no discount")});
    } else {
        // The two prices are tested separately, so a rule holding both shows a row for each.
        if (rule.unitPrice != 0) rows.push_back({TS::l("102^=> Vat excl."), "", twoDecimals(rule.unitPrice) + " " + currency});
        if (rule.finalPrice != 0)
            rows.push_back({TS::l("103^=> Vat incl."), "", twoDecimals(rule.finalPrice) + " " + currency});
    }
    GenControls table = UiTools::arrayOneString(rows, {true, true, true});
    // One line per row, its columns lined up.
    for (const GenControlPtr& c : table) {
        c->isMultiline = true;
        // The columns line up only in a font whose characters all have the same width.
        c->textStyle = TextStyle{.color = 0xFF000000, .fontSize = 14, .fontFamily = std::string(kFixedFontFamily)};
    }
    return table;
}

GenCardPtr UiGenDiscount::_getGenCard(const Discount& rule, const std::vector<TableDicField>& criteria,
                                      const std::string& currency) {
    // The criteria text takes 90 of the width and the evaluation order the remaining 10. The
    // rule's id goes with the card to identify the record behind it.
    return GenCard::make({GenCardColumn::variableWidth(_getTextCard(rule, criteria, currency), 90),
                          GenCardColumn::variableWidth({Field::textControl(std::to_string(rule.evaluationOrder))}, 10)},
                         rule.id);
}

Task<std::string> UiGenDiscount::genListGetTitle(GenRequest) { co_return TS::l("99^discounts"); }

Task<GenCards> UiGenDiscount::genListGetCards(GenRequest r) {
    // The filter carries two things, whether deleted rules are wanted and the text to search for,
    // and the query takes them separately.
    const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
    Result<std::vector<Discount>> page =
        DiscountLDAO::getList({.count = r.count, .filter = search, .isDeleted = isDeleted, .offset = r.offset});
    if (!page.ok()) co_return getErrorCards(page.error());
    // Read once for the whole page, like the currency below, rather than for each card. If the
    // criteria cannot be read, the page shows the error, because the values would have no labels.
    Result<std::vector<TableDicField>> criteria = DiscountLDAO::getListTableDicFields();
    if (!criteria.ok()) co_return getErrorCards(criteria.error());
    const std::string currency = discountCurrency();
    GenCards cards;
    cards.reserve(page->size());
    for (const Discount& rule : page.value()) cards.push_back(_getGenCard(rule, criteria.value(), currency));
    co_return cards;
}

Task<GenCardPtr> UiGenDiscount::genListGetCard(GenRequest r) {
    // The card is built here and not by the flow, since it needs the criteria and the currency
    // besides the rule.
    Result<std::optional<Discount>> found = DiscountLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value())
        co_return getErrorCard(tableName + ".genListGetCard: discount id " + std::to_string(r.objectId) + " not found");
    Result<std::vector<TableDicField>> criteria = DiscountLDAO::getListTableDicFields();
    if (!criteria.ok()) co_return getErrorCard(criteria.error());
    co_return _getGenCard(*found.value(), criteria.value(), discountCurrency());
}

Task<std::string> UiGenDiscount::genFormGetTitle(GenRequest r) { co_return DiscountFlow::formTitle(r.objectId); }

Task<std::string> UiGenDiscount::genGetDropdownDisplay(GenRequest r) { co_return DiscountFlow::dropdown(r.objectId); }

Task<GenControls> UiGenDiscount::genFormGetControls(GenRequest r) {
    GenControls error;
    // An empty result means that the flow has put the controls to show in error, and these are
    // returned as they are.
    std::optional<Discount> rule = DiscountFlow::formRecord(*this, r.objectId, error);
    if (!rule) co_return error;
    // Keeps the message in lastError, logs it and also returns it as controls, so each failure
    // below is handled in one statement.
    const auto fail = [this](const std::string& message) {
        lastError = message;
        LogService::error(message);
        return getErrorControls(message);
    };
    if (r.objectId == 0) {
        // A new rule goes after all the others: with a highest order of 12 it gets 13. Stored
        // rules skip this block and keep their own type and order.
        Result<std::int64_t> highest = DiscountLDAO::getMaxEvaluationOrder();
        if (!highest.ok()) co_return fail(highest.error());
        rule->type = 2;
        rule->evaluationOrder = highest.value() + 1;
    }
    Result<std::vector<TableDicField>> criteria = DiscountLDAO::getListTableDicFields();
    if (!criteria.ok()) co_return fail(criteria.error());
    // Notes the record and its deleted state as the form shows them; genFormDelete passes the same
    // object on.
    shown_->remember(rule->id, rule->deleted);

    DicDiscount dic;
    // The dictionary works on a pointer to the rule, so the rule must outlive it and the defaults
    // set above must already be in place.
    FieldDictionary fields(dic, &*rule);
    GenControls controls;
    GenControlPtr type = fields.control("type");
    type->dropdownDisplayControl = GenDropdownDisplay::name;
    type->dropdownDisplayList = GenDropdownDisplay::name;
    controls.push_back(std::move(type));
    GenControlPtr order = fields.control("evaluationOrder");
    order->isButtons = true;
    controls.push_back(std::move(order));
    controls.push_back(Field::explanations(_getExplanation()));
    Field::addSeparator(controls, TS::l("107^Criteria"));
    Field::beginStick(controls);
    const std::size_t n = criterionCount(*rule, criteria.value());
    for (std::size_t i = 0; i < n; ++i) {
        Result<GenControlPtr> c = criterionControl(criteria.value()[i], i, rule->fieldValues[i]);
        // One criterion that cannot be looked up replaces the whole form by the error. Leaving out
        // just its control would hide a condition of the rule from the user.
        if (!c.ok()) co_return fail(c.error());
        controls.push_back(std::move(c).value());
    }
    Field::finishStick(controls);
    Field::beginRow(controls);
    controls.push_back(fields.control("dateFrom"));
    controls.push_back(fields.control("dateTo"));
    Field::finishRow(controls);
    Field::addSeparator(controls, TS::l("108^Discount or price"));
    GenControlPtr pc = fields.control("discountPc");
    // The discount empties both prices, and each price further down empties the discount, so
    // typing in one side leaves no contradicting value in the other.
    pc->validate = clearOnChange("discountPc", {"unitPrice", "finalPrice"});
    controls.push_back(std::move(pc));
    controls.push_back(Field::explanations(TS::l("109^If a price is defined, we take the price else we take the discount.")));
    Field::beginStick(controls);
    for (const char* price : {"unitPrice", "finalPrice"}) {
        GenControlPtr c = fields.control(price);
        c->validate = clearOnChange(price, {"discountPc"});
        controls.push_back(std::move(c));
    }
    Field::finishStick(controls);
    MasterDataCommon::addButtons(controls, rule->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenDiscount::genFormSave(GenRequest r) {
    // The function passed here only fills the rule from the controls; loading and storing are left
    // to the flow. A non-empty return is the reason why the rule cannot be saved.
    co_return DiscountFlow::save(*this, r, [](Discount& rule, GenControls& controls) -> std::string {
        // Must come before writeCriteria, which goes no further than the length of fieldValues: in
        // a rule with too few values, the later criteria would be skipped without an error.
        DiscountLDAO::resize(rule);
        DicDiscount dic;
        FieldDictionary fields(dic, &rule);
        if (std::string e = fields.saveControlsToObj(controls); !e.empty()) return e;
        Result<std::vector<TableDicField>> criteria = DiscountLDAO::getListTableDicFields();
        if (!criteria.ok()) return criteria.error();
        // The criterion controls are written separately, because their lookups hold ids that have
        // to become codes first.
        return writeCriteria(rule, controls, criteria.value());
    });
}

Task<std::int64_t> UiGenDiscount::genFormDelete(GenRequest r) {
    // Passing shared_from_this keeps the screen alive while the deletion is awaited, so the screen
    // must be owned by a shared_ptr. The request is moved and must not be used afterwards.
    const std::int64_t id = co_await DiscountFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
