// The list side of the point of sale: the dropdown searches, the header, the scan and the items.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/use.h"
#include "model/om_api/barcode.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_state.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

// --- Dropdowns: per thread, like every screen static ---
struct PosDropdownState {
    // -1 stands for settings not read yet, which is what makes init() read them; 0 means they were
    // read and no dropdown is in use.
    int count = -1;
    // The three vectors run in parallel, one entry per dropdown in use: dropdown i sits at index i
    // - 1. init() fills them together, and setCode() changes entries without changing their
    // length.
    std::vector<std::string> codes;
    std::vector<Maps::CodeLabels> maps;
    std::vector<bool> isChildOfPrevious;
};

// A function-local thread_local: each thread starts with its own unread state, so no lock is
// needed, and a dropdown set on one thread is not seen on another.
PosDropdownState& posDropdowns() {
    thread_local PosDropdownState state;
    return state;
}

// While count is still -1 this is false for every i, so callers run init() first. It is the guard
// in front of each [i - 1] access by a caller's number.
bool posDropdownIn(int i) { return i >= 1 && i <= posDropdowns().count; }

// A source of 0 leaves the search without a property.
bool posSearchInUse(int i) {
    // A setting that throws counts as a search not in use: the error is logged and the point of
    // sale opens with fewer dropdowns instead of failing.
    try {
        return !SettingsPos::getSearchProperty(i).empty();
    } catch (const std::exception& e) {
        LogService::error("pos Dropdowns.init(" + std::to_string(i) + "): " + e.what());
        return false;
    }
}

constexpr int kPosSearchLength = 40;
constexpr std::size_t kPosMinBarcode = 6;
// An upper bound for looking controls up by name, above the two that init() can make; the lookup
// normally ends earlier, at the first name not found.
constexpr int kPosMaxDropdownsLooked = 9;

}  // namespace

void Dropdowns::init(bool reInitialize) {
    PosDropdownState& s = posDropdowns();
    // The getters call init() each time, so this early return is what keeps the chosen codes
    // between calls. Passing true drops those codes.
    if (s.count >= 0 && !reInitialize) return;
    s.codes.clear();
    s.maps.clear();
    s.isChildOfPrevious.clear();
    s.count = 0;
    for (int i = 1; i <= 2; ++i) {
        // Stopping at the first unused search keeps the numbering without gaps: when search 1 has
        // no property, search 2 is not looked at and count stays 0.
        if (!posSearchInUse(i)) break;
        s.count = i;
        // The first dropdown has no previous one, so the setting is not asked for it. The flag
        // decides later whether setCode() reloads this dropdown.
        s.isChildOfPrevious.push_back(i == 1 ? false : SettingsPos::isChildOfPreviousDropdown(i));
        s.codes.emplace_back();
        // No code is chosen yet, so the items are read under an empty parent code.
        s.maps.push_back(SettingsPos::getSearchMap(i, ""));
    }
}

int Dropdowns::count() {
    init();
    return posDropdowns().count;
}

std::string Dropdowns::getCode(int i) {
    init();
    return posDropdownIn(i) ? posDropdowns().codes[i - 1] : std::string();
}

Maps::CodeLabels Dropdowns::getMap(int i) {
    init();
    return posDropdownIn(i) ? posDropdowns().maps[i - 1] : Maps::CodeLabels{};
}

std::vector<std::string> Dropdowns::codes() {
    init();
    return posDropdowns().codes;
}

void Dropdowns::setCode(int i, const std::string& code) {
    init();
    PosDropdownState& s = posDropdowns();
    // An unchanged code has to return here: genListGetCards sets the codes again on every list
    // load, and going on would empty the child dropdown each time.
    if (!posDropdownIn(i) || s.codes[i - 1] == code) return;
    s.codes[i - 1] = code;
    // The chain ends at the first dropdown that is not a child of its previous one. With dropdown
    // 2 a child of 1, setCode(1, "A") empties code 2 and loads its items under "A"; when it is not
    // a child, its code and items stay.
    for (int j = i + 1; j <= s.count && s.isChildOfPrevious[j - 1]; ++j) {
        s.codes[j - 1].clear();
        s.maps[j - 1] = SettingsPos::getSearchMap(j, code);
    }
}

namespace {

Field::Items posItemsOf(const Maps::CodeLabels& map) { return Field::Items(map.begin(), map.end()); }

// Builds "dropdown1", "dropdown2". genListGetCards takes the number back out of these names, so
// both have to agree on the form.
std::string posDropdownName(int i) { return std::string(UiGenPos::kDropdown) + std::to_string(i); }

// The dropdowns of the header, up to the first missing one.
std::vector<GenControlPtr> posDropdownControls(const GenControls& controls) {
    // The controls are shared pointers, so a change made through this list reaches the header's
    // own controls.
    std::vector<GenControlPtr> found;
    for (int i = 1; i <= kPosMaxDropdownsLooked; ++i) {
        GenControlPtr c = Field::getControl(controls, posDropdownName(i));
        if (!c) break;
        found.push_back(std::move(c));
    }
    return found;
}

// Shows either the search field or the dropdowns (and the ticket card with them).
void posDisplayStep(const GenControls& controls, bool showSearch) {
    const std::vector<GenControlPtr> dropdowns = posDropdownControls(controls);
    // The chosen codes joined with "/", empty ones left out: "A" and "B" give "A/B", an empty
    // first code and "B" give "B". The search label shows it, as the dropdowns are hidden while
    // the search is typed though their codes still filter.
    std::string path;
    for (const GenControlPtr& d : dropdowns) {
        const std::string code = Field::dropdownGet(controls, d->fieldName);
        if (code.empty()) continue;
        if (!path.empty()) path += "/";
        path += code;
    }
    // Each of the three can be missing: the card is put in the header on a narrow screen only, and
    // the button needs at least one dropdown. Hence the null checks below.
    const GenControlPtr card = Field::getControl(controls, UiGenPos::kCard);
    const GenControlPtr search = Field::getControl(controls, UiGenPos::kSearch);
    const GenControlPtr button = Field::getControl(controls, UiGenPos::kBtnSearch);
    if (showSearch) {
        for (const GenControlPtr& d : dropdowns) {
            d->isVisible = false;
            d->widthPercentage = 0;
        }
        // With dropdowns the card gives way to the search field; without them there is no toggle
        // button to bring it back, so it stays.
        if (card) card->isVisible = dropdowns.empty();
        if (search) {
            search->isVisible = true;
            // 90 percent here and the 10 of the toggle button fill the row.
            search->widthPercentage = 90;
            search->label = TS::l("126^Search") + (path.empty() ? "" : " " + TS::l("806^in") + " " + path);
        }
        if (button) button->icon = GenIcon{.name = "close"};
    } else {
        if (card) card->isVisible = true;
        const double n = static_cast<double>(dropdowns.size());
        for (const GenControlPtr& d : dropdowns) {
            d->isVisible = true;
            // One dropdown takes 90, two take 90 / 2 - 3 = 42 each, which leaves room for the
            // button's 10. With no dropdown the loop body does not run, so n = 0 is not divided
            // by.
            d->widthPercentage = 90 / n - (dropdowns.size() == 2 ? 3 : 0);
        }
        if (search) {
            search->isVisible = false;
            // The list reads the search text from this control even while it is hidden, so text
            // left here would go on filtering the items unseen.
            search->value = GenValue(std::string());
            search->widthPercentage = 0;
        }
        if (button) button->icon = GenIcon{.name = "search"};
    }
}

// Works in two steps: setCode() updates the shared state and resets a child, then the later
// dropdowns' controls take their items and code from that state. Without the second step the
// child's control would hand its old code back at the next list load.
std::string posChangeDropdown(const GenControls& controls, int i) {
    Dropdowns::setCode(i, Field::dropdownGet(controls, posDropdownName(i)));
    for (int j = i + 1; j <= Dropdowns::count(); ++j) {
        GenControlPtr c = Field::getControl(controls, posDropdownName(j));
        if (!c) return std::string(UiGenPos::kDropdown) + std::to_string(j) + " not found";
        c->dropdownItems = posItemsOf(Dropdowns::getMap(j));
        c->value = GenValue(Dropdowns::getCode(j));
    }
    return "{CMD:REFRESH_LIST}";
}

// The parameters are taken by value so that the coroutine's frame owns them; the calling lambda
// and its captured i need not outlive the call.
Task<std::string> posDropdownChanged(GenControls controls, int i) { co_return posChangeDropdown(controls, i); }

// A setting that is absent, not a boolean or unreadable gives false, and the search field then
// stays beside the dropdowns with no toggle.
bool posHideFullTextSearch() {
    try {
        const DynValue v = Settings::get("pos_hide_full_text_search");
        return v.isBool() && v.asBool();
    } catch (const std::exception& e) {
        LogService::error(std::string("pos_hide_full_text_search: ") + e.what());
        return false;
    }
}

}  // namespace

Task<std::string> UiGenPos::genListGetTitle(GenRequest) {
    // Set again on each title and header request, so that the preview follows a change of the
    // screen's width.
    listPreview = !isNarrowScreen();
    std::string title = TS::l("800^New ticket");
    if (!SessionService::journalPos()) co_return title;
    // Asking for the title is enough to start a sale, as newDoc() makes one when none is held. The
    // journal check above comes first so that no sale is tried without a journal.
    std::shared_ptr<Doc> ticket = newDoc();
    // A negative id marks a ticket not stored yet; it gets the bare title.
    if (ticket && ticket->id >= 0) title += " #" + std::to_string(ticket->id);
    co_return title;
}

Task<GenControls> UiGenPos::genListFirstControls(GenRequest) {
    listPreview = !isNarrowScreen();
    // Building the header reads the settings again and empties every chosen code, so changed
    // point-of-sale settings show up here. It has to run before the controls below are filled from
    // the state.
    Dropdowns::init(true);
    GenControls controls;
    if (!SessionService::journalPos()) {
        controls.push_back(Field::textControl(TS::l("147^No journal available for POS")));
        co_return controls;
    }
    if (isNarrowScreen()) {
        GenControls card = headerTicketCard();
        controls.insert(controls.end(), card.begin(), card.end());
    }
    const bool hide = posHideFullTextSearch();
    // The actions hold the screen weakly: controls kept by a page do not keep the screen alive,
    // and each action locks the pointer before using it.
    const std::weak_ptr<UiGenPos> weak = self();

    Field::beginRow(controls);
    for (int i = 1; i <= Dropdowns::count(); ++i) {
        // Stays empty when the name cannot be read; the dropdown is still shown and still filters.
        std::string name;
        try {
            name = SettingsPos::getSearchName(i);
        } catch (const std::exception&) {
        }
        GenControlPtr d = Field::dropdownCodeControl(Dropdowns::getCode(i), posDropdownName(i),
                                                     posItemsOf(Dropdowns::getMap(i)), name);
        d->labelWidth = 0;
        d->dropdownDisplayList = GenDropdownDisplay::codeAndName;
        d->dropdownDisplayControl = GenDropdownDisplay::codeAndName;
        d->widthPercentage = 100;
        // The lambda is no coroutine itself: it passes i on by value, so nothing refers to the
        // loop variable or to the closure once the task is suspended.
        d->validate = [i](GenControls list, PageRef) { return posDropdownChanged(std::move(list), i); };
        controls.push_back(std::move(d));
    }
    // When the full-text search is hidden the row is left open here, so that the search field and
    // the toggle button join the dropdowns in it; it is finished further down.
    if (!hide) Field::finishRow(controls);

    GenControlPtr search = Field::stringControl(kSearch, TS::l("126^Search"), kPosSearchLength, "");
    search->onChanged = [weak](GenControls list, PageRef) { return onSearchChanged(weak, std::move(list)); };
    search->validate = [weak](GenControls list, PageRef context) -> Task<std::string> {
        return scanControls(weak, std::move(context), std::move(list));
    };
    controls.push_back(search);

    if (hide && Dropdowns::count() > 0) {
        GenControlPtr button = GenControl::iconFunction(
            GenIcon{.name = "search"},
            [weak](GenControls list, PageRef) { return onSearchToggle(weak, std::move(list)); },
            kBtnSearch, 10);
        button->isSmall = true;
        controls.push_back(std::move(button));
    }
    if (hide) {
        // posDisplayStep sets the widths itself right after, depending on which side is shown, so
        // the row is finished with resizing off.
        Field::finishRow(controls, {.resizeWidthPc = false});
        posDisplayStep(controls, !isDropDownVisibleGet());
    }
    co_return controls;
}

std::vector<std::string> UiGenPos::listTables() const { return {Item::recordSchema().className}; }

Task<GenCards> UiGenPos::genListGetCards(GenRequest r) {
    // The controls are the source of the filter here: their codes are written to the shared state
    // before the items are read. Dropdown 1 comes before 2 in the header, so a reset of the child
    // by its parent happens before the child's own code is set.
    for (const GenControlPtr& c : r.controls) {
        if (!c || !StringTools::startsWith(c->fieldName, kDropdown)) continue;
        // 8 is the length of "dropdown": "dropdown2" leaves "2". A name without a number is
        // skipped, and setCode() ignores a number outside 1..count.
        const std::optional<std::int64_t> i = NumericTools::parseInt(c->fieldName.substr(8));
        if (!i) continue;
        Dropdowns::setCode(static_cast<int>(*i), Field::dropdownGet(r.controls, c->fieldName));
    }
    const std::string search = Field::stringGet(r.controls, kSearch);
    GenCards cards = UiGenItemList::genListGetCards(Dropdowns::codes(), r.count, search, r.offset, r.after);
    const std::weak_ptr<UiGenPos> weak = self();
    for (const GenCardPtr& card : cards) {
        // Without an object id there is no item to choose, so the card keeps whatever tap it came
        // with.
        if (!card || card->objectId == 0) continue;
        card->select = [weak](PageRef context, std::int64_t id) { return onItemCard(weak, std::move(context), id); };
    }
    co_return cards;
}

Task<GenCardPtr> UiGenPos::genListGetCard(GenRequest r) {
    GenCardPtr card = UiGenItemList::getGenCardOf(tableName, r.objectId);
    if (!card || card->objectId == 0) co_return card;
    const std::weak_ptr<UiGenPos> weak = self();
    // The refreshed card needs the same tap action as in genListGetCards, or it would stop adding
    // to the ticket after its item changed.
    card->select = [weak](PageRef context, std::int64_t id) { return onItemCard(weak, std::move(context), id); };
    co_return card;
}

Task<std::optional<std::string>> UiGenPos::onSearchChanged(std::weak_ptr<UiGenPos> weak, GenControls controls) {
    // Marks the text as typed since the last scan, so that scanControls accepts the same barcode
    // scanned twice in a row as two scans.
    if (std::shared_ptr<UiGenPos> screen = weak.lock()) screen->state_->changedSinceScan = true;
    const std::string text = Field::stringGet(controls, kSearch);
    // With "BARCODE" in use, digits are taken for a scan in progress and leave the list alone
    // until the entry is confirmed. Letters, or an emptied field, refresh the list at once.
    if (Use::get("BARCODE") && !text.empty() && StringTools::isOnlyDigits(text)) co_return std::string();
    co_return std::string("{CMD:REFRESH_LIST}");
}

Task<std::string> UiGenPos::onSearchToggle(std::weak_ptr<UiGenPos> weak, GenControls controls) {
    std::shared_ptr<UiGenPos> screen = weak.lock();
    if (!screen) co_return std::string();
    // The side to show is the opposite of the present one: visible dropdowns mean the search comes
    // next. Without dropdowns it is the search in any case.
    const bool showSearch = Dropdowns::count() > 0 ? screen->isDropDownVisibleGet() : true;
    screen->isDropDownVisibleSet(!showSearch);
    posDisplayStep(controls, showSearch);
    co_return std::string("{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
}

Task<std::optional<std::string>> UiGenPos::onItemCard(std::weak_ptr<UiGenPos> weak, PageRef context,
                                                      std::int64_t itemId) {
    co_return co_await selectItem(std::move(weak), std::move(context), itemId);
}

// False sends the tap to the row form instead of adding the row at once. With a customer journal,
// finalPrice 12.1 and salePrice 0 give true when VAT is included and false when it is not. Without
// a ticket or journal, or with another journal type, no price is required.
bool UiGenPos::hasPrice(const Doc* ticket, const Item& item) {
    if (!ticket) return true;
    const std::shared_ptr<const Journal> journal = ticket->journal();
    if (!journal) return true;
    if (JournalLDAO::isTypeCustomer(journal->type))
        return journal->isVatIncluded ? item.finalPrice != 0 : item.salePrice != 0;
    if (JournalLDAO::isTypeSupplier(journal->type) || JournalLDAO::isTypeFactory(journal->type))
        return item.purchasePrice != 0;
    return true;
}

Task<std::string> UiGenPos::selectItem(std::weak_ptr<UiGenPos> weak, PageRef context, std::int64_t itemId) {
    std::shared_ptr<UiGenPos> screen = weak.lock();
    if (!screen) co_return std::string();
    if (!SessionService::agentPos()) {
        context.toast(TS::l("807^Please select an agent"));
        co_return std::string();
    }
    // Three outcomes: a failed read answers its error, a read that finds no item answers the
    // message below, and a found item stays owned by this result for the rest of the flow.
    Result<std::optional<Item>> read = ItemLDAO::get(itemId);
    if (!read.ok()) co_return read.error();
    if (!read.value()) {
        const std::string message = TS::lArgs("457^Item id {0} not found", {DynValue(itemId)});
        LogService::error("_selectItem(" + std::to_string(itemId) + "): " + message);
        co_return message;
    }
    const Item& item = *read.value();
    LogService::infoTitle("pos UiGenPos._selectItem: item selected " + std::to_string(item.id) + " " + item.itemId);
    // No ticket without a point-of-sale journal: the header says so already.
    std::shared_ptr<Doc> ticket = screen->newDoc();
    if (!ticket) {
        std::string refused = screen->lastError;
        co_return refused;
    }
    // A size, a colour or a batch or serial number has to be chosen by the user, and a missing
    // price has to be entered, so such items go on to the row form below.
    if (!ItemLDAO::isSize(item) && !ItemLDAO::isColor(item) && !ItemLDAO::isBatchSerial(item) &&
        hasPrice(ticket.get(), item)) {
        Result<std::int64_t> added = DocRowPosLDAO::rowAdd(item, *ticket);
        if (!added.ok()) co_return added.error();
        co_return std::string("{CMD:REFRESH_ALL}");
    }
    // There is no page left to open the form over, so the flow ends without a message.
    if (!context.mounted()) co_return std::string();
    const Opened opened = co_await openFormChecked(weak, context, GenListForms::docRowPos,
                                                   TS::l("808^Add item to ticket"), 0,
                                                   GenArgs{{"item_id", DynValue(item.id)}});
    // A ticket that could not be stored opened no form: its reason is the answer shown.
    if (!opened.opened) co_return opened.answer;
    co_return std::string("{CMD:REFRESH}");
}

namespace {

std::string posBarcodeLogOf(const Barcode& b) { return b.itemId + " " + b.size + " " + b.colorId; }

// A scan changes the ticket only: the ticket beside the list and the header are drawn again, the
// item cards stay as they are (no new search of the items on every scan).
constexpr const char* kPosScanAdded = "{CMD:REFRESH_PREVIEW}";

// On a narrow screen the ticket card is part of the header: the new card and pay button go into
// the header's own controls, which the header then takes in place.
void posRefreshHeaderCard(UiGenPos& screen, const GenControls& controls) {
    // No card in the header means the wide layout, where the ticket is drawn beside the list and
    // {CMD:REFRESH_PREVIEW} covers it.
    if (!Field::getControl(controls, UiGenPos::kCard)) return;
    for (const GenControlPtr& fresh : screen.headerTicketCard()) {
        if (!fresh) continue;
        // Paired by field name and changed in place: the header keeps its control objects, with
        // their actions, and takes over what they display.
        const GenControlPtr shown = Field::getControl(controls, fresh->fieldName);
        if (!shown) continue;
        if (fresh->fieldName == UiGenPos::kCard) {
            // Its visibility is the header's (the search shown or not).
            shown->genCard = fresh->genCard;
        } else {
            shown->label = fresh->label;
            shown->isVisible = fresh->isVisible;
        }
    }
}

}  // namespace

Task<std::string> UiGenPos::scan(std::weak_ptr<UiGenPos> weak, PageRef context, std::string text) {
    constexpr const char* keep = "{CMD:FOCUS=search}";
    std::shared_ptr<UiGenPos> screen = weak.lock();
    // Short or non-numeric text is ordinary search text: "12345" and "12345A" end here, "123456"
    // is looked up. The answer still puts the focus back for the next entry.
    if (!screen || text.size() < kPosMinBarcode || !StringTools::isOnlyDigits(text)) co_return std::string(keep);
    LogService::infoTitle("pos Search barcode: " + text);
    // A scan adds as a tap does: not without an agent.
    if (!SessionService::agentPos()) {
        context.toast(TS::l("807^Please select an agent"));
        co_return std::string(keep);
    }
    Result<std::vector<Barcode>> found = BarcodeLDAO::getListByBarcodeSync(text);
    if (!found.ok()) {
        LogService::error("pos Search barcode " + text + ": " + found.error());
        context.toast(TS::lArgs(kScanRefused, {DynValue(text), DynValue(found.error())}));
        co_return std::string(keep);
    }
    const std::vector<Barcode>& list = found.value();
    // Adding one of several matches would be a guess, so nothing is added and the user is told;
    // the log names the first two.
    if (list.size() > 1) {
        LogService::info(std::to_string(list.size()) + " Barcodes found: " + posBarcodeLogOf(list[0]) + ", " +
                         posBarcodeLogOf(list[1]));
        context.toast(TS::lArgs("805^Multiple barcodes found for '{0}'", {DynValue(text)}));
        co_return std::string(keep);
    }
    if (list.empty()) {
        LogService::info("0 Barcode found: " + text);
        context.toast(TS::lArgs(kScanNoMatch, {DynValue(text)}));
        co_return std::string(keep);
    }
    LogService::info("1 Barcode found: " + posBarcodeLogOf(list[0]));
    std::shared_ptr<Doc> ticket = screen->newDoc();
    if (!ticket) {
        context.toast(screen->lastError);
        co_return std::string(keep);
    }
    // The barcode the scan found is the one used: it is not looked up again.
    Result<std::int64_t> added = DocRowPosLDAO::addBarcode(*ticket, list[0]);
    if (!added.ok()) {
        LogService::error("pos Search barcode " + text + ", ticket " + std::to_string(ticket->id) + ": " +
                          added.error());
        context.toast(TS::lArgs(kScanRefused, {DynValue(text), DynValue(added.error())}));
        co_return std::string(keep);
    }
    // A negative row id without an error means that no row was added, which is told like an
    // unknown code.
    if (added.value() < 0) {
        context.toast(TS::lArgs(kScanNoMatch, {DynValue(text)}));
        co_return std::string(keep);
    }
    co_return std::string(kPosScanAdded) + keep;
}

Task<std::string> UiGenPos::scanControls(std::weak_ptr<UiGenPos> weak, PageRef context, GenControls controls) {
    std::shared_ptr<UiGenPos> screen = weak.lock();
    if (!screen) co_return std::string();
    const std::string text = Field::stringGet(controls, kSearch);
    // The reference stays valid across the wait below because the locked screen pointer lives in
    // this coroutine's frame.
    State& state = *screen->state_;
    // The field leaving the focus confirms what Enter confirmed already: not a second scan.
    if (!state.changedSinceScan && text == state.lastScan) co_return std::string();
    // Both are set before the wait, so a second confirmation that arrives while the scan is
    // running is seen as the same entry and dropped.
    state.lastScan = text;
    state.changedSinceScan = false;
    std::string answer = co_await scan(weak, std::move(context), text);
    // Only an added row empties the field; a refused code stays there, to be seen and typed over.
    if (StringTools::startsWith(answer, kPosScanAdded)) {
        if (GenControlPtr search = Field::getControl(controls, kSearch)) search->value = GenValue(std::string());
        // Matches the emptied field: when it then loses the focus, its empty text equals lastScan
        // and no scan is started.
        state.lastScan.clear();
        posRefreshHeaderCard(*screen, controls);
        // Without "BARCODE" the typed digits searched the items: the emptied field shows them all again.
        if (!Use::get("BARCODE")) answer.insert(std::string_view(kPosScanAdded).size(), "{CMD:REFRESH_LIST}");
    }
    co_return answer;
}

}  // namespace neska
