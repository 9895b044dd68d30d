#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"

namespace neska {

// The ticket of a sale, e-mailed to the customer as text or as an HTML page. Nothing is stored.
class TicketLDAO {
public:
    // The e-mail service as this layer sees it.
    struct Sender {
        // Whether bodies go out as HTML; none: as text.
        std::function<bool()> isBodyHtml;
        // "" or the error.
        std::function<std::string(const std::string& body, const std::vector<std::string>& recipients,
                                  const std::string& subject)>
            sendEmail;
    };

    // Composes the document's ticket and e-mails it to the address: "" or the error. A document
    // without date or journal makes no ticket.
    [[nodiscard]] static std::string ticketSend(const Doc& doc, const std::string& address);

    // The e-mail service lives above this layer: it installs the sender at start-up.
    static void setSender(Sender sender);
    static Sender sender();

    // "Receipt of" the company of the journal's booking company.
    static Result<std::string> ticketSubject(const Doc& doc);

    // The text ticket: header lines end with LF, row and footer lines with CR LF.
    static Result<std::string> ticketText(const Doc& doc);
    static Result<std::string> ticketTextHeader(const Doc& doc);
    static Result<std::string> ticketTextRows(const std::vector<DocRow>& rows);
    static Result<std::string> ticketTextFooter(const Doc& doc);
    static Result<std::string> ticketTextFooterBalanced(const Doc& doc);
    static Result<std::string> ticketTextFooterUnBalanced(const Doc& doc);

    // The same ticket as one HTML page, every text escaped.
    static Result<std::string> ticketHtml(const Doc& doc);
    static Result<std::string> ticketHtmlHeader(const Doc& doc);
    static Result<std::string> ticketHtmlRows(const std::vector<DocRow>& rows);
    static Result<std::string> ticketHtmlFooter(const Doc& doc);

    // The payments in brackets: "(cash)" for a sale paid wholly in one mode, "" when nothing is paid.
    static Result<std::string> detailPayment(const Doc& doc);

    // The quantity with the decimals of the row's unit, trailing zeros dropped (0.5 kg, 2 pieces).
    static Result<std::string> qtyText(const DocRow& row);
    // &, <, >, " and ' as entities.
    static std::string htmlEscape(const std::string& text);
};

}  // namespace neska
