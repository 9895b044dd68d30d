#pragma once

#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct AgentPos;

// The point-of-sale agents. Their password stays as stored (the server and the agent selection
// compare the text), but no control ever holds it: the form's field starts empty, an empty field
// keeps the stored password, and a switch removes it. Cards only tell that there is one.
class UiGenAgentPos : public GenListForm {
public:
    UiGenAgentPos();

    std::string recordClassName() const override { return "AgentPos"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    static GenCardPtr _getGenCard(const AgentPos& agent);
    static GenControls _can(const AgentPos& agent);
    static std::string _canCashdraw(const AgentPos& agent);
    static std::string _canModify(const AgentPos& agent);

    static constexpr const char* kRemovePassword = "removePassword";

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
