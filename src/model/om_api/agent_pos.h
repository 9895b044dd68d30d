#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A person who works the till at the point of sale (server table "agentpos"), with the
// permission flags that decide what the agent may add or change.
struct AgentPos : BaseOM {
    std::string agentPosId;
    std::string agentCode;  // a code of lookup table "AGENT"; without one the agent is left out of the lists
    std::string name;       // kept on the device only, filled from the agent code's description
    bool isGetPassword = false;
    std::string password;  // secret: in no row, description or log line
    std::string picture;
    std::optional<std::string> comment;
    int64_t displayOrder = 0;
    // cash drawer: can add
    bool canAddCashdrawOpening = false;
    bool canCloseCashdrawer = false;
    bool canAddBankTransfer = false;
    bool canAddExpense = false;
    bool canAddRevenue = false;
    bool canAddCustomerPayment = false;
    bool canAddSupplierPayment = false;
    // cash drawer: can modify
    bool canModifyHisCashTransactions = false;
    bool canModifyAllCashTransactions = false;
    // ticket detail: can modify
    bool canModifyPrice = false;
    bool canModifyDiscount = false;
    bool canModifyDescription = false;
    bool canModifyPreviousRows = false;
    // review history: can modify
    bool canModifyHisSales = false;
    bool canModifyAllSales = false;
    bool canModifyHisOrders = false;
    bool canModifyAllOrders = false;
    bool canModifyAllDocuments = false;
    bool canModifyHisPayments = false;
    bool canModifyAllPayments = false;
    // miscellaneous: can modify
    bool canModifyCustomers = false;
    bool canNegativeStock = false;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
