#pragma once

#include <cstdint>

namespace neska {

// How many times a statement of this program has waited for another connection's lock (the
// retries of SqliteService): a long run of transactions that sees it grow leaves the database
// free for a retry's length.
int64_t sqliteLockWaits();

}  // namespace neska
