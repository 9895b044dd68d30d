/*
 * Turns the log level and the running flag into an icon and a list name, with level 4 as the
 * border in both.
 */
#include "screens/simple_form_generator/sync_indicator_state.h"

namespace neska {

ArgbColor warningColor(std::int64_t level) {
    switch (level) {
        case 4: return 0xFFFF9800;
        case 5: return 0xFFF44336;
        case 6: return 0xFF9C27B0;
        default: return 0xFFFFFFFF;
    }
}

SyncIndicatorLook SyncIndicatorState::look(bool hideSyncIcon, bool hideWarningIcon) const {
    if (warningLevel < 0) return {};
    if (warningLevel < 4) {
        if (hideSyncIcon) return {};
        return {SyncIndicatorIcon::sync, 0xFFFFFFFF, isSyncing};
    }
    // Hiding the warning leaves nothing drawn; it does not fall back to the sync icon.
    if (hideWarningIcon) return {};
    return {SyncIndicatorIcon::warning, warningColor(warningLevel), false};
}

std::string SyncIndicatorState::targetTable() const { return warningLevel < 4 ? "Synchronization" : "AdminLog"; }

}  // namespace neska
