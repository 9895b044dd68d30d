#include "screen_state.h"

namespace neska {

std::vector<ScreenState> listControlStates() { return {}; }

}  // namespace neska
