#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/holding_page_host.h"
#include "support/recording_page_host.h"
#include "support/rest_account.h"
#include "support/rest_server.h"

namespace neska::test {

// The company pages opened, changed and saved as their form page does it, on a recording page.
struct CompanyPageDriver {
    static GenControls open(GenListForm& page, RecordingPageHost& host) {
        GenRequest r;
        r.context = host.ref();
        return answerOf(page.genFormGetControls(r));
    }
    static std::int64_t save(GenListForm& page, const GenControls& controls, RecordingPageHost& host) {
        GenRequest r;
        r.controls = controls;
        r.context = host.ref();
        r.fromSaveButton = true;
        return answerOf(page.genFormSave(r));
    }
    // The validator of a control (a button's handler, a drop-down's change) as the page runs it.
    static std::string press(const GenControls& controls, const std::string& fieldName, RecordingPageHost& host) {
        const GenControlPtr control = Field::getControl(controls, fieldName);
        if (!control) return "no control " + fieldName;
        if (!control->validate) return "no validator on " + fieldName;
        return answerOf(control->validate(controls, host.ref()));
    }
    static std::string text(const std::string& key) {
        const DynValue v = Settings::get(key);
        return v.isString() ? v.asString() : std::string();
    }
    static void set(const std::string& key, const std::string& value) {
        ASSERT_EQ(Settings::save(key, DynValue(value)), "") << key;
        CacheService::clearSettings();
    }
    static GenControlPtr settingControl(const GenControls& controls, const std::string& key) {
        return Field::getControl(controls, FieldSetting::fieldNameString(key));
    }
    static void bookingCompany(const std::string& code, const std::string& name) {
        ASSERT_TRUE(LookupTableLDAO::getByName("ACCOUNTSOC").ok());
        LookupCodeLDAO codes("ACCOUNTSOC");
        ASSERT_EQ(codes.createIfNotExist(code, name), "");
    }
};

// A local-only folder whose settings table exists.
class CompanyPageTest : public FolderTest, public CompanyPageDriver {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
    }
};

// A cloud folder of its own server on this machine, with the account routes; its settings table
// was made while the folder was local, so that reading a setting asks no server.
class CompanyCloudTest : public FolderTest, public CompanyPageDriver {
protected:
    static constexpr const char* kToken = "tok-company-4411";

    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
        ASSERT_TRUE(LookupTableLDAO::getByName("ACCOUNTSOC").ok());
        rest.setExpectedAccess(kToken, "acme");
        account.install(rest);
        rest.start();
        SessionService::setBaseUrl(rest.baseUrl());
        CloudDbAccess access;
        access.dbType = "sql-server";
        access.dbName = "acme";
        access.prefixId = "AC";
        access.dbToken = kToken;
        SessionService::setCloudDbAccess(access);
        noAutomaticExport();
    }
    void TearDown() override {
        SyncServiceExport::cancelRunning();
        rest.stop();
        FolderTest::TearDown();
    }
    int companyReads() const {
        int n = 0;
        for (const auto& r : rest.recorded()) n += r.path == "myadmincompany" ? 1 : 0;
        return n;
    }

    RestServer rest;
    RestAccount account;
};

}  // namespace neska::test
