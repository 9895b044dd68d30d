/*
 * Pictures third parties as a list, beside a preview, through a search and in two editors. Both
 * openers open the demo folder and call storeParties, which writes the options, lookup codes, five
 * third parties and loyalty cards; a long-named customer is added as a sixth on request. The
 * window is built after that, so its first load can find the records. The checks rely on those
 * counts: the plain list waits for five cards, and mdSearch for six before it types. Storing and
 * routing errors are thrown, check errors are returned as text.
 */
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "logic/services/use.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {
namespace master_data_states {

// Throws when a save gave back an error text, with what in front to name the record. Stopping here
// keeps a half-filled folder from being pictured.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void storeCode(const char* table, const char* code, const char* description) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    // Replaces the whole list of alphanumeric values, code first and description second. The
    // description may be empty, as it is for the payment delay 30.
    c.valueAlphas = {code, description};
    must(LookupCodeLDAO(table).save(c), "a lookup code");
}

// Filled by position from brace lists, so the order of the fields matters: one inserted in the
// middle would shift the values after it. Fields left out keep their defaults, which describe a
// customer who is no supplier and has empty texts.
struct Party {
    const char* id;
    const char* code;
    const char* name;
    bool customer = true;
    bool supplier = false;
    // The defaults are empty texts and not null, because storeParty reads the first character of
    // vatNumber and makes strings of the others.
    const char* contact = "";
    const char* email = "";
    const char* city = "";
    const char* vatNumber = "";
    const char* gln = "";
};

// Returns the saved record, so that a caller can set fields Party does not have and save it again,
// or read its id.
ThirdParty storeParty(const Party& p) {
    ThirdParty t;
    t.thirdPartyId = p.id;
    t.thirdPartyCode = p.code;
    t.name = p.name;
    t.isCustomer = p.customer;
    t.isSupplier = p.supplier;
    t.contactName = p.contact;
    t.email = p.email;
    t.addrCity = p.city;
    t.addrCountryCode = "BE";
    // In an empty text the first character is the end mark, so a party without a VAT number gets
    // no VAT country either. The address country is set in both cases.
    if (*p.vatNumber) t.vatCountryCode = "BE";
    t.vatNumber = p.vatNumber;
    t.peppolGln = p.gln;
    // Derived from the party's id and so different for each one: AC00000002 gives
    // uid-states-md-AC00000002.
    t.sysUId = std::string("uid-states-md-") + p.id;
    must(ThirdPartyLDAO::justSaveSync(t), "a third party");
    return t;
}

// The third parties of the pictures: companies, a supplier, a private person of the point of sale,
// and a first one with everything its preview shows.
struct Stored {
    // Object ids of the two records the editors open, 0 until storeParties fills them in.
    std::int64_t company = 0;
    std::int64_t person = 0;
};

// Works in order of dependency: options and settings first, then the VAT and lookup codes, then
// the parties that refer to them, and the loyalty cards after the customer they belong to.
Stored storeParties() {
    SessionService::setCountryCode("BE");
    must(Use::saveSync("FIDELITY", true), "the loyalty option");
    must(FolderHooks::saveSettingIsolate("POS_FIDELITY_COUNT", DynValue(int64_t{10})), "the visit count");
    must(FolderHooks::saveSettingIsolate("POS_FIDELITY_DISCOUNT", DynValue(int64_t{5})), "the loyalty discount");
    // std::pair deduces const char* from literals of different lengths, so the three entries have
    // one type and can stand in one list.
    for (const auto& [code, type] : {std::pair{"21", 2}, std::pair{"6", 2}, std::pair{"0", 2}}) {
        Vat v;
        v.code = code;
        // The name is built from the code: 6 gives the single name VAT 6 %.
        v.names = {std::string("VAT ") + code + " %"};
        v.type = type;
        v.region = 1;
        must(VatLDAO::save(v), "a VAT code");
    }
    // The parties below refer to these codes by value, among them country BE, payment term 30 and
    // languages F and N, so a code changed here has to be changed there too.
    storeCode("COUNTRY", "BE", "Belgium");
    storeCode("COUNTRY", "FR", "France");
    storeCode("PAYDELAY", "30", "");
    storeCode("LANGUAGE", "F", "French");
    storeCode("LANGUAGE", "N", "Dutch");
    ThirdParty first = storeParty({"AC00000001", "PEETERS", "Atelier Peeters", true, false, "Peeters",
                                   "jan@peeters.be", "Gent", "0123.456.749"});
    // What Party has no field for is set on the returned record, which is then saved a second
    // time.
    first.contactFirstName = "Jan";
    first.addrStreet = "Veldstraat 12";
    first.addrZip = "9000";
    first.addrPhone = "09 223 45 67";
    first.languageCode = "N";
    first.discountPc = 12.5;
    first.paymentTerm = "30";
    first.peppolStatus = "POK";
    must(ThirdPartyLDAO::justSaveSync(first), "the first third party");
    int n = 0;
    for (double amount : {42.50, 18.20, 64.00}) {
        Loyalty card;
        card.journalId = "POS";
        // n is raised here, before the date and the identifier use it. The first card gets number
        // 101, day 9 at 11 o'clock and uid-states-loy-1; the third gets number 103, day 23 at 13
        // o'clock.
        card.number = 100 + (++n);
        // The cards are tied to the customer by thirdPartyId and not by the numeric object id.
        card.thirdPartyId = first.thirdPartyId;
        card.amount = amount;
        card.isOpen = true;
        card.date = DateTime::local(2026, 11, 2 + 7 * n, 10 + n, 0);
        card.sysUId = "uid-states-loy-" + std::to_string(n);
        must(LoyaltyLDAO::justSaveSync(card), "a loyalty card");
    }
    // The flags false and true make this the one party that is a supplier and no customer.
    storeParty({"AC00000002", "MARTIN", "Boulangerie Martin", false, true, "Martin", "orders@martin.be", "Namur",
                "0456.789.123"});
    Stored out;
    // The last value fills gln, which the other parties leave empty; the company editor is opened
    // on this record.
    ThirdParty company = storeParty({"AC00000003", "DUPONT", "Garage Dupont", true, false, "Luc Dupont",
                                     "info@dupont.be", "Liège", "0478.123.456", "0088/54123456"});
    company.saleVatCode = "21";
    company.paymentTerm = "30";
    company.languageCode = "F";
    must(ThirdPartyLDAO::justSaveSync(company), "the company");
    out.company = company.id;
    // Id and code are the same text here, and this is the one party without a VAT number.
    out.person = storeParty({"AC12345678", "AC12345678", "Claire Dubois", true, false, "", "claire@mail.be", "Mons"}).id;
    storeParty({"AC00000005", "JANSSENS", "Fleurs Janssens", true, false, "", "", "Brugge", "0444.555.666"});
    return out;
}

// One more customer, whose name, contact and e-mail are long and hyphenated.
void storeLongNamedParty() {
    // The name holds "broucke" inside a longer word, which no other stored name does, so the
    // search states find this customer alone.
    ThirdParty t = storeParty({"AC00000006", "DELVAUX", "Maison Delvaux-Vandenbroucke SRL", true, false, "Bourgeois",
                               "compta@delvaux-vdb.be", "Bruxelles", "0456.987.321"});
    t.contactFirstName = "Jean-Marc";
    t.addrStreet = "Chaussée de Waterloo 1234";
    t.addrZip = "1180";
    must(ThirdPartyLDAO::justSaveSync(t), "the long-named customer");
}

// A state that ends in mdSearch has to pass true for longNamed, as that function waits for six
// cards and storeParties makes five.
std::function<std::unique_ptr<QWidget>()> mdOpenList(int width, bool longNamed = false, int height = 760) {
    return [width, longNamed, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        storeParties();
        if (longNamed) storeLongNamedParty();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenListArguments args;
        args.tableName = "ThirdParty";
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

std::function<std::unique_ptr<QWidget>()> mdOpenForm(const char* tableName, bool company) {
    // tableName is captured as a bare pointer and has to outlive the closure, which the string
    // literals passed below do.
    return [tableName, company]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        const Stored stored = storeParties();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1200, 980);
        GenFormArguments args;
        // company picks the record and, below, the title, while tableName picks the editor. The
        // caller has to pair them: Customer with true, CustomerPos with false.
        args.objectId = company ? stored.company : stored.person;
        args.tableName = tableName;
        args.title = company ? "Garage Dupont" : "Claire Dubois";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The list's search field given text, once the first preview is shown; then the list of what it
// found, and its preview (none when nothing was found).
std::function<std::string(QWidget&)> mdSearch(std::string text, int found) {
    return [text, found](QWidget& w) -> std::string {
        // Under 600 the list stands alone, so no preview is awaited or checked: a width of 400
        // gives false, 1280 gives true.
        const bool wide = w.width() >= 600;
        // Five cards from storeParties and the long-named one. Waiting for this first load keeps
        // it from being mistaken for the result of the search.
        if (std::string e = waitForShownCards(w, 6, wide); !e.empty()) return e;
        GenListPage* page = shownListPage(w);
        QLineEdit* search = page->list()->list()->searchField();
        if (!search) return "the list has no search field";
        search->setFocus();
        // Typed key by key, so the field goes through the same events as with a user at the
        // keyboard.
        QTest::keyClicks(search, QString::fromStdString(text));
        CardListView* cards = page->list()->list()->cardView();
        // The row count alone would not do: after "brouck" the list may already hold the one card.
        // Comparing the search text with the whole text, and asking that nothing is loading, rules
        // out the result of a shorter prefix.
        if (!QTest::qWaitFor([&] { return !page->list()->list()->controller()->loading() &&
                                          cards->model()->rowCount() == found &&
                                          page->list()->list()->controller()->searchText() == text; }, 3000))
            return "the search did not list " + std::to_string(found) + " cards";
        // The preview follows the list, so it is polled on its own until it shows the first card
        // found. cardAt(0) is reached just when found is above 0; for an empty result the next
        // test expects the preview page to be gone.
        if (wide && found > 0 && !QTest::qWaitFor([&] {
                return page->preview() && page->model()->selectedId() ==
                                              page->list()->list()->controller()->cardAt(0)->objectId;
            }, 3000))
            return "the preview is not the card found";
        if (wide && found == 0 && !QTest::qWaitFor([&] { return page->previewPage() == nullptr; }, 3000))
            return "the preview stayed beside an empty list";
        QTest::qWait(150);
        return "";
    };
}

}  // namespace master_data_states

std::vector<ScreenState> masterDataStates() {
    using namespace master_data_states;
    // The last argument of waitForShownCards goes with the window width: false for the list at
    // 560, true at 1200 where the preview stands beside it.
    return {
        {"third-parties-list", "the third-party list: companies with their code, a supplier in red, a private "
                               "person's icon without code",
         mdOpenList(560), [](QWidget& w) { return waitForShownCards(w, 5, false); }},
        {"third-party-preview", "the same list 1200 wide with the preview of its first card: payment term, "
                                "discount, Peppol status and the loyalty cards",
         mdOpenList(1200), [](QWidget& w) { return waitForShownCards(w, 5, true); }},
        {"third-party-search-1280", "the list 1280x800 searched for \"broucke\": the one customer found, previewed "
                                    "beside it with its long name, contact and e-mail on one line each",
         mdOpenList(1280, true, 800), mdSearch("broucke", 1)},
        {"third-party-search-400", "the same search on a phone, 400 wide: the one customer found, the list alone",
         mdOpenList(400, true, 800), mdSearch("broucke", 1)},
        {"third-party-search-400-preview", "the customer found on a phone tapped: its preview in the list's place, "
                                           "the name, contact and e-mail unbroken",
         mdOpenList(400, true, 800), [](QWidget& w) -> std::string {
             // mdSearch returns a function, run here at once on w, so the tap starts from a
             // finished search with its one card in row 0.
             if (std::string e = mdSearch("broucke", 1)(w); !e.empty()) return e;
             GenListPage* page = shownListPage(w);
             CardListView* cards = page->list()->list()->cardView();
             QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                               cards->visualRect(cards->model()->index(0, 0)).center());
             // The tap is answered by events that run later, so both the switch of layout and the
             // preview are awaited before the picture.
             if (!QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::phonePreview && page->preview(); },
                                  3000))
                 return "the preview did not replace the list";
             QTest::qWait(150);
             return "";
         }},
        {"third-party-search-empty-1280", "the list 1280x800 searched for a name nobody has: no card, and no preview "
                                          "left of the customer shown before",
         mdOpenList(1280, true, 800), mdSearch("zzz", 0)},
        {"third-party-editor-company", "the editor of a customer company: VAT number, Peppol scheme and identifier",
         mdOpenForm("Customer", true), waitForShownForm},
        {"third-party-editor-private", "the editor of a private point-of-sale customer: the contact block first, the "
                                       "company block after the buttons",
         mdOpenForm("CustomerPos", false), waitForShownForm},
    };
}

}  // namespace neska
