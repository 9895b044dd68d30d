/*
 * Checks two screens that show action folders and action types but do not change them. The fixture
 * writes records straight to the store, and the tests ask the screens for lists, cards, forms and
 * dropdown texts. Forms are compared as a flat list of field names and markers, and their fields
 * must be read-only. A save or a delete answers 0 with a message in lastError, and the store is
 * read again to see that the record is unchanged. Unlike screens that treat "deleted" as a
 * keyword, these search for it as text and leave deleted records out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "master_data_fixture.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/ui_gen_action_folder.h"
#include "screens/ui_gen/master_data/ui_gen_action_type.h"
#include "store/dao_client/action_folder_ldao.h"
#include "store/dao_client/action_type_ldao.h"

namespace neska {
namespace ui_gen_action_folder_test {

using test::answerOf;
using test::must;
using S = std::vector<std::string>;

class ActionViewTest : public master_data_fixture::MasterDataTest {
protected:
    // Saved without the screen, whose own save stores nothing. text1 becomes the title of the
    // card, and the returned copy holds the id the tests ask for.
    static ActionFolder folder(const std::string& key, const std::string& text1, const std::string& status,
                               bool deleted = false) {
        ActionFolder f = must(ActionFolderLDAO::create());
        f.actionFolderId = key;
        f.text1 = text1;
        // Holds the key and no word a test searches for, so a hit on "deleted" comes from text1.
        f.text2 = "second " + key;
        f.status = status;
        f.budget = 1250.5;
        f.deleted = deleted;
        EXPECT_EQ(ActionFolderLDAO::justSaveSync(f), "");
        return f;
    }
    static ActionType type(const std::string& code, const S& names, bool deleted = false) {
        ActionType t = must(ActionTypeLDAO::create());
        t.actionTypeId = code;
        t.code = code;
        t.names = names;
        t.hideBilling = true;
        t.deleted = deleted;
        EXPECT_EQ(ActionTypeLDAO::justSaveSync(t), "");
        return t;
    }
    // The form's layout: "|" for a frame marker, "-" for a row marker, else the field name.
    static S layoutOf(const GenControls& controls) {
        S out;
        for (const GenControlPtr& c : controls) {
            // Markers come in pairs, so "|", "@code", "|" is one frame, and two "|" in a row are
            // the end of one frame and the start of the next.
            if (c->controlType == GenControlType::stick) out.push_back("|");
            else if (c->controlType == GenControlType::row) out.push_back("-");
            else out.push_back(c->fieldName);
        }
        return out;
    }
    // Every field control of the form is read-only; the buttons are not fields.
    static void expectReadOnly(const GenControls& controls) {
        for (const GenControlPtr& c : controls) {
            const std::string& name = c->fieldName;
            // A field is told by the sign in its name, which the names of the buttons lack. "€"
            // takes several bytes in UTF-8, so it needs find: find_first_of would match on any one
            // of its bytes.
            if (name.find_first_of("@!") != std::string::npos || name.find("€") != std::string::npos)
                EXPECT_TRUE(c->isReadOnly) << name;
        }
    }
    static S titlesOf(const GenCards& cards) {
        S out;
        // The title is the first control of the first column; at() throws rather than read past
        // the end when a card has none.
        for (const GenCardPtr& c : cards) out.push_back(c->columns.at(0).controls.at(0)->label);
        return out;
    }
    std::shared_ptr<UiGenActionFolder> folders = std::make_shared<UiGenActionFolder>();
    std::shared_ptr<UiGenActionType> types = std::make_shared<UiGenActionType>();
};

TEST_F(ActionViewTest, NeitherListOffersAdding) {
    for (const GenListForm* screen : {static_cast<GenListForm*>(folders.get()), static_cast<GenListForm*>(types.get())}) {
        const GenProperty p = screen->genGetProperty();
        EXPECT_FALSE(p.listAdd) << screen->tableName;
        EXPECT_TRUE(p.listSearch) << screen->tableName;
        EXPECT_FALSE(p.listPreview) << screen->tableName;
    }
}

TEST_F(ActionViewTest, FolderCardsCarryTheirStatusAsABadge) {
    // The titles are in alphabetical order, as the cards are sorted by title, so the third folder
    // stored is card 2 and the indexes below match.
    folder("F1", "Alpha", "WAIT");
    folder("F2", "Bravo", "");
    folder("F3", "Charlie", "ZZZ");
    folder("F4", "Delta", "KO");
    folder("F5", "Echo", "TODO");
    folder("F6", "Foxtrot", "OK");
    const GenCards cards = answerOf(folders->genListGetCards(listRequest("")));
    ASSERT_EQ(titlesOf(cards), (S{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"}));
    // Colours are ARGB with the opacity first: 0xFFF44336 is an opaque red for "KO". "ZZZ", which
    // is none of the known statuses, keeps its text and takes the grey 0xFF9E9E9E.
    const struct {
        size_t card;
        const char* badge;  // "" for none
        ArgbColor colour;
    } cases[] = {{0, "WAIT", 0xFFFFEB3B}, {1, "", 0}, {2, "ZZZ", 0xFF9E9E9E},
                 {3, "KO", 0xFFF44336}, {4, "TODO", 0xFF2196F3}, {5, "OK", 0xFF4CAF50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge);
        const GenCardPtr& card = cards.at(c.card);
        // Without a status the card has no second column at all, rather than an empty badge.
        if (std::string(c.badge).empty()) {
            EXPECT_EQ(card->columns.size(), 1u);
            continue;
        }
        ASSERT_EQ(card->columns.size(), 2u);
        EXPECT_EQ(card->columns[1].width, 60);
        const GenControlPtr badge = card->columns[1].controls.at(0);
        EXPECT_EQ(badge->label, c.badge);
        EXPECT_EQ(*badge->buttonStyle, *Field::buttonStyleSmall(c.colour));
        // Pressing it changes nothing.
        ASSERT_TRUE(badge->validate);
        EXPECT_EQ(answerOf(badge->validate({}, PageRef())), "");
    }
    EXPECT_EQ(must(ActionFolderLDAO::getList(0, "")).size(), 6u);
}

TEST_F(ActionViewTest, DeletedIsAnOrdinarySearchTextAndDeletedRecordsAreNeverListed) {
    folder("F1", "Undeleted review", "");
    folder("F2", "Plain", "");
    // The deleted records hold the search word too, yet stay out of both lists. "UNDELETED" is
    // found by "deleted", so the search for types ignores case.
    folder("F3", "Gone deleted", "", true);
    type("UNDELETED", {"Name"});
    type("PLAIN", {"Name"});
    type("GONE", {"deleted name"}, true);
    EXPECT_EQ(titlesOf(answerOf(folders->genListGetCards(listRequest("deleted")))), (S{"Undeleted review"}));
    // "Plain" comes first though it was stored second: the list is sorted by title, not by key.
    EXPECT_EQ(titlesOf(answerOf(folders->genListGetCards(listRequest("")))), (S{"Plain", "Undeleted review"}));
    EXPECT_EQ(titlesOf(answerOf(types->genListGetCards(listRequest("deleted")))), (S{"UNDELETED"}));
    EXPECT_EQ(titlesOf(answerOf(types->genListGetCards(listRequest("")))), (S{"PLAIN", "UNDELETED"}));
}

TEST_F(ActionViewTest, TheFolderFormIsAViewWhoseSaveStoresNothing) {
    const ActionFolder f = folder("F1", "Alpha", "WAIT");
    EXPECT_EQ(answerOf(folders->genFormGetTitle(request(f.id))), "Modify action folder");
    EXPECT_EQ(answerOf(folders->genFormGetTitle(request(0))), "Add action folder");
    GenControls form = answerOf(folders->genFormGetControls(request(f.id)));
    // The budget alone, without frame; the descriptions, third party, type and step in one.
    EXPECT_EQ(layoutOf(form), (S{"@status", "@parentId", "|", "@text1", "@text2", "@thirdPartyId", "@type", "@step",
                                 "|", "€budget", "-", "btnSave", "btnCancel", "-"}));
    expectReadOnly(form);
    EXPECT_EQ(textOf(form, "@text1"), "Alpha");

    set(form, "@text1", GenValue(std::string("Typed over")));
    GenRequest save = request(f.id);
    save.controls = form;
    // The typed text is in the request, so a save that worked would store it; the record read back
    // must still say "Alpha".
    EXPECT_EQ(answerOf(folders->genFormSave(save)), 0);
    EXPECT_EQ(folders->lastError, "ActionFolder.genFormSave not implemented");
    EXPECT_EQ(must(ActionFolderLDAO::getSync(f.id))->text1, "Alpha");
    EXPECT_EQ(answerOf(folders->genFormDelete(request(f.id))), 0);
    EXPECT_EQ(folders->lastError, "ActionFolder.genFormDelete not implemented");
    EXPECT_FALSE(must(ActionFolderLDAO::getSync(f.id))->deleted);
}

TEST_F(ActionViewTest, TheTypeFormIsAViewWithANameControlPerLanguage) {
    // The count allows three languages but the third setting is empty, so the form has a control
    // for names 0 and 1 only, although the record holds three names.
    setSetting("COMPANY_LANG1", DynValue("EN"));
    setSetting("COMPANY_LANG2", DynValue("FR"));
    setSetting("COMPANY_LANG3", DynValue(""), true);
    ASSERT_EQ(Count::saveSync("USER_LANG", 3), "");
    const ActionType t = type("VISIT", {"Visit", "Visite", ""});
    EXPECT_EQ(answerOf(types->genFormGetTitle(request(t.id))), "Modify action type");
    GenControls form = answerOf(types->genFormGetControls(request(t.id)));
    EXPECT_EQ(layoutOf(form),
              (S{"|", "@code", "@names[0", "@names[1", "|", "|", "@itemId", "@travelItemId", "|", "|", "@hideAction",
                 "@hideBilling", "@hideDescription", "@hideLinkedDocuments", "@hideStartStopWatch",
                 "@isChangeUserIdNotified", "@hideThirdParty", "@hideTimesheet", "|", "@fieldSettings", "-", "btnSave",
                 "btnCancel", "-"}));
    expectReadOnly(form);
    // The label ends with the language of that name: index 1 goes with COMPANY_LANG2, which is
    // "FR".
    EXPECT_EQ(Field::getControl(form, "@names[1")->label, "Name FR");

    set(form, "@code", GenValue(std::string("TYPED")));
    GenRequest save = request(t.id);
    save.controls = form;
    EXPECT_EQ(answerOf(types->genFormSave(save)), 0);
    // Shorter than the message of the folder screen, which names the screen and the method.
    EXPECT_EQ(types->lastError, "not implemented");
    EXPECT_EQ(must(ActionTypeLDAO::get(t.id))->code, "VISIT");
    EXPECT_EQ(answerOf(types->genFormDelete(request(t.id))), 0);
    EXPECT_EQ(types->lastError, "not implemented");
    EXPECT_FALSE(must(ActionTypeLDAO::get(t.id))->deleted);
}

TEST_F(ActionViewTest, MissingRecordsAnswerTheirNotFoundTexts) {
    const ActionType t = type("VISIT", {"Visit"});
    const ActionFolder f = folder("F1", "Alpha", "");
    EXPECT_EQ(textsOf(answerOf(types->genListGetCard(request(t.id)))), (S{"VISIT", "Visit"}));
    EXPECT_EQ(textsOf(answerOf(folders->genListGetCard(request(f.id)))), (S{"Alpha"}));
    EXPECT_EQ(answerOf(folders->genGetDropdownDisplay(request(f.id))), "Alpha");
    EXPECT_EQ(answerOf(types->genGetDropdownDisplay(request(t.id))), "VISIT");
    const std::int64_t missing = 9999;
    // The texts differ by method: the card's begins with the screen and the method, the form's
    // with a small letter and the dropdown's with a capital.
    const struct {
        std::shared_ptr<GenListForm> screen;
        std::int64_t id;
        const char* card;
        const char* form;
        const char* dropdown;
    } cases[] = {
        {folders, missing, "ActionFolder.genListGetCard: actionFolder id 9999 not found", "actionFolder id 9999 not found",
         "ActionFolder id 9999 not found"},
        {types, missing, "ActionType.genListGetCard: actionType id 9999 not found", "actionType id 9999 not found",
         "ActionType id 9999 not found"},
        // A new type is never made: the add of a list shows only the red text.
        {types, 0, "ActionType.genListGetCard: actionType id 0 not found", "actionType id 0 not found",
         "ActionType id 0 not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen->tableName + " " + std::to_string(c.id));
        EXPECT_EQ(textsOf(answerOf(c.screen->genListGetCard(request(c.id)))), (S{c.card}));
        // The planted text shows that the form request clears lastError. The not-found message is
        // on the form alone, whereas the discount and user screens also keep it in lastError.
        c.screen->lastError = "before";
        const GenControls form = answerOf(c.screen->genFormGetControls(request(c.id)));
        ASSERT_EQ(form.size(), 1u);
        EXPECT_EQ(form[0]->label, c.form);
        EXPECT_EQ(*form[0]->textStyle->color, 0xFFFF0000u);
        EXPECT_EQ(c.screen->lastError, "");
        EXPECT_EQ(answerOf(c.screen->genGetDropdownDisplay(request(c.id))), c.dropdown);
    }
    // Id 0 of the folders is not in the table, since its form opens empty and without a message,
    // although the dropdown still reports it as not found.
    EXPECT_EQ(answerOf(folders->genGetDropdownDisplay(request(0))), "ActionFolder id 0 not found");
    // A new folder opens an empty form, read-only like the others.
    const GenControls fresh = answerOf(folders->genFormGetControls(request(0)));
    EXPECT_EQ(textOf(fresh, "@text1"), "");
    expectReadOnly(fresh);
}

}  // namespace ui_gen_action_folder_test
}  // namespace neska
