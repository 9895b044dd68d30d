#include "screen_state.h"

namespace neska {

std::vector<ScreenState> textFieldStates() { return {}; }

}  // namespace neska
