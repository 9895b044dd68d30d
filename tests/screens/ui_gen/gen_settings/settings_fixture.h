#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "logic/services/sync_service_export.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "model/om_api/lookup_code.h"
#include "support/answer_of.h"
#include "base/services/session_service.h"
#include "support/folder_test.h"
#include "support/rest_server.h"

namespace neska::test {

// A settings page opened and saved as the form page does it, on the folder of the test.
struct SettingsPageDriver {
    static GenControls open(GenListForm& page, const std::string& argument = "") {
        GenRequest r;
        r.parentTableName = argument;
        return answerOf(page.genFormGetControls(r));
    }
    static std::string title(GenListForm& page, const std::string& argument = "") {
        GenRequest r;
        r.parentTableName = argument;
        return answerOf(page.genFormGetTitle(r));
    }
    static std::int64_t save(GenListForm& page, const GenControls& controls) {
        GenRequest r;
        r.controls = controls;
        r.fromSaveButton = true;
        return answerOf(page.genFormSave(r));
    }
    // The validator of the control, as the page runs it after a change.
    static std::string change(const GenControls& controls, const std::string& fieldName) {
        const GenControlPtr control = Field::getControl(controls, fieldName);
        if (!control) return "no control " + fieldName;
        if (!control->validate) return "no validator on " + fieldName;
        return answerOf(control->validate(controls, PageRef()));
    }
    // From now on the store refuses to write the setting of that key.
    static void refuse(const std::string& key) {
        StoreFaults::failPuts("LookupCode", "refused here", StoreFaults::Put::any,
                              [key](const BaseConvert& r) { return static_cast<const LookupCode&>(r).code == key; });
    }
};

// A local-only folder whose settings table exists, as in a folder already imported.
class SettingsPageTest : public FolderTest, public SettingsPageDriver {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
    }
};

// A cloud folder kept in step with the logistics back office, its server on this machine. Its
// settings table was imported before (made while the folder was still local), so that reading a
// setting asks no server.
class SettingsCloudTest : public FolderTest, public SettingsPageDriver {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
        server.start();
        SessionService::setBaseUrl(server.baseUrl());
        setFolderKind("logistics");
        // The export run the save starts asks for nothing of its own: the tests count the starts.
        noAutomaticExport();
    }
    void TearDown() override {
        SyncServiceExport::cancelRunning();
        server.stop();
        FolderTest::TearDown();
    }

    RestServer server;
};

}  // namespace neska::test
