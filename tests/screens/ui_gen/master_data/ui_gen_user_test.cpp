/*
 * Exercises the user and user-group screens from the form down to the stored row: a test fetches
 * controls, types into them, confirms the password pop-up, saves, and reads the row or its card
 * back. A typed password moves in stages, first into the pop-up's fields, then as a hash into the
 * hidden passwordHash control, and into the user row when the form is saved. Tests therefore look
 * at the form after each confirm and at the store after each save. Two groups are seeded before
 * each test, and a refused save is explained by the screen's lastError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "master_data_fixture.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/master_data/ui_gen_user.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"

namespace neska {
namespace ui_gen_user_test {

using test::answerOf;
using test::must;

class UserScreenTest : public master_data_fixture::MasterDataTest {
protected:
    // The seeded codes are used further down: one test selects ADMIN and SALES for a user, another
    // looks up SALES and dereferences the result without a check.
    void SetUp() override {
        MasterDataTest::SetUp();
        group("ADMIN", "Administrators");
        group("SALES", "Sales");
    }
    // Returns void because ASSERT_EQ needs it. A failed save ends just this helper, so SetUp still
    // goes on to the next group.
    static void group(const std::string& code, const std::string& name) {
        UserGroup g = must(UserGroupLDAO::create());
        g.userGroupId = code;
        // Writes by index, so a freshly created group must already have at least one name slot.
        g.names[0] = name;
        ASSERT_EQ(UserGroupLDAO::justSaveSync(g), "");
    }
    // Uses EXPECT_EQ since a function that returns a value cannot hold an ASSERT. A hash of 0
    // means that the user has no password.
    static std::int64_t user(const std::string& code, std::int64_t hash = 0) {
        User u = must(UserLDAO::create());
        u.userId = code;
        u.name = "Name " + code;
        u.passwordHash = hash;
        EXPECT_EQ(UserLDAO::justSaveSync(u), "");
        return u.id;
    }
    // The pop-up confirmed (OK) with the two typed texts and the removal switch.
    static std::string confirm(const GenControls& form, const std::string& password, const std::string& again,
                               bool remove = false, bool ok = true) {
        set(form, UiGenUser::kPassword, GenValue(password));
        set(form, UiGenUser::kConfirm, GenValue(again));
        set(form, UiGenUser::kRemove, GenValue(remove));
        // The button pressed travels in initialValue, 1 for OK and 0 for cancel, while value keeps
        // the caption that the tests read. The form holds pointers to its controls, so the new
        // hash and the emptied fields are visible to the caller although the list is passed as
        // const.
        Field::getControl(form, UiGenUser::kPopup)->initialValue = GenValue(ok ? 1 : 0);
        return answerOf(UiGenUser::confirmPassword(form));
    }
    // Read as text, which keeps two states apart: "" on a new user with nothing confirmed, and "0"
    // after a password was removed.
    static std::string hashOf(const GenControls& form) { return textOf(form, "!passwordHash"); }
    // An id of 0 adds a user, another id changes that row. The answer is the row's id, or 0 when
    // the save is refused.
    std::int64_t save(const GenControls& form, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = form;
        return answerOf(screen->genFormSave(r));
    }

    // One instance serves the whole test, because the reason for a refused save has to be read
    // from the object that refused it.
    std::shared_ptr<UiGenUser> screen = std::make_shared<UiGenUser>();
};

TEST_F(UserScreenTest, ThePopUpHashesOnlyWhatIsConfirmedAndDropsTheTypedText) {
    GenControls form = answerOf(screen->genFormGetControls(request(0)));
    EXPECT_EQ(Field::getControl(form, UiGenUser::kPopup)->value, GenValue(std::string("No password, add one")));
    EXPECT_TRUE(Field::getControl(form, UiGenUser::kPassword)->obscureText);
    EXPECT_TRUE(Field::getControl(form, UiGenUser::kConfirm)->obscureText);
    EXPECT_FALSE(FieldDictionary::getControl(form, "passwordHash")->isVisible);

    // No user id yet: refused, nothing hashed.
    EXPECT_EQ(confirm(form, "s3cret", "s3cret"), "You must first enter the userId");
    EXPECT_EQ(hashOf(form), "");
    set(form, "@userId", GenValue(std::string("JDOE")));
    // Two differing texts: refused, the hash kept; either way the typed texts are gone.
    EXPECT_EQ(confirm(form, "s3cret", "other"), "The passwords do not match");
    EXPECT_EQ(hashOf(form), "");
    EXPECT_EQ(textOf(form, UiGenUser::kPassword), "");
    EXPECT_EQ(textOf(form, UiGenUser::kConfirm), "");
    // Cancel changes nothing.
    EXPECT_EQ(confirm(form, "s3cret", "s3cret", false, false), "");
    // The two texts match and the user id is filled, so the cancelled pop-up is the one thing that
    // can have kept the hash empty.
    EXPECT_EQ(hashOf(form), "");

    EXPECT_EQ(confirm(form, "s3cret", "s3cret"), "");
    // A local-only folder keeps a salted key, hidden beside the form until the save.
    EXPECT_EQ(hashOf(form), std::to_string(UserPassword::kKeyedHash));
    EXPECT_FALSE(Field::getControl(form, UiGenUser::kNewKey)->isVisible);
    EXPECT_EQ(textOf(form, UiGenUser::kPassword), "");
    // The caption follows the hash in the form and changes at once, before anything is saved.
    EXPECT_EQ(Field::getControl(form, UiGenUser::kPopup)->value, GenValue(std::string("Change password")));
    // Looks at every control, not just the two password fields, since a copy of the text in
    // another control would leak as well.
    for (const GenControlPtr& c : form) EXPECT_EQ(c->toString().find("s3cret"), std::string::npos) << c->fieldName;
    // Even while typed, a trace of the field does not show it.
    set(form, UiGenUser::kPassword, GenValue(std::string("typed")));
    EXPECT_EQ(Field::getControl(form, UiGenUser::kPassword)->toString().find("typed"), std::string::npos);
    set(form, UiGenUser::kPassword, GenValue(std::string()));

    // The password field is empty again by now; the save works from what confirm left in the
    // hidden controls.
    const std::int64_t id = save(form, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    const User saved = must(UserLDAO::get(id)).value();
    // The number stored is the fixed kKeyedHash marker and says nothing about the password, which
    // is why checkPassWord is handed the whole row.
    EXPECT_EQ(saved.passwordHash, UserPassword::kKeyedHash);
    EXPECT_TRUE(UserPassword::checkPassWord("JDOE", "s3cret", saved));
    // Differs from the password in the case of its last letter, so the check must be
    // case-sensitive.
    EXPECT_FALSE(UserPassword::checkPassWord("JDOE", "s3creT", saved));
    EXPECT_EQ(logText().find("s3cret"), std::string::npos);

    // Reopened: "Change password", and the pop-up's fields start empty.
    GenControls again = answerOf(screen->genFormGetControls(request(id)));
    EXPECT_EQ(Field::getControl(again, UiGenUser::kPopup)->value, GenValue(std::string("Change password")));
    EXPECT_EQ(textOf(again, UiGenUser::kPassword), "");
}

TEST_F(UserScreenTest, EmptyFieldsChangeNothingAndOnlyTheSwitchRemovesThePassword) {
    // Starts from a hash computed from id and password, unlike the marker that confirm leaves in a
    // local-only folder. An unwanted rewrite would therefore show.
    const std::int64_t hash = UserPassword::encryptUserPassword("ANNA", "pw");
    const std::int64_t id = user("ANNA", hash);
    GenControls form = answerOf(screen->genFormGetControls(request(id)));
    EXPECT_EQ(confirm(form, "", ""), "");
    EXPECT_EQ(hashOf(form), std::to_string(hash));
    // Two equal blank texts pass the match test, so the unchanged hash shows that spaces count as
    // nothing typed.
    EXPECT_EQ(confirm(form, "  ", "  "), "");
    EXPECT_EQ(hashOf(form), std::to_string(hash));
    ASSERT_EQ(save(form, id), id) << screen->lastError;
    EXPECT_EQ(must(UserLDAO::get(id))->passwordHash, hash);

    // Same empty texts as before, now with the switch on: the form's hash becomes "0" while the
    // row keeps the old one until the save below.
    EXPECT_EQ(confirm(form, "", "", true), "");
    EXPECT_EQ(hashOf(form), "0");
    ASSERT_EQ(save(form, id), id) << screen->lastError;
    EXPECT_EQ(must(UserLDAO::get(id))->passwordHash, 0);
    GenControls after = answerOf(screen->genFormGetControls(request(id)));
    EXPECT_EQ(Field::getControl(after, UiGenUser::kPopup)->value, GenValue(std::string("No password, add one")));
}

TEST_F(UserScreenTest, AHashMadeForAnotherUserIdIsRefusedAtSave) {
    // The six-digit hash of a cloud folder is made of the id.
    const std::optional<CloudDbAccess> local = SessionService::apiParam().cloudDbAccess;
    // The folder may have no cloud access at all, hence the default. Otherwise the existing
    // settings are kept and just the type changes.
    CloudDbAccess cloud = local.value_or(CloudDbAccess{});
    cloud.dbType = "logistics";
    // Must come before confirm, which picks the kind of hash by the folder's type at that moment.
    SessionService::setCloudDbAccess(cloud);
    GenControls form = answerOf(screen->genFormGetControls(request(0)));
    set(form, "@userId", GenValue(std::string("JDOE")));
    ASSERT_EQ(confirm(form, "pw", "pw"), "");
    // This kind of hash has no random part: the same id and password give the same number, so the
    // test can compute it again.
    EXPECT_EQ(hashOf(form), std::to_string(UserPassword::encryptUserPassword("JDOE", "pw")));
    set(form, "@userId", GenValue(std::string("JDOE2")));
    EXPECT_EQ(save(form, 0), 0);
    EXPECT_EQ(screen->lastError, UiGenUser::kHashedForOther);
    // The refusal comes before any write, so no row exists under the new id.
    EXPECT_FALSE(must(UserLDAO::getByUserId("JDOE2")));
    // Puts back the optional itself, so a folder that had no cloud access has none again.
    SessionService::setCloudDbAccess(local);
    // A salted key is of no id: in this local-only folder it saves for the id it now has.
    ASSERT_EQ(confirm(form, "pw", "pw"), "");
    set(form, "@userId", GenValue(std::string("JDOE3")));
    // The key was made while the form said JDOE2, and the id was changed to JDOE3 afterwards, yet
    // the save is accepted.
    const std::int64_t id = save(form, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    EXPECT_TRUE(UserPassword::checkPassWord("JDOE3", "pw", must(UserLDAO::get(id)).value()));
    // Without its controls the pop-up says which one is missing.
    GenControls bare{Field::getControl(form, UiGenUser::kPopup), Field::getControl(form, UiGenUser::kPassword),
                     Field::getControl(form, UiGenUser::kConfirm)};
    set(bare, UiGenUser::kPassword, GenValue(std::string("a")));
    set(bare, UiGenUser::kConfirm, GenValue(std::string("a")));
    // The short list shares its controls with the form, so the pop-up still carries the OK of the
    // last confirm and the call gets as far as looking for the hash control.
    EXPECT_EQ(answerOf(UiGenUser::confirmPassword(bare)), "Control passwordHash not found");
}

TEST_F(UserScreenTest, GroupsAreKeptOnePerLineAndShownOnTheCard) {
    AgentPos agent = must(AgentPosLDAO::create());
    agent.agentCode = "AG1";
    agent.name = "Alice";
    ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
    GenControls form = answerOf(screen->genFormGetControls(request(0)));
    set(form, "@userId", GenValue(std::string("BOB")));
    set(form, "userGroupList", GenValue(std::string("ADMIN, SALES")));
    set(form, "agentPosList", GenValue(std::string("AG1")));
    const std::int64_t id = save(form, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    const User u = *must(UserLDAO::get(id));
    // The selection is typed as "ADMIN, SALES" and stored with a line break between the codes. The
    // card and the reopened form turn it back into the comma form.
    EXPECT_EQ(u.userGroupList.value_or(""), "ADMIN\r\nSALES");
    EXPECT_EQ(u.agentPosList.value_or(""), "AG1");

    const GenCardPtr card = answerOf(screen->genListGetCard(request(id)));
    EXPECT_EQ(textsOf(card), (std::vector<std::string>{"BOB", "", "Belongs to groups: ADMIN, SALES"}));
    // An ASSERT, because the next line indexes into the columns.
    ASSERT_EQ(card->columns.size(), 2u) << "no point-of-sale column";
    EXPECT_EQ(card->columns[0].width, 30);

    // The form shows the stored lines again as a selection.
    GenControls again = answerOf(screen->genFormGetControls(request(id)));
    EXPECT_EQ(textOf(again, "userGroupList"), "ADMIN, SALES");

    // Changes the row directly, not through the form, to see how the card reacts to the stored
    // flags alone.
    User pos = *must(UserLDAO::get(id));
    pos.usePosUi = true;
    pos.userGroupList = "";
    ASSERT_EQ(UserLDAO::justSaveSync(pos), "");
    const GenCardPtr posCard = answerOf(screen->genListGetCard(request(id)));
    ASSERT_EQ(posCard->columns.size(), 3u);
    EXPECT_EQ(posCard->columns[2].controls[0]->value, GenValue(GenIcon{"shopping_cart", 0xFF000000}));
    // Three texts less the group line leaves two; the icon column adds none.
    EXPECT_EQ(textsOf(posCard).size(), 2u) << "no group line";
}

TEST_F(UserScreenTest, GroupCardsAndNamesPerLanguage) {
    auto groups = std::make_shared<UiGenUserGroup>();
    UserGroup g = *must(UserGroupLDAO::getByUserGroupIdSync("SALES"));
    g.names[0] = "Sales";
    // The number of name slots depends on the folder, so both the write and the expected text
    // below adapt to it.
    if (g.names.size() > 1) g.names[1] = "Ventes";
    ASSERT_EQ(UserGroupLDAO::justSaveSync(g), "");
    EXPECT_EQ(textsOf(answerOf(groups->genListGetCard(request(g.id)))),
              (std::vector<std::string>{"SALES", g.names.size() > 1 ? "[Sales, Ventes]" : "[Sales]"}));
    setSetting("COMPANY_LANG1", DynValue("EN"));
    setSetting("COMPANY_LANG2", DynValue(""));
    // Filled on purpose behind an empty second language: a loop that skipped gaps would give two
    // name controls, one that stops gives one.
    setSetting("COMPANY_LANG3", DynValue("NL"), true);
    const GenControls form = answerOf(groups->genFormGetControls(request(g.id)));
    int names = 0;
    for (const GenControlPtr& c : form)
        if (FieldDictionary::getJustFieldNameOfControl(c->fieldName) == "names") ++names;
    EXPECT_EQ(names, 1) << "the loop stops at the empty second label";
    // The code of an existing group cannot be edited; the request carries the id of a stored row.
    EXPECT_TRUE(FieldDictionary::getControl(form, "userGroupId")->isReadOnly);
    EXPECT_EQ(answerOf(groups->genFormGetTitle(request(g.id))), "modify userGroup");
    EXPECT_EQ(answerOf(groups->genFormGetTitle(request(0))), "add");
    EXPECT_EQ(answerOf(groups->genListGetTitle(request())), "userGroups");
}

}  // namespace ui_gen_user_test
}  // namespace neska
