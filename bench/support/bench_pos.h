#pragma once

#include <cstdio>
#include <string>

#include "store/services/sqlite_service.h"

namespace neska::bench {

// The point of sale's benchmark stock: one item per barcode, filled by raw SQL in one transaction,
// each statement given the number of items.
inline constexpr const char* kPosItemsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [Item] ([id], [itemId], [stockMethod], [finalPrice], [salePrice], [deleted], [sysUId], [isToSynchronize])
SELECT i + 1, 'IT' || printf('%07d', i), 1, 9.95, 8.22, 0, 'uid-item-' || i, 0 FROM n)";

inline constexpr const char* kPosBarcodesSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [Barcode] ([id], [barcodeId], [barcode], [itemId], [colorId], [size], [indexOfSize], [qty], [deleted],
                       [sysUId], [isToSynchronize])
SELECT i + 1, 'BC' || i, '54' || printf('%011d', i), 'IT' || printf('%07d', i), '', '', 0, 1, 0, 'uid-bc-' || i, 0
FROM n)";

// That many items and their barcodes in one transaction: the error, or "".
inline std::string posFillStock(int items) {
    return SqliteService::runInTransaction([items] {
        if (std::string e = SqliteService::tryExecuteSqlSync(kPosItemsSql, {items}); !e.empty()) return e;
        return SqliteService::tryExecuteSqlSync(kPosBarcodesSql, {items});
    });
}

// The barcode of item i.
inline std::string posBarcode(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "54%011d", i);
    return buf;
}

// The item of a ticket's row i, among the lower half of the items: all different for up to 50,000
// rows, so the upper half stays free for new rows.
inline int posTicketItem(int i, int half) { return i * 1999 % half; }

}  // namespace neska::bench
