/*
 * Holds the till's current sales ticket and the settings of the point-of-sale list. newDoc creates
 * the ticket on first need and then keeps returning the same object, setNewDoc swaps it,
 * refreshNewDoc reloads its content in place and startNewTicket replaces it once the old one may
 * be suspended.
 */
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_open_ticket.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_state.h"

#include <memory>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"

namespace neska {

UiGenPos::UiGenPos() : GenListForm(GenListForms::pos), state_(std::make_unique<State>()) {
    isFolderSpecific = true;
    lastError.clear();
    // What the pages see: the items with the ticket beside them, no search or add of the list's own.
    listSearch = false;
    // The ticket is shown beside the items only where the screen is wide enough.
    listPreview = !isNarrowScreen();
    // The ticket beside the items is the till's, whichever item is shown or searched for.
    previewShowsCard = false;
    listAdd = false;
    listForm = true;
    listMaxWidth = 700;
    formDelete = true;
    formSave = true;
    formMaxWidth = 700;
}

// Defined here, where State is a complete type, because destroying the unique_ptr to it requires
// that.
UiGenPos::~UiGenPos() = default;

// Gives an empty pointer when no shared_ptr owns this object.
std::weak_ptr<UiGenPos> UiGenPos::self() { return std::static_pointer_cast<UiGenPos>(weak_from_this().lock()); }

// Null when nothing is registered under that name or the registered form is of another class.
std::shared_ptr<UiGenPos> UiGenPos::registered() {
    return std::dynamic_pointer_cast<UiGenPos>(GenListForm::getRegistered(GenListForms::pos));
}

namespace {

std::string posAgentCode() {
    const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
    return agent ? agent->agentCode : std::string();
}

}  // namespace

std::shared_ptr<Doc> UiGenPos::newDoc() {
    // A failed creation leaves newDoc_ null, so the next call tries again.
    if (newDoc_) return newDoc_;
    const std::shared_ptr<const Journal>& journal = SessionService::journalPos();
    if (!journal) {
        lastError = TS::l("147^No journal available for POS");
        return nullptr;
    }
    Result<Doc> made = DocLDAO::createSale(*journal, posAgentCode());
    if (!made.ok()) {
        lastError = made.error();
        LogService::error("pos UiGenPos.newDoc: " + made.error());
        return nullptr;
    }
    newDoc_ = std::make_shared<Doc>(std::move(made).value());
    LogService::infoTitle("pos UiGenPos.newDoc: new doc created " + UiGenDoc::logIds(*newDoc_) + ", sqlid " +
                          std::to_string(newDoc_->externalIntId) + ", uuid " + newDoc_->sysUId);
    return newDoc_;
}

// Unlike newDoc, this never creates a ticket and may return null.
std::shared_ptr<Doc> UiGenPos::heldDoc() const { return newDoc_; }

void UiGenPos::setNewDoc(std::shared_ptr<Doc> doc) {
    newDoc_ = std::move(doc);
    LogService::infoTitle("pos UiGenPos.newDoc: new doc set " +
                          (newDoc_ ? UiGenDoc::logIds(*newDoc_) + ", sqlid " + std::to_string(newDoc_->externalIntId) +
                                         ", uuid " + newDoc_->sysUId
                                   : std::string("null")));
}

std::string UiGenPos::refreshNewDoc() {
    // A ticket not yet stored has nothing to reload, which counts as success.
    if (!newDoc_ || isNewRecordId(newDoc_->id)) return "";
    Result<std::optional<Doc>> read = DocLDAO::getSync(newDoc_->id);
    if (!read.ok()) return read.error();
    if (!read.value()) return "Doc id " + std::to_string(newDoc_->id) + " not found";
    // The held object stays the same: the row screens and the payment hold it too.
    *newDoc_ = std::move(*read.value());
    return "";
}

std::string UiGenPos::startNewTicket() {
    // A ticket the open list would not show would hide its moved stock: it stays the current one.
    if (newDoc_) {
        if (std::string refused = UiGenPosOpenTicket::suspendRefusal(*newDoc_); !refused.empty()) return refused;
    }
    // From here on every failure returns its reason and leaves the current ticket in place,
    // because setNewDoc comes last. newDoc would not do here, since it returns the held ticket.
    const std::shared_ptr<const Journal>& journal = SessionService::journalPos();
    if (!journal) return TS::l("147^No journal available for POS");
    Result<Doc> made = DocLDAO::createSale(*journal, posAgentCode());
    if (!made.ok()) return made.error();
    setNewDoc(std::make_shared<Doc>(std::move(made).value()));
    return "";
}

bool UiGenPos::isDropDownVisibleGet() {
    // The number of dropdowns decides only the first answer, which is then remembered until the
    // setter changes it.
    if (!dropDownVisible_) dropDownVisible_ = Dropdowns::count() > 0;
    return *dropDownVisible_;
}

// Without any dropdowns a request to show them is stored as false.
void UiGenPos::isDropDownVisibleSet(bool visible) { dropDownVisible_ = Dropdowns::count() == 0 ? false : visible; }

}  // namespace neska
