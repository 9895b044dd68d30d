/*
 * Picks the screen that opens first: the Pos list when isPos() holds, otherwise the Dashboard
 * form.
 */
#include "simple_form_generator/gen_menu_item.h"

#include "services/base/session_service.h"
#include "services/base/translation_service.h"

namespace neska {

GenMenuItem SessionService::getFirstForm() {
    if (isPos()) return GenMenuItem::list("Pos", TS::l("970^POS"));
    return GenMenuItem::form("Dashboard", TS::l("416^Dashboard"));
}

}  // namespace neska
