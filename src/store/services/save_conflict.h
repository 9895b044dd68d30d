#pragma once

namespace neska {

// The answer of a save whose record was read before another save changed it (another program
// on the folder, another copy in this one): it would undo that save. Both engines refuse it in the
// write's own transaction with this text; a save of a copy read again goes on.
inline constexpr const char* kChangedElsewhere =
    "3500^This record was changed elsewhere after it was opened: open it again";

}  // namespace neska
