#pragma once

namespace neska::bench {

// The folder of the order-to-supplier benchmarks, made on first use and opened: 100,000
// stock-managed items in two sale warehouses, 200,000 stock records and 200,000 minimum-stock
// records (two of each per item), 1,000,000 document rows of which 20,000 are open back orders.
void openOrderToSupplierFolder();

}  // namespace neska::bench
