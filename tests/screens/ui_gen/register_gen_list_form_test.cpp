/*
 * Checks the registry of screens that GenListForm holds: its contents after
 * RegisterGenListForm::common() and after afterLogin(), and which objects outlast a second login
 * or a cache clear on a worker thread. The registry is static state shared by the tests, so both
 * fixtures empty it before filling it and again on teardown. The local-only tests reach
 * afterLogin() mostly through login(), while the import fixture calls it directly in SetUp. "The
 * same screen" is decided by comparing shared pointers, so an equal name on a new object counts as
 * a different screen.
 */
#include "screens/ui_gen/register/register_gen_list_form.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/dao/lookup_code_dao.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "base/services/cache_service.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "model/om_api/doc.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_gen_access_denied.h"
#include "screens/ui_gen/ui_gen_param.h"

namespace neska {
namespace {

constexpr const char* kToken = "tok-acme-0123456789";

// Compared as a whole vector with registeredNames(), so the order counts as well as the names.
// These five are not folder-specific and keep their objects across logins.
const std::vector<std::string> kCommon = {"AccessDenied", "AdminLog", "Initialize", "Login", "TextReplacement"};

// Appended to kCommon to form the expected list after a login, so a newly registered screen must
// be added here at the place where it is registered. The 111 names here and the 5 common ones give
// the 116 that two tests assert.
const std::vector<std::string> kFolder = {
    "Layout Designer", "LayoutJsonEditor", "TextContentEditorForm", "Action", "ActionFolder", "ActionType",
    "AdminLogApi", "AgentPos", "AgentSelect", "AllInvoiceTemplatesLookup", "Analytics", "BaseBL",
    "BatchSerial", "BrowseTable", "CashDrawer", "CashClose", "CashInOut", "CashOpen", "ChartExamples",
    "Color", "ColorGrid", "Dashboard", "BackupRestore", "DbfImportDoc", "DbfInitialize", "Discount",
    "NewDocument", "DocDeliver", "DocRow", "DocRowPos", "DocSelect", "DocRowPeppol", "DocRowPeppolCheck",
    "DocRowPeppolRejected", "DocTransform", "Example", "FieldNameLookup", "FileSyncExample",
    "GenListForms", "NeskaPlugin", "PluginFunction", "NeskaPluginSource", "InvoiceTemplatesLookup", "Item",
    "ItemBarcode", "ItemPicture", "ItemPrice", "ItemPriceDiscounted", "Journal", "JsonView", "LogFile",
    "LogoPicture", "LookupCode", "LookupTable", "MethodLookup", "PARAM", "PeppolSupplier", "Pos",
    "OpenTickets", "PosPayments", "process.OrderToSupplier", "process.OrderToSupplierParam", "SizeGrid",
    "StockViewZoom", "Synchronization", "TestForm", "TestFormDevNeSka", "ThirdParty", "Customer",
    "CustomerPos", "Supplier", "Warehouse", "User", "UserGroup", "SettingsAbout", "SettingsAnalytics",
    "SettingsCompany", "SettingsCompanyMulti", "SettingsCompanyPeppol", "SettingsCompanyRegisterPeppol",
    "SettingsEmail", "SettingsEmailTest", "SettingsFieldSizes", "SettingsItemsBarcode",
    "SettingsItemsCompound", "SettingsItemsFields", "SettingsItemsLanguages", "SettingsItemsSizes",
    "SettingsLabel", "SettingsLabelFields", "SettingsLayout", "MyAccount", "SettingsOptionsAccounting",
    "SettingsOptionsAttachment", "SettingsOptionsECommerce", "SettingsOptionsIntrastat",
    "SettingsOptionsInventory", "SettingsOptionsOrder", "SettingsOptionsPayment", "SettingsOptionsPos",
    "SettingsOptionsProject", "SettingsOptionsTax", "SettingsOptionsUBL", "SettingsPricesCriteria",
    "SettingsPricesDiscounted", "SettingsPricesTariff", "SettingsReseller", "SettingsToggle",
    "SettingsSendInvoiceEmail", "SettingsStandardLayout", "TextReplacementConfig"};

using Screens = std::map<std::string, std::shared_ptr<GenListForm>>;

// The program's start on a listed local-only folder: the registry emptied and the common screens
// registered; each login is the window thread's, as at start-up.
class RegistryTest : public test::FolderTest {
protected:
    // The base fixture runs first. If an assertion fails in here, googletest skips the test body
    // but still runs TearDown.
    void SetUp() override {
        test::FolderTest::SetUp();
        CloudDbAccessLDAO::init();
        CloudDbAccess access;
        access.dbType = "local-only";
        access.dbName = "acme";
        access.dbToken = kToken;
        access.prefixId = "AC";
        // An empty string is the success result. The list holds just this folder, which login()
        // then opens by the same name, token and prefix.
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
        // An earlier test in the same process may have left screens behind, and the first
        // assertion of the start-up test expects exactly the common ones.
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
    }
    // Undoes SetUp in reverse: the session ends and the screens are dropped before the base
    // fixture takes its folder down.
    void TearDown() override {
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }
    // Registering comes after a successful login. ASSERT_EQ returns from this function on failure,
    // so afterLogin() is then not reached and the registry keeps what it had.
    static void login() {
        ASSERT_EQ(LoginService::login("acme", kToken, "", "ADMIN", "AC"), "");
        RegisterGenListForm::afterLogin();
    }
    // A snapshot that shares ownership of each screen. Because it keeps the old objects alive, a
    // screen registered later cannot be allocated at an old one's address, which is what makes the
    // pointer comparisons between two snapshots meaningful.
    static Screens screens() {
        Screens held;
        for (const std::string& name : GenListForm::registeredNames()) held[name] = GenListForm::getRegistered(name);
        return held;
    }
};

// Follows one registry through its whole life without a logout between the logins: 5 screens at
// start, 116 after the first login, unchanged by the worker, then 116 again with the folder's ones
// replaced.
TEST_F(RegistryTest, StartUpTwoLoginsAndAWorkersClearBetweenThem) {
    ASSERT_EQ(GenListForm::registeredNames(), kCommon);
    for (const std::string& name : kCommon) EXPECT_FALSE(GenListForm::getRegistered(name)->isFolderSpecific) << name;

    login();
    std::vector<std::string> all = kCommon;
    all.insert(all.end(), kFolder.begin(), kFolder.end());
    ASSERT_EQ(all.size(), 116u);
    ASSERT_EQ(GenListForm::registeredNames(), all);
    const Screens first = screens();
    // at() throws for a missing name instead of inserting a null entry as operator[] would.
    for (const std::string& name : kFolder) EXPECT_TRUE(first.at(name)->isFolderSpecific) << name;
    // One object per name, also where one class serves several names.
    std::set<GenListForm*> objects;
    // The table name must match the key even where a class is shared, so each registration has to
    // give its object its own name. If two names shared one object, the set would end up smaller
    // than 116.
    for (const auto& [name, form] : first) {
        EXPECT_EQ(form->tableName, name);
        objects.insert(form.get());
    }
    EXPECT_EQ(objects.size(), all.size());
    // Name and table name would also be right on a plain GenListForm, so the concrete class is
    // checked for these two.
    EXPECT_NE(std::dynamic_pointer_cast<UiGenParam>(first.at("PARAM")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UiGenAccessDenied>(first.at("AccessDenied")), nullptr);

    // A sync run's code import empties the caches on its worker: the screens stay as they are.
    std::thread worker([] { CacheService::clear(); });
    // Joined before the registry is read, so the comparison sees the state after the clear has
    // finished and no two threads touch it at once.
    worker.join();
    EXPECT_EQ(GenListForm::registeredNames(), all);
    // Map equality compares the shared pointers, so a screen rebuilt under the same name would
    // fail here although the line above passes.
    EXPECT_EQ(screens(), first);

    login();
    ASSERT_EQ(GenListForm::registeredNames(), all);
    const Screens second = screens();
    // Common screens must be the very same objects, while each folder screen must be a new one, so
    // that nothing held for the earlier login is carried over in it.
    for (const std::string& name : kCommon) EXPECT_EQ(second.at(name), first.at(name)) << name;
    for (const std::string& name : kFolder) EXPECT_NE(second.at(name), first.at(name)) << name;
}

TEST_F(RegistryTest, EveryScreenNameIsDistinctAndRegistered) {
    const std::vector<std::string>& names = GenListForms::all();
    // With 95 distinct names against 116 registered, at least 21 registered screens have no entry
    // in this list. The test therefore checks one direction only: every listed name is registered.
    EXPECT_EQ(names.size(), 95u);
    // The set drops repeats, so two constants with the same spelling would leave 94 against 95.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The common ones exist before any folder is open.
    for (const std::string& name : kCommon) EXPECT_NE(GenListForm::getRegistered(name), nullptr) << name;
    login();
    for (const std::string& name : names) EXPECT_NE(GenListForm::getRegistered(name), nullptr) << name;

    // These constants are spelled differently from what their identifiers suggest, so the literal
    // text is pinned. For example doc is "NewDocument", and settingsTextReplacement is the common
    // "TextReplacement", not the folder's "TextReplacementConfig".
    const std::vector<std::pair<std::string, std::string>> odd = {
        {GenListForms::cashOperationClose, "CashClose"},
        {GenListForms::cashOperationInOut, "CashInOut"},
        {GenListForms::cashOperationOpen, "CashOpen"},
        {GenListForms::dbBackupRestore, "BackupRestore"},
        {GenListForms::doc, "NewDocument"},
        {GenListForms::docSelectPeppol, "DocRowPeppol"},
        {GenListForms::docSelectPeppolCheck, "DocRowPeppolCheck"},
        {GenListForms::docSelectPeppolRejected, "DocRowPeppolRejected"},
        {GenListForms::layoutDesignerForm, "Layout Designer"},
        {GenListForms::layoutJsonEditorForm, "LayoutJsonEditor"},
        {GenListForms::param, "PARAM"},
        {GenListForms::posOpenTickets, "OpenTickets"},
        {GenListForms::posPayment, "PosPayments"},
        {GenListForms::processOrderToSupplier, "process.OrderToSupplier"},
        {GenListForms::settingsMyAccount, "MyAccount"},
        {GenListForms::settingsTextReplacement, "TextReplacement"},
    };
    for (const auto& [name, spelled] : odd) EXPECT_EQ(name, spelled);
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

// A cloud folder whose sync run imports codes on a worker thread: the import empties that
// worker's caches, and the screens of the window thread stay as they were.
class RegistryImportTest : public test::RestImportTest {
protected:
    // No login() here: the common and folder screens are registered directly, on top of the
    // session the base fixture prepares. The two tables are added to the test server before the
    // import asks for them.
    void SetUp() override {
        RestImportTest::SetUp();
        rest.addTable("incodes");
        rest.addTable("codes");
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        RegisterGenListForm::afterLogin();
    }
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        RestImportTest::TearDown();
    }
};

// The back-office row editor's parent is the document the registered document screen holds,
// also after the screens were registered again at a login.
// The tables a list is refreshed by are the store's, whatever the screen is called.
TEST_F(RegistryTest, EveryListNamesTheStoreTablesItShows) {
    login();
    // Several screens may show one table: Customer, Supplier and Warehouse are all lists of
    // ThirdParty, and Pos lists Item. A refresh keyed on the screen's name would miss them.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"NewDocument", {"Doc"}},       {"DocRow", {"DocRow"}},          {"Item", {"Item"}},
        {"Pos", {"Item"}},              {"ThirdParty", {"ThirdParty"}},  {"Customer", {"ThirdParty"}},
        {"CustomerPos", {"ThirdParty"}}, {"Supplier", {"ThirdParty"}},   {"Warehouse", {"ThirdParty"}},
        {"User", {"User"}},             {"UserGroup", {"UserGroup"}},    {"AgentPos", {"AgentPos"}},
        {"PARAM", {"LookupCode"}},      {"Color", {"Color"}},
    };
    for (const auto& [name, tables] : expected) {
        // Fatal, because the next line dereferences the result. A wrong table list only records a
        // failure and the loop goes on to the other screens.
        ASSERT_NE(GenListForm::getRegistered(name), nullptr) << name;
        EXPECT_EQ(GenListForm::getRegistered(name)->listTables(), tables) << name;
    }
}

TEST_F(RegistryTest, TheRowEditorWorksOnTheDocumentScreensDocument) {
    login();
    auto screen = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(DocRowParent::get(DocRowParent::Role::backOffice), nullptr);
    // The document is set on the screen alone, and the row editor's parent must follow without
    // being told.
    screen->doc = std::make_shared<Doc>();
    EXPECT_EQ(DocRowParent::get(DocRowParent::Role::backOffice), screen->doc);
    // Registers again without a new login, which is enough to replace the document screen.
    RegisterGenListForm::afterLogin();
    auto again = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
    ASSERT_NE(again, screen);
    // The old screen is still held here and still has its document, so a null result shows that
    // the parent is looked up through the registry and not remembered from the earlier screen.
    EXPECT_EQ(DocRowParent::get(DocRowParent::Role::backOffice), nullptr);
}

TEST_F(RegistryImportTest, ACodeImportOnAWorkerLeavesTheScreens) {
    using Json = test::RestServer::Json;
    // One code record for the import to fetch. Its sqlid 70 and the "GREEN" in valas are what the
    // end of the test looks for, as externalIntId and code.
    rest.answerGet("incodes", Json::array({Json{{"sqlid", 70}, {"uuid", "u-70"}, {"tableid", 5}, {"valas", {"GREEN", "server"}}}}).dump());
    const std::vector<std::string> names = GenListForm::registeredNames();
    ASSERT_EQ(names.size(), 116u);
    std::map<std::string, std::shared_ptr<GenListForm>> before;
    for (const std::string& name : names) before[name] = GenListForm::getRegistered(name);

    // Captured on this thread before the worker starts, then handed to the job runner, which runs
    // the import on the worker with it.
    const IsolateArgs environment = IsolateTools::createArgsFromEnvironment();
    // An exception leaving a std::thread function would terminate the program, so the runner's
    // result is carried out in this variable. The worker writes it and this thread reads it only
    // after join(), so no lock is needed.
    std::exception_ptr failed;
    std::thread worker([&] {
        std::function<void()> job = [this] {
            // The arguments receive a pointer to this local, so it has to outlive the
            // importInStore call.
            LastModification last(1, DateTime::local(2026, 1, 1));
            ImportArgs a = importArgs(0, &last);
            LookupCodeDAO::importInStore(a);
        };
        failed = detail::runJobWithSession(environment, job);
    });
    worker.join();
    ASSERT_FALSE(failed);

    // The import ran to its end...
    bool imported = false;
    // Without this check the test would also pass if the import had done nothing and so never
    // touched a cache.
    for (const LookupCode& c : test::must(LookupCodeLDAO::getListFilter({})))
        imported = imported || (c.externalIntId == 70 && c.code == "GREEN");
    EXPECT_TRUE(imported);
    // ...and every screen is the one registered before it.
    EXPECT_EQ(GenListForm::registeredNames(), names);
    for (const std::string& name : names) EXPECT_EQ(GenListForm::getRegistered(name), before.at(name)) << name;
}

}  // namespace
}  // namespace neska
