#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/barcode.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Barcode>;

// The barcodes of items in the object database: the twin of BarcodeSDAO. The indexes barcodeId,
// barcode, itemId and number (value indexes: equality, and walks in either direction) serve
// the lookups; a scanned text walks the barcode index, its ties by local id.
class BarcodeIDAO : public BaseIDAO<Barcode> {
public:
    BarcodeIDAO();

    // A live barcode whose text is its plain number above 1 keeps that number to itself, as the
    // SQLite folder's unique index holds it: the check and the put are one write transaction, and
    // a taken number is refused with the SQLite text ("UNIQUE constraint failed").
    [[nodiscard]] std::string justSaveSync(Barcode& record, bool updateObjectId = true) const;
    // All records in one transaction (each checked against the stored ones and those before it),
    // or none of them; new ids are not written back.
    [[nodiscard]] std::string justSaveAllSync(std::vector<Barcode>& records) const;

    // The highest number within [from, to] of any barcode, deleted ones included (a number once
    // given is never given again), read from the top of the number index; none when unused.
    Result<std::optional<int64_t>> getLastUsedNumber(int64_t from, int64_t to) const;
    // The live barcode with the lowest text after the given one (byte order; ties by local id).
    Result<std::optional<Barcode>> getFirstAfterSync(const std::string& text) const;

private:
    // The refusal of a live numbered barcode whose number another live one holds; "" when free.
    std::string numberTaken(const Barcode& record) const;
};

}  // namespace neska
