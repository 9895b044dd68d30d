#include "om_client/doc_deposit.h"

#include <nlohmann/json.hpp>

namespace neska {

Json DocDeposit::toJson() const {
    Json j = Json::object();
    j["docheadid"] = docheadid;
    j["deposit"] = deposit;  // a double: 10 is written 10.0
    return j;
}

std::string DocDeposit::getJsonStringFromListDocDeposits(const std::vector<DocDeposit>& list) {
    if (list.empty()) return "";
    Json a = Json::array();
    for (const DocDeposit& d : list) a.push_back(d.toJson());
    return a.dump();
}

}  // namespace neska
