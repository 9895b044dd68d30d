/*
 * Checks plug-ins and their source texts, both stored as lookup codes in the tables "PLUGIN" and
 * "PLUGIN_SOURCE". A source is tied to its plug-in only by its code text, "plugin/name", so saving
 * a source first looks up the plug-in and then touches its modification date. Deleting runs the
 * other way: sources first, then the plug-in. Many tests go below the plug-in classes to
 * LookupCodeLDAO, to prepare a row or to see what was really stored. Save and delete report back
 * both in the returned text, "" for success, and in the record passed to them.
 */
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"

#include "logic/services/sync_service_export.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using PluginLDAOTest = test::FolderTest;

// Returns the record after the save has filled in its id, so a test can go on to change or delete
// it. The save is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
NeskaPlugin pluginSaved(const std::string& code) {
    NeskaPlugin p = must(NeskaPluginLDAO::create());
    p.code = code;
    p.description = "The " + code + " plug-in";
    p.isActive = true;
    p.type = 2;
    EXPECT_EQ(NeskaPluginLDAO::save(p), "");
    return p;
}

// The plug-in must have been saved before, or the save is refused. Tests rely on the memo text set
// here when they check that a source is unchanged.
NeskaPluginSource sourceSaved(const std::string& pluginCode, const std::string& name) {
    NeskaPluginSource s = must(NeskaPluginSourceLDAO::create());
    s.code = pluginCode;
    s.name = name;
    s.isActive = true;
    s.memo = "void main() {}";
    EXPECT_EQ(NeskaPluginSourceLDAO::save(s), "");
    return s;
}

// Joins plug-in code and name as the stored code does, and keeps the list's order so that sorting
// is checked too.
std::vector<std::string> namesOf(const std::vector<NeskaPluginSource>& sources) {
    std::vector<std::string> out;
    for (const NeskaPluginSource& s : sources) out.push_back(s.code + "/" + s.name);
    return out;
}

// Works on records in memory only; nothing is stored, so ids such as 17 and 4 need not exist.
TEST_F(PluginLDAOTest, RecordsReadTheirColumnsAndWriteThemBackIntoAFreshCode) {
    LookupCode c = LookupCodeLDAO::create();
    c.id = 17;
    c.externalIntId = 9;
    c.lookupTableId = 4;
    c.code = "SHOP";
    // The fifth text, like the third number and the third flag below, belongs to no plug-in field;
    // they are there to show that they get lost on the way back.
    c.valueAlphas = {"SHOP", "Shop tools", "Ann", "1.2.0", "left over"};
    c.valueNumerics = {42.0, 2.0, 7.5};
    c.valueBooleans = {true, true, true};
    c.valueComment = R"([{"fn":"open"}])";
    c.options = "o";
    c.customs = "{}";
    c.sysModificationDateTime = DateTime::local(2024, 3, 5, 10, 0, 0);
    c.sysModificationUserId = "ANN";

    NeskaPlugin p = NeskaPluginLDAO::fromLookupCode(c);
    EXPECT_EQ(p.code, "SHOP");
    EXPECT_EQ(p.description, "Shop tools");
    EXPECT_EQ(p.author, "Ann");
    EXPECT_EQ(p.version, "1.2.0");
    EXPECT_EQ(p.resellerId, 42);
    EXPECT_EQ(p.type, 2);
    EXPECT_TRUE(p.isActive);
    EXPECT_EQ(p.memo, R"([{"fn":"open"}])");
    // The ids travel with the plug-in; without them a later save could not find the row it came
    // from.
    EXPECT_EQ(p.id, 17);
    EXPECT_EQ(p.externalIntId, 9);
    EXPECT_EQ(p.lookupTableId, 4);
    EXPECT_EQ(p.lookupCodeId, c.lookupCodeId);
    EXPECT_EQ(p.sysUId, c.sysUId);
    EXPECT_EQ(p.sysModificationUserId, "ANN");

    // Back: only the plug-in's columns; what the stored code held beyond them is not carried.
    LookupCode back = NeskaPluginLDAO::toLookupCode(p);
    EXPECT_EQ(back.code, "SHOP");
    EXPECT_EQ(back.valueAlphas[0], "SHOP");
    EXPECT_EQ(back.valueAlphas[3], "1.2.0");
    // The column is still there but empty, because the way back starts from a fresh code and fills
    // only the plug-in's columns.
    EXPECT_EQ(back.valueAlphas[4], "");
    EXPECT_EQ(back.valueNumerics[0], 42.0);
    EXPECT_EQ(back.valueNumerics[2], 0.0);
    EXPECT_TRUE(back.valueBooleans[0]);
    EXPECT_FALSE(back.valueBooleans[2]);
    EXPECT_EQ(back.lookupCodeId, c.lookupCodeId);
    EXPECT_EQ(back.sysUId, c.sysUId);
    EXPECT_EQ(back.id, 17);
    EXPECT_EQ(back.options, "o");

    // A plug-in built by hand takes the fresh code's ids rather than empty ones.
    LookupCode fresh = NeskaPluginLDAO::toLookupCode(NeskaPlugin("Ann", "X", "", false, "", 0, 1, "1"));
    EXPECT_FALSE(fresh.lookupCodeId.empty());
    EXPECT_FALSE(fresh.sysUId.empty());
    // An empty memo is stored as an empty text, not as an absent one.
    EXPECT_EQ(fresh.valueComment, std::optional<std::string>(""));

    // A source's code text splits at its first two "/".
    struct Split {
        const char* text;
        const char* plugin;
        const char* name;
    };
    // "SHOP/a/b" gives plug-in "SHOP" and name "a", and the "b" is dropped. Without a "/", or with
    // nothing after it, the name is empty.
    for (const Split& s : {Split{"SHOP/main", "SHOP", "main"}, Split{"SHOP", "SHOP", ""},
                           Split{"SHOP/a/b", "SHOP", "a"}, Split{"SHOP/", "SHOP", ""}}) {
        SCOPED_TRACE(s.text);
        LookupCode sc = LookupCodeLDAO::create();
        sc.code = s.text;
        sc.valueAlphas[0] = s.text;
        // A source keeps its active flag in the second yes/no column, a plug-in in the first.
        sc.valueBooleans[1] = true;
        NeskaPluginSource source = NeskaPluginSourceLDAO::fromLookupCode(sc);
        EXPECT_EQ(source.code, s.plugin);
        EXPECT_EQ(source.name, s.name);
        EXPECT_TRUE(source.isActive);
        EXPECT_EQ(source.memo, "");
    }
    // The memo comes before the name in this constructor; both are strings, so swapping them would
    // still compile.
    NeskaPluginSource main(true, "SHOP", "print('hi')", "main");
    LookupCode sc = NeskaPluginSourceLDAO::toLookupCode(main);
    EXPECT_EQ(sc.code, "SHOP/main");
    EXPECT_EQ(sc.valueAlphas[0], "SHOP/main");
    // The first yes/no column is not used for a source and stays false even when the source is
    // active.
    EXPECT_FALSE(sc.valueBooleans[0]);
    EXPECT_TRUE(sc.valueBooleans[1]);
    EXPECT_EQ(sc.valueComment, std::optional<std::string>("print('hi')"));
}

TEST_F(PluginLDAOTest, ReadsNeverCreateTheTablesAndAMissingIdIsAnError) {
    // A table that does not exist reads like an empty one: no record and no error.
    EXPECT_FALSE(must(NeskaPluginLDAO::getByCode("SHOP")));
    EXPECT_TRUE(must(NeskaPluginLDAO::getList(99999)).empty());
    EXPECT_FALSE(must(NeskaPluginSourceLDAO::getByCode("SHOP/main")));
    EXPECT_TRUE(must(NeskaPluginSourceLDAO::getList("SHOP")).empty());
    // The false asks for the table without making it; otherwise this check would create what it
    // looks for.
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("PLUGIN", false)));
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("PLUGIN_SOURCE", false)));

    // Unlike a lookup by code, a lookup by id treats a missing record as an error.
    Result<NeskaPlugin> missing = NeskaPluginLDAO::get(999);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "LookupCode with id 999 not found");
    Result<NeskaPluginSource> missingSource = NeskaPluginSourceLDAO::get(999);
    ASSERT_FALSE(missingSource.ok());
    EXPECT_EQ(missingSource.error(), "LookupCode with id 999 not found");

    // create() makes the table from its definition.
    NeskaPlugin p = must(NeskaPluginLDAO::create());
    auto table = must(LookupTableLDAO::getByNameSync("PLUGIN", false));
    ASSERT_TRUE(table);
    EXPECT_EQ(p.lookupTableId, table->lookupTableId);
    // Creating the record makes the table but stores no code; the id stays at this marker until a
    // save.
    EXPECT_EQ(p.id, kNewRecordId);
}

TEST_F(PluginLDAOTest, SaveGivesThePluginItsIdSoASecondSaveUpdatesTheSameCode) {
    NeskaPlugin p = pluginSaved("SHOP");
    // save() writes the new id into the caller's record. The later save depends on it to update
    // the row instead of adding one.
    ASSERT_GT(p.id, 0);
    EXPECT_TRUE(p.sysModificationDateTime.has_value());
    EXPECT_FALSE(p.isToSynchronize);  // local-only folder
    const int64_t firstId = p.id;

    // Columns that the stored code held beyond the plug-in's are emptied by the next save.
    LookupCode stored = *must(LookupCodeLDAO::getSync(p.id));
    stored.valueAlphas[4] = "stale";
    stored.valueNumerics[2] = 3.0;
    // Stores the row directly, so the extra columns are in place before the plug-in is saved
    // again.
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(stored), "");

    p.description = "Shop, second edition";
    p.version = "2.0";
    ASSERT_EQ(NeskaPluginLDAO::save(p), "");
    EXPECT_EQ(p.id, firstId);
    EXPECT_EQ(must(LookupCodeLDAO("PLUGIN").getCount()), 1);

    NeskaPlugin read = must(NeskaPluginLDAO::get(firstId));
    EXPECT_EQ(read.description, "Shop, second edition");
    EXPECT_EQ(read.version, "2.0");
    EXPECT_EQ(read.type, 2);
    EXPECT_EQ(read.lookupCodeId, p.lookupCodeId);
    LookupCode after = *must(LookupCodeLDAO::getSync(firstId));
    // The save rebuilds the row from the plug-in's fields instead of merging them into the stored
    // one.
    EXPECT_EQ(after.valueAlphas[4], "");
    EXPECT_EQ(after.valueNumerics[2], 0.0);
    EXPECT_TRUE(after.valueBooleans[0]);

    auto byCode = must(NeskaPluginLDAO::getByCode("SHOP"));
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->id, firstId);
    pluginSaved("ADDON");
    const auto list = must(NeskaPluginLDAO::getList(99999));
    ASSERT_EQ(list.size(), 2u);
    // Sorted by code: "ADDON" comes first although it was saved last.
    EXPECT_EQ(list[0].code, "ADDON");
    EXPECT_EQ(list[1].code, "SHOP");
    // At most one record after skipping one: of "ADDON" and "SHOP" that leaves "SHOP".
    EXPECT_EQ(must(NeskaPluginLDAO::getList(1, "", 1)).front().code, "SHOP");
}

TEST_F(PluginLDAOTest, APluginViewOfAnotherTablesCodeIsNeverWrittenBack) {
    LookupCodeLDAO settings("PARAM");
    LookupCode setting = LookupCodeLDAO::create();
    setting.code = "COMPANY_NAME";
    setting.valueAlphas[0] = "COMPANY_NAME";
    setting.valueAlphas[1] = "Acme";
    ASSERT_EQ(settings.save(setting), "");

    // get() reads any code by id; saving or deleting that view would overwrite the setting.
    NeskaPlugin view = must(NeskaPluginLDAO::get(setting.id));
    // Makes the PLUGIN table exist, so that the refusals below come from comparing two real
    // tables.
    ASSERT_TRUE(must(NeskaPluginLDAO::create()).lookupTableId != 0);
    // The view carries the table id of "PARAM", and save() compares it with that of PLUGIN before
    // it writes.
    EXPECT_NE(NeskaPluginLDAO::save(view).find("is not table PLUGIN"), std::string::npos);
    EXPECT_NE(NeskaPluginLDAO::delete_(view).find("is not table PLUGIN"), std::string::npos);
    NeskaPluginSource sourceView = must(NeskaPluginSourceLDAO::get(setting.id));
    EXPECT_NE(NeskaPluginSourceLDAO::delete_(sourceView).find("is not table PLUGIN_SOURCE"), std::string::npos);
    LookupCode kept = *must(LookupCodeLDAO::getSync(setting.id));
    EXPECT_EQ(kept.valueAlphas[1], "Acme");
    EXPECT_FALSE(kept.deleted);
}

TEST_F(PluginLDAOTest, ASourceNeedsAnExistingPluginAndANameAndTouchesItsPlugin) {
    NeskaPlugin shop = pluginSaved("SHOP");
    // An old modification date, so that the touch shows without any clock margin.
    LookupCode old = *must(LookupCodeLDAO::getSync(shop.id));
    old.sysModificationDateTime = DateTime::local(2020, 1, 1);
    // This way of saving keeps the date it is given, which the check after the refusals relies on.
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(old), "");

    struct Refusal {
        const char* plugin;
        const char* name;
        std::string message;
    };
    const Refusal refusals[] = {
        {"", "main", "Plugin code cannot be empty"},
        {"NOPE", "main", "Plugin with code 'NOPE' does not exist"},
        {"SHOP", "", "Plugin source name cannot be empty"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        NeskaPluginSource s = must(NeskaPluginSourceLDAO::create());
        s.code = r.plugin;
        s.name = r.name;
        EXPECT_EQ(NeskaPluginSourceLDAO::save(s), r.message);
        // A refused record must still look new, so that it can be corrected and saved.
        EXPECT_EQ(s.id, kNewRecordId);
    }
    EXPECT_EQ(must(LookupCodeLDAO("PLUGIN_SOURCE").getCount()), 0);
    // A refused source must not touch the plug-in either; the last case names an existing one.
    EXPECT_EQ(must(NeskaPluginLDAO::get(shop.id)).sysModificationDateTime, DateTime::local(2020, 1, 1));

    NeskaPluginSource main = sourceSaved("SHOP", "main");
    ASSERT_GT(main.id, 0);
    // Saving the source has moved the plug-in's date forward.
    EXPECT_GT(*must(NeskaPluginLDAO::get(shop.id)).sysModificationDateTime, DateTime::local(2020, 1, 1));
    auto found = must(NeskaPluginSourceLDAO::getByCode("SHOP/main"));
    ASSERT_TRUE(found);  // what the source screen refuses a second "main" with
    EXPECT_EQ(found->id, main.id);
    EXPECT_EQ(found->memo, "void main() {}");

    // A second save updates the same code.
    main.memo = "void main() { run(); }";
    // The id filled in by the first save makes this an update, so the count stays at 1.
    ASSERT_EQ(NeskaPluginSourceLDAO::save(main), "");
    EXPECT_EQ(must(LookupCodeLDAO("PLUGIN_SOURCE").getCount()), 1);
    EXPECT_EQ(must(NeskaPluginSourceLDAO::get(main.id)).memo, "void main() { run(); }");
}

TEST_F(PluginLDAOTest, SourcesAreListedForTheirOwnPluginOnly) {
    // The codes differ only by a suffix or by case, so matching by prefix or ignoring case would
    // mix their sources.
    for (const char* code : {"SHOP", "SHOP2", "shop"}) pluginSaved(code);
    sourceSaved("SHOP", "util");
    sourceSaved("SHOP", "main");
    sourceSaved("SHOP2", "main");
    sourceSaved("shop", "x");
    NeskaPluginSource gone = sourceSaved("SHOP", "old");
    ASSERT_EQ(NeskaPluginSourceLDAO::delete_(gone), "");
    // The caller's record is marked too, not only the stored one.
    EXPECT_TRUE(gone.deleted);

    // Sorted by name although "util" was saved first, and without the deleted "old".
    EXPECT_EQ(namesOf(must(NeskaPluginSourceLDAO::getList("SHOP"))), (std::vector<std::string>{"SHOP/main", "SHOP/util"}));
    EXPECT_EQ(namesOf(must(NeskaPluginSourceLDAO::getList("shop"))), (std::vector<std::string>{"shop/x"}));
    EXPECT_EQ(namesOf(must(NeskaPluginSourceLDAO::getList("SHOP2"))), (std::vector<std::string>{"SHOP2/main"}));
    // A limit of 1 after skipping 1 gives the second source, so both apply after filtering by
    // plug-in and sorting.
    EXPECT_EQ(namesOf(must(NeskaPluginSourceLDAO::getList("SHOP", 1, "", 1))), (std::vector<std::string>{"SHOP/util"}));
    EXPECT_EQ(namesOf(must(NeskaPluginSourceLDAO::getList("SHOP", 1))), (std::vector<std::string>{"SHOP/main"}));
    // The start of a plug-in code matches nothing.
    EXPECT_TRUE(must(NeskaPluginSourceLDAO::getList("SHO")).empty());
}

TEST_F(PluginLDAOTest, APluginIsDeletedOnlyAfterItsSources) {
    NeskaPlugin shop = pluginSaved("SHOP");
    NeskaPluginSource main = sourceSaved("SHOP", "main");
    pluginSaved("SHOP2");
    sourceSaved("SHOP2", "main");

    // "SHOP/main" blocks the deletion. "SHOP2/main" does not count as a source of "SHOP", as the
    // deletion further down shows.
    EXPECT_EQ(NeskaPluginLDAO::delete_(shop),
              "Cannot delete plugin 'SHOP' because it has source code.\nPlease delete the sources first.");
    EXPECT_FALSE(shop.deleted);
    EXPECT_TRUE(must(NeskaPluginLDAO::getByCode("SHOP")));

    ASSERT_EQ(NeskaPluginSourceLDAO::delete_(main), "");
    ASSERT_EQ(NeskaPluginLDAO::delete_(shop), "");
    EXPECT_TRUE(shop.deleted);
    // Deleting only marks the row: it can still be read by id, but no longer by code or in the
    // list.
    EXPECT_TRUE(must(NeskaPluginLDAO::get(shop.id)).deleted);
    EXPECT_FALSE(must(NeskaPluginLDAO::getByCode("SHOP")));
    ASSERT_EQ(must(NeskaPluginLDAO::getList()).size(), 1u);

    // Deleting a deleted plug-in undeletes it.
    ASSERT_EQ(NeskaPluginLDAO::delete_(shop), "");
    EXPECT_FALSE(must(NeskaPluginLDAO::get(shop.id)).deleted);

    // Nothing is stored for a plug-in that was never saved or whose code is gone.
    const int64_t codes = must(LookupCodeLDAO::countAll());
    NeskaPlugin unsaved = must(NeskaPluginLDAO::create());
    unsaved.code = "NEW";
    EXPECT_EQ(NeskaPluginLDAO::delete_(unsaved), "NeskaPluginLDAO.delete('NEW'): the plug-in was never saved");
    // An id that no code has, to tell a vanished code from one that was never saved.
    unsaved.id = 424242;
    EXPECT_EQ(NeskaPluginLDAO::delete_(unsaved), "LookupCode with id 424242 not found");
    NeskaPluginSource unsavedSource(true, "SHOP", "", "lost");
    EXPECT_EQ(NeskaPluginSourceLDAO::delete_(unsavedSource),
              "NeskaPluginSourceLDAO.delete('SHOP/lost'): the source was never saved");
    // Counts the codes of all tables, so a stray row would show wherever it was put.
    EXPECT_EQ(must(LookupCodeLDAO::countAll()), codes);
}

TEST_F(PluginLDAOTest, TheStoresRefusalIsTheAnswerOfEverySaveAndDelete) {
    NeskaPlugin shop = pluginSaved("SHOP");
    NeskaPluginSource main = sourceSaved("SHOP", "main");
    // Only inserts are refused. Updates still work, so the touch of the plug-in succeeds before
    // its new source fails, and has to be taken back.
    StoreFaults::failPuts("LookupCode", "the disk is full", StoreFaults::Put::insert);
    NeskaPlugin addon = must(NeskaPluginLDAO::create());
    addon.code = "ADDON";
    EXPECT_NE(NeskaPluginLDAO::save(addon).find("the disk is full"), std::string::npos);
    EXPECT_EQ(addon.id, kNewRecordId);
    NeskaPluginSource util = must(NeskaPluginSourceLDAO::create());
    util.code = "SHOP";
    util.name = "util";
    LookupCode untouched = *must(LookupCodeLDAO::getSync(shop.id));
    // Empties the date, so that a touch left behind would show as a changed value.
    untouched.sysModificationDateTime = std::nullopt;
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(untouched), "");
    // Read back from the store, so that the later comparison is with what is really kept there.
    const std::optional<DateTime> touched = must(NeskaPluginLDAO::get(shop.id)).sysModificationDateTime;
    EXPECT_NE(NeskaPluginSourceLDAO::save(util).find("the disk is full"), std::string::npos);
    EXPECT_EQ(util.id, kNewRecordId);
    EXPECT_FALSE(must(NeskaPluginSourceLDAO::getByCode("SHOP/util")));
    // The plug-in's touch went back with the refused source.
    EXPECT_EQ(must(NeskaPluginLDAO::get(shop.id)).sysModificationDateTime, touched);

    // Updates are now refused as well, which covers deleting, saving a known plug-in and touching
    // one.
    StoreFaults::failPuts("LookupCode", "the disk is full", StoreFaults::Put::any);
    EXPECT_NE(NeskaPluginSourceLDAO::delete_(main).find("the disk is full"), std::string::npos);
    // The caller's record is marked as deleted only once the store has accepted it.
    EXPECT_FALSE(main.deleted);
    shop.description = "changed";
    EXPECT_NE(NeskaPluginLDAO::save(shop).find("the disk is full"), std::string::npos);
    // Read again from the store, because the record in memory does hold the new text.
    EXPECT_NE(must(NeskaPluginLDAO::get(shop.id)).description, "changed");
    // The plug-in cannot be touched: the source is not saved either.
    main.memo = "changed";
    EXPECT_NE(NeskaPluginSourceLDAO::save(main).find("the disk is full"), std::string::npos);
    // The memo is still the one given by sourceSaved().
    EXPECT_EQ(must(NeskaPluginSourceLDAO::get(main.id)).memo, "void main() {}");
}

TEST_F(PluginLDAOTest, InACloudFolderTheTouchKeepsAPendingExportMark) {
    // The tables exist already: a cloud folder would otherwise ask the server first.
    ASSERT_TRUE(LookupTableLDAO::getByName("PLUGIN").ok());
    ASSERT_TRUE(LookupTableLDAO::getByName("PLUGIN_SOURCE").ok());
    // From here on saved records are marked for export.
    setFolderKind("logistics");

    // Requests are compared with this starting count, so earlier ones do not matter.
    const int64_t requests = SyncServiceExport::requestCount();
    NeskaPlugin shop = pluginSaved("SHOP");
    EXPECT_TRUE(shop.isToSynchronize);
    // One save asks for one export.
    EXPECT_EQ(SyncServiceExport::requestCount(), requests + 1);

    NeskaPluginSource main = sourceSaved("SHOP", "main");
    EXPECT_TRUE(main.isToSynchronize);
    // The plug-in was not exported yet: its touch must not drop the mark.
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(shop.id))->isToSynchronize);

    // Once exported, the touch alone does not mark it again.
    LookupCode exported = *must(LookupCodeLDAO::getSync(shop.id));
    // Clears the mark by hand to stand for a finished export.
    exported.isToSynchronize = false;
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(exported), "");
    main.memo = "changed";
    ASSERT_EQ(NeskaPluginSourceLDAO::save(main), "");
    // The touch leaves the mark as it finds it: set before the export, clear after it.
    EXPECT_FALSE(must(LookupCodeLDAO::getSync(shop.id))->isToSynchronize);
    // The source itself has changed, so it is marked.
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(main.id))->isToSynchronize);
}

}  // namespace
}  // namespace neska
