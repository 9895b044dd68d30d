/*
 * Runs the settings screen against a real folder store and checks its list, single card, form
 * titles, save and delete. The fixture writes four settings whose names begin with PTEST, keeps
 * their ids by code and soft-deletes one, and the tests compare cards with those ids. Errors reach
 * the caller in two ways: as a card with object id 0 and red text for reads, and as lastError for
 * the form actions. The last test covers the small access-denied screen, which needs no store.
 */
#include "screens/ui_gen/ui_gen_param.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/translation_service.h"
#include "screens/ui_gen/ui_gen_access_denied.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::answerOf;

// The defaults ask for the first page of twenty, so a test names an offset and a count just when
// paging is its subject.
GenRequest listRequest(const std::string& filter, int offset = 0, int count = 20) {
    GenRequest r;
    r.filter = filter;
    r.offset = offset;
    r.count = count;
    return r;
}

// The two texts of a card: the code, the value line.
std::pair<std::string, std::string> textsOf(const GenCardPtr& card) {
    // at() throws when a control is missing, so a one-text error card fails the test here instead
    // of being read past its end.
    const GenControls& c = card->columns.at(0).controls;
    return {c.at(0)->label, c.at(1)->label};
}

// Settings of the open folder as the settings store writes them (texts quoted), one of them
// deleted, and a secret key without a value.
class UiGenParamTest : public test::FolderTest {
protected:
    // The base SetUp comes first because the settings are written into the folder it opens.
    void SetUp() override {
        test::FolderTest::SetUp();
        setSetting("PTEST_COLOR", DynValue(std::string("blue")));
        setSetting("PTEST_MAIL_PASSWORD", DynValue(std::string("s3cret")));
        setSetting("PTEST_OLD", DynValue(std::string("gone")));
        LookupCodeLDAO settings("PARAM");
        LookupCode unset = LookupCodeLDAO::create();
        unset.lookupTableId = settings.lookupTableId();
        // resize comes before valueAlphas[0] is assigned, since indexing an element does not
        // create it. The code is written to both fields, and no value is set, which the list must
        // show as an empty text and not as stars.
        LookupCodeLDAO::resize(unset);
        unset.code = unset.valueAlphas[0] = "PTEST_API_TOKEN";
        ASSERT_EQ(settings.save(unset), "");
        // The ids are collected while the four settings are still live, so that of PTEST_OLD is
        // known when the deleted list is checked.
        for (const char* key : {"PTEST_COLOR", "PTEST_MAIL_PASSWORD", "PTEST_OLD", "PTEST_API_TOKEN"})
            ids[key] = test::must(settings.getByCode(key))->id;
        LookupCode old = *test::must(settings.getByCode("PTEST_OLD"));
        ASSERT_EQ(settings.softDelete(old), "");
    }

    std::map<std::string, int64_t> ids;
    std::shared_ptr<UiGenParam> screen = std::make_shared<UiGenParam>();
};

// The word "deleted" switches the list to the deleted codes; other filters match the code or the
// value. "blue" finds PTEST_COLOR by its value, while "gone" finds nothing because its setting is
// deleted. The page from 1 with count 1 skips PTEST_API_TOKEN and gives PTEST_COLOR, so the order
// by code matters too.
TEST_F(UiGenParamTest, TheFilterDeletedListsTheDeletedCodesAnyOtherTheMatchingLiveOnes) {
    using Texts = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        GenRequest request;
        Texts cards;
    };
    const std::vector<Case> cases = {
        {listRequest("PTEST"), {{"PTEST_API_TOKEN", ""}, {"PTEST_COLOR", "\"blue\""}, {"PTEST_MAIL_PASSWORD", "****"}}},
        {listRequest("deleted"), {{"PTEST_OLD", "\"gone\""}}},
        {listRequest("blue"), {{"PTEST_COLOR", "\"blue\""}}},
        {listRequest("gone"), {}},
        {listRequest("PTEST", 1, 1), {{"PTEST_COLOR", "\"blue\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.filter + " from " + std::to_string(c.request.offset));
        const GenCards cards = answerOf(screen->genListGetCards(c.request));
        Texts texts;
        for (const GenCardPtr& card : cards) {
            texts.push_back(textsOf(card));
            // ids.at throws for a code the fixture did not write, so a foreign setting in the list
            // also fails the test.
            EXPECT_EQ(card->objectId, ids.at(texts.back().first));
        }
        EXPECT_EQ(texts, c.cards);
    }
}

TEST_F(UiGenParamTest, TheCardShowsTheKeyBoldAndTheValueGreyButNeverASecret) {
    GenRequest r;
    r.objectId = ids.at("PTEST_COLOR");
    const GenCardPtr card = answerOf(screen->genListGetCard(r));
    EXPECT_EQ(card->objectId, r.objectId);
    ASSERT_EQ(card->columns.size(), 1u);
    EXPECT_EQ(card->columns[0].width, 100);
    EXPECT_EQ(card->columns[0].widthType, WidthType::variablePercentage);
    const GenControls& texts = card->columns[0].controls;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->controlType, GenControlType::text);
    EXPECT_EQ(texts[0]->label, "PTEST_COLOR");
    EXPECT_EQ(texts[0]->textStyle, (TextStyle{.color = 0xFF000000, .fontSize = 14, .fontWeight = 700}));
    EXPECT_EQ(texts[1]->label, "\"blue\"");
    EXPECT_EQ(texts[1]->textStyle, (TextStyle{.color = 0xFF898989, .fontSize = 14}));

    r.objectId = ids.at("PTEST_MAIL_PASSWORD");
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(r))), std::make_pair(std::string("PTEST_MAIL_PASSWORD"), std::string("****")));

    // An id without a record answers a card and not null. Its object id is 0, which marks it as an
    // error card, and its single red text names the operation and the id.
    r.objectId = 987654;
    const GenCardPtr missing = answerOf(screen->genListGetCard(r));
    EXPECT_EQ(missing->objectId, 0);
    const GenControls& error = missing->columns.at(0).controls;
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(error[0]->label, "PARAM.genListGetCard: lookupCode id 987654 not found");
    EXPECT_EQ(error[0]->textStyle->color, 0xFFFF0000u);
}

TEST_F(UiGenParamTest, AFailedReadIsAnErrorCard) {
    // Closing the store makes the read fail while the screen stays usable. Just the presence of a
    // text is checked, not its wording.
    closeStore();
    const GenCards cards = answerOf(screen->genListGetCards(listRequest("PTEST")));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->objectId, 0);
    const GenControls& error = cards[0]->columns.at(0).controls;
    ASSERT_EQ(error.size(), 1u);
    EXPECT_FALSE(error[0]->label.empty());
    EXPECT_EQ(error[0]->textStyle->color, 0xFFFF0000u);
}

TEST_F(UiGenParamTest, SaveOnlyEmptiesTheSettingsCacheAndDeleteIsRefused) {
    test::RecordingPageHost page;
    EXPECT_EQ(answerOf(screen->genListGetTitle({})), TS::l("819^All settings"));
    EXPECT_EQ(answerOf(screen->genFormGetTitle({})), TS::l("820^Setting"));
    // A leftover text is planted first, so the empty lastError afterwards proves that the call
    // cleared it.
    screen->lastError = "before";
    EXPECT_TRUE(answerOf(screen->genFormGetControls({})).empty());
    EXPECT_EQ(screen->lastError, "");

    // The cached value differs from the stored "blue", so the reading after the save tells which
    // of the two answered.
    CacheService::putSetting("PTEST_COLOR", DynValue(std::string("cached")));
    screen->lastError = "before";
    GenRequest save;
    save.context = page.ref();
    save.objectId = ids.at("PTEST_COLOR");
    save.fromSaveButton = true;
    // Success is 1 with an empty lastError; the refused delete below answers 0 with a text.
    EXPECT_EQ(answerOf(screen->genFormSave(save)), 1);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_FALSE(CacheService::getSetting("PTEST_COLOR"));
    // Nothing was written: the next reading comes from the database.
    EXPECT_EQ(settingOf("PTEST_COLOR", DynValue(std::string())).asString(), "blue");

    GenRequest del;
    del.context = page.ref();
    del.objectId = save.objectId;
    EXPECT_EQ(answerOf(screen->genFormDelete(del)), 0);
    EXPECT_EQ(screen->lastError, TS::l("821^There is no delete action for this form"));
    // Save and delete shared this page host, so the empty lists show that neither opened a page
    // nor a popup.
    EXPECT_TRUE(page.pushes.empty());
    EXPECT_TRUE(page.popups.empty());
}

// The denial is both the form's one control and its lastError, so a caller that reads either of
// them learns of it.
TEST(UiGenAccessDeniedTest, ShowsTheRedTextAndOffersNoSave) {
    auto screen = std::make_shared<UiGenAccessDenied>();
    const std::string denied = TS::l("399^Access denied");
    EXPECT_EQ(screen->tableName, "AccessDenied");
    EXPECT_EQ(answerOf(screen->genFormGetTitle({})), denied);
    const GenControls controls = answerOf(screen->genFormGetControls({}));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->controlType, GenControlType::text);
    EXPECT_EQ(controls[0]->label, denied);
    EXPECT_EQ(controls[0]->textStyle->color, 0xFFFF0000u);
    EXPECT_EQ(screen->lastError, denied);
    // The whole property object is compared, so a flag other than formSave that leaves its default
    // fails here as well.
    GenProperty expected;
    expected.formSave = false;
    EXPECT_EQ(screen->genGetProperty(), expected);
}

}  // namespace
}  // namespace neska
