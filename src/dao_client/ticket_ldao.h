#pragma once

#include <functional>
#include <string>

#include "om_api/doc.h"

namespace neska {

// The ticket of a sale, e-mailed to the customer.
class TicketLDAO {
public:
    using Sender = std::function<std::string(const Doc& doc, const std::string& address)>;

    // E-mails the document's ticket to the address: "" or the error.
    static std::string ticketSend(const Doc& doc, const std::string& address);

    // The e-mail service lives above this layer: it installs the sender at start-up (none
    // removes it).
    static void setSender(Sender sender);
};

}  // namespace neska
