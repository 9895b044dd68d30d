// The batch and serial number screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_batch_serial.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/tables/dic_batch_serial.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

namespace {

// Lists, edits, saves and deletes the batch/serial numbers of one item in one colour. That pair of
// codes is the context. resolve() finds it for the list, the titles and any request with
// arguments, while the form and the save read the stored row through batchRowContext() when there
// are none. The traits give the shared flow its record access, texts and card for the single card,
// the deletion and the drop-down. Building the form notes the record in shown_, which the deletion
// later hands to the flow. Failures come back as error cards or controls, or as 0 or an empty text
// with lastError set.
struct BatchSerialTraits {
    using Record = BatchSerial;
    static const char* tableName() { return "BatchSerial"; }
    static const char* screenClass() { return "UiGenBatchSerial"; }
    static const char* recordName() { return "batchSerial"; }
    static std::string deleteNotFound(std::int64_t id) { return TS::lArgs("939^BatchSerial id {0} not found", {id}); }
    static std::string dropdownNotFound(std::int64_t id) { return "batch/serial " + std::to_string(id) + " not found"; }
    static Result<std::optional<BatchSerial>> get(std::int64_t id) { return BatchSerialLDAO::get(id); }
    static std::string remove(BatchSerial& b) { return BatchSerialLDAO::delete_(b); }
    static std::string dropdownText(const BatchSerial& b) { return b.batchSerialNumber; }
    static GenCardPtr card(const BatchSerial& b) { return UiGenBatchSerial::_getGenCard(b); }
};

using BatchSerialFlow = MasterDataFlow<BatchSerialTraits>;

// The item and colour of a stored document row; none when there is no such row.
Result<std::optional<UiGenBatchSerial::Context>> batchRowContext(std::int64_t rowId) {
    Result<std::optional<DocRow>> row = DocRowLDAO::get(rowId);
    if (!row.ok()) return failure(row.error());
    // A missing row is a success that holds no value, not a failure. Callers therefore test ok()
    // first and the value second, and word the missing row themselves.
    if (!row.value()) return std::optional<UiGenBatchSerial::Context>();
    return std::optional<UiGenBatchSerial::Context>(UiGenBatchSerial::Context{row.value()->itemId, row.value()->colorId});
}

std::string batchArgColorId(const GenArgs& args) {
    const auto at = args.find(UiGenBatchSerial::kArgColorId);
    // A missing argument and one that is not text both give "", which resolve() takes as no colour
    // chosen.
    return at != args.end() && at->second.isString() ? at->second.asString() : std::string();
}

// The text a control holds as the dictionary reads it back (a lookup's code, a trimmed text).
std::string batchTextOf(FieldDictionary& fields, const GenControls& controls, const std::string& fieldName) {
    // No value and a value of another type, such as a date, both read as "", so callers cannot
    // tell an empty control from one that holds no text.
    std::optional<FieldValue> v = fields.getValueControl(controls, fieldName);
    if (!v) return "";
    const auto* text = std::get_if<std::string>(&*v);
    return text ? *text : std::string();
}

}  // namespace

UiGenBatchSerial::UiGenBatchSerial() : GenListForm(GenListForms::batchSerial) {}

std::int64_t UiGenBatchSerial::zeroLogLastError(const std::string& message) {
    // lastError keeps the bare message and only the log gets the prefix. Messages start with the
    // rest of the method name: "FormDelete requires objectId != 0" is logged as "ERROR:
    // UiGenBatchSerial.genFormDelete requires objectId != 0".
    lastError = message;
    LogService::error("ERROR: UiGenBatchSerial.gen" + message);
    return 0;
}

std::optional<UiGenBatchSerial::Context> UiGenBatchSerial::resolve(std::int64_t parentId,
                                                                   const std::optional<GenArgs>& args) {
    // Sets lastError without logging. A caller that wants a log line writes it itself, as
    // genFormSave() does.
    const auto fail = [this](std::string message) -> std::optional<Context> {
        lastError = std::move(message);
        return std::nullopt;
    };
    // Arguments win over the row: once they are given, parentId is not read and a failure here
    // does not fall back to the stored row.
    if (args) {
        // The argument is the item's numeric id, while the context holds item codes, so the item
        // has to be read to translate one into the other. 0 counts as no item chosen.
        const std::int64_t item_id = MasterDataCommon::argInteger(*args, UiGenBatchSerial::kArgItem_id);
        if (item_id == 0) return fail(TS::l("929^Please define the item before to search the batch/serial numbers"));
        Result<std::optional<Item>> item = ItemLDAO::get(item_id);
        if (!item.ok()) return fail(item.error());
        if (!item.value()) return fail(TS::lArgs("930^The item id {0} is not found", {item_id}));
        const std::string colorId = batchArgColorId(*args);
        // A colour is demanded only of items that have colours. For the others an empty colour is
        // valid and stays "" in the context.
        if (ItemLDAO::isColor(*item.value()) && colorId.empty())
            return fail(TS::l("931^Please define the color before to search the batch/serial numbers"));
        return Context{item.value()->itemId, colorId};
    }
    // Without arguments parentId is the id of a document row, which already holds item and colour
    // as codes. The item is still looked up, to prove that it exists and to learn whether it needs
    // a colour.
    Result<std::optional<DocRow>> row = DocRowLDAO::get(parentId);
    if (!row.ok()) return fail(row.error());
    if (!row.value()) return fail(TS::lArgs("932^The newDocumentRow id {0} not found", {parentId}));
    // Tested before the lookup, so that a row without an item gets its own message and not "itemId
    // not found" with an empty code.
    if (row.value()->itemId.empty()) return fail(TS::l("933^The document row does not have an item defined"));
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.value()->itemId);
    if (!item.ok()) return fail(item.error());
    if (!item.value()) return fail(TS::lArgs("934^The itemId {0} not found", {row.value()->itemId}));
    if (ItemLDAO::isColor(*item.value()) && row.value()->colorId.empty())
        return fail(TS::l("935^The document row does not have a color defined"));
    return Context{item.value()->itemId, row.value()->colorId};
}

std::string UiGenBatchSerial::of(std::int64_t parentId, const std::optional<GenArgs>& args) {
    // An earlier message is lost here, so a caller that still needs lastError must copy it before
    // asking for this text.
    lastError.clear();
    std::optional<Context> context = resolve(parentId, args);
    if (!context) return "";
    return StringTools::concatenate({context->itemId, context->colorId}, "/");
}

Task<std::string> UiGenBatchSerial::genListGetTitle(GenRequest r) {
    co_return TS::l("928^batch/serial numbers") + " " + of(r.parentId, r.args);
}

Task<GenCards> UiGenBatchSerial::genListGetCards(GenRequest r) {
    // One of the two sources is enough. With neither, resolve() would look for a document row with
    // id 0.
    if (r.parentId == 0 && !r.args)
        co_return GenListForm::getErrorCards(
            "UiGenBatchSerial.genListGetCards requires parentId != 0 or args != null");
    const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
    lastError.clear();
    std::optional<Context> context = resolve(r.parentId, r.args);
    if (!context) co_return GenListForm::getErrorCards(lastError);
    Result<std::vector<BatchSerial>> page = BatchSerialLDAO::getList(
        context->itemId, context->colorId,
        {.count = r.count, .search = search, .isDeleted = isDeleted, .offset = r.offset});
    if (!page.ok()) co_return GenListForm::getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const BatchSerial& b : page.value()) cards.push_back(_getGenCard(b));
    co_return cards;
}

// Only the record id counts here: parent row and arguments are not consulted, so no context is
// resolved.
Task<GenCardPtr> UiGenBatchSerial::genListGetCard(GenRequest r) { co_return BatchSerialFlow::listCard(r.objectId); }

GenCardPtr UiGenBatchSerial::_getGenCard(const BatchSerial& b) {
    GenControls column{Field::textControl(
        b.batchSerialNumber, {.textStyle = TextStyle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700}})};
    // The expiry line exists only for a record with a date; otherwise the card holds the number
    // alone.
    if (b.saleEndWarranty)
        column.push_back(Field::textControl(TS::l("936^Expire on") + " " + DateTools::ddMMyyyy(b.saleEndWarranty),
                                            {.textStyle = TextStyle{.color = 0xFF898989, .fontSize = 14}}));
    return GenCard::make({GenCardColumn::variableWidth(std::move(column), 100)}, b.id);
}

Task<std::string> UiGenBatchSerial::genFormGetTitle(GenRequest r) {
    std::string title = MasterDataCommon::formTitle(r.objectId, TS::l("937^batch/serial number"));
    // Only a stored record's title names the context, for example with "A1/RED" at its end for
    // item A1 in colour RED. A new one keeps the plain title.
    if (r.objectId != 0) title += " " + of(r.parentId, r.args);
    co_return title;
}

Task<GenControls> UiGenBatchSerial::genFormGetControls(GenRequest r) {
    lastError.clear();
    // Opened from the row form: what its controls hold now; under a row: the stored row.
    Context context;
    if (r.args) {
        std::optional<Context> resolved = resolve(r.parentId, r.args);
        if (!resolved) {
            // Copied before lastError is cleared: the returned controls carry the message, and no
            // stale error stays behind on the screen object.
            const std::string message = lastError;
            lastError.clear();
            co_return GenListForm::getErrorControls(message);
        }
        context = std::move(*resolved);
    } else {
        if (r.parentId == 0) co_return GenListForm::getErrorControls("requires parentId != 0");
        // The codes are taken as the row stores them. Unlike resolve(), this path does not look
        // the item up or ask for a colour.
        Result<std::optional<Context>> row = batchRowContext(r.parentId);
        if (!row.ok()) co_return GenListForm::getErrorControls(row.error());
        if (!row.value())
            co_return GenListForm::getErrorControls("document row id " + std::to_string(r.parentId) + " not found");
        context = std::move(*row.value());
    }
    std::optional<BatchSerial> record;
    if (r.objectId != 0) {
        Result<std::optional<BatchSerial>> found = BatchSerialLDAO::get(r.objectId);
        if (!found.ok()) co_return GenListForm::getErrorControls(found.error());
        if (!found.value())
            co_return GenListForm::getErrorControls("the batch/serial id " + std::to_string(r.objectId) +
                                                    " does not exist");
        record = std::move(*found.value());
    } else {
        Result<BatchSerial> made = BatchSerialLDAO::create();
        if (!made.ok()) co_return GenListForm::getErrorControls(made.error());
        record = std::move(made).value();
        // The context must be in the new record before the controls are built from it: the save
        // compares the item and colour that the controls send back with the context.
        record->itemId = context.itemId;
        record->colorId = context.colorId;
    }
    // genFormDelete() passes this same shown_ to the flow, so each form has to be noted before its
    // buttons can be used.
    shown_->remember(record->id, record->deleted);

    DicBatchSerial dic;
    // The dictionary is given a pointer to the record, so the record must be filled by now and
    // stay in place while controls are made from it.
    FieldDictionary fields(dic, &*record);
    GenControls controls;
    GenControlPtr item = fields.control("itemId");
    // Read-only, yet still part of what the page sends back: genFormSave() reads it and refuses a
    // differing item.
    item->isReadOnly = true;
    controls.push_back(std::move(item));
    // "Color" is no table of the code-to-id conversions: the control holds the record's code as
    // text, which the save reads back as it is.
    const DicField* colorField = dic.field("colorId");
    // If the dictionary has no such field, the label falls back to "Color" and the length to 5.
    GenControlPtr color = Field::stringControl("@colorId", colorField ? colorField->label : std::string("Color"),
                                               colorField ? colorField->length : 5, record->colorId);
    color->isReadOnly = true;
    // Hidden, not left out, for a context without a colour, so the control list has the same shape
    // in both cases.
    color->isVisible = !context.colorId.empty();
    controls.push_back(std::move(color));
    controls.push_back(fields.control("batchSerialNumber"));
    controls.push_back(fields.control("saleEndWarranty"));
    MasterDataCommon::addButtons(controls, record->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenBatchSerial::genFormSave(GenRequest r) {
    lastError.clear();
    Context context;
    if (r.args) {
        std::optional<Context> resolved = resolve(r.parentId, r.args);
        if (!resolved) {
            LogService::error("ERROR: UiGenBatchSerial.genFormSave " + lastError);
            co_return 0;
        }
        context = std::move(*resolved);
    } else {
        if (r.parentId == 0) co_return zeroLogLastError("FormSave requires a parentId != 0");
        Result<std::optional<Context>> row = batchRowContext(r.parentId);
        if (!row.ok()) co_return zeroLogLastError("FormSave " + row.error());
        if (!row.value())
            co_return zeroLogLastError("FormSave document row id " + std::to_string(r.parentId) + " not found");
        context = std::move(*row.value());
    }
    // Reports a mismatch as well as finding it: on true, lastError is set and logged, so the
    // caller only has to answer 0. The item is compared first. With context A1/RED, a page holding
    // A1/BLUE fails on the colour.
    const auto differs = [this, &context](const std::string& itemId, const std::string& colorId) -> bool {
        if (itemId != context.itemId) {
            zeroLogLastError("FormSave itemId " + itemId + " is different from the document row itemId " +
                             context.itemId);
            return true;
        }
        if (colorId != context.colorId) {
            zeroLogLastError("FormSave colorId " + colorId + " is different from the document row colorId " +
                             context.colorId);
            return true;
        }
        return false;
    };
    DicBatchSerial dic;
    // No record is bound, because this dictionary only reads values out of the controls.
    FieldDictionary fields(dic, nullptr);
    if (differs(batchTextOf(fields, r.controls, "itemId"), batchTextOf(fields, r.controls, "colorId"))) co_return 0;

    BatchSerial record;
    if (r.objectId != 0) {
        Result<std::optional<BatchSerial>> found = BatchSerialLDAO::get(r.objectId);
        if (!found.ok()) co_return zeroLogLastError("FormSave " + found.error());
        if (!found.value())
            co_return zeroLogLastError("FormSave BatchSerial id " + std::to_string(r.objectId) + " not found");
        record = std::move(*found.value());
        // The controls come from the page: the stored record must be the context's too.
        if (differs(record.itemId, record.colorId)) co_return 0;
    } else {
        Result<BatchSerial> made = BatchSerialLDAO::create();
        if (!made.ok()) co_return zeroLogLastError("FormSave " + made.error());
        record = std::move(made).value();
        record.itemId = context.itemId;
        record.colorId = context.colorId;
    }

    // Trimmed before the duplicate search and the comparison below, so " SN1 " and "SN1" count as
    // the same number.
    const std::string number = StringTools::trim(batchTextOf(fields, r.controls, "batchSerialNumber"));
    // Only a new record is searched for. A stored one would find itself under its unchanged
    // number.
    if (r.objectId == 0) {
        Result<std::optional<BatchSerial>> same =
            BatchSerialLDAO::getByItemIdColorIdBatchSerialNumberSync(record.itemId, record.colorId, number);
        if (!same.ok()) {
            lastError = same.error();
            co_return 0;
        }
        if (same.value()) {
            lastError = TS::lArgs("938^The batch/serial number '{0}' already exist for this item", {number});
            co_return 0;
        }
    }
    // A number that has been set is final: stored "SN1" with "SN2" in the control is refused,
    // while a record whose number is still empty accepts one.
    if (!record.batchSerialNumber.empty() && record.batchSerialNumber != number)
        co_return zeroLogLastError("FormSave BatchSerial " + std::to_string(r.objectId) + ": the batchSerialNumber '" +
                                   record.batchSerialNumber + "' is modified by '" + number + "'");
    record.batchSerialNumber = number;
    // Cleared first, so that emptying the control removes a stored date. Only a real date value
    // sets it again.
    record.saleEndWarranty.reset();
    if (std::optional<FieldValue> date = fields.getValueControl(r.controls, "saleEndWarranty"))
        if (const auto* d = std::get_if<DateTime>(&*date)) record.saleEndWarranty = *d;
    // The save answers with an error text, and an empty one means success.
    if (std::string e = BatchSerialLDAO::save(record); !e.empty()) {
        lastError = e;
        co_return 0;
    }
    co_return record.id;
}

Task<std::int64_t> UiGenBatchSerial::genFormDelete(GenRequest r) {
    lastError.clear();
    // Id 0 stands for a record that is not stored yet, so there is nothing to delete and the flow
    // is not started.
    if (r.objectId == 0) co_return zeroLogLastError("FormDelete requires objectId != 0");
    // The server may be asked: the flow runs it as the page's background job.
    const std::int64_t id = co_await BatchSerialFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

Task<std::string> UiGenBatchSerial::genGetDropdownDisplay(GenRequest r) {
    co_return BatchSerialFlow::dropdown(r.objectId);
}

}  // namespace neska
