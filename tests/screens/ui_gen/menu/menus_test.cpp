/*
 * Builds each of the application's menus for a prepared test folder and compares the entries in
 * order, by title or by type, target, argument and icon. A test first sets what the menu depends
 * on, such as the folder kind, options, user, journals, counts and registered tasks, then asks for
 * the menu by name through titles or itemsOf. The case tables run inside one test on one folder,
 * so what one case stores is still there for the next, and a case has to set every input it relies
 * on. Registered tasks are held outside the folder and are taken out again after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/settings/settings.h"
#include "screens/ui_gen/menu/menu_fixture.h"
#include "screens/ui_gen/menu/ui_gen_menu_main.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"

namespace neska {
namespace menus_test {

using Titles = std::vector<std::string>;

// Every option that the other-files menu looks at, so that a case starts from a known set.
const std::vector<std::string> kOtherFilesOptions = {
    "ACCOUNT", "AGENT", "CURRENCY", "DISPLAY_COLOR", "PAY", "STOCK", "INTRASTAT", "ACCOUNT_CATEGORY", "ARTPART",
    "ART_FAMILY", "AUVIBEL", "BEBAT", "FOSTPLUS", "RECUPEL", "REPROBEL", "CRM", "CRM_USE_OPPORTUNITY",
    "DISCOUNT_CRIT", "DISCOUNT", "PRICE_QTY", "SIZE", "COLOR", "ANA_DOC", "ANA_LINE", "ANA_ART", "ANA_CUST"};

// Adds two helpers to the menu fixture: one puts a task with a chosen label into the task
// registry, the other stores an analytics level.
class MenusTest : public test::MenuFolderTest {
protected:
    void TearDown() override {
        // These are the codes that the tests below register. All of them are unregistered after
        // each test, whether or not that test used them. A test that registers another code has to
        // add it here, or its label would carry over into later tests.
        for (const char* code : {"process.OrderToSupplier", "report.ItemList", "tool.SyncAttachment"})
            TasksBL::unregisterTask(code);
        // The base class goes last, so the tasks are removed while the fixture is still set up.
        test::MenuFolderTest::TearDown();
    }
    // The label is handed over as a function, not as a text, so a test can register one that
    // throws and see what the menu makes of it.
    static void registerTask(const std::string& code, std::function<std::string()> label) {
        BaseBL task;
        task.taskCode = code;
        task.taskLabel = std::move(label);
        TasksBL::registerTask(task);
    }
    // Stores one level of an entity, for example entity "A", level "1", name "Brand". A failing
    // ASSERT leaves only this helper, not the test that called it, so the test runs on with the
    // failure recorded.
    static void storeLevel(const std::string& entity, const std::string& level, const std::string& name,
                           bool isSubFamily) {
        AnalyticsStructure s = test::must(AnalyticsStructureLDAO::create());
        s.entity = entity;
        s.level = level;
        // Only the first name is set. The new record must already hold at least one, because
        // front() on an empty container is undefined.
        s.names.front() = name;
        s.isChildOfPreviousLevel = isSubFamily;
        std::vector<AnalyticsStructure> one{s};
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(one), "");
    }
};

// The twelve titles of the main menu in a folder with everything. "-" is the title that a
// separator has.
const Titles kFullMain = {"Sales, purchases, stock ...", "Items", "Customers", "Suppliers", "Actions", "Other files",
                          "-", "Process", "Reports", "Tools", "-", "Settings"};
// The main menu expected for the folder kind "peppol". It stays the same for a point-of-sale user,
// even with payments on and a journal chosen.
const Titles kDbfMain = {"Invoices & credit notes", "Import new documents from Zuzuridur",
                         "Send new documents to Peppol", "Check sent documents status",
                         "Resend rejected documents to Peppol", "Import documents from Peppol", "Actions", "-",
                         "Company settings", "VAT code",
                         "Settings"};

// The cases pin which condition wins. Nobody logged in gives an empty menu whatever else is set,
// and the kind "peppol" comes before the point-of-sale flag. That flag comes before the full menu,
// except for SYSTEM.
TEST_F(MenusTest, TheMainMenuFollowsTheFolderKindTheUserAndThePointOfSaleJournal) {
    struct Case {
        const char* name;
        const char* kind;
        const char* user;  // "" for nobody
        bool posUser;
        bool pay;
        bool posJournal;
        Titles titles;
    };
    // The point-of-sale entries go in front of the full menu, so this list has 3 + 12 = 15 titles.
    Titles withPos = {"POS", "Cashdrawer", "-"};
    withPos.insert(withPos.end(), kFullMain.begin(), kFullMain.end());
    // The POS block needs both the PAY option and a chosen journal: with only one of them the full
    // menu is expected unchanged. For a point-of-sale user the journal decides on "Cashdrawer"
    // alone, while "History of sales" and "Items" stay.
    const std::vector<Case> cases = {
        {"nobody logged in", "logistics", "", false, true, true, {}},
        {"cloud", "logistics", "ADMIN", false, false, true, kFullMain},
        {"cloud, payments but no journal", "sql-server", "ADMIN", false, true, false, kFullMain},
        {"cloud, payments and journal", "logistics", "ADMIN", false, true, true, withPos},
        {"local-only", "local-only", "ADMIN", false, true, false,
         {"Invoices & credit notes", "Items", "Customers", "Actions", "Other files", "-", "Reports", "Tools", "-",
          "Settings"}},
        {"DBF, point-of-sale user", "peppol", "CASH", true, true, true, kDbfMain},
        {"point of sale", "logistics", "CASH", true, true, true, {"History of sales", "Cashdrawer", "Items"}},
        {"point of sale, no journal", "logistics", "CASH", true, true, false, {"History of sales", "Items"}},
        // SYSTEM is never a point-of-sale user.
        {"SYSTEM with the flag", "logistics", "SYSTEM", true, false, false, kFullMain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFolderKind(c.kind);
        // PAY is written in every round, on or off, because the folder keeps the value of the case
        // before.
        setOptions({"PAY"}, c.pay);
        // The first character decides: "" starts with the terminating zero, so that case clears
        // the session's user instead of logging one in.
        if (*c.user) logIn(c.user, c.posUser);
        else SessionService::setUser(std::nullopt);
        // Cleared before a journal may be chosen. Otherwise "cloud, payments but no journal" would
        // inherit the journal of the "cloud" case before it and show the POS entries.
        SessionService::setJournalPos(nullptr);
        if (c.posJournal) choosePosJournal();
        EXPECT_EQ(titles(UiGenMenu::main), c.titles);
    }
}

// Titles alone would not show where an entry leads, so this test compares type, target and
// argument. It logs nobody in itself and relies on the fixture's user, since the main menu is
// empty without one.
TEST_F(MenusTest, EntriesOpenTheirScreenAndMenuByTypeAndTarget) {
    // Writes an entry as "type target", followed by the argument if there is one, such as "form
    // BaseBL process.ImportPeppol". A separator has no target, so its text is "separator " with a
    // trailing blank.
    auto targets = [](const std::vector<GenMenuItem>& items) {
        std::vector<std::string> out;
        for (const GenMenuItem& item : items)
            out.push_back(enumName(item.type) + " " + item.childTableName +
                          (item.argument.empty() ? "" : " " + item.argument));
        return out;
    };
    setFolderKind("peppol");
    EXPECT_EQ(targets(itemsOf(UiGenMenu::main)),
              (Titles{"list NewDocument", "form DbfImportDoc", "list DocRowPeppol", "list DocRowPeppolCheck",
                      "list DocRowPeppolRejected", "form BaseBL process.ImportPeppol", "list Action", "separator ", "form SettingsCompany", "list VAT",
                      "menu Settings"}));
    setFolderKind("logistics");
    EXPECT_EQ(targets(itemsOf(UiGenMenu::main)),
              (Titles{"list NewDocument", "list Item", "list Customer", "list Supplier", "list Action",
                      "menu OtherFiles", "separator ", "menu Process", "menu Report", "menu Tools", "separator ",
                      "menu Settings"}));
    // Every entry is a new one.
    const std::vector<GenMenuItem> a = itemsOf(UiGenMenu::main);
    // The ids are compared across two builds and within one build, so neither a cached list nor an
    // id shared by the entries of a menu would pass.
    const std::vector<GenMenuItem> b = itemsOf(UiGenMenu::main);
    EXPECT_NE(a.front().uniqueId, b.front().uniqueId);
    EXPECT_NE(a[0].uniqueId, a[1].uniqueId);
}

TEST_F(MenusTest, OtherFilesListsTheLookupTablesByGroupAndLabelAsTheOptionsAllow) {
    // The first group as it is with every option off, including the separator that closes it.
    const Titles base1 = {"Agents POS", "Booking company", "Settings", "VAT code", "-"};
    // The leading "-" closes the second group, so the cases list that group without a separator of
    // its own. ACCOUNT_CATEGORY adds "Customer booking category" in the middle of this block,
    // which is why the case using it spells the block out.
    const Titles group3 = {"-", "Civility", "Country", "Customer type", "Delivery mode", "Language", "VAT regime",
                           "ZIP code", "-"};
    const auto join = [](std::initializer_list<Titles> parts) {
        Titles all;
        for (const Titles& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<std::string> on;
        Titles titles;
    };
    // The expected order is not the alphabetical order of the titles shown: "Agents POS" stands
    // before "Agent", and "Prices" before "Color grids". An analytics option without levels still
    // adds its separator, so the ANA_DOC case ends in two of them.
    const std::vector<Case> cases = {
        {"every option off", {},
         join({base1, {"Unit", "Unit of measure"}, group3, {"Action folders", "Action types", "-"}})},
        {"group 1 in full, by label",
         {"ACCOUNT", "AGENT", "CURRENCY", "DISPLAY_COLOR", "PAY", "STOCK"},
         join({{"Agents POS", "Agent", "Booking company", "Currency", "Display color", "General ledger account",
                "Payment mode", "Settings", "VAT code", "Warehouse", "-"},
               {"Unit", "Unit of measure"}, group3, {"Action folders", "Action types", "-"}})},
        {"prices by quantity alone, sizes, colours, families",
         {"PRICE_QTY", "SIZE", "COLOR", "ART_FAMILY", "ACCOUNT_CATEGORY"},
         join({base1, {"Prices", "Size grids", "Color grids", "Unit", "Item booking category", "Item family",
                       "Unit of measure", "-", "Civility", "Country", "Customer booking category", "Customer type",
                       "Delivery mode", "Language", "VAT regime", "ZIP code", "-"},
               {"Action folders", "Action types", "-"}})},
        {"CRM with opportunities",
         {"CRM", "CRM_USE_OPPORTUNITY", "DISCOUNT_CRIT"},
         join({base1, {"Multi-criteria discount", "Unit", "Unit of measure"}, group3,
               {"Action status", "Action type", "CRM opportunity step", "CRM opportunity type", "Action folders",
                "Action types", "-"}})},
        {"an analytics option without levels", {"ANA_DOC"},
         join({base1, {"Unit", "Unit of measure"}, group3, {"Action folders", "Action types", "-", "-"}})},
    };
    setFolderKind("logistics");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything goes off first and the case's own options on afterwards. In the reverse order
        // each case would run with all of them off.
        setOptions(kOtherFilesOptions, false);
        setOptions(c.on, true);
        EXPECT_EQ(titles(UiGenMenu::otherFiles), c.titles);
    }

    // A lookup entry opens the lookup list of its code.
    const std::vector<GenMenuItem> items = itemsOf(UiGenMenu::otherFiles);
    // The options of the last case still hold here. Its first group starts with "Agents POS" and
    // "Booking company", so index 1 is the booking company.
    EXPECT_EQ(items[1].childTableName, "ACCOUNTSOC");
    EXPECT_EQ(items[1].type, GenMenuItemType::list);
    EXPECT_EQ(items[1].icon, (GenIcon{"list", UiMenuTools::kBlue}));

    // ANA_DOC is still on from the last case, yet this folder kind gets a short list without
    // separators or analytics.
    setFolderKind("local-only");
    EXPECT_EQ(titles(UiGenMenu::otherFiles),
              (Titles{"VAT codes", "Units", "Civilities", "Countries", "Languages", "Payment terms"}));
}

// Each analytics entry needs its option on, a count that reaches its level, and a level that is
// not a sub-family. Three item levels less one sub-family, plus one customer level, make the three
// entries checked below.
TEST_F(MenusTest, AnalyticsEntriesSkipSubFamiliesAndNameTheirLevel) {
    setFolderKind("logistics");
    setOptions(kOtherFilesOptions, false);
    setOptions({"ANA_ART", "ANA_CUST"}, true);
    // The counts say how many levels an entity has. They are stored apart from the level records,
    // so a level can be counted without having a record, as the customer level is here.
    ASSERT_EQ(Count::saveSync("ART_ANA", 3), "");
    ASSERT_EQ(Count::saveSync("CUST_ANA", 1), "");
    ASSERT_EQ(Count::saveSync("DOC_ANA", 2), "");  // its option is off
    storeLevel("A", "1", "Brand", false);
    // Marked as a child of the level before it, so it gets no entry. The next level keeps its own
    // number and is titled "#3", not "#2".
    storeLevel("A", "2", "Sub-brand", true);
    storeLevel("A", "3", "Season", false);

    std::vector<GenMenuItem> items = itemsOf(UiGenMenu::otherFiles);
    // Guards the next line: stepping back three from the end of a shorter vector is undefined.
    ASSERT_GE(items.size(), 3u);
    // Analytics entries stand at the very end of the menu, with no separator after them.
    std::vector<GenMenuItem> analytics(items.end() - 3, items.end());
    // The customer level has no stored name, so its title falls back to "Analytics 1".
    EXPECT_EQ(titlesOf(analytics), (Titles{"Item analytics #1 Brand", "Item analytics #3 Season",
                                           "3rd party analytics #1 Analytics 1"}));
    // The target packs three parts into one name, joined by the character U+00A8: the word
    // "Analytics", the entity and the level.
    EXPECT_EQ(analytics[0].childTableName, "Analytics\u00A8A\u00A81");
    EXPECT_EQ(analytics[1].childTableName, "Analytics\u00A8A\u00A83");
    EXPECT_EQ(analytics[2].childTableName, "Analytics\u00A8C\u00A81");
    EXPECT_EQ(analytics[2].icon->name, "analytics");
    // The missing level was not stored by being listed.
    EXPECT_FALSE(test::must(AnalyticsStructureLDAO::getByEntityLevelSync("C", "1")).has_value());
}

TEST_F(MenusTest, TheSettingsMenuPerFolderKind) {
    // The common base of the two smaller menus. No folder kind expects exactly this list; each one
    // below changes a copy of it.
    const Titles light = {"My account", "-", "Company data", "Reseller data", "Layout for the documents (invoices, ...)",
                          "Send invoice by email", "Text Replacements", "-", "Journals", "-", "About"};
    Titles dbf = light;
    // Index 6 is "Text Replacements", the one entry that this folder kind lacks.
    dbf.erase(dbf.begin() + 6);
    // A local-only folder's administrator has its plug-ins after the journals.
    Titles localOnly = light;
    // In the unchanged copy index 8 is "Journals" and index 9 the separator after it, so "Plugins"
    // lands between the two. Adding an entry to the base list above moves both indexes.
    localOnly.insert(localOnly.begin() + 9, "Plugins");
    const Titles full = {"My account", "-", "Company data", "Reseller data", "Options", "Item settings",
                         "Price settings", "Third party settings", "Document settings", "Journal settings", "Email",
                         "Layout for the documents (invoices, ...)", "Send invoice by email", "Text Replacements",
                         "Size of fields", "All settings (raw)", "Labels", "-", "Journals", "Lookup tables",
                         "Custom fields", "Plugins", "-", "Document layout (offer, invoice, ...)",
                         "Label layout (POS)", "Page layout for labels", "-", "Users' groups", "Users", "About"};
    const struct {
        const char* kind;
        Titles titles;
    } cases[] = {{"local-only", localOnly}, {"peppol", dbf}, {"logistics", full}};
    // SYSTEM: every grant, so that what the rights would drop is listed.
    logIn("SYSTEM");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        setFolderKind(c.kind);
        EXPECT_EQ(titles(UiGenMenu::settings), c.titles);
    }
}

// The table entries are common to all folder kinds, while imports, backup and the cloud block are
// expected for "logistics" only.
TEST_F(MenusTest, TheToolsMenuPerFolderKindStockAndDeveloperMode) {
    // Registered so that its entry shows a label. The title expected below is the part of the text
    // after "^".
    registerTask("tool.SyncAttachment", [] { return TS::l("1555^Synchronize files with the cloud"); });
    const Titles tables = {"Browse tables", "LOG warnings, errors", "LOG files"};
    const Titles cloud = {"Synchronize", "Log file API server", "Compare data between cloud and local database", "-",
                          // A task the registry does not hold is titled with its code.
                          "tool.PictureItemToAttachment", "Synchronize files with the cloud", "-"};
    const auto join = [](std::initializer_list<Titles> parts) {
        Titles all;
        for (const Titles& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Titles imports = {"Import sales, purchases, stock", "Import items", "Import third parties", "-"};
    struct Case {
        const char* kind;
        bool stock;
        bool developer;
        Titles titles;
    };
    // The local-only case has stock and developer mode on and still expects three entries, so
    // neither counts there. For "logistics", stock adds one entry before the backup and developer
    // mode one at the very end.
    const std::vector<Case> cases = {
        {"local-only", true, true, tables},
        {"peppol", true, false, tables},
        {"logistics", false, false, join({imports, {"Backup & restore", "-"}, tables, cloud})},
        {"logistics", true, true,
         join({imports, {"Recompute quantity in stock", "Backup & restore", "-"}, tables, cloud, {"Developer"}})},
    };
    logIn("SYSTEM");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.stock ? " stock" : "") + (c.developer ? " developer" : ""));
        setFolderKind(c.kind);
        setOptions({"STOCK"}, c.stock);
        // Developer mode is set in every round, like the stock option, so that no case takes it
        // over from the one before.
        setDeveloperMode(c.developer);
        EXPECT_EQ(titles(UiGenMenu::tools), c.titles);
    }
    // Built with the state of the last case: "logistics", stock on, developer mode on.
    const std::vector<GenMenuItem> items = itemsOf(UiGenMenu::tools);
    // rfind with position 0 can only match at the start, so this looks for a title that begins
    // with "Compare".
    const auto compare = std::find_if(items.begin(), items.end(), [](const GenMenuItem& i) { return i.title.rfind("Compare", 0) == 0; });
    // Must stop the test here, because the lines below read through the iterator and end() may not
    // be read.
    ASSERT_NE(compare, items.end());
    EXPECT_EQ(compare->childTableName, "BaseBL");
    EXPECT_EQ(compare->argument, "tool.CompareData");
    EXPECT_EQ(titles(UiGenMenu::developer),
              (Titles{"Test form only", "Test form only DevNeSka", "Chart Examples", "File Sync", "Example",
                      "Layout Settings", "Layout Designer"}));
}

TEST_F(MenusTest, TheProcessMenuFollowsOrdersSaleJournalsAccountingAndStock) {
    // The placeholder {0} is filled with an empty text, so the title ends right after "suppliers".
    registerTask("process.OrderToSupplier",
                 [] { return TS::lArgs("1472^Generate orders to suppliers{0}", {DynValue(std::string())}); });
    struct Case {
        const char* name;
        std::vector<std::string> on;
        bool saleJournal;
        Titles titles;
    };
    // A separator follows a group only when the group has entries, so nothing switched on gives an
    // empty menu. "Everything" has groups of three, one and two entries with a separator after
    // each, 9 titles in all. "process.OrderToSupplierBrowse" is not registered here and shows its
    // code.
    const std::vector<Case> cases = {
        {"nothing", {}, false, {}},
        {"accounting only: no separator before it", {"ACCOUNT"}, false, {"Link to the accounting", "-"}},
        {"a sale journal only", {}, true, {"Invoice customer deliveries", "-"}},
        {"everything", {"ORDER", "ACCOUNT", "STOCK"}, true,
         {"Generate orders to suppliers", "process.OrderToSupplierBrowse", "Invoice customer deliveries", "-",
          "Link to the accounting", "-", "Generate an inventory", "Import an inventory", "-"}},
    };
    setFolderKind("logistics");
    // A journal of another type invoices no deliveries; the cases with a sale journal come last.
    storeJournal("VF", "CI");
    // The journal is stored once and stays in the folder for all later cases. The loop never
    // removes it, so a case without a sale journal placed after this point would still see one.
    bool stored = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOptions({"ORDER", "ACCOUNT", "STOCK"}, false);
        setOptions(c.on, true);
        if (c.saleJournal && !stored) {
            storeJournal("VC", "CD");
            stored = true;
        }
        EXPECT_EQ(titles(UiGenMenu::process), c.titles);
    }
    // A company that receives documents over Peppol imports them from here, at the end.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_RECEIVER", true), "");
    // Relies on "everything" being the last case, because its options and the journal are still
    // stored when the menu is built again.
    Titles receiving = cases.back().titles;
    receiving.insert(receiving.end(), {"Import documents from Peppol", "-"});
    EXPECT_EQ(titles(UiGenMenu::process), receiving);
    // The nine titles of the full case take the indexes 0 to 8, so the import is entry 9.
    EXPECT_EQ(itemsOf(UiGenMenu::process)[9].argument, "process.ImportPeppol");
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_RECEIVER", false), "");
    // Built again after the setting went back to false, which shows that the setting is read at
    // each build and not kept from an earlier one.
    EXPECT_EQ(titles(UiGenMenu::process), cases.back().titles);
    const std::vector<GenMenuItem> items = itemsOf(UiGenMenu::process);
    EXPECT_EQ(items[0].type, GenMenuItemType::list);
    // Two ways to reach a task: this entry is a list whose target is the task code itself, while
    // the next one opens BaseBL and passes the code as argument.
    EXPECT_EQ(items[0].childTableName, "process.OrderToSupplier");
    EXPECT_EQ(items[1].childTableName, "BaseBL");
    EXPECT_EQ(items[1].argument, "process.OrderToSupplierBrowse");
    // The entry keeps its title "Invoice customer deliveries" although its target is AccessDenied.
    EXPECT_EQ(items[2].childTableName, "AccessDenied");
}

TEST_F(MenusTest, TheReportMenuFollowsOrdersAndPayments) {
    registerTask("report.ItemList", [] { return TS::l("1533^List of art items"); });
    // The entries that need neither option. Only the registered task has a label; the other two
    // reports show their code.
    const Titles always = {"report.ThirdPartyList", "List of art items", "-", "report.TurnoverPerYear"};
    // One title in front and three behind the four fixed ones: with both options on, eight are
    // expected.
    Titles all = {"List of back orders"};
    all.insert(all.end(), always.begin(), always.end());
    all.insert(all.end(), {"report.PosSales", "report.PosStatInventory", "report.PosStatInventoryDetail"});
    setOptions({"ORDER", "PAY"}, false);
    EXPECT_EQ(titles(UiGenMenu::report), always);
    setOptions({"ORDER", "PAY"}, true);
    EXPECT_EQ(titles(UiGenMenu::report), all);
}

TEST_F(MenusTest, AFailingTaskLabelTitlesTheEntryWithTheCode) {
    registerTask("report.ItemList", []() -> std::string { throw std::runtime_error("no label today"); });
    // Index 1 is right after "report.ThirdPartyList", which holds as long as ORDER is off. With
    // ORDER on, "List of back orders" would move every entry down by one.
    EXPECT_EQ(titles(UiGenMenu::report)[1], "report.ItemList");
    // The exception does not reach the caller of the menu, so its text has to be found in the log.
    EXPECT_NE(logText().find("no label today"), std::string::npos);
}

// The icon of an option entry is the option's state when the menu is built.
TEST_F(MenusTest, OptionEntriesShowTheOptionsStateWhenBuilt) {
    setFolderKind("logistics");
    // All five options of this menu are set to a known state first, then one is switched on, so
    // the expected icons are off, off, off, on, off.
    setOptions({"TARIF", "DISCOUNT_CRIT", "DISCOUNT", "PRICE_QTY", "PRICE_DISCOUNTED"}, false);
    setOptions({"PRICE_QTY"}, true);
    const GenIcon on{"toggle_on", UiMenuTools::kGreen};
    const GenIcon off{"toggle_off", UiMenuTools::kRed};
    // Reads the icon of every entry without a check, so it only suits a menu without separators or
    // other entries that have no icon.
    auto shown = [] {
        std::vector<std::string> out;
        for (const GenMenuItem& item : itemsOf(UiGenMenu::settingsPrices))
            out.push_back(item.childTableName + "(" + item.argument + ") " + item.icon->name);
        return out;
    };
    // SettingsToggle is one form shared by several options and gets the option's code as argument.
    // Entries with a form of their own have no argument.
    EXPECT_EQ(shown(), (Titles{"SettingsPricesTariff() toggle_off", "SettingsPricesCriteria() toggle_off",
                               "SettingsToggle(DISCOUNT) toggle_off", "SettingsToggle(PRICE_QTY) toggle_on",
                               "SettingsPricesDiscounted() toggle_off"}));
    setOptions({"DISCOUNT"}, true);
    // The menu has to be asked for again: the items built earlier hold the icon of their own time.
    // DISCOUNT at index 2 is now on, while the first entry stays off.
    const std::vector<GenMenuItem> again = itemsOf(UiGenMenu::settingsPrices);
    EXPECT_EQ(again[2].icon, on);
    EXPECT_EQ(again[0].icon, off);
    EXPECT_EQ(again[2].title, Use::getName("DISCOUNT"));
    EXPECT_EQ(again[2].type, GenMenuItemType::form);

    const struct {
        const char* menu;
        Titles targets;
    } menus[] = {
        {"SettingsOptions",
         {"SettingsOptionsInventory()", "SettingsOptionsOrder()", "SettingsOptionsPayment()",
          "SettingsOptionsAccounting()", "SettingsOptionsTax()", "SettingsOptionsPos()", "SettingsOptionsECommerce()",
          "SettingsOptionsIntrastat()", "SettingsToggle(SUBSCRIPTION)", "SettingsOptionsProject()"}},
        {"SettingsItems",
         {"SettingsItemsLanguages()", "SettingsItemsSizes()", "SettingsToggle(COLOR)", "SettingsToggle(LOTSER)",
          "SettingsItemsCompound()", "SettingsAnalytics(ANA_ART)", "SettingsItemsBarcode()", "SettingsItemsFields()",
          "SettingsToggle(ART_SLEEPING)"}},
        {"SettingsThirdParties", {"SettingsAnalytics(ANA_CUST)"}},
        {"SettingsDocuments", {"SettingsAnalytics(ANA_DOC)", "SettingsAnalytics(ANA_LINE)"}},
        {"SettingsJournals", {"AccessDenied()", "AccessDenied()"}},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        Titles targets;
        // The icon is left out here, since only the order and the targets of these menus are
        // compared.
        for (const GenMenuItem& item : itemsOf(m.menu)) targets.push_back(item.childTableName + "(" + item.argument + ")");
        EXPECT_EQ(targets, m.targets);
    }
    // An always-on option shows on whatever is stored.
    setOptions({"ART_LANG_TRUE"}, false);
    EXPECT_EQ(itemsOf("SettingsItems")[0].icon, on);
}

// A hook gets the host's entries and its answer takes their place. The three parts cover a menu
// the host has, a name only the plug-in knows, and a hook that throws.
TEST_F(MenusTest, APluginHookRewritesAMenuOrSuppliesOneAndAFailingHookGivesTheHostsBack) {
    PluginRegister::registerMenu(UiGenMenu::report, [](const std::vector<GenMenuItem>& host) {
        std::vector<GenMenuItem> out = host;
        out.push_back(GenMenuItem::list("Item", "Plugin items"));
        return out;
    });
    // Taken while the first hook works, so the list ends with the plug-in's entry. It is removed
    // below to get the host's own list.
    Titles expected = titles(UiGenMenu::report);
    EXPECT_EQ(expected.back(), "Plugin items");

    std::vector<std::string> received;
    // The hook writes into a local variable of this test, so this menu may only be built while the
    // test runs.
    PluginRegister::registerMenu("PluginOnly", [&received](const std::vector<GenMenuItem>& host) {
        received = titlesOf(host);
        return std::vector<GenMenuItem>{GenMenuItem::list("Item", "Own"), GenMenuItem::separator()};
    });
    EXPECT_EQ(titles("PluginOnly"), (Titles{"Own", "-"}));
    // For a name the host does not know, the hook is still called and receives a single entry that
    // carries the error text. Its answer replaces that entry, so the user does not see it.
    EXPECT_EQ(received, (Titles{"getItems: PluginOnly is invalid"}));

    PluginRegister::registerMenu(UiGenMenu::report, [](const std::vector<GenMenuItem>&) -> std::vector<GenMenuItem> {
        throw std::runtime_error("the plug-in broke");
    });
    // After the throw, the host's list is expected without "Plugin items", which the first hook
    // had added.
    expected.pop_back();
    EXPECT_EQ(titles(UiGenMenu::report), expected);
    EXPECT_NE(logText().find("the plug-in broke"), std::string::npos);

    // Without a hook, the error entry for an unknown name is what the menu shows.
    EXPECT_EQ(titles("Nowhere"), (Titles{"getItems: Nowhere is invalid"}));
}

}  // namespace menus_test
}  // namespace neska
