// The list of the follow-up actions: its title and the cards of a page.

#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/base_ldao.h"

namespace neska {

std::string UiGenActionList::title() { return TS::l("926^actions"); }

GenControls UiGenActionList::firstControls() { return {}; }

GenCards UiGenActionList::cards(const GenRequest& r) {
    const auto [isDeleted, search] = BaseLDAO::getDeletedFilter(r.filter);
    std::optional<ActionLDAO::ListCursor> after;
    if (r.after) after = ActionLDAO::ListCursor{r.after->value, r.after->id};
    Result<std::vector<Action>> page = ActionLDAO::getList(r.count, search, isDeleted, after ? 0 : r.offset, after);
    if (!page.ok()) return GenListForm::getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const Action& action : page.value()) cards.push_back(UiGenActionCard::card(action));
    // The next page starts after this one's last action, on the key's index.
    if (!cards.empty()) cards.back()->pageKey = GenPageKey{page->back().actionId, page->back().id};
    return cards;
}

}  // namespace neska
