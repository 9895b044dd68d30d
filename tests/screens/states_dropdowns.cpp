#include "screen_state.h"

namespace neska {

std::vector<ScreenState> dropdownStates() { return {}; }

}  // namespace neska
