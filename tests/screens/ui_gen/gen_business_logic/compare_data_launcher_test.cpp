/*
 * Runs the data comparison through its launcher form: opens the form, presses controls by calling
 * their handlers, and polls the timer control until the run has ended. The handlers write status,
 * visibility and sheet into the controls they are given, so each test passes one list from opening
 * to the final checks. Differences come from putting records on the test server only.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "logic/business_logic/menu_tools/developer/compare_data_bl.h"
#include "logic/business_logic/tasks_bl.h"
#include "model/om_api/doc.h"
#include "model/om_api/record_json.h"
#include "model/om_api/user_group.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_gen_menu_tools.h"
#include "store/dao_client/unit_of_work.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace {

// The tools menu's entry of a cloud folder opens the launcher on the comparison, which runs it in
// a worker against the folder's server and shows what it found.
class CompareDataLauncherTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        UnitOfWork::setExportStarter({});
        // The launcher finds its task by code, so the task is registered before a form is opened
        // and taken out again in TearDown.
        TasksBL::registerTask(CompareDataBL::definition());
        for (const char* path : {"rights", "agentpos", "anastru", "anacode", "barcode", "lotser", "colrange", "color",
                                 "field", "discount", "dochead", "docdet", "docpay", "art", "price", "jnl", "incodes",
                                 "category", "cust", "user", "ugroup", "attach"})
            rest.addTable(path);
    }
    void TearDown() override {
        // Waits for the workers first, so that none is still running when the task and the server
        // are taken away.
        BackgroundWorker::waitAll();
        TasksBL::unregisterTask(CompareDataBL::kTaskCode);
        RestFolderTest::TearDown();
    }

    GenControls open() {
        GenRequest r;
        r.parentTableName = CompareDataBL::kTaskCode;
        r.context = host.ref();
        return test::answerOf(screen.genFormGetControls(std::move(r)));
    }
    // Does what the page does on a press: calls the control's handler with the whole list. A
    // missing control or handler fails the test and gives an empty answer instead of a crash.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        if (!c || !c->validate) {
            ADD_FAILURE() << "no action on " << fieldName;
            return {};
        }
        return test::answerOf(c->validate(controls, host.ref()));
    }
    // A period of 0 on the timer control means the run is over. With 3000 rounds and a pause of 10
    // ms, it waits at least 30 seconds before giving up.
    void pollUntilFinished(const GenControls& controls) {
        for (int i = 0; i < 3000; ++i) {
            press(controls, "base.timer");
            const GenValue& period = Field::getControl(controls, "base.timer")->value;
            if (period.is<std::int64_t>() && period.get<std::int64_t>() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the run did not end";
    }
    // A control that is absent counts as not shown.
    static bool shown(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible;
    }

    UiGenBaseBL screen;
    test::RecordingPageHost host;
};

TEST_F(CompareDataLauncherTest, TheCloudToolsMenuOpensTheLauncherOnTheComparison) {
    const std::vector<GenMenuItem> items = UiGenMenuTools::getItems();
    bool found = false;
    for (const GenMenuItem& i : items)
        if (i.argument == CompareDataBL::kTaskCode) {
            found = true;
            EXPECT_EQ(i.title, "Compare data between cloud and local database");
            EXPECT_EQ(i.childTableName, GenListForms::baseBL);
        }
    EXPECT_TRUE(found);
}

// The launch that the handlers of the launcher's controls share goes with the page's controls.
TEST_F(CompareDataLauncherTest, TheLauncherGoesWithItsPagesControls) {
    GenControls c = open();
    ASSERT_TRUE(Field::getControl(c, "base.start"));
    // Weak pointers watch the controls without keeping them alive. If a handler held its own
    // controls in a cycle, some would outlive the clear below.
    const std::vector<std::weak_ptr<GenControl>> shown(c.begin(), c.end());
    c.clear();
    size_t alive = 0;
    for (const std::weak_ptr<GenControl>& control : shown) alive += control.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0u);
}

TEST_F(CompareDataLauncherTest, IdenticalDataShowsTheSummaryAndNoSheet) {
    GenControls c = open();
    ASSERT_TRUE(Field::getControl(c, "with_date_time"));
    ASSERT_TRUE(Field::getControl(c, "only_doc"));
    EXPECT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    EXPECT_EQ(Field::getControl(c, "base.status")->label, "No difference found");
    EXPECT_FALSE(shown(c, "base.neskaSheetViewer"));
}

TEST_F(CompareDataLauncherTest, OnlyDocumentsFromItsSwitchShowsTheDocumentRowsInTheSheet) {
    // The group exists on the server only, so a comparison that ignored the switch would have a
    // second difference to report.
    UserGroup group;
    group.userGroupId = "SRV";
    group.externalIntId = 21;
    ASSERT_TRUE(rest.tables().put("ugroup", recordToJson(group), true));
    Doc doc;
    doc.journalId = "FAC";
    doc.number = 7;
    doc.externalIntId = 101;
    ASSERT_TRUE(rest.tables().put("dochead", recordToJson(doc), true));

    GenControls c = open();
    // The switch is set before the start, since the run is launched with the values the controls
    // hold then.
    Field::setControlValue(c, true, "only_doc");
    EXPECT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    EXPECT_EQ(Field::getControl(c, "base.status")->label, "Documents: 1 difference(s)\n");
    ASSERT_TRUE(shown(c, "base.neskaSheetViewer"));
    const auto& sheet = Field::getControl(c, "base.neskaSheetViewer")->neskaSheet;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 1u);
    // Shows that groups were never asked for, not just left out of the result.
    EXPECT_EQ(rest.requestsTo("GET", "ugroup"), 0);
}

}  // namespace
}  // namespace neska
