#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/services/cloud_db_access.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/cloud_db_access_ldao.h"

namespace neska::test {

// What the program sets up before its window opens, as the window tests need it: preferences, no
// secure store, the device's folder list, the version, every screen and the menus (other tests of
// a program replace or remove them). A failure is a fatal failure of the calling test.
inline void prepareProgramStart() {
    ASSERT_EQ(SharedPref::init(), "");
    SecureStorage::setStore(nullptr);
    CloudDbAccessLDAO::init();
    SessionService::setVersion("1.0.0", "43");
    GenListForm::clearRegisteredAll();
    RegisterGenListForm::common();
    registerMenus();
}

// A local-only folder of that name on this device, as the first start lists it.
inline CloudDbAccess localFolder(const std::string& dbName) {
    CloudDbAccess a;
    a.dbType = "local-only";
    a.dbName = dbName;
    a.dbToken = "local";
    a.prefixId = "DM";
    return a;
}

}  // namespace neska::test
