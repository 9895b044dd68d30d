/*
 * Composes the receipt of a sale as plain text or as an HTML page and hands it to an e-mail sender
 * installed from outside. Both forms are built the same way: a header from the company settings,
 * one block for each document row, then a footer with totals, payments and the agent. The header
 * part is also where the document's date and journal are checked, so it has to run first. A
 * failure in one part travels up as a Result and stops the whole ticket, so no partial receipt is
 * mailed. The installed sender is the only shared state that changes, and it sits behind a mutex.
 */
#include "store/dao_client/ticket_ldao.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/journal.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

// The UTF-8 bytes of the euro sign, written as escapes so that they do not depend on the encoding
// of the source file.
constexpr const char* kTicketEuro = "\xE2\x82\xAC";
constexpr const char* kTicketCrLf = "\r\n";

std::mutex& ticketSenderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch this only while holding ticketSenderMutex; setSender and sender do so for every other
// function.
TicketLDAO::Sender& ticketSender() {
    static TicketLDAO::Sender sender;
    return sender;
}

std::string ticketAmount(double value) { return NumericTools::formatFixed(value, 2); }

std::string ticketSetting(const std::string& key, const std::string& defaultValue) {
    return StringTools::dynamicToString(FolderHooks::settingIsolate(key, DynValue(defaultValue)));
}

struct TicketCompany {
    std::string name, address, zip, city, tel, web;
};

// Name, address, zip and city have a readable default, while telephone and web default to empty.
TicketCompany ticketCompany() {
    return {ticketSetting("COMPANY_NAME", "Company name"), ticketSetting("COMPANY_ADDRESS", "Company address"),
            ticketSetting("COMPANY_ZIP", "Zip"),           ticketSetting("COMPANY_CITY", "City"),
            ticketSetting("COMPANY_TEL", ""),              ticketSetting("COMPANY_WEB", "")};
}

// Every part of a ticket needs both: a ticket without them would be a wrong receipt.
std::string ticketCheckDoc(const Doc& doc) {
    if (!doc.date) return "The ticket of " + doc.toString() + " cannot be made: the document has no date";
    if (!doc.journal()) return "The ticket of " + doc.toString() + " cannot be made: journal '" + doc.journalId +
                               "' not found";
    return "";
}

std::string ticketDate(const Doc& doc) { return doc.date ? doc.date->format("dd/MM/yyyy HH:mm") : std::string(); }

// Compares to the cent, because sums of doubles carry tiny remainders: 0.1 + 0.2 is not exactly
// 0.3, yet both round to 0.30. Without this a fully paid sale could print as unbalanced.
bool ticketSameAmount(double a, double b) { return NumericTools::round2(a) == NumericTools::round2(b); }

// 10 gives "10.0", 12.5 "12.5".
std::string ticketDiscountText(double pc) {
    std::string text = NumericTools::formatShortest(pc);
    // A text that already has a point, an exponent or the N of a NaN stays as it is, since ".0"
    // after an exponent would not be a number.
    if (text.find_first_of(".eN") == std::string::npos) text += ".0";
    return text;
}

// The decimals of the row's unit (its own, else its item's), as the unit codes keep them: 2 for a
// unit that is not stored. (The typed unit view sits in a folder that includes this one.)
Result<int64_t> ticketQtyDecimals(const DocRow& row) {
    std::string unit = row.unit;
    // The item is read only when the row has no unit of its own. If the item is not found either,
    // the unit stays empty and is looked up as such.
    if (unit.empty() && !row.itemId.empty()) {
        Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
        if (!item.ok()) return failure(item.error());
        if (item.value()) unit = item.value()->unit;
    }
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync("UNIT");
    if (!tableId.ok()) return failure(tableId.error());
    // A table ID of 0 means there is no UNIT table, which is treated like an unknown unit rather
    // than as an error.
    if (tableId.value() == 0) return int64_t{2};
    Result<std::optional<LookupCode>> code = LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), unit);
    if (!code.ok()) return failure(code.error());
    if (!code.value()) return int64_t{2};
    const LookupCode& c = *code.value();
    // A unit that is stored without numeric values counts as whole pieces, 0 decimals, unlike the
    // 2 of an unknown unit.
    return c.valueNumerics.empty() ? int64_t{0} : NumericTools::toInt(c.valueNumerics[0]);
}

Result<std::vector<DocRow>> ticketRowsOf(const Doc& doc) { return DocRowLDAO::getListOfDoc(doc); }

// Shared by both text footers. A failed agent lookup fails the ticket instead of leaving the name
// blank.
Result<std::string> ticketServedAndThanks(const Doc& doc, const std::string& endOfLine) {
    Result<std::string> agent = AgentPosLDAO::nameOrCode(doc.agentCode);
    if (!agent.ok()) return failure(agent.error());
    return TS::l("1149^You was served by") + " " + agent.value() + endOfLine + TS::l("1150^Thank you for your visit") +
           endOfLine;
}

// The styles the HTML ticket repeats.
const std::string kTicketFont = "font-family:Roboto, Arial,Helvetica,sans-serif;font-size:14px;line-height:16px;";
const std::string kTicketDark = "color:rgba(0, 0, 0, 0.87);";
const std::string kTicketGrey = "color:rgba(0, 0, 0, 0.54);";
// Spans three columns, so the tables that use it next to other rows keep three cells in each row.
const std::string kTicketSeparator =
    "<tr><td colspan=\"3\" style=\"border-top:1px dashed rgba(0, 0, 0, 0.12);font-size:0;line-height:0;\">"
    "&nbsp;</td></tr>\n";

// Escapes its text, so callers pass it plain; text that was already escaped would show its
// entities. The size comes last because the later of two CSS declarations wins, which lets it
// override the 14px of kTicketFont.
std::string ticketGreyParagraph(const std::string& text, const std::string& size = "") {
    return "<p style=\"margin:0;" + kTicketFont + kTicketGrey + size + "\">" + TicketLDAO::htmlEscape(text) +
           "</p>\n";
}

}  // namespace

void TicketLDAO::setSender(Sender sender) {
    std::lock_guard lock(ticketSenderMutex());
    ticketSender() = std::move(sender);
}

// Returns a copy, so the lock is released before anything is mailed and a slow send does not block
// setSender.
TicketLDAO::Sender TicketLDAO::sender() {
    std::lock_guard lock(ticketSenderMutex());
    return ticketSender();
}

// Failures, thrown standard exceptions included, are logged and returned as text, so the caller
// has one string to check.
std::string TicketLDAO::ticketSend(const Doc& doc, const std::string& address) {
    // One copy serves the whole call: the choice of format and the sending stay with the same
    // service even if another sender is installed meanwhile.
    const Sender mail = sender();
    if (!mail.sendEmail) {
        const std::string error = "The ticket cannot be e-mailed: no e-mail service is set up";
        LogService::error("TicketLDAO.ticketSend(" + doc.toString() + "): " + error);
        return error;
    }
    LogService::info("TicketLDAO.ticketSend(" + doc.toString() + ")");
    try {
        const bool html = mail.isBodyHtml && mail.isBodyHtml();
        Result<std::string> subject = ticketSubject(doc);
        // A failed subject is passed on as the body's failure, so the next line has a single
        // result to test and nothing is sent when either one failed.
        Result<std::string> body = subject.ok() ? (html ? ticketHtml(doc) : ticketText(doc)) : subject;
        std::string error = body.ok() ? mail.sendEmail(body.value(), {address}, subject.value()) : body.error();
        if (!error.empty()) LogService::error("TicketLDAO.ticketSend(" + doc.toString() + "): " + error);
        return error;
    } catch (const std::exception& e) {
        LogService::error("TicketLDAO.ticketSend(" + doc.toString() + "): " + e.what());
        return e.what();
    }
}

Result<std::string> TicketLDAO::ticketSubject(const Doc& doc) {
    // Must come before the journal is used below, since journal() can be null.
    if (std::string e = ticketCheckDoc(doc); !e.empty()) return failure(e);
    const std::string company = StringTools::trim(doc.journal()->bookingCompany);
    // A booking company "X" reads the setting "X_COMPANY_NAME"; a blank one reads "COMPANY_NAME".
    // The ticket header, by contrast, takes its name from "COMPANY_NAME" in both cases.
    const std::string key = company.empty() ? "COMPANY_NAME" : company + "_COMPANY_NAME";
    return TS::lArgs("1145^Re\xC3\xA7u de {0}", {DynValue(StringTools::dynamicToString(FolderHooks::setting(key, true)))});
}

// --- Text ---

Result<std::string> TicketLDAO::ticketText(const Doc& doc) {
    Result<std::string> header = ticketTextHeader(doc);
    if (!header.ok()) return header;
    Result<std::vector<DocRow>> rows = ticketRowsOf(doc);
    if (!rows.ok()) return failure(rows.error());
    Result<std::string> body = ticketTextRows(rows.value());
    if (!body.ok()) return body;
    Result<std::string> footer = ticketTextFooter(doc);
    if (!footer.ok()) return footer;
    return header.value() + body.value() + footer.value();
}

Result<std::string> TicketLDAO::ticketTextHeader(const Doc& doc) {
    if (std::string e = ticketCheckDoc(doc); !e.empty()) return failure(e);
    const TicketCompany c = ticketCompany();
    const std::string dashes(43, '-');
    // Trimming first leaves exactly one space before the date, whether or not the translation ends
    // with one.
    std::string out = StringTools::trimRight(TS::l("1146^RE\xC3\x87U DE CAISSE DU ")) + " " + ticketDate(doc) + "\n";
    out += dashes + "\n";
    out += c.name + "\n";
    out += c.address + "\n";
    out += c.zip + " " + c.city + "\n";
    out += TS::l("1147^Tel:") + " " + c.tel + "\n";
    out += c.web + "\n";
    out += dashes + "\n";
    return out;
}

// Each row gives two lines and a blank one. Two shirts at 5.00 with 10% off and a row amount of
// 9.00 print "2  x  Shirt (5.00 € -10.0%)" and then "9.00 €". The amount is the one stored in the
// row, not worked out from quantity and price. No rows give an empty text.
Result<std::string> TicketLDAO::ticketTextRows(const std::vector<DocRow>& rows) {
    std::string out;
    for (const DocRow& row : rows) {
        Result<std::string> qty = qtyText(row);
        if (!qty.ok()) return qty;
        const std::string description =
            StringTools::concatenate({row.name, row.colorId, row.batchSerialNumber, row.size});
        const std::string discount =
            row.discountPc == 0.0 ? std::string() : " -" + ticketDiscountText(row.discountPc) + "%";
        out += qty.value() + "  x  " + description + " (" + ticketAmount(row.unitPrice) + " " + kTicketEuro +
               discount + ")" + kTicketCrLf;
        out += ticketAmount(row.amountVatIncluded) + " " + kTicketEuro + kTicketCrLf;
        out += kTicketCrLf;
    }
    return out;
}

// The choice is made on amounts rounded to the cent: 20.00 to pay and 20.004 paid is balanced,
// 20.00 and 19.99 is not.
Result<std::string> TicketLDAO::ticketTextFooter(const Doc& doc) {
    return ticketSameAmount(doc.amountToPay, doc.amountPaid) ? ticketTextFooterBalanced(doc)
                                                             : ticketTextFooterUnBalanced(doc);
}

// One total line is enough here, as the amount paid equals the amount to pay; the payment modes
// follow on the same line.
Result<std::string> TicketLDAO::ticketTextFooterBalanced(const Doc& doc) {
    Result<std::string> payments = detailPayment(doc);
    if (!payments.ok()) return payments;
    Result<std::string> end = ticketServedAndThanks(doc, kTicketCrLf);
    if (!end.ok()) return end;
    return TS::l("1148^TOTAL") + ": " + ticketAmount(doc.amountToPay) + " " + kTicketEuro + " " + payments.value() +
           kTicketCrLf + kTicketCrLf + end.value();
}

// Prints total, paid and balance apart. The balance is what is still owed, so it turns negative
// when too much was paid: 20.00 to pay and 25.00 paid give -5.00.
Result<std::string> TicketLDAO::ticketTextFooterUnBalanced(const Doc& doc) {
    Result<std::string> payments = detailPayment(doc);
    if (!payments.ok()) return payments;
    Result<std::string> end = ticketServedAndThanks(doc, kTicketCrLf);
    if (!end.ok()) return end;
    std::string out = TS::l("1151^TOTAL TO PAY") + ": " + ticketAmount(doc.amountToPay) + " " + kTicketEuro + kTicketCrLf;
    out += TS::l("273^Paid") + ": " + ticketAmount(doc.amountPaid) + " " + kTicketEuro + " " + payments.value() +
           kTicketCrLf;
    out += TS::l("796^Balance") + ": " + ticketAmount(doc.amountToPay - doc.amountPaid) + " " + kTicketEuro +
           kTicketCrLf;
    out += kTicketCrLf;
    return out + end.value();
}

Result<std::string> TicketLDAO::detailPayment(const Doc& doc) {
    // Looks at the net amount paid, so payments that cancel out, such as 10.00 and -10.00, print
    // nothing.
    if (NumericTools::round2(doc.amountPaid) == 0.0) return std::string();
    LookupCodeLDAO modes("PAYMODE", false);
    std::string out;
    for (const DocPayment& p : doc.docPayments()) {
        if (p.amount == 0.0) continue;
        Result<std::string> name = modes.getAlpha(p.paymentModeCode, 1);
        if (!name.ok()) return failure(name.error());
        out += StringTools::toLower(name.value());
        out += ticketSameAmount(p.amount, doc.amountPaid) ? " " : ": " + ticketAmount(p.amount) + "  ";
    }
    // Drops the spaces that follow the last payment, so the bracket closes right after it.
    return "(" + StringTools::trimRight(out) + ")";
}

// The unit can raise the number of decimals but not bring it below kQtyHeldDecimals, so a unit of
// 0 decimals does not round the quantity to whole pieces.
Result<std::string> TicketLDAO::qtyText(const DocRow& row) {
    Result<int64_t> decimals = ticketQtyDecimals(row);
    if (!decimals.ok()) return failure(decimals.error());
    // Trailing zeros go, but never a decimal the quantity holds: 2.6 pieces print 2.6.
    return NumericTools::removeZeroDecimals(
        row.qty, std::max(static_cast<int>(decimals.value()), NumericTools::kQtyHeldDecimals));
}

// --- HTML ---

std::string TicketLDAO::htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The three parts are not complete HTML on their own. The header opens the page, an outer table
// and the white card; the rows add table rows to the card; the footer closes all of it. They must
// be joined in this order, and a tag added to one part may need its closing tag in another.
Result<std::string> TicketLDAO::ticketHtml(const Doc& doc) {
    Result<std::string> header = ticketHtmlHeader(doc);
    if (!header.ok()) return header;
    Result<std::vector<DocRow>> rows = ticketRowsOf(doc);
    if (!rows.ok()) return failure(rows.error());
    Result<std::string> body = ticketHtmlRows(rows.value());
    if (!body.ok()) return body;
    Result<std::string> footer = ticketHtmlFooter(doc);
    if (!footer.ok()) return footer;
    return header.value() + body.value() + footer.value();
}

Result<std::string> TicketLDAO::ticketHtmlHeader(const Doc& doc) {
    if (std::string e = ticketCheckDoc(doc); !e.empty()) return failure(e);
    const TicketCompany c = ticketCompany();
    std::string out =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
        "<html lang=\"en\">\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
        "<link href=\"https://fonts.googleapis.com/css?family=Roboto\" rel=\"stylesheet\" type=\"text/css\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "</head>\n"
        "<body style=\"background-color:#F5F5F5;margin:0;padding:0;\">\n"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"background-color:#F5F5F5;\">\n"
        "<tr><td align=\"center\" style=\"padding-top:71px;\">\n"
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"background-color:#ffffff;border-radius:3px;"
        "max-width:384px;width:92%;box-shadow:0 1px 3px rgba(0, 0, 0, 0.12);\">\n"
        "<tr><td style=\"height:24px;line-height:24px;font-size:0;\">&nbsp;</td></tr>\n"
        "<tr><td></td></tr>\n"
        "<tr><td align=\"center\" style=\"padding:0 16px;\">\n";
    out += "<h1 style=\"margin:0;font-weight:bold;" + kTicketFont + kTicketDark + "\">" + htmlEscape(c.name) +
           "</h1>\n";
    out += ticketGreyParagraph(c.address);
    out += ticketGreyParagraph(c.zip + " " + c.city + " ");
    out += ticketGreyParagraph(TS::l("1147^Tel:") + " " + c.tel);
    out += ticketGreyParagraph(c.web);
    out += "</td></tr>\n";
    out += "<tr><td style=\"padding:0 16px;\"><table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
           "border=\"0\">\n" + kTicketSeparator + "</table></td></tr>\n";
    out += "<tr><td style=\"height:7px;line-height:7px;font-size:0;\">&nbsp;</td></tr>\n";
    // Name and date are joined first and escaped together. The journal can be used here because of
    // the check at the top.
    out += "<tr><td align=\"left\" style=\"padding:0 16px;\"><p style=\"margin:0;" + kTicketFont + kTicketDark +
           "\">" + htmlEscape(doc.journal()->name + " - " + ticketDate(doc)) + "</p></td></tr>\n";
    out += "<tr><td style=\"padding:0 16px;\"><table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
           "border=\"0\">\n" + kTicketSeparator + "</table></td></tr>\n";
    return out;
}

Result<std::string> TicketLDAO::ticketHtmlRows(const std::vector<DocRow>& rows) {
    std::string out = "<tr><td style=\"padding:0 16px;\">\n"
                      "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\n";
    for (const DocRow& row : rows) {
        Result<std::string> qty = qtyText(row);
        if (!qty.ok()) return qty;
        // Empty parts leave double spaces, which a browser shows as one.
        const std::string description = row.name + " " + row.colorId + " " + row.batchSerialNumber + " " + row.size;
        out += "<tr><td style=\"max-width:75%;" + kTicketFont + kTicketDark + "\">" + htmlEscape(description) +
               "</td><td></td><td align=\"right\" style=\"white-space:nowrap;" + kTicketFont + kTicketDark + "\">" +
               ticketAmount(row.amountVatIncluded) + " " + kTicketEuro + "</td></tr>\n";
        // The discount is printed here in whole percent, while the text ticket keeps at least one
        // decimal: 10 gives "-10%" here and "-10.0%" there.
        const std::string discount =
            row.discountPc == 0.0 ? std::string() : "-" + NumericTools::formatFixed(row.discountPc, 0) + "%";
        // The &times; entity stays outside htmlEscape, which would turn it into visible text. The
        // 13px follows kTicketFont in order to override its size.
        out += "<tr><td colspan=\"3\" style=\"" + kTicketFont + kTicketGrey + "font-size:13px;\">" +
               htmlEscape(qty.value()) + " &times; " + ticketAmount(row.unitPrice) + " " + htmlEscape(discount) +
               "</td></tr>\n";
    }
    out += kTicketSeparator + "</table>\n</td></tr>\n";
    return out;
}

Result<std::string> TicketLDAO::ticketHtmlFooter(const Doc& doc) {
    Result<std::string> payments = detailPayment(doc);
    if (!payments.ok()) return payments;
    Result<std::string> agent = AgentPosLDAO::nameOrCode(doc.agentCode);
    if (!agent.ok()) return failure(agent.error());
    const std::string bold = kTicketFont + kTicketDark + "font-weight:600;";
    std::string out = "<tr><td style=\"padding:0 16px;\">\n"
                      "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\n";
    out += "<tr><td align=\"left\" style=\"" + bold + "\">" + htmlEscape(TS::l("1151^TOTAL TO PAY")) +
           "</td><td></td><td align=\"right\" style=\"" + bold + "\">" +
           htmlEscape(payments.value() + " " + ticketAmount(doc.amountToPay) + " " + kTicketEuro) + "</td></tr>\n";
    out += "<tr><td colspan=\"3\" style=\"height:12px;line-height:12px;font-size:0;\">&nbsp;</td></tr>\n";
    out += kTicketSeparator + "</table>\n</td></tr>\n";
    out += "<tr><td align=\"center\" style=\"padding:0 16px 24px 16px;\">\n";
    out += ticketGreyParagraph(TS::l("1149^You was served by") + " " + agent.value());
    out += ticketGreyParagraph(TS::l("1150^Thank you for your visit"));
    // Closes the card and the outer row that holds it, so the line below the card belongs to the
    // outer table.
    out += "</td></tr>\n</table>\n</td></tr>\n";
    out += "<tr><td align=\"center\" style=\"padding:16px;\">\n";
    // Written out rather than built with ticketGreyParagraph, which would escape the tags of the
    // link.
    out += "<p style=\"margin:0;" + kTicketFont + kTicketGrey +
           "font-size:13px;\">This receipt was sent to you at your request. "
           "<a href=\"https://www.neska.invalid/\" style=\"" + kTicketGrey + "\">neska.invalid</a></p>\n";
    // Ends the outer table, the body and the page that ticketHtmlHeader opened.
    out += "</td></tr>\n</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace neska
