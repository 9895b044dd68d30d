/*
 * Shows stored settings as read-only cards and offers a form without controls, whose save only
 * empties the settings cache. The list and the single-card read both build their cards through
 * cardOf, so a card fetched again looks as it did in the list and the masking in valueLine holds
 * for both. Read failures become error cards, while lastError is written by the form methods
 * alone.
 */
#include "screens/ui_gen/ui_gen_param.h"

#include <string>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/secure_storage.h"
#include "base/services/translation_service.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kBlack = 0xFF000000;
constexpr ArgbColor kGrey = 0xFF898989;

}  // namespace

UiGenParam::UiGenParam() : GenListForm(GenListForms::param) {}

std::vector<std::string> UiGenParam::listTables() const { return {LookupCode::recordSchema().className}; }

Task<std::string> UiGenParam::genListGetTitle(GenRequest) { co_return TS::l("819^All settings"); }

Task<GenCards> UiGenParam::genListGetCards(GenRequest r) {
    LookupCodeLDAO::ListOptions options;
    // The filter "deleted" is a switch, not a search text, so it is blanked on the next line;
    // otherwise the deleted codes would also have to match that word.
    options.isDeleted = r.filter == "deleted";
    options.filter = options.isDeleted ? std::string() : r.filter;
    options.offset = r.offset;
    options.count = r.count;
    Result<std::vector<LookupCode>> codes = LookupCodeLDAO(GenListForms::param, false).getList(options);
    if (!codes.ok()) co_return getErrorCards(codes.error());
    GenCards cards;
    for (const LookupCode& code : codes.value()) cards.push_back(cardOf(code));
    co_return cards;
}

Task<GenCardPtr> UiGenParam::genListGetCard(GenRequest r) {
    Result<std::optional<LookupCode>> code = LookupCodeLDAO::get(r.objectId);
    if (!code.ok()) co_return getErrorCard(code.error());
    // The Result reports a failed read, the optional inside it a missing record; both must be
    // tested before the value is dereferenced.
    if (!code.value())
        co_return getErrorCard(tableName + ".genListGetCard: lookupCode id " + std::to_string(r.objectId) +
                               " not found");
    co_return cardOf(*code.value());
}

Task<std::string> UiGenParam::genFormGetTitle(GenRequest) { co_return TS::l("820^Setting"); }

Task<GenControls> UiGenParam::genFormGetControls(GenRequest) {
    lastError.clear();
    co_return GenControls{};
}

// Writes no record. The 1 sets it apart from genFormDelete, which answers 0 and leaves a text in
// lastError.
Task<std::int64_t> UiGenParam::genFormSave(GenRequest) {
    lastError.clear();
    CacheService::clearSettings();
    co_return 1;
}

Task<std::int64_t> UiGenParam::genFormDelete(GenRequest) {
    lastError = TS::l("821^There is no delete action for this form");
    co_return 0;
}

// A secret is shown as set, never as itself, as the settings log does.
std::string UiGenParam::valueLine(const LookupCode& code) {
    // The value is the second entry; a code with fewer than two reads as empty.
    const std::string value = code.valueAlphas.size() > 1 ? code.valueAlphas[1] : std::string();
    // An empty secret stays empty, so the card still tells an unset key from a set one.
    if (!value.empty() && SecureStorage::isSecretKey(code.code)) return "****";
    return value;
}

GenCardPtr UiGenParam::cardOf(const LookupCode& code) {
    GenControls texts = {
        GenControl::text(code.code, {.textStyle = TextStyle{.color = kBlack, .fontSize = 14, .fontWeight = 700}}),
        GenControl::text(valueLine(code), {.textStyle = TextStyle{.color = kGrey, .fontSize = 14}}),
    };
    return GenCard::make({GenCardColumn::variableWidth(std::move(texts), 100)}, code.id);
}

}  // namespace neska
