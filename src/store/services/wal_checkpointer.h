#pragma once

#include <cstdint>

struct sqlite3;

namespace neska {

// The checkpoints of the folders' write-ahead logs, run on a thread of their own rather than
// inside the commit that lets the log pass its length, which is mostly a window-thread commit:
// copying a thousand pages into the database file and syncing both files took a scan at the till
// from under 1.5 ms to about 3 ms of CPU, and longer still waiting for the disk. The checkpoint
// is the engine's own passive one, with the folder connections' synchronous level: it waits for
// no reader or writer and changes nothing that a commit made durable. A connection whose log grows
// on regardless (the thread gone, or a run that cannot keep up) checkpoints itself as before.
// Each thread whose connections commit has a checkpoint thread of its own, started at its first
// request and ended with it; what follows speaks of the calling thread's.
class WalCheckpointer {
public:
    // The log's length in pages from which a commit asks for a checkpoint: the engine's default.
    static constexpr int kFrames = 1000;
    // The pages that a commit copies itself when the thread's last checkpoint of the same log
    // left no more: the log starts again only once all of it was copied.
    static constexpr int kLeftFrames = kFrames / 4;
    // The length from which the committing connection checkpoints the log itself.
    static constexpr int kInlineFrames = 4 * kFrames;

    // Installs on the connection the hook that asks for the checkpoints, in place of the engine's
    // own automatic ones.
    static void install(sqlite3* db);

    // While one lives, no checkpoint of the calling thread's runs: the one under way has finished when it is made, and
    // those asked for before it are dropped. A folder's close holds one, so that the files are
    // left by every connection of the thread that closes them, and the last to leave merges the
    // log into the database file as the engine does at a close.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // Waits until every checkpoint asked for so far has run or was dropped.
    static void awaitIdle();

    // The checkpoints the calling thread's checkpoint thread ran since it started.
    static uint64_t runCount();
    // Whether the calling thread's checkpoint thread, once it has run, has an alternate signal
    // stack.
    static bool threadHasSignalStack();
};

}  // namespace neska
