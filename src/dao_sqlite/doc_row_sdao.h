#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao_sqlite/base_sdao.h"
#include "om_api/doc_row.h"
#include "tools/date_time.h"

namespace neska {

extern template class BaseSDAO<DocRow>;

// The document rows. The queries by document go through the index on (doc_id, rowOrder).
class DocRowSDAO : public BaseSDAO<DocRow> {
public:
    // The amounts of a document's rows of one VAT code at one rate, summed unrounded.
    struct VatSum {
        std::string vatCode;
        double vatPc = 0.0;
        double amount = 0.0;
        double amountVatIncluded = 0.0;
    };
    // A row that a document save must write again, and the place it takes among the rows (1..n).
    struct RowToAlign {
        DocRow row;
        int64_t position = 0;
    };

    DocRowSDAO();

    // The not-deleted rows of the document of that local id, by rowOrder.
    Result<std::vector<DocRow>> getListOfDocSync(int64_t docId) const;
    // The not-deleted rows derived from the row of that key, in storage order.
    Result<std::vector<DocRow>> getByDocRowId2Sync(const std::string& docRowId) const;
    // The number of not-deleted rows of the document of that local id.
    Result<int64_t> countSync(int64_t docId) const;
    // Whether the document of that local id has no not-deleted row (stops at the first).
    Result<bool> isEmptySync(int64_t docId) const;
    // The not-deleted rows of the document summed per VAT code and rate, in the order each pair
    // first occurs by rowOrder (a missing code counts as "", a missing rate as 0). Rows sharing a
    // rowOrder are not told apart: a document save renumbers them first (getRowsToAlignSync).
    Result<std::vector<VatSum>> getVatSumsSync(int64_t docId) const;
    // The not-deleted rows of the document that differ from its head (date, journal type, third
    // party) or stand out of the numbering 1..n by rowOrder, in row order.
    Result<std::vector<RowToAlign>> getRowsToAlignSync(int64_t docId, const std::optional<DateTime>& date,
                                                       const std::string& journalType,
                                                       const std::string& thirdPartyId) const;
};

}  // namespace neska
