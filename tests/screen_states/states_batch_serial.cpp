/*
 * Sets up a sold article with serial numbers and shows them in two ways: as the list belonging to
 * a document row, and as the form of a single number. Both builders store the same data first and
 * pass the resulting ids on in the page arguments. Storing stops at the first error with an
 * exception, so a window is not opened on half the data.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/tools/date_time.h"
#include "logic/services/use.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace batch_serial_states {

// Turns the error text of a save into an exception, with what in front to tell which step failed.
// An empty text means success.
void bsMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The ids the builders need: row is the parent of both pages, dated is the number that has a
// warranty date and that the form opens.
struct BsStored {
    std::int64_t row = 0;
    std::int64_t dated = 0;
};

// A red shirt sold on a document row, and its serial numbers: one sold with a warranty.
BsStored bsStore() {
    bsMust(Use::saveSync("COLOR", true), "the colour option");
    bsMust(Use::saveSync("LOTSER", true), "the batch option");
    Item shirt;
    shirt.itemId = "SHIRT-01";
    shirt.names = {"Polo shirt"};
    shirt.colorGridId = "CG";
    // One colour per line, starting with its code. RED is the code that the row and the numbers
    // below carry in colorId, so a change here has to be made there too.
    shirt.colorList = "RED-Red-255\r\nBLU-Blue-16711680";
    shirt.stockMethod = 4;
    shirt.sysUId = "uid-states-bs-item";
    bsMust(ItemLDAO::justSaveSync(shirt), "the item");
    DocRow row;
    row.docRowId = "BSROW1";
    row.itemId = shirt.itemId;
    row.colorId = "RED";
    row.name = "Polo shirt";
    row.qty = 1;
    row.sysUId = "uid-states-bs-row";
    bsMust(DocRowLDAO::justSaveSync(row), "the row");
    BsStored out;
    // Read after the save, because the new row's id is what ties the pages to it.
    out.row = row.id;
    int n = 0;
    for (const char* number : {"SN-24-0117", "SN-24-0118", "SN-24-0121", "SN-25-0003"}) {
        Result<BatchSerial> made = BatchSerialLDAO::create();
        if (!made.ok()) throw std::runtime_error("a number: " + made.error());
        BatchSerial b = made.value();
        b.itemId = shirt.itemId;
        b.colorId = "RED";
        b.batchSerialNumber = number;
        // The counter goes up here, once per round, and is tested again after the save. In the
        // second round n is 2, so SN-24-0118 gets the date and its id goes into dated.
        if (++n == 2) b.saleEndWarranty = DateTime::local(2027, 3, 31);
        bsMust(BatchSerialLDAO::justSaveSync(b), "a number");
        if (n == 2) out.dated = b.id;
    }
    return out;
}

std::function<std::unique_ptr<QWidget>()> bsOpenList() {
    return []() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        const BsStored stored = bsStore();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(560, 620);
        GenListArguments args;
        args.tableName = "BatchSerial";
        // These two arguments name the document row as the parent, so that the list is opened for
        // that row and not for the table as a whole.
        args.parentTableName = "DocRow";
        args.parentId = stored.row;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

std::function<std::unique_ptr<QWidget>()> bsOpenForm() {
    return []() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        const BsStored stored = bsStore();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(800, 520);
        GenFormArguments args;
        // The form opens an existing record, the second number. Its title is fixed text that
        // repeats the item and colour codes from bsStore, so it must be changed along with them.
        args.objectId = stored.dated;
        args.tableName = "BatchSerial";
        args.parentTableName = "DocRow";
        args.parentId = stored.row;
        args.title = "modify batch/serial number SHIRT-01/RED";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace batch_serial_states

std::vector<ScreenState> batchSerialStates() {
    using namespace batch_serial_states;
    // bsOpenList() and bsOpenForm() just return builders here; no data is stored until one is run.
    // The 4 matches the four numbers saved, and the form's check needs no count, so its function
    // is passed as it is.
    return {
        {"row_batch_numbers", "the serial numbers of a document row's red shirt, one with an end of warranty",
         bsOpenList(), [](QWidget& w) { return waitForShownCards(w, 4); }},
        {"row_batch_number_form", "the form of that number: the item and colour read-only, the number and its date",
         bsOpenForm(), waitForShownForm},
    };
}

}  // namespace neska
