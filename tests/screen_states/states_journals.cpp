/*
 * Prepares pictures of the journal list and of the sales invoice journal's form, in a cloud folder
 * and in a local-only one. Each opener goes through openAs, which opens the demo folder, stores
 * the journals while the folder counts as local-only and then switches to the kind asked for.
 * Records that exist already are looked up first, so journals and statuses are not stored twice
 * under the same code. The form states then differ in folder kind, window height and how far the
 * form is scrolled.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/status.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace journal_states {

// Throws when the error text is not empty, with the step that failed named in front.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void storeCode(const char* table, const char* code, const char* description) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, description};
    must(LookupCodeLDAO(table).save(c), "a lookup code");
}

// Returns a journal that already has this code as it stands; its type, order and name are then not
// changed by the arguments. Only when none is found is a new one created and saved.
Journal storeJournal(const char* code, const char* type, std::int64_t order, const char* name) {
    if (Result<std::optional<Journal>> same = JournalLDAO::getByJournalIdSync(code); same.ok() && same.value())
        return *same.value();
    Result<Journal> made = JournalLDAO::create();
    if (!made.ok()) throw std::runtime_error(made.error());
    Journal j = std::move(made).value();
    j.journalId = code;
    j.type = type;
    j.displayOrder = order;
    // The same name is given twice, once for each of the two journal languages that storeJournals
    // sets.
    j.names = {name, name};
    must(JournalLDAO::justSaveSync(j), "a journal");
    return j;
}

// The demo folder's journals beside a few of a cloud folder, and a sales invoice journal with its
// statuses, its credit-note journal and two described layouts. Its lookup codes stay empty: their
// drop-downs are shown by the lookup-code screen, which a picture of the journal screen does not
// depend on.
std::int64_t storeJournals() {
    must(FolderHooks::saveSettingIsolate("JNL_LANG1", DynValue(std::string("English"))), "a journal language");
    must(FolderHooks::saveSettingIsolate("JNL_LANG2", DynValue(std::string("Français"))), "a journal language");
    must(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})), "no export");
    must(Use::saveSync("STATUS", true), "the status option");
    // Three statuses for the journal type CI, which is the type of the sales journal below.
    for (const auto& [code, name] : {std::pair{"01", "Open"}, std::pair{"02", "Sent"}, std::pair{"03", "Paid"}}) {
        Status s;
        s.entity = "D";
        s.journalType = "CI";
        s.status = code;
        s.names = {name};
        s.sysUId = std::string("uid-states-status-") + code;
        // A status is saved only when the lookup worked and found none. A failed lookup skips it
        // without an error, unlike the other steps here, which throw.
        if (Result<std::optional<Status>> same = StatusLDAO::getByEntityJournalTypeStatusSync("D", "CI", code);
            same.ok() && !same.value())
            must(StatusLDAO::justSaveSync(s), "a status");
    }
    storeJournal("BL", "CD", 3, "Delivery notes");
    storeJournal("OF", "CP", 4, "Price offers");
    storeJournal("AC", "SI", 5, "Purchases");
    // The journal may come back as found in the folder, so the values the pictures need are set
    // afterwards and saved in a second step, whichever way it was obtained.
    Journal sales = storeJournal("VF", "CI", 1, "Sales invoices");
    sales.name = "Invoices";
    sales.isVatIncluded = true;
    // Must be the code of one of the statuses stored above; 01 is Open.
    sales.initialStatus = "01";
    sales.journalIdCreditNote = "CN";
    sales.number = 1042;
    // Comes before the layout descriptions are written, because indexes 0 and 1 must exist in that
    // list.
    JournalLDAO::resize(sales);
    sales.layoutDescriptions[0] = "Invoice";
    sales.layoutDescriptions[1] = "Delivery note";
    must(JournalLDAO::justSaveSync(sales), "the sales journal");
    // What was cached while storing is dropped, so later reads see the saved records.
    CacheService::clear();
    return sales.id;
}

// Leaves the session showing the demo folder as the given kind, with the journals in place. It
// throws when the folder cannot be opened or has no access data.
void openAs(const std::string& dbType) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    // The journals are stored as the folder's own kind keeps them, then the folder is shown as asked.
    access->dbType = "local-only";
    // Must come before storeJournals, which saves under the kind that is set at that moment.
    SessionService::setCloudDbAccess(access);
    const std::int64_t id = storeJournals();
    (void)id;
    // The same copy of the access is used again with only its kind changed, so the other access
    // data stay as they were.
    access->dbType = dbType;
    SessionService::setCloudDbAccess(access);
    // Emptied once more after the switch, so nothing read under the local-only kind is carried
    // over into the screen.
    CacheService::clear();
}

// The list state waits for five cards, while storeJournals adds at most four journals: BL, OF, AC
// and VF. At least one more has to come from the demo folder itself.
std::function<std::unique_ptr<QWidget>()> journalOpenList() {
    return []() -> std::unique_ptr<QWidget> {
        openAs("logistics");
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(620, 560);
        GenListArguments args;
        args.tableName = "Journal";
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// The kind arrives by reference but is captured as a copy, because the returned function runs
// after the caller's string may be gone.
std::function<std::unique_ptr<QWidget>()> journalOpenForm(const std::string& dbType, int height) {
    return [dbType, height]() -> std::unique_ptr<QWidget> {
        openAs(dbType);
        // The journal is looked up by its code, as openAs does not pass on the id.
        Result<std::optional<Journal>> sales = JournalLDAO::getByJournalIdSync("VF");
        if (!sales.ok() || !sales.value()) throw std::runtime_error("no sales journal");
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(900, height);
        GenFormArguments args;
        args.objectId = sales.value()->id;
        args.tableName = "Journal";
        args.title = "VF";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Waits for the form, scrolled (the form is taller than the screen) to show the control of that
// name near its top, or to its end for "end".
std::function<std::string(QWidget&)> journalWaitForForm(std::string scrollTo) {
    // The common form wait runs first and its error is passed on; only after it succeeds is there
    // a form page to scroll.
    return [scrollTo](QWidget& window) -> std::string {
        if (std::string e = waitForShownForm(window); !e.empty()) return e;
        GenFormPage* page = shownFormPage(window);
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        // The word end is taken as a position, so it cannot be used here as the name of a control.
        // An empty name leaves the form at its top.
        if (scrollTo == "end") {
            bar->setValue(bar->maximum());
        } else if (!scrollTo.empty()) {
            ControlRenderer* target = page->layoutWidget()->renderer(scrollTo);
            if (!target) return "no control " + scrollTo;
            const int top = target->mapTo(page->scrollArea()->widget(), QPoint(0, 0)).y();
            // Leaves 8 pixels above the control: a top of 620 scrolls to 612, and a top below 8 to
            // 0. The scroll bar limits the value at its other end.
            bar->setValue(std::max(0, top - 8));
        }
        // Gives the window time to repaint at its new position before the state counts as ready.
        QTest::qWait(120);
        return "";
    };
}

}  // namespace journal_states

// The three cloud form states open the same form at the same size and differ only in the scroll
// position, so together they show a form that is taller than the window. The local-only form gets
// by with a height of 760.
std::vector<ScreenState> journalStates() {
    using namespace journal_states;
    return {
        {"journal_list", "the journals of a cloud folder by display order: avatar by type, code and type, names, "
                         "VAT included, display order and warehouse",
         journalOpenList(), [](QWidget& w) { return waitForShownCards(w, 5); }},
        {"journal_form_cloud", "the sales invoice journal of a cloud folder, its first groups: identification, "
                               "options with the type's statuses, linked journals",
         journalOpenForm("logistics", 1000), journalWaitForForm("")},
        {"journal_form_cloud_middle", "the same form further down: the credit-note journal that an invoice type links, "
                                      "input, point of sale, payment and booking",
         journalOpenForm("logistics", 1000), journalWaitForForm("@journalIdCreditNote")},
        {"journal_form_cloud_end", "the same form scrolled to its end: point of sale, payment, booking, intrastat, "
                                   "stock and the layouts",
         journalOpenForm("logistics", 1000), journalWaitForForm("end")},
        {"journal_form_local", "the same journal in a local-only folder: identification and basic input only",
         journalOpenForm("local-only", 760), journalWaitForForm("")},
    };
}

}  // namespace neska
