#pragma once

#include <functional>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"

namespace neska {

// One document with its rows and payment lines: the element in which the export sends a whole
// document to the server, and in which the server answers.
struct DocRowsPayments {
    Doc doc;
    std::vector<DocRow> docRows;
    std::vector<DocPayment> docPayments;

    // The document's rows in row order; filled in once at start-up by the local data access
    // (empty: no rows are found).
    static inline std::function<std::vector<DocRow>(const Doc& doc)> rowsOfDoc;

    // Loads what the document's updateType says changed: 0 rows and payments, 1 rows,
    // 2 payments, 3 or any other value neither. The lookups' errors reach the caller.
    explicit DocRowsPayments(Doc doc);

    // {"doc": ..., "docrows": [...], "docpayments": [...]}
    Json toJson() const;
    // Throws TypeError for a missing or null key, a "doc" that is not an object, or lists
    // that are not lists of objects; the records' own type errors pass through.
    static DocRowsPayments fromJson(const Json& object);

private:
    DocRowsPayments() = default;
};

}  // namespace neska
