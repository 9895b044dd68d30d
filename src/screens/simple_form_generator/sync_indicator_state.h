#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// What the synchronisation indicator draws.
enum class SyncIndicatorIcon { none, sync, warning };

struct SyncIndicatorLook {
    SyncIndicatorIcon icon = SyncIndicatorIcon::none;
    ArgbColor color = 0xFFFFFFFF;
    // The sync icon turns while a run goes on.
    bool turning = false;

    bool operator==(const SyncIndicatorLook&) const = default;
};

// The indicator's state: whether a run goes on and the highest unseen level of the administrator
// log (1 verbose ... 6 exception; 0 nothing unseen; -1 nothing heard yet).
struct SyncIndicatorState {
    bool isSyncing = false;
    std::int64_t warningLevel = -1;

    void updateWarningLevel(std::int64_t level) { warningLevel = level; }
    // While a warning shows, a run counts as not running: the warning icon never turns.
    void updateSyncStatus(bool running) { isSyncing = warningLevel >= 4 ? false : running; }

    SyncIndicatorLook look(bool hideSyncIcon, bool hideWarningIcon) const;
    // The list that pressing the icon opens: "Synchronization" below level 4, else "AdminLog".
    std::string targetTable() const;
};

// 4 orange, 5 red, 6 purple, anything else white.
ArgbColor warningColor(std::int64_t level);

}  // namespace neska
