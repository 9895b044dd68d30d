#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "model/om_api/admin_log.h"
#include "model/om_client/synchronization.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/tools/ui_gen_admin_log.h"
#include "screens/ui_gen/tools/ui_gen_sync.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/answer_of.h"
#include "support/doc_fixture.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_tools_server_test {

using test::answerOf;
using test::must;

// The tool screens that speak to the folder's server: a cloud folder whose server is the local
// REST test server.
class ToolsServerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        // A folder past its first import: an export may start.
        test::storeJournal("VF", "CI");
    }
    void TearDown() override {
        SyncServiceExport::cancelRunning();  // the retry a refused export plans
        test::RestFolderTest::TearDown();
    }
    // A control's value given as the kind of value it already holds.
    static void setNumber(const GenControls& controls, const std::string& name, std::int64_t n) {
        GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c) << name;
        if (c->value.is<std::string>())
            Field::setControlValue(controls, GenValue(std::to_string(n)), name);
        else
            Field::setControlValue(controls, GenValue(n), name);
        ASSERT_EQ(Field::integerGet(controls, name), n) << name;
    }
    // An export recorded as running, as another device's or an earlier press's would be.
    static Synchronization runningExport() {
        Synchronization run = SynchronizationLDAO::newExportSync(true);
        EXPECT_EQ(SynchronizationLDAO::startSync(run), "");
        return run;
    }
    test::RecordingPageHost page;
};

// --- The server's log ---

TEST_F(ToolsServerTest, FetchFromServerListsThePeriodsLinesOrSaysNoneOrTheError) {
    rest.addTable("log");
    UiGenAdminLogApi screen;
    GenControls header = answerOf(screen.genListFirstControls({}));
    GenControlPtr fetch = Field::getControl(header, "btnFetch");
    ASSERT_TRUE(fetch && fetch->validate);

    // Nothing on the server for the period.
    EXPECT_EQ(answerOf(fetch->validate(header, page.ref())), "No logs found");
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_GE(rest.requestsTo("GET", "log"), 1);

    // A line of today: the list is read again and shows it. The test server compares dates as
    // texts, so the line's date is written as the filter writes its bounds.
    AdminLog line;
    line.level = 5;
    line.message = "server side failure";
    test::RestServer::Json json = test::RestServer::Json::parse(line.toJsonText());
    json["created"] = DateTools::fromToday().format("yyyy-MM-dd HH:mm:ss");
    rest.seed("log", {json});
    header = answerOf(screen.genListFirstControls({}));
    fetch = Field::getControl(header, "btnFetch");
    EXPECT_EQ(answerOf(fetch->validate(header, page.ref())), "{CMD:REFRESH_LIST}");
    GenRequest r;
    r.count = 20;
    const GenCards cards = answerOf(screen.genListGetCards(r));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->columns.at(1).controls.at(1)->label, "server side failure");

    // The server fails: its reason is said, and the lines fetched before stay.
    rest.failRoute("GET", "log", test::RestServer::Failure::withStatus(500, "log store offline"));
    const std::string failed = answerOf(fetch->validate(header, page.ref()));
    EXPECT_EQ(failed.rfind("Error fetching logs:\n", 0), 0u) << failed;
    EXPECT_NE(failed.find("log store offline"), std::string::npos) << failed;
    EXPECT_EQ(answerOf(screen.genListGetCards(r)).size(), 1u);
}

// --- Synchronisation ---

TEST_F(ToolsServerTest, ExportNowWhileAnExportRunsSays2783AndLeavesTheTimer) {
    runningExport();
    UiGenSync screen;
    GenControls header = answerOf(screen.genListFirstControls({}));
    ASSERT_TRUE(Field::getControl(header, "exportNow"));
    Field::setControlValue(header, GenValue(std::int64_t{0}), "timer");
    const std::size_t runsBefore = must(SynchronizationLDAO::getList(0, 0)).size();

    EXPECT_EQ(answerOf(UiGenSync::exportNow(header, page.ref())),
              TS::l("2783^Export is running, trying again in 10 seconds"));
    EXPECT_EQ(Field::getControl(header, "timer")->value.get<std::int64_t>(), 0);
    EXPECT_EQ(must(SynchronizationLDAO::getList(0, 0)).size(), runsBefore);
    EXPECT_EQ(rest.requestsTo("POST", "jnl/list"), 0);
    // The message is said once: the next refusal starts from an empty one.
    EXPECT_EQ(SyncServiceImport::lastSyncMessage(), "");
}

// The switch shows only after an export met fixable issues; on, Export now writes the request
// to fix them before the export starts; off, it writes nothing.
TEST_F(ToolsServerTest, FixIssuesShowsAfterFixableIssuesAndOnlyWhenOnAsksTheExportToFixThem) {
    struct Case {
        bool fixable;
        bool switchedOn;
        bool before;  // "synchronization_fix_issues" before Export now
        bool after;
    };
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, true}, Case{true, false, false, false},
                          Case{true, true, false, true}}) {
        SCOPED_TRACE(std::string("fixable ") + (c.fixable ? "yes" : "no") + ", switch " + (c.switchedOn ? "on" : "off") +
                     ", before " + (c.before ? "true" : "false"));
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("synchronization_are_fixable_issues", DynValue(c.fixable)), "");
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("synchronization_fix_issues", DynValue(c.before)), "");
        UiGenSync screen;
        GenControls header = answerOf(screen.genListFirstControls({}));
        GenControlPtr fix = Field::getControl(header, "fixIssues");
        ASSERT_TRUE(fix);
        EXPECT_EQ(fix->isVisible, c.fixable);
        if (c.switchedOn) Field::setControlValue(header, GenValue(true), "fixIssues");
        // A running export refuses the run itself, so what was written before it stays to be read.
        const Synchronization running = runningExport();
        EXPECT_EQ(answerOf(UiGenSync::exportNow(header, page.ref())),
                  TS::l("2783^Export is running, trying again in 10 seconds"));
        const DynValue stored = SettingsService::getSettingIsolateSync("synchronization_fix_issues", DynValue(false));
        ASSERT_TRUE(stored.isBool());
        EXPECT_EQ(stored.asBool(), c.after);
        ASSERT_EQ(SynchronizationLDAO::deleteSync(running), "");
        SyncServiceExport::cancelRunning();
    }
}

TEST_F(ToolsServerTest, BothAutomaticSettingsAtOneHideTheFrequencyAndEitherBackShowsIt) {
    ASSERT_EQ(Settings::save("synchronize_export_automatic", DynValue(std::int64_t{6})), "");
    ASSERT_EQ(Settings::save("synchronize_import_automatic", DynValue(std::int64_t{9})), "");
    UiGenSync screen;
    GenControls header = answerOf(screen.genListFirstControls({}));
    ASSERT_TRUE(Field::getControl(header, "frequencies"));
    EXPECT_TRUE(Field::getControl(header, "frequencies")->isVisible);
    const auto changed = [&](const std::string& key, std::int64_t value) {
        setNumber(header, "!" + key, value);
        GenControlPtr c = Field::getControl(header, "!" + key);
        EXPECT_EQ(answerOf(c->validate(header, page.ref())), "{CMD:UPDATE_CONTROLS}") << key;
        EXPECT_EQ(Settings::get(key).asInt(), value) << key;
    };
    struct Step {
        const char* key;
        std::int64_t value;
        bool shown;
    };
    for (const Step& s : {Step{"synchronize_export_automatic", 1, true}, Step{"synchronize_import_automatic", 1, false},
                          Step{"synchronize_export_automatic", 6, true}, Step{"synchronize_export_automatic", 1, false},
                          Step{"synchronize_import_automatic", 9, true}}) {
        changed(s.key, s.value);
        EXPECT_EQ(Field::getControl(header, "frequencies")->isVisible, s.shown) << s.key << " " << s.value;
    }
    // A header built while both are at 1 starts hidden.
    changed("synchronize_import_automatic", 1);
    GenControls again = answerOf(UiGenSync().genListFirstControls({}));
    EXPECT_FALSE(Field::getControl(again, "frequencies")->isVisible);
}

}  // namespace ui_gen_tools_server_test
}  // namespace neska
