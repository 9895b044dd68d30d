/*
 * Calls the action screen's list, card, preview, form, save and delete methods directly with
 * hand-built requests and checks what comes back against the stored rows. Rows are written
 * straight through the data access classes, so a test can start from states such as a deleted
 * action or an unusual status. The screen's methods share one error text: an answer of 0 from save
 * or delete is explained by lastError on the same screen object. Controls fetched for a form are
 * changed in place and handed back in the save request. A second fixture repeats the delete
 * against a test server.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "model/om_api/action.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_folder_ldao.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_action_test {

using test::answerOf;
using test::must;
using S = std::vector<std::string>;
using Ids = std::vector<std::int64_t>;

// A local-only folder with two action types and two action folders to choose from.
class ActionScreenTest : public test::FolderTest {
protected:
    // The base class goes first, because the rows below are written to the folder it sets up.
    void SetUp() override {
        test::FolderTest::SetUp();
        callType = type("CALL");
        visitType = type("VISIT");
        firstFolder = folder("F1");
        secondFolder = folder("F2");
    }

    // The code also serves as the type's key, so a saved action can be compared with a plain
    // "VISIT", while the form's choice is compared with the row's numeric id.
    static ActionType type(const std::string& code) {
        ActionType t = must(ActionTypeLDAO::create());
        t.actionTypeId = code;
        t.code = code;
        t.names = {code + " name"};
        // A non-fatal check is needed here: the ASSERT macros return without a value and so do not
        // compile in a function that returns a type.
        EXPECT_EQ(ActionTypeLDAO::justSaveSync(t), "");
        return t;
    }
    static ActionFolder folder(const std::string& key) {
        ActionFolder f = must(ActionFolderLDAO::create());
        f.actionFolderId = key;
        f.text1 = "Folder " + key;
        f.status = "TODO";
        EXPECT_EQ(ActionFolderLDAO::justSaveSync(f), "");
        return f;
    }
    struct Made {
        std::string key;
        std::string subject;
        std::string status = "TODO";
        std::string body{};
        std::int64_t docNumber = 0;
        bool deleted = false;
        std::string type = "CALL";
    };
    // Stored as it is, without the save's checks.
    static Action action(const Made& m) {
        Action a = must(ActionLDAO::create());
        a.actionId = m.key;
        a.actionTypeId = m.type;
        a.actionFolderId = "F1";
        a.subject = m.subject;
        a.status = m.status;
        // An empty text leaves the optional body unset, which gives the tests an action with no
        // body at all rather than one with an empty body.
        if (!m.body.empty()) a.body = m.body;
        a.docNumber = m.docNumber;
        a.deleted = m.deleted;
        EXPECT_EQ(ActionLDAO::justSaveSync(a), "");
        return a;
    }
    // Reads the row again, so that a check sees what was stored and not the copy the test still
    // holds. It dereferences the answer, so it is meant for ids that exist.
    static Action stored(std::int64_t id) { return *must(ActionLDAO::get(id)); }

    static GenRequest request(std::int64_t objectId, bool isSelect = false) {
        GenRequest r;
        r.objectId = objectId;
        r.isSelect = isSelect;
        return r;
    }
    // Keeps the order of the cards, so comparing two id lists checks the sorting as well as the
    // selection.
    static Ids idsOf(const GenCards& cards) {
        Ids ids;
        for (const GenCardPtr& c : cards) ids.push_back(c->objectId);
        return ids;
    }
    static S fieldNamesOf(const GenControls& controls) {
        S out;
        for (const GenControlPtr& c : controls) out.push_back(c->fieldName);
        return out;
    }
    // The form's layout: "-" for a row marker, else the field's name within its control name.
    static S layoutOf(const GenControls& controls) {
        S out;
        for (const GenControlPtr& c : controls)
            out.push_back(c->controlType == GenControlType::row ? "-" : FieldDictionary::getJustFieldNameOfControl(c->fieldName));
        return out;
    }
    // Hands out the control itself and not a copy: a value written through the pointer is the
    // value that genFormSave later receives in the same list. A missing name is reported with that
    // name.
    static GenControlPtr field(const GenControls& controls, const std::string& name) {
        GenControlPtr c = FieldDictionary::getControl(controls, name);
        EXPECT_TRUE(c) << name;
        return c;
    }

    // GoogleTest builds a new fixture for each test, so lastError never carries over from one test
    // to the next, only between calls within a test.
    std::shared_ptr<UiGenAction> screen = std::make_shared<UiGenAction>();
    ActionType callType;
    ActionType visitType;
    ActionFolder firstFolder;
    ActionFolder secondFolder;
};

// Checks the fixed description of the screen, which needs no stored action and can be read with
// empty requests.
TEST_F(ActionScreenTest, TheListPreviewsAddsAndSearches) {
    const GenProperty p = screen->genGetProperty();
    EXPECT_TRUE(p.listSearch);
    EXPECT_TRUE(p.listPreview);
    EXPECT_TRUE(p.listAdd);
    EXPECT_TRUE(p.listForm);
    EXPECT_TRUE(p.formDelete);
    EXPECT_TRUE(p.formSave);
    EXPECT_EQ(p.listMaxWidth, 1000);
    EXPECT_EQ(p.formMaxWidth, 1000);
    EXPECT_TRUE(screen->isFolderSpecific);
    EXPECT_EQ(screen->tableName, "Action");
    EXPECT_EQ(answerOf(screen->genListGetTitle({})), TS::l("926^actions"));
    EXPECT_TRUE(answerOf(screen->genListFirstControls({})).empty());
}

// One search text is read in several ways: ":d" or "deleted" turns to the deleted actions, a
// number is matched with the document number, a status word with the status, and other text with
// the body. With "12" only A3 is found: A4 has 120, which is no exact match, A1 has 12 in its body
// only, and A0 is deleted.
TEST_F(ActionScreenTest, SearchSelectsNumberStatusBodyOrDeleted) {
    // Stored out of key order: the list follows actionId.
    const Action invoice = action({.key = "A3", .subject = "Invoice", .status = "OK", .docNumber = 12});
    const Action call = action({.key = "A1", .subject = "Call", .status = "TODO", .body = "ring back about 12 boxes"});
    const Action done = action({.key = "A2", .subject = "Visit", .status = "OK", .body = "all ok"});
    const Action other = action({.key = "A4", .subject = "Quote", .status = "WAIT", .docNumber = 120});
    const Action gone = action({.key = "A0", .subject = "Gone", .status = "KO", .docNumber = 12, .deleted = true});
    // Expected ids stand in actionId order, so "ok" gives A2 before A3 although A3 was stored
    // first. ":d boxes" finds nothing because the one action with that word is not deleted.
    const struct {
        const char* search;
        Ids ids;
    } cases[] = {
        {"", {call.id, done.id, invoice.id, other.id}},
        {"12", {invoice.id}},          // the document number, not the body's "12"
        {"ok", {done.id, invoice.id}},  // the status, in any case
        {"Wait", {other.id}},
        {"boxes", {call.id}},           // any other text: the body
        {"BOXES", {call.id}},
        {"ri", {call.id}},              // too short for the text index: the bodies read through
        {":d boxes", {}},
        {":d", {gone.id}},
        {"deleted", {gone.id}},
        {":d 12", {gone.id}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        GenRequest r;
        r.filter = c.search;
        // Larger than the number of stored actions, so the page size cannot cut a result short.
        r.count = 20;
        EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(r))), c.ids);
    }
    // Without the body's text index (a folder whose index is not built yet) the bodies are read.
    for (const char* drop : {"DROP TRIGGER [fts_action_insert]", "DROP TRIGGER [fts_action_update]",
                             "DROP TRIGGER [fts_action_delete]", "DROP TABLE [fts_action]"})
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(drop), "") << drop;
    // The same word and the same expected id as in the table above, so the search with the index
    // and the search without it have to agree.
    GenRequest unindexed;
    unindexed.filter = "boxes";
    unindexed.count = 20;
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(unindexed))), (Ids{call.id}));
    // Pages by offset.
    GenRequest page;
    // The live actions are A1, A2, A3, A4. Skipping one and taking two gives A2 and A3; the
    // deleted A0 does not count towards the offset.
    page.offset = 1;
    page.count = 2;
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(page))), (Ids{done.id, invoice.id}));
}

// The list page asks for the next page after the last card's key: every action comes once, in
// the order of the whole list, also two deleted actions of one key across a page's end.
TEST_F(ActionScreenTest, PagesFollowOneAnotherByTheLastCardsKey) {
    // Stored out of order on purpose; by key the list runs A1, A9, B1, B2, C1.
    for (const char* key : {"B2", "A9", "C1", "A1", "B1"}) action({.key = key, .subject = key});
    const Action first = action({.key = "D1", .subject = "Deleted once", .deleted = true});
    const Action second = action({.key = "D1", .subject = "Deleted twice", .deleted = true});
    const Action third = action({.key = "D2", .subject = "Other", .deleted = true});
    for (const char* search : {"", ":d"}) {
        // Size 1 ends a page between the two deleted actions with key D1, where a key alone could
        // not tell which of them was already shown. Size 2 ends the page just after them, and size
        // 3 makes the whole deleted list one full page.
        for (int size : {1, 2, 3}) {
            SCOPED_TRACE(std::string(search) + " by " + std::to_string(size));
            GenRequest whole;
            whole.filter = search;
            whole.count = 20;
            const Ids all = idsOf(answerOf(screen->genListGetCards(whole)));
            // Without this check an empty whole list would equal an empty walk and the comparison
            // below would pass for nothing.
            ASSERT_EQ(all.size(), std::string(search).empty() ? 5u : 3u);
            Ids walked;
            GenRequest r;
            r.filter = search;
            r.count = size;
            // The limit stops a walk that keeps getting full pages. The longest correct walk takes
            // six requests: five live actions one by one, then an empty page.
            for (int pages = 0; pages < 10; ++pages) {
                const GenCards cards = answerOf(screen->genListGetCards(r));
                for (const GenCardPtr& c : cards) walked.push_back(c->objectId);
                // A page that is not full is the last one. When the total is a multiple of the
                // size, one more request is needed: three deleted actions by three give a full
                // page and then an empty one.
                if (static_cast<int>(cards.size()) < size) break;
                ASSERT_TRUE(cards.back()->pageKey);
                r.after = cards.back()->pageKey;
                // The request carries both the last card's key and the number of cards seen so
                // far, so with size 2 the second request has offset 2.
                r.offset = static_cast<int>(walked.size());
            }
            EXPECT_EQ(walked, all);
        }
    }
    // The loop compares the pages only with the list's own order. This fixes that order itself:
    // the two actions sharing D1 come in the order they were stored, then D2.
    GenRequest deleted;
    deleted.filter = ":d";
    deleted.count = 20;
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(deleted))), (Ids{first.id, second.id, third.id}));
}

// The user's zone for the length of a test, set back after it.
class UserZone {
public:
    explicit UserZone(const char* zone) {
        // The text is copied before setenv runs, since the pointer from getenv may no longer be
        // valid once the variable is changed.
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again, so that later local time conversions use the new
        // zone.
        tzset();
    }
    ~UserZone() {
        // The environment belongs to the whole process, so tests run later would otherwise inherit
        // this zone.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would set the old zone back when it is destroyed, while the first object is still
    // meant to be in force.
    UserZone(const UserZone&) = delete;
    UserZone& operator=(const UserZone&) = delete;

private:
    // Empty when TZ was not set at all, which is not the same as TZ set to an empty text; the
    // destructor needs to know which of the two to restore.
    std::optional<std::string> saved_;
};

TEST_F(ActionScreenTest, APeppolCardIsTitledByItsSendingOnTheUsersDay) {
    // A user in Brussels, whatever the zone of the run.
    const UserZone brussels("Europe/Brussels");
    Action peppol = action({.key = "P1", .subject = "sent/accepted", .status = "OK", .type = "PEPPOL"});
    peppol.docJournalId = "FAC";
    peppol.docNumber = 7;
    // Read in the zone set above, so the guard has to exist before this line: 10:30 means 10:30 in
    // Brussels.
    peppol.startDate = DateTime::local(2024, 3, 5, 10, 30);
    ASSERT_EQ(ActionLDAO::justSaveSync(peppol), "");
    // Stored in UTC late on the 4th: the 5th in Brussels.
    Action late = action({.key = "P2", .subject = "sent", .type = "PEPPOL"});
    late.docJournalId = "FAC";
    late.docNumber = 8;
    // Brussels is one hour ahead of UTC in early March, so 23:30 on the 4th is 00:30 on the 5th. A
    // title made from the UTC day would show 04/03/24.
    late.startDate = DateTime::utc(2024, 3, 4, 23, 30);
    ASSERT_EQ(ActionLDAO::justSaveSync(late), "");
    const Action call = action({.key = "C1", .subject = "Call the customer"});

    // The title is the first control of the card's first column, whatever the action type.
    const auto titleOf = [&](std::int64_t id) {
        const GenCardPtr card = answerOf(screen->genListGetCard(request(id)));
        return card->columns.at(0).controls.at(0)->label;
    };
    EXPECT_EQ(titleOf(peppol.id), TS::lArgs("927^{0} Sending {1}-{2} to Peppol", {"05/03/24", "FAC", "7"}));
    // The line above would still pass if the template and its arguments changed together; this one
    // fixes the finished text, with the day first and a two-digit year.
    EXPECT_EQ(titleOf(peppol.id), "05/03/24 Sending FAC-7 to Peppol");
    EXPECT_EQ(titleOf(late.id), "05/03/24 Sending FAC-8 to Peppol");
    EXPECT_EQ(titleOf(call.id), "Call the customer");

    // An unknown id still gives a card: its objectId is 0 and the message takes the title's place.
    const GenCardPtr missing = answerOf(screen->genListGetCard(request(9999)));
    EXPECT_EQ(missing->objectId, 0);
    EXPECT_EQ(missing->columns.at(0).controls.at(0)->label, "Action.genListGetCard: action id 9999 not found");
}

TEST_F(ActionScreenTest, ACardShowsItsBodyAndAStatusButtonInTheStatusColour) {
    // The colour goes by the exact status text, so "ok" gets black like the unlisted "DONE",
    // although the list's search matches a status in any case.
    const struct {
        const char* status;
        ArgbColor colour;
    } cases[] = {{"TODO", 0xFF2196F3}, {"OK", 0xFF4CAF50}, {"KO", 0xFFF44336}, {"WAIT", 0xFFFF9800},
                 {"DONE", 0xFF000000}, {"ok", 0xFF000000}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The counter gives each case its own key, S0 to S5, as the actions of all the cases stay
        // stored until the test ends.
        const Action a = action({.key = "S" + std::to_string(n++), .subject = "Subject", .status = c.status,
                                 .body = "The body"});
        const GenCardPtr card = answerOf(screen->genListGetCard(request(a.id)));
        EXPECT_EQ(card->objectId, a.id);
        ASSERT_EQ(card->columns.size(), 2u);
        const GenControls& left = card->columns[0].controls;
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0]->textStyle->fontSize, 16);
        EXPECT_EQ(left[0]->textStyle->fontWeight, 700);
        EXPECT_EQ(left[0]->textStyle->color, 0xFF000000u);
        EXPECT_EQ(left[1]->label, "The body");
        EXPECT_EQ(card->columns[1].width, 60);
        ASSERT_EQ(card->columns[1].controls.size(), 1u);
        const GenControlPtr button = card->columns[1].controls[0];
        // The row's id is part of the name, so the status buttons of several cards have different
        // names.
        EXPECT_EQ(button->fieldName, "btnStatus" + std::to_string(a.id));
        EXPECT_EQ(button->label, c.status);
        // Both sides are dereferenced to compare the styles themselves and not the addresses of
        // two style objects.
        EXPECT_EQ(*button->buttonStyle, *Field::buttonStyleSmall(c.colour));
        // Pressing it changes nothing.
        ASSERT_TRUE(button->validate);
        EXPECT_EQ(answerOf(button->validate({}, PageRef())), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(stored(a.id).status, c.status);
    }

    // No body: the title alone. To synchronise: the icon before the button, red with its error.
    Action pending = action({.key = "T1", .subject = "Pending"});
    // Made has no fields for synchronising, so they are set on the returned action, which is then
    // saved again.
    pending.isToSynchronize = true;
    pending.synchronizeError = "refused by the server";
    ASSERT_EQ(ActionLDAO::justSaveSync(pending), "");
    const GenCardPtr card = answerOf(screen->genListGetCard(request(pending.id)));
    EXPECT_EQ(card->columns.at(0).controls.size(), 1u);
    ASSERT_EQ(card->columns.at(1).controls.size(), 2u);
    const GenControlPtr icon = card->columns[1].controls[0];
    ASSERT_TRUE(icon->validate);
    // Pressing the icon answers with the stored error text, which is how the user gets to read the
    // reason.
    EXPECT_EQ(answerOf(icon->validate({}, PageRef())), "refused by the server");
    EXPECT_EQ(card->columns[1].controls[1]->fieldName, "btnStatus" + std::to_string(pending.id));
}

TEST_F(ActionScreenTest, ThePreviewShowsTheButtonsAndTheAccessPointsAnswers) {
    Action a = action({.key = "A1", .subject = "sent", .type = "PEPPOL"});
    a.bodyInRawText = "error 1\nerror 2";
    ASSERT_EQ(ActionLDAO::justSaveSync(a), "");
    const Action bare = action({.key = "A2", .subject = "Call"});
    const Action gone = action({.key = "A3", .subject = "Old", .deleted = true});

    // Selecting adds a button only for a live action: the deleted one, also asked for with
    // isSelect, offers btnDelete alone.
    const struct {
        std::int64_t id;
        bool isSelect;
        S buttons;
    } cases[] = {
        {a.id, false, {"btnEdit", "btnDelete"}},
        {a.id, true, {"btnSelect", "btnEdit", "btnDelete"}},
        {gone.id, true, {"btnDelete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const GenControls controls = answerOf(screen->genPreviewGetControls(request(c.id, c.isSelect)));
        S names = fieldNamesOf(controls);
        // The preview holds other controls as well; only names that begin with "btn" are compared,
        // and in their order.
        S buttons;
        for (const std::string& n : names)
            if (n.rfind("btn", 0) == 0) buttons.push_back(n);
        EXPECT_EQ(buttons, c.buttons);
        ASSERT_TRUE(Field::getControl(controls, "errors"));
    }
    const GenControls shown = answerOf(screen->genPreviewGetControls(request(a.id)));
    const GenControlPtr errors = Field::getControl(shown, "errors");
    EXPECT_EQ(errors->label, TS::l("925^Errors"));
    EXPECT_EQ(errors->value.get<std::string>(), "error 1\nerror 2");
    EXPECT_TRUE(errors->isMultiline);
    EXPECT_EQ(errors->maxLines, 20);
    EXPECT_EQ(errors->textStyle->fontSize, 9);
    // For a deleted action the button keeps the name btnDelete and only its label changes, so code
    // that looks it up by name works in both states.
    const GenControls undelete = answerOf(screen->genPreviewGetControls(request(gone.id)));
    EXPECT_EQ(Field::getControl(undelete, "btnDelete")->label, TS::l("75^Undelete"));
    // An action without a raw body still has the control, and its value is an empty text that can
    // be read as a string.
    EXPECT_EQ(Field::getControl(answerOf(screen->genPreviewGetControls(request(bare.id))), "errors")
                  ->value.get<std::string>(),
              "");

    // The two ids without an action are answered differently: -1 gives no controls at all, while
    // 9999 gives one control with the error, which is also logged.
    EXPECT_TRUE(answerOf(screen->genPreviewGetControls(request(-1))).empty());
    const GenControls missing = answerOf(screen->genPreviewGetControls(request(9999)));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]->label, "ERROR genListPreview: the action id 9999 does not exist");
    EXPECT_NE(logText().find("ERROR genListPreview: the action id 9999 does not exist"), std::string::npos);
}

TEST_F(ActionScreenTest, DeleteRunsAsABackgroundJobAndUndeletesADeletedAction) {
    const Action a = action({.key = "A1", .subject = "Call"});
    // Supplies the page reference for the request and counts the background jobs started through
    // it, so the test can tell a job from a direct call.
    test::RecordingPageHost page;
    GenRequest r = request(a.id);
    r.context = page.ref();
    ASSERT_EQ(answerOf(screen->genFormDelete(r)), a.id) << screen->lastError;
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_TRUE(stored(a.id).deleted);
    // Used twice: after the first press the action is in this list, after the second it has left
    // it.
    GenRequest listDeleted;
    listDeleted.filter = ":d";
    listDeleted.count = 20;
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listDeleted))), (Ids{a.id}));

    // Pressed on the deleted one, it undeletes: Select, Edit and Delete are back.
    ASSERT_EQ(answerOf(screen->genFormDelete(r)), a.id) << screen->lastError;
    EXPECT_EQ(page.backgroundJobs, 2);
    EXPECT_FALSE(stored(a.id).deleted);
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listDeleted))), Ids{});
    S buttons;
    for (const std::string& n : fieldNamesOf(answerOf(screen->genPreviewGetControls(request(a.id, true)))))
        if (n.rfind("btn", 0) == 0) buttons.push_back(n);
    EXPECT_EQ(buttons, (S{"btnSelect", "btnEdit", "btnDelete"}));

    // Nothing to delete: the reason, and no job.
    const struct {
        std::int64_t id;
        std::string error;
    } refused[] = {{0, "ERROR: genFormDelete requires objectId != 0"},
                   {9999, TS::lArgs("924^Action id {0} not found", {std::int64_t{9999}})}};
    for (const auto& c : refused) {
        GenRequest none = request(c.id);
        // The page is given here too, so an unchanged job count shows that the refusal comes
        // before any job is started.
        none.context = page.ref();
        EXPECT_EQ(answerOf(screen->genFormDelete(none)), 0);
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_EQ(page.backgroundJobs, 2);
    EXPECT_NE(logText().find("ERROR: genFormDelete requires objectId != 0"), std::string::npos);
}

TEST_F(ActionScreenTest, TheFormEditsTypeFolderSubjectAndBody) {
    const Action a = action({.key = "A1", .subject = "Call", .body = "first words"});
    EXPECT_EQ(answerOf(screen->genFormGetTitle(request(a.id))), TS::l("44^modify") + " " + TS::l("922^action"));
    const GenControls controls = answerOf(screen->genFormGetControls(request(a.id)));
    EXPECT_EQ(layoutOf(controls), (S{"-", "actionTypeId", "actionFolderId", "-", "subject", "body", "-", "btnSave",
                                     "btnCancel", "-"}));
    // The form holds the numeric ids of the type and folder rows, whereas the action stores their
    // text keys. Saving has to translate back, which is why choosing visitType.id is later checked
    // as "VISIT".
    EXPECT_EQ(field(controls, "actionTypeId")->value.get<std::int64_t>(), callType.id);
    EXPECT_EQ(field(controls, "actionFolderId")->value.get<std::int64_t>(), firstFolder.id);
    EXPECT_EQ(field(controls, "subject")->value.get<std::string>(), "Call");
    EXPECT_EQ(field(controls, "body")->value.get<std::string>(), "first words");

    field(controls, "actionTypeId")->value = GenValue(visitType.id);
    field(controls, "actionFolderId")->value = GenValue(secondFolder.id);
    field(controls, "subject")->value = GenValue(std::string("Visit the shop"));
    field(controls, "body")->value = GenValue(std::string("new words"));
    GenRequest save = request(a.id);
    save.controls = controls;
    ASSERT_EQ(answerOf(screen->genFormSave(save)), a.id) << screen->lastError;
    const Action saved = stored(a.id);
    EXPECT_EQ(saved.actionTypeId, "VISIT");
    EXPECT_EQ(saved.actionFolderId, "F2");
    EXPECT_EQ(saved.subject, "Visit the shop");
    EXPECT_EQ(saved.body.value_or(""), "new words");
    // The key and the status are not on the form, so they must come through the save unchanged.
    EXPECT_EQ(saved.actionId, "A1");
    EXPECT_EQ(saved.status, "TODO");
    // Still one action: the save changed the existing row and did not add another.
    EXPECT_EQ(must(ActionLDAO::countAll()), 1);

    // An emptied subject is refused with its reason and stores nothing.
    field(controls, "subject")->value = GenValue(std::string());
    // The body is changed along with the bad subject, so a save that stored some fields before
    // refusing would show up below.
    field(controls, "body")->value = GenValue(std::string("lost?"));
    save.controls = controls;
    EXPECT_EQ(answerOf(screen->genFormSave(save)), 0);
    EXPECT_EQ(screen->lastError, TS::l("1125^subject is mandatory"));
    EXPECT_EQ(stored(a.id).body.value_or(""), "new words");
}

TEST_F(ActionScreenTest, AnIdWithoutActionGivesTheErrorFormAndSavesNothing) {
    EXPECT_EQ(answerOf(screen->genFormGetTitle(request(9999))), "");
    const GenControls controls = answerOf(screen->genFormGetControls(request(9999)));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->label, TS::lArgs("923^action id {0} not found", {std::int64_t{9999}}));

    // No controls are sent; the answer is about the id.
    EXPECT_EQ(answerOf(screen->genFormSave(request(9999))), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenActionSave.genFormSave - action id '9999' not found");
    EXPECT_NE(logText().find(screen->lastError), std::string::npos);
    EXPECT_EQ(must(ActionLDAO::countAll()), 0);
}

// Object id 0 stands for a new action: the title says add, the layout is that of the edit form,
// and the save answers with the id of the stored row.
TEST_F(ActionScreenTest, AddOpensANewActionThatSaveStores) {
    EXPECT_EQ(answerOf(screen->genFormGetTitle(request(0))), TS::l("43^add"));
    const GenControls controls = answerOf(screen->genFormGetControls(request(0)));
    EXPECT_EQ(layoutOf(controls), (S{"-", "actionTypeId", "actionFolderId", "-", "subject", "body", "-", "btnSave",
                                     "btnCancel", "-"}));
    field(controls, "actionTypeId")->value = GenValue(visitType.id);
    field(controls, "actionFolderId")->value = GenValue(secondFolder.id);
    field(controls, "subject")->value = GenValue(std::string("Show the new range"));
    field(controls, "body")->value = GenValue(std::string("Tuesday"));
    GenRequest save = request(0);
    save.controls = controls;
    const std::int64_t id = answerOf(screen->genFormSave(save));
    ASSERT_GT(id, 0) << screen->lastError;
    const Action saved = stored(id);
    // The form has no field for the key, so the save must have filled it in.
    EXPECT_FALSE(saved.actionId.empty());
    EXPECT_EQ(saved.actionTypeId, "VISIT");
    EXPECT_EQ(saved.actionFolderId, "F2");
    EXPECT_EQ(saved.subject, "Show the new range");
    EXPECT_EQ(saved.body.value_or(""), "Tuesday");
    EXPECT_EQ(saved.status, "TODO");
    GenRequest all;
    all.count = 20;
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(all))), (Ids{id}));

    // Without a type it is refused and nothing is stored.
    const GenControls again = answerOf(screen->genFormGetControls(request(0)));
    field(again, "subject")->value = GenValue(std::string("No type"));
    save.controls = again;
    EXPECT_EQ(answerOf(screen->genFormSave(save)), 0);
    EXPECT_EQ(screen->lastError, TS::l("1124^type is mandatory"));
    EXPECT_EQ(must(ActionLDAO::countAll()), 1);
}

// In a cloud folder the server deletes an action it holds first, from the page's background job.
class ActionServerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        // Actions live under "hist" on the server, so the table has to be there before the test
        // seeds records into it.
        rest.addTable("hist");
    }
    // Stores the local counterpart of a server record. The record's sqlid goes into externalIntId,
    // the number the delete request then names.
    static Action held(const test::RestServer::Json& record, const std::string& key) {
        Action a = must(ActionLDAO::create());
        a.actionId = key;
        a.actionTypeId = "CALL";
        a.subject = "Call";
        a.status = "TODO";
        a.externalIntId = record["sqlid"].get<std::int64_t>();
        EXPECT_EQ(ActionLDAO::justSaveSync(a), "");
        return a;
    }
    std::shared_ptr<UiGenAction> screen = std::make_shared<UiGenAction>();
};

TEST_F(ActionServerTest, TheDeleteAsksTheServerInTheBackground) {
    const std::vector<test::RestServer::Json> records =
        rest.seed("hist", {{{"histid", "H1"}, {"histtype", "CALL"}, {"subject", "Call"}, {"histstatut", "TODO"}},
                           {{"histid", "H2"}, {"histtype", "CALL"}, {"subject", "Call"}, {"histstatut", "TODO"}}});
    // Fatal, because the code below indexes both records.
    ASSERT_EQ(records.size(), 2u);
    const Action first = held(records[0], "H1");
    test::RecordingPageHost page;
    GenRequest r;
    r.objectId = first.id;
    r.context = page.ref();
    ASSERT_EQ(answerOf(screen->genFormDelete(r)), first.id) << screen->lastError;
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_EQ(rest.requestsTo("DELETE", "hist/" + std::to_string(first.externalIntId)), 1);
    // The local row is kept and marked as deleted, not removed.
    EXPECT_TRUE(must(ActionLDAO::get(first.id))->deleted);

    // Refused by the server: its answer, the action kept.
    const Action second = held(records[1], "H2");
    rest.denyDeletes("hist");
    // Only the id changes, so the request keeps its page and the job counter goes on from one.
    r.objectId = second.id;
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), 0);
    EXPECT_FALSE(screen->lastError.empty());
    // The count rises although the delete fails, because the server is asked from within the job;
    // an unknown id is refused without one.
    EXPECT_EQ(page.backgroundJobs, 2);
    EXPECT_FALSE(must(ActionLDAO::get(second.id))->deleted);
}

}  // namespace ui_gen_action_test
}  // namespace neska
