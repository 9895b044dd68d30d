#pragma once

#include <gtest/gtest.h>

#include "dao_client/cloud_db_access_ldao.h"
#include "services/base/secure_storage.h"
#include "services/base/session_service.h"
#include "services/base/shared_pref.h"
#include "simple_form_generator/gen_list_form.h"
#include "ui_gen/menu/register_menus.h"
#include "ui_gen/register/register_gen_list_form.h"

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

}  // namespace neska::test
