/*
 * Stores a shirt with its size grid, colours and four barcodes, then opens the barcode form for
 * that item. storeShirt writes the records in the order in which they refer to each other and
 * returns the item's id, which openBarcodeForm gives to the page. A failed store throws before a
 * window is made.
 */
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

namespace neska {
namespace item_barcode_states {

// Has external linkage like the function of the same name for the grids, so the named namespace is
// what keeps the two from clashing when linked.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// A shirt in two colours and two sizes; one of its barcodes was stored at the wrong size index.
std::int64_t storeShirt() {
    // The options and the size count are set before any record that has sizes or colours is
    // stored.
    must(Use::save("SIZE", true), "the size option");
    must(Use::save("COLOR", true), "the colour option");
    must(Count::saveSync("SIZE", 8), "the size count");
    Result<SizeGrid> grid = SizeGridLDAO::create();
    if (!grid.ok()) throw std::runtime_error("a size grid: " + grid.error());
    grid->sizeGridId = "SM";
    grid->names = {"Small and medium"};
    // Eight entries match the size count of 8. Counted from 1, S is at place 1 and M at place 2,
    // which the barcodes' indexes refer to.
    grid->sizes = {"S", "M", "", "", "", "", "", ""};
    must(SizeGridLDAO::justSaveSync(grid.value()), "the size grid");
    Result<Item> item = ItemLDAO::create();
    if (!item.ok()) throw std::runtime_error("an item: " + item.error());
    item->itemId = "SHIRT";
    item->names = {"Shirt"};
    item->sizeGridId = "SM";
    // One line per colour, parted by \r\n: a code, a name and a number joined by dashes. The codes
    // RED and BLUE return as colorId in the barcodes.
    item->colorList = std::string("RED-Red-16711680\r\nBLUE-Blue-255");
    must(ItemLDAO::justSaveSync(item.value()), "the item");
    struct Code {
        const char* text;
        const char* color;
        const char* size;
        std::int64_t index;
    };
    // The last entry is the wrong one: BLUE in M has index 4, while the grid has M at place 2, as
    // the RED one says. Correcting it would remove what the state shows.
    for (const Code& c : {Code{"5410000000017", "RED", "S", 1}, Code{"5410000000024", "RED", "M", 2},
                          Code{"5410000000031", "BLUE", "S", 1}, Code{"5410000000048", "BLUE", "M", 4}}) {
        Result<Barcode> b = BarcodeLDAO::create();
        if (!b.ok()) throw std::runtime_error("a barcode: " + b.error());
        b->barcode = c.text;
        b->itemId = "SHIRT";
        b->colorId = c.color;
        b->size = c.size;
        b->indexOfSize = c.index;
        b->qty = 1;
        must(BarcodeLDAO::justSaveSync(b.value()), "a barcode");
    }
    return item->id;
}

std::unique_ptr<QWidget> openBarcodeForm() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    const std::int64_t id = storeShirt();
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 980);
    GenFormArguments args;
    // The item is both the object and the parent of the page, so one id fills both fields, and
    // parentTableName says which table it belongs to.
    args.objectId = id;
    args.parentId = id;
    args.parentTableName = "Item";
    args.tableName = "ItemBarcode";
    args.title = "Barcodes for SHIRT";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

}  // namespace item_barcode_states

std::vector<ScreenState> itemBarcodeStates() {
    using namespace item_barcode_states;
    // The wait covers the form alone; it does not check that the four barcodes are listed.
    return {
        {"item_barcodes_form", "the barcodes of a shirt in two colours and two sizes, one stored at the wrong size "
                               "index, with a field for a new barcode under each size",
         &openBarcodeForm, [](QWidget& w) { return waitForShownForm(w); }},
    };
}

}  // namespace neska
