// The item preview: its buttons, the general lines, the tab bar, the history and the barcode,
// composition and accounting tabs.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/item_component.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_client/item_order.h"
#include "model/services/maps.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/gen_item/ui_gen_item_barcode.h"
#include "screens/ui_gen/gen_item/item_settings.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_component_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"

namespace neska {

// Builds the item preview as one flat list of controls, from reads of the local store. getControls
// is the entry: it loads the item, appends the general lines through the add methods, then fills
// the part below the tab bar for the selected tab. The selected tab and the picture switch are
// static, so a tap stores the new value and asks for a refresh, and the next getControls run reads
// it. addTabs has to run before the tab is looked up, because it replaces a selection the options
// do not offer. Reads that fail append their error text and the rest of the preview is still
// built, except when the item itself cannot be loaded. The history is the part built in a
// background job; the other sections here are built directly in getControls.
ItemPreviewPage UiGenItemPreview::itemPreviewPage = ItemPreviewPage::none;
// Starts off, so the picture area stays out until the image icon on the code line is tapped.
bool UiGenItemPreview::showItemPicture = false;

namespace {

// Blue marks the selected tab, the picture switch when on and the ordinary line icons; grey marks
// what is off or not selected; red is used for the supplier icon.
constexpr ArgbColor kFrameBlue = 0xFF1967D2;
constexpr ArgbColor kFrameGrey = 0xFF9E9E9E;
constexpr ArgbColor kFrameRed = 0xFFD32F2F;

TextStyle framePlain() { return TextStyle{.color = 0xFF000000, .fontSize = 13}; }
TextStyle frameBold() { return TextStyle{.color = 0xFF000000, .fontSize = 13, .fontWeight = 700}; }

// Such folders get a reduced preview: addCode leaves the picture switch out, and getControls shows
// accounting and history one below the other instead of tabs.
bool frameLocalOrDbf() { return SessionService::isDbLocalOnly() || SessionService::isDbDbf(); }

// Takes the second list by value and moves its controls out, so a list returned by another builder
// can be passed straight in.
void frameAppend(GenControls& list, GenControls more) {
    for (GenControlPtr& c : more) list.push_back(std::move(c));
}

// Returns void, which lets the add methods write "return frameError(...)" to show the error and
// stop in one statement.
void frameError(GenControls& list, const std::string& error) { frameAppend(list, UiTools::genFormError(error)); }

GenControlPtr frameIcon(const std::string& name, ArgbColor color, std::string fieldName = {}) {
    GenControlPtr icon = GenControl::iconControl(GenIcon{name, color}, std::move(fieldName));
    icon->isSmall = true;
    return icon;
}

// Sets the value and has the page build the preview again.
template <class T>
GenValidate frameSetAndRefresh(T* target, T value) {
    // The lambda runs on a later tap, so it keeps the pointer and a copy of the value. The target
    // must therefore outlive the page's controls; both callers pass a static field.
    return [target, value](GenControls, PageRef) {
        *target = value;
        return ready(std::string("{CMD:REFRESH}"));
    };
}

}  // namespace

GenControls UiGenItemPreview::iconText(const std::string& icon, const std::string& text,
                                       std::optional<ArgbColor> color, std::optional<TextStyle> textStyle) {
    GenControls list;
    // The row marks before and after keep the icon and its text on a line of their own, whatever
    // the caller appended before or appends next.
    list.push_back(GenControl::row());
    list.push_back(frameIcon(icon, color.value_or(kFrameBlue)));
    list.push_back(GenControl::horizontalSpace());
    GenControlPtr label = GenControl::text(text, {.textStyle = textStyle.value_or(framePlain())});
    label->isSmall = true;
    list.push_back(std::move(label));
    list.push_back(GenControl::row());
    return list;
}

void UiGenItemPreview::addCode(GenControls& list, const Item& item) {
    list.push_back(GenControl::row());
    list.push_back(frameIcon("vpn_key", kFrameBlue));
    list.push_back(GenControl::horizontalSpace());
    GenControlPtr code = GenControl::text(item.itemId, {.fieldName = "itemId", .textStyle = framePlain()});
    code->isSmall = true;
    list.push_back(std::move(code));
    if (!frameLocalOrDbf()) {
        // The opposite value is worked out now, when the line is built, not at the tap. With the
        // switch off the icon is grey and its tap stores true; the refresh then rebuilds it blue
        // with a tap that stores false.
        GenControlPtr picture = GenControl::iconFunction(GenIcon{"image", showItemPicture ? kFrameBlue : kFrameGrey},
                                                         frameSetAndRefresh(&showItemPicture, !showItemPicture),
                                                         "itemIdIcon");
        picture->isSmall = true;
        list.push_back(std::move(picture));
    }
    list.push_back(GenControl::row());
}

void UiGenItemPreview::addNames(GenControls& list, const Item& item) {
    std::vector<std::string> entries;
    // Empty names are skipped but keep their number, so a label stays with its language. For the
    // names "Chair", "" and "Stuhl" the labels come from ART_LANG1 and ART_LANG3, giving two lines
    // of text. A language without a label shows the bare name.
    for (size_t i = 0; i < item.names.size(); ++i) {
        if (item.names[i].empty()) continue;
        const std::string label = ItemSettingsText::get("ART_LANG" + std::to_string(i + 1));
        entries.push_back(label.empty() ? item.names[i] : label + ": " + item.names[i]);
    }
    std::string text;
    for (const std::string& e : entries) text += (text.empty() ? "" : "\n") + e;
    // Added even when all names are empty; the line then has its icon and no text.
    frameAppend(list, iconText("language", text));
}

void UiGenItemPreview::addSupplier(GenControls& list, const Item& item) {
    if (item.supplierThirdPartyId.empty()) return;
    Result<std::optional<ThirdParty>> supplier = ThirdPartyLDAO::getByThirdPartyId(item.supplierThirdPartyId);
    if (!supplier.ok()) return frameError(list, supplier.error());
    // A supplier id with no matching third party is not an error: the line appears with an empty
    // name.
    frameAppend(list, iconText("factory", supplier.value() ? supplier.value()->name : std::string(), kFrameRed));
}

// Works in two steps: it finds the unit's code, if there is one, then joins name, description and
// decimals. The code can be absent because the UNIT table has no id or because the item's unit is
// not in it; both end in the same fallbacks. Failed reads are passed up for addUnit to show.
Result<std::string> UiGenItemPreview::unitText(const Item& item) {
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync("UNIT", false);
    if (!tableId.ok()) return ResultError(tableId.error());
    std::optional<LookupCode> code;
    // An id of 0 skips the code lookup and leaves the code unset.
    if (tableId.value() != 0) {
        Result<std::optional<LookupCode>> found = LookupCodeLDAO("UNIT", false).getByCode(item.unit);
        if (!found.ok()) return ResultError(found.error());
        code = std::move(found.value());
    }
    std::string name;
    std::string description;
    std::int64_t decimals = 0;
    if (code) {
        // The default unit is the one stored under the empty code.
        name = code->code.empty() ? TS::l("488^Default unit") : code->code;
        // The description is the second text value and the decimals are the first numeric value.
        // The size checks matter because a code may hold fewer values; the description then stays
        // empty and the decimals stay 0.
        if (code->valueAlphas.size() > 1) description = code->valueAlphas[1];
        if (!code->valueNumerics.empty()) decimals = static_cast<std::int64_t>(code->valueNumerics[0]);
    } else if (!item.unit.empty()) {
        // The unit is set on the item but has no code. For "PCE" with the untranslated texts the
        // result is "PCE (undefined unit - 0 decimal)".
        name = item.unit;
        description = TS::l("487^undefined unit");
    } else {
        name = TS::l("486^Default unit not defined");
    }
    const std::string word = decimals > 0 ? TS::l("489^decimals") : TS::l("485^decimal");
    // A description that only repeats the name is dropped together with its dash: code "KG"
    // described as "KG" with 3 decimals gives "KG (3 decimals)".
    std::string inner = description == name ? std::string() : description;
    inner += (inner.empty() ? "" : " - ") + std::to_string(decimals) + " " + word;
    return name + " (" + inner + ")";
}

void UiGenItemPreview::addUnit(GenControls& list, const Item& item) {
    Result<std::string> text = unitText(item);
    if (!text.ok()) return frameError(list, text.error());
    frameAppend(list, iconText("straighten", text.value()));
}

// History needs no option, so the result holds at least that tab. The order of the pushes is the
// order of the bar, and the first one is also the fallback selection in addTabs.
std::vector<ItemPreviewPage> UiGenItemPreview::offeredTabs() {
    std::vector<ItemPreviewPage> tabs;
    if (Use::get("STOCK")) tabs.push_back(ItemPreviewPage::stock);
    if (Use::get("ORDER")) tabs.push_back(ItemPreviewPage::order);
    tabs.push_back(ItemPreviewPage::history);
    if (Use::get("BARCODE")) tabs.push_back(ItemPreviewPage::barcode);
    if (Use::get("ARTPART")) tabs.push_back(ItemPreviewPage::composition);
    // One tab serves three options, so any one of them is enough to offer it;
    // addAccountingTaxIntrastat then decides which parts to show.
    if (Use::get("ACCOUNT") || Use::get("TAX") || Use::get("INTRASTAT"))
        tabs.push_back(ItemPreviewPage::accountingTaxIntrastat);
    if (Use::get("ORDER")) tabs.push_back(ItemPreviewPage::itemOrder);
    return tabs;
}

GenIcon UiGenItemPreview::iconOfTab(ItemPreviewPage page, ArgbColor color) {
    switch (page) {
        case ItemPreviewPage::stock: return GenIcon{"warehouse", color};
        case ItemPreviewPage::order: return GenIcon{"shopping_cart", color};
        case ItemPreviewPage::history: return GenIcon{"history", color};
        case ItemPreviewPage::barcode: return GenIcon{"qr_code_scanner", color};
        case ItemPreviewPage::composition: return GenIcon{"build", color};
        case ItemPreviewPage::accountingTaxIntrastat: return GenIcon{"account_balance", color};
        case ItemPreviewPage::itemOrder: return GenIcon{"calculate", color};
        case ItemPreviewPage::none: break;
    }
    return GenIcon{"help", color};
}

// Settles the selection first and draws the bar second. getControls relies on the first part even
// when no bar is drawn.
void UiGenItemPreview::addTabs(GenControls& list) {
    const std::vector<ItemPreviewPage> tabs = offeredTabs();
    if (tabs.empty()) {
        itemPreviewPage = ItemPreviewPage::none;
        return;
    }
    // The kept tab may belong to an option that is now off, and at the first preview it is none.
    // With barcode selected, BARCODE off and STOCK on, the selection becomes stock.
    if (std::find(tabs.begin(), tabs.end(), itemPreviewPage) == tabs.end()) itemPreviewPage = tabs.front();
    // With a single tab there is nothing to choose, so the bar is left out; the selection was
    // already set above, so its content still appears.
    if (tabs.size() == 1) return;
    Field::addSeparator(list, "");
    Field::beginRow(list);
    for (size_t i = 0; i < tabs.size(); ++i) {
        // An empty text stands between neighbouring icons, not before the first.
        if (i > 0) list.push_back(GenControl::text(""));
        const ArgbColor color = tabs[i] == itemPreviewPage ? kFrameBlue : kFrameGrey;
        GenControlPtr icon = GenControl::iconFunction(iconOfTab(tabs[i], color),
                                                      frameSetAndRefresh(&itemPreviewPage, tabs[i]));
        icon->isSmall = true;
        icon->textAlign = GenTextAlign::end;
        list.push_back(std::move(icon));
    }
    Field::finishRow(list);
}

void UiGenItemPreview::addBarcode(GenControls& list, const Item& item) {
    Result<std::vector<std::vector<std::string>>> rows = BarcodeLDAO::getItemBarcodes(item);
    if (!rows.ok()) return frameError(list, rows.error());
    if (!rows->empty()) {
        UiTools::SheetArgs args;
        // The first row returned by the read is treated as the title line.
        args.countTitle = 1;
        frameAppend(list, UiTools::arrayToNeskaSheet(rows.value(), args));
    }
    if (SessionService::isPos()) return;
    // The button's lambda runs after this call has ended, when the item reference may no longer be
    // valid, so it captures a copy of the id only.
    const std::int64_t id = item.id;
    list.push_back(GenControl::buttonFunction(
        TS::l("505^Edit barcodes"), [id](GenControls, PageRef context) { return UiGenItemBarcode::openForItem(context, id); }));
}

// Compound types 0 and 1 leave the whole section out, heading included. For other types the
// heading comes first, so it stays visible when the component read fails or finds nothing.
void UiGenItemPreview::addComposition(GenControls& list, const Item& item) {
    if (item.compoundType == 0 || item.compoundType == 1) return;
    std::string label;
    // The map is keyed by text, so the number is compared in its text form. A type that is not in
    // the map keeps an empty label and falls back to the general word below.
    for (const auto& [code, text] : Maps::compoundTypes())
        if (code == std::to_string(item.compoundType)) label = text;
    if (label.empty()) label = TS::l("506^Composition");
    frameAppend(list, iconText("build", label, kFrameBlue, frameBold()));

    Result<std::vector<ItemComponent>> components = ItemComponentLDAO::getListFilter({{"itemId", item.itemId}});
    if (!components.ok()) return frameError(list, components.error());
    if (components->empty()) return;
    // The two colour columns need both a colour grid and a non-empty colour list on the item. The
    // same flag picks the title and the cells, so both have four columns or both have two.
    const bool colors = !item.colorGridId.empty() && item.colorList && !item.colorList->empty();
    Rows rows;
    if (colors) rows.push_back({TS::l("507^Item color"), TS::l("508^Component"), TS::l("283^Color"), TS::l("504^Qty")});
    else rows.push_back({TS::l("508^Component"), TS::l("504^Qty")});
    std::string previous = components->front().itemColorId;
    for (const ItemComponent& c : components.value()) {
        // An empty row, as wide as the title, separates neighbouring components of different item
        // colours. Colours A, A, B give one gap, before B. Starting from the first component's
        // colour avoids a gap right under the title.
        if (c.itemColorId != previous) rows.push_back(Row(rows.front().size()));
        previous = c.itemColorId;
        if (colors) rows.push_back({c.itemColorId, c.componentItemId, c.componentColorId, NumericTools::formatFixed(c.qty, 2)});
        else rows.push_back({c.componentItemId, NumericTools::formatFixed(c.qty, 2)});
    }
    UiTools::SheetArgs args;
    args.countTitle = 1;
    args.isLeftAligned = std::vector<bool>(rows.front().size(), true);
    // The quantity is the last column in both layouts, so clearing the last flag keeps it out of
    // the left alignment.
    args.isLeftAligned.back() = false;
    frameAppend(list, UiTools::arrayToNeskaSheet(rows, args));
}

// An empty result means that no table is wanted: accounting is off, or none of the six line
// options is on. Otherwise the title row comes first, and it is there even if all the lines below
// are skipped.
UiGenItemPreview::Rows UiGenItemPreview::getAccounting(const Item& item) {
    Rows rows;
    if (!Use::get("ACCOUNT")) return rows;
    // The VAT code and account are references into the item, not copies, so the lines are valid
    // only while the item is, which holds for this call.
    struct Line {
        const char* option;
        const char* label;
        const std::string& vat;
        const std::string& account;
    };
    const Line lines[] = {
        {"ART_PURCHASE_NATIONAL", "514^Purchase National", item.purchaseVatCodeNational, item.purchaseAccountNational},
        {"ART_PURCHASE_COMMUNITY", "515^Purchase Community", item.purchaseVatCodeCommunity,
         item.purchaseAccountCommunity},
        {"ART_PURCHASE_INTERNATIONAL", "516^Purchase International", item.purchaseVatCodeInternational,
         item.purchaseAccountInternational},
        {"ART_SALE_NATIONAL", "517^Sale National", item.saleVatCodeNational, item.saleAccountNational},
        {"ART_SALE_COMMUNITY", "518^Sale Community", item.saleVatCodeCommunity, item.saleAccountCommunity},
        {"ART_SALE_INTERNATIONAL", "519^Sale International", item.saleVatCodeInternational,
         item.saleAccountInternational},
    };
    bool any = false;
    for (const Line& l : lines) any = any || Use::get(l.option);
    if (!any) return rows;
    rows.push_back({TS::l("512^Booking"), TS::l("280^VAT"), TS::l("513^Account")});
    // A line needs its option and at least one filled value. With ART_SALE_NATIONAL on, a VAT code
    // and no account, the line is shown with an empty account cell.
    for (const Line& l : lines)
        if (Use::get(l.option) && !(l.vat.empty() && l.account.empty())) rows.push_back({TS::l(l.label), l.vat, l.account});
    return rows;
}

void UiGenItemPreview::addAccountingTaxIntrastat(GenControls& list, const Item& item) {
    // The booking category replaces the table of VAT codes and accounts. When that option is on
    // and the item has no category, neither appears. The Intrastat line below does not depend on
    // this choice.
    if (!Use::get("ACCOUNT_CATEGORY")) {
        const Rows rows = getAccounting(item);
        if (!rows.empty()) {
            UiTools::SheetArgs args;
            args.countTitle = 1;
            frameAppend(list, UiTools::arrayToNeskaSheet(rows, args));
        }
    } else if (!item.bookingCategory.empty()) {
        frameAppend(list, iconText("account_balance", TS::l("509^Booking category") + item.bookingCategory));
    }
    if (Use::get("INTRASTAT") && !item.intrastatCode.empty())
        frameAppend(list, iconText("import_export", TS::lArgs("511^Intrastat: {0}", {DynValue(item.intrastatCode)})));
}

// Three outcomes for the caller: an error text with a null sheet, both empty when there are no
// rows, or a filled sheet. It builds no controls, which leaves that to history after the job.
UiGenItemPreview::HistorySheet UiGenItemPreview::historySheet(const Item& item) {
    Result<std::optional<std::vector<std::string>>> sizeRead = ItemLDAO::getSizes(item);
    if (!sizeRead.ok()) return {sizeRead.error(), nullptr};
    std::vector<std::string> sizes;
    if (sizeRead.value())
        for (const std::string& name : *sizeRead.value()) {
            // Stops at the first empty name instead of skipping it, so column j still matches
            // quantity j of each row.
            if (name.empty()) break;
            sizes.push_back(name);
        }
    const bool color = ItemLDAO::isColor(item);
    // The warehouse column needs stock keeping and is dropped for items with stock method 2. This
    // flag and the colour flag drive the cells and the titles alike; changing one side alone would
    // shift the columns.
    const bool warehouse = Use::get("STOCK") && item.stockMethod != 2;
    // Each row read goes straight into its cells: a long history never becomes records.
    std::vector<SheetRow> cellRows;
    Result<int64_t> read = DocRowLDAO::scanItemHistorySync(
        item.itemId, [&] { cellRows.clear(); },
        [&](const DocRowSDAO::HistoryRow& row) {
            SheetRow cells;
            // Six fixed cells with the colour (colour, date, journal, number, size, quantity),
            // five without, then one for the warehouse and one per size.
            cells.reserve((color ? 6 : 5) + (warehouse ? 1 : 0) + sizes.size());
            if (color) cells.push_back(row.colorId);
            cells.push_back(row.date ? row.date->format("dd/MM/yy") : std::string());
            cells.push_back(row.journalId);
            cells.push_back(std::to_string(row.number));
            cells.push_back(row.size);
            cells.push_back(NumericTools::removeZeroDecimals(row.qty));
            if (warehouse) cells.push_back(row.warehouseCode);
            // A row with fewer quantities than size columns leaves the others empty, as for 0.
            for (size_t j = 0; j < sizes.size(); ++j) {
                // For three sizes and the quantities 2 and 0, the cells are "2", "" and "": the
                // second is zero and the third is past the end of the row's quantities.
                const double q = j < row.qtys.size() ? row.qtys[j] : 0.0;
                cells.push_back(q == 0 ? std::string() : NumericTools::formatFixed(q, 0));
            }
            cellRows.push_back(std::move(cells));
        });
    if (!read.ok()) return {read.error(), nullptr};
    if (cellRows.empty()) return {};
    std::vector<std::string> titles;
    if (color) titles.push_back(TS::l("283^Color"));
    for (const char* t : {"85^Date", "84^Journal", "278^Number", "470^Size", "504^Qty"}) titles.push_back(TS::l(t));
    if (warehouse) titles.push_back(TS::l("353^Warehouse"));
    for (const std::string& name : sizes) titles.push_back(name);
    // Counted before the titles are moved into the create call, since the column types are built
    // after that move.
    const size_t columns = titles.size();
    Result<NeskaSheet> made =
        NeskaSheet::create({.titles = std::move(titles),
                            .types = std::vector<SheetColumnType>(columns, SheetColumnType::String),
                            .titleTextStyle = SheetTextStyle{.fontSize = 11}});
    if (!made.ok()) return {made.error(), nullptr};
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    // setData reports failure through a non-empty text, so an empty one means the rows were
    // accepted.
    if (std::string e = sheet->setData(std::move(cellRows)); !e.empty()) return {e, nullptr};
    sheet->computeColumnsPixelWidths();
    return {"", std::move(sheet)};
}

// The item is taken by value because the coroutine is suspended while the job runs, and the job
// captures its own copy, so neither depends on the caller's object. No rows gives an empty list
// and no message.
Task<GenControls> UiGenItemPreview::history(Item item, PageRef context) {
    // Every row of the item, however many: off the window thread.
    const HistorySheet built = co_await context.background<HistorySheet>([item] { return historySheet(item); });
    GenControls list;
    if (!built.error.empty()) frameError(list, built.error);
    else if (built.sheet) list.push_back(GenControl::neskaSheetViewer(built.sheet, ""));
    co_return list;
}

// Builds one typed sheet in two passes: a row per size and order record where something is not
// zero, then the totals. The first error shown ends the method before the sheet is added, so a
// partly filled table does not appear.
void UiGenItemPreview::addItemOrder(GenControls& list, const Item& item, const std::string& colorId) {
    Result<std::vector<ItemOrder>> rows = ItemOrderLDAO::getListByItemSync(item.id, colorId);
    if (!rows.ok()) return frameError(list, rows.error());
    if (rows->empty()) return;
    const bool color = ItemLDAO::isColor(item);
    Result<std::optional<std::vector<std::string>>> sizeRead = ItemLDAO::getSizesSync(item);
    if (!sizeRead.ok()) return frameError(list, sizeRead.error());
    // Tells whether the item has a size list at all, not whether it has names in it; the size
    // column exists in both cases.
    const bool sized = sizeRead.value().has_value();
    std::vector<std::string> titles;
    std::vector<SheetColumnType> types;
    auto column = [&](const char* title, SheetColumnType type) {
        titles.push_back(TS::l(title));
        types.push_back(type);
    };
    if (color) column("283^Color", SheetColumnType::String);
    if (sized) column("470^Size", SheetColumnType::String);
    column("353^Warehouse", SheetColumnType::String);
    // These eight titles must stay in the order of the eight values given to the add lambda, both
    // per size and for the totals.
    for (const char* t : {"2948^Min", "2949^Max", "2950^-BO", "2951^+BO", "2952^Avail.", "2953^Unavail.", "496^Future",
                          "2954^To order"})
        column(t, SheetColumnType::Double);
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = std::move(titles), .types = std::move(types), .titleTextStyle = SheetTextStyle{.fontSize = 11}});
    if (!made.ok()) return frameError(list, made.error());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    // Optional cells follow the same flags as the columns. Without a size column the size argument
    // is dropped, so the word TOTAL does not appear for items without sizes.
    auto add = [&](const ItemOrder& o, const std::string& size, const std::vector<double>& values) -> bool {
        SheetRow cells;
        if (color) cells.push_back(o.colorId);
        if (sized) cells.push_back(size);
        cells.push_back(o.warehouseCode);
        for (double v : values) cells.push_back(v);
        if (std::string e = sheet->addData(std::move(cells)); !e.empty()) {
            frameError(list, e);
            return false;
        }
        return true;
    };
    int positions = 0;
    if (sized) {
        const std::vector<std::string>& sizes = *sizeRead.value();
        for (size_t j = 0; j < sizes.size() && !sizes[j].empty(); ++j) {
            bool any = false;
            for (const ItemOrder& o : rows.value()) {
                // Reads position j of a per-size list, with 0 when that list is shorter than the
                // size names.
                auto at = [j](const std::vector<double>& v) { return j < v.size() ? v[j] : 0.0; };
                const std::vector<double> values{at(o.stockMins),          at(o.stockMaxs),
                                                 at(o.customerBOqtys),     at(o.supplierBOqtys),
                                                 at(o.stockAvailableQtys), at(o.stockNotAvailableQtys),
                                                 at(o.stockFutureQtys),    at(o.toOrderQtys)};
                // A size with nothing to tell in this record gets no row, but one non-zero value
                // out of the eight is enough to show all eight.
                if (std::all_of(values.begin(), values.end(), [](double v) { return v == 0; })) continue;
                if (!add(o, sizes[j], values)) return;
                any = true;
            }
            // Counts sizes, not rows. If only M has values, in two warehouses, there are two rows
            // and the count is 1, so the totals would repeat them and are left out. With S and M
            // the count is 2 and one total row per record follows.
            if (any) ++positions;
        }
    }
    // One size with rows already says it all; none (empty per-size lists) still shows the totals.
    if (!sized || positions != 1)
        for (const ItemOrder& o : rows.value())
            if (!add(o, TS::l("1148^TOTAL"),
                     {o.stockMin, o.stockMax, o.customerBOqty, o.supplierBOqty, o.stockAvailableQty,
                      o.stockNotAvailableQty, o.stockFutureQty, o.toOrderQty}))
                return;
    if (sheet->data().empty()) return;
    sheet->computeColumnsPixelWidths();
    list.push_back(GenControl::neskaSheetViewer(sheet, ""));
}

// The order of the calls is the order on screen. The item is a local of the coroutine and so
// survives the waits for the history.
Task<GenControls> UiGenItemPreview::getControls(std::int64_t objectId, bool isSelect, PageRef context,
                                                std::string* lastError) {
    Perf stopwatch;
    // Cleared first so that the text of an earlier failed preview does not remain after a good
    // one. It is filled again only when the item cannot be read or does not exist; errors in
    // single sections do not reach it.
    lastError->clear();
    Result<std::optional<Item>> found = ItemLDAO::get(objectId);
    if (!found.ok()) {
        *lastError = found.error();
        co_return GenControls{GenControl::text(*lastError)};
    }
    if (!found.value()) {
        *lastError = "ERROR genListPreview: the item id " + std::to_string(objectId) + " does not exist";
        co_return GenControls{GenControl::text(*lastError)};
    }
    const Item item = std::move(*found.value());
    GenControls list;
    // A deleted item offers a single button in place of select, edit and delete. It is the delete
    // button with another label, and the extra argument tells the request apart from an ordinary
    // delete.
    if (item.deleted) {
        GenControlPtr undelete = GenControl::buttonDelete();
        undelete->label = TS::l("75^Undelete");
        undelete->getArgs = [](const GenControls&) {
            return std::optional<GenArgs>(GenArgs{{UiGenItem::kArgUndelete, DynValue(int64_t{1})}});
        };
        list.push_back(std::move(undelete));
    } else {
        Field::beginRow(list);
        if (isSelect) list.push_back(GenControl::buttonSelect());
        // At a point of sale the edit and delete buttons are left out; select remains if the
        // preview was opened for a selection.
        if (!SessionService::isPos()) {
            list.push_back(GenControl::buttonEdit());
            list.push_back(GenControl::buttonDelete());
        }
        Field::finishRow(list, {.label = "buttons"});
    }
    addCode(list, item);
    if (showItemPicture) addPicture(list, item);
    addNames(list, item);
    addSupplier(list, item);
    if (!item.familyCode.empty()) frameAppend(list, iconText("category", item.familyCode));
    Rows analytics;
    for (size_t i = 0; i < item.analyticsIds.size(); ++i) {
        // Empty ids are skipped without renumbering, and axis names are asked for by position from
        // 1: ids "", "A2" give one row, with the name of axis 2.
        if (item.analyticsIds[i].empty()) continue;
        Result<std::string> name = AnalyticsStructureLDAO::getName(std::to_string(i + 1));
        if (!name.ok()) {
            // The error goes straight into the list while the good rows wait for the table, so it
            // appears above the table and the other axes are still shown.
            frameError(list, name.error());
            continue;
        }
        analytics.push_back({name.value(), item.analyticsIds[i]});
    }
    if (!analytics.empty()) {
        UiTools::SheetArgs args;
        args.countTitle = 0;
        args.icon = "analytics";
        frameAppend(list, UiTools::arrayToNeskaSheet(analytics, args));
    }
    if (Use::get("SIZE") && !item.sizeGridId.empty()) frameAppend(list, iconText("format_size", item.sizeGridId));
    if (Use::get("COLOR") && !item.colorGridId.empty()) frameAppend(list, iconText("palette", item.colorGridId));
    addPrices(list, item, objectId);
    addUnit(list, item);
    // No tab bar here: accounting and history follow each other, and the method ends before the
    // stock overview and the timing line.
    if (frameLocalOrDbf()) {
        addAccountingTaxIntrastat(list, item);
        frameAppend(list, co_await history(item, context));
        co_return list;
    }
    // Stands above the tab bar, so it is shown whichever tab is selected.
    if (Use::get("ORDER")) addStockOverview(list, item);
    // Must come before the switch: it replaces a selection that is none or no longer offered, so
    // the switch gets a tab that is in the bar.
    addTabs(list);
    switch (itemPreviewPage) {
        case ItemPreviewPage::stock: addStockDetail(list, item); break;
        case ItemPreviewPage::order:
            addBackOrderView(list, item, "CO");
            addBackOrderView(list, item, "SO");
            break;
        case ItemPreviewPage::history: frameAppend(list, co_await history(item, context)); break;
        case ItemPreviewPage::barcode: addBarcode(list, item); break;
        case ItemPreviewPage::composition: addComposition(list, item); break;
        case ItemPreviewPage::accountingTaxIntrastat: addAccountingTaxIntrastat(list, item); break;
        case ItemPreviewPage::itemOrder: addItemOrder(list, item); break;
        case ItemPreviewPage::none: break;
    }
    // The time covers the whole build, including the wait for the background job when the history
    // tab is selected.
    list.push_back(Field::explanations(std::to_string(stopwatch.ms()) + " ms"));
    co_return list;
}

Task<GenControls> UiGenItem::genPreviewGetControls(GenRequest r) {
    // Hands over the address of the form's own lastError, so a failed load is recorded there as
    // well as shown.
    co_return co_await UiGenItemPreview::getControls(r.objectId, r.isSelect, r.context, &lastError);
}

}  // namespace neska
