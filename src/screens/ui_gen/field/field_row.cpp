/*
 * Builds the input controls of one document row and gives typed access to their values in a form's
 * control list. Builders, readers and setters meet only through the field names, and getFieldName
 * adds the size index where a row has a quantity and a price per size. The VAT codes, the quantity
 * decimals and the batch numbers depend on stored data, and a failed read there ends in an error
 * entry, a default or an unchanged field. The batch chooser also relies on the item and colour
 * controls being in the same list.
 */
#include "screens/ui_gen/field/field_row.h"

#include <exception>
#include <map>
#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"

namespace neska {

namespace {

constexpr double kRowLabelWidth = 100;
// What the row dictionary declares for its quantities, should it not answer.
constexpr int kStoredQtyDecimals = 3;

double labelWidthOf(bool isLabelWidth) { return isLabelWidth ? kRowLabelWidth : 0; }

// The one entry that tells why a drop-down has no codes; the reason is logged too.
Field::Items errorItems(const std::string& why) {
    // The text serves twice, in the log and as the label of the entry. The VAT drop-down shows
    // code and name together, so the user sees "ERROR" next to the reason.
    LogService::error(why);
    return {{"ERROR", why}};
}

// Sale or purchase by the journal's side, in the country of the document's third party. A missing
// journal or third party that cannot be read is a failure, never "no codes".
Field::Items vatItemsOf(const Doc& doc) {
    std::shared_ptr<const Journal> journal;
    std::shared_ptr<const ThirdParty> thirdParty;
    // Both reads share one try, since the codes need the side and the country together: if either
    // throws, no list is attempted.
    try {
        journal = doc.journal();
        thirdParty = doc.thirdParty();
    } catch (const std::exception& e) {
        return errorItems("vatCodeControl(" + doc.docId + ") : " + e.what());
    }
    // A journal that is merely absent comes back as null without an exception, hence this second
    // check before its type is read.
    if (!journal)
        return errorItems("vatCodeControl(" + doc.docId + ") : the journal '" + doc.journalId + "' is not found");
    // Factory journals count as purchases along with supplier ones. A journal of another type
    // leaves both flags false, and the lookup is still made with them.
    const bool isSale = JournalLDAO::isTypeCustomer(journal->type);
    const bool isPurchase = JournalLDAO::isTypeSupplier(journal->type) || JournalLDAO::isTypeFactory(journal->type);
    // A document without a third party is not a failure: the lookup then gets an empty country
    // code, whereas a third party that throws on reading was already answered above.
    const std::string country = thirdParty ? thirdParty->vatCountryCode : std::string();
    // Purchase comes before sale in this call. Both are plain bools, so swapping them would
    // compile and offer the codes of the wrong side.
    Result<Maps::CodeLabels> codes = VatLDAO::getMapOnCountryCode(country, isPurchase, isSale);
    if (!codes.ok()) return errorItems("vatCodeControl(" + doc.docId + ") : " + codes.error());
    Field::Items items;
    for (auto& [code, name] : codes.value()) items.emplace(code, name);
    return items;
}

}  // namespace

// The index only chooses between the two dictionary fields and its number is not used: sizes 0 and
// 7 both ask for "qtys", no index asks for "qty". A field the dictionary lacks gives the default
// silently, an exception gives it with a log entry.
int FieldRow::qtyDecimals(std::optional<int> index) {
    try {
        const DicDocRow dictionary;
        if (const DicField* field = dictionary.field(index ? "qtys" : "qty")) return field->decimals;
    } catch (const std::exception& e) {
        LogService::error(std::string("FieldRow::qtyDecimals : ") + e.what());
    }
    return kStoredQtyDecimals;
}

GenControlPtr FieldRow::item_idControl(bool isLabelWidth, std::int64_t itemId) {
    return GenControl::dropdown(
        kItem_id, TS::l("285^Item"),
        {.childTableName = "Item", .initialValue = itemId, .labelWidth = labelWidthOf(isLabelWidth)});
}

GenControlPtr FieldRow::nameControl(bool isLabelWidth, std::string name) {
    return GenControl::textField(
        kName, TS::l("140^Name"),
        {.initialValue = std::move(name), .labelWidth = labelWidthOf(isLabelWidth), .maxLength = 50});
}

// With index 2 the control is named "rowQty#2", the name that qtysGet and qtysSet build for the
// same index; without one it is "rowQty". The index also goes to qtyDecimals, so a size shows the
// decimals of the per-size field.
GenControlPtr FieldRow::qtyControl(bool isLabelWidth, double qty, double widthPercentage, std::optional<int> index) {
    auto c = Field::floatControl(getFieldName(kQty, index), TS::l("286^qty"), qty,
                                 {.decimals = qtyDecimals(index),
                                  .labelWidth = labelWidthOf(isLabelWidth),
                                  .widthPercentage = widthPercentage});
    c->isButtons = true;
    return c;
}

// The name follows the same index rule as the quantity, but the decimals are fixed instead of
// being asked from the dictionary.
GenControlPtr FieldRow::unitPriceControl(bool isLabelWidth, double price, std::optional<int> index) {
    return Field::floatControl(getFieldName(kUnitPrice, index), TS::l("287^Unit price"), price,
                               {.decimals = kPriceDecimals, .labelWidth = labelWidthOf(isLabelWidth)});
}

GenControlPtr FieldRow::discountControl(double discount, DiscountArgs args) {
    return Field::floatControl(kDiscount, TS::l("284^Discount"), discount,
                               {.decimals = kPriceDecimals,
                                .labelWidth = labelWidthOf(args.isLabelWidth),
                                .widthPercentage = args.widthPercentage});
}

// Starts at 0 and gets its figure through amountSet once the row is computed. This class offers no
// reader for it, as the amount is a result and not an input.
GenControlPtr FieldRow::amountControl() {
    auto c = Field::floatControl(kAmount, TS::l("281^Amount"), 0,
                                 {.decimals = kPriceDecimals, .labelWidth = kRowLabelWidth});
    c->isReadOnly = true;
    return c;
}

// The codes are fetched once, while the control is built. If the document's journal or third party
// changes afterwards, the control must be built again to offer the matching codes. The code of an
// existing row is put in with vatCodeSet.
GenControlPtr FieldRow::vatCodeControl(const Doc& doc) {
    return GenControl::dropdown(kVatCode, TS::l("289^VAT code"),
                                {.dropdownDisplayControl = GenDropdownDisplay::codeAndName,
                                 .dropdownDisplayList = GenDropdownDisplay::codeAndName,
                                 .dropdownItems = vatItemsOf(doc),
                                 .initialValue = std::string(),
                                 .labelWidth = kRowLabelWidth});
}

GenControlPtr FieldRow::commentControl(std::string text) {
    return GenControl::textField(kComment, TS::l("151^Comment"),
                                 {.initialValue = std::move(text),
                                  .isMultiline = true,
                                  .labelWidth = kRowLabelWidth,
                                  .maxLength = 2000,
                                  .maxLines = 20});
}

// Both callbacks are handed over to the control. The refresh may be left empty here and assigned
// later, which is how batchSerialChooserControl uses this builder.
GenControlPtr FieldRow::batchSerialNumberControl(std::string text, GenGetArgs getArgs, GenRefresh refresh) {
    return GenControl::textField(kBatchSerialNumber, TS::l("282^Batch/Serial"),
                                 {.childTableName = "BatchSerial",
                                  .getArgs = std::move(getArgs),
                                  .refresh = std::move(refresh),
                                  .initialValue = std::move(text),
                                  .labelWidth = kRowLabelWidth,
                                  .maxLength = 15,
                                  .willShow = true});
}

namespace {

// Runs with the id picked in the chooser. The parameters are taken by value because a coroutine
// keeps its own copies, while a reference could outlive what it points to. An id of 0, a control
// already destroyed, a failed read or an unknown record leaves the field as it was.
Task<std::optional<std::string>> fieldRowBatchChosen(std::weak_ptr<GenControl> weak, std::int64_t id) {
    std::shared_ptr<GenControl> field = weak.lock();
    if (id != 0 && field) {
        Result<std::optional<BatchSerial>> found = BatchSerialLDAO::get(id);
        // The current and the previous value both get the number, so the two agree after the
        // choice.
        if (found.ok() && found.value()) field->value = field->previousValue = GenValue(found.value()->batchSerialNumber);
    }
    // The answer is a present but empty string, not an absent one, and it is the same whether or
    // not the field was filled.
    co_return std::string();
}

}  // namespace

GenControlPtr FieldRow::batchSerialChooserControl(std::string text) {
    // The control is created with an empty refresh first, because the real one needs a pointer to
    // the finished control.
    GenControlPtr batch = batchSerialNumberControl(
        std::move(text),
        [](const GenControls& list) -> std::optional<GenArgs> {
            // The item and colour are read from the list passed in when the arguments are asked
            // for, not when the control is built, so a later change of either is followed. The
            // keys are the same texts as the names of those two controls.
            return GenArgs{{"rowItem_id", DynValue(Field::lookupGet(list, kItem_id))},
                           {"rowColorId", DynValue(colorIdGet(list))}};
        },
        {});
    // The control owns its refresh callback. A shared pointer captured there would make the
    // control own itself and it would never be freed, so only a weak one is kept.
    std::weak_ptr<GenControl> weak = batch;
    batch->refresh = [weak](std::int64_t id) { return fieldRowBatchChosen(weak, id); };
    return batch;
}

// The one code is the key, the label and the starting value at once, so the name shown in the
// closed field is the code itself.
GenControlPtr FieldRow::colorIdControl(std::string colorCode) {
    return GenControl::dropdown(kColorId, TS::l("283^Color"),
                                {.dropdownDisplayControl = GenDropdownDisplay::name,
                                 .dropdownItems = std::map<std::string, std::string>{{colorCode, colorCode}},
                                 .initialValue = colorCode,
                                 .isButtons = true,
                                 .labelWidth = kRowLabelWidth,
                                 .willShow = true});
}

// The test is whether an index is present, not whether it is non-zero: index 0 gives "rowQty#0",
// no index gives "rowQty". Every per-size builder, reader and setter must go through here to find
// the same control.
std::string FieldRow::getFieldName(const std::string& fieldName, std::optional<int> index) {
    return index ? fieldName + "#" + std::to_string(*index) : fieldName;
}

std::int64_t FieldRow::item_idGet(const GenControls& controls) {
    // Checked first so that a list without the item control leaves a trace in the log; the 0
    // returned would not tell the caller why.
    if (!Field::getControl(controls, kItem_id)) {
        LogService::error(std::string("item_idGet : no control '") + kItem_id + "' in the list");
        return 0;
    }
    return Field::lookupGet(controls, kItem_id);
}

std::string FieldRow::nameGet(const GenControls& controls) { return Field::stringGet(controls, kName); }
std::string FieldRow::commentGet(const GenControls& controls) { return Field::stringGet(controls, kComment); }
std::string FieldRow::batchSerialNumberGet(const GenControls& controls) {
    return Field::stringGet(controls, kBatchSerialNumber);
}
std::string FieldRow::colorIdGet(const GenControls& controls) { return Field::stringGet(controls, kColorId); }
std::string FieldRow::vatCodeGet(const GenControls& controls) { return Field::codeDropdownGet(controls, kVatCode); }

double FieldRow::qtyGet(const GenControls& controls) { return Field::floatGet(controls, kQty); }
double FieldRow::unitPriceGet(const GenControls& controls) { return Field::floatGet(controls, kUnitPrice); }
double FieldRow::discountGet(const GenControls& controls) { return Field::floatGet(controls, kDiscount); }
// Reads one size only; qtyGet looks for the plain name and does not see the sized controls.
double FieldRow::qtysGet(const GenControls& controls, int index) {
    return Field::floatGet(controls, getFieldName(kQty, index));
}
double FieldRow::unitPricesGet(const GenControls& controls, int index) {
    return Field::floatGet(controls, getFieldName(kUnitPrice, index));
}

void FieldRow::qtySet(const GenControls& controls, double qty) { Field::floatSet(controls, qty, kQty); }
void FieldRow::unitPriceSet(const GenControls& controls, double price) { Field::floatSet(controls, price, kUnitPrice); }
void FieldRow::discountSet(const GenControls& controls, double discount) {
    Field::floatSet(controls, discount, kDiscount);
}
void FieldRow::amountSet(const GenControls& controls, double amount) { Field::floatSet(controls, amount, kAmount); }
// The index comes before the quantity. An int and a double convert into each other silently, so
// swapped arguments would still compile and address another size.
void FieldRow::qtysSet(const GenControls& controls, int index, double qty) {
    Field::floatSet(controls, qty, getFieldName(kQty, index));
}
void FieldRow::unitPricesSet(const GenControls& controls, int index, double price) {
    Field::floatSet(controls, price, getFieldName(kUnitPrice, index));
}
void FieldRow::nameSet(const GenControls& controls, std::string text) {
    Field::stringSet(controls, std::move(text), kName);
}
void FieldRow::commentSet(const GenControls& controls, std::string text) {
    Field::stringSet(controls, std::move(text), kComment);
}
// The code is stored as text, without a check here that it is among the codes the drop-down
// offers.
void FieldRow::vatCodeSet(const GenControls& controls, std::string code) {
    Field::stringSet(controls, std::move(code), kVatCode);
}
void FieldRow::batchSerialNumberSet(const GenControls& controls, std::string text) {
    Field::stringSet(controls, std::move(text), kBatchSerialNumber);
}
void FieldRow::colorIdSet(const GenControls& controls, std::string code) {
    Field::stringSet(controls, std::move(code), kColorId);
}

}  // namespace neska
