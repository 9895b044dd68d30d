#pragma once

namespace neska {

// Installs the renderers in the renderer registry.
void registerDropdownControls();

}  // namespace neska
