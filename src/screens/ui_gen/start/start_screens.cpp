/*
 * Makes the two start-up screens behind GenListForm pointers, so that callers need not include
 * their concrete classes.
 */
#include "screens/ui_gen/start_screens.h"

#include "screens/ui_gen/start/ui_gen_initialize.h"
#include "screens/ui_gen/start/ui_gen_login.h"

namespace neska {

std::shared_ptr<GenListForm> makeInitializeScreen() { return std::make_shared<UiGenInitialize>(); }
std::shared_ptr<GenListForm> makeLoginScreen() { return std::make_shared<UiGenLogin>(); }

}  // namespace neska
