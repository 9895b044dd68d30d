#pragma once

namespace neska {

// Opens the screen a session starts on (the point of sale's list or the dashboard) as the only
// page, so that it shows the side menu; nothing while the window has no navigator.
void navigateToFirstForm();

}  // namespace neska
