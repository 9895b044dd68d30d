#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Action;

// The screen of the follow-up actions: listed, searched, previewed, edited and deleted. Each
// operation forwards to the part that owns its concern, in the files beside this one: the list
// (ui_gen_action_list.cpp), one card (ui_gen_action_card.cpp), the preview
// (ui_gen_action_preview.cpp), the form (ui_gen_action_form.cpp), save (ui_gen_action_save.cpp)
// and delete (ui_gen_action_delete.cpp).
//
// It keeps no record between two operations; only lastError.
class UiGenAction : public GenListForm {
public:
    UiGenAction();

    std::string recordClassName() const override { return "Action"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
};

// Title, first controls and the cards of a page.
class UiGenActionList {
public:
    // "926^actions".
    static std::string title();
    static GenControls firstControls();
    // The deleted keyword splits the search; then a page by actionId: a number selects the
    // document number, "TODO", "WAIT", "OK" or "KO" (any case) the status, any other text the
    // bodies holding it. A failed read answers one error card.
    static GenCards cards(const GenRequest& r);
};

// One card: the title and the body, then the synchronisation icon and the status button.
class UiGenActionCard {
public:
    static GenCardPtr card(const Action& action);
    // The card of a stored action, or an error card naming the operation and the id.
    static GenCardPtr cardOf(const std::string& tableName, std::int64_t id);
    // A Peppol sending: "927^{0} Sending {1}-{2} to Peppol" with the start date as dd/MM/yy
    // (local time), the journal and the number; any other type: the subject.
    static std::string title(const Action& action);
    // "TODO" blue, "OK" green, "KO" red, "WAIT" orange, anything else black.
    static ArgbColor statusColor(const std::string& status);
    static std::string statusButtonName(std::int64_t id) { return "btnStatus" + std::to_string(id); }
};

// The buttons, then the access point's answers of the action.
class UiGenActionPreview {
public:
    static GenControls controls(const GenRequest& r);
    static constexpr const char* kErrorsField = "errors";
};

// The edit form: type and folder, subject and body, Save and Cancel.
class UiGenActionForm {
public:
    // "43^add" for a new action, "44^modify" + " " + "922^action" for a stored one, "" when the
    // id has none.
    static std::string title(std::int64_t objectId);
    // objectId 0: a new action. An id without action: the error form naming it.
    static GenControls controls(GenListForm& screen, const GenRequest& r);
};

// Save: type, folder, subject and body of the form go through the data layer's checked save.
class UiGenActionSave {
public:
    // The saved action's local id, or 0 with lastError (the form then stays open with it).
    static std::int64_t save(GenListForm& screen, const GenRequest& r);
    // The status a new action starts with (one is required to store it).
    static constexpr const char* kNewStatus = "TODO";
};

// Delete or undelete, as a background job of the page (the server may be asked first).
class UiGenActionDelete {
public:
    // The id, or 0 with lastError. The screen is held by the flow, which waits on the job.
    static Task<std::int64_t> remove(std::shared_ptr<GenListForm> screen, GenRequest r);
};

}  // namespace neska
