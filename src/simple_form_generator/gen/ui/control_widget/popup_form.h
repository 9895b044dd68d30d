#pragma once

namespace neska {

// Installs the renderers in the renderer registry.
void registerPopupFormControl();

}  // namespace neska
