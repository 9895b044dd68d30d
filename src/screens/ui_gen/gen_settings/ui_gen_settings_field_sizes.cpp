/*
 * Shows the page where the maximum lengths and decimals of item, third party and other fields are
 * set, and refuses values outside the limits held by FieldSize. The tables of kinds drive both
 * sides: the build creates fields from each key, and the check finds them again through the names
 * FieldSetting derives from that key. A save runs the whole check first and reaches the common
 * save only when no error came back.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_field_sizes.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/field_size.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

namespace {

// The key identifies the kind in FieldSize and FieldSetting. The label is kept untranslated and
// goes through TS::l at each use, since a constexpr table cannot hold a translation looked up at
// run time.
struct SizeKind {
    const char* key;
    const char* label;
};

// An entry added to an existing table gets both its field and its check. A new table must be added
// to buildControls and to checkSizes.
constexpr SizeKind kItemTexts[] = {{"ART_NAME", "615^Item name"},
                                   {"CUSTREF", "616^Supplier/Customer item reference"},
                                   {"UNIT", "617^Unit"},
                                   {"COLOR", "283^Color"},
                                   {"SIZE", "470^Size"},
                                   {"BARCODE", "618^Barcode"},
                                   {"LOTSER", "619^Batch/Serial number"}};
constexpr SizeKind kThirdPartyTexts[] = {{"CUST_NAME", "620^Third party name"}, {"STREET", "621^Address street"}};
constexpr SizeKind kOtherTexts[] = {
    {"ANA_NAME", "622^Analytics names"}, {"SUBJECT", "623^Subject"}, {"YOURREF", "624^Your reference"}};
// Order matters here: the first entry opens the row and the last one closes it in buildControls.
constexpr SizeKind kNumbers[] = {{"QTY", "492^Quantity"},  {"QTYI", "626^Quantity/size"}, {"PRICE", "534^Price"},
                                 {"DISCOUNT", "284^Discount"}, {"COEF", "627^Coefficient"}, {"MARGIN", "628^Margin"},
                                 {"KG", "629^Kg"}};

void addTextFrame(GenControls& controls, const auto& kinds) {
    Field::beginStick(controls);
    for (const SizeKind& kind : kinds) controls.push_back(FieldSetting::fieldSizeAlphaControl(TS::l(kind.label), kind.key));
    Field::finishStick(controls);
}

// A whole number as typed; an empty field is 0, as the field shows it. None for any other text.
std::optional<std::int64_t> typedWhole(const GenControl& control) {
    // A value of another type counts as invalid, not as 0, so the check refuses it.
    if (!control.value.is<std::string>()) return std::nullopt;
    const std::string text = StringTools::trim(control.value.get<std::string>());
    // The 0 still has to pass the range check, so an empty field is refused wherever the minimum
    // is 1 or more.
    if (text.empty()) return 0;
    return NumericTools::parseInt(text);
}

std::string outside(const std::string& label, std::int64_t min, std::int64_t max) {
    return label + " : " + TS::lArgs("290^Must be between {0} and {1}", {DynValue(min), DynValue(max)});
}

// The limits of one kind against the page's fields of it; a field the page does not hold is left
// as stored.
std::string checkKind(const GenControls& controls, const SizeKind& kind, bool withDecimals) {
    const std::optional<SizeValue> size = FieldSize::get(kind.key);
    if (!size) return "FieldSize " + std::string(kind.key) + " not found";
    const std::string label = TS::l(kind.label);
    // Starts from the stored length, so the decimals can be checked even when the length field is
    // absent or read-only.
    std::int64_t length = FieldSize::getLength(kind.key);
    if (const GenControlPtr c = Field::getControl(controls, FieldSetting::fieldNameLen(kind.key)); c && !c->isReadOnly) {
        const std::optional<std::int64_t> typed = typedWhole(*c);
        if (!typed || *typed < size->minLength || *typed > size->maxLength)
            return outside(label, size->minLength, size->maxLength);
        // The decimals below are measured against the length being saved, not the one it replaces.
        length = *typed;
    }
    if (!withDecimals) return "";
    if (const GenControlPtr c = Field::getControl(controls, FieldSetting::fieldNameDec(kind.key)); c && !c->isReadOnly) {
        // The length includes the decimal point, and one digit must remain before it, hence the 2.
        // With a maxDec of 4, a length of 10 allows min(8, 4) = 4 decimals, while a length of 5
        // allows min(3, 4) = 3.
        const std::int64_t bound = std::min<std::int64_t>(length - 2, size->maxDec);
        const std::optional<std::int64_t> typed = typedWhole(*c);
        if (!typed || *typed < size->minDec || *typed > bound)
            return outside(label + " " + TS::l("291^dec"), size->minDec, bound);
    }
    return "";
}

}  // namespace

UiGenSettingsFieldSizes::UiGenSettingsFieldSizes()
    : UiGenSettingsPage(GenListForms::settingsFieldSizes, "613^Settings / Items / Field sizes") {}

GenControls UiGenSettingsFieldSizes::buildControls(const GenRequest&) {
    GenControls controls;
    controls.push_back(Field::separator("", TS::l("405^Alphanumeric fields")));
    controls.push_back(Field::explanations(TS::l("614^Number of characters between 1 and 254")));
    addTextFrame(controls, kItemTexts);
    addTextFrame(controls, kThirdPartyTexts);
    addTextFrame(controls, kOtherTexts);

    controls.push_back(Field::separator("", TS::l("409^Numeric fields")));
    controls.push_back(Field::explanations(TS::l("625^Number of digits between 1 and 20 (decimals and point included)")));
    controls.push_back(Field::stick());
    const std::size_t count = std::size(kNumbers);
    for (std::size_t i = 0; i < count; ++i) {
        // Only the two ends carry a row marker; the entries between them pass null. With seven
        // kinds, index 0 starts the row and index 6 ends it.
        GenControlPtr row = i == 0 ? Field::startRow() : (i + 1 == count ? Field::endRow() : nullptr);
        for (GenControlPtr& c : FieldSetting::fieldSizeNumControl(kNumbers[i].key, TS::l(kNumbers[i].label), std::move(row)))
            controls.push_back(std::move(c));
    }
    controls.push_back(Field::stick());
    return controls;
}

std::string UiGenSettingsFieldSizes::checkSizes(const GenControls& controls) {
    // Spans give the three arrays, which differ in length, one common type so that a single loop
    // can walk them.
    for (const auto& kinds : {std::span<const SizeKind>(kItemTexts), std::span<const SizeKind>(kThirdPartyTexts),
                              std::span<const SizeKind>(kOtherTexts)})
        for (const SizeKind& kind : kinds)
            if (std::string e = checkKind(controls, kind, false); !e.empty()) return e;
    for (const SizeKind& kind : kNumbers)
        if (std::string e = checkKind(controls, kind, true); !e.empty()) return e;
    return "";
}

std::int64_t UiGenSettingsFieldSizes::save(const GenControls& controls) {
    std::string error;
    try {
        // Reading the limits may throw; the exception becomes an ordinary error text, so the user
        // gets an answer on the page.
        error = checkSizes(controls);
    } catch (const std::exception& e) {
        error = std::string("checkSizes : ") + e.what();
    }
    // Leaves before commonSave, so one bad field stops the saving of all the fields on the page.
    if (!error.empty()) return UiGenSettings::answer(*this, std::move(error));
    return UiGenSettings::commonSave(*this, controls);
}

}  // namespace neska
