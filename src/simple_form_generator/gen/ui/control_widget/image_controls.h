#pragma once

namespace neska {

// Installs the renderers in the renderer registry.
void registerImageControls();

}  // namespace neska
