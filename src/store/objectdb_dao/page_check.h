#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace neska {

// The check of a database file's pages before the library is let near them: the library trusts
// every page it reads (a damaged one stops the process on an assertion or a bad address, or is
// read as records that were never written). Walks, from the meta page of the committed state
// `txnId` (the newest one without it), every tree the file keeps: each page reached once, in the
// file, carrying its own number, of the kind its place in the tree asks (branch above, leaf at
// the tree's depth), its nodes inside the page and in key order within their parent's bounds,
// each large value's pages in the file, each tree's number of entries as its header says, and
// the free pages apart from those in use. Reads `size` bytes at `base` (the file's bytes) and
// nothing beyond. Answers "" when the pages are sound, else what is wrong; `metaMissing` is set
// when no meta page holds the state `txnId` (a writer of another process moved on: look again).
std::string checkDatabasePages(const unsigned char* base, size_t size, std::optional<uint64_t> txnId,
                               bool& metaMissing);

// The same on the file at `path`, read through a mapping of its own for the check.
std::string checkDatabasePagesOfFile(const std::string& path, std::optional<uint64_t> txnId, bool& metaMissing);

}  // namespace neska
