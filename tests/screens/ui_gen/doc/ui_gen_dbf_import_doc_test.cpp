/*
 * Checks the form that proposes a number range per journal and turns the accepted ranges into DBF
 * queries for the import task. Each test seeds journals and documents on both sides, asks the
 * screen for its controls, may edit them, then presses the import button. The page host records
 * the pushed launcher form, from which the task's arguments are read back, and the navigator
 * records the route taken afterwards. The answer to the push has to be set before the press,
 * because press() waits for the handler to finish.
 */
#include "screens/ui_gen/doc/ui_gen_dbf_import_doc.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/services/session_service.h"
#include "logic/business_logic/menu_process/import_dbf.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "support/answer_of.h"
#include "support/dbf_fixture.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_dbf_import_doc_test {

using test::answerOf;
using test::DbfTestRow;

// A DBF-bridged folder beside a package whose document file the test fills, with the import
// task registered and the navigator recorded.
class UiGenDbfImportDocTest : public test::FolderTest {
protected:
    // The folder must exist before its kind and settings are set. The DBF state is reset after the
    // package name is given, so nothing read for an earlier test is used.
    void SetUp() override {
        test::FolderTest::SetUp();
        setFolderKind("peppol");
        SessionService::setDbfPackage("Zuzuridur");
        DbfTools::resetState();
        TasksBL::registerTask(ImportDbf::definition());
        // Answers true without opening anything; the route is kept for the test to inspect.
        AppNavigator::install([this](const RouteSettings& route) {
            routes.push_back(route);
            return true;
        });
        setSetting("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 2, 1)), true);
    }
    // The recorder captures this fixture, so it is removed before the fixture goes away. Task,
    // server, DBF state and package name are global as well and would otherwise leak into the next
    // test.
    void TearDown() override {
        AppNavigator::install(nullptr);
        TasksBL::unregisterTask(UiGenDbfImportDoc::kImportDbf);
        DbfServer::install(nullptr);
        DbfTools::resetState();
        SessionService::setDbfPackage("");
        test::FolderTest::TearDown();
    }

    static void journal(const std::string& id, const std::string& type, bool subscription = false) {
        Journal j;
        j.journalId = id;
        j.name = "Journal " + id;
        j.type = type;
        j.isSubscription = subscription;
        // The save takes a list, so the single journal is wrapped in one.
        std::vector<Journal> list{j};
        ASSERT_EQ(JournalLDAO::justSaveAllSync(list), "");
    }
    static void localDoc(const std::string& journalId, std::int64_t number) {
        static int made = 0;
        Doc d;
        // The increment is here and the next line reuses the value, so both ids carry the same
        // number; swapping the two lines would make them differ.
        d.docId = "DBFI" + std::to_string(++made);
        d.sysUId = "uid-dbfi-" + std::to_string(made);
        d.journalId = journalId;
        d.journalType = "CI";
        d.number = number;
        d.date = DateTime::local(2026, 3, 1);
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    }
    static DbfTestRow head(const std::string& jnl, double number, const std::string& date) {
        // The date is text in year, month, day order, such as "20260301", unlike the DateTime of
        // localDoc().
        return DbfTestRow{{"jnl", jnl}, {"number", number}, {"date", date}};
    }
    // FAC up to 120 here and 135 there; NC only there, from 7 since the start date; NEW only
    // here; NONE nowhere; ABO a subscription.
    void journals() {
        journal("FAC", "CI");
        journal("NC", "CC");
        journal("NEW", "CI");
        journal("NONE", "CC");
        journal("ABO", "CI", true);
        journal("BL", "CD");
        localDoc("FAC", 119);
        // The higher of the two numbers decides: 120 here makes the proposal start at 121.
        localDoc("FAC", 120);
        localDoc("NEW", 4);
        // NC 5 is dated 15 January, before the start date of 1 February set in SetUp, so NC starts
        // at 7. ABO has a document too, which shows that it is left out for being a subscription
        // and not for lack of data.
        pkg.rows("dochead", {head("FAC", 130, "20260301"), head("FAC", 135, "20260302"), head("NC", 5, "20260115"),
                             head("NC", 7, "20260205"), head("NC", 9, "20260210"), head("ABO", 50, "20260301")});
    }
    GenControls controls() {
        GenRequest r;
        r.context = page.ref();
        return answerOf(screen->genFormGetControls(r));
    }
    static std::string text(const GenControls& c, const std::string& name) {
        GenControlPtr control = Field::getControl(c, name);
        EXPECT_TRUE(control) << name;
        // An absent control or a value that is not a string gives "?", which cannot be confused
        // with the empty string of a range left blank.
        return control && control->value.is<std::string>() ? control->value.get<std::string>() : "?";
    }
    std::string press(const GenControls& c) {
        // Runs the handler to its end and gives its message, empty on success. The controls must
        // come from controls(), as the button is used without a check.
        return answerOf(Field::getControl(c, UiGenDbfImportDoc::kBtnImport)->validate(c, page.ref()));
    }
    IsolateArgs handedOver() {
        EXPECT_EQ(page.pushes.size(), 1u);
        if (page.pushes.empty()) return {};
        const auto& form = std::get<GenFormArguments>(page.pushes.back().arguments);
        // The form carries a key rather than the arguments themselves; the key is looked up here,
        // and the tests can call this after the press to see what the task would receive.
        const std::optional<IsolateArgs> args = UiGenBaseBL::peekParameters(form.getArgs->at("args").asString());
        EXPECT_TRUE(args);
        return args.value_or(IsolateArgs{});
    }
    // The document queries' conditions, one per journal kept.
    static std::vector<std::string> ranges(const IsolateArgs& args) {
        std::vector<std::string> out;
        for (const DbfQuery& q : std::any_cast<std::vector<DbfQuery>>(args.at("queries"))) {
            // The list also holds queries on other tables, such as "jnl", which come before the
            // documents.
            if (q.table != "dochead") continue;
            // Cuts off everything before the condition, leaving for example dh.jnl ==
            // PADR("NEW",8) AND dh.number >= 5.
            out.push_back(q.query.substr(q.query.find("dh.jnl")));
        }
        return out;
    }

    test::DbfTestPackage pkg;
    std::shared_ptr<UiGenDbfImportDoc> screen = std::make_shared<UiGenDbfImportDoc>();
    test::RecordingPageHost page;
    std::vector<RouteSettings> routes;
};

// Covers the four ways a range can be known, then follows the accepted proposal to the launcher.
// FAC has 120 here and 135 there, giving 121 to 135; NEW has 4 here and nothing there, giving 5
// with no upper bound.
TEST_F(UiGenDbfImportDocTest, TheProposalFollowsWhatTheFolderHoldsAndNeverOpensARangeByAccident) {
    journals();
    const GenControls c = controls();
    struct Row {
        std::string journal;
        std::string from;
        std::string to;
    };
    for (const Row& r : std::vector<Row>{{"FAC", "121", "135"},  // after the folder's last number
                                         {"NC", "7", "9"},      // the first since the Peppol start
                                         {"NEW", "5", ""},      // unknown there: no upper bound
                                         {"NONE", "", ""}}) {   // nothing known: empty
        EXPECT_EQ(text(c, r.journal + "-from"), r.from) << r.journal;
        EXPECT_EQ(text(c, r.journal + "-to"), r.to) << r.journal;
    }
    // ABO is a subscription and BL is of type "CD"; neither gets a field.
    for (const char* none : {"ABO-from", "BL-from"}) EXPECT_FALSE(Field::getControl(c, none)) << none;
    EXPECT_EQ(Field::getControl(c, "FAC-from")->label, "FAC - From");
    EXPECT_EQ(answerOf(screen->genFormGetTitle({})), "Import new documents from Zuzuridur");

    // Lets the pushed launcher return at once, so the handler can go on to the navigation checked
    // at the end.
    page.answerPush(PageResult{});
    EXPECT_EQ(press(c), "");
    const auto& form = std::get<GenFormArguments>(page.pushes.at(0).arguments);
    EXPECT_EQ(form.tableName, GenListForms::baseBL);
    EXPECT_EQ(form.parentTableName, "process.ImportDbf");
    EXPECT_EQ(form.title, "Import new documents from Zuzuridur");
    const IsolateArgs args = handedOver();
    // An empty upper bound drops the second comparison, whereas NONE, with both ends empty, gives
    // no query at all instead of one that matches every number.
    EXPECT_EQ(ranges(args), (std::vector<std::string>{"dh.jnl == PADR(\"FAC\",8) AND dh.number >= 121 AND dh.number <= 135",
                                                      "dh.jnl == PADR(\"NC\",8) AND dh.number >= 7 AND dh.number <= 9",
                                                      "dh.jnl == PADR(\"NEW\",8) AND dh.number >= 5"}));
    EXPECT_NE(std::any_cast<std::string>(args.at("explanation")).find("NONE skipped"), std::string::npos);
    // The journals and settings come first.
    EXPECT_EQ(std::any_cast<std::vector<DbfQuery>>(args.at("queries")).at(0).table, "jnl");

    // After the launcher: the dashboard alone.
    ASSERT_EQ(routes.size(), 1u);
    // The route is recorded after the launcher has been answered.
    EXPECT_EQ(routes[0].name, "/gen_form");
    EXPECT_EQ(std::get<GenFormArguments>(routes[0].arguments).tableName, "Dashboard");
}

// One journal per kind of refusal: reversed bounds, a bound that is not a number, a code with a
// quote, and no bounds. The press still succeeds with the one journal left.
TEST_F(UiGenDbfImportDocTest, BadRangesAndCodesSkipTheirJournalWithAMessage) {
    journals();
    // The code is placed between double quotes in the query, where a quote of its own would end
    // the text early.
    journal("A\"B", "CI");
    const GenControls c = controls();
    Field::stringSet(c, "140", "FAC-from");  // above its "to" 135
    Field::stringSet(c, "7x", "NC-from");
    // The number is valid, so the code alone is the reason for skipping this journal.
    Field::stringSet(c, "12", "A\"B-from");
    page.answerPush(PageResult{});
    EXPECT_EQ(press(c), "");
    const IsolateArgs args = handedOver();
    EXPECT_EQ(ranges(args), (std::vector<std::string>{"dh.jnl == PADR(\"NEW\",8) AND dh.number >= 5"}));
    const std::string why = std::any_cast<std::string>(args.at("explanation"));
    for (const char* part : {"FAC skipped: \"From\" 140 is above \"To\" 135", "NC skipped", "\"A\"B\" skipped",
                             "NONE skipped"})
        EXPECT_NE(why.find(part), std::string::npos) << part << "\n" << why;
}

TEST_F(UiGenDbfImportDocTest, WithoutTheDbfFilesTheFolderAloneProposes) {
    journals();
    // The state is reset after the removal, so the form cannot answer from what it knew of the
    // table.
    std::filesystem::remove(pkg.table("dochead"));
    DbfTools::resetState();
    const GenControls c = controls();
    // FAC still starts after the local 120. NC has no local document, so it loses both ends.
    EXPECT_EQ(text(c, "FAC-from"), "121");
    EXPECT_EQ(text(c, "FAC-to"), "");
    EXPECT_EQ(text(c, "NC-from"), "");
    EXPECT_EQ(text(c, "NC-to"), "");

    // Gone before the launcher opens: nothing opened, no navigation.
    page.unmount();
    // The button is pressed with a page that has gone: the handler answers a message, and the
    // checks below confirm that it pushed no form and changed no route.
    EXPECT_EQ(press(c), "context not mounted");
    EXPECT_TRUE(page.pushes.empty());
    EXPECT_TRUE(routes.empty());
}

}  // namespace ui_gen_dbf_import_doc_test
}  // namespace neska
