#pragma once

#include <memory>

namespace neska {

class GenListForm;

// The screens of the start, before any folder is open: the initialise screen ("Initialize") and
// the login screen ("Login"). Made here, defined with the screens (screens/ui_gen/start/), so that the
// registry reaches them without including their folder.
std::shared_ptr<GenListForm> makeInitializeScreen();
std::shared_ptr<GenListForm> makeLoginScreen();

}  // namespace neska
