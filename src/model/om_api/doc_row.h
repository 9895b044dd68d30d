#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One row of a document (server table "docdet"). The per-size and per-axis lists take the
// lengths they are given: the record never resizes them.
struct DocRow : BaseOM {
    std::string docRowId;
    int64_t doc_id = 0;  // local id of the row's document, never sent
    std::string journalId;
    int64_t number = 0;
    int64_t rowOrder = 0;
    std::string thirdPartyId;
    std::optional<DateTime> date;  // the document's, filled locally
    std::string journalType;       // the document's, filled locally
    std::string barcode;
    std::string batchSerialNumber;
    std::string itemId;
    std::string colorId;
    std::string size;
    int64_t indexOfSize = 0;
    std::string name;
    std::optional<std::string> comment;
    std::string printStyle;
    std::string purchaseVoucherId;
    double unitPrice = 0.0;
    std::vector<double> unitPrices;
    double discountPc = 0.0;
    std::vector<double> discountPcs;
    std::string vatCode;
    double vatPc = 0.0;
    double amount = 0.0;
    double amountVatIncluded = 0.0;
    double costAmount = 0.0;
    double qty = 0.0;
    std::vector<double> qtys;
    double dlv = 0.0;
    std::vector<double> dlvs;
    double qtyPack = 0.0;
    std::string unit;
    std::vector<std::string> analyticsIds;
    std::optional<DateTime> deliveryDate;
    int64_t updateType = 0;  // sent, never read back
    std::string docRowId2;
    std::string docRowId3;
    std::string status;
    std::string warehouseCode;
    std::string archivedWarehouseCode;
    std::string warehouseCodeTo;  // sent, never read back
    std::string parentDocRowId;
    int64_t compositionLevel = 0;
    bool isStockApplied = false;  // the stored state is counted in the stock; local only, never sent
    bool isDeletedWithDoc = false;  // deleted by its document's delete, back with its restore; local only

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
