// The item form: the title, the dispatcher of the main form and the colour sub-form, the two
// variants of the main form, and the validations of the code, the supplier and the grids.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_analytics.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace {

// Wraps a finished text in a task, so that a validation that never waits still fits the awaited
// form of GenValidate.
Task<std::string> itemFormAnswer(std::string text) { co_return text; }

using ItemFormArgs = FieldDictionary::ControlIfArgs;

// Takes the second list by value and moves its pointers out, so a caller can pass a temporary or
// give up its own list.
void itemFormAppend(GenControls& controls, GenControls more) {
    for (GenControlPtr& c : more) controls.push_back(std::move(c));
}

// The VAT drop-downs pass the kind (1 purchase, 2 sale) and the region (1 national, 2 EU,
// 3 international).
GenGetArgs itemFormVatArgs(int type, int region) {
    // Both numbers are captured by value, since the control calls this long after the form is
    // built. itemFormVatArgs(2, 1) answers {type: 2, region: 1}, the national sale codes, whatever
    // the controls hold.
    return [type, region](const GenControls&) { return std::optional<GenArgs>(GenArgs{{"type", type}, {"region", region}}); };
}

// The item code: required, read-only once the item has one, upper-cased by its validation.
GenControls itemFormCode(const ItemFormStatePtr& state) {
    ItemFormArgs args;
    args.isNotEmpty = true;
    args.validate = itemFormValidate([](const GenControls& c) { return UiGenItemForm::validateItemId(c); });
    GenControls out = state->fields.controlIf("itemId", std::move(args));
    for (GenControlPtr& c : out)
        if (!state->item.itemId.empty()) c->isReadOnly = true;
    return out;
}

GenControls itemFormNames(const ItemFormStatePtr& state) {
    const int64_t count = Count::get("ART_LANG");
    // The names are sized before their controls are built. A count of 0 or less still leaves one
    // entry, while controlsLanguage gets the count as it was read.
    state->item.names.resize(static_cast<size_t>(count < 1 ? 1 : count));
    return state->fields.controlsLanguage(static_cast<int>(count), "ART_LANG");
}

void itemFormAccountBlock(GenControls& controls, const ItemFormStatePtr& state, const char* heading,
                          const char* purchaseOption, const char* saleOption, const std::string& suffix, int region) {
    const bool purchase = Use::get(purchaseOption);
    const bool sale = Use::get(saleOption);
    // With both options off, the region leaves no trace in the form, not even its heading.
    if (!purchase && !sale) return;
    controls.push_back(FieldDictionary::subFamily(TS::l(heading)));
    Field::beginStick(controls);
    // The field names are composed here: kind "purchase" with suffix "National" gives
    // purchaseVatCodeNational and purchaseAccountNational. The supplier validation composes the
    // same names to copy them, so the two must change together.
    auto pair = [&](const std::string& kind, int type) {
        Field::beginRow(controls);
        itemFormAppend(controls, state->fields.controlIf(kind + "VatCode" + suffix,
                                                         ItemFormArgs{.getArgs = itemFormVatArgs(type, region)}));
        itemFormAppend(controls, state->fields.controlIf(kind + "Account" + suffix));
        Field::finishRow(controls);
    };
    if (purchase) pair("purchase", 1);
    if (sale) pair("sale", 2);
    Field::finishStick(controls);
}

// Each group depends on its own option, tested before its separator is added, so a folder without
// the option shows no empty title. The controls made by controlIf may still be absent within a
// group that is shown.
void itemFormGroups(GenControls& controls, const ItemFormStatePtr& state) {
    FieldDictionary& f = state->fields;
    if (Use::get("BARCODE") || Use::get("POS")) {
        Field::addSeparator(controls, TS::l("544^Miscellaneous"));
        itemFormAppend(controls, f.controlIf("barcodeSource"));
        itemFormAppend(controls, f.controlIf("isNotInTotalQty"));
    }
    if (Use::get("FIDELITY")) {
        Field::addSeparator(controls, TS::l("302^Loyalty card"));
        itemFormAppend(controls, f.controlIf("isNotOnLoyaltyCard"));
        itemFormAppend(controls, f.controlIf("loyaltyDiscountPc"));
        if (Use::get("ART_FIDELDISC"))
            controls.push_back(Field::explanations(TS::l("545^Let it empty to use the default loyalty discount")));
    }
    if (Use::get("STOCK")) {
        Field::addSeparator(controls, TS::l("424^Inventory"));
        Field::beginStick(controls);
        itemFormAppend(controls, f.controlIf("stockMethod"));
        Field::beginRow(controls);
        itemFormAppend(controls, f.controlIf("minStockQty"));
        itemFormAppend(controls, f.controlIf("maxStockQty"));
        Field::finishRow(controls);
        Field::finishStick(controls);
    }
    if (Use::get("ACCOUNT")) {
        Field::addSeparator(controls, TS::l("546^Accounting"));
        // A booking category replaces the VAT and account fields of all three regions; the form
        // shows one or the other.
        if (Use::get("ACCOUNT_CATEGORY")) {
            itemFormAppend(controls, f.controlIf("bookingCategory"));
        } else {
            itemFormAccountBlock(controls, state, "547^National", "ART_PURCHASE_NATIONAL", "ART_SALE_NATIONAL",
                                 "National", 1);
            itemFormAccountBlock(controls, state, "548^European Union", "ART_PURCHASE_COMMUNITY", "ART_SALE_COMMUNITY",
                                 "Community", 2);
            itemFormAccountBlock(controls, state, "549^International", "ART_PURCHASE_INTERNATIONAL",
                                 "ART_SALE_INTERNATIONAL", "International", 3);
        }
    }
    if (Use::get("INTRASTAT")) {
        Field::addSeparator(controls, TS::l("550^INTRASTAT"));
        Field::beginStick(controls);
        itemFormAppend(controls, f.controlIf("intrastatCode"));
        itemFormAppend(controls, f.controlIf("intrastatOriginCountryCode"));
        itemFormAppend(controls, f.controlIf("intrastatWeightKg"));
        Field::finishStick(controls);
    }
    if (Use::get("TAX")) {
        // A plain separator: a tax group without tax options still shows its title.
        controls.push_back(Field::separator({}, TS::l("551^Taxes")));
        auto taxRow = [&](std::vector<GenControlPtr> row) {
            Field::beginRow(controls);
            for (GenControlPtr& c : row) controls.push_back(std::move(c));
            // Resizing is turned off so that a row with a single tax control keeps the half width
            // it was given.
            Field::finishRow(controls, {.resizeWidthPc = false});
        };
        auto half = [&](const std::string& name) {
            GenControlPtr c = f.control(name, {.widthPc = 50});
            return c;
        };
        if (Use::get("FOSTPLUS")) taxRow({half("taxFostPlusCode")});
        if (Use::get("RECUPEL")) taxRow({half("taxRecupelCode")});
        if (Use::get("REPROBEL")) taxRow({half("taxReprobelCode")});
        if (Use::get("AUVIBEL")) taxRow({half("taxAuvibelCode"), half("taxAuvibelDuration")});
        if (Use::get("BEBAT")) {
            taxRow({half("taxBebatCode"), half("taxBebatQty")});
            // The blank control fills the left half of the second row, which puts the weight under
            // the quantity instead of under the code.
            GenControlPtr empty = Field::textControl("", {});
            empty->widthPercentage = 50;
            taxRow({std::move(empty), half("taxBebatWeight")});
        }
    }
}

}  // namespace

GenValidate itemFormValidate(std::function<std::string(const GenControls&)> run) {
    // The validation runs as soon as the form calls it, and only its finished text goes into the
    // task. The list is a copy, but its elements are pointers, so what run changes in a control
    // reaches the form.
    return [run = std::move(run)](GenControls controls, PageRef) { return itemFormAnswer(run(controls)); };
}

Task<std::string> UiGenItem::genFormGetTitle(GenRequest r) {
    if (r.objectId == 0) co_return TS::l("43^add");
    co_return TS::l("44^modify") + " " + TS::l("529^item");
}

// Reads or creates the item, rejects an unknown sub-form, then builds the controls for the
// sub-form or for the kind of folder. A failure at any of these steps leaves its text in lastError
// and answers error controls instead of a form.
Task<GenControls> UiGenItem::genFormGetControls(GenRequest r) {
    lastError.clear();
    auto fail = [this](std::string message) {
        lastError = std::move(message);
        LogService::error(lastError);
        return UiTools::genFormError(lastError);
    };
    Item item;
    if (r.objectId != 0) {
        Result<std::optional<Item>> found = ItemLDAO::get(r.objectId);
        if (!found.ok()) co_return fail(found.error());
        if (!found.value())
            co_return fail("ERROR genFormGetControls: the item id " + std::to_string(r.objectId) + " does not exist");
        item = std::move(*found.value());
        // The delete action of this form deletes or undeletes what it shows.
        if (r.subForm.empty()) shown_->remember(item.id, item.deleted);
    } else {
        Result<Item> made = ItemLDAO::create();
        if (!made.ok()) co_return fail(made.error());
        item = std::move(made).value();
        // In these folders a new item starts with the unit, sale VAT code and sale account of the
        // last one. When there is no last item, the values from create() stay; a failed read stops
        // the form.
        if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) {
            Result<std::optional<Item>> last = ItemLDAO::getLastItem();
            if (!last.ok()) co_return fail(last.error());
            if (last.value()) {
                item.unit = last.value()->unit;
                item.saleVatCodeNational = last.value()->saleVatCodeNational;
                item.saleAccountNational = last.value()->saleAccountNational;
            }
        }
    }
    // This test comes after the read, but the shown state was remembered for the empty name only,
    // so a rejected sub-form does not change what a later delete compares with.
    if (!r.subForm.empty() && r.subForm != kSubFormColors)
        co_return fail("ERROR genFormGetControls: unknown subForm " + r.subForm);

    GenControls controls;
    if (r.subForm == kSubFormColors) {
        controls = UiGenItemForm::colorsFormControls(item);
    } else {
        // The main form moves the item into a shared state, because the validations attached to
        // its controls still need the item and the field dictionary after this function has
        // returned. The colour form just reads the local item.
        auto state = std::make_shared<ItemFormState>(std::move(item));
        controls = (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) ? UiGenItemForm::mainFormShort(state)
                                                                                   : UiGenItemForm::mainFormFull(state);
    }
    UiTools::addMissingFieldNames(controls);
    co_return controls;
}

// The control is what later steps ask whether the item is new: the supplier validation copies
// defaults only while it holds 0. The limit itself is kept: -1000000 stays as it is, -1000001
// becomes 0.
GenControlPtr UiGenItemForm::controlId(const Item& item, bool isVisible) {
    // A record not stored yet may carry a placeholder id far below 0: it shows as a new one.
    const std::int64_t id = item.id < -1000000 ? 0 : item.id;
    GenControlPtr c = Field::integerControl("id", "id", id);
    c->isReadOnly = true;
    c->isVisible = isVisible;
    return c;
}

// Shows one price and the national sale VAT and account, without supplier, grids or option groups,
// so neither the supplier nor the grid validation is attached or run here. The VAT code is
// required, and its drop-down gets type 2, region 1.
GenControls UiGenItemForm::mainFormShort(const ItemFormStatePtr& state) {
    FieldDictionary& f = state->fields;
    GenControls controls;
    controls.push_back(controlId(state->item, false));
    Field::beginStick(controls);
    itemFormAppend(controls, itemFormCode(state));
    itemFormAppend(controls, itemFormNames(state));
    itemFormAppend(controls, f.controlIf("salePrice", {.label = TS::l("2066^Sale price")}));
    Field::finishStick(controls);
    Field::beginStick(controls);
    itemFormAppend(controls, f.controlIf("unit"));
    itemFormAppend(controls, f.controlIf("saleVatCodeNational", {.getArgs = itemFormVatArgs(2, 1), .isNotEmpty = true}));
    itemFormAppend(controls, f.controlIf("saleAccountNational"));
    Field::finishStick(controls);
    itemFormAppend(controls, f.controlIf("comment", {.maxLines = 10}));
    GenControlPtr save = GenControl::buttonSave();
    save->isSmall = true;
    controls.push_back(std::move(save));
    return controls;
}

// Builds the whole list first and then runs the passes that adjust it. Those passes look controls
// up by name in the finished list, so a control added after them would keep its initial
// visibility, colour and value.
GenControls UiGenItemForm::mainFormFull(const ItemFormStatePtr& state) {
    FieldDictionary& f = state->fields;
    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(f.control("isHidden"));
    itemFormAppend(controls, f.controlIf("isTemplate"));
    Field::finishRow(controls);
    controls.push_back(controlId(state->item, false));
    Field::beginStick(controls);
    itemFormAppend(controls, itemFormCode(state));
    itemFormAppend(controls, itemFormNames(state));
    itemFormAppend(controls, f.controlIf("comment", {.maxLines = 3}));
    Field::finishStick(controls);

    Field::addSeparator(controls, TS::l("530^Categories"));
    Field::beginStick(controls);
    if (Use::get("ART_MAIN_SUP")) {
        ItemFormArgs supplier;
        // The closure holds the state by shared pointer, so the item and its dictionary live as
        // long as a control that can still be validated.
        supplier.validate = itemFormValidate(
            [state](const GenControls& c) { return UiGenItemForm::validateSupplierThirdPartyId(c, state); });
        GenControls made = f.controlIf("supplierThirdPartyId", std::move(supplier));
        // The drop-down lists the suppliers only.
        for (GenControlPtr& c : made)
            if (c->controlType == GenControlType::dropdown) c->childTableName = "Supplier";
        itemFormAppend(controls, std::move(made));
    }
    itemFormAppend(controls, f.controlIf("supplierReference"));
    itemFormAppend(controls, f.controlIf("familyCode"));
    itemFormAppend(controls, f.controlIf("unit"));
    Field::finishStick(controls);
    Field::beginStick(controls);
    FieldAnalytics::controls(controls, "A", state->item.analyticsIds, {.inStick = true});
    Field::finishStick(controls);

    controlsSizeAndColor(controls, state);
    controlsPrices(controls, state);
    controlsSpecificPrice(controls);
    itemFormGroups(controls, state);
    itemFormAppend(controls, f.customControls());
    GenControlPtr save = GenControl::buttonSave();
    save->isSmall = true;
    controls.push_back(std::move(save));

    // The form opens with the cost price, the edit-colours button and the price family that the
    // item's supplier and grids call for. A failed read shows in the control it concerns.
    if (std::string e = setCurrencyPurchasePrice(controls, state); e != kUpdate && !e.empty())
        LogService::error("UiGenItemForm: " + e);
    // The result can be dropped: this validation answers an empty text or kUpdate, never an error.
    if (Use::get("COLOR")) (void)validateColorGridId(controls);
    if (Use::get("SIZE")) {
        // Forced, because on opening the grid may equal its previous value and the pass would then
        // return before choosing between the two price families. An error is added as one more
        // control, after the save button.
        if (std::string e = validateSizeGridId(controls, state, true); e != kUpdate && !e.empty())
            controls.push_back(GenListForm::getErrorControls(e).front());
    }
    return controls;
}

// Answers an error text, kUpdate when the controls must be redrawn, or an empty text when there is
// nothing to check. The other validations here use the same three answers, so callers have to test
// for kUpdate before taking a text for an error.
std::string UiGenItemForm::validateItemId(const GenControls& controls) {
    GenControlPtr c = FieldDictionary::getControl(controls, "itemId");
    if (!c) return {};
    const std::string code = StringTools::toUpper(c->value.is<std::string>() ? c->value.get<std::string>() : std::string());
    // Written back before the lookup, so "ab12" is searched as "AB12" and stays in upper case in
    // the control even when the code is taken. A value that is not a string counts as an empty
    // code.
    c->value = code;
    Result<std::optional<Item>> found = ItemLDAO::getByItemId(code);
    if (!found.ok()) return found.error();
    if (found.value()) return TS::lArgs("553^Item '{0}' already exist", {DynValue(found.value()->itemId)});
    return kUpdate;
}

// Switches the form between two families of price controls, told apart by the first character of
// the field name: "-" for a single price, "+" for prices per size. Controls without either prefix
// are left alone. The grid code then goes into the shared item, which is resized to match.
std::string UiGenItemForm::validateSizeGridId(const GenControls& controls, const ItemFormStatePtr& state,
                                              bool isForced) {
    if (!Use::get("SIZE")) return {};
    GenControlPtr gridControl = FieldDictionary::getControl(controls, "sizeGridId");
    if (!gridControl) return {};
    if (!isForced && gridControl->value == gridControl->previousValue) return {};
    // Marks the value as handled, so the next unforced call with the same grid returns at once.
    gridControl->previousValue = gridControl->value;

    std::optional<FieldValue> read = state->fields.getValueControl(controls, "sizeGridId");
    // A missing value or one that is not a string becomes an empty code, which means no grid and
    // leads to the single-price family.
    const std::string code =
        read && std::holds_alternative<std::string>(*read) ? std::get<std::string>(*read) : std::string();
    std::optional<SizeGrid> grid;
    if (!code.empty()) {
        Result<std::optional<SizeGrid>> found = SizeGridLDAO::getBySizeGridId(code);
        if (!found.ok()) return found.error();
        grid = std::move(found.value());
    }
    // True only when a grid was found, so the code below may use grid wherever perSize holds. An
    // unknown code gives false, like an empty one.
    const bool perSize = grid && (grid->isPurchasePricePerSize || grid->isSalePricePerSize);
    // A column the grid does not price per size shows the single price, read-only, and its
    // average is typed instead: the save copies the single price into every size of it.
    const bool purchasePerSize = perSize && grid->isPurchasePricePerSize;
    const bool salePerSize = perSize && grid->isSalePricePerSize;
    for (const GenControlPtr& c : controls) {
        if (!c || c->fieldName.empty()) continue;
        const char first = c->fieldName.front();
        if (first == '-') {
            c->isVisible = !perSize;
            continue;
        }
        if (first != '+') continue;
        // Leaving here for the single-price family also protects the lines below, which read
        // grid->sizes and need a grid.
        if (!perSize) {
            c->isVisible = false;
            continue;
        }
        const std::string name = FieldDictionary::getJustFieldNameOfControl(c->fieldName.substr(1));
        const std::vector<std::string> parts = StringTools::split(c->fieldName, "[");
        if (parts.size() >= 2) {
            const std::optional<int64_t> index = NumericTools::parseInt(parts[1]);
            // With the sizes S, M and L, index 2 labels its control L. Index 3, a negative index
            // or one that does not parse finds no size, and the control is hidden, as is one whose
            // size has an empty name.
            const std::string size =
                index && *index >= 0 && *index < static_cast<int64_t>(grid->sizes.size())
                    ? grid->sizes[static_cast<size_t>(*index)]
                    : std::string();
            c->label = size.empty() ? "size " + parts[1] : size;
            c->isVisible = !size.empty();
            // Sale and final prices both follow the sale flag. In a grid that prices only sales
            // per size, the purchasePrices cells are grey and show the single purchase price,
            // while the salePrices and finalPrices cells can be typed.
            const bool byColumn = name == "purchasePrices" ? purchasePerSize : salePerSize;
            if (name == "purchasePrices" || name == "salePrices" || name == "finalPrices") {
                c->isReadOnly = !byColumn;
                // The colour is also cleared, not just set, because the same control goes through
                // this pass again when another grid is chosen.
                c->backColor = byColumn ? std::nullopt : std::optional<ArgbColor>(0xFFF3F3F3);
                if (!byColumn) {
                    const double single = name == "purchasePrices" ? Field::floatGet(controls, "+€purchasePrice")
                                          : name == "salePrices"   ? Field::floatGet(controls, "+€salePrice")
                                                                   : Field::floatGet(controls, "+€finalPrice");
                    Field::floatSet(controls, single, c->fieldName);
                }
            }
        } else {
            c->isVisible = true;
            if (name == "purchasePrice" || name == "salePrice" || name == "finalPrice") {
                // The reverse of the cells: when the sizes are typed, the price outside them is
                // read-only and grey; when they are not, it is the one to type.
                const bool byColumn = name == "purchasePrice" ? purchasePerSize : salePerSize;
                c->isReadOnly = byColumn;
                c->backColor = byColumn ? std::optional<ArgbColor>(0xFFF3F3F3) : std::nullopt;
            }
        }
    }
    // The code is stored first because resize works on the item it is given. The controls have
    // been switched by now, so an error from resize is returned with the new layout already in
    // place.
    state->item.sizeGridId = code;
    if (std::string e = ItemLDAO::resize(state->item); !e.empty()) return e;
    return kUpdate;
}

// Shows the edit-colours button when a grid is chosen. The integer 0, an empty string and "0" mean
// none, as does a missing control; a negative id counts as chosen.
std::string UiGenItemForm::validateColorGridId(const GenControls& controls) {
    if (!Use::get("COLOR")) return {};
    GenControlPtr c = FieldDictionary::getControl(controls, "colorGridId");
    // The drop-down holds the grid's local id: any id names a grid.
    bool chosen = false;
    if (c) {
        if (c->value.is<std::int64_t>()) chosen = c->value.get<std::int64_t>() != 0;
        else if (c->value.is<std::string>()) chosen = !c->value.get<std::string>().empty() && c->value.get<std::string>() != "0";
    }
    Field::setVisible(controls, "editColors", chosen);
    return kUpdate;
}

// First refreshes the purchase currency and cost price, then, for a new item whose supplier has
// changed, fills the form from the last item added for that supplier. The values go into the
// controls, not straight into the stored item, so the user can still change them before saving.
std::string UiGenItemForm::validateSupplierThirdPartyId(const GenControls& controls, const ItemFormStatePtr& state) {
    if (std::string e = setCurrencyPurchasePrice(controls, state); e != kUpdate && !e.empty()) return e;
    const bool changed = FieldDictionary::isValueChanged(controls, "supplierThirdPartyId");
    FieldDictionary& f = state->fields;
    std::optional<FieldValue> read = f.getValueControl(controls, "supplierThirdPartyId");
    const std::string code =
        read && std::holds_alternative<std::string>(*read) ? std::get<std::string>(*read) : std::string();
    // A saved item keeps its own values. Since the id control receives the id at the first save,
    // changing the supplier after that no longer copies anything.
    if (!changed || Field::integerGet(controls, "id") != 0 || code.empty()) return kUpdate;
    Result<std::optional<Item>> last = ItemLDAO::getLastItemAddedFromSupplier(code);
    if (!last.ok()) return last.error();
    // No earlier item: the purchase label and cost price changed above still need drawing.
    if (!last.value()) return kUpdate;
    // Refers into last, which therefore has to stay alive until the copying is done.
    const Item& from = *last.value();

    std::string error;
    // Skips a field that the dictionary does not know or cannot read, and one without a control in
    // this form, so the calls below need not repeat the form's conditions. The first error is
    // kept, and the remaining fields are still copied.
    auto copy = [&](const std::string& name, std::optional<int64_t> index = std::nullopt,
                    const std::string& prefix = {}) {
        const DicField* field = state->dic.field(name);
        if (!field || !field->get) return;
        if (!FieldDictionary::getControl(controls, name, index, prefix)) return;
        std::string e = f.setValueControl(controls, name, field->get(from, index), index, prefix);
        if (!e.empty() && error.empty()) error = e;
    };
    if (Use::get("ART_FAMILY")) copy("familyCode");
    if (Use::get("ART_UNIT")) copy("unit");
    const int64_t levels = Count::get("ART_ANA");
    // Bounded by the option and by the source item: with 5 levels and 3 stored ids, the indexes 0
    // to 2 are copied and the other two controls keep their values.
    for (int64_t i = 0; i < levels && i < static_cast<int64_t>(from.analyticsIds.size()); ++i) copy("analyticsIds", i);
    if (Use::get("SIZE")) {
        copy("sizeGridId");
        // Run right after the grid is copied, so that the price family, size labels and item sizes
        // follow the new grid. Unlike an error from copy, this one ends the validation at once,
        // before the fields below are filled.
        if (std::string e = validateSizeGridId(controls, state, true); e != kUpdate && !e.empty()) return e;
    }
    if (Use::get("COLOR")) {
        copy("colorGridId");
        (void)validateColorGridId(controls);
    }
    if (Use::get("ART_BUYQTY")) copy("purchaseQty", std::nullopt, "-");
    if (Use::get("ART_BUYDELAY")) copy("purchaseDelayInDay", std::nullopt, "-");
    if (Use::get("BUYPRICEVATI")) copy("purchaseVatPc", std::nullopt, "-");
    if (Use::get("ART_DISCOUNT")) copy("purchaseDiscountPc", std::nullopt, "-");
    if (Use::get("ART_EXPENSES")) {
        copy("expenses", std::nullopt, "-");
        copy("expensesMethod", std::nullopt, "-");
    }
    if (Use::get("ART_COEF")) {
        // This coefficient can have a control in both price families, so both are filled; the
        // hidden one then holds the same value if the user changes the size grid.
        copy("salePriceCoef", std::nullopt, "-");
        copy("salePriceCoef", std::nullopt, "+");
    }
    if (Use::get("ART_COEFFINAL")) {
        copy("finalPriceCoef", std::nullopt, "-");
        copy("finalPriceCoef", std::nullopt, "+");
    }
    if (Use::get("TARIF")) {
        const int64_t tariffs = Count::get("ART_TARIF");
        // Same double bound as the analytics levels; the tariff coefficients are copied to the
        // single-price family.
        for (int64_t i = 0; i < tariffs && i < static_cast<int64_t>(from.tariffCoefs.size()); ++i)
            copy("tariffCoefs", i, "-");
    }
    if (Use::get("STOCK")) copy("stockMethod");
    const std::pair<const char*, const char*> accounts[] = {
        {"ART_PURCHASE_NATIONAL", "purchase|National"},   {"ART_SALE_NATIONAL", "sale|National"},
        {"ART_PURCHASE_COMMUNITY", "purchase|Community"}, {"ART_SALE_COMMUNITY", "sale|Community"},
        {"ART_PURCHASE_INTERNATIONAL", "purchase|International"},
        {"ART_SALE_INTERNATIONAL", "sale|International"}};
    for (const auto& [option, pair] : accounts) {
        if (!Use::get(option)) continue;
        // "sale|Community" splits into "sale" and "Community" and gives saleVatCodeCommunity and
        // saleAccountCommunity. When the form shows a booking category instead, these controls do
        // not exist and copy passes over them.
        const std::vector<std::string> parts = StringTools::split(pair, "|");
        copy(parts[0] + "VatCode" + parts[1]);
        copy(parts[0] + "Account" + parts[1]);
    }
    if (Use::get("INTRASTAT")) {
        copy("intrastatCode");
        copy("intrastatOriginCountryCode");
        copy("intrastatWeightKg");
    }
    if (Use::get("TAX")) {
        // The options of the single taxes are not tested here: a tax that is switched off has no
        // control, and copy skips it.
        for (const char* name : {"taxFostPlusCode", "taxRecupelCode", "taxReprobelCode", "taxAuvibelCode",
                                 "taxAuvibelDuration", "taxBebatCode", "taxBebatQty", "taxBebatWeight"})
            copy(name);
    }
    // Reported last, so one field that could not be set does not keep the others from being
    // filled.
    if (!error.empty()) return error;
    return kUpdate;
}

}  // namespace neska
