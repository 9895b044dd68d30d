#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/agent_pos_ldao.h"

namespace neska {

// The list on which the cashier chooses the agent who works at the till. An agent without
// password is taken at once; one with a password only after it was typed in the pop-up of its
// card. Opened as the first screen of a point-of-sale session (it then leads to the point of
// sale) or pushed over the point of sale's ticket with parent "Pos" (it then closes back onto
// the ticket with the chosen agent's id). The typed password is never logged and is emptied
// after a wrong try.
class UiGenAgentSelect : public GenListForm {
public:
    UiGenAgentSelect();

    std::vector<std::string> listTables() const override { return {"AgentPos"}; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;

    static constexpr ArgbColor kCurrentBlue = 0xFF2196F3;
    static constexpr ArgbColor kOtherBlueGrey = 0xFF607D8B;

    // The card of one agent, for a list opened with that parent table name.
    static GenCardPtr agentCard(const AgentPosLDAO::Listed& agent, const std::string& parentTableName);
    // The name, or the code in proper case when the agent has no name.
    static std::string shownName(const AgentPosLDAO::Listed& agent);
    // Compares every character of the longer text whatever differs first, so that the time
    // taken tells neither where the texts differ nor how long the stored one is.
    static bool samePassword(std::string_view typed, std::string_view stored);

    // The tap on a card: popupControls are the card's pop-up controls.
    static Task<std::string> changeAgent(GenControls popupControls, PageRef page, std::int64_t id,
                                         std::string parentTableName);
    // " Ok " in the pop-up of the agent with that local id.
    static Task<std::string> confirmPassword(GenControls controls, PageRef page, std::int64_t id,
                                             std::string parentTableName);

    // The pop-up's control names for the agent with local id n.
    static std::string popupBeginName(std::int64_t n) { return "popup-begin" + std::to_string(n); }
    static std::string passwordName(std::int64_t n) { return "password" + std::to_string(n); }
};

}  // namespace neska
