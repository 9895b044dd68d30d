#pragma once

#include <string>
#include <utility>
#include <vector>

#include "om_api/base_convert.h"
#include "om_api/record_schema.h"

namespace neska {

// One deposit that a document shares with another document. Which id `docheadid` holds
// depends on the side: in a delivery's list the order's local id in decimal digits, in an
// order's list the delivery's docId.
struct DocDeposit : BaseConvert {
    std::string docheadid;
    double deposit = 0.0;

    DocDeposit(std::string docheadid, double deposit) : docheadid(std::move(docheadid)), deposit(deposit) {}

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    // {"docheadid": text, "deposit": decimal}
    Json toJson() const;

    // The text a document stores in its "paydocnote": empty for no deposit, else the compact
    // JSON array of the deposits' objects in list order.
    static std::string getJsonStringFromListDocDeposits(const std::vector<DocDeposit>& list);

    bool operator==(const DocDeposit&) const = default;
};

}  // namespace neska
