#pragma once

namespace neska {

// Installs, once for the process, what the lower layers reach through hooks: the log sink and
// the administration-log writer, the folder's settings, options, counts and sizes, the save
// listeners of lookup codes, and the clears of every per-folder cache (the screen registry's
// among them). Called at start-up before any worker starts, and by the test programs.
class AppHooks {
public:
    static void install();
};

}  // namespace neska
