#pragma once

#include <string>

namespace neska::test::walk {

// Fills the open folder with what a walk of the screens shows: every optional part switched on,
// warehouses, journals of sales, credit notes, deliveries and purchases, customers and suppliers,
// items, invoices and credit notes with rows (one invoice with a long description), actions and
// payment modes. "" or what could not be stored.
std::string fillWalkFolder();

}  // namespace neska::test::walk
