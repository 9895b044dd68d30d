#include "screen_state.h"

namespace neska {

std::vector<ScreenState> dateControlStates() { return {}; }

}  // namespace neska
