#include "screens/ui_gen/tools/ui_gen_db_backup_restore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/services/translation_service.h"
#include "model/om_api/item.h"
#include "screens/ui_gen/field/field.h"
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
    UiGenDbBackupRestore screen;
    test::RecordingPageHost page;
};

// The usual folder runs on SQLite: the form says no object database is open, and each button
// answers that text without a question and without touching a setting.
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
    const std::string notOpen = SyncAndStoreService::notOpenedText();
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::backup(page.ref())), notOpen);
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::reset(3, page.ref())), notOpen);
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 3, page.ref())), notOpen);
    EXPECT_TRUE(page.popups.empty());
    EXPECT_TRUE(page.closes.empty());
    EXPECT_EQ(settingOf("synchronize_export_automatic", DynValue("unset")), exportBefore);
    EXPECT_EQ(settingOf("synchronize_import_automatic", DynValue("unset")), importBefore);
}

TEST_F(BackupRestoreTest, UnsentCountsAreRedAndNoneIsGreen) {
    addItems(2, true);
    addItems(1, false);
    GenControls controls = open();
    EXPECT_EQ(Field::stringGet(controls, "items_count"), "3");
    EXPECT_EQ(Field::stringGet(controls, "items_unsync"), "2");
    EXPECT_EQ(Field::getControl(controls, "items_unsync")->backColor, ArgbColor{0xFFFFC8C8});
    EXPECT_EQ(Field::stringGet(controls, "thirds_unsync"), "0");
    EXPECT_EQ(Field::getControl(controls, "thirds_unsync")->backColor, ArgbColor{0xFFC8FFC8});
    EXPECT_EQ(Field::stringGet(controls, "rows_unsync"), "0");
    EXPECT_EQ(Field::getControl(controls, "rows_unsync")->backColor, ArgbColor{0xFFC8FFC8});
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
    GenControls controls = open();
    EXPECT_FALSE(Field::getControl(controls, "notOpen"));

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

    page.answerPopup(TS::l("377^OK"));
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::reset(0, page.ref())), "");
    EXPECT_EQ(page.toasts, std::vector<std::string>{TS::l("383^Reset done")});
    // No window navigator in this test: the form closes instead.
    EXPECT_EQ(page.closes.size(), 1u);

    // A restore with nothing chosen names the choice.
    Field::setControlValue(controls, GenValue(std::string()), "dropdownfilename");
    EXPECT_EQ(answerOf(UiGenDbBackupRestore::restore(controls, 0, page.ref())),
              TS::l("373^Please select a backup file to restore"));
}

}  // namespace ui_gen_db_backup_restore_test
}  // namespace neska
