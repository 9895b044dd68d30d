#include "screen_state.h"

namespace neska {

std::vector<ScreenState> listPageStates() { return {}; }

}  // namespace neska
