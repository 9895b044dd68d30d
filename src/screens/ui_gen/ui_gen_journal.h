#pragma once

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The screen of the journals. For now it answers the drop-downs that name a journal (the document
// list's header among them); its list and form come with the master-data screens.
class UiGenJournal : public GenListForm {
public:
    UiGenJournal();

    // objectId: "" for 0, "journal <id> not found", else "<journalId> - <first name>" (its name when it has no names).
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;
};

}  // namespace neska
