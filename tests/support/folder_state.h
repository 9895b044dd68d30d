#pragma once

#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace neska::test {

// The per-folder state of this thread, fresh for one test and put back when it ends, whatever
// the test changed and in whichever order the tests run: the session (folder, user, language,
// base address), both store connections, the caches, the sync workers and timers, the log (its
// path in a temporary folder of its own, levels, counters) and every hook a test may replace,
// which gets the value the test program installed at start-up back.
// Build it before the test opens a folder and let it go after the test is done with it.
class FolderState {
public:
    FolderState();
    ~FolderState();
    FolderState(const FolderState&) = delete;
    FolderState& operator=(const FolderState&) = delete;

    // The folder that receives the log files.
    const TempDir& logs() const { return logs_; }

private:
    struct Hooks;
    std::unique_ptr<Hooks> hooks_;
    TempDir logs_;
};

}  // namespace neska::test
