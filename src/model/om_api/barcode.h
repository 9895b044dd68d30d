#pragma once

#include <cstdint>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// One barcode of an item, optionally for one colour and size (server table "barcode"; key barcodeId).
struct Barcode : BaseOM {
    std::string barcodeId;
    // Numeric value of the barcode text, kept locally only; the barcode data access sets it.
    int64_t number = 0;
    std::string barcode;
    std::string itemId;
    std::string colorId;
    std::string size;  // an element of the size grid's sizes
    int64_t indexOfSize = 0;
    double qty = 0;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
