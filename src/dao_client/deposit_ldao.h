#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "om_api/doc.h"
#include "tools/result.h"

namespace neska {

// The deposit of a customer order (its payments) following its goods: each delivery takes a
// share in proportion to what it delivers, and both sides settle their figures at termination.
class DepositLDAO {
public:
    // Recomputes what the delivery takes from each of its linked orders, keeps it in the
    // delivery's deposit list and on its deposit payment lines. Stores nothing. "" or the error.
    static std::string depositUpdateDeliveryPayment(const Doc& order, Doc& delivery);
    // Recomputes the document's totals and settles its deposit figures; a delivery also updates
    // and stores each linked order. The document itself is stored by the caller. "" or the error.
    static std::string depositTerminateAndSave(Doc& doc);
};

}  // namespace neska
