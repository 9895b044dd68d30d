#pragma once

#include <cstdint>
#include <string_view>

namespace neska {

class BaseConvert;
class ObjectDb;

// The flag "the ordering records are up to date" (Item.isOrderComputed) on the object database,
// kept as the SQLite triggers of the order computation keep it: written only by its setter
// (ItemIDAO::setOrderComputedSync; a new item stores it off, a saved one keeps the stored value),
// and cleared, in the write transaction of the change, for the items of the code that a write of
// one of its sources names:
// - a stock position or a minimum stock put or removed (the old and the new item code);
// - a document row put or removed whose journal type, old or new, is CO, SO or FO (on an update,
//   only when its item, journal, colour, warehouse, quantities, deliveries, status or deleted
//   mark changed);
// - the item itself, when its code, minimum, maximum, stock method, size grid, colours,
//   supplier, family, analytic codes, hidden or deleted mark changed.
class OrderFlag {
public:
    // Whether the writes of the collection are watched.
    static bool watches(std::string_view collection);
    // Puts the record of a watched collection in one write transaction with the flags it clears.
    // The record's own isOrderComputed (an item) is left as the caller gave it.
    static void put(ObjectDb& db, std::string_view collection, BaseConvert& record);
    // Removes the record for good, with the flags it clears; false when there was none.
    static bool remove(ObjectDb& db, std::string_view collection, int64_t id);
    // Removes every record of the collection, with the flags they clear.
    static void clear(ObjectDb& db, std::string_view collection);
};

}  // namespace neska
