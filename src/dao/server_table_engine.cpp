/*
 * Holds the one SyncProgress that all callers of hooks() share.
 */
#include "dao/server_table_engine.h"

namespace neska {

SyncProgress& SyncProgress::hooks() {
    static SyncProgress progress;
    return progress;
}

}  // namespace neska
