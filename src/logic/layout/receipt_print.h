#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"

namespace neska {

// The control texts of one type of receipt printer, by command name ("init", "cut", "boldOn"...).
struct ReceiptPrinterCommands {
    std::string type;
    std::map<std::string, std::string> commands;
};

// Builds one receipt from a receipt layout: lines "h:" (header, once), "r:" (once for each row of
// the document) and "f:" (footer, once), with the "{{alias.field}}" expressions of layouts,
// between the printer's "init" and "cut".
class ReceiptPrinter {
public:
    explicit ReceiptPrinter(std::map<std::string, std::string> commands) : commands(std::move(commands)) {}

    // Loads the document's rows and fills ticketText: "" or the message (1008, 1009).
    [[nodiscard]] std::string createTicket(const Doc& doc, const std::string& layout);
    // The same over rows already read.
    [[nodiscard]] std::string _createTicket(const Doc& doc, const std::vector<DocRow>& rows, const std::string& layout);
    // (header, rows, footer): the rest of each marked line, each followed by "\n".
    static std::tuple<std::string, std::string, std::string> getLayoutHeaderRowFooter(const std::string& layout);

    // ticketText becomes the "init" command.
    void init();
    // Appends the "cut" command.
    void cut();
    // One byte per character of ticketText: the low eight bits of its code, so that Latin-1 text
    // goes out as Latin-1.
    std::vector<uint8_t> getData() const;

    std::map<std::string, std::string> commands;
    std::string ticketText;  // UTF-8
};

// One raw TCP connection to a receipt printer. Closed by disconnect(), or at the latest when the
// object goes.
class NetworkPrinter {
public:
    NetworkPrinter(std::string host, int port, int timeoutSeconds);
    ~NetworkPrinter();
    NetworkPrinter(const NetworkPrinter&) = delete;
    NetworkPrinter& operator=(const NetworkPrinter&) = delete;

    // Opens the connection within the time-out: "" or text 1019.
    [[nodiscard]] std::string connect();
    // Sends the bytes, connecting first when needed: "" or text 1019 or 1020.
    [[nodiscard]] std::string printTicket(const std::vector<uint8_t>& data);
    // Ends the sending and closes the connection: "" or text 1020 when that fails.
    [[nodiscard]] std::string disconnect();

    const std::string& host() const { return _host; }
    bool isConnected = false;
    int port;
    int timeout;  // seconds

private:
    std::string _host;
    int _socket = -1;
};

class ReceiptPrint {
public:
    // The printer types and their command sets: "StarPRNT" and "ESC/POS".
    static const std::vector<ReceiptPrinterCommands>& printerCommands();
    // The set of that type, or null.
    static const ReceiptPrinterCommands* commandsOf(const std::string& type);

    // The bytes of one receipt of the document with those rows, or the message (1008, 1009).
    static Result<std::string> buildReceipt(const Doc& doc, const std::vector<DocRow>& rows,
                                            const std::string& layoutText, const ReceiptPrinterCommands& commands);

    // Builds the receipt with the commands of printerType, connects to host and port within the
    // time-out, sends it `copy` times over the one connection and disconnects. "" or the message
    // of the first failure; nothing stored changes. A copy of 0 or less prints nothing.
    [[nodiscard]] static std::string printOnNetworkPrinter(const Doc& doc, const std::string& host,
                                                           const std::string& layoutText, int port, int copy = 1,
                                                           int timeoutSeconds = 5,
                                                           const std::string& printerType = "StarPRNT");

    // Sends the bytes `copy` times to host:port: "" or the message (1019, 1020).
    [[nodiscard]] static std::string sendToPrinter(const std::string& host, int port, const std::string& bytes,
                                                   int copy, int timeoutSeconds);

    // UTF-8 text as Windows-1252 bytes ("€" is 0x80); a character it lacks becomes "?".
    static std::string toWindows1252(const std::string& utf8);
};

// The developer's test print: the document 132 of journal "1VC" with the sample layout, on the
// printer that the device setting "receipt_test_printer" names ("host" for port 9100, or
// "host:port").
class ReceiptPrinterTest {
public:
    static constexpr const char* kHostSetting = "receipt_test_printer";
    [[nodiscard]] static std::string printTest();
};

}  // namespace neska
