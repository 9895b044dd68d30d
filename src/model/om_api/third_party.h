#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A customer, supplier, factory or warehouse (server table "cust"). Documents, contacts,
// actions and prices refer to it by thirdPartyId.
struct ThirdParty : BaseOM {
    // identity
    std::string thirdPartyId;
    std::string thirdPartyCode;
    std::string name;
    std::string civilityCode;
    std::string title;
    std::string contactName;
    std::string languageCode;
    std::string warehouseCode;  // set: the third party is a warehouse
    std::string sizeGridId;
    std::vector<std::string> analyticsIds;  // one code per analytics level
    std::optional<std::string> comment;
    std::string peppolEndpointID;  // empty: the VAT number serves as endpoint
    std::string peppolGln;
    std::string peppolStatus;  // "POK", "PNC", "PKO", or empty while not checked
    // linked third party (final customer)
    std::string linkedThirdPartyId;
    bool usePricesLinkedThirdParty = false;
    bool linkedThirdPartyNotInDoc = false;
    // address
    std::string addrStreet;
    std::string addrStreet2;
    std::string addrNumber;
    std::string addrCountryCode;
    std::string addrZip;
    std::string addrCity;
    // status
    std::string typeCode;
    bool isCustomer = false;
    bool isSupplier = false;
    bool isTemplate = false;
    bool isHidden = false;  // dormant; not the deleted flag
    // bank
    std::string iban;
    std::string bic;
    // communication
    std::string addrPhone;
    std::string addrMobile;
    std::string email;
    std::string website;
    // conditions
    double earlyPaymentDiscountPc = 0.0;
    // accounting
    std::string vatCategoryCode;
    std::string vatCountryCode;
    std::string vatNumber;
    std::string saleVatCode;
    bool isVatNumberValid = false;
    std::string purchaseVatCode;
    std::string bookingCategory;
    std::string generalAccount;
    std::string thirdPartyAccount;
    // conditions
    std::string agentCode;
    int64_t tariffNumber = 0;
    std::string currencyCode;
    std::string paymentTerm;
    double discountPc = 0.0;
    double globalDiscountPc = 0.0;
    bool isNoPurchaseVoucher = false;
    // Intrastat
    std::string deliveryMode;
    std::string transportMode;
    // loyalty card
    bool isLoyaltyCard = false;
    double loyaltyDiscountPc = 0.0;
    std::string contactFirstName;
    std::optional<DateTime> birthday;
    // invoicing
    std::string deliveriesGroupingCode;
    // point of sale
    bool isInvoicedImmediately = false;
    bool isToInvoiceToCounterSale = false;
    bool isTemplatePos = false;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
