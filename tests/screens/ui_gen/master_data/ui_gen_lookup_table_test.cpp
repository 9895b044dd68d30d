/*
 * Drives the lookup table screen with the calls its window would make: ask for the form's
 * controls, change their values, save, delete, list the cards. Answers are compared with what
 * LookupTableLDAO then holds, so a wrong answer and a wrong row show up separately. A new table
 * goes through typedForm and saveForm with id 0; a refused save or delete answers 0 and leaves its
 * reason in the screen's lastError. Delete and undelete are one call whose effect depends on the
 * form shown before it, so the order of form and remove matters. The cloud tests at the end do the
 * same against a local REST server, with a page host that counts the background jobs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/network_guard.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "master_data_fixture.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/master_data/ui_gen_lookup_table.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"
#include "support/rest_codes.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_lookup_table_test {

using test::answerOf;
using test::must;

// The definitions as the screen's form writes them.
struct Typed {
    // The one member without a default. The others hold values with which a form can be saved, so
    // a test names just what it varies.
    std::string name;
    std::string displayName = "Sizes";
    std::string codeTitle = "Code";
    // Text and not a number, because it goes into the control as a user would type it: "10" ends
    // up as lengthAlphas[0] == 10, and an empty string makes the create fail.
    std::string codeLength = "10";
};

// Starts from the controls the screen itself gives for an empty request and overwrites four values
// by control name. A control that is not found is reported as a failure, but the form is still
// returned, without that value.
GenControls typedForm(UiGenLookupTable& screen, const Typed& t) {
    GenControls form = answerOf(screen.genFormGetControls(GenRequest{}));
    const auto put = [&](const char* name, const std::string& value) {
        if (GenControlPtr c = Field::getControl(form, name)) c->value = GenValue(value);
        else ADD_FAILURE() << "no control " << name;
    };
    // The number after # is an index from 0: name#0 is the display name in the first language,
    // lenA#0 becomes lengthAlphas[0]. The plain name is the one the table is found by.
    put("name", t.name);
    put("name#0", t.displayName);
    put("titA#0", t.codeTitle);
    put("lenA#0", t.codeLength);
    return form;
}

// Returns the id the screen answers: the table's own on success, 0 when the save was refused.
// Passing id 0 asks for a new table, another id changes that one. The page is left empty except in
// the cloud tests, which count the jobs started through it.
std::int64_t saveForm(UiGenLookupTable& screen, const GenControls& form, std::int64_t id, PageRef page = {}) {
    GenRequest r;
    r.objectId = id;
    r.controls = form;
    r.context = page;
    return answerOf(screen.genFormSave(r));
}

// Asks the store and not the screen, so a test can tell that a refused save really left no table
// of that name.
std::optional<LookupTable> byName(const std::string& name) { return must(LookupTableLDAO::getByNameSync(name, false)); }
// The local id of the live table of that name, 0 without one.
std::int64_t liveId(const std::string& name) {
    const std::optional<LookupTable> t = byName(name);
    return t ? t->id : 0;
}

// Shorthand for the screen's calls. create and remove hand back the id the screen answered, 0 on
// refusal, while stored and storeAs go past the screen to the store, to check a result or to set
// up a state without the form.
class LookupTableScreenTest : public master_data_fixture::MasterDataTest {
protected:
    std::int64_t create(const Typed& t) { return saveForm(*screen, typedForm(*screen, t), 0); }
    GenControls form(std::int64_t id) { return answerOf(screen->genFormGetControls(request(id))); }
    std::int64_t remove(std::int64_t id) { return answerOf(screen->genFormDelete(request(id))); }
    // Dereferences without a check, so the id must exist. Deleted rows are found as well, which
    // the delete tests rely on.
    static LookupTable stored(std::int64_t id) { return *must(LookupTableLDAO::get(id)); }
    // Returns void because ASSERT_EQ may only stand in such a function. A failure ends this helper
    // but not the test that called it.
    static void storeAs(LookupTable t) { ASSERT_EQ(LookupTableLDAO::justSaveSync(t), ""); }

    // One screen for the whole test, because it carries state from call to call: lastError, and
    // how a table's form was last shown, which decides what remove does.
    std::shared_ptr<UiGenLookupTable> screen = std::make_shared<UiGenLookupTable>();
};

TEST_F(LookupTableScreenTest, LengthsAsTypedAreStoredWholeAndShownEmptyForZero) {
    struct Case {
        std::string typed;
        std::int64_t stored;
        std::string shownAgain;
    };
    // 12.7 gives 12 and not 13: the fraction is cut off, not rounded. A comma works like a point,
    // outer blanks are dropped, and a point with nothing after it is accepted. Empty input is
    // stored as 0, and 0 is shown as an empty field again.
    const std::vector<Case> cases{
        {"12.7", 12, "12"}, {"12,7", 12, "12"}, {" 8 ", 8, "8"}, {"", 0, ""}, {"40.", 40, "40"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        // A new name for each case, LEN1 to LEN5, since a second live table of the same name would
        // be refused.
        GenControls typed = typedForm(*screen, {.name = "LEN" + std::to_string(++n)});
        set(typed, "titA#1", GenValue(std::string("Description")));
        set(typed, "lenA#1", GenValue(c.typed));
        const std::int64_t id = saveForm(*screen, typed, 0);
        ASSERT_GT(id, 0) << screen->lastError;
        // Index 1 is the second text field. Index 0 already holds the code's own title and length,
        // filled in by typedForm.
        EXPECT_EQ(stored(id).lengthAlphas[1], c.stored);
        EXPECT_EQ(textOf(form(id), "lenA#1"), c.shownAgain);
    }
}

// A length has to begin with a digit: ".5" is refused here although "40." passes above. A minus
// sign and letters after a digit are refused too.
TEST_F(LookupTableScreenTest, ALengthThatIsNoNumberIsRefusedAndNothingIsStored) {
    for (const char* typed : {"abc", "1x", "-3", ".5"}) {
        SCOPED_TRACE(typed);
        // The same name can serve all four cases because none of them leaves a row behind.
        GenControls form = typedForm(*screen, {.name = "BAD"});
        set(form, "lenN#2", GenValue(std::string(typed)));
        EXPECT_EQ(saveForm(*screen, form, 0), 0);
        // Controls count from 0 and the message from 1, so lenN#2 is reported as "Length 3". The
        // input is quoted as it was typed.
        EXPECT_EQ(screen->lastError, std::string("Numeric fields, Length 3: '") + typed + "' is not a whole number of characters");
        EXPECT_FALSE(byName("BAD"));
    }
}

TEST_F(LookupTableScreenTest, ANumericPictureWithChoicesIsKeptAsTypedForTheCodeForm) {
    GenControls typed = typedForm(*screen, {.name = "TERMS"});
    set(typed, "titN#1", GenValue(std::string("Adjustment")));
    set(typed, "lenN#1", GenValue(std::string("1")));
    set(typed, "picN#1", GenValue(std::string("  @^ None;Same day;End of month ")));
    const std::int64_t id = saveForm(*screen, typed, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    // Just the outer blanks go, two in front and one behind. The semicolons and the text between
    // them must come through unchanged.
    EXPECT_EQ(stored(id).pictureNumerics[1], "@^ None;Same day;End of month");
    // Saved again unchanged, the stored table keeps it.
    ASSERT_EQ(saveForm(*screen, form(id), id), id) << screen->lastError;
    // This row went from the store to the form and back. Title and length are compared as well, so
    // that a round trip that loses a neighbouring field would show.
    const LookupTable again = stored(id);
    EXPECT_EQ(again.pictureNumerics[1], "@^ None;Same day;End of month");
    EXPECT_EQ(again.titleNumerics[1], "Adjustment");
    EXPECT_EQ(again.lengthNumerics[1], 1);
}

TEST_F(LookupTableScreenTest, ANewTableIsCheckedBeforeAnythingIsStored) {
    // This table is the one the first case below collides with.
    ASSERT_GT(create({.name = "SIZES", .displayName = "Shoe sizes"}), 0) << screen->lastError;
    struct Case {
        Typed typed;
        std::string error;
    };
    // " SIZES " is trimmed before the names are compared, so blanks do not make a new name. The
    // message shows "Shoe sizes" from the stored table and not the "Sizes" being typed. Lower case
    // is refused, not converted, and the code field must have a length.
    const std::vector<Case> cases{
        // Another live table of that name; the existing one's first display name tells which.
        {{.name = " SIZES "}, "The table 'SIZES' already exist (Shoe sizes)"},
        {{.name = "colours"}, "LookupTableLDAO.create('colours'): lookupTableId.name must be uppercase"},
        {{.name = "NOLEN", .codeLength = ""}, "LookupTableLDAO.create('NOLEN'): lookupTable.lengthAlphas[0] is empty\nUse LookupTableLDAO.fill()"},
    };
    // Counted after the first create, so SIZES is included. An equal count at the end shows that
    // no refused case left a row under whatever name.
    const std::int64_t before = must(LookupTableLDAO::countAllSync());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.name);
        EXPECT_EQ(saveForm(*screen, typedForm(*screen, c.typed), 0), 0);
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), before);
}

TEST_F(LookupTableScreenTest, AStoredTableKeepsItsNameAndHasTheListOfItsCodes) {
    // Id 0 asks for the form of a table not yet stored.
    const GenControls fresh = form(0);
    EXPECT_FALSE(Field::getControl(fresh, "buttonCodes")) << "a table not stored has no codes to list";
    EXPECT_FALSE(Field::getControl(fresh, "name")->isReadOnly);

    const std::int64_t id = create({.name = "SIZES"});
    ASSERT_GT(id, 0) << screen->lastError;
    GenControls shown = form(id);
    EXPECT_TRUE(Field::getControl(shown, "name")->isReadOnly);
    const GenControlPtr codes = Field::getControl(shown, "buttonCodes");
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->label, "List of records");
    EXPECT_EQ(codes->childTableName, "LookupCode");
    // The parent is given by the local id, the same one that create answered.
    EXPECT_EQ(codes->parentId, id);

    // The codes find their table by name: a name sent all the same is not taken.
    set(shown, "name", GenValue(std::string("OTHER")));
    set(shown, "type", GenValue(std::string("6")));
    set(shown, "titB#4", GenValue(std::string(" Discontinued ")));
    // The save succeeds and takes the type and the trimmed title; the changed name alone is passed
    // over, without an error.
    ASSERT_EQ(saveForm(*screen, shown, id), id) << screen->lastError;
    const LookupTable t = stored(id);
    EXPECT_EQ(t.name, "SIZES");
    EXPECT_EQ(t.type, 6);
    EXPECT_EQ(t.titleBooleans[4], "Discontinued");
    EXPECT_FALSE(byName("OTHER"));
}

TEST_F(LookupTableScreenTest, DisplayNamesShareAFrameOnlyWithTwoOrMoreLanguages) {
    // Three language names are set up for all the cases; the USER_LANG count alone decides how
    // many of them the form shows.
    ASSERT_EQ(Settings::save("COMPANY_LANG1", DynValue("English")), "");
    ASSERT_EQ(Settings::save("COMPANY_LANG2", DynValue("French")), "");
    ASSERT_EQ(Settings::save("COMPANY_LANG3", DynValue("Dutch")), "");
    struct Case {
        int languages;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {1, {"Name English"}},
        {2, {"Name English", "Name French"}},
        {3, {"Name English", "Name French", "Name Dutch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages);
        ASSERT_EQ(Count::saveSync("USER_LANG", c.languages), "");
        const GenControls shown = form(0);
        // Position of the first display name among all the controls; the frame is looked for
        // around it. The answer is dereferenced unchecked, so name#0 must be there.
        const std::size_t first = *Field::getControlIndex(shown, "name#0");
        std::vector<std::string> labels;
        for (int i = 0; i < c.languages; ++i) labels.push_back(Field::getControl(shown, "name#" + std::to_string(i))->label);
        EXPECT_EQ(labels, c.labels);
        // One past the last language: with 2 of them, name#0 and name#1 exist and name#2 must not.
        EXPECT_FALSE(Field::getControl(shown, "name#" + std::to_string(c.languages)));
        const bool framed = c.languages > 1;
        // The frame is one stick control right before the first name and one right after the last.
        // If the first name stood at 5 with 2 languages, the names would be at 5 and 6 and the
        // sticks at 4 and 7.
        EXPECT_EQ(shown[first - 1]->controlType == GenControlType::stick, framed);
        EXPECT_EQ(shown[first + c.languages]->controlType == GenControlType::stick, framed);
    }
}

TEST_F(LookupTableScreenTest, CardsListTheUsedFieldsAndTheSearchIsTakenAsTyped) {
    const std::int64_t sizes = create({.name = "SIZES", .displayName = "Shoe sizes"});
    ASSERT_GT(sizes, 0) << screen->lastError;
    // Titles are written straight to the store, one in each further group, so that the card has
    // something to pick from every kind of field.
    LookupTable t = stored(sizes);
    t.type = 6;
    t.titleNumerics[2] = "Width";
    t.titleBooleans[0] = "Children";
    t.titleComment = "Notes";
    storeAs(t);
    // Used titles are joined in the order alphas, numerics, booleans, comment. Unused ones leave
    // no gap: Width stands at index 2, yet nothing is shown for 0 and 1. Type 6 appears under its
    // label, Item.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(sizes)))),
              (std::vector<std::string>{"SIZES  (Item)", "Code, Width, Children, Notes"}));
    // No title at all: the second line is empty, the type without label too.
    LookupTable bare = stored(sizes);
    bare.type = 0;
    for (auto* titles : {&bare.titleAlphas, &bare.titleNumerics, &bare.titleBooleans})
        for (std::string& title : *titles) title.clear();
    bare.titleComment.clear();
    // bare is not stored but given straight to the static card builder, so the stored row keeps
    // its titles for the searches below.
    EXPECT_EQ(textsOf(UiGenLookupTable::_getGenCard(bare)), (std::vector<std::string>{"SIZES  ()", ""}));

    // Deleted tables are listed with the others, and "deleted" is an ordinary search here.
    ASSERT_EQ(remove(sizes), sizes) << screen->lastError;
    // "shoe" is not part of the name SIZES, so the table is found by its display name, "Shoe
    // sizes", whatever the case of the letters.
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listRequest("shoe")))), (std::vector<std::int64_t>{sizes}));
    // The table is deleted at this point, but none of its texts contains the word, so the list
    // stays empty.
    EXPECT_TRUE(answerOf(screen->genListGetCards(listRequest("deleted"))).empty());

    // An unknown id gives one card with the message as its text, not an empty answer.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(999)))),
              (std::vector<std::string>{"LookupTable.genListGetCard: lookupTable id 999 not found"}));
}

TEST_F(LookupTableScreenTest, TheMessagesOfAMissingTable) {
    const GenControls missing = form(999);
    // The form of a missing table still has one control in it; the reason is read from lastError.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(screen->lastError, "ERROR UiGenLookupTable.genFormGetControls: the lookup table id 999 does not exist");
    // An empty form will do, because the complaint is about the id and not about controls that are
    // absent.
    EXPECT_EQ(saveForm(*screen, {}, 999), 0);
    EXPECT_EQ(screen->lastError,
              "ERROR UiGenLookupTable.genFormSave: UiGenLookupTable.genFormSave: LookupTable id 999 not found");
    // Id 0 has a message of its own, as it belongs to a table not yet stored; 999 could exist and
    // is looked up first.
    EXPECT_EQ(remove(0), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenLookupTable.genFormDelete requires objectId != 0");
    EXPECT_EQ(remove(999), 0);
    EXPECT_EQ(screen->lastError,
              "ERROR: UiGenLookupTable.genFormDelete UiGenLookupTable.genFormDelete: LookupTable id 999 not found");
    EXPECT_NE(logText().find("LookupTable id 999 not found"), std::string::npos);

    const std::int64_t id = create({.name = "SIZES"});
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(id))), "SIZES");
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(999))), "999 not found");
    // Id 0 gives an empty text, unlike an unknown id, which is named as not found.
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(0))), "");
}

// One call, genFormDelete, both deletes and undeletes. It undeletes only if the table's form was
// shown as deleted before; after a form shown live it can only delete. Each step below changes
// either the form or the row and checks which of the two counts.
TEST_F(LookupTableScreenTest, OnlyTheUndeleteButtonUndeletes) {
    const std::int64_t id = create({.name = "SIZES"});
    ASSERT_GT(id, 0) << screen->lastError;
    // The answer is not used. The call is there so that the screen has shown this table live
    // before the Delete.
    form(id);
    ASSERT_EQ(remove(id), id) << screen->lastError;
    EXPECT_TRUE(stored(id).deleted);
    // The Delete of that form, pressed again, never brings it back.
    EXPECT_EQ(remove(id), 0);
    EXPECT_EQ(screen->lastError, "The lookupTable id " + std::to_string(id) + " is already deleted.");
    EXPECT_TRUE(stored(id).deleted);

    // Showing the form again, now of a deleted row, is what turns the next remove into an
    // undelete. There is no Save on it.
    const GenControls gone = form(id);
    ASSERT_TRUE(Field::getControl(gone, "btnDelete"));
    EXPECT_EQ(Field::getControl(gone, "btnDelete")->label, "Undelete");
    EXPECT_FALSE(Field::getControl(gone, "btnSave"));
    ASSERT_EQ(remove(id), id) << screen->lastError;
    EXPECT_FALSE(stored(id).deleted);

    // A live form whose table was deleted elsewhere meanwhile: its Delete does not undelete.
    form(id);
    // Changed past the screen, which still has the live form as the last one shown.
    LookupTable elsewhere = stored(id);
    elsewhere.deleted = true;
    storeAs(elsewhere);
    // If the call simply turned the stored flag round, the table would be live again here.
    EXPECT_EQ(remove(id), 0);
    EXPECT_TRUE(stored(id).deleted);
}

TEST_F(LookupTableScreenTest, NoUndeleteOverALiveTableOfThatName) {
    const std::int64_t old = create({.name = "SIZES", .displayName = "Old sizes"});
    ASSERT_GT(old, 0) << screen->lastError;
    form(old);
    ASSERT_EQ(remove(old), old) << screen->lastError;
    // A name only a deleted table has may be used again.
    const std::int64_t fresh = create({.name = "SIZES", .displayName = "New sizes"});
    ASSERT_GT(fresh, 0) << screen->lastError;

    form(old);
    EXPECT_EQ(remove(old), 0);
    // The message gives the lookupTableId of the live table, not the local id that the screen's
    // calls use.
    EXPECT_EQ(screen->lastError, "The table 'SIZES' cannot be undeleted: another table of that name exists (id " +
                                     std::to_string(stored(fresh).lookupTableId) + ")");
    // The refusal must leave both rows as they were, or two live tables would share one name.
    EXPECT_TRUE(stored(old).deleted);
    EXPECT_FALSE(stored(fresh).deleted);
    EXPECT_EQ(liveId("SIZES"), fresh);

    // Once the other one is deleted, the old one comes back.
    form(fresh);
    ASSERT_EQ(remove(fresh), fresh) << screen->lastError;
    // No new form(old) is needed: old was last shown as deleted, and that still holds after the
    // refused try and after the form of another table.
    ASSERT_EQ(remove(old), old) << screen->lastError;
    EXPECT_EQ(liveId("SIZES"), old);
}

TEST_F(LookupTableScreenTest, ATableTheServerHasIsNeitherDeletedNorUndeleted) {
    const std::int64_t id = create({.name = "SIZES"});
    ASSERT_GT(id, 0) << screen->lastError;
    // false tries a delete and true an undelete; both are refused with the same text.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        LookupTable t = stored(id);
        // This id is what makes the screen take the table for one the server has. Without it the
        // delete would go through as in the tests above.
        t.externalIntId = 31;
        t.deleted = deleted;
        storeAs(t);
        // Shown again in each round so that the form agrees with the row's flag; for true the call
        // is then an undelete and not a second Delete.
        form(id);
        EXPECT_EQ(remove(id), 0);
        EXPECT_EQ(screen->lastError, "The table " + std::to_string(t.lookupTableId) +
                                         " cannot be deleted\nbecause it is already synchronized on the server");
        EXPECT_EQ(stored(id).deleted, deleted);
    }
}

// A cloud folder: a new table is checked on the server and posted to it, from the page's worker.
class LookupTableCloudTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        // The base comes first, since the lines below already use its rest server.
        RestFolderTest::SetUp();
        rest.addTable("codes");
        codes = test::installRestCodes(rest);
        // Asked on the window thread, the server would stop the test here.
        NetworkGuard::setFailOnWindowThreadForTest(true);
    }
    // The guard is a static switch and outlives the fixture, so it has to be turned off here or
    // later tests would run with it.
    void TearDown() override {
        NetworkGuard::setFailOnWindowThreadForTest(false);
        RestFolderTest::TearDown();
    }

    std::shared_ptr<test::RestCodes> codes;
    std::shared_ptr<UiGenLookupTable> screen = std::make_shared<UiGenLookupTable>();
    test::RecordingPageHost page;
};

TEST_F(LookupTableCloudTest, ANewTableIsCreatedAndPostedFromTheWorker) {
    codes->answer("57");
    const std::int64_t id = saveForm(*screen, typedForm(*screen, {.name = "SIZES"}), 0, page.ref());
    ASSERT_GT(id, 0) << screen->lastError;
    // A single job covers the whole exchange with the server, the question as well as the insert.
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_EQ(codes->inserts(), 1);
    // Asked by name and number first, then sent with what the form held.
    std::vector<std::string> asked;
    std::string posted;
    // Keeps the requests for codes in the order they arrived and passes over whatever else the
    // folder asked the server.
    for (const test::RestServer::Recorded& r : rest.recorded()) {
        if (r.path != "codes") continue;
        asked.push_back(r.method);
        if (r.method == "POST") posted = r.body;
    }
    // Comparing the whole list also fails on a repeated POST or on an insert sent before the
    // question.
    EXPECT_EQ(asked, (std::vector<std::string>{"GET", "POST"}));
    // Looks for quoted values only, so the order of the fields in the body does not matter.
    EXPECT_NE(posted.find("\"SIZES\""), std::string::npos) << posted;
    EXPECT_NE(posted.find("\"Code\""), std::string::npos) << posted;
    const std::optional<LookupTable> stored = byName("SIZES");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, id);
    EXPECT_EQ(stored->lengthAlphas[0], 10);
    // Posted at once, it is not marked for an export that would send it a second time.
    EXPECT_FALSE(stored->isToSynchronize);
}

TEST_F(LookupTableCloudTest, AServerThatFailsLeavesNothingStored) {
    // Only the POST is made to fail, so the save gets past the question and breaks off at the
    // insert.
    rest.failRoute("POST", "codes", test::RestServer::Failure::withStatus(500, "the server is down"));
    const std::int64_t before = must(LookupTableLDAO::countAllSync());
    EXPECT_EQ(saveForm(*screen, typedForm(*screen, {.name = "SIZES"}), 0, page.ref()), 0);
    EXPECT_EQ(page.backgroundJobs, 1);
    // The error must hold both the screen's own sentence and the server's words.
    EXPECT_NE(screen->lastError.find("Can't create the lookup table 'SIZES'"), std::string::npos) << screen->lastError;
    EXPECT_NE(screen->lastError.find("the server is down"), std::string::npos) << screen->lastError;
    EXPECT_FALSE(byName("SIZES"));
    // The count would also give away a row kept under another name or as deleted.
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), before);
}

}  // namespace ui_gen_lookup_table_test
}  // namespace neska
