#include "screen_state.h"

namespace neska {

std::vector<ScreenState> shellLookStates() { return {}; }

}  // namespace neska
