#include "om_api/doc_deposit.h"

#include "om_api/record_fields.h"
#include "om_api/record_json.h"

namespace neska {

const RecordSchema& DocDeposit::recordSchema() {
    static const RecordSchema s("DocDeposit", "",
                                {
                                    field<&DocDeposit::docheadid>("docheadid", "docheadid"),
                                    field<&DocDeposit::deposit>("deposit", "deposit"),  // a double: 10 is written 10.0
                                }, false);
    return s;
}

Json DocDeposit::toJson() const { return RecordFields::toJson(*this); }

std::string DocDeposit::getJsonStringFromListDocDeposits(const std::vector<DocDeposit>& list) {
    if (list.empty()) return "";
    Json a = Json::array();
    for (const DocDeposit& d : list) a.push_back(d.toJson());
    return a.dump();
}

}  // namespace neska
