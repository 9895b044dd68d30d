#include "screen_state.h"

namespace neska {

std::vector<ScreenState> formPageStates() { return {}; }

}  // namespace neska
