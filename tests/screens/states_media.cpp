#include "screen_state.h"

namespace neska {

std::vector<ScreenState> mediaStates() { return {}; }

}  // namespace neska
