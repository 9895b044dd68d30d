#pragma once

namespace neska {

// Installs the renderers of the control kinds that this folder draws (the `list` control) in the
// renderer registry, and the platform pickers the screens ask for; the window calls it once at
// start, tests before they lay out a form.
void installControlRenderers();

}  // namespace neska
