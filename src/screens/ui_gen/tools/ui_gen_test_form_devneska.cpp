#include "screens/ui_gen/tools/ui_gen_test_form_devneska.h"

#include <map>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/agent_pos_ldao.h"

namespace neska {

UiGenTestFormDevNeSka::UiGenTestFormDevNeSka() : GenListForm(kName) {
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenTestFormDevNeSka::genFormGetTitle(GenRequest) { co_return std::string("Test form only Dev NeSka"); }

std::map<std::string, std::string> UiGenTestFormDevNeSka::sampleMap() {
    return {{"01", ""}, {"02", "Champ 1"}, {"03", "Champ 2"}, {"04", "Champ 3"}};
}

Task<std::string> UiGenTestFormDevNeSka::validButton1(GenControls controls, PageRef context) {
    const std::string value = Field::stringGet(controls, "result");
    PopupRequest popup;
    popup.message = "Valeur du contrôle 'Zone de saisie libre' que je veux contrôler : " + value;
    popup.buttons = {"OK"};
    co_await context.popup(std::move(popup));
    co_return std::string();
}

Task<GenControls> UiGenTestFormDevNeSka::genFormGetControls(GenRequest) {
    lastError.clear();
    const std::map<std::string, std::string> m = sampleMap();
    GenControls controls;
    controls.push_back(Field::stringControl("result", "Zone de saisie libre", 100, ""));
    controls.push_back(Field::dateControl(DateTime::now(), "date", "saisie date"));
    controls.push_back(Field::textControl("label text", {.fieldName = "textcontrol"}));
    controls.push_back(Field::booleanControl(false, "bolean", "Boolean select"));
    controls.push_back(Field::dropdownCodeNameControl("01", "dropdown", m, "Champs select"));
    controls.push_back(Field::dropdownNameControl("01", "dropdownname", m, "Champs select from name in the map"));
    controls.push_back(Field::explanations("Explications", "explanations"));
    controls.push_back(Field::integerControl("integerc1", "entier", 0));
    controls.push_back(Field::codeLookupControl());
    for (GenControlPtr& c : Field::multiCodeSelectControl("mselect1", "", m, "multiselect")) controls.push_back(std::move(c));
    Field::Items agents;
    Result<std::vector<std::pair<std::string, std::string>>> read = AgentPosLDAO::getMap();
    if (!read.ok()) LogService::error("UiGenTestFormDevNeSka: " + read.error());
    else
        for (auto& [code, name] : read.value()) agents.emplace(code, name);
    for (GenControlPtr& c : Field::multiCodeSelectControl("mselect2", "", agents, "multiselect agent"))
        controls.push_back(std::move(c));
    controls.push_back(GenControl::buttonFunction("Button 1", &UiGenTestFormDevNeSka::validButton1,
                                                  {.fieldName = "button1", .isSmall = true}));
    co_return controls;
}

}  // namespace neska
