#pragma once

namespace neska {

// Installs the renderer in the renderer registry.
void registerTextControls();

}  // namespace neska
