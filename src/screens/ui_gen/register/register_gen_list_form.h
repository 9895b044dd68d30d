#pragma once

namespace neska {

// Registers the screens with the screen registry; window thread only.
class RegisterGenListForm {
public:
    // The screens that exist before any folder is opened, kept across logins.
    static void common();
    // Every folder-specific screen, each made anew; called at each login.
    static void folder();
    // Once a login was accepted, before any folder page opens: the previous folder's screens go
    // and this folder's are made.
    static void afterLogin();
};

}  // namespace neska
