/*
 * Checks how LayoutPreviewPdf::sampleDoc chooses as the store fills: a new record without a
 * journal at first, then one on the saved journal, then the later of two saved documents.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_preview.h"
#include "settings_fixture.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "support/must.h"

namespace neska {
namespace ui_gen_settings_layout_preview_test {

using test::must;

class LayoutPreviewTest : public test::SettingsPageTest {};

TEST_F(LayoutPreviewTest, ThePreviewPrintsTheLatestDocumentElseAnEmptyOne) {
    Doc empty = must(LayoutPreviewPdf::sampleDoc());
    EXPECT_TRUE(isNewRecordId(empty.id));
    EXPECT_EQ(empty.journalId, "");
    Journal j;
    j.journalId = "VF";
    j.type = "CI";
    j.sysUId = "uid-layout-forms-VF";
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    // No document exists yet, so the VF here can only come from the journal saved just above.
    EXPECT_EQ(must(LayoutPreviewPdf::sampleDoc()).journalId, "VF");
    std::int64_t last = 0;
    for (std::int64_t number : {7, 8}) {
        Doc d;
        d.journalId = "VF";
        d.number = number;
        d.sysUId = "uid-layout-forms-doc-" + std::to_string(number);
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        // Each pass overwrites last after its save, so it ends as the id of document 8, the one
        // the sample must return.
        last = d.id;
    }
    const Doc latest = must(LayoutPreviewPdf::sampleDoc());
    EXPECT_EQ(latest.id, last);
    EXPECT_EQ(latest.number, 8);
}

}  // namespace ui_gen_settings_layout_preview_test
}  // namespace neska
