// The point-of-sale agent screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_agent_pos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_agent_pos.h"
#include "model/om_api/agent_pos.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/agent_pos_ldao.h"

namespace neska {

namespace {

// Lists, shows and edits point-of-sale agents by way of the shared MasterDataFlow, to which these
// traits give the texts, the storage calls and the card. List, title and drop-down requests pass
// straight to the flow, while the form is laid out here because of its password and its many
// rights. Building the form notes the agent's id and deleted state in shown_, which genFormDelete
// later hands to the flow. On save the flow calls back a lambda that writes the controls into the
// record and settles what becomes of the code and the password.
struct AgentPosTraits {
    using Record = AgentPos;
    static const char* tableName() { return "AgentPos"; }
    static const char* screenClass() { return "UiGenAgentPos"; }
    static const char* recordName() { return "agentPos"; }
    static const char* formRecordName() { return "AgentPos"; }
    static std::string singular() { return TS::l("396^POS agent"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: AgentPos id " + std::to_string(id) + ": not found"; }
    // The id is joined in before the translation, so for id 7 TS::l receives "398^AgentPos id 7
    // not found".
    static std::string deleteNotFound(std::int64_t id) { return TS::l("398^AgentPos id " + std::to_string(id) + " not found"); }
    static std::string duplicateMessage() { return TS::l("397^A POS agent with the same code already exists"); }
    static std::string dropdownNotFound(std::int64_t id) { return "AgentPos " + std::to_string(id) + " not found"; }
    static Result<std::optional<AgentPos>> get(std::int64_t id) { return AgentPosLDAO::get(id); }
    static Result<AgentPos> create() { return AgentPosLDAO::create(); }
    static Result<std::vector<AgentPos>> list(bool isDeleted, const std::string& search, std::int64_t offset,
                                              std::int64_t count) {
        // Offset and count are both 64-bit integers and arrive in another order than the fields
        // stand in, so naming the fields keeps them from being swapped.
        return AgentPosLDAO::getList({.count = count, .filter = search, .isDeleted = isDeleted, .offset = offset});
    }
    static Result<std::optional<AgentPos>> sameKey(const AgentPos& a) { return AgentPosLDAO::getSameKeyObject(a); }
    static std::string save(AgentPos& a) { return AgentPosLDAO::save(a); }
    static std::string remove(AgentPos& a) { return AgentPosLDAO::delete_(a); }
    static std::string dropdownText(const AgentPos& a) { return a.agentCode; }
    static GenCardPtr card(const AgentPos& a) { return UiGenAgentPos::_getGenCard(a); }
};

using AgentPosFlow = MasterDataFlow<AgentPosTraits>;

// Keeps the words whose flag is set, in the order given, each translated before the join. With
// open set and close not set, the result is the one word for open; with no flag set there is no
// word, and _can then leaves the line out.
std::string agentWords(const std::vector<std::pair<bool, const char*>>& flags) {
    std::vector<std::string> words;
    for (const auto& [set, word] : flags)
        if (set) words.push_back(TS::l(word));
    return StringTools::join(words, ", ");
}

}  // namespace

UiGenAgentPos::UiGenAgentPos() : GenListForm(GenListForms::agentPos) {}

Task<std::string> UiGenAgentPos::genListGetTitle(GenRequest) { co_return TS::l("386^POS agents"); }

Task<GenCards> UiGenAgentPos::genListGetCards(GenRequest r) { co_return AgentPosFlow::listCards(r); }

Task<GenCardPtr> UiGenAgentPos::genListGetCard(GenRequest r) { co_return AgentPosFlow::listCard(r.objectId); }

Task<std::string> UiGenAgentPos::genFormGetTitle(GenRequest r) { co_return AgentPosFlow::formTitle(r.objectId); }

Task<std::string> UiGenAgentPos::genGetDropdownDisplay(GenRequest r) { co_return AgentPosFlow::dropdown(r.objectId); }

// Only two of the cash drawer rights offered in the form are told on the card.
std::string UiGenAgentPos::_canCashdraw(const AgentPos& a) {
    return agentWords({{a.canAddCashdrawOpening, "390^open"}, {a.canCloseCashdrawer, "391^close"}});
}

// A short selection for the card: a right such as canModifyDiscount can be set in the form without
// showing up here.
std::string UiGenAgentPos::_canModify(const AgentPos& a) {
    return agentWords({{a.canModifyPrice, "392^price"},
                       {a.canModifyPreviousRows, "393^previous rows"},
                       {a.canModifyHisSales, "394^his sales"},
                       {a.canModifyAllSales, "395^all sales"}});
}

// Gives no, one or two lines. An agent with canCloseCashdrawer alone gets just the cash drawer
// line, built from label 388 and the translated word of 391.
GenControls UiGenAgentPos::_can(const AgentPos& a) {
    const TextStyle grey{.color = 0xFF898989, .fontSize = 12};
    GenControls lines;
    // The list is joined to the numbered label before the translation.
    if (std::string cash = _canCashdraw(a); !cash.empty())
        lines.push_back(Field::textControl(TS::l("388^can cashdrawer: " + cash), {.textStyle = grey}));
    if (std::string modify = _canModify(a); !modify.empty())
        lines.push_back(Field::textControl(TS::l("389^can modify: " + modify), {.textStyle = grey}));
    return lines;
}

GenCardPtr UiGenAgentPos::_getGenCard(const AgentPos& a) {
    // The brackets around the choice are needed: + binds tighter than ?:, so without them the
    // whole sum would become the condition. Code "A1" with a password reads "A1", three spaces and
    // the note; without one the three spaces stay at the end.
    const std::string title = a.agentCode + "   " + (a.password.empty() ? "" : TS::l("387^(password protected)"));
    return Field::card(a, title, {.body = a.name, .controlsUnderBody = _can(a)});
}

Task<GenControls> UiGenAgentPos::genFormGetControls(GenRequest r) {
    GenControls error;
    // When there is no agent to show, the result is empty and error holds the controls to return
    // in its place.
    std::optional<AgentPos> agent = AgentPosFlow::formRecord(*this, r.objectId, error);
    if (!agent) co_return error;
    // Notes what this form displays; genFormDelete passes the same shown_ on to the flow.
    shown_->remember(agent->id, agent->deleted);
    DicAgentPos dic;
    FieldDictionary fields(dic, &*agent);
    GenControls controls;
    GenControlPtr code = fields.control("agentCode");
    // The code can be typed only while the agent is new. genFormSave keeps to the same rule by
    // putting the stored code back.
    code->isReadOnly = r.objectId != 0;
    controls.push_back(code);
    controls.push_back(fields.control("name"));
    controls.push_back(fields.control("isGetPassword"));
    // The secret is never loaded into a control: empty keeps it, the switch removes it.
    GenControlPtr password = fields.control("password");
    // The control was made from the record, so its current, initial and previous values are all
    // overwritten; blanking just one could leave the stored text in another.
    password->value = GenValue(std::string());
    password->initialValue = GenValue(std::string());
    password->previousValue = GenValue(std::string());
    password->obscureText = true;
    controls.push_back(password);
    // Offered only where there is a password to remove. It starts off and is no field of the
    // record, so genFormSave looks it up by kRemovePassword.
    if (!agent->password.empty())
        controls.push_back(Field::booleanControl(false, kRemovePassword, TS::l("3763^Remove the password")));
    controls.push_back(fields.control("picture"));
    controls.push_back(fields.control("comment"));
    controls.push_back(fields.control("displayOrder"));
    // Adds the controls in the order of the names, which are looked up as text; a name must match
    // the dictionary exactly, and the compiler cannot check that.
    const auto flags = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) controls.push_back(fields.control(n));
    };
    // Each heading has to be pushed before the flags it covers, as the layout is simply the order
    // of this list. The "can modify" sub-heading comes back under all four families.
    controls.push_back(FieldDictionary::family(DicAgentPos::familyCashdrawer()));
    controls.push_back(FieldDictionary::subFamily(DicAgentPos::subFamilyCanAdd()));
    flags({"canAddCashdrawOpening", "canCloseCashdrawer", "canAddBankTransfer", "canAddExpense", "canAddRevenue",
           "canAddCustomerPayment", "canAddSupplierPayment"});
    controls.push_back(FieldDictionary::subFamily(DicAgentPos::subFamilyCanModify()));
    flags({"canModifyHisCashTransactions", "canModifyAllCashTransactions"});
    controls.push_back(FieldDictionary::family(DicAgentPos::familyTicketDetail()));
    controls.push_back(FieldDictionary::subFamily(DicAgentPos::subFamilyCanModify()));
    flags({"canModifyPrice", "canModifyDiscount", "canModifyDescription", "canModifyPreviousRows"});
    controls.push_back(FieldDictionary::family(DicAgentPos::familyReviewHistory()));
    controls.push_back(FieldDictionary::subFamily(DicAgentPos::subFamilyCanModify()));
    flags({"canModifyHisSales", "canModifyAllSales", "canModifyHisOrders", "canModifyAllOrders",
           "canModifyAllDocuments", "canModifyHisPayments", "canModifyAllPayments"});
    controls.push_back(FieldDictionary::family(DicAgentPos::familyMiscellaneous()));
    controls.push_back(FieldDictionary::subFamily(DicAgentPos::subFamilyCanModify()));
    flags({"canModifyCustomers", "canNegativeStock"});
    MasterDataCommon::addButtons(controls, agent->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenAgentPos::genFormSave(GenRequest r) {
    // Worked out before the call and captured by value, so the lambda does not depend on the
    // request.
    const bool isNew = r.objectId == 0;
    co_return AgentPosFlow::save(*this, r, [isNew](AgentPos& agent, GenControls& controls) -> std::string {
        // Password and code are copied before saveControlsToObj overwrites the record; afterwards
        // the stored values could not be recovered from it.
        const std::string stored = agent.password;
        const std::string storedCode = agent.agentCode;
        DicAgentPos dic;
        FieldDictionary fields(dic, &agent);
        // A non-empty text is an error and ends the callback before the code and password are
        // settled.
        if (std::string e = fields.saveControlsToObj(controls); !e.empty()) return e;
        // The code of a stored agent is read-only; a code since gone from the "AGENT" table reads
        // back empty from its drop-down, and must not be lost.
        if (!isNew) agent.agentCode = storedCode;
        // The switch wins over the field. With "old" stored, an empty field keeps "old", typing
        // "new" stores "new", and the switch leaves no password even if "new" was typed.
        if (Field::booleanGet(controls, kRemovePassword)) agent.password.clear();
        else if (agent.password.empty()) agent.password = stored;
        // What was typed is not kept in the form once written.
        if (GenControlPtr typed = FieldDictionary::getControl(controls, "password")) typed->value = GenValue(std::string());
        return "";
    });
}

Task<std::int64_t> UiGenAgentPos::genFormDelete(GenRequest r) {
    // Passing shared_from_this() gives the flow a share in this form, so it stays alive while the
    // removal is suspended. The request is moved because it is not used again.
    const std::int64_t id = co_await AgentPosFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
