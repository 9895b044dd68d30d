/*
 * Builds, checks and saves the form that edits the barcodes of one item, with a text field per
 * stored barcode and an empty one for each colour and size. genFormGetControls creates the fields
 * and records in a BarcodeForm which barcode each stands for; genFormSave finds that record again
 * through the controls it is handed. The fields own the BarcodeForm through their validation
 * closures, while forms_ only watches it, so a form's state goes when its fields go. Validation
 * refuses a taken text early, and the save checks again against the store before writing.
 */
#include "screens/ui_gen/gen_item/ui_gen_item_barcode.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "logic/services/field_size.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "model/om_client/item_color.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// The constructor registers this name with the base and openForItem looks the screen up by it.
// GenListForms::itemBarcode holds the same text separately, so both have to change together.
constexpr const char* kTableName = "ItemBarcode";
constexpr const char* kFieldPrefix = "bc#";

std::string textOf(const GenValue& v) { return v.is<std::string>() ? v.get<std::string>() : std::string(); }

// Without a separator, item "A1" with colour "2" and item "A" with colour "12" would give the same
// key. The NUL is added as a char; as a string literal it would append nothing.
std::string slotKey(const std::string& itemId, const std::string& colorId, const std::string& size) {
    // A separator no code holds: the store's texts never carry a NUL.
    return itemId + '\0' + colorId + '\0' + size;
}

// Field validation: a changed text that another live barcode holds goes back to what it was.
Task<std::string> validateBarcode(std::weak_ptr<GenControl> weak) {
    // The control owns this check, so the check holds it weakly; a shared pointer would keep the
    // field alive for ever.
    const GenControlPtr control = weak.lock();
    if (!control || !control->value.is<std::string>()) co_return std::string();
    const std::string value = control->value.get<std::string>();
    // An unchanged text is let through before the lookup, which would otherwise find the field's
    // own stored barcode.
    if (value.empty() || value == textOf(control->initialValue)) co_return std::string();
    Result<std::optional<Barcode>> other = BarcodeLDAO::getFirstByBarcodeSync(value);
    if (!other.ok()) co_return other.error();
    if (!other.value()) co_return std::string();
    const Barcode& b = *other.value();
    // The field is put back before the message is built; the message takes its text from the
    // barcode found, not from the field.
    control->value = control->initialValue;
    co_return TS::lArgs("525^{0} exist for {1} {2} {3}", {b.barcode, b.itemId, b.colorId, b.size}) +
        "{CMD:UPDATE_CONTROLS}";
}

// The answer of one changed field.
struct Change {
    // Points into the form's fields vector, so the form must be held and its vector left alone
    // while changes are in use.
    const BarcodeSlot* slot = nullptr;
    std::string value;
    std::string label;  // how the refusal names it
};

}  // namespace

// A control's address can be reused once the control is freed, so a hit in places counts only if
// the weak pointer still leads to this very control. The answer points into fields and is good
// until that vector grows or the form ends.
const BarcodeSlot* BarcodeForm::find(const GenControl* control) const {
    const auto place = places.find(control);
    if (place == places.end()) return nullptr;
    const auto& [weak, slot] = fields[place->second];
    const GenControlPtr c = weak.lock();
    return c && c.get() == control ? &slot : nullptr;
}

UiGenItemBarcode::UiGenItemBarcode() : GenListForm(kTableName) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formDelete = false;
    // The form brings its own Save and Cancel buttons, added at the end of genFormGetControls.
    formSave = false;
    formMaxWidth = 1000;
}

// Slot 12 of item "A1", colour "RED", size "M" at index 2 gives "bc#12#A1#RED#M#2"; a new barcode
// without colour and sizes gives "bc#0#A1###-1".
std::string UiGenItemBarcode::fieldNameOf(const BarcodeSlot& slot, const std::string& itemCode) {
    return kFieldPrefix + std::to_string(slot.id) + "#" + itemCode + "#" + slot.colorId + "#" + slot.size + "#" +
           std::to_string(slot.sizeIndex);
}

// A failed read or a missing item does not fail the title: it falls back to showing the id.
Task<std::string> UiGenItemBarcode::genFormGetTitle(GenRequest r) {
    if (r.parentId == 0) co_return TS::l("520^Barcodes");
    Result<std::optional<Item>> item = ItemLDAO::getSync(r.parentId);
    if (item.ok() && item.value()) co_return TS::lArgs("521^Barcodes for {0}", {item.value()->itemId});
    co_return TS::lArgs("521^Barcodes for {0}", {r.parentId});
}

GenControlPtr UiGenItemBarcode::addBarcode(BarcodeForm& form, const std::shared_ptr<BarcodeForm>& shared,
                                           const BarcodeSlot& slot, const std::string& text) {
    GenControlPtr control = Field::stringControl(fieldNameOf(slot, slot.itemId), slot.size,
                                                 FieldSize::getLength("BARCODE"), text);
    std::weak_ptr<GenControl> weak = control;
    // The form's state lives as long as one of its fields does.
    control->validate = [weak, shared](GenControls, PageRef) { return validateBarcode(weak); };
    // The place is the size of fields before the field is appended, so this line has to stay ahead
    // of the next.
    form.places[control.get()] = form.fields.size();
    form.fields.emplace_back(control, slot);
    return control;
}

void UiGenItemBarcode::addBarcodes(GenControls& controls, BarcodeForm& form, const std::shared_ptr<BarcodeForm>& shared,
                                   const std::vector<Barcode>& barcodes, const BarcodeSlot& base) {
    Field::beginStick(controls);
    // Stored indexes count from 1 and slots from 0: the size at index 2 is stored as 3, and an
    // item without sizes, at index -1, as 0.
    const std::int64_t expected = base.sizeIndex + 1;
    // Starting from the expected value means a group with no stored barcodes reports no mismatch.
    std::int64_t last = expected;
    for (const Barcode& b : barcodes) {
        BarcodeSlot slot = base;
        slot.id = b.id;
        controls.push_back(addBarcode(form, shared, slot, b.barcode));
        last = b.indexOfSize;
    }
    controls.push_back(addBarcode(form, shared, base, ""));
    if (last != expected) {
        // Makes the save write the unchanged stored fields of this form too, which is how their
        // indexes get corrected.
        form.isSizeIndexError = true;
        controls.push_back(Field::textControl(
            TS::lArgs("524^Index of size in barcode ({0}) does not match the index of size '{1}' ({2})",
                      {last, base.size, expected}),
            {.fieldName = "error#" + base.itemId + "#" + base.colorId + "#" + base.size,
             .textStyle = TextStyle{.color = 0xFFFF0000}}));
    }
    Field::finishStick(controls);
}

// An error answer leaves before a BarcodeForm exists, so such a page has nothing that genFormSave
// could find.
Task<GenControls> UiGenItemBarcode::genFormGetControls(GenRequest r) {
    if (r.parentId == 0) co_return UiTools::genFormError(TS::l("522^Parent item id is required"));
    Result<std::optional<Item>> read = ItemLDAO::getSync(r.parentId);
    if (!read.ok()) co_return UiTools::genFormError(read.error());
    if (!read.value()) co_return UiTools::genFormError(TS::lArgs("457^Item id {0} not found", {r.parentId}));
    const Item& item = *read.value();

    std::vector<ItemColor> colors = ItemLDAO::getColors(item).value_or(std::vector<ItemColor>{});
    // One blank colour makes the loop below run once for an item without colours; a failed colour
    // read is treated the same way.
    if (colors.empty()) colors.push_back(ItemColor{});
    std::vector<std::string> sizes;
    if (Result<std::optional<std::vector<std::string>>> s = ItemLDAO::getSizes(item); s.ok() && s.value())
        sizes = *s.value();

    // One read for the whole item, grouped here by colour and size.
    Result<std::vector<Barcode>> all = BarcodeLDAO::getByItemIdSync(item.itemId);
    if (!all.ok()) co_return UiTools::genFormError(all.error());
    std::map<std::string, std::vector<Barcode>> grouped;
    // A barcode whose colour or size the item does not list stays in the map unasked for, so it
    // gets no field and the save leaves it alone.
    for (Barcode& b : all.value()) grouped[slotKey(b.itemId, b.colorId, b.size)].push_back(std::move(b));

    auto form = std::make_shared<BarcodeForm>();
    GenControls controls;
    const std::vector<Barcode> none;
    for (const ItemColor& color : colors) {
        if (!colors.front().colorId.empty())
            controls.push_back(Field::separator({}, TS::format(TS::l("523^Color: {0} - {1}"), {color.colorId, color.name})));
        auto add = [&](const std::string& size, std::int64_t index) {
            const auto found = grouped.find(slotKey(item.itemId, color.colorId, size));
            addBarcodes(controls, *form, form, found == grouped.end() ? none : found->second,
                        BarcodeSlot{.id = 0, .itemId = item.itemId, .colorId = color.colorId, .size = size,
                                    .sizeIndex = index});
        };
        if (sizes.empty()) {
            add("", -1);
        } else {
            for (size_t j = 0; j < sizes.size(); ++j) add(sizes[j], static_cast<std::int64_t>(j));
        }
    }
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonSave());
    controls.push_back(GenControl::buttonCancel());
    Field::finishRow(controls);

    // Entries of closed forms are dropped at each build, which keeps the list from growing with
    // every opening.
    std::erase_if(forms_, [](const std::weak_ptr<BarcodeForm>& f) { return f.expired(); });
    forms_.push_back(form);
    co_return controls;
}

// The first control that a living form recognises decides; controls that belong to no barcode form
// are passed over.
std::shared_ptr<BarcodeForm> UiGenItemBarcode::formFor(const GenControls& controls) const {
    for (const std::weak_ptr<BarcodeForm>& weak : forms_) {
        std::shared_ptr<BarcodeForm> form = weak.lock();
        if (!form) continue;
        for (const GenControlPtr& c : controls)
            if (c && form->find(c.get())) return form;
    }
    return nullptr;
}

std::shared_ptr<const BarcodeForm> UiGenItemBarcode::formOf(const GenControls& controls) const {
    return formFor(controls);
}

// Works in three steps: collect the fields to write, check them all against the store inside one
// unit of work, then write. A refusal of one field holds back the whole form, so the user never
// ends with half of it saved.
Task<std::int64_t> UiGenItemBarcode::genFormSave(GenRequest r) {
    lastError.clear();
    const std::shared_ptr<BarcodeForm> form = formFor(r.controls);
    if (!form) {
        lastError = TS::l("3703^This barcode form is no longer open; open it again");
        co_return std::int64_t{0};
    }

    // The fields to write: changed ones, and every stored one while a size index is wrong.
    std::vector<Change> changes;
    for (const GenControlPtr& c : r.controls) {
        if (!c || !c->value.is<std::string>() || !c->initialValue.is<std::string>()) continue;
        const BarcodeSlot* slot = form->find(c.get());
        if (!slot) continue;
        const std::string value = c->value.get<std::string>();
        const bool changed = value != c->initialValue.get<std::string>();
        if (!changed && !form->isSizeIndexError) continue;
        // The empty field for a new barcode is no change. A stored barcode that was emptied passes
        // on and is written with an empty text.
        if (slot->id == 0 && value.empty()) continue;
        std::string label = slot->itemId;
        if (!slot->colorId.empty()) label += " " + slot->colorId;
        if (!slot->size.empty()) label += " " + slot->size;
        // Reads like A1 RED M '123'; an emptied field shows its former text, so that the user can
        // still recognise it.
        changes.push_back({slot, value, label + " '" + (value.empty() ? c->initialValue.get<std::string>() : value) + "'"});
    }

    // Kept outside the unit because refusals are not errors: the unit returns an empty text for
    // them and they are reported afterwards.
    std::vector<std::string> refused;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        // The texts the form ends with for the stored barcodes it holds.
        std::map<std::int64_t, std::string> finalText;
        for (const Change& ch : changes)
            if (ch.slot->id != 0) finalText[ch.slot->id] = ch.value;
        // Two fields with the same new text would each find the store free of it, so the count is
        // what catches them; both are refused.
        std::map<std::string, int> typed;
        for (const Change& ch : changes)
            if (!ch.value.empty()) ++typed[ch.value];

        std::vector<Barcode> writes;
        std::map<std::int64_t, std::string> oldText;
        for (const Change& ch : changes) {
            Barcode b;
            if (ch.slot->id != 0) {
                // Read again here, since the record may have been changed or removed after the
                // form was built.
                Result<std::optional<Barcode>> stored = BarcodeLDAO::get(ch.slot->id);
                if (!stored.ok()) return stored.error();
                if (!stored.value() || stored.value()->deleted) {
                    refused.push_back(TS::lArgs("3704^{0}: the barcode was removed meanwhile", {ch.label}));
                    continue;
                }
                b = std::move(*stored.value());
                oldText[b.id] = b.barcode;
                if (b.itemId != ch.slot->itemId || b.colorId != ch.slot->colorId || b.size != ch.slot->size) {
                    refused.push_back(TS::lArgs("3705^{0}: the barcode now belongs to {1} {2} {3}",
                                                {ch.label, b.itemId, b.colorId, b.size}));
                    continue;
                }
                // Neither text nor index differs, as for a field that is only here because another
                // size had a wrong index.
                if (b.barcode == ch.value && b.indexOfSize == ch.slot->sizeIndex + 1) continue;
            }
            // Only a new or altered text is checked for other holders; a write that corrects just
            // the index, or empties the text, skips this.
            if (!ch.value.empty() && (ch.slot->id == 0 || b.barcode != ch.value)) {
                if (typed[ch.value] > 1) {
                    refused.push_back(TS::lArgs("3706^{0}: typed twice on this form", {ch.label}));
                    continue;
                }
                Result<std::vector<Barcode>> holders = BarcodeLDAO::getListByBarcodeSync(ch.value);
                if (!holders.ok()) return holders.error();
                const auto taken = std::find_if(holders->begin(), holders->end(), [&](const Barcode& h) {
                    if (h.id == ch.slot->id) return false;
                    // A barcode of this form that gives its text up is no longer in the way.
                    const auto moved = finalText.find(h.id);
                    // Say barcode 1 holds "111", barcode 2 holds "222", and the user swaps them.
                    // For barcode 1 the holder of "222" is barcode 2, whose final text is "111",
                    // so it is not in the way. A holder with no entry in finalText keeps its text
                    // and blocks.
                    return moved == finalText.end() || moved->second == ch.value;
                });
                if (taken != holders->end()) {
                    refused.push_back(TS::lArgs("525^{0} exist for {1} {2} {3}",
                                                {ch.value, taken->itemId, taken->colorId, taken->size}));
                    continue;
                }
            }
            // The new record is created only once its text has passed the checks above.
            if (ch.slot->id == 0) {
                Result<Barcode> made = BarcodeLDAO::create();
                if (!made.ok()) return made.error();
                b = std::move(made).value();
                b.itemId = ch.slot->itemId;
                b.colorId = ch.slot->colorId;
                b.size = ch.slot->size;
                b.qty = 1;
            }
            b.barcode = ch.value;
            b.indexOfSize = ch.slot->sizeIndex + 1;
            b.isToSynchronize = SessionService::isDbCloud();
            writes.push_back(std::move(b));
        }
        if (!refused.empty()) {
            // Nothing is written: the user mends the named fields and saves again.
            return std::string();
        }
        // A text handed from one barcode of the form to another is let go first: live numbers
        // are unique at every write, not only at the commit.
        std::set<std::string> newTexts;
        // In the swap both old texts are in this set, so both barcodes are first saved empty. If 1
        // goes from "111" to "222" and 2 from "222" to "333", only barcode 2 is released, since
        // nobody takes "111".
        for (const Barcode& b : writes) newTexts.insert(b.barcode);
        for (Barcode& b : writes) {
            const auto old = oldText.find(b.id);
            if (old == oldText.end() || old->second == b.barcode || !newTexts.contains(old->second)) continue;
            // A copy is emptied, so the entry in writes keeps the new text for the final pass.
            Barcode released = b;
            released.barcode.clear();
            if (std::string e = BarcodeLDAO::justSaveSync(released); !e.empty()) return e;
        }
        for (Barcode& b : writes)
            if (std::string e = BarcodeLDAO::save(b); !e.empty()) return e;
        // Asked inside the unit, it starts once, after the commit; an unchanged form asks too.
        if (SessionService::isDbCloud()) UnitOfWork::requestExport(Barcode::recordSchema().serverTable);
        return std::string();
    });
    // Looked at before the error: if a read failed after a refusal was noted, the refusals are
    // what the user gets.
    if (!refused.empty()) {
        std::string text = TS::l("3707^The barcodes were not saved:");
        for (const std::string& line : refused) text += "\n" + line;
        lastError = text;
        co_return std::int64_t{0};
    }
    if (!error.empty()) {
        LogService::error("ItemBarcode save: " + error);
        lastError = error;
        co_return std::int64_t{0};
    }
    co_return std::int64_t{1};
}

// The local id goes in as parentId, the one the title and the fields are read by, and as objectId
// as well.
Task<std::string> UiGenItemBarcode::openForItem(PageRef context, std::int64_t itemLocalId) {
    const std::shared_ptr<GenListForm> screen = GenListForm::get(kTableName);
    GenRequest r;
    r.objectId = itemLocalId;
    r.parentId = itemLocalId;
    r.parentTableName = "Item";
    r.args = GenArgs{};
    r.context = context;
    const std::string title = screen ? co_await screen->genFormGetTitle(r) : std::string();
    // The page can close while the title is awaited, so it is checked again before a form is
    // opened on it.
    if (!context.mounted()) co_return std::string();
    co_await GenListForm::openForm(context, kTableName,
                                   {.args = GenArgs{}, .objectId = itemLocalId, .parentId = itemLocalId,
                                    .parentTableName = "Item", .title = title});
    co_return std::string("{CMD:REFRESH}");
}

}  // namespace neska
