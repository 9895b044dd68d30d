/*
 * Prepares the folder demo for two document screens: the list of documents to send to Peppol and
 * the form that imports documents from DBF files. Both openers go through openFolder, which must
 * come first because it opens the folder and sets its database type; they then store their
 * journals and documents and open the page last, so that it finds the data in place. The numbers
 * and dates are chosen together with the start date of each opener, and the waiting functions at
 * the end depend on how many documents were stored.
 */
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/dbf_fixture.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace doc_select_states {

// Turns a non-empty error text into an exception, so an opener stops at the first save that fails
// instead of showing a half-filled screen.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void openFolder(const std::string& dbType) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // This is a working copy of the session's access. The changed type takes effect only once it
    // is handed back by setCloudDbAccess, and without an open folder there is nothing to copy.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    access->dbType = dbType;
    SessionService::setCloudDbAccess(access);
    must(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})), "no export");
}

void storeJournal(const char* id, const char* name, const char* type) {
    Journal j;
    j.journalId = id;
    j.name = name;
    j.type = type;
    // Derived from the journal code, so two journals stored with different codes also get
    // different unique ids.
    j.sysUId = std::string("uid-select-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

void storeCustomer(const char* id, const char* name, const char* endpoint) {
    ThirdParty t;
    t.thirdPartyId = id;
    // Id and code are the same text, and storeInvoice fills both of its customer fields with that
    // text too, so an invoice matches its customer by either one.
    t.thirdPartyCode = id;
    t.name = name;
    t.peppolEndpointID = endpoint;
    t.sysUId = std::string("uid-select-tp-") + id;
    must(ThirdPartyLDAO::justSaveSync(t), "a customer");
}

// Stores one document dated in March 2026, where day is the day of that month. The journal and
// number together must be unique in the folder, because both ids are built from them: "VF" and 31
// give "SEL-VF31" and "uid-select-SEL-VF31".
Doc storeInvoice(const char* journal, const char* type, std::int64_t number, int day, const char* customer,
                 const char* name, double amount, bool selected) {
    Doc d;
    d.docId = std::string("SEL-") + journal + std::to_string(number);
    d.sysUId = "uid-select-" + d.docId;
    d.journalId = journal;
    d.journalType = type;
    d.number = number;
    d.date = DateTime::local(2026, 3, day, 10, 0);
    d.thirdPartyId = customer;
    d.thirdPartyCode = customer;
    d.thirdPartyName = name;
    d.amountToPay = amount;
    d.isToSendToPeppol = true;
    d.isSelected = selected;
    must(DocLDAO::justSaveSync(d), "an invoice");
    return d;
}

// Five invoices and a credit note to send, two of them ticked; the Peppol list open on them.
std::unique_ptr<QWidget> peppolOpen() {
    openFolder("local-only");
    // The start lies before the earliest invoice, 2 March, so none of the six documents falls
    // outside the Peppol period.
    must(FolderHooks::saveSettingIsolate("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1))),
         "the Peppol start date");
    storeJournal("VF", "Sales invoices", "CI");
    storeJournal("NC", "Credit notes", "CC");
    storeCustomer("DUPONT", "Garage Dupont", "0208:0477123456");
    storeCustomer("MARTIN", "Boulangerie Martin", "0208:0456789123");
    storeCustomer("PEETERS", "Atelier Peeters", "0208:0478123456");
    // The last argument is the tick: only numbers 32 and 34 have it. Adding or removing a document
    // here also changes the count of 6 awaited in docSelectStates.
    storeInvoice("VF", "CI", 31, 2, "DUPONT", "Garage Dupont", 121.00, false);
    storeInvoice("VF", "CI", 32, 3, "MARTIN", "Boulangerie Martin", 245.30, true);
    storeInvoice("VF", "CI", 33, 5, "PEETERS", "Atelier Peeters", 64.50, false);
    // The credit note carries its own journal type and a negative amount, so the list shows a
    // minus sign as well.
    storeInvoice("NC", "CC", 4, 6, "DUPONT", "Garage Dupont", -30.25, false);
    storeInvoice("VF", "CI", 34, 9, "MARTIN", "Boulangerie Martin", 1180.00, true);
    storeInvoice("VF", "CI", 35, 11, "DUPONT", "Garage Dupont", 35.00, false);
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1200, 760);
    GenListArguments args;
    args.tableName = GenListForms::docSelectPeppol;
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

// The package beside the folder, kept for the rest of the run (its folder is the current one).
test::DbfTestPackage& package() {
    // Built at the first call and then reused. It is held by a pointer that is never deleted, so
    // its destructor does not run, not even when the program exits.
    static test::DbfTestPackage* kept = new test::DbfTestPackage("demo");
    return *kept;
}

// A bare document without customer or amount; the import picture needs only its journal and
// number. "FAC" and 120 become "IMP-FAC120".
void storeLocal(const char* journal, std::int64_t number) {
    Doc d;
    d.docId = std::string("IMP-") + journal + std::to_string(number);
    d.sysUId = "uid-import-" + d.docId;
    d.journalId = journal;
    d.journalType = "CI";
    d.number = number;
    d.date = DateTime::local(2026, 3, 1);
    must(DocLDAO::justSaveSync(d), "a document");
}

// A bridged folder: invoices up to 120 here and 135 in the DBF files, credit notes only there
// from 7 since the Peppol start, a new journal unknown there, the demo's two known nowhere.
std::unique_ptr<QWidget> importOpen() {
    openFolder("peppol");
    SessionService::setDbfPackage("Zuzuridur");
    DbfTools::resetState();
    test::DbfTestPackage& pkg = package();
    // The date splits the credit notes written below: number 5 of 15 January lies before it, 7 and
    // 9 of February after it, so 7 is the first one that counts.
    must(FolderHooks::saveSettingIsolate("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 2, 1))),
         "the Peppol start date");
    storeJournal("FAC", "Sales invoices", "CI");
    storeJournal("NC", "Credit notes", "CC");
    storeJournal("WEB", "Web shop invoices", "CI");
    // The highest invoice here is 120 and the DBF rows hold 135, which makes 121 to 135 the range
    // to import.
    storeLocal("FAC", 120);
    storeLocal("WEB", 41);
    using Row = test::DbfTestRow;
    // Numbers are given as doubles and dates as text in year, month, day order. WEB has no row
    // here on purpose: it is the journal that the DBF files do not know.
    pkg.rows("dochead", {Row{{"jnl", std::string("FAC")}, {"number", 135.0}, {"date", std::string("20260302")}},
                         Row{{"jnl", std::string("NC")}, {"number", 5.0}, {"date", std::string("20260115")}},
                         Row{{"jnl", std::string("NC")}, {"number", 7.0}, {"date", std::string("20260205")}},
                         Row{{"jnl", std::string("NC")}, {"number", 9.0}, {"date", std::string("20260210")}}});
    // The window is created after the DBF rows are written, so the form can read them as soon as
    // it opens.
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 760);
    RouteSettings route = newRecordFormRoute(GenListForms::dbfImportDoc, "Import new documents from Zuzuridur");
    if (!window->pageStack()->replaceAll(route)) throw std::runtime_error("no form page");
    return window;
}

}  // namespace doc_select_states

std::vector<ScreenState> docSelectStates() {
    using namespace doc_select_states;
    // The lambdas fix the extra arguments, since a state's waiting function receives only the
    // window. The 6 is the five invoices plus the credit note stored by peppolOpen.
    return {
        {"doc-select-peppol", "the documents to send to Peppol, two of them ticked, the first one previewed",
         peppolOpen, [](QWidget& w) { return waitForShownCards(w, 6, true); }},
        {"dbf-import-doc", "the DBF document import: 121 to 135, from 7 since the Peppol start, a journal unknown to "
                           "the DBF files, two known nowhere",
         importOpen, [](QWidget& w) { return waitForShownForm(w); }},
    };
}

}  // namespace neska
