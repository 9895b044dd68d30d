/*
 * Converts a document's deposits between a list and the JSON text stored with the document.
 * Writing goes from the list through toJson of each deposit; reading checks the array strictly and
 * gives either the whole list or none.
 */
#include "model/om_api/doc_deposit.h"

#include "base/tools/json_depth.h"
#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& DocDeposit::recordSchema() {
    // orderDocId is left out of the schema, as it is written only when filled; toJson and the
    // reader handle it by hand.
    static const RecordSchema s("DocDeposit", "",
                                {
                                    field<&DocDeposit::docheadid>("docheadid", "docheadid"),
                                    field<&DocDeposit::deposit>("deposit", "deposit"),  // a double: 10 is written 10.0
                                }, false);
    return s;
}

Json DocDeposit::toJson() const {
    Json j = RecordFields::toJson(*this);
    if (!orderDocId.empty()) j["orderDocId"] = orderDocId;
    return j;
}

std::string DocDeposit::getJsonStringFromListDocDeposits(const std::vector<DocDeposit>& list) {
    // An empty list becomes empty text rather than "[]", and the reader turns empty text back into
    // an empty list.
    if (list.empty()) return "";
    Json a = Json::array();
    for (const DocDeposit& d : list) a.push_back(d.toJson());
    return a.dump();
}

std::optional<std::vector<DocDeposit>> DocDeposit::getListDocDepositsFromJsonString(const std::string& text) {
    std::vector<DocDeposit> list;
    if (text.empty()) return list;
    std::string refused;
    const Json a = parseJson<Json>(text, "the deposits", refused);
    if (a.is_discarded() || !a.is_array()) return std::nullopt;
    for (const Json& e : a) {
        // One bad element refuses the whole text, because a shortened list would lose a deposit
        // once it is packed again.
        if (!e.is_object()) return std::nullopt;
        const auto id = e.find("docheadid");
        const auto amount = e.find("deposit");
        // The end tests come before the iterators are used. Any JSON number will do, so 10 is read
        // as 10.0.
        if (id == e.end() || !id->is_string() || amount == e.end() || !amount->is_number()) return std::nullopt;
        std::string orderDocId;
        // A missing orderDocId is accepted and stays empty; one that is not text refuses the list.
        if (const auto o = e.find("orderDocId"); o != e.end()) {
            if (!o->is_string()) return std::nullopt;
            orderDocId = o->get<std::string>();
        }
        list.emplace_back(id->get<std::string>(), amount->get<double>(), std::move(orderDocId));
    }
    return list;
}

}  // namespace neska
