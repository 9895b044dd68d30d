#include "screen_state.h"

namespace neska {

std::vector<ScreenState> popupImageStates() { return {}; }

}  // namespace neska
