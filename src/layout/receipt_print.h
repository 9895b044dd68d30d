#pragma once

#include <string>
#include <vector>

#include "om_api/doc.h"
#include "om_api/doc_row.h"
#include "tools/result.h"

namespace neska {

// The commands of one kind of receipt printer.
struct ReceiptPrinterCommands {
    std::string type;
    std::string init;      // reset, sent first
    std::string codePage;  // selects Windows-1252, in which the text is sent
    std::string lineFeed;
    std::string cut;  // feeds the paper out and cuts it
};

// Receipts printed from a receipt layout: lines "h:" (header, once), "r:" (repeated for each row
// of the document) and "f:" (footer, once), with the "{{alias.field}}" expressions of layouts.
class ReceiptPrint {
public:
    // Exactly two printer types: "StarPRNT" and "ESC/POS".
    static const std::vector<ReceiptPrinterCommands>& printerCommands();
    // The commands of that type, or null.
    static const ReceiptPrinterCommands* commandsOf(const std::string& type);

    // The bytes of one receipt of the document with those rows. Fails with the layout error when
    // a kind of line is missing, and when the document has no rows.
    static Result<std::string> buildReceipt(const Doc& doc, const std::vector<DocRow>& rows,
                                            const std::string& layoutText, const ReceiptPrinterCommands& commands);

    // Builds the receipt with the StarPRNT commands whatever the layout's printer type, connects
    // to host and port within the time-out, sends the receipt `copy` times and disconnects.
    // "" or the first error; nothing stored changes.
    [[nodiscard]] static std::string printOnNetworkPrinter(const Doc& doc, const std::string& host,
                                                           const std::string& layoutText,
                                             int port, int copy = 1, int timeoutSeconds = 5);

    // Sends the bytes to host:port over TCP, connecting within the time-out: "" or the error.
    [[nodiscard]] static std::string sendToPrinter(const std::string& host, int port, const std::string& bytes,
                                                   int copy,
                                     int timeoutSeconds);

    // UTF-8 text as Windows-1252 bytes ("€" is 0x80); a character it lacks becomes "?".
    static std::string toWindows1252(const std::string& utf8);
};

}  // namespace neska
