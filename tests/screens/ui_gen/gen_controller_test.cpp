/*
 * Sends requests through the controller to screens found by name and checks what comes back, above
 * all when a screen throws. BrokenScreen fails in each operation it overrides, either in the call
 * itself or after a popup that the recording host holds open, so one table of cases covers both
 * paths. The controller must turn the exception into an answer of the operation's own type, keep
 * the text as the last error for saves and deletes, and log it once. Registered screens and the
 * analytics factory are static state, so the fixture clears them around the tests.
 */
#include "screens/ui_gen/gen_controller_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/string_tools.h"
#include "screens/ui_gen/stand_in_screens.h"
#include "screens/ui_gen/ui_gen.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::StandInScreen;
using test::labelsOf;

template <typename T>
Task<T> failAfterAWait(PageRef page, std::string what) {
    // Waiting first makes the exception leave through the resumed task and not through the call.
    // The page and the text are taken by value, because a coroutine keeps its own copies of such
    // parameters while it is suspended; references to the caller's temporaries would dangle by
    // then.
    co_await page.popup(PopupRequest{"Broken", "wait", {"OK"}, true});
    throw std::runtime_error(what);
    co_return T{};
}

// Thrown from the call itself, before any task exists, or from the task after a wait.
template <typename T>
Task<T> failing(bool afterAWait, PageRef page) {
    // This function holds no co_await or co_return, so it is no coroutine and the throw reaches
    // the caller at once. Written as a coroutine, it would deliver the exception through the task,
    // and the first kind of failure would no longer be tested.
    if (!afterAWait) throw std::runtime_error("boom at once");
    return failAfterAWait<T>(page, "boom after a wait");
}

// The table name can be chosen because the failure text starts with it: the analytics test passes
// the requested name, while the table of cases uses "Broken".
class BrokenScreen : public GenListForm {
public:
    explicit BrokenScreen(bool afterAWait, std::string tableName = "Broken")
        : GenListForm(std::move(tableName)), afterAWait(afterAWait) {
        listPreview = true;
    }
    // Chooses the kind of failure for the whole screen, so the table test registers one screen for
    // each value.
    bool afterAWait;

    Task<std::string> genListGetTitle(GenRequest r) override { return failing<std::string>(afterAWait, r.context); }
    Task<GenControls> genListFirstControls(GenRequest r) override { return failing<GenControls>(afterAWait, r.context); }
    Task<GenCards> genListGetCards(GenRequest r) override { return failing<GenCards>(afterAWait, r.context); }
    Task<GenCardPtr> genListGetCard(GenRequest r) override { return failing<GenCardPtr>(afterAWait, r.context); }
    Task<std::string> genListNavigateBack(GenRequest r) override { return failing<std::string>(afterAWait, r.context); }
    Task<std::string> genFormGetTitle(GenRequest r) override { return failing<std::string>(afterAWait, r.context); }
    Task<GenControls> genFormGetControls(GenRequest r) override { return failing<GenControls>(afterAWait, r.context); }
    Task<std::int64_t> genFormSave(GenRequest r) override { return failing<std::int64_t>(afterAWait, r.context); }
    Task<std::int64_t> genFormDelete(GenRequest r) override { return failing<std::int64_t>(afterAWait, r.context); }
    Task<std::string> genFormNavigateBack(GenRequest r) override { return failing<std::string>(afterAWait, r.context); }
    Task<GenControls> genPreviewGetControls(GenRequest r) override { return failing<GenControls>(afterAWait, r.context); }
    Task<std::string> genGetDropdownDisplay(GenRequest r) override { return failing<std::string>(afterAWait, r.context); }
    Task<std::string> genGetSearchCode(GenRequest r) override { return failing<std::string>(afterAWait, r.context); }
};

class GenControllerTest : public test::FolderTest {
protected:
    // The folder is set up first; the registry is then emptied so that a test finds only the
    // screens it registers itself.
    void SetUp() override {
        FolderTest::SetUp();
        GenListForm::clearRegisteredAll();
    }
    // Undoes the set-up in reverse: the factory and the registered screens go before the folder
    // they could work on is torn down. A factory left in place would answer analytics names in
    // later tests.
    void TearDown() override {
        UiGen::setAnalyticsFactory(nullptr);
        GenListForm::clearRegisteredAll();
        FolderTest::TearDown();
    }

    // The operation's answer as text once it ended (a save or delete: its id and the last error),
    // the held wait answered first when the screen waits.
    template <typename T, typename Show>
    std::string answered(Task<T> task, Show show, bool afterAWait) {
        // The task is started before the popup is answered. A screen that waits must therefore
        // have no value yet, which proves that the failure really comes after a suspension.
        auto seen = test::startTask(std::move(task));
        if (afterAWait) {
            EXPECT_FALSE(seen->value.has_value()) << "the screen did not wait";
            host.answerHeldPopup("OK");
        }
        // An exception that got past the controller would show up here; the controller has to
        // convert it into a normal answer.
        EXPECT_EQ(seen->error, "");
        // Returns a text that matches no expected answer, as reading an empty optional would be
        // undefined.
        if (!seen->value) return "no answer";
        return show(*seen->value);
    }

    test::RecordingPageHost host;
    GenControllerImpl controller;
};

TEST_F(GenControllerTest, ListsAreAskedForTwentyCardsWhateverTheCount) {
    auto screen = std::make_shared<StandInScreen>("Shelves", "Shelves");
    GenListForm::registerForm(screen);
    for (int count : {50, 0, 20, 1}) {
        GenRequest r;
        r.offset = 40;
        r.count = count;
        const std::string cards = labelsOf(test::answerNow(controller.genListGetCards("Shelves", r)));
        EXPECT_EQ(cards, "Shelves(n40/20)") << count;
    }
}

TEST_F(GenControllerTest, WhatAScreenThrowsIsAnsweredInTheOperationsFailureFormAndLoggedOnce) {
    struct Case {
        std::string operation;
        // The answer for the failure text T.
        std::string expected;
    };
    // In the expected text, T stands for the failure text: "0 T" for genFormSave becomes "0
    // Broken.genFormSave: boom at once". The two titles fall back to the table name; "Broken" has
    // no capital T, so the replacement leaves it alone.
    const std::vector<Case> cases = {
        {"genListGetTitle", "Broken"},       {"genListFirstControls", "T"}, {"genListGetCards", "T"},
        {"genListGetCard", "T"},             {"genListNavigateBack", "T"},  {"genFormGetTitle", "Broken"},
        {"genFormGetControls", "T"},         {"genFormSave", "0 T"},        {"genFormDelete", "0 T"},
        {"genFormNavigateBack", "T"},        {"genPreviewGetControls", "T"}, {"genGetDropdownDisplay", "T"},
        {"genGetSearchCode", "T"},
    };
    const auto text = [](const std::string& s) { return s; };
    const auto controls = [](const GenControls& c) { return labelsOf(c); };
    const auto cards = [](const GenCards& c) { return labelsOf(c); };
    const auto card = [](const GenCardPtr& c) { return labelsOf(c); };
    // A save or delete answers a number, which cannot carry the reason, so the last error kept
    // under the table name is read along with it.
    const auto id = [](std::int64_t v) { return std::to_string(v) + " " + UiGen::genLastError("Broken"); };
    for (bool afterAWait : {false, true}) {
        // The second round registers its screen under the same table name, and from then on
        // requests must reach that one.
        GenListForm::registerForm(std::make_shared<BrokenScreen>(afterAWait));
        for (const Case& c : cases) {
            GenRequest r;
            r.objectId = 5;
            r.context = host.ref();
            // Has to be set before the operation is called, because the screen opens its popup as
            // soon as the task starts.
            if (afterAWait) host.holdNextWait();
            const std::string& op = c.operation;
            // An operation added to the table also needs its own line below. Without one the
            // answer stays empty and the comparison fails, since no case expects an empty text.
            std::string answer;
            if (op == "genListGetTitle") answer = answered(controller.genListGetTitle("Broken", r), text, afterAWait);
            if (op == "genListFirstControls") answer = answered(controller.genListFirstControls("Broken", r), controls, afterAWait);
            if (op == "genListGetCards") answer = answered(controller.genListGetCards("Broken", r), cards, afterAWait);
            if (op == "genListGetCard") answer = answered(controller.genListGetCard("Broken", r), card, afterAWait);
            if (op == "genListNavigateBack") answer = answered(controller.genListNavigateBack("Broken", r), text, afterAWait);
            if (op == "genFormGetTitle") answer = answered(controller.genFormGetTitle("Broken", r), text, afterAWait);
            if (op == "genFormGetControls") answer = answered(controller.genFormGetControls("Broken", r), controls, afterAWait);
            if (op == "genFormSave") answer = answered(controller.genFormSave("Broken", r), id, afterAWait);
            if (op == "genFormDelete") answer = answered(controller.genFormDelete("Broken", r), id, afterAWait);
            if (op == "genFormNavigateBack") answer = answered(controller.genFormNavigateBack("Broken", r), text, afterAWait);
            if (op == "genPreviewGetControls") answer = answered(controller.genPreviewGetControls("Broken", r), controls, afterAWait);
            if (op == "genGetDropdownDisplay") answer = answered(controller.genGetDropdownDisplay("Broken", r), text, afterAWait);
            if (op == "genGetSearchCode") answer = answered(controller.genGetSearchCode("Broken", r), text, afterAWait);
            const std::string failure =
                "Broken." + op + ": " + (afterAWait ? "boom after a wait" : "boom at once");
            const std::string where = op + (afterAWait ? " after a wait" : " at once");
            EXPECT_EQ(answer, StringTools::replaceAll(c.expected, "T", failure)) << where;
            // The text differs for each operation and each kind of failure, so entries of earlier
            // cases do not disturb the count. The colon keeps genListGetCard apart from
            // genListGetCards.
            EXPECT_EQ(countOf(logText(), failure), 1u) << where;
        }
    }
}

// A new analytics screen lives only for its request: what its save or delete threw is still what
// the form page reads next.
TEST_F(GenControllerTest, AFailedAnalyticsSaveOrDeleteLeavesItsTextForTheFormPage) {
    // The factory builds a screen for the requested name and nothing is registered. Failing at
    // once opens no popup, so the request needs no page context.
    UiGen::setAnalyticsFactory([](const std::string& name) { return std::make_shared<BrokenScreen>(false, name); });
    GenRequest r;
    r.objectId = 5;
    EXPECT_EQ(test::answerNow(controller.genFormSave("Analytics¨D¨1", r)), 0);
    // The screen that failed is not held by the test, so the text has to be found by name and not
    // on the screen object.
    EXPECT_EQ(UiGen::genLastError("Analytics¨D¨1"), "Analytics¨D¨1.genFormSave: boom at once");
    EXPECT_EQ(test::answerNow(controller.genFormDelete("Analytics¨D¨1", r)), 0);
    // The later failure replaces the text that the save left under the same name.
    EXPECT_EQ(UiGen::genLastError("Analytics¨D¨1"), "Analytics¨D¨1.genFormDelete: boom at once");
}

}  // namespace
}  // namespace neska
