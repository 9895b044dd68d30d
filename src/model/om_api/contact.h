#pragma once

#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A person of a third party (server table "pers"), with an address of its own.
struct Contact : BaseOM {
    // identity
    std::string contactId;
    std::string thirdPartyId;
    std::string firstname;
    std::string name;
    std::string prefix;
    std::string language;
    std::string function;
    // communication
    std::string email;
    std::string gsm;
    std::string phone;
    std::string fax;  // shown as the second phone
    // address
    std::string addrStreet;
    std::string addrStreet2;
    std::string addrCountryCode;
    std::string addrZip;
    std::string addrCity;
    // address usage
    bool ismainAddress = false;
    bool isDeliveryAddress = false;
    bool isDeliveryMainAddress = false;
    bool isInvoiceAddress = false;
    bool isAccountingAddress = false;
    bool isOkMailing = false;
    // company
    std::string company;
    std::string vatCountryCode;
    std::string vat;
    bool isVatValid = false;
    // miscellaneous
    std::string userId;
    std::string description;
    std::string title;
    std::optional<std::string> comment;
    bool isHidden = false;  // dormant; not the deleted flag

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
