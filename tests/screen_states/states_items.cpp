/*
 * Prepares pictures of the item list, with and without card settings, and of the item editor in
 * three forms. The openers share one set of six items and two suppliers, and then add the
 * settings, options and counts their variant needs before the window is built. The wait functions
 * return an empty text when the screen is ready and a reason when it is not, whereas the openers
 * throw. Settings, options and folder access are shared state, so the order of the steps inside an
 * opener matters.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace items_states {

// Lets an empty error text pass and throws any other, with the failed step named in front.
void itMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The cache is emptied after the write, so that a value cached earlier is not used in place of the
// new one.
void itSetting(const std::string& key, const std::string& value) {
    itMust(FolderHooks::saveSettingIsolate(key, DynValue(value)), key.c_str());
    CacheService::clear();
}

// The keys to switch off are written last, so a key given in both lists ends up off.
void itOptions(const std::vector<const char*>& on, const std::vector<const char*>& off) {
    for (const char* key : on) itMust(Use::save(key, true), key);
    for (const char* key : off) itMust(Use::save(key, false), key);
}

// One list item in short form. The defaults stand for an item without supplier that neither waits
// for synchronizing nor has a sync error.
struct ItemShown {
    const char* code;
    const char* name;
    double sale;
    const char* supplier = "";
    bool waiting = false;
    const char* syncError = "";
};

// The other prices follow from the sale price: the final price is 1.21 times it and the purchase
// price half of it. HAMMER at 18.00 thus gets 21.78 and 9.00, and NUT-M8 at 0 gets 0 for all
// three.
Item itStore(const ItemShown& s) {
    Result<Item> made = ItemLDAO::create();
    if (!made.ok()) throw std::runtime_error(made.error());
    Item item = made.value();
    item.itemId = s.code;
    item.names = {s.name};
    item.salePrice = s.sale;
    item.finalPrice = s.sale * 1.21;
    item.purchasePrice = s.sale / 2;
    item.supplierThirdPartyId = s.supplier;
    item.isToSynchronize = s.waiting;
    item.synchronizeError = s.syncError;
    itMust(ItemLDAO::justSaveSync(item), "an item");
    return item;
}

// The id also serves as the supplier's code and as the end of its sysUId, so two suppliers with
// different ids get different unique ids.
void itSupplier(const char* id, const char* name) {
    ThirdParty t;
    t.thirdPartyId = id;
    t.thirdPartyCode = id;
    t.name = name;
    t.isSupplier = true;
    t.sysUId = std::string("uid-states-sup-") + id;
    itMust(ThirdPartyLDAO::justSaveSync(t), "a supplier");
}

void itStoreItems() {
    itOptions({"ART_SALE_PRICE"}, {"ART_FINAL_PRICE"});
    // The suppliers use the ids that the items below name, which lets a card show the supplier's
    // name.
    itSupplier("TOOLS", "Acme Tools");
    itSupplier("BOLTS", "Bolt & Nut Ltd");
    itStore({"CHISEL20", "Wood chisel 20 mm", 14.90, "TOOLS"});
    // This item waits and carries an error, while HAMMER only waits. They are the two items that
    // give the list its two different sync icons.
    itStore({"CLAMP300", "Bar clamp 300 mm", 22.50, "TOOLS", true, "The server refused the item: unknown unit"});
    itStore({"HAMMER", "Claw hammer", 18.00, "TOOLS", true});
    itStore({"NUT-M8", "Hex nut M8", 0, "BOLTS"});
    // The one item without a supplier, so the card settings are also shown with no supplier to
    // name.
    itStore({"SAW550", "Hand saw 550 mm", 27.95, ""});
    itStore({"SCREW4X40", "Wood screw 4 x 40", 0.12, "BOLTS"});
}

// The folder kind the item editor's variants follow; the database stays the same.
void itFolderKind(const char* dbType) {
    // Works on a copy of the session's access and sets it back, so it needs an open folder and
    // throws without one.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder access");
    access->dbType = dbType;
    SessionService::setCloudDbAccess(*access);
    // Nothing is exported while the pictures are made.
    itMust(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(int64_t{1})), "no export");
}

std::function<std::unique_ptr<QWidget>()> itOpenList(bool cardSettings) {
    return [cardSettings]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        itStoreItems();
        // Both settings are written in either case, as empty text when no card settings are
        // wanted, so earlier templates in the folder cannot linger. The two escaped bytes are the
        // UTF-8 form of a middle dot.
        itSetting("CARD_ITEM_TITLE", cardSettings ? "{{I.itemId}} \xC2\xB7 {{S.name}}" : "");
        itSetting("CARD_ITEM_BODY", cardSettings ? "{{I.names#0}} (purchase {{I.purchasePrice}})" : "");
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(560, 760);
        GenListArguments args;
        args.tableName = GenListForms::item;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// The short form opens a new item in the folder's own kind. The other two open HAMMER in a
// logistics folder, with one price for the item or with a price per size.
enum class ItemEditor { shortForm, singlePrices, sizePrices };

std::function<std::unique_ptr<QWidget>()> itOpenEditor(ItemEditor kind) {
    return [kind]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        itStoreItems();
        // Two tariffs are counted, so two tariff names are stored below, and the item gets two
        // coefficients and two tariff prices. These numbers have to stay equal.
        itMust(Count::saveSync("ART_TARIF", 2), "the tariff count");
        itMust(Count::saveSync("SIZE", 10), "the size count");
        // The editor names the tariffs in the folder's first language.
        Result<DynValue> lang = FolderHooks::readSettingIsolate("COMPANY_LANG1", DynValue(std::string()));
        // If the language cannot be read or is no string, this stays empty and the three keys are
        // written without a language part.
        const std::string first = lang.ok() && lang->isString() ? lang->asString() : std::string();
        itSetting("TARIF_LIB_" + first, "Standard");
        itSetting("TARIF_LIB_" + first + "_1", "Reseller");
        itSetting("TARIF_LIB_" + first + "_2", "Wholesale");
        // This comes after itStoreItems, which also sets options; the lists here are the later
        // word on the keys they name.
        itOptions({"ART_MAIN_SUP", "ART_BUYARTID", "ART_FAMILY", "ART_UNIT", "ART_BUY_PRICE", "BUYPRICEVATI",
                   "ART_DISCOUNT", "ART_EXPENSES", "ART_COEF", "ART_MEMO", "SIZE", "COLOR", "STOCK", "ART_MINQTY",
                   "ART_MAXQTY", "TARIF"},
                  {"ART_FINAL_PRICE", "ACCOUNT", "INTRASTAT", "TAX", "FIDELITY", "BARCODE", "POS", "DISCOUNT",
                   "PRICE_QTY"});
        GenFormArguments args;
        args.tableName = GenListForms::item;
        args.hasTitleBar = true;
        if (kind == ItemEditor::shortForm) {
            // The id 0 opens the form for a new item, so no stored item is loaded.
            args.objectId = 0;
            args.title = "add";
        } else {
            itMust(CurrencyLDAO::init(), "the currencies");
            // The folder kind is switched after the items are stored and only for the full
            // editors; the short form keeps the folder as it was opened.
            itFolderKind("logistics");
            Result<SizeGrid> made = SizeGridLDAO::create();
            if (!made.ok()) throw std::runtime_error(made.error());
            SizeGrid grid = made.value();
            grid.sizeGridId = "EU10";
            grid.names = {"Ten sizes"};
            grid.isSalePricePerSize = true;
            // Ten entries, as many as the size count set above; the ninth has an empty name while
            // the tenth has one.
            grid.sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL", "4XL", "", "6XL"};
            itMust(SizeGridLDAO::justSaveSync(grid), "the size grid");
            // Relies on itStoreItems having saved HAMMER in this same opening.
            Item item = *ItemLDAO::getByItemId("HAMMER").value();
            item.purchaseVatPc = 21;
            item.purchaseDiscountPc = 10;
            item.salePriceCoef = 2.2;
            item.tariffCoefs = {1.8, 1.6};
            // These agree with the coefficients: the purchase price 9.00 times 1.8 is 16.20, and
            // times 1.6 is 14.40.
            item.tariffSalePrices = {16.20, 14.40};
            if (kind == ItemEditor::sizePrices) {
                item.sizeGridId = "EU10";
                // The grid id is set before the resize, and the resize comes before the loop,
                // because the loop fills only as many prices as the list holds by then. Indexes 0
                // to 3, XS to L, get 18.00 and those from 4, XL, get 20.00.
                itMust(ItemLDAO::resize(item), "the sizes");
                for (size_t i = 0; i < item.salePrices.size(); ++i) item.salePrices[i] = 18.0 + (i >= 4 ? 2.0 : 0.0);
            }
            itMust(ItemLDAO::justSaveSync(item), "the hammer");
            args.objectId = item.id;
            args.title = TS::l("44^modify") + " " + TS::l("529^item");
        }
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 980);
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Waits for the form; scrolled so that the control of that name is shown, when one is given.
std::function<std::string(QWidget&)> itWaitForForm(std::string scrollTo) {
    // The name is captured by value, since the function is called later. An empty name leaves the
    // form at its top.
    return [scrollTo](QWidget& window) -> std::string {
        auto* main = qobject_cast<MainPage*>(&window);
        auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
        if (!page) return "the window shows no form page";
        // Keeps the event loop running until the form has controls or the wait times out.
        if (!QTest::qWaitFor([&] { return !page->layoutWidget()->renderers().empty(); }))
            return "the form page shows no controls";
        if (!scrollTo.empty()) {
            ControlRenderer* target = page->layoutWidget()->renderer(scrollTo);
            if (!target) return "no control " + scrollTo;
            // Gives the layout a moment to settle, as the position read below is only right once
            // the controls have their final places.
            QTest::qWait(80);
            page->scrollArea()->ensureWidgetVisible(target, 0, 0);
            QScrollBar* bar = page->scrollArea()->verticalScrollBar();
            // The position is taken within the scrolled content, not the window, so it does not
            // depend on how far the form is scrolled. The control is then put 60 pixels below the
            // upper edge: a top of 400 scrolls to 340, and a top of 40 to 0.
            const int top = target->mapTo(page->scrollArea()->widget(), QPoint(0, 0)).y();
            bar->setValue(std::max(0, top - 60));
        }
        QTest::qWait(120);
        return "";
    };
}

}  // namespace items_states

// The list states wait for six cards, the number that itStoreItems saves. The names given to the
// editor waits are looked up as they stand, sign included.
std::vector<ScreenState> itemStates() {
    using namespace items_states;
    return {
        {"items-list", "the item list without card settings: code and name, a red and a blue sync icon, one item "
                       "priced 0",
         itOpenList(false), [](QWidget& w) { return waitForShownCards(w, 6); }},
        {"items-list-card-settings", "the same list with card settings naming the supplier and the purchase price",
         itOpenList(true), [](QWidget& w) { return waitForShownCards(w, 6); }},
        {"item-editor-short", "the short editor of a new item in a local-only folder", itOpenEditor(ItemEditor::shortForm),
         itWaitForForm("")},
        {"item-editor-full", "the full editor of an item with one price per item, its purchase and sale blocks",
         itOpenEditor(ItemEditor::singlePrices), itWaitForForm("-sepPurchase")},
        {"item-editor-size-prices", "the price block with sale prices per size on a 10-size grid",
         itOpenEditor(ItemEditor::sizePrices), itWaitForForm("+sepPrices")},
    };
}

}  // namespace neska
