#include "screens/ui_gen/ui_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/tools/string_tools.h"
#include "screens/ui_gen/stand_in_screens.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::answerNow;
using test::must;
using test::StandInScreen;
using test::labelsOf;

// Failure messages print an operation as its position counted from 0, so "operation 7" is save. A
// new entry also needs a case in routed, or its answer is "?".
enum class Op {
    listTitle, firstControls, cards, card, listBack, formTitle, formControls, save, remove, formBack,
    preview, display, searchCode, property,
};

// One operation through the router, its answer as text; a save or delete answers its id and the
// last error the form page would then read.
std::string routed(Op op, const std::string& name, const GenRequest& r) {
    switch (op) {
        case Op::listTitle: return answerNow(UiGen::genListGetTitle(name, r));
        case Op::firstControls: return labelsOf(answerNow(UiGen::genListFirstControls(name, r)));
        case Op::cards: return labelsOf(answerNow(UiGen::genListGetCards(name, r)));
        case Op::card: return labelsOf(answerNow(UiGen::genListGetCard(name, r)));
        case Op::listBack: return answerNow(UiGen::genListNavigateBack(name, r));
        case Op::formTitle: return answerNow(UiGen::genFormGetTitle(name, r));
        case Op::formControls: return labelsOf(answerNow(UiGen::genFormGetControls(name, r)));
        case Op::save: return std::to_string(answerNow(UiGen::genFormSave(name, r))) + " " + UiGen::genLastError(name);
        case Op::remove: return std::to_string(answerNow(UiGen::genFormDelete(name, r))) + " " + UiGen::genLastError(name);
        case Op::formBack: return answerNow(UiGen::genFormNavigateBack(name, r));
        case Op::preview: return labelsOf(answerNow(UiGen::genPreviewGetControls(name, r)));
        case Op::display: return answerNow(UiGen::genGetDropdownDisplay(name, r));
        case Op::searchCode: return answerNow(UiGen::genGetSearchCode(name, r));
        case Op::property: {
            const GenProperty p = UiGen::genGetProperty(name);
            if (p == GenProperty{}) return "default";
            return std::string(p.listPreview ? "preview " : "") + (p.listAdd ? "add" : "noadd");
        }
    }
    return "?";
}

class UiGenTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // Screens registered earlier are dropped first, since one of them could answer for a name
        // the tests expect to be unknown.
        GenListForm::clearRegisteredAll();
        // The parameter screen keeps its own flags and single cards.
        param = std::make_shared<StandInScreen>("PARAM", "PARAM");
        param->listPreview = true;
        param->listAdd = false;
        GenListForm::registerForm(param);
        lookup = std::make_shared<StandInScreen>("LookupCode", "LookupCode");
        GenListForm::registerForm(lookup);
        analytics = std::make_shared<StandInScreen>("Analytics", "Analytics");
        // This flag differs from the default, so the property row shows that "Analytics" reads its
        // flags from the registered screen, while "Analytics¨D¨1" gets the defaults.
        analytics->listAdd = false;
        GenListForm::registerForm(analytics);
        // The tag "new:" separates a screen the factory made from the registered one of the same
        // name: "new:Analytics(p7)" against "Analytics(p7 ...)".
        UiGen::setAnalyticsFactory(
            [](const std::string& name) { return std::make_shared<StandInScreen>(name, "new:" + name); });
    }
    void TearDown() override {
        // Factory and hook are static settings that outlive the fixture object; left in place they
        // would change the answers of the next test.
        UiGen::setAnalyticsFactory(nullptr);
        UiGen::setAfterBuildHook(nullptr);
        GenListForm::clearRegisteredAll();
        FolderTest::TearDown();
    }

    // Every input set, so that an answer shows which of them reached the screen.
    GenRequest everything() {
        // In the answers p7 is the parent id, o9 the object id, n3/20 the offset and count, and c1
        // the one entered control. An input the router drops is missing from the text.
        GenRequest r;
        r.objectId = 9;
        r.parentId = 7;
        r.parentTableName = "Up";
        r.subForm = "S";
        r.filter = "ab";
        r.offset = 3;
        r.count = 20;
        r.controls = {GenControl::text("entered")};
        // The list is empty but set, so the answer tells whether the field was passed on and not
        // what it holds.
        r.searchControls = GenControls{};
        r.args = GenArgs{{"k", DynValue(std::string("v"))}};
        r.context = host.ref();
        r.fromSaveButton = true;
        r.isSelect = true;
        return r;
    }

    test::RecordingPageHost host;
    std::shared_ptr<StandInScreen> param, lookup, analytics;
};

TEST_F(UiGenTest, EachOperationIsRoutedByItsTableName) {
    // One name for each route: a lookup table with a screen of its own, one without, an analytics
    // name with parts, the bare analytics name, and three that no screen answers to (empty,
    // digits, mixed case).
    const std::array<std::string, 7> names = {"PARAM", "VAT", "Analytics¨D¨1", "Analytics", "", "123", "Shelves"};
    // {p} and {v} stand for the ids of the lookup tables "PARAM" and "VAT"; All for every input.
    const std::string all = "(p7 o9 up f n3/20 s a c1 sc b sel ctx)";
    struct Row {
        Op op;
        std::int64_t objectId;
        std::array<std::string, 7> expected;
    };
    // Columns follow the order of names. For PARAM the title row expects "LookupCode(p{p})": the
    // shared lookup screen answers, parent id 7 has been replaced by the id of the table PARAM,
    // and the other inputs are gone. The first controls of the same name expect "PARAM" with the
    // full list, since its own screen gets the request unchanged. A name without a screen gets its
    // own text as title, a "not implemented" text for its cards, and an empty text on going back.
    const std::vector<Row> rows = {
        {Op::listTitle, 9, {"LookupCode(p{p})", "LookupCode(p{v})", "new:Analytics¨D¨1(p7)", "new:Analytics(p7)", "", "123", "Shelves"}},
        {Op::firstControls, 9, {"PARAM" + all, "[]", "new:Analytics¨D¨1()", "new:Analytics()", "[]", "[]", "[]"}},
        {Op::cards, 9, {"LookupCode(p{p} f n3/20 a)", "LookupCode(p{v} f n3/20 a)", "new:Analytics¨D¨1(p7 f n3/20)",
                        "new:Analytics(p7 f n3/20)", ".genListGetCards not implemented", "123.genListGetCards not implemented",
                        "Shelves.genListGetCards not implemented"}},
        // A lookup code's and a plan's single card too: a saved code's card is redrawn.
        {Op::card, 9, {"LookupCode(o9)", "LookupCode(o9)", "new:Analytics¨D¨1(o9)",
                       "Analytics" + all, ".genListGetCard not implemented", "123.genListGetCard not implemented",
                       "Shelves.genListGetCard not implemented"}},
        {Op::listBack, 9, {"PARAM" + all, "", "", "Analytics" + all, "", "", ""}},
        {Op::formTitle, 9, {"LookupCode(p{p} o9)", "LookupCode(p{v} o9)", "new:Analytics¨D¨1(p7 o9)", "new:Analytics(p7 o9)", "", "123", "Shelves"}},
        {Op::formControls, 9, {"LookupCode(p{p} o9)", "LookupCode(p{v} o9)", "new:Analytics¨D¨1(p7 o9)", "new:Analytics(p7 o9)",
                               ".genFormGetControls not implemented", "123.genFormGetControls not implemented",
                               "Shelves.genFormGetControls not implemented"}},
        {Op::save, 9, {"0 LookupCode(p{p} o9 c1 b ctx)", "0 LookupCode(p{v} o9 c1 b ctx)", "0 new:Analytics¨D¨1(p7 o9 c1 b ctx)",
                       "0 new:Analytics(p7 o9 c1 b ctx)", "0 .genFormSave not implemented", "0 123.genFormSave not implemented",
                       "0 Shelves.genFormSave not implemented"}},
        {Op::remove, 9, {"0 LookupCode(o9 ctx)", "0 LookupCode(o9 ctx)", "0 new:Analytics¨D¨1(o9 ctx)", "0 new:Analytics(o9 ctx)",
                         "0 .genFormDelete not implemented", "0 123.genFormDelete not implemented", "0 Shelves.genFormDelete not implemented"}},
        {Op::formBack, 9, {"PARAM" + all, "", "", "Analytics" + all, "", "", ""}},
        // Only a screen with a preview is asked for one.
        {Op::preview, 9, {"PARAM" + all, "[]", "[]", "[]", "[]", "[]", "[]"}},
        {Op::display, 9, {"LookupCode(o9)", "LookupCode(o9)", "Analytics¨D¨1.genGetDropdownDisplay not implemented", "Analytics" + all,
                          ".genGetDropdownDisplay not implemented", "123.genGetDropdownDisplay not implemented",
                          "Shelves.genGetDropdownDisplay not implemented"}},
        // A lookup record's search code is its drop-down display.
        {Op::searchCode, 9, {"LookupCode(o9)", "LookupCode(o9)", "Analytics¨D¨1.genGetSearchCode not implemented", "code:Analytics" + all,
                             ".genGetSearchCode not implemented", "123.genGetSearchCode not implemented",
                             "Shelves.genGetSearchCode not implemented"}},
        {Op::display, 0, {"", "", "", "", "", "", ""}},
        {Op::searchCode, 0, {"", "", "", "", "", "", ""}},
        {Op::property, 9, {"preview noadd", "default", "default", "noadd", "default", "default", "default"}},
    };
    for (const Row& row : rows) {
        for (size_t n = 0; n < names.size(); ++n) {
            GenRequest r = everything();
            // The row's id replaces the 9 of the full request. With 0 the drop-down display and
            // the search code are empty for all seven names, even where a missing screen would
            // otherwise be reported.
            r.objectId = row.objectId;
            const std::string answer = routed(row.op, names[n], r);
            // Read after the routing, afresh: the router found (or made) the tables first.
            std::string expected = StringTools::replaceAll(row.expected[n], "{p}",
                                                           std::to_string(must(LookupTableLDAO::get_idByName("PARAM"))));
            expected = StringTools::replaceAll(expected, "{v}", std::to_string(must(LookupTableLDAO::get_idByName("VAT"))));
            // Operation and name go into the message because the loops run many comparisons
            // through this one line.
            EXPECT_EQ(answer, expected) << "operation " << static_cast<int>(row.op) << ", name '" << names[n] << "'";
        }
    }
    // The lookup tables were found or made by name, the others never.
    EXPECT_NE(must(LookupTableLDAO::get_idByName("VAT")), must(LookupTableLDAO::get_idByName("PARAM")));
    for (const std::string& name : {std::string(), std::string("123"), std::string("Shelves")})
        EXPECT_FALSE(must(LookupTableLDAO::getByNameSync(name, false)).has_value()) << name;
    // The registered analytics screen has no preview and was never asked for one.
    EXPECT_EQ(std::count(analytics->calls.begin(), analytics->calls.end(), "genPreviewGetControls"), 0);
}

// A failed id lookup must not turn into a request for parent 0. The five operations are those
// whose lookup route passes the table's id; card, delete and drop-down display pass just the
// object id and so do not depend on it.
TEST_F(UiGenTest, ALookupIdThatCannotBeReadIsTheAnswerNotTableZero) {
    closeStore();
    const GenRequest r = everything();
    for (Op op : {Op::listTitle, Op::cards, Op::formTitle, Op::formControls, Op::save}) {
        const std::string answer = routed(op, "VAT", r);
        // The answer has to name the data access class that failed, and the next check makes sure
        // that no lookup screen answered, since its text would begin with "LookupCode(".
        EXPECT_NE(answer.find("LookupTableLDAO"), std::string::npos) << static_cast<int>(op) << ": " << answer;
        EXPECT_EQ(answer.find("LookupCode("), std::string::npos) << static_cast<int>(op) << ": " << answer;
    }
    // The texts alone could hide a call whose answer was thrown away, so the recorded calls are
    // checked too.
    EXPECT_TRUE(lookup->calls.empty());
    // The failed save's text is what the form page reads.
    EXPECT_NE(UiGen::genLastError("VAT").find("LookupTableLDAO"), std::string::npos);
}

TEST_F(UiGenTest, ThePlugInHookAmendsFormAndPreviewControlsOnly) {
    // The hook stays installed until TearDown, after the locals of this test are gone. It
    // therefore holds a shared pointer to the list and not a reference.
    auto types = std::make_shared<std::vector<UiType>>();
    // The hook gets the controls by value and hands back the amended list. The added text carries
    // the table name, so the answer also shows which name the hook was given.
    UiGen::setAfterBuildHook([types](std::string tableName, UiType type, GenControls controls) {
        types->push_back(type);
        controls.push_back(GenControl::text("hook:" + tableName));
        return ready(std::move(controls));
    });
    const GenRequest r = everything();
    // labelsOf joins the labels with "|", so the hook's control appears as a second part after the
    // screen's own.
    EXPECT_EQ(routed(Op::formControls, "PARAM", r), "LookupCode(p" + std::to_string(must(LookupTableLDAO::get_idByName("PARAM"))) +
                                                         " o9)|hook:PARAM");
    // The hook runs even when the form is just the "not implemented" text, so it cannot count on a
    // real form.
    EXPECT_EQ(routed(Op::formControls, "Shelves", r), "Shelves.genFormGetControls not implemented|hook:Shelves");
    EXPECT_EQ(routed(Op::preview, "PARAM", r), "PARAM(p7 o9 up f n3/20 s a c1 sc b sel ctx)|hook:PARAM");
    // No preview, so nothing to amend.
    EXPECT_EQ(routed(Op::preview, "Shelves", r), "[]");
    // First controls and cards pass by the hook, although they consist of controls too.
    EXPECT_EQ(routed(Op::firstControls, "PARAM", r), "PARAM(p7 o9 up f n3/20 s a c1 sc b sel ctx)");
    EXPECT_EQ(routed(Op::cards, "Shelves", r), "Shelves.genListGetCards not implemented");
    // Three entries in call order: the form of PARAM, the form of Shelves and the preview of
    // PARAM. The skipped preview, the first controls and the cards added none.
    EXPECT_EQ(*types, (std::vector<UiType>{UiType::form, UiType::form, UiType::preview}));
}

// Save and the reading of its error are two separate router calls, so the error must survive
// between them even for a name that has no registered screen. That is what the stored plain screen
// is for.
TEST_F(UiGenTest, WithoutAFactoryAnAnalyticsNameGetsAPlainScreenThatKeepsItsLastError) {
    UiGen::setAnalyticsFactory(nullptr);
    const GenRequest r = everything();
    EXPECT_EQ(routed(Op::listTitle, "Analytics¨T¨2", r), "Analytics¨T¨2");
    EXPECT_EQ(routed(Op::save, "Analytics¨T¨2", r), "0 Analytics¨T¨2.genFormSave not implemented");
    EXPECT_EQ(routed(Op::remove, "Analytics¨T¨2", r), "0 Analytics¨T¨2.genFormDelete not implemented");
    // The registered analytics screen's own error is not the one read for its name.
    analytics->lastError = "stale";
    // The delete ran last, so its text has replaced that of the save, and the "stale" text of the
    // registered screen must not show through.
    EXPECT_EQ(UiGen::genLastError("Analytics¨T¨2"), "Analytics¨T¨2.genFormDelete not implemented");
}

// The rules look at the spelling alone, so this needs neither store nor registered screens. No
// name may fall under both rules, and some fall under neither.
TEST(UiGenNames, TheRoutingRulesTestTheNameAsWritten) {
    struct Case {
        std::string name;
        bool analytics;
        bool lookup;
    };
    // Case decides: "ANALYTICS" is a lookup table, "Analytics" is analytics and "analytics" is
    // neither. Digits and an underscore may follow capitals, as in "VAT_2", but "123" alone is no
    // table. An accented capital counts as a capital. After "Analytics" comes either nothing or
    // the separator with something behind it, so "Analytics¨" and "Analytics2" both fail.
    for (const Case& c : std::vector<Case>{{"PARAM", false, true},
                                           {"VAT_2", false, true},
                                           {"ÉTAT", false, true},
                                           {"", false, false},
                                           {"123", false, false},
                                           {"Vat", false, false},
                                           {"Analytics", true, false},
                                           {"Analytics¨D¨1", true, false},
                                           {"Analytics¨", false, false},
                                           {"AnalyticsStructure", false, false},
                                           {"Analytics2", false, false},
                                           {"ANALYTICS", false, true},
                                           {"analytics", false, false}}) {
        EXPECT_EQ(UiGen::isAnalyticsName(c.name), c.analytics) << c.name;
        EXPECT_EQ(UiGen::isLookupTableName(c.name), c.lookup) << c.name;
    }
}

}  // namespace
}  // namespace neska
