#include "screen_state.h"

namespace neska {

std::vector<ScreenState> smallControlStates() { return {}; }

}  // namespace neska
