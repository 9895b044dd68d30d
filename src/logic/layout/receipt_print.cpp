/*
 * Fills a receipt layout from a document and its rows, turns the text into Windows-1252 bytes and
 * sends them to a printer over TCP. ReceiptPrinter gathers the ticket text between the control
 * codes of its command set; NetworkPrinter owns one socket, used in the order connect, printTicket
 * for each copy, disconnect. Most steps return "" for success or the reason as text, and the next
 * step runs only after an empty one. The ticket is built in full before a connection is opened.
 * Building and sending can also be called separately, with the bytes passed between them as a
 * string.
 */
#include "logic/layout/receipt_print.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "model/dictionary/expression_solver.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"

namespace neska {

namespace {

// The "{{...}}" expressions of the text, without their braces.
std::vector<std::string> receiptExpressions(const std::string& text) {
    // Expressions come in the order of the text, repeats included. An opening without its "}}"
    // ends the search: "{{a}} {{b" gives just "a".
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find("{{", at)) != std::string::npos) {
        const size_t end = text.find("}}", at + 2);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at + 2, end - at - 2));
        at = end + 2;
    }
    return out;
}

// Closes the socket on every path.
struct ReceiptSocket {
    // -1 means that there is nothing to close. After a failed attempt the descriptor stays here,
    // so it is closed before the next address is tried.
    int fd = -1;
    ~ReceiptSocket() {
        if (fd >= 0) ::close(fd);
    }
};

std::string receiptSystemError(int error) { return std::strerror(error); }

// Connects within the time-out: "" and the open socket, or the reason.
std::string receiptConnect(const addrinfo& address, int timeoutMs, ReceiptSocket& socket) {
    // SOCK_CLOEXEC keeps the connection from being inherited by programs that this process starts.
    socket.fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (socket.fd < 0) return receiptSystemError(errno);
    // A blocking connect would wait as long as the system likes. Without blocking it returns at
    // once and poll sets the limit; the old flags are kept to be put back afterwards.
    const int flags = ::fcntl(socket.fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket.fd, F_SETFL, flags | O_NONBLOCK) < 0) return receiptSystemError(errno);
    if (::connect(socket.fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return receiptSystemError(errno);
        pollfd p{socket.fd, POLLOUT, 0};
        int ready;
        do {
            // A signal may interrupt the wait, which then starts again with the full time-out.
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return receiptSystemError(errno);
        if (ready == 0) return "no answer within " + std::to_string(timeoutMs / 1000) + " seconds";
        int error = 0;
        socklen_t length = sizeof error;
        // poll reports the socket as ready for a refused connection as well as for an open one;
        // SO_ERROR tells which of the two it was.
        if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return receiptSystemError(errno);
        if (error != 0) return receiptSystemError(error);
    }
    // Sending blocks again, each write bounded by the same time-out.
    if (::fcntl(socket.fd, F_SETFL, flags) < 0) return receiptSystemError(errno);
    timeval tv{};
    // Split into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return receiptSystemError(errno);
    return "";
}

// send may take just a part of the bytes, so the loop goes on from where it stopped. Success means
// that the system has accepted all the bytes, not that the printer has printed them.
std::string receiptSendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the whole process.
        const ssize_t n = ::send(fd, reinterpret_cast<const char*>(bytes.data()) + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // On a blocking socket with SO_SNDTIMEO this error means that the time-out ran out
            // before any byte could be queued.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return "the printer stopped reading";
            return receiptSystemError(errno);
        }
        sent += static_cast<size_t>(n);
    }
    return "";
}

// The code point whose UTF-8 form starts at `at`, moving past it; false for a malformed sequence.
bool receiptDecode(const std::string& text, size_t& at, uint32_t& cp) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    size_t extra;
    if (c < 0x80) {
        cp = c;
        extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        ++at;
        return false;
    }
    // The last byte of the sequence would lie beyond the end of the text. Only the lead byte is
    // skipped, so the bytes after it are looked at again.
    if (at + extra >= text.size()) {
        ++at;
        return false;
    }
    for (size_t i = 1; i <= extra; ++i) {
        // Skipping one byte instead of the whole sequence keeps a good character that follows a
        // broken one: "\xC3" before "A" fails once, and then "A" is read.
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return false;
        }
        // Each further byte adds six bits. The euro sign E2 82 AC starts with 0x2, becomes 0x82
        // and ends as 0x20AC.
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    at += extra + 1;
    return true;
}

std::string receiptWhere(const std::string& host, int port) { return host + ":" + std::to_string(port); }

std::string receiptCannotConnect(const std::string& host, int port, const std::string& reason) {
    return TS::lArgs("1019^Can't connect to the printer at {0}:{1}\n{2}",
                     {DynValue(host), DynValue(std::to_string(port)), DynValue(reason)});
}

std::string receiptCannotPrint(const std::string& host, int port, const std::string& reason) {
    return TS::lArgs("1020^Can't print to the printer at {0}:{1}\n{2}",
                     {DynValue(host), DynValue(std::to_string(port)), DynValue(reason)});
}

}  // namespace

// --- Command sets ---

const std::vector<ReceiptPrinterCommands>& ReceiptPrint::printerCommands() {
    // Commands with a zero byte are built with their length, since a string made from a plain
    // literal would end before the zero and lose it. An empty text means that the command adds
    // nothing to the ticket.
    static const std::vector<ReceiptPrinterCommands> table = {
        {"StarPRNT",
         {{"init", ""},
          {"cut", "\x1B\x64\x02"},
          {"boldOn", ""},
          {"boldOff", ""},
          {"underline1", ""},
          {"underline2", ""},
          {"underlineOff", ""},
          {"largeOn", ""},
          {"largeOff", ""}}},
        {"ESC/POS",
         {{"init", "\x1B\x40"},
          {"cut", std::string("\x1D\x56\x00", 3)},
          {"boldOn", "\x1B\x45\x01"},
          {"boldOff", std::string("\x1B\x45\x00", 3)},
          {"underline1", "\x1B\x2D\x01"},
          {"underline2", "\x1B\x2D\x02"},
          {"underlineOff", std::string("\x1B\x2D\x00", 3)},
          {"largeOn", "\x1D\x21\x11"},
          {"largeOff", std::string("\x1D\x21\x00", 3)}}},
    };
    return table;
}

// The type must match exactly, upper and lower case included; an unknown one gives nullptr. The
// pointer leads into the static table, so the caller keeps it without owning it.
const ReceiptPrinterCommands* ReceiptPrint::commandsOf(const std::string& type) {
    for (const ReceiptPrinterCommands& c : printerCommands())
        if (c.type == type) return &c;
    return nullptr;
}

// Writes one byte for each code point and one "?" for each malformed byte skipped, so the result
// is never longer than the input.
std::string ReceiptPrint::toWindows1252(const std::string& utf8) {
    // The code points that Windows-1252 keeps in 0x80-0x9F.
    static const uint32_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        uint32_t cp = 0;
        if (!receiptDecode(utf8, at, cp)) {
            out += '?';
            continue;
        }
        // These code points have the same number in both encodings. Codes below 0x80 include the
        // control characters, which is how the printer commands inside the ticket text come
        // through unchanged; a command byte of 0x80 or above would be read as UTF-8 and altered.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // The index in the table gives the byte: U+2019 stands at 18 and becomes 0x92. A code
        // point that is not in the table stays "?".
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == cp) mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

// --- One receipt ---

std::tuple<std::string, std::string, std::string> ReceiptPrinter::getLayoutHeaderRowFooter(const std::string& layout) {
    // Sorts the lines by prefix, keeping their order within each part; the parts may be mixed in
    // the layout, and a line with any other start is dropped. A bare "h:" still counts as a
    // header, since it adds a line break.
    std::string header, rows, footer;
    for (const std::string& line : StringTools::split(layout, "\n")) {
        if (StringTools::startsWith(line, "h:")) header += line.substr(2) + "\n";
        else if (StringTools::startsWith(line, "r:")) rows += line.substr(2) + "\n";
        else if (StringTools::startsWith(line, "f:")) footer += line.substr(2) + "\n";
    }
    return {header, rows, footer};
}

// Assigns instead of appending, so the text of an earlier ticket is dropped and one printer object
// can build several in turn.
void ReceiptPrinter::init() {
    auto it = commands.find("init");
    ticketText = it == commands.end() ? std::string() : it->second;
}

void ReceiptPrinter::cut() {
    if (auto it = commands.find("cut"); it != commands.end()) ticketText += it->second;
}

std::vector<uint8_t> ReceiptPrinter::getData() const {
    // Latin-1 text goes out as its own bytes; the few characters Windows-1252 adds (the euro
    // sign first) as that code page's bytes, anything else as "?". Cutting a code to its low
    // byte would print another character (U+20AC as "\xAC", U+0150 as "P").
    const std::string bytes = ReceiptPrint::toWindows1252(ticketText);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string ReceiptPrinter::createTicket(const Doc& doc, const std::string& layout) {
    // The layout is checked before the rows are read.
    const auto [header, rows, footer] = getLayoutHeaderRowFooter(layout);
    // With a part missing, _createTicket is called just for its message. It tests the layout
    // before the rows, so the empty row list is not what gets reported.
    if (header.empty() || rows.empty() || footer.empty()) return _createTicket(doc, {}, layout);
    Result<std::vector<DocRow>> read = DocRowLDAO::getListOfDoc(doc);
    if (!read.ok()) return read.error();
    return _createTicket(doc, read.value(), layout);
}

std::string ReceiptPrinter::_createTicket(const Doc& doc, const std::vector<DocRow>& docRows,
                                          const std::string& layout) {
    const auto [header, rows, footer] = getLayoutHeaderRowFooter(layout);
    if (header.empty() || rows.empty() || footer.empty())
        return TS::l("1008^The receipt layout is not valid.\nIt has to have at least one header (h:), one row "
                     "(r:) and one footer (f:) line.\n\n");
    // Past this point there is at least one row, which the call to front() below relies on.
    if (docRows.empty()) return TS::lArgs("1009^The document {0} has no rows.", {DynValue(DocLDAO::getJnlNumber(doc))});

    ExpressionSolver solver(true);
    // The document as the caller holds it (its payments among them), not as last stored.
    if (std::string e = solver.updateObj("D", std::make_shared<Doc>(doc)); !e.empty()) return e;
    // Collected once from the whole layout, so header, rows and footer share one list of
    // expressions.
    const std::vector<std::string> used = receiptExpressions(layout);
    // The header may name things that are reached through a row, so the first row is loaded before
    // the header is filled.
    if (std::string e = solver.updateObjsFromRow(docRows.front(), used); !e.empty()) return e;
    init();
    ticketText += solver.replaceExpression(header);
    for (const DocRow& row : docRows) {
        // A failure here leaves a partial ticketText behind, so getData is to be called only after
        // an empty error, as buildReceipt and printOnNetworkPrinter do.
        if (std::string e = solver.updateObjsFromRow(row, used); !e.empty()) return e;
        // The whole block of "r:" lines repeats for each row: two such lines and three rows print
        // six lines.
        ticketText += solver.replaceExpression(rows);
    }
    // The objects of the last row are still loaded here, so an expression in the footer that
    // depends on a row takes its value from that one.
    ticketText += solver.replaceExpression(footer);
    cut();
    return "";
}

Result<std::string> ReceiptPrint::buildReceipt(const Doc& doc, const std::vector<DocRow>& rows,
                                               const std::string& layoutText, const ReceiptPrinterCommands& commands) {
    ReceiptPrinter printer(commands.commands);
    if (std::string e = printer._createTicket(doc, rows, layoutText); !e.empty()) return failure(e);
    const std::vector<uint8_t> data = printer.getData();
    // The string carries raw printer bytes, zeros among them for some commands, so its size counts
    // and not a terminating zero.
    return std::string(data.begin(), data.end());
}

// --- The connection ---

NetworkPrinter::NetworkPrinter(std::string host, int port, int timeoutSeconds)
    : port(port), timeout(timeoutSeconds), _host(std::move(host)) {}

// Closes a connection that was not ended by disconnect, which is the way to learn of a late error.
NetworkPrinter::~NetworkPrinter() {
    if (_socket >= 0) ::close(_socket);
}

// Starts afresh each time: an open connection is closed first, so that calling this again leaks no
// descriptor.
std::string NetworkPrinter::connect() {
    isConnected = false;
    if (_socket >= 0) {
        ::close(_socket);
        _socket = -1;
    }
    if (_host.empty() || port <= 0 || port > 65535)
        return receiptCannotConnect(_host, port, receiptWhere(_host, port) + " is not a valid address");
    addrinfo hints{};
    // Accepts IPv4 and IPv6 addresses alike; the port is passed as digits, so no service name is
    // looked up.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = ::getaddrinfo(_host.c_str(), service.c_str(), &hints, &found); e != 0 || !found)
        return receiptCannotConnect(_host, port, std::string("the host cannot be found: ") + ::gai_strerror(e));
    // Frees the address list on every return below.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);

    // The limit holds for each address in turn: a host with two silent addresses may take 10
    // seconds at the default of 5. A time-out of 0 or less also means 5.
    const int timeoutMs = (timeout <= 0 ? 5 : timeout) * 1000;
    std::string reason = "no address";
    for (const addrinfo* a = addresses.get(); a; a = a->ai_next) {
        ReceiptSocket attempt;
        // Each attempt overwrites the reason, so when all fail the message tells of the last
        // address.
        reason = receiptConnect(*a, timeoutMs, attempt);
        if (reason.empty()) {
            // _socket is -1 here, so the swap hands over the open descriptor and leaves the
            // attempt nothing to close.
            std::swap(_socket, attempt.fd);
            isConnected = true;
            return "";
        }
    }
    return receiptCannotConnect(_host, port, reason);
}

// Connects by itself when there is no connection, so a ticket printed after disconnect opens a new
// one.
std::string NetworkPrinter::printTicket(const std::vector<uint8_t>& data) {
    if (!isConnected)
        if (std::string e = connect(); !e.empty()) return e;
    if (std::string e = receiptSendAll(_socket, data); !e.empty()) return receiptCannotPrint(_host, port, e);
    return "";
}

std::string NetworkPrinter::disconnect() {
    // Without a socket there is nothing to end, so a second call succeeds too.
    if (_socket < 0) {
        isConnected = false;
        return "";
    }
    // The end of the data goes after every queued byte; a connection the printer broke off
    // tells it here.
    std::string error;
    if (::shutdown(_socket, SHUT_WR) != 0) error = receiptSystemError(errno);
    int pending = 0;
    socklen_t length = sizeof pending;
    // Asks for an error that arrived after the last send returned. It is read only when shutdown
    // went well, so the first reason is the one reported.
    if (error.empty() && ::getsockopt(_socket, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending != 0)
        error = receiptSystemError(pending);
    // Runs even after an error above, so that the descriptor is released on every path.
    if (::close(_socket) != 0 && error.empty()) error = receiptSystemError(errno);
    _socket = -1;
    isConnected = false;
    return error.empty() ? std::string() : receiptCannotPrint(_host, port, error);
}

std::string ReceiptPrint::sendToPrinter(const std::string& host, int port, const std::string& bytes, int copy,
                                        int timeoutSeconds) {
    NetworkPrinter printer(host, port, timeoutSeconds);
    if (std::string e = printer.connect(); !e.empty()) return e;
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // All copies go over one connection as the same bytes. A count of 0 or less connects and
    // disconnects without sending anything.
    for (int i = 0; i < copy; ++i) {
        if (std::string e = printer.printTicket(data); !e.empty()) {
            (void)printer.disconnect();
            return e;
        }
    }
    return printer.disconnect();
}

// --- Printing ---

std::string ReceiptPrint::printOnNetworkPrinter(const Doc& doc, const std::string& host,
                                                const std::string& layoutText, int port, int copy,
                                                int timeoutSeconds, const std::string& printerType) {
    const std::string what = "ReceiptPrint.printOnNetworkPrinter(doc " + std::to_string(doc.id) + ", " +
                             receiptWhere(host, port) + ", " + printerType + ", copy " + std::to_string(copy) + ")";
    try {
        LogService::info(what);
        const ReceiptPrinterCommands* commands = commandsOf(printerType);
        if (!commands) return "The printer type '" + printerType + "' is not a receipt printer type";
        ReceiptPrinter receipt(commands->commands);
        // Built before connecting, so an invalid layout or a document without rows never opens a
        // connection.
        if (std::string e = receipt.createTicket(doc, layoutText); !e.empty()) return e;

        NetworkPrinter printer(host, port, timeoutSeconds);
        std::string error = printer.connect();
        if (error.empty()) {
            const std::vector<uint8_t> data = receipt.getData();
            for (int i = 0; i < copy && error.empty(); ++i) error = printer.printTicket(data);
            // The connection is ended after a failed copy as well, but its own result is dropped
            // so that the reason of the failed print is kept.
            if (!error.empty()) (void)printer.disconnect();
            else error = printer.disconnect();
        }
        // The log entry takes the message up to its first line break; the caller gets the full
        // text.
        if (!error.empty()) LogService::error(what + ": " + StringTools::split(error, "\n").front());
        return error;
    } catch (const std::exception& e) {
        return std::string("The receipt could not be printed: ") + e.what();
    }
}

std::string ReceiptPrinterTest::printTest() {
    const std::string host = Settings::get(kHostSetting, true).asString();
    if (StringTools::trim(host).empty())
        return std::string("No test receipt printer is set: the device setting '") + kHostSetting + "' is empty";
    Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync("1VC", 132);
    if (!doc.ok()) return doc.error();
    // A failed read and a document that was not found are separate cases: the Result can be good
    // and still hold no document.
    if (!doc.value()) return "The test document 1VC 132 does not exist";
    // "host" or "host:port"; port 9100 unless the setting names another.
    std::string name = StringTools::trim(host);
    int port = 9100;
    // A port is split off only when there is exactly one colon. "printer:9101" gives the host
    // "printer" and port 9101, while an IPv6 address such as "fe80::1" is kept whole and uses port
    // 9100.
    if (const size_t colon = name.rfind(':'); colon != std::string::npos && name.find(':') == colon) {
        const std::optional<int64_t> n = NumericTools::parseInt(name.substr(colon + 1));
        if (!n || *n < 1 || *n > 65535) return "The test receipt printer '" + name + "' has no valid port";
        port = static_cast<int>(*n);
        name = name.substr(0, colon);
    }
    return ReceiptPrint::printOnNetworkPrinter(*doc.value(), name, DocLDAO::defaultReceiptLayout(), port);
}

}  // namespace neska
