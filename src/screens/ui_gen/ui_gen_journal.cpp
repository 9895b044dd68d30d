/*
 * Turns a journal id into the one line a drop-down shows for it. A failed read or an unknown id
 * also comes back as that line's text, and lastError is left alone.
 */
#include "screens/ui_gen/ui_gen_journal.h"

#include <optional>
#include <string>

#include "model/om_api/journal.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

UiGenJournal::UiGenJournal() : GenListForm(GenListForms::journal) {}

Task<std::string> UiGenJournal::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    Result<std::optional<Journal>> journal = JournalLDAO::get(r.objectId);
    if (!journal.ok()) co_return journal.error();
    if (!journal.value()) co_return "journal " + std::to_string(r.objectId) + " not found";
    const Journal& j = *journal.value();
    // A journal whose names were never filled shows its single name.
    const std::string name = !j.names.empty() && !j.names.front().empty() ? j.names.front() : j.name;
    // Just the first name is tried: journalId "VT", names {"", "Ventes"} and name "Sales" give "VT
    // - Sales".
    co_return j.journalId + " - " + name;
}

}  // namespace neska
