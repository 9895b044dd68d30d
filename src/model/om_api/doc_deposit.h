#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// One deposit that a document shares with another document. Which id `docheadid` holds
// depends on the side: in a delivery's list the order's local id in decimal digits, in an
// order's list the delivery's docId.
struct DocDeposit : BaseConvert {
    std::string docheadid;
    double deposit = 0.0;
    // In a delivery's list, the order's docId: a local id means nothing on another device.
    std::string orderDocId;

    DocDeposit(std::string docheadid, double deposit, std::string orderDocId = "")
        : docheadid(std::move(docheadid)), deposit(deposit), orderDocId(std::move(orderDocId)) {}

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    // {"docheadid": text, "deposit": decimal}, then "orderDocId" when there is one.
    Json toJson() const;

    // The text a document stores in its "paydocnote": empty for no deposit, else the compact
    // JSON array of the deposits' objects in list order.
    static std::string getJsonStringFromListDocDeposits(const std::vector<DocDeposit>& list);
    // The list back from that text: empty for the empty text, none when the text is not such an
    // array (so that a caller keeps the text rather than erase it).
    static std::optional<std::vector<DocDeposit>> getListDocDepositsFromJsonString(const std::string& text);

    bool operator==(const DocDeposit& o) const {
        return docheadid == o.docheadid && deposit == o.deposit && orderDocId == o.orderDocId;
    }
};

}  // namespace neska
