// The third-party screen: construction, titles, the list and its cards, the drop-down and the
// delete.

#include "screens/ui_gen/master_data/ui_gen_third_party.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// Turns third-party records into list cards, single cards and drop-down texts, and removes a
// record on request. The kind held by the instance picks both the titles and the records that a
// page asks for. Pages follow a cursor: a filled page leaves the name and id of its last record on
// the last card and in nextPage_, and the next request goes on from there. The list and the
// refresh of one card share the same card builder, so a record looks alike in both. The delete
// consults shown_, which the form fills when it opens, and explains a result of 0 through
// lastError.
constexpr ArgbColor kThirdPartyRed = 0xFFD32F2F;
constexpr ArgbColor kThirdPartyGreen = 0xFF388E3C;
constexpr ArgbColor kThirdPartyBlue = 0xFF1967D2;

struct ThirdPartyTitles {
    const char* list;
    const char* singular;
};

// The texts come back untranslated, and the callers pass them through TS::l. The kind all leaves
// the switch by break and so shares the general titles after it.
ThirdPartyTitles thirdPartyTitles(ThirdPartyType type) {
    switch (type) {
        case ThirdPartyType::customer: return {"295^customers", "305^customer"};
        case ThirdPartyType::customerPos: return {"294^customers POS", "304^customer POS"};
        case ThirdPartyType::supplier: return {"296^suppliers", "306^supplier"};
        case ThirdPartyType::warehouse: return {"297^warehouses", "307^warehouse"};
        case ThirdPartyType::all: break;
    }
    return {"298^third parties", "308^third party"};
}

// Empty parts are dropped before joining, so a missing detail leaves no blank line on the card:
// {"", "Gent", ""} gives just "Gent".
std::string thirdPartyJoinLines(const std::vector<std::string>& parts) {
    std::vector<std::string> kept;
    for (const std::string& p : parts)
        if (!p.empty()) kept.push_back(p);
    return StringTools::join(kept, "\n");
}

}  // namespace

UiGenThirdParty::UiGenThirdParty(std::string name, ThirdPartyType type)
    : GenListForm(std::move(name)), thirdPartyType(type) {
    listPreview = true;
}

// The static is set up at the first call on a thread, and later calls there return the same
// pointer. That is how instances registered for different kinds come to share one flag.
std::shared_ptr<bool> UiGenThirdParty::peppolRunning() {
    static thread_local const std::shared_ptr<bool> running = std::make_shared<bool>(false);
    return running;
}

std::string UiGenThirdParty::genNameSingular() const { return TS::l(thirdPartyTitles(thirdPartyType).singular); }

Task<std::string> UiGenThirdParty::genListGetTitle(GenRequest) { co_return TS::l(thirdPartyTitles(thirdPartyType).list); }

Task<std::string> UiGenThirdParty::genFormGetTitle(GenRequest r) {
    co_return MasterDataCommon::formTitle(r.objectId, genNameSingular());
}

// The code follows the name only when it is not an automatic one: name "Dupont" with code "DUP" is
// titled "Dupont (DUP)", with an automatic code just "Dupont".
GenCardPtr UiGenThirdParty::card(const ThirdParty& t) {
    const bool automatic = ThirdPartyLDAO::isAutomaticCode(t);
    std::string title = t.name;
    if (!automatic) title += " (" + t.thirdPartyCode + ")";
    const std::string contact =
        StringTools::concatenate({t.civilityCode, t.contactFirstName, t.contactName, t.email}, " - ");
    // The VAT country depends on the number: without a number this line is empty, even if a
    // country is stored, and the join drops it.
    const std::string vat = t.vatNumber.empty() ? "" : t.vatCountryCode + " " + t.vatNumber;
    const std::string body = thirdPartyJoinLines({contact, t.addrCity, vat});
    // The supplier role is tested first, so a record that is both supplier and customer is red.
    // Blue is left for records with neither role.
    const ArgbColor colour = t.isSupplier ? kThirdPartyRed : t.isCustomer ? kThirdPartyGreen : kThirdPartyBlue;
    // A private person: a generated code, no contact name, no VAT number.
    const bool person = automatic && t.contactName.empty() && t.vatNumber.empty();
    GenControls text{Field::textControl(title, {.textStyle = TextStyle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700}})};
    if (!body.empty())
        text.push_back(Field::textControl(body, {.textStyle = TextStyle{.color = 0xFF898989, .fontSize = 14}}));
    return GenCard::make({GenCardColumn::fixedWidth({GenControl::iconControl(GenIcon{person ? "person" : "business", colour})}, 35),
                          GenCardColumn::variableWidth(std::move(text), 100)},
                         t.id);
}

Task<GenCards> UiGenThirdParty::genListGetCards(GenRequest r) {
    // The page is read at one moment, its reads in one read transaction. Nothing here waits.
    SqliteService::ReadScope reads;
    // The keywords are taken out of the typed filter first; only the rest is searched as text,
    // while the flags choose deleted or hidden records.
    const BaseLDAO::DeletedSleepFilter keywords = BaseLDAO::getDeletedSleepFilter(r.filter);
    ThirdPartyListOptions options{.count = r.count,
                                  .filter = keywords.rest,
                                  .isDeleted = keywords.showDeleted,
                                  .isHidden = keywords.showHidden,
                                  .offset = r.offset};
    // The next page of the same list starts after the last card shown: the list says which, else
    // the page this screen served last.
    if (r.after) options.after = ThirdPartyListCursor{r.after->value, r.after->id};
    else if (r.offset > 0 && nextPage_ && nextPage_->offset == r.offset && nextPage_->search == keywords.rest &&
             nextPage_->isDeleted == keywords.showDeleted && nextPage_->isHidden == keywords.showHidden)
        options.after = nextPage_->after;
    Result<std::vector<ThirdParty>> page = ThirdPartyLDAO::getList(thirdPartyType, options);
    // A failed read forgets the remembered page, so that a later request cannot continue from a
    // position that belongs to an earlier list.
    if (!page.ok()) {
        nextPage_.reset();
        co_return getErrorCards(page.error());
    }
    // With offset 0 and 50 records, offset 50 is remembered with the 50th name and id. A request
    // for offset 50 with the same search and flags then starts after that record. If any of these
    // differ, only the plain offset is used.
    if (page->empty()) nextPage_.reset();
    else
        nextPage_ = NextPage{keywords.showDeleted, keywords.showHidden, keywords.rest,
                             r.offset + static_cast<std::int64_t>(page->size()),
                             ThirdPartyListCursor{page->back().name, page->back().id}};
    GenCards cards;
    cards.reserve(page->size());
    for (const ThirdParty& t : page.value()) cards.push_back(card(t));
    if (!cards.empty()) cards.back()->pageKey = GenPageKey{page->back().name, page->back().id};
    co_return cards;
}

// A failed read and a missing record both come back as an error card, so the list still gets
// something to show in that place.
Task<GenCardPtr> UiGenThirdParty::genListGetCard(GenRequest r) {
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value())
        co_return getErrorCard(tableName + ".genListGetCard: thirdParty id " + std::to_string(r.objectId) + " not found");
    co_return card(*found.value());
}

// Id 0 stands for no choice and gives an empty text. A failure is returned as the display text
// itself, not through lastError.
Task<std::string> UiGenThirdParty::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(r.objectId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return "third party " + std::to_string(r.objectId) + " not found";
    co_return found.value()->name;
}

Task<std::int64_t> UiGenThirdParty::genFormDelete(GenRequest r) {
    // The coroutine pauses below while the job runs, and the screen could be released meanwhile.
    // This pointer keeps it alive, so lastError can still be written afterwards.
    std::shared_ptr<GenListForm> keep = shared_from_this();
    std::shared_ptr<MasterDataShown> shown = shown_;
    lastError.clear();
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(r.objectId);
    if (!found.ok()) {
        lastError = found.error();
        co_return 0;
    }
    if (!found.value()) {
        lastError = "ERROR genDelete: the thirdParty id " + std::to_string(r.objectId) + " does not exist";
        co_return 0;
    }
    // The job captures this shared pointer by value, so it owns the record it deletes and does not
    // depend on the coroutine's own variables.
    auto record = std::make_shared<ThirdParty>(std::move(*found.value()));
    // The record has just been read again, so its current deleted flag is what gets checked, and a
    // refusal comes before the job is started.
    if (std::string stale = shown->check(r.objectId, record->deleted, "thirdParty"); !stale.empty()) {
        lastError = stale;
        co_return 0;
    }
    const std::int64_t id = r.objectId;
    const std::string e =
        co_await MasterDataCommon::runServerJob(r.context, [record] { return ThirdPartyLDAO::delete_(*record); });
    keep->lastError = e;
    if (!e.empty()) co_return 0;
    co_return id;
}

}  // namespace neska
