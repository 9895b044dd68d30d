/*
 * Checks action types: the Peppol type that is made on demand, lookups by key and id, the checks
 * before saving, and the filtered list. getPeppolActionType first looks for a live type with code
 * PEPPOL; with a cloud folder it can take the server's, and failing that it makes a local one. The
 * tests follow that path with an empty store, a server that answers, a server that fails, and a
 * closed store.
 */
#include "store/dao_client/action_type_ldao.h"

#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "logic/services/count.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using ActionTypeLDAOTest = test::FolderTest;

TEST_F(ActionTypeLDAOTest, PeppolTypeIsMadeOnceWithItsFlagsAndNames) {
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("COUNT_USER_LANG", DynValue(3)), "");
    // The number of languages is cached, so the cache has to be cleared before the new value of 3
    // takes effect.
    Count::clearCache();
    ASSERT_EQ(Settings::save("COMPANY_LANG2", DynValue("")), "");
    ASSERT_EQ(Settings::save("COMPANY_LANG3", DynValue("NL")), "");

    const ActionType made = must(ActionTypeLDAO::getPeppolActionType());
    EXPECT_GT(made.id, 0);
    EXPECT_EQ(made.code, "PEPPOL");
    EXPECT_FALSE(made.actionTypeId.empty());
    // There is one name for each of the three languages. The second is empty because COMPANY_LANG2
    // is empty, while the third has NL and is filled.
    EXPECT_EQ(made.names, (std::vector<std::string>{"Peppol", "", "Peppol"}));
    EXPECT_FALSE(made.hideAction);
    EXPECT_FALSE(made.hideDescription);
    EXPECT_FALSE(made.hideLinkedDocuments);
    // A Peppol action is a record of a send, so the parts for billing, time and third party are
    // hidden; description and linked documents stay visible.
    EXPECT_TRUE(made.hideBilling);
    EXPECT_TRUE(made.hideStartStopWatch);
    EXPECT_TRUE(made.hideThirdParty);
    EXPECT_TRUE(made.hideTimesheet);
    EXPECT_FALSE(made.isTimerStarted);

    // The second call must find the stored type. Making another would leave two types with the
    // same code, which the count below would show.
    const ActionType again = must(ActionTypeLDAO::getPeppolActionType());
    EXPECT_EQ(again.id, made.id);
    EXPECT_EQ(must(ActionTypeLDAO::countAll()), 1);
    EXPECT_EQ(must(ActionTypeLDAO::getByActionTypeIdSync(made.actionTypeId))->code, "PEPPOL");
    EXPECT_EQ(must(ActionTypeLDAO::getActionTypeIdFrom_idSync(made.id)), made.actionTypeId);
    EXPECT_EQ(must(ActionTypeLDAO::get_idFromActionTypeIdSync(made.actionTypeId)), made.id);
}

TEST_F(ActionTypeLDAOTest, KeysChecksAndListByCode) {
    // An empty key, id 0 and an unknown id all give an empty result, not an error.
    EXPECT_FALSE(must(ActionTypeLDAO::getByActionTypeIdSync("")));
    EXPECT_EQ(must(ActionTypeLDAO::getActionTypeIdFrom_idSync(0)), "");
    EXPECT_EQ(must(ActionTypeLDAO::getActionTypeIdFrom_idSync(999)), "");

    ActionType type = must(ActionTypeLDAO::create());
    EXPECT_NE(ActionTypeLDAO::save(type), "");  // no code
    type.code = "VISIT";
    // The first name is written without resizing, so create() must return at least one name slot.
    type.names[0] = "Site 50% visit";
    ASSERT_EQ(ActionTypeLDAO::save(type), "");
    ActionType call = must(ActionTypeLDAO::create());
    call.code = "CALL";
    call.names[0] = "Phone";
    ASSERT_EQ(ActionTypeLDAO::save(call), "");
    // The copy keeps a valid code and name, so the cleared key is the only thing canSave can
    // object to.
    ActionType noKey = call;
    noKey.actionTypeId.clear();
    EXPECT_EQ(ActionTypeLDAO::canSave(noKey), "actionTypeId is mandatory");

    auto codes = [](const std::string& filter) {
        std::vector<std::string> out;
        for (const ActionType& t : must(ActionTypeLDAO::getList(0, filter))) out.push_back(t.code);
        return out;
    };
    // The list is sorted by code: CALL comes first although VISIT was saved before it.
    EXPECT_EQ(codes(""), (std::vector<std::string>{"CALL", "VISIT"}));
    EXPECT_EQ(codes("phone"), (std::vector<std::string>{"CALL"}));
    EXPECT_EQ(codes("50%"), (std::vector<std::string>{"VISIT"}));
    // The filter is matched literally; with wildcards "5_%" would match "Site 50% visit".
    EXPECT_TRUE(codes("5_%").empty());
}

using ActionTypeCloudTest = test::CloudFolderTest;

TEST_F(ActionTypeCloudTest, ServerPeppolTypeIsStoredUnmarked) {
    server.get("/histtype", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":7,"uuid":"u-7","histtypeid":"T7","code":"PEPPOL"}])", "application/json");
    });
    const ActionType found = must(ActionTypeLDAO::getPeppolActionType());
    EXPECT_EQ(found.actionTypeId, "T7");
    // The server is asked by code, since the key of its type, here T7, is not known beforehand.
    EXPECT_EQ(server.requests().back().params.find("where")->second, "code = 'PEPPOL'");
    const ActionType stored = must(ActionTypeLDAO::getByActionTypeIdSync("T7")).value();
    EXPECT_EQ(stored.externalIntId, 7);
    // The type came from the server, so it must not be queued to be sent back.
    EXPECT_FALSE(stored.isToSynchronize);
    EXPECT_EQ(must(ActionTypeLDAO::countToSynchronize()), 0);
}

// A failing server must not block a Peppol send: a local type is made and marked for
// synchronizing, so that the server can get it later.
TEST_F(ActionTypeCloudTest, ServerFailureStillGivesALocalType) {
    server.get("/histtype", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    const ActionType made = must(ActionTypeLDAO::getPeppolActionType());
    EXPECT_EQ(made.code, "PEPPOL");
    EXPECT_GT(made.id, 0);
    EXPECT_TRUE(made.isToSynchronize);
}

TEST_F(ActionTypeLDAOTest, ListsSkipDeletedTypesAndAClosedStoreIsAnError) {
    auto add = [](const std::string& code, std::vector<std::string> names, bool deleted) {
        ActionType t = must(ActionTypeLDAO::create());
        t.code = code;
        t.names = std::move(names);
        t.deleted = deleted;
        EXPECT_EQ(ActionTypeLDAO::justSaveSync(t), "");
        return t;
    };
    const ActionType peppol = add("PEPPOL", {"Send"}, false);
    // The code does not contain "pep", so this type can match that filter only through its name.
    add("CALL", {"Appel Peppol"}, false);
    add("VISIT", {}, false);
    // The deleted type has the same code as the live one, so a search by code alone could return
    // the wrong type.
    const ActionType gone = add("PEPPOL", {}, true);
    auto codes = [](const std::string& filter, int64_t count = 0, int64_t offset = 0) {
        std::vector<std::string> out;
        for (const ActionType& t : must(ActionTypeLDAO::getList(count, filter, offset))) out.push_back(t.code);
        return out;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {"CALL", "PEPPOL", "VISIT"}},
        {"pep", {"CALL", "PEPPOL"}},  // by code or by a name, ignoring case
        {"vis", {"VISIT"}},
        {"zzz", {}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(codes(filter), expected) << filter;
    // Skips CALL and returns one row, the second by code.
    EXPECT_EQ(codes("", 1, 1), (std::vector<std::string>{"PEPPOL"}));
    // The Peppol type is the live one; the deleted one is still found by local id and server id.
    EXPECT_EQ(must(ActionTypeLDAO::getPeppolActionType()).id, peppol.id);
    EXPECT_TRUE(must(ActionTypeLDAO::getSync(gone.id))->deleted);
    EXPECT_FALSE(must(ActionTypeLDAO::getByActionTypeIdSync(gone.actionTypeId)));

    closeStore();
    const std::string closed = closedStoreText();
    EXPECT_EQ(ActionTypeLDAO::getSync(peppol.id).error(), closed);
    EXPECT_EQ(ActionTypeLDAO::getByActionTypeIdSync(peppol.actionTypeId).error(), closed);
    EXPECT_EQ(ActionTypeLDAO::getList(0, "", 0).error(), closed);
    // A failed read must not be taken for "no Peppol type yet", which would lead to making a
    // second one.
    EXPECT_EQ(ActionTypeLDAO::getPeppolActionType().error(), closed);
    reopenStore();
    // countAll includes the deleted type, unlike getList: three live types and one deleted.
    EXPECT_EQ(must(ActionTypeLDAO::countAll()), 4);
}

}  // namespace
}  // namespace neska
