#include "screen_state.h"

namespace neska {

std::vector<ScreenState> shellBarStates() { return {}; }

}  // namespace neska
