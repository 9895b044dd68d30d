// The Peppol supplier administration screen: the access point's suppliers, kept in memory.

#include "screens/ui_gen/master_data/ui_gen_peppol_supplier.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/sheet/neska_sheet.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace {

// Shows the access point's Peppol suppliers and lets a user unregister one after typing its VAT
// number. The list lives only in a shared State: Refresh fills it on a worker, listing filters it,
// and the preview looks up a card by its position in the last filtered result. Cards must
// therefore have been listed before a preview can find anything. Refresh and unregister share one
// running flag, so they cannot overlap, and both hold the State themselves so that they can finish
// without the screen.
constexpr ArgbColor kSupplierGrey = 0xFF898989;
constexpr ArgbColor kSupplierBlack = 0xFF000000;
constexpr ArgbColor kSupplierGreen = 0xFF4CAF50;

const char* const kSupplierClickRefresh = "Click Refresh to load the Peppol suppliers";

// Gives a shared empty value for an empty list, so callers can read value and id without a test.
// The reference otherwise points into the list and is valid only while that list lives.
const ZaviviIdValue& supplierFirstOf(const std::vector<ZaviviIdValue>& list) {
    static const ZaviviIdValue none;
    return list.empty() ? none : list.front();
}

bool supplierIsOffboarded(const ZaviviSupplier& s) { return s.attributes.onboardingStatus == UiGenPeppolSupplier::kOffboarded; }

std::string supplierEnvironment() {
    try {
        const DynValue v = Settings::get(SettingsCompany::keyPeppolEnvironment(), true);
        // A setting that is not text is converted, so the title can show it in either case.
        return v.isString() ? v.asString() : StringTools::dynamicToString(v);
    } catch (const std::exception& e) {
        // A setting that cannot be read must not prevent the screen from opening: the error is
        // logged and the title shows empty brackets.
        LogService::error("UiGenPeppolSupplier: setting " + SettingsCompany::keyPeppolEnvironment() + ": " + e.what());
    }
    return "";
}

// What a Refresh brings back from its worker.
struct SupplierRefreshAnswer {
    std::optional<std::vector<UiGenPeppolSupplier::KeptPtr>> suppliers;
    std::string error;
};

// What an Unregister brings back: "" when the access point no longer has the supplier.
struct SupplierUnregisterAnswer {
    bool done = false;
    std::string error;
};

}  // namespace

// The lower-case keys are made once here, so filtering need not convert each supplier again at
// every change of the search text. They are built from the member supplier because the parameter
// has already been moved from; supplier must therefore stay declared before both keys.
UiGenPeppolSupplier::Kept::Kept(ZaviviSupplier s)
    : supplier(std::move(s)),
      nameLower(StringTools::toLower(supplierFirstOf(supplier.attributes.names).value)),
      vatLower(StringTools::toLower(supplier.attributes.enterpriseIdentification.vatNumber)) {}

UiGenPeppolSupplier::UiGenPeppolSupplier() : GenListForm(GenListForms::peppolSupplier) {
    // The built-in search is switched off because genListFirstControls supplies its own filter
    // field, and adding is off because suppliers come only from the access point.
    listSearch = false;
    listPreview = true;
    listAdd = false;
}

Task<std::string> UiGenPeppolSupplier::genListGetTitle(GenRequest) {
    co_return TS::l("3689^Peppol Suppliers") + " (" + supplierEnvironment() + ")";
}

Task<GenControls> UiGenPeppolSupplier::genListFirstControls(GenRequest) {
    GenControls controls;
    Field::beginRow(controls);
    GenControlPtr search = Field::stringControl(kSearch, TS::l("3690^Filter by VAT Number or Name"), 100, "");
    // The handler only asks for the list to be redrawn; genListGetCards then reads the text from
    // the request's controls.
    search->onChanged = [](GenControls, PageRef) -> Task<std::optional<std::string>> {
        co_return std::optional<std::string>("{CMD:REFRESH_LIST}");
    };
    controls.push_back(std::move(search));
    // The button holds the screen weakly, so a stored callback does not keep a closed screen
    // alive, but holds the State strongly so that a running refresh can always write its result.
    std::weak_ptr<UiGenPeppolSupplier> me = std::static_pointer_cast<UiGenPeppolSupplier>(shared_from_this());
    std::shared_ptr<State> state = state_;
    controls.push_back(GenControl::buttonFunction(
        TS::l("3691^Refresh"), [me, state](GenControls, PageRef context) { return refresh(me, state, std::move(context)); },
        {.fieldName = kRefresh, .showLoadingForValidate = true}));
    Field::finishRow(controls);
    co_return controls;
}

// Takes the suppliers over by moving them, and wraps each in a shared pointer so that the full and
// the filtered list can refer to the same object.
std::vector<UiGenPeppolSupplier::KeptPtr> UiGenPeppolSupplier::keep(std::vector<ZaviviSupplier> suppliers) {
    std::vector<KeptPtr> kept;
    kept.reserve(suppliers.size());
    for (ZaviviSupplier& s : suppliers) kept.push_back(std::make_shared<Kept>(std::move(s)));
    return kept;
}

std::vector<UiGenPeppolSupplier::KeptPtr> UiGenPeppolSupplier::filter(const std::vector<KeptPtr>& suppliers,
                                                                      const std::string& filter) {
    // An empty filter gives the whole list. Only pointers are copied, so a status changed later in
    // one list shows in the other.
    if (filter.empty()) return suppliers;
    // Both sides are in lower case, so "be04" finds a VAT number that begins with "BE04"; the text
    // may stand anywhere in the name or the number.
    const std::string sought = StringTools::toLower(filter);
    std::vector<KeptPtr> found;
    for (const KeptPtr& s : suppliers)
        if (StringTools::contains(s->nameLower, sought) || StringTools::contains(s->vatLower, sought))
            found.push_back(s);
    return found;
}

Task<GenCards> UiGenPeppolSupplier::genListGetCards(GenRequest r) {
    // No list at all means that nothing was loaded or the last refresh failed. A loaded but empty
    // list is a different case and gives no cards.
    if (!state_->suppliers) co_return GenCards{UiTools::genCardError(TS::l(kSupplierClickRefresh))};
    // The result is kept in the State because the card ids given out below are positions in
    // exactly this list.
    state_->filteredSuppliers = filter(*state_->suppliers, StringTools::trim(Field::stringGet(r.controls, kSearch)));
    const std::vector<KeptPtr>& shown = state_->filteredSuppliers;
    GenCards cards;
    // A negative offset or one past the end gives an empty page. The test must precede the
    // subtraction in reserve, which would otherwise wrap around.
    if (r.offset < 0 || static_cast<std::size_t>(r.offset) >= shown.size()) co_return cards;
    std::size_t end = shown.size();
    // A count of 0 or less means up to the end. With 25 suppliers, offset 20 and count 10, end is
    // the smaller of 25 and 30, so five cards with ids 20 to 24 are made.
    if (r.count > 0) end = std::min(end, static_cast<std::size_t>(r.offset) + static_cast<std::size_t>(r.count));
    cards.reserve(end - static_cast<std::size_t>(r.offset));
    for (std::size_t i = static_cast<std::size_t>(r.offset); i < end; ++i)
        cards.push_back(_getGenCard(static_cast<int>(i), shown[i]->supplier));
    co_return cards;
}

// The index becomes the card's id and counts from the start of the filtered list, not of the page.
// An offboarded supplier has its VAT number and status in grey, any other has them in black and
// green.
GenCardPtr UiGenPeppolSupplier::_getGenCard(int index, const ZaviviSupplier& s) {
    const bool offboarded = supplierIsOffboarded(s);
    GenControls left{
        Field::textControl(s.attributes.enterpriseIdentification.vatNumber,
                           {.textStyle = TextStyle{.color = offboarded ? kSupplierGrey : kSupplierBlack, .fontSize = 16, .fontWeight = 700}}),
        Field::textControl(supplierFirstOf(s.attributes.names).value, {.textStyle = TextStyle{.color = kSupplierGrey, .fontSize = 12}})};
    GenControls right{Field::textControl(StringTools::toLower(s.attributes.onboardingStatus),
                                         {.textStyle = TextStyle{.color = offboarded ? kSupplierGrey : kSupplierGreen}})};
    if (s.attributes.peppolReceiver) right.push_back(Field::textControl("receiver"));
    return GenCard::make(
        {GenCardColumn::variableWidth(std::move(left), 100), GenCardColumn::fixedWidth(std::move(right), 120)}, index);
}

Task<GenCardPtr> UiGenPeppolSupplier::genListGetCard(GenRequest r) {
    // A single card cannot be fetched by id here; the answer is an error card for every id.
    co_return getErrorCard(tableName + ".genListGetCard: peppolSupplier id " + std::to_string(r.objectId) +
                           " not found");
}

Task<GenControls> UiGenPeppolSupplier::genPreviewGetControls(GenRequest r) {
    // The preview can be asked for without a loaded list, and then repeats the hint given in the
    // list.
    if (!state_->suppliers) co_return UiTools::genFormError(TS::l(kSupplierClickRefresh));
    const std::vector<KeptPtr>& shown = state_->filteredSuppliers;
    // The id is a position, so 0 is the first supplier and not a new record. A position that no
    // longer exists, for instance after a refresh has emptied the filtered list, gives an empty
    // preview.
    if (r.objectId < 0 || static_cast<std::size_t>(r.objectId) >= shown.size()) co_return GenControls{};
    // A copy: the button acts on this supplier, whatever the kept lists hold by then.
    const ZaviviSupplier s = shown[static_cast<std::size_t>(r.objectId)]->supplier;
    const ZaviviSupplierAttributes& a = s.attributes;
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = {"Field", "Value"}, .types = {SheetColumnType::String, SheetColumnType::String}});
    if (!made.ok()) co_return getErrorControls(made.error());
    // The sheet is held by a shared pointer because the viewer control is given it and is used
    // after this method has ended.
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    const ZaviviIdValue& name = supplierFirstOf(a.names);
    const ZaviviIdValue& iban = supplierFirstOf(a.ibans);
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"Created At", DateTools::ddMMyyHHmmss(a.createdAt)},
        {"Name", name.value},
        {"VAT Number", a.enterpriseIdentification.vatNumber},
        {"VAT ID", s.id},
        {"Name ID", name.id},
        {"IBAN", iban.value},
        {"IBAN ID", iban.id},
        {"Street", a.street},
        {"Street Number", a.streetNumber},
        {"ZIP", " " + a.zip},
        {"City", a.city},
        {"Country", a.country},
        {"Email", a.email},
    };
    // The first row that cannot be added ends the preview with its error, so no incomplete sheet
    // is shown.
    for (const auto& [label, value] : rows)
        if (std::string e = sheet->addData({std::string(label), value}); !e.empty()) co_return getErrorControls(e);
    sheet->computeColumnsPixelWidths();
    GenControls controls;
    controls.push_back(GenControl::neskaSheetViewer(sheet, ""));
    // Left empty on purpose for the confirmation: the user must type the number, which unregister
    // compares with the supplier's own.
    controls.push_back(Field::stringControl(kVatNumber, TS::l("3692^VAT Number"), 20, ""));
    std::shared_ptr<State> state = state_;
    controls.push_back(GenControl::buttonFunction(
        TS::l("3693^Unregister"),
        [state, s](GenControls list, PageRef context) { return unregister(state, s, std::move(list), std::move(context)); },
        {.fieldName = kUnregister, .showLoadingForValidate = true}));
    co_return controls;
}

Task<std::string> UiGenPeppolSupplier::refresh(std::weak_ptr<UiGenPeppolSupplier> screen, std::shared_ptr<State> state,
                                               PageRef context) {
    // Testing and setting the flag happen with no wait in between, so a second click during the
    // request gets the running message and starts nothing.
    if (state->running) co_return std::string(kRunning);
    state->running = true;
    // Released however the flow ends.
    std::shared_ptr<void> release(nullptr, [state](void*) { state->running = false; });
    // The access point is asked, and the filter keys made, on a worker.
    SupplierRefreshAnswer answer = co_await context.background<SupplierRefreshAnswer>([]() -> SupplierRefreshAnswer {
        // The request object is made and used entirely inside the job, so it is not shared with
        // the page.
        ZaviviRequestSupplier request;
        std::optional<std::vector<ZaviviSupplier>> list = request.getList();
        if (!list) {
            // The request's text may quote the access point's answer: it is shown, not logged.
            return {std::nullopt, request.errorMessage.empty() ? std::string("The access point gave no list of suppliers.")
                                                               : request.errorMessage};
        }
        // An empty list is a success and passes through here; only a missing list is treated as an
        // error.
        return {keep(std::move(*list)), ""};
    });
    // Cleared for success and failure alike, since its positions belong to the old list. The next
    // listing fills it again.
    state->filteredSuppliers.clear();
    if (!answer.suppliers) {
        // A failed refresh also drops the previous list, so outdated suppliers are not shown as
        // current.
        state->suppliers.reset();
        // The screen may be gone after the wait, so lastError is set only if it still exists; the
        // returned text carries the error in either case.
        if (std::shared_ptr<UiGenPeppolSupplier> me = screen.lock()) me->lastError = answer.error;
        co_return answer.error;
    }
    state->suppliers = std::move(answer.suppliers);
    co_return std::string("{CMD:REFRESH_ALL}");
}

Task<std::string> UiGenPeppolSupplier::unregister(std::shared_ptr<State> state, ZaviviSupplier shown,
                                                  GenControls controls, PageRef context) {
    // The reference stays valid across the wait because shown is a by-value parameter, stored in
    // the coroutine itself.
    const std::string& vat = shown.attributes.enterpriseIdentification.vatNumber;
    // Spaces around the typed number are ignored, but its case counts: "be04" does not confirm
    // "BE04".
    const std::string typed = StringTools::trim(Field::stringGet(controls, kVatNumber));
    // Nothing typed confirms nothing, even for a supplier without VAT number.
    if (typed.empty() || typed != vat) co_return TS::l("3694^The VAT Number does not match ") + vat;
    if (state->running) co_return std::string(kRunning);
    state->running = true;
    // A shared_ptr runs its deleter even when it holds a null pointer, so the flag is cleared on
    // every way out, an exception included. The deleter's own copy of state keeps the State alive
    // until then.
    std::shared_ptr<void> release(nullptr, [state](void*) { state->running = false; });
    context.toast(TS::l("3695^Unregistering supplier ") + vat + " " + shown.id);
    const SupplierUnregisterAnswer answer = co_await context.background<SupplierUnregisterAnswer>([shown]() -> SupplierUnregisterAnswer {
        ZaviviRequestSupplier request;
        if (request.remove(shown)) return {true, ""};
        return {false, request.errorMessage};
    });
    // On failure the kept lists are left as they were, so the supplier keeps its status and can be
    // tried again.
    if (!answer.done) co_return TS::l("3696^Error deleting supplier: ") + answer.error;
    // By its id at the access point: the list may have been refreshed or filtered meanwhile.
    if (state->suppliers)
        for (const KeptPtr& s : *state->suppliers)
            if (s->supplier.id == shown.id) s->supplier.attributes.onboardingStatus = kOffboarded;
    // The supplier stays in the list with its new status; redrawing everything makes the card turn
    // grey.
    co_return std::string("{CMD:REFRESH_ALL}");
}

}  // namespace neska
