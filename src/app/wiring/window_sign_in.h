#pragma once

#include <chrono>
#include <functional>

#include "logic/email/google_sign_in.h"

namespace neska {

// The window's side of a browser sign-in: the browser is opened and the window brought to the
// front on the window thread, while the sign-in's background job waits for the answer.
class WindowSignIn {
public:
    // Installs the hooks below for the sign-in; called by the program once its window exists.
    static void install();
    static SignInWindowHooks hooks();

    // Runs work on the window thread and answers what it answered; false when the window thread
    // did not run it within the limit (it may be closing). On the window thread it runs at once.
    static bool onWindowThread(std::function<bool()> work,
                               std::chrono::milliseconds limit = std::chrono::seconds(10));
};

}  // namespace neska
