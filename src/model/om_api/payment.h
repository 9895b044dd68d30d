#pragma once

#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A payment registered apart from the documents, such as a bank statement line (server table "pay").
struct Payment : BaseOM {
    std::string paymentId;
    std::optional<DateTime> date;
    std::string paymentModeCode;
    double amount = 0.0;
    std::string comment;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
