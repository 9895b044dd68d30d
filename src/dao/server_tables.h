#pragma once

#include <vector>

namespace neska {

struct ServerTable;

// The server access of every table that has one, for code that treats them alike (and the
// check that each agrees with its table's dictionary).
const std::vector<const ServerTable*>& serverTables();

}  // namespace neska
