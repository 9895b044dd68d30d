#include "model/om_api/agent_pos.h"

namespace neska {

const RecordSchema& AgentPos::recordSchema() {
    static const RecordSchema s = [] {
        using A = AgentPos;
        RecordSchema r("AgentPos", "agentpos",
                       {
                           field<&A::agentPosId>("agentPosId", "agentposid"),
                           field<&A::agentCode>("agentCode", "agent"),
                           field<&A::name>("name", ""),
                           field<&A::isGetPassword>("isGetPassword", "getpass"),
                           field<&A::password>("password", "password"),
                           field<&A::picture>("picture", "picture"),
                           field<&A::comment>("comment", "note"),
                           field<&A::displayOrder>("displayOrder", "order"),
                           field<&A::canAddCashdrawOpening>("canAddCashdrawOpening", "aoperfc"),
                           field<&A::canCloseCashdrawer>("canCloseCashdrawer", "closepos"),
                           field<&A::canAddBankTransfer>("canAddBankTransfer", "aopertb"),
                           field<&A::canAddExpense>("canAddExpense", "aoperdd"),
                           field<&A::canAddRevenue>("canAddRevenue", "aoperrd"),
                           field<&A::canAddCustomerPayment>("canAddCustomerPayment", "aoperpc"),
                           field<&A::canAddSupplierPayment>("canAddSupplierPayment", "aoperpf"),
                           field<&A::canModifyHisCashTransactions>("canModifyHisCashTransactions", "moper"),
                           field<&A::canModifyAllCashTransactions>("canModifyAllCashTransactions", "moperoth"),
                           field<&A::canModifyPrice>("canModifyPrice", "mprice"),
                           field<&A::canModifyDiscount>("canModifyDiscount", "mdisc"),
                           field<&A::canModifyDescription>("canModifyDescription", "mlib"),
                           field<&A::canModifyPreviousRows>("canModifyPreviousRows", "mline"),
                           field<&A::canModifyHisSales>("canModifyHisSales", "msal"),
                           field<&A::canModifyAllSales>("canModifyAllSales", "msaloth"),
                           field<&A::canModifyHisOrders>("canModifyHisOrders", "mord"),
                           field<&A::canModifyAllOrders>("canModifyAllOrders", "mordoth"),
                           field<&A::canModifyAllDocuments>("canModifyAllDocuments", "moddocoth"),
                           field<&A::canModifyHisPayments>("canModifyHisPayments", "mpay"),
                           field<&A::canModifyAllPayments>("canModifyAllPayments", "mpayoth"),
                           field<&A::canModifyCustomers>("canModifyCustomers", "mcust"),
                           field<&A::canNegativeStock>("canNegativeStock", "stkneg"),
                       });
        // The password is in neither the row nor the description.
        r.rowColumns = {{"agentposid", 10, nullptr, "agentPosId"}, {"agent", 6, nullptr, "agentCode"}};
        r.toStringLabels = {"agentPosId", "agentCode"};
        return r;
    }();
    return s;
}

}  // namespace neska
