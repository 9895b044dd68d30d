#pragma once

namespace neska {

// Registers the screens with the screen registry.
class RegisterGenListForm {
public:
    // The screens that exist before any folder is opened.
    static void common();
    // Every folder-specific screen; called at each login.
    static void folder();
};

}  // namespace neska
