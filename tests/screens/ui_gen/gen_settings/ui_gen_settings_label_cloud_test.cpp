#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "logic/services/sync_service_export.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "settings_fixture.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/must.h"

namespace neska {
namespace ui_gen_settings_label_cloud_test {

using Page = UiGenSettingsLabel;
using test::must;

// A cloud folder whose label tables were imported before (made while it was still local, so that
// the page asks no server for them).
class SettingsLabelCloudTest : public test::SettingsCloudTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        for (const char* table : {"PARAM", Page::kLayoutTable, Page::kSettingsTable})
            ASSERT_TRUE(LookupTableLDAO::getByName(table).ok()) << table;
        server.start();
        SessionService::setBaseUrl(server.baseUrl());
        setFolderKind("logistics");
        noAutomaticExport();
    }
    static LookupCode layout() { return must(LookupCodeLDAO(Page::kLayoutTable).getList()).at(0); }
};

// The Save marks both codes for the server and asks for an export once they are committed; a
// refused Save changes nothing and asks for none.
TEST_F(SettingsLabelCloudTest, ASavedLayoutAsksForAnExportARefusedOneDoesNot) {
    struct Case {
        const char* name;
        const char* labelHeight;
        bool saved;
    };
    const std::vector<Case> cases = {{"a label height of 0", "0", false}, {"a label height of 95", "95", true}};
    auto page = std::make_shared<Page>();
    open(*page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenControls controls = open(*page);
        ASSERT_NE(Field::lookupGet(controls, "lookupLayout"), 0);
        Field::stringSet(controls, std::string("Shelf label, ") + c.name, "layoutName");
        Field::stringSet(controls, c.labelHeight, "pdf.labelHeight");
        const std::int64_t asked = SyncServiceExport::requestCount();
        const std::string answer = page->saveAll(controls);
        EXPECT_EQ(answer == Page::kUpdateControls, c.saved) << answer;
        EXPECT_EQ(layout().valueAlphas.at(1) == std::string("Shelf label, ") + c.name, c.saved);
        EXPECT_EQ(SyncServiceExport::requestCount() > asked, c.saved);
        if (c.saved) {
            EXPECT_EQ(SyncServiceExport::lastStartApiName(), "incodes");
            EXPECT_TRUE(layout().isToSynchronize);
        }
    }
}

}  // namespace ui_gen_settings_label_cloud_test
}  // namespace neska
