/*
 * Drives the screen that links a DBF package to the open folder, with its static hooks for
 * picking, importing and navigating replaced by recorders. A test builds the controls, types a
 * path into the first one and runs a button's validate function, whose returned text is an error,
 * a command or empty. OK works in a fixed order: check the folder, write its path to the ini file,
 * import journals and code tables, import the settings, then show a toast and open the next form.
 * The tests stop it at these steps and check that nothing later has happened.
 */
#include "screens/ui_gen/start/ui_gen_dbf_initialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "dbf_package_folder.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_dbf_initialize_test {

namespace fs = std::filesystem;
using test::answerOf;
using test::DbfPackageFolder;

// The DBF-bridged folder "acme" open, a complete package folder for it, and the window's pickers,
// importer and navigator replaced by recorders.
class UiGenDbfInitializeTest : public test::FolderTest {
protected:
    // The base class goes first, since setFolderKind changes the folder it has opened. The default
    // folder is saved because it is a static that outlives the test.
    void SetUp() override {
        test::FolderTest::SetUp();
        setFolderKind("peppol");
        savedDefault = UiGenDbfInitialize::defaultFolder;
        // A path that does not exist, so that a package installed on the machine running the tests
        // is never offered.
        UiGenDbfInitialize::defaultFolder = (noPackage.path() / "none").string();
        AppNavigator::install([this](const RouteSettings& route) {
            routes.push_back(route);
            return true;
        });
    }
    // The hooks are static and their lambdas capture this fixture, so they must be cleared before
    // it is destroyed. The base class is taken down last, in the reverse order of SetUp.
    void TearDown() override {
        AppNavigator::install(nullptr);
        UiGenDbfInitialize::folderPicker = nullptr;
        UiGenDbfInitialize::importer = nullptr;
        UiGenDbfInitialize::defaultFolder = savedDefault;
        test::FolderTest::TearDown();
    }

    // Each call asks the screen for its controls again. A test therefore keeps one set, types into
    // it and hands the same set to the button.
    GenControls controls() { return answerOf(screen->genFormGetControls({})); }
    // Finds a button by its translated caption. When there is none, the test is marked as failed
    // and a plain text control is returned, so that the caller has an object to work on instead of
    // a null pointer.
    static GenControlPtr button(const GenControls& controls, const std::string& caption) {
        for (const GenControlPtr& c : controls)
            if (c->controlType == GenControlType::button && c->label == TS::l(caption)) return c;
        ADD_FAILURE() << "no button " << caption;
        return GenControl::text("");
    }
    std::string press(const GenControls& controls, const std::string& caption) {
        return answerOf(button(controls, caption)->validate(controls, page.ref()));
    }
    // The path field is the first control, as the layout test pins. The list holds pointers, so
    // the field can be changed through a const list.
    static void typePath(const GenControls& controls, const std::string& path) {
        controls.at(0)->value = path;
    }
    // Records the queries of each import and answers the next scripted failure ("" passes).
    void importAnswering(std::vector<std::string> answers) {
        // The answers are copied into the lambda because the hook is called after this method has
        // returned.
        UiGenDbfInitialize::importer = [this, answers](std::vector<DbfQuery> queries) -> Result<DbfRecords> {
            imports.push_back(queries);
            // The call has just been recorded, so the first import reads answer 0 and the second
            // answer 1. An import beyond the script makes at() throw.
            const std::string answer = answers.at(imports.size() - 1);
            if (answer.empty()) return DbfRecords{};
            return failure(answer);
        };
    }
    static std::string iniFilePath() { return SessionService::initFile().getFilePath(); }
    static std::string iniFileText() { return FileTools::fileToString(iniFilePath()).first; }

    std::shared_ptr<UiGenDbfInitialize> screen = std::make_shared<UiGenDbfInitialize>();
    test::RecordingPageHost page;
    DbfPackageFolder package;
    // Stays empty, to serve as a folder without a package.
    test::TempDir noPackage;
    std::vector<RouteSettings> routes;
    // One entry for each call of the importer, holding the queries of that call.
    std::vector<std::vector<DbfQuery>> imports;
    std::string savedDefault;
};

TEST_F(UiGenDbfInitializeTest, APathFieldThenSelectAndOkInOneRow) {
    EXPECT_EQ(answerOf(screen->genFormGetTitle({})), TS::l("2430^Initialize Neska for Zuzuridur DBF"));
    const GenProperty p = screen->genGetProperty();
    EXPECT_TRUE(p.listSearch && p.listAdd && p.listForm);
    EXPECT_FALSE(p.listPreview || p.formDelete || p.formSave);
    EXPECT_EQ(p.listMaxWidth, 1000);
    EXPECT_EQ(p.formMaxWidth, 1000);

    // Building the controls clears the message of an earlier attempt, so one is planted here
    // first.
    screen->lastError = "before";
    const GenControls c = controls();
    EXPECT_EQ(screen->lastError, "");
    // The controls at 1 and 4 are the row markers around the two buttons at 2 and 3. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0]->controlType, GenControlType::textField);
    EXPECT_EQ(c[0]->fieldName, "dbfServerPath");
    EXPECT_EQ(c[0]->label, TS::l("2897^Path to Zuzuridur"));
    EXPECT_TRUE(c[0]->isNotEmpty);
    EXPECT_EQ(c[1]->controlType, GenControlType::row);
    EXPECT_EQ(c[4]->controlType, GenControlType::row);
    const GenControlPtr select = c[2];
    const GenControlPtr ok = c[3];
    EXPECT_EQ(select->label, TS::l("1^Select"));
    EXPECT_EQ(select->buttonType, GenButtonType::function);
    EXPECT_EQ(select->icon, (GenIcon{"folder", 0xFF1967D2}));
    EXPECT_EQ(select->buttonStyle, ButtonStyles::otherStyle());
    EXPECT_TRUE(select->isSmall);
    EXPECT_EQ(ok->label, TS::l("377^OK"));
    EXPECT_EQ(ok->icon, (GenIcon{"check", 0xFF1967D2}));
    EXPECT_EQ(ok->buttonStyle, ButtonStyles::mainStyle());
    EXPECT_TRUE(ok->isSmall);
}

// The path in the ini file comes first. The default folder is offered only when that path is empty
// and the folder really holds a package; otherwise the field stays empty.
TEST_F(UiGenDbfInitializeTest, TheDefaultFolderIsOfferedOnlyWhenItHoldsAPackageAndTheIniFileNamesNone) {
    struct Case {
        const char* name;
        std::string iniPath;
        bool defaultHoldsPackage;
        std::string shown;  // "{default}" stands for the default folder
    };
    const std::vector<Case> cases = {
        {"a package there", "", true, "{default}"},
        {"no package there", "", false, ""},
        {"the ini file's own path", "/srv/elsewhere", true, "/srv/elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionService::initFile().dbfPath = c.iniPath;
        UiGenDbfInitialize::defaultFolder = c.defaultHoldsPackage ? package.str() : noPackage.str();
        // The placeholder is resolved after the hook is set, because the temporary folder's path
        // is known only at run time.
        const std::string shown = c.shown == "{default}" ? UiGenDbfInitialize::defaultFolder : c.shown;
        EXPECT_EQ(controls().at(0)->value, GenValue(shown));
        // Offered, not written.
        EXPECT_FALSE(fs::exists(iniFilePath()));
    }
}

TEST_F(UiGenDbfInitializeTest, SelectPutsTheChosenFolderTrimmedAndACancelChangesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        // The page is unmounted while the picker is still open.
        bool pageGoes;
        std::string answer;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"chosen", "  /srv/didazedu/logistics \n", false, "{CMD:UPDATE_CONTROLS}", "/srv/didazedu/logistics"},
        {"cancelled", std::nullopt, false, "{CMD:UPDATE_CONTROLS}", "/typed"},
        {"the page went meanwhile", "/srv/other", true, "", "/typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own host, since an unmounted one would spoil the cases after it.
        test::RecordingPageHost host;
        UiGenDbfInitialize::folderPicker = [&host, c](PageRef) {
            if (c.pageGoes) host.unmount();
            return ready(c.chosen);
        };
        const GenControls fields = controls();
        typePath(fields, "/typed");
        // A cancel gives the same command as a choice but leaves "/typed" in the field. Only a
        // page that is gone gives an empty answer, and then the chosen "/srv/other" is dropped.
        EXPECT_EQ(answerOf(button(fields, "1^Select")->validate(fields, host.ref())), c.answer);
        EXPECT_EQ(fields[0]->value, GenValue(c.value));
    }
}

TEST_F(UiGenDbfInitializeTest, AFolderThatFailsTheCheckIsRefusedAndNothingIsWritten) {
    // Passing answers are scripted although no import is expected: one made by mistake would then
    // be recorded and found by the check at the end.
    importAnswering({"", ""});
    DbfPackageFolder withoutTable;
    fs::remove(withoutTable.path() / "data" / "acme" / "DATA" / "jnl.dbf");
    struct Case {
        const char* name;
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        // The field's required mark does not stop a function button: the check answers.
        {"empty", "  ", "Empty DBF INI file path"},
        {"no package", noPackage.str(), "'logistics.ini' file not found in: '" + noPackage.str() + "'"},
        {"a table missing", withoutTable.str(),
         "The file '" + (withoutTable.path() / "data" / "acme" / "DATA" / "jnl.dbf").string() + "' does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenControls fields = controls();
        typePath(fields, c.path);
        EXPECT_EQ(press(fields, "377^OK"), c.error);
        // A failed check is both returned and kept in lastError.
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_FALSE(fs::exists(iniFilePath()));
    EXPECT_EQ(SessionService::initFile().dbfPath, "");
    EXPECT_TRUE(imports.empty());
    EXPECT_TRUE(page.toasts.empty());
    EXPECT_TRUE(routes.empty());
    EXPECT_FALSE(fs::exists(package.path() / "dbf-server.exe"));
}

TEST_F(UiGenDbfInitializeTest, ADatabaseNameThatIsNoPlainNameIsRefused) {
    importAnswering({"", ""});
    // The folder list names the database; as a folder name it must not reach outside the data root.
    DbfPackageFolder::addDatabase(package.path(), "escape");
    for (const std::string& name : {std::string(".."), std::string("../escape"), std::string("data/acme"),
                                    std::string("data\\acme")}) {
        SCOPED_TRACE(name);
        // The open folder's access is copied and only its database name changed, so nothing else
        // can cause the refusal.
        CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
        access.dbName = name;
        SessionService::setCloudDbAccess(access);
        const GenControls fields = controls();
        // This package is complete and passes for "acme", so the error comes from the name alone.
        typePath(fields, package.str());
        EXPECT_EQ(press(fields, "377^OK"), "The DBF database name '" + name + "' is not a plain folder name.");
    }
    EXPECT_TRUE(imports.empty());
    EXPECT_TRUE(routes.empty());
}

// The path is written before the imports start, so a failed import leaves it in place and the user
// need not choose the folder again.
TEST_F(UiGenDbfInitializeTest, APassingFolderIsWrittenEvenWhenAnImportFails) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;  // none: the program's own import
        std::string shown;
        // The number of calls the recorder sees. A failure in the first import prevents the
        // second, so "jnl: broken" gives 1 and "incodes: broken" gives 2. The program's own import
        // bypasses the recorder and gives 0.
        size_t imports;
    };
    const std::vector<Case> cases = {
        // The import reads the package beside the program, and there is none here.
        {"no package beside the program", {}, "DBF: there is no DBF package in '" + DbfTools::getDbfPackagePath() + "'.",
         0},
        {"the journals and code tables", {"jnl: broken", ""}, "jnl: broken", 1},
        {"the settings", {"", "incodes: broken"}, "incodes: broken", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the file and the path held in memory are dropped, or the result of the case before
        // would satisfy the checks below.
        fs::remove(iniFilePath());
        SessionService::initFile().dbfPath.clear();
        imports.clear();
        UiGenDbfInitialize::importer = nullptr;
        if (!c.answers.empty()) importAnswering(c.answers);
        const GenControls fields = controls();
        // The blanks around the path must be gone from the ini file, which shows that the trimmed
        // path is the one kept.
        typePath(fields, " " + package.str() + " ");
        EXPECT_EQ(press(fields, "377^OK"), c.shown);
        // A failed import is only returned, while a failed folder check is also kept in lastError.
        EXPECT_EQ(screen->lastError, "");
        EXPECT_EQ(imports.size(), c.imports);
        EXPECT_EQ(iniFileText(), "{\"dbfPath\":\"" + package.str() + "\"}");
        // A separate object reads the file back, so the path is proved to come from the disk and
        // not from the session.
        InitFile read;
        read.load();
        EXPECT_EQ(read.dbfPath, package.str());
    }
    EXPECT_TRUE(page.toasts.empty());
    EXPECT_TRUE(routes.empty());
}

TEST_F(UiGenDbfInitializeTest, AfterBothImportsTheDocumentImportFormIsTheOnlyPage) {
    importAnswering({"", ""});
    const GenControls fields = controls();
    typePath(fields, package.str());
    EXPECT_EQ(press(fields, "377^OK"), "");
    // Both imports run within one background job.
    EXPECT_EQ(page.backgroundJobs, 1);

    // The journals and code tables replace the local ones; the settings codes are merged.
    const int64_t param = test::must(LookupTableLDAO::getTableIdSync("PARAM"));
    const int64_t currency = test::must(LookupTableLDAO::getTableIdSync("CURRENCY"));
    const int64_t vat = test::must(LookupTableLDAO::getTableIdSync("VAT"));
    // With the ids 1, 2 and 3 this reads (tableid=1 AND ("COMPANY_" $ vala1 OR vala1 = "UBL_")) OR
    // tableid=2 OR tableid=3. The PARAM codes are thus narrowed by vala1, while currencies and VAT
    // codes are taken whole. The text is compared exactly, so spaces and brackets count.
    const std::string where = "(tableid=" + std::to_string(param) +
                              " AND (\"COMPANY_\" $ vala1 OR vala1 = \"UBL_\")) OR tableid=" +
                              std::to_string(currency) + " OR tableid=" + std::to_string(vat);
    ASSERT_EQ(imports.size(), 2u);
    EXPECT_EQ(imports[0], (std::vector<DbfQuery>{{.table = "jnl", .isClearTable = true},
                                                 {.table = "codes", .isClearTable = true}}));
    EXPECT_EQ(imports[1], (std::vector<DbfQuery>{{.table = "incodes", .where = where, .isClearTable = false}}));

    EXPECT_EQ(page.toasts, (std::vector<std::string>{TS::l("2430^Initialize Neska for Zuzuridur DBF")}));
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].name, "/gen_form");
    // Fields not set here are expected to keep their defaults.
    GenFormArguments expected;
    expected.objectId = 0;
    expected.title = TS::l("979^Import new documents from Zuzuridur");
    expected.tableName = "DbfImportDoc";
    expected.parentId = 0;
    expected.hasTitleBar = true;
    EXPECT_EQ(std::get<GenFormArguments>(routes[0].arguments), expected);
    EXPECT_EQ(iniFileText(), "{\"dbfPath\":\"" + package.str() + "\"}");
}

TEST_F(UiGenDbfInitializeTest, AnIniFileThatCannotBeWrittenStopsBeforeTheImports) {
    importAnswering({"", ""});
    // Root writes through permission bits: the ini file's name is taken by a folder instead.
    SessionService::initFile().dbfPath = "/srv/before";
    const fs::path ini = iniFilePath();
    // A folder that is not empty can neither be opened as a file for writing nor be replaced by
    // renaming a file over it.
    fs::create_directories(ini / "inside");
    const GenControls fields = controls();
    typePath(fields, package.str());
    const std::string shown = press(fields, "377^OK");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    // What follows the last colon is left open and printed if the test fails.
    EXPECT_EQ(shown.rfind("The path to Zuzuridur was not kept, so nothing was imported: cannot write " +
                              ini.string() + ": ",
                          0),
              0u)
        << shown;
    // Like a failed check, and unlike a failed import, this error is kept in lastError.
    EXPECT_EQ(screen->lastError, shown);
    // Nothing after the write: no import, no toast, no page; the path held is the one before.
    EXPECT_TRUE(imports.empty());
    EXPECT_EQ(page.backgroundJobs, 0);
    EXPECT_TRUE(page.toasts.empty());
    EXPECT_TRUE(routes.empty());
    EXPECT_EQ(SessionService::initFile().dbfPath, "/srv/before");
    EXPECT_TRUE(fs::is_directory(ini / "inside"));
}

TEST_F(UiGenDbfInitializeTest, APageThatWentDuringTheImportsOpensNothing) {
    // The import itself succeeds, so only the loss of the page can keep the toast and the next
    // form from appearing.
    UiGenDbfInitialize::importer = [this](std::vector<DbfQuery>) -> Result<DbfRecords> {
        page.unmount();
        return DbfRecords{};
    };
    const GenControls fields = controls();
    typePath(fields, package.str());
    EXPECT_EQ(press(fields, "377^OK"), "Context not mounted");
    EXPECT_TRUE(page.toasts.empty());
    EXPECT_TRUE(routes.empty());
}

}  // namespace ui_gen_dbf_initialize_test
}  // namespace neska
