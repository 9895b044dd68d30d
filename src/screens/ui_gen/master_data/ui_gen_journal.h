#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct Journal;

// The journals: their list, cards, drop-down display, form, save and delete. A local-only or
// DBF-bridged folder keeps the journals it was made with: no journal is added or deleted there,
// by the form or by the save, and the form shows the identification and basic input only.
class UiGenJournal : public GenListForm {
public:
    UiGenJournal();

    std::string recordClassName() const override { return "Journal"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    // objectId: "" for 0, "journal <id> not found", else "<journalId> - <first name>" (its name when it has no names).
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The label of the type, or "188^journal type {0} unknown".
    static std::string getJournalTypeName(const std::string& type);
    // The validate callback of the type control: "194^...", "195^..." or "{CMD:UPDATE_CONTROLS}"
    // after the linked-journal controls were shown or hidden by the type.
    static std::string _validateType(const GenControls& controls);
    // Makes sure the layout name is a code of "INVOICE_LAYOUT": "" or the error. A code is added
    // only when a read that succeeded says it is missing.
    static std::string _addMissingLayout(const std::string& layoutName);
    // "" when the code may name a journal (it names files too), else why not.
    static std::string checkCode(const std::string& journalId);
    static GenCardPtr _getGenCard(const Journal& journal);

    static const std::string& localFolderAddRefusal();
    static const std::string& localFolderDeleteRefusal();

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
