#include "screens/ui_gen/tools/ui_gen_db_backup_restore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_db_backup_restore_test {

using test::answerOf;
using test::must;

class BackupRestoreTest : public test::FolderTest {
protected:
    void TearDown() override {
        SyncAndStoreService::close();
        FolderTest::TearDown();
    }
    GenControls open() {
        GenRequest r;
        r.context = page.ref();
        return answerOf(screen.genFormGetControls(r));
    }
    static void addItems(int n, bool unsent) {
        for (int i = 0; i < n; ++i) {
            Item item = must(ItemLDAO::create());
            item.itemId = std::string(unsent ? "U" : "S") + std::to_string(i);
            item.isToSynchronize = unsent;
            ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
        }
    }
    static void addDocs(int n, bool unsent) {
        static int made = 0;
        for (int i = 0; i < n; ++i) {
            Doc doc;
            ++made;
            doc.sysUId = "uid-doc-" + std::to_string(made);
            doc.docId = "D" + std::to_string(made);
            doc.journalId = "VF";
            doc.number = made;
            doc.isToSynchronize = unsent;
            ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        }
    }
    // The button's callback, run as the form page runs it.
    std::string press(const GenControls& controls, const std::string& name) {
        GenControlPtr button = Field::getControl(controls, name);
        if (!button || !button->validate) return "<no button " + name + ">";
        return answerOf(button->validate(controls, page.ref()));
    }
    UiGenDbBackupRestore screen;
    test::RecordingPageHost page;
};

// The usual folder runs on SQLite: the form says no object database is open, and each button
// answers "Error " and that text without a question and without touching a setting.
TEST_F(BackupRestoreTest, WithoutAnObjectDatabaseEveryButtonAnswersTheNotOpenTextAndWritesNoSetting) {
    ASSERT_FALSE(SyncAndStoreService::isOpen());
    GenControls controls = open();
    ASSERT_TRUE(Field::getControl(controls, "notOpen"));
    EXPECT_EQ(Field::getControl(controls, "notOpen")->label, SyncAndStoreService::notOpenedText());
    EXPECT_EQ(Field::stringGet(controls, "database_size"), "0 bytes");
    EXPECT_EQ(page.backgroundJobs, 1);
    const DynValue exportBefore = settingOf("synchronize_export_automatic", DynValue("unset"));
    const DynValue importBefore = settingOf("synchronize_import_automatic", DynValue("unset"));
    Field::setControlValue(controls, GenValue(std::string("key0")), "dropdownfilename");
    const std::string notOpen = "Error " + SyncAndStoreService::notOpenedText();
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::backup(page.ref())), notOpen);
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::reset(3, page.ref())), notOpen);
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 3, page.ref())), notOpen);
    EXPECT_TRUE(page.popups.empty());
    EXPECT_TRUE(page.closes.empty());
    EXPECT_EQ(settingOf("synchronize_export_automatic", DynValue("unset")), exportBefore);
    EXPECT_EQ(settingOf("synchronize_import_automatic", DynValue("unset")), importBefore);
}

TEST_F(BackupRestoreTest, UnsentCountsAreRedAndNoneIsGreen) {
    addDocs(3, true);
    addDocs(1, false);
    addItems(2, true);
    addItems(1, false);
    GenControls controls = open();
    EXPECT_EQ(Field::stringGet(controls, "docs_count"), "4");
    EXPECT_EQ(Field::stringGet(controls, "docs_unsync"), "3");
    EXPECT_EQ(Field::getControl(controls, "docs_unsync")->backColor, ArgbColor{0xFFFFC8C8});
    EXPECT_EQ(Field::stringGet(controls, "items_count"), "3");
    EXPECT_EQ(Field::stringGet(controls, "items_unsync"), "2");
    EXPECT_EQ(Field::getControl(controls, "items_unsync")->backColor, ArgbColor{0xFFFFC8C8});
    EXPECT_EQ(Field::stringGet(controls, "thirds_unsync"), "0");
    EXPECT_EQ(Field::getControl(controls, "thirds_unsync")->backColor, ArgbColor{0xFFC8FFC8});
    EXPECT_EQ(Field::stringGet(controls, "rows_unsync"), "0");
    EXPECT_EQ(Field::getControl(controls, "rows_unsync")->backColor, ArgbColor{0xFFC8FFC8});
}

// The size of the folder's object-database file as the form reads it (sparse files of each size).
TEST_F(BackupRestoreTest, TheDatabaseFileSizeIsShownInBytesKilobytesMegabytesOrGigabytes) {
    const std::filesystem::path file = UiGenDbBackupRestore::dbFilePath("acme");
    struct Case {
        std::uintmax_t bytes;
        std::string shown;
    };
    for (const Case& c : {Case{1000, "1000 bytes"}, Case{1001, "1.00 KB"}, Case{1'500'000, "1.50 MB"},
                          Case{2'000'000'001, "2.00 GB"}}) {
        std::ofstream(file, std::ios::binary).close();
        std::filesystem::resize_file(file, c.bytes);
        EXPECT_EQ(Field::stringGet(open(), "database_size"), c.shown) << c.bytes;
    }
    std::filesystem::remove(file);
    EXPECT_EQ(Field::stringGet(open(), "database_size"), "0 bytes");
}

TEST(BackupRestoreQuestion, NamesTheUnsentElementsOrAsksTheShortQuestion) {
    EXPECT_EQ(UiGenDbBackupRestore::resetQuestion(0), TS::l("380^Do you really want to delete all local data ?"));
    const std::string five = UiGenDbBackupRestore::resetQuestion(5);
    EXPECT_NE(five.find("there are 5 unsynchronized elements"), std::string::npos) << five;
}

// With the folder's object database open: a reset question closed without a choice, or
// cancelled, changes nothing and leaves the form; OK empties the database and opens the login.
TEST_F(BackupRestoreTest, AResetAsksFirstAndOnlyOkEmptiesTheObjectDatabase) {
    SyncAndStoreService::open("acme");
    ASSERT_TRUE(SyncAndStoreService::isOpen());
    addDocs(3, true);
    addItems(2, true);
    GenControls controls = open();
    EXPECT_FALSE(Field::getControl(controls, "notOpen"));

    // The form's Reset asks with the unsent total it counted: 3 documents and 2 items.
    page.answerPopup("");
    EXPECT_EQ(press(controls, "reset"), "");
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].title, TS::l("382^Reset the database"));
    EXPECT_EQ(page.popups[0].message, UiGenDbBackupRestore::resetQuestion(5));
    EXPECT_NE(page.popups[0].message.find("there are 5 unsynchronized elements"), std::string::npos);
    page.popups.clear();

    struct Case {
        std::string button;
        std::string answer;
    };
    for (const Case& c : {Case{"", ""}, Case{"4^Cancel", TS::l("384^Reset cancelled")}}) {
        page.answerPopup(c.button.empty() ? "" : TS::l(c.button));
        EXPECT_EQ(answerOf(UiGenDbBackupRestore::reset(5, page.ref())), c.answer) << c.button;
        EXPECT_TRUE(page.closes.empty()) << c.button;
        EXPECT_TRUE(page.toasts.empty()) << c.button;
    }
    ASSERT_EQ(page.popups.size(), 2u);
    EXPECT_EQ(page.popups[0].message, UiGenDbBackupRestore::resetQuestion(5));

    // The reset itself runs on a worker, over its own handle of the same database.
    const int jobsBefore = page.backgroundJobs;
    page.answerPopup(TS::l("377^OK"));
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::reset(0, page.ref())), "");
    EXPECT_EQ(page.backgroundJobs, jobsBefore + 1);
    EXPECT_EQ(SyncAndStoreService::get().count("Item"), 0);
    EXPECT_EQ(page.toasts, std::vector<std::string>{TS::l("383^Reset done")});
    // No window navigator in this test: the form closes instead.
    EXPECT_EQ(page.closes.size(), 1u);

    // A restore with nothing chosen names the choice.
    Field::setControlValue(controls, GenValue(std::string()), "dropdownfilename");
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 0, page.ref())),
              TS::l("373^Please select a backup file to restore"));
}

// With the folder's object database open: Backup writes a file that the next building of the
// form lists; restoring it asks first (Cancel changes nothing) and OK brings its records back.
TEST_F(BackupRestoreTest, ABackupIsListedNextTimeAndRestoringItBringsItsRecordsBack) {
    SyncAndStoreService::open("acme");
    Item kept;
    kept.itemId = "KEPT";
    SyncAndStoreService::get().put(kept);
    GenControls controls = open();
    const int jobsBefore = page.backgroundJobs;
    EXPECT_EQ(press(controls, "backup"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(page.backgroundJobs, jobsBefore + 1);  // the copy is made on a worker
    EXPECT_EQ(page.toasts, std::vector<std::string>{TS::l("385^Backup done")});
    Item later;
    later.itemId = "LATER";
    SyncAndStoreService::get().put(later);

    controls = open();
    const GenControlPtr files = Field::getControl(controls, "dropdownfilename");
    ASSERT_TRUE(files && files->dropdownItems);
    ASSERT_EQ(files->dropdownItems->size(), 1u);
    EXPECT_NE(files->dropdownItems->at("key0").find(".bak"), std::string::npos);
    Field::setControlValue(controls, GenValue(std::string("key0")), "dropdownfilename");

    // Closed without a choice, then cancelled: nothing restored, the form stays.
    page.answerPopup("");
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 0, page.ref())), "");
    page.answerPopup(TS::l("4^Cancel"));
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 0, page.ref())), TS::l("379^Restore cancelled"));
    EXPECT_TRUE(page.closes.empty());
    ASSERT_EQ(page.popups.size(), 2u);
    EXPECT_EQ(page.popups[0].title, TS::l("376^Restore the database"));
    EXPECT_EQ(page.popups[0].message, UiGenDbBackupRestore::restoreQuestion(0));
    EXPECT_EQ(SyncAndStoreService::get().count("Item"), 2);
    page.popups.clear();

    page.answerPopup(TS::l("377^OK"));
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 4, page.ref())), "");
    EXPECT_EQ(page.popups.back().message, UiGenDbBackupRestore::restoreQuestion(4));
    EXPECT_NE(page.popups.back().message.find("there are 4 unsynchronized elements"), std::string::npos);
    EXPECT_EQ(page.toasts.back(), TS::l("378^Restore done"));
    EXPECT_EQ(page.closes.size(), 1u);
    ASSERT_TRUE(SyncAndStoreService::isOpen());
    const std::vector<Item> items = SyncAndStoreService::get().find<Item>({});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemId, "KEPT");
}

}  // namespace ui_gen_db_backup_restore_test
}  // namespace neska
