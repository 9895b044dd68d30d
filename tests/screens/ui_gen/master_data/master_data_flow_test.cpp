/*
 * Runs one set of checks on the screens of users, user groups and POS agents, which share their
 * behaviour but not their wording. shapes() pairs each screen with functions that write and read
 * records without it and with the messages it must give, and the tests loop over that table. Calls
 * must keep their order: lastError holds the reason of the latest refusal, and the form opened
 * last decides what a delete does. The last test leaves the screens aside and runs, on a hand-made
 * form, the callbacks that fill names from a code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "master_data_fixture.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "screens/ui_gen/master_data/master_data_flow.h"
#include "screens/ui_gen/master_data/ui_gen_agent_pos.h"
#include "screens/ui_gen/master_data/ui_gen_user.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "support/answer_of.h"

namespace neska {
namespace master_data_flow_test {

using test::answerOf;
using test::must;

// One screen of the shared shape, with a stored record of code "A1" and a way to store another.
struct Shape {
    // Shown by SCOPED_TRACE, and also used in the undelete test to build a code and to choose the
    // wording of a message.
    std::string name;
    std::shared_ptr<GenListForm> screen;
    // Stores a record of that code (deleted or not) and answers its local id.
    std::function<std::int64_t(const std::string& code, bool deleted)> store;
    // The form's code control, for a new record.
    std::string codeControl;
    // What each message reads.
    std::string cardNotFound, formMissing, saveMissing, deleteZero, deleteMissing, duplicate, dropdownMissing;
    // Reads the flag from the store rather than from the screen, so a delete is checked by its
    // effect.
    std::function<bool(std::int64_t id)> isDeleted;
};

class MasterDataMessagesTest : public master_data_fixture::MasterDataTest {
protected:
    // Shape is filled by position and its messages are all strings, so two swapped texts still
    // compile and show up only as failed comparisons: keep to the order of the fields.
    std::vector<Shape> shapes() {
        std::vector<Shape> out;
        out.push_back({"User", std::make_shared<UiGenUser>(),
                       [](const std::string& code, bool deleted) {
                           // The record is written straight through the DAO, past the screen's
                           // checks, which lets a test store one that is already deleted.
                           User u = must(UserLDAO::create());
                           u.userId = code;
                           u.name = "User " + code;
                           u.deleted = deleted;
                           EXPECT_EQ(UserLDAO::justSaveSync(u), "");
                           return u.id;
                       },
                       "@userId", "User.genListGetCard: user id 999 not found",
                       "ERROR genFormGetControls: the User id 999 does not exist", "ERROR: User id 999: not found",
                       "ERROR: UiGenUser.genFormDelete requires objectId != 0", "User id 999 not found",
                       "A user with the same code already exists", "User 999 not found",
                       [](std::int64_t id) { return must(UserLDAO::get(id))->deleted; }});
        out.push_back({"UserGroup", std::make_shared<UiGenUserGroup>(),
                       [](const std::string& code, bool deleted) {
                           UserGroup g = must(UserGroupLDAO::create());
                           g.userGroupId = code;
                           // Guarded, as a created group may come without names and index 0 would
                           // then be out of range.
                           if (!g.names.empty()) g.names[0] = "Group " + code;
                           g.deleted = deleted;
                           EXPECT_EQ(UserGroupLDAO::justSaveSync(g), "");
                           return g.id;
                       },
                       "@userGroupId", "UserGroup.genListGetCard: userGroup id 999 not found",
                       "ERROR genFormGetControls: the UserGroup id 999 does not exist",
                       "ERROR genFormSave: userGroup id 999 not found",
                       "ERROR: UiGenUserGroup.genFormDelete requires objectId != 0", "UserGroup id 999 not found",
                       "A user group with the same code already exists", "UserGroup 999 not found",
                       [](std::int64_t id) { return must(UserGroupLDAO::get(id))->deleted; }});
        // The empty string after the store function stands for the code control, and makes the
        // duplicate test move on before it fills a form.
        out.push_back({"AgentPos", std::make_shared<UiGenAgentPos>(),
                       [](const std::string& code, bool deleted) {
                           AgentPos a = must(AgentPosLDAO::create());
                           a.agentCode = code;
                           a.name = "Agent " + code;
                           a.deleted = deleted;
                           EXPECT_EQ(AgentPosLDAO::justSaveSync(a), "");
                           return a.id;
                       },
                       "", "AgentPos.genListGetCard: agentPos id 999 not found",
                       "ERROR genFormGetControls: the AgentPos id 999 does not exist",
                       "ERROR: AgentPos id 999: not found",
                       "ERROR: UiGenAgentPos.genFormDelete requires objectId != 0", "AgentPos id 999 not found",
                       "A POS agent with the same code already exists", "AgentPos 999 not found",
                       [](std::int64_t id) { return must(AgentPosLDAO::get(id))->deleted; }});
        return out;
    }
};

TEST_F(MasterDataMessagesTest, TheCommonMessagesOfEveryScreen) {
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        GenListForm& screen = *s.screen;
        const GenCardPtr card = answerOf(screen.genListGetCard(request(999)));
        // A missing record still gives a card, with objectId 0 and the message as its one text.
        EXPECT_EQ(card->objectId, 0);
        EXPECT_EQ(textsOf(card), (std::vector<std::string>{s.cardNotFound}));

        const GenControls form = answerOf(screen.genFormGetControls(request(999)));
        ASSERT_EQ(form.size(), 1u);
        EXPECT_EQ(form[0]->label, s.formMissing);
        EXPECT_EQ(screen.lastError, s.formMissing);

        GenRequest save = request(999);
        EXPECT_EQ(answerOf(screen.genFormSave(save)), 0);
        EXPECT_EQ(screen.lastError, s.saveMissing);

        // lastError is overwritten by the next refusal, so it is read right after each call.
        EXPECT_EQ(answerOf(screen.genFormDelete(request(0))), 0);
        EXPECT_EQ(screen.lastError, s.deleteZero);
        EXPECT_EQ(answerOf(screen.genFormDelete(request(999))), 0);
        EXPECT_EQ(screen.lastError, s.deleteMissing);

        EXPECT_EQ(answerOf(screen.genGetDropdownDisplay(request(0))), "");
        EXPECT_EQ(answerOf(screen.genGetDropdownDisplay(request(999))), s.dropdownMissing);
    }
    // The refused delete is also written to the log; one screen stands for the three here.
    const std::string log = logText();
    EXPECT_NE(log.find("UiGenUserGroup.genFormDelete requires objectId != 0"), std::string::npos);
}

TEST_F(MasterDataMessagesTest, TheDeletedKeywordAndTheDuplicateOfANewRecord) {
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        GenListForm& screen = *s.screen;
        // One live and one deleted record, so the empty search and the keyword must each give
        // exactly one id, and not the same one.
        const std::int64_t live = s.store("A1", false);
        const std::int64_t gone = s.store("Z9", true);
        EXPECT_EQ(idsOf(answerOf(screen.genListGetCards(listRequest("")))), (std::vector<std::int64_t>{live}));
        EXPECT_EQ(idsOf(answerOf(screen.genListGetCards(listRequest("deleted")))), (std::vector<std::int64_t>{gone}));
        // Only the exact keyword: "Deleted" is a search like any other.
        EXPECT_TRUE(answerOf(screen.genListGetCards(listRequest("Deleted"))).empty());
        EXPECT_EQ(answerOf(screen.genGetDropdownDisplay(request(live))), "A1");

        if (s.codeControl.empty()) continue;  // the agent's code is a lookup: see the agent tests
        GenControls form = answerOf(screen.genFormGetControls(request(0)));
        set(form, s.codeControl, GenValue(std::string("A1")));
        // The list is copied but its controls are shared, so the later change of the code to "Z9"
        // in form reaches r as well, with no new assignment.
        GenRequest r = request(0);
        r.controls = form;
        EXPECT_EQ(answerOf(screen.genFormSave(r)), 0);
        EXPECT_EQ(screen.lastError, s.duplicate);
        // A code only a deleted record has passes the screen's test.
        set(form, s.codeControl, GenValue(std::string("Z9")));
        EXPECT_GT(answerOf(screen.genFormSave(r)), 0) << screen.lastError;
    }
}

TEST_F(MasterDataMessagesTest, OnlyTheUndeleteButtonUndeletes) {
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        GenListForm& screen = *s.screen;
        // The code is "BU" for users and for user groups, and "BA" for agents. The equal codes do
        // not clash, as users and groups are different records stored by different DAOs.
        const std::int64_t id = s.store("B" + s.name.substr(0, 1), false);
        // The form shows Save and Delete; Delete deletes.
        GenControls live = answerOf(screen.genFormGetControls(request(id)));
        EXPECT_TRUE(Field::getControl(live, "btnSave"));
        // The four deletes of this test send identical requests, so the difference lies in the
        // form opened before them: after the form of a live record a delete can only delete, after
        // that of a deleted one it can only undelete.
        EXPECT_EQ(answerOf(screen.genFormDelete(request(id))), id) << screen.lastError;
        EXPECT_TRUE(s.isDeleted(id));
        // A second Delete of that form does not bring it back.
        EXPECT_EQ(answerOf(screen.genFormDelete(request(id))), 0);
        // The message spells the record type in its own way, as in "The userGroup id 7 is already
        // deleted."
        EXPECT_EQ(screen.lastError, "The " + std::string(s.name == "User"        ? "user"
                                                          : s.name == "UserGroup" ? "userGroup"
                                                                                  : "agentPos") +
                                        " id " + std::to_string(id) + " is already deleted.");
        EXPECT_TRUE(s.isDeleted(id));

        // The form of the deleted record has the Undelete button alone, which undeletes once.
        GenControls gone = answerOf(screen.genFormGetControls(request(id)));
        EXPECT_FALSE(Field::getControl(gone, "btnSave"));
        ASSERT_TRUE(Field::getControl(gone, "btnDelete"));
        EXPECT_EQ(Field::getControl(gone, "btnDelete")->label, "Undelete");
        EXPECT_EQ(answerOf(screen.genFormDelete(request(id))), id) << screen.lastError;
        EXPECT_FALSE(s.isDeleted(id));
        // The record is live again but the form is still that of the deleted one, so this call is
        // refused instead of deleting the record anew.
        EXPECT_EQ(answerOf(screen.genFormDelete(request(id))), 0);
        EXPECT_FALSE(s.isDeleted(id));
    }
}

TEST_F(MasterDataMessagesTest, TheCodeAndNamesCallbacksFillTheNextEmptyName) {
    setSetting("COMPANY_LANG1", DynValue("EN"));
    setSetting("COMPANY_LANG2", DynValue("FR"), true);
    // The code callback turns "  red " into "RED" in its own control and puts "Red" in the first
    // name.
    GenControls controls{Field::stringControl("@code", "Code", 10, "  red "),
                         Field::stringControl("@names[0", "Name EN", 40, ""),
                         Field::stringControl("@names[1", "Name FR", 40, "")};
    MasterDataCommon::attachCodeAndNames(controls, "@code", 3);
    EXPECT_EQ(validate(controls, "@code"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(controls, "@code"), "RED");
    EXPECT_EQ(textOf(controls, "@names[0"), "Red");
    set(controls, "@names[0", GenValue(std::string("Rouge")));
    // The second name is still empty, so it takes "Rouge" unchanged.
    EXPECT_EQ(validate(controls, "@names[0"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(controls, "@names[1"), "Rouge");
    EXPECT_EQ(validate(controls, "@names[1"), "<no validate>") << "the last name has none";
    // Without the code control the callbacks do nothing.
    GenControls none{Field::stringControl("@names[0", "Name", 40, "")};
    // nameValidate returns the callback itself, which is called here with a form that lacks
    // "@code"; the answer is empty instead of the update command.
    EXPECT_EQ(test::answerOf(MasterDataCommon::nameValidate("@code", 3)(none, PageRef())), "");
}

}  // namespace master_data_flow_test
}  // namespace neska
