/*
 * Runs the POS agent screen against stored agents and compares its cards, form and saves with the
 * records read back through AgentPosLDAO. A test stores an agent, asks the screen for that agent's
 * form by id, changes the returned controls and hands the same controls to the save. A refused
 * save answers 0 and leaves its reason in the screen's lastError, so that text is read before the
 * next call on the screen. The password gets the closest look: it may show up neither in the cards
 * nor in the controls nor in the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master_data_fixture.h"
#include "model/om_api/agent_pos.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/master_data/ui_gen_agent_pos.h"
#include "store/dao_client/agent_pos_ldao.h"

namespace neska {
namespace ui_gen_agent_pos_test {

using test::answerOf;
using test::must;

class AgentPosScreenTest : public master_data_fixture::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        for (const char* c : {"A1", "A2", "A3"}) code("AGENT", c, std::string("Agent ") + c);
    }
    // Writes straight to the data layer, past the screen, so a test can store what the form
    // refuses, such as an empty code or one that "AGENT" does not hold. The check is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    static AgentPos agent(const std::string& code, const std::string& password = "", bool deleted = false) {
        AgentPos a = must(AgentPosLDAO::create());
        a.agentCode = code;
        a.name = "Agent " + code;
        a.password = password;
        a.deleted = deleted;
        EXPECT_EQ(AgentPosLDAO::justSaveSync(a), "");
        return a;
    }
    // Answers the id of the saved agent, or 0 when refused. The controls are shared pointers, so
    // what the screen changes in them during the save is visible in the caller's form afterwards.
    std::int64_t save(const GenControls& form, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = form;
        return answerOf(screen->genFormSave(r));
    }
    std::shared_ptr<UiGenAgentPos> screen = std::make_shared<UiGenAgentPos>();
};

TEST_F(AgentPosScreenTest, CardsSummariseTheRightsAndNeverShowThePassword) {
    struct Case {
        const char* code;
        std::string password;
        // A plain function pointer is enough here, since the lambdas below capture nothing.
        void (*rights)(AgentPos&);
        std::vector<std::string> texts;
    };
    // A1 has four rights that fold into two lines, one for the cash drawer and one for the
    // modifications. Without a password the three blanks after the code stay, hence "A2   ".
    const std::vector<Case> cases{
        {"A1", "1234",
         [](AgentPos& a) {
             a.canAddCashdrawOpening = true;
             a.canCloseCashdrawer = true;
             a.canModifyPrice = true;
             a.canModifyAllSales = true;
         },
         {"A1   (password protected)", "Agent A1", "can cashdrawer: open, close", "can modify: price, all sales"}},
        {"A2", "", [](AgentPos& a) { a.canCloseCashdrawer = true; }, {"A2   ", "Agent A2", "can cashdrawer: close"}},
        // The discount, description and the other rights are not summarised.
        {"A3", "", [](AgentPos& a) {
             a.canModifyDiscount = true;
             a.canModifyDescription = true;
             a.canNegativeStock = true;
         },
         {"A3   ", "Agent A3"}},
    };
    for (const Case& c : cases) {
        // The agent is stored twice: agent() saves it without rights, then the same record is
        // saved again with them, so the card is built from stored values.
        AgentPos a = agent(c.code, c.password);
        c.rights(a);
        ASSERT_EQ(AgentPosLDAO::justSaveSync(a), "");
        const GenCardPtr card = answerOf(screen->genListGetCard(request(a.id)));
        EXPECT_EQ(textsOf(card), c.texts) << c.code;
        EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(a.id))), c.code);
    }
    // An agent without a code is not listed.
    agent("");
    // Four agents are stored by now, the three cases and the one without code, and three are
    // listed.
    EXPECT_EQ(answerOf(screen->genListGetCards(listRequest(""))).size(), 3u);
    EXPECT_EQ(logText().find("1234"), std::string::npos);
}

TEST_F(AgentPosScreenTest, TheFormNeverLoadsThePasswordAndAnEmptyFieldKeepsIt) {
    const AgentPos a = agent("A1", "1234");
    GenControls form = answerOf(screen->genFormGetControls(request(a.id)));
    const GenControlPtr password = FieldDictionary::getControl(form, "password");
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->obscureText);
    EXPECT_EQ(password->value, GenValue(std::string()));
    // Looks through the text form of all controls, so the stored password cannot hide in a control
    // other than its own.
    for (const GenControlPtr& c : form) EXPECT_EQ(c->toString().find("1234"), std::string::npos) << c->fieldName;
    EXPECT_TRUE(FieldDictionary::getControl(form, "agentCode")->isReadOnly);

    // Left empty: kept.
    set(form, "@name", GenValue(std::string("Alice")));
    ASSERT_EQ(save(form, a.id), a.id) << screen->lastError;
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->password, "1234");
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->name, "Alice");
    // Typed: replaced, and the field is emptied again.
    set(form, "@password", GenValue(std::string("9876")));
    // The emptying is done on the control in this very form; a second save of it would therefore
    // keep "9876" instead of writing it again.
    ASSERT_EQ(save(form, a.id), a.id) << screen->lastError;
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->password, "9876");
    EXPECT_EQ(textOf(form, "@password"), "");
    // The switch removes it.
    set(form, UiGenAgentPos::kRemovePassword, GenValue(true));
    // The password field is empty here as well, which alone would keep "9876"; the switch is what
    // makes the difference.
    ASSERT_EQ(save(form, a.id), a.id) << screen->lastError;
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->password, "");
    // Without one, the form offers no removal.
    EXPECT_FALSE(Field::getControl(answerOf(screen->genFormGetControls(request(a.id))), UiGenAgentPos::kRemovePassword));
}

TEST_F(AgentPosScreenTest, SaveRefusalsOfTheDataLayer) {
    const AgentPos a = agent("A1");
    GenControls form = answerOf(screen->genFormGetControls(request(a.id)));
    set(form, "@name", GenValue(std::string()));
    // The name is emptied in the form, and the refusal text of the data layer reaches lastError
    // unchanged.
    EXPECT_EQ(save(form, a.id), 0);
    EXPECT_EQ(screen->lastError, "Name is required");
    EXPECT_EQ(answerOf(screen->genListGetTitle(request())), "POS agents");
    EXPECT_EQ(answerOf(screen->genFormGetTitle(request(a.id))), "modify POS agent");
}

TEST_F(AgentPosScreenTest, AStoredCodeMissingFromTheAgentTableIsKeptAndANewAgentNeedsOne) {
    // Imported so, or its code removed from "AGENT" since.
    const AgentPos a = agent("GONE");
    GenControls form = answerOf(screen->genFormGetControls(request(a.id)));
    // Saved without any change first: an unknown code must neither block the save nor leave a
    // message.
    ASSERT_EQ(save(form, a.id), a.id) << screen->lastError;
    EXPECT_EQ(screen->lastError, "");
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->agentCode, "GONE");
    // Another field changed: the code still stays.
    set(form, "@name", GenValue(std::string("Bob")));
    ASSERT_EQ(save(form, a.id), a.id) << screen->lastError;
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->agentCode, "GONE");
    EXPECT_EQ(must(AgentPosLDAO::get(a.id))->name, "Bob");

    // A new agent without code: the code is asked first.
    GenControls fresh = answerOf(screen->genFormGetControls(request(0)));
    // The fresh form lacks the code at both saves, and filling in the name does not change which
    // field is asked for.
    EXPECT_EQ(save(fresh, 0), 0);
    EXPECT_EQ(screen->lastError, "Agent Code is required");
    set(fresh, "@name", GenValue(std::string("Carol")));
    EXPECT_EQ(save(fresh, 0), 0);
    EXPECT_EQ(screen->lastError, "Agent Code is required");
}

}  // namespace ui_gen_agent_pos_test
}  // namespace neska
