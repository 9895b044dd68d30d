#pragma once

#include <string>
#include <vector>

namespace neska::test::walk {

// Fills the open folder with what a walk of the screens shows: every optional part switched on,
// warehouses, journals of sales, credit notes, deliveries and purchases, customers and suppliers,
// items (those below their least stock with their line of the order to their supplier), invoices
// and credit notes with rows (one invoice with a long description), actions and
// payment modes. "" or what could not be stored.
std::string fillWalkFolder();

// Stores the lookup tables of these names that the folder lacks, each from its built-in definition
// and with a table number of its own, as a server's folder holds them once imported (a server's
// folder asks the server before it makes one, and the walk has none). "" or what could not be
// stored.
std::string storeLookupTables(const std::vector<std::string>& names);

}  // namespace neska::test::walk
