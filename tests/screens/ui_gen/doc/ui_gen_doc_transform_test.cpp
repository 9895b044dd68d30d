/*
 * Checks the form that carries a stored document over into another journal, from the offered
 * targets to the link left on the source. Each test stores a source, builds the controls for its
 * id, may change values in those controls, and then presses create. The result is read from three
 * places: the returned command or message, the number of stored documents, and the source read
 * back from the store. A recording page host plays the user, so the answer to a question is set on
 * it before the press that raises the question, unless the wait is held on purpose.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/session_service.h"
#include "doc_ops_fixture.h"
#include "model/om_api/access_right.h"
#include "model/om_api/doc.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc_transform.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/services/right_service.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_transform_test {

using test::answerOf;

class DocTransformTest : public doc_ops_fixture::DocOpsTest {
protected:
    void SetUp() override {
        DocOpsTest::SetUp();
        // The rows made by source() name this item, so it is stored before any test body runs.
        item("BOX");
        screen = std::make_shared<UiGenDocTransform>();
    }

    GenControls build(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genFormGetControls(r));
    }
    std::string title(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genFormGetTitle(r));
    }
    // An empty vector means the control is absent. A form that has the control but no fitting
    // target gives a vector holding one empty string, as the VF invoice does, so the two cases
    // stay distinct.
    static std::vector<std::string> journalsOffered(const GenControls& controls) {
        const GenControlPtr c = Field::getControl(controls, "journalId");
        return c ? c->dropdownOrder : std::vector<std::string>{};
    }
    // A stored source with one row.
    Doc source(const std::string& journalId, const std::string& type, std::int64_t number) {
        Doc d = doc(journalId, type, number);
        row(d, 1, "BOX", 3);
        return d;
    }
    // Gives no value while the press still waits on a question, and an empty string when it ended
    // without a command or message. The tests rely on that difference.
    std::optional<std::string> create(const GenControls& controls) {
        return press(controls, UiGenDocTransform::kCreate, host);
    }

    std::shared_ptr<UiGenDocTransform> screen;
    test::RecordingPageHost host;
};

TEST_F(DocTransformTest, TheFormFollowsTheKindOfTheSource) {
    struct Case {
        const char* journal;
        const char* type;
        std::int64_t number;
        bool communication;
        // Expected dropdown entries in their order; the first one is also the expected
        // preselection.
        std::vector<std::string> targets;
    } cases[] = {
        {"BL", "CD", 7, true, {"VF"}},
        {"OF", "CP", 8, false, {"OR", "BL", "VF"}},
        // VAT-included sources are carried over into VAT-included journals only.
        {"BLT", "CD", 9, true, {"VFT"}},
        {"OF", "CP", 0, false, {"OR", "BL", "VF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " " + std::to_string(c.number));
        const Doc d = source(c.journal, c.type, c.number);
        const GenControls controls = build(d.id);
        const std::vector<std::string> texts = textsOf(controls);
        // Stops the test before texts[0] and texts[1] would read past the end of a shorter list.
        ASSERT_GE(texts.size(), 2u);
        // A source without a number is named by its id: number 7 in BL gives "BL 7", while number
        // 0 with id 12 in OF gives "OF # 12".
        EXPECT_EQ(texts[0], std::string(c.journal) + " " +
                                (c.number == 0 ? "# " + std::to_string(d.id) : std::to_string(c.number)));
        EXPECT_EQ(texts[1], "(Journal " + std::string(c.journal) + ")");
        EXPECT_EQ(journalsOffered(controls), c.targets);
        EXPECT_EQ(Field::stringGet(controls, "journalId"), c.targets.front());
        EXPECT_EQ(Field::stringGet(controls, "yourReference"), d.yourReference);
        EXPECT_EQ(Field::getControl(controls, "structuredCommunication") != nullptr, c.communication);
        // Counting, rather than searching, also catches a hint that appears twice, or one shown
        // without its input.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "* Let it empty to generate a structured communication"),
                  c.communication ? 1 : 0);
        ASSERT_TRUE(Field::getControl(controls, UiGenDocTransform::kCreate));
        // A local-only folder names only invoices and credit notes among these types.
        EXPECT_EQ(title(d.id), "Transform the document");
    }
    const Doc invoice = source("VF", "CI", 10);
    EXPECT_EQ(title(invoice.id), "Transform the customer invoice");
    // An invoice has no further target here, yet the journal control is still there with a single
    // empty entry.
    EXPECT_EQ(journalsOffered(build(invoice.id)), (std::vector<std::string>{""}));
    // An unknown id is reported with the same text in the title and as the only text of the form.
    EXPECT_EQ(title(999), "Doc id 999 not found");
    EXPECT_EQ(textsOf(build(999)), (std::vector<std::string>{"Doc id 999 not found"}));
}

TEST_F(DocTransformTest, AJournalWithoutTheAddRightIsNotOffered) {
    // A second journal that fits a BL source, so the right below is the one thing that keeps it
    // out of the list.
    journal({"VF2", "CI"});
    AccessRight right;
    right.sysUId = SessionService::sysUId();
    right.accessRightId = "J.VF2";
    right.userGroupId = "G1";
    right.canView = true;
    // Viewing is allowed and adding is not, which shows that the offer depends on the add right
    // alone.
    right.canAdd = false;
    std::vector<AccessRight> rights{right};
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
    User user;
    user.userId = "JD";
    SessionService::setUser(user);
    SessionService::setGroupList({"G1"});
    ASSERT_EQ(RightService::loadAccessRights({"G1"}), "");
    const Doc d = source("BL", "CD", 3);
    EXPECT_EQ(journalsOffered(build(d.id)), (std::vector<std::string>{"VF"}));
    // With the rights, user and groups cleared, the same source offers VF2 as well, which proves
    // that the right had hidden it. These services are static, so the reset also keeps the session
    // out of later tests.
    RightService::clearAccessRights();
    SessionService::setUser(std::nullopt);
    SessionService::setGroupList({});
    EXPECT_EQ(journalsOffered(build(d.id)), (std::vector<std::string>{"VF", "VF2"}));
}

TEST_F(DocTransformTest, CreateMakesTheDocumentLinksTheSourceAndClosesTheForm) {
    struct Case {
        const char* journal;
        const char* type;
        const char* target;
        // Empty means that the communication is left as the form built it. The OF source has no
        // such input at all, yet its new document is still expected to carry a communication.
        const char* typed;
    } cases[] = {
        {"BL", "CD", "VF", ""},
        {"BL", "CD", "VF", "+++123/4567/89012+++"},
        {"OF", "CP", "OR", ""},
    };
    std::int64_t number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " '" + c.typed + "'");
        // The numbers run 21, 22, 23, so the two BL sources do not share one.
        const Doc d = source(c.journal, c.type, ++number);
        GenControls controls = build(d.id);
        Field::stringSet(controls, c.target, "journalId");
        Field::stringSet(controls, "MY-REF", "yourReference");
        if (*c.typed) Field::stringSet(controls, c.typed, "structuredCommunication");
        const std::int64_t before = docCount();
        // Both counts are taken anew for each case because the folder and the host live through
        // the whole loop.
        const int jobs = host.backgroundJobs;
        EXPECT_EQ(create(controls), "{CMD:GO_BACK_REFRESH}");
        EXPECT_EQ(host.backgroundJobs, jobs + 1);
        ASSERT_EQ(docCount(), before + 1);
        // The local copy dates from before the press, so the link can only be seen by reading the
        // source again.
        const Doc from = stored(d.id);
        EXPECT_EQ(from.journalId2, c.target);
        // A missing number counts as 0 and stops the test here, before the dereference in the
        // lookup below.
        ASSERT_GT(from.number2.value_or(0), 0);
        // The new document is found only through the journal and number written on the source, so
        // this also checks that the link leads to it.
        const Doc made = *test::must(DocLDAO::getByJournalIdNumberSync(c.target, *from.number2));
        EXPECT_EQ(made.yourReference, "MY-REF");
        if (*c.typed) EXPECT_EQ(made.structuredCommunication, c.typed);
        else EXPECT_FALSE(made.structuredCommunication.empty());
        EXPECT_EQ(rowsOf(made).size(), 1u);
        // A source carried over for the first time raises no question.
        EXPECT_TRUE(host.popups.empty());
    }
}

TEST_F(DocTransformTest, ARefusedCreateKeepsTheFormAndStoresNothing) {
    // The value also numbers the source, as 40 plus its position: noJournal gives 41 and gone
    // gives 45.
    enum class Change { none, noJournal, unknownJournal, editing, deleted, gone };
    struct Case {
        const char* what;
        Change change;
        // Empty stands for the "not found" message, which needs the id and so can be built only
        // once the source is stored.
        std::string answer;
    } cases[] = {
        {"no journal chosen", Change::noJournal, "Please select a journal"},
        {"a journal that went", Change::unknownJournal, "Journal 'XX' not found"},
        {"the source is being edited since", Change::editing,
         "The document is being edited and so cannot be transformed.\nPlease save it first."},
        {"the source was deleted since", Change::deleted, ""},
        {"the source is gone", Change::gone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d = source("BL", "CD", 40 + static_cast<int>(c.change));
        // The form is built before the change below, so a refusal over the source shows that the
        // press looks at the store again and does not rely on what the form was built from.
        const GenControls controls = build(d.id);
        const std::vector<std::string> shown = namesOf(controls);
        if (c.change == Change::noJournal) Field::stringSet(controls, "", "journalId");
        if (c.change == Change::unknownJournal) Field::stringSet(controls, "XX", "journalId");
        if (c.change == Change::editing || c.change == Change::deleted) {
            (c.change == Change::editing ? d.isEditing : d.deleted) = true;
            ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        }
        if (c.change == Change::gone) ASSERT_EQ(DocLDAO::justDeleteSync(d), "");
        const std::string expected =
            c.answer.empty() ? "Document " + std::to_string(d.id) + " not found" : c.answer;
        const std::int64_t before = docCount();
        EXPECT_EQ(create(controls), expected);
        EXPECT_EQ(docCount(), before);
        // A refusal leaves the same controls in place, so the user can correct the choice and
        // press again.
        EXPECT_EQ(namesOf(controls), shown);
        // A deleted mark leaves the source readable, so its missing link can be checked; a source
        // that is gone cannot be read back.
        if (c.change != Change::gone) EXPECT_EQ(stored(d.id).journalId2, "");
    }
}

TEST_F(DocTransformTest, ASourceAlreadyCarriedOverAsksFirstNamingWhereItWent) {
    const Doc d = source("BL", "CD", 50);
    ASSERT_EQ(create(build(d.id)), "{CMD:GO_BACK_REFRESH}");
    const Doc first = stored(d.id);
    const std::string went = "VF " + std::to_string(first.number2.value_or(0));
    // Taken after the first transformation, so only documents made by the presses below count.
    const std::int64_t before = docCount();

    host.answerPopup("No");
    // Answering "No" ends the press with an empty answer: no command to close the form and no new
    // document.
    EXPECT_EQ(create(build(d.id)), "");
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_NE(host.popups[0].message.find(went), std::string::npos) << host.popups[0].message;
    EXPECT_EQ(host.popups[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(docCount(), before);

    // A second invoice of one delivery, when the user says so.
    host.answerPopup("Yes");
    EXPECT_EQ(create(build(d.id)), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(docCount(), before + 1);
    // The link is overwritten, so the source now names the second invoice.
    EXPECT_NE(stored(d.id).number2, first.number2);
}

TEST_F(DocTransformTest, OneCreateAtATime) {
    const Doc d = source("BL", "CD", 60);
    // This first transformation is what makes the next press stop at a question.
    ASSERT_EQ(create(build(d.id)), "{CMD:GO_BACK_REFRESH}");
    const std::int64_t before = docCount();
    const GenControls controls = build(d.id);
    host.holdNextWait();
    // No value yet: the press is waiting on the held popup.
    EXPECT_FALSE(create(controls));
    ASSERT_EQ(host.heldCount(), 1u);
    // The second press while the first waits on its question does nothing.
    EXPECT_EQ(create(controls), "");
    EXPECT_EQ(host.popups.size(), 1u);
    // Answering lets the first press run to its end, and exactly one document is added although
    // create was pressed twice.
    host.answerHeldPopup("Yes");
    EXPECT_EQ(docCount(), before + 1);
    // Once ended, the form takes a press again.
    host.answerPopup("No");
    EXPECT_EQ(create(controls), "");
    // An ignored press and a "No" both give an empty string; the second popup shows that this
    // press was really taken.
    EXPECT_EQ(host.popups.size(), 2u);
}

TEST_F(DocTransformTest, AnEditedSourceOrAJournalThatWentShowsWhyInsteadOfTheInputs) {
    Doc editing = source("BL", "CD", 70);
    editing.isEditing = true;
    ASSERT_EQ(DocLDAO::justSaveSync(editing), "");
    GenControls controls = build(editing.id);
    // The reason comes last among the texts, where the inputs would otherwise follow.
    EXPECT_EQ(textsOf(controls).back(),
              "The document is being edited and so cannot be transformed.\nPlease save it first.");
    EXPECT_FALSE(Field::getControl(controls, "journalId"));
    EXPECT_FALSE(Field::getControl(controls, UiGenDocTransform::kCreate));

    const Doc orphan = source("XX", "CD", 71);
    controls = build(orphan.id);
    EXPECT_EQ(textsOf(controls)[1], "(Journal 'XX' not found)");
    // Without its journal the source has no targets, so the selection stays empty and create
    // answers as if nothing had been chosen.
    EXPECT_EQ(journalsOffered(controls), (std::vector<std::string>{""}));
    const std::int64_t before = docCount();
    EXPECT_EQ(create(controls), "Please select a journal");
    EXPECT_EQ(docCount(), before);
}

}  // namespace ui_gen_doc_transform_test
}  // namespace neska
