/*
 * Turns a document and a receipt layout into printer bytes and sends them over TCP. The layout's
 * lines are sorted by prefix, their expressions are filled through one solver, and the text is
 * converted to Windows-1252 before the printer's commands are put around it. Sending tries the
 * host's addresses in turn and writes the copies over the first connection that opens. Errors
 * travel back as text, where an empty string means success, or inside a Result.
 */
#include "layout/receipt_print.h"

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

#include "dao_client/doc_row_ldao.h"
#include "dictionary/expression_solver.h"
#include "services/base/log_service.h"
#include "services/base/translation_service.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

// The "{{...}}" expressions of the text, without their braces.
std::vector<std::string> receiptExpressions(const std::string& text) {
    // For "a{{D.nr}}b" the braces are found at 1 and 7, so substr(3, 4) gives "D.nr". A "{{" that
    // is never closed ends the search, and what was found before it is kept.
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
    // -1 means that no socket is held, and the destructor then closes nothing.
    int fd = -1;
    ~ReceiptSocket() {
        if (fd >= 0) ::close(fd);
    }
};

std::string receiptSystemError(int error) { return std::strerror(error); }

// Connects within the time-out: "" and the open socket, or the reason.
std::string receiptConnect(const addrinfo& address, int timeoutMs, ReceiptSocket& socket) {
    socket.fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (socket.fd < 0) return receiptSystemError(errno);
    const int flags = ::fcntl(socket.fd, F_GETFL, 0);
    // Non-blocking mode makes connect return at once, so that poll can limit the wait; a blocking
    // connect would wait as long as the system decides.
    if (flags < 0 || ::fcntl(socket.fd, F_SETFL, flags | O_NONBLOCK) < 0) return receiptSystemError(errno);
    if (::connect(socket.fd, address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS is the normal reply of a non-blocking connect; any other error is final.
        if (errno != EINPROGRESS) return receiptSystemError(errno);
        pollfd p{socket.fd, POLLOUT, 0};
        int ready;
        // A signal can interrupt poll without saying anything about the connection, so the wait is
        // started again.
        do {
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return receiptSystemError(errno);
        if (ready == 0) return "no answer within " + std::to_string(timeoutMs / 1000) + " seconds";
        // The socket also becomes writable when the connection was refused; SO_ERROR tells the two
        // outcomes apart.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return receiptSystemError(errno);
        if (error != 0) return receiptSystemError(error);
    }
    // Sending blocks again, each write bounded by the same time-out.
    if (::fcntl(socket.fd, F_SETFL, flags) < 0) return receiptSystemError(errno);
    // Splits the milliseconds into seconds and microseconds: 1500 gives 1 and 500000.
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return receiptSystemError(errno);
    return "";
}

// send may take only part of the bytes, so the loop goes on from the count already accepted until
// nothing is left.
std::string receiptSendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a connection closed by the printer an error return; otherwise SIGPIPE
        // could end the whole process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // On this blocking socket the code means that the send time-out set in receiptConnect
            // ran out.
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
    // The number of continuation bytes, read from the lead byte. "é" is C3 A9: C3 leaves 3 and
    // asks for one more byte, and (3 << 6) | 0x29 gives 0xE9.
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
    // The sequence is cut off by the end of the text. Moving one byte on keeps the caller's loop
    // advancing.
    if (at + extra >= text.size()) {
        ++at;
        return false;
    }
    for (size_t i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again on
            // its own: C3 41 becomes "?" and then "A".
            ++at;
            return false;
        }
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    at += extra + 1;
    return true;
}

}  // namespace

const std::vector<ReceiptPrinterCommands>& ReceiptPrint::printerCommands() {
    // The table is static, so the pointers that commandsOf returns into it stay valid. The
    // explicit length of 4 keeps the zero byte that ends the ESC/POS cut command, which a plain
    // literal would lose.
    static const std::vector<ReceiptPrinterCommands> table = {
        // ESC @ reset; ESC GS t 32 code page 1252; ESC d 3 feed to the cutter and cut partially.
        {"StarPRNT", "\x1B\x40", std::string("\x1B\x1D\x74\x20", 4), "\n", "\x1B\x64\x03"},
        // ESC @ reset; ESC t 16 code page 1252; GS V 66 0 feed to the cutter and cut partially.
        {"ESC/POS", "\x1B\x40", std::string("\x1B\x74\x10", 3), "\n", std::string("\x1D\x56\x42\x00", 4)},
    };
    return table;
}

const ReceiptPrinterCommands* ReceiptPrint::commandsOf(const std::string& type) {
    for (const ReceiptPrinterCommands& c : printerCommands())
        if (c.type == type) return &c;
    return nullptr;
}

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
        // ASCII and 0xA0 to 0xFF have the same number in both encodings and are copied directly.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // The position in the table gives the byte: U+2019 stands at index 18 and becomes 0x92.
        // Zero entries are bytes without a character and never match, so what is not found stays
        // "?".
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == cp) mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

// Builds the bytes in a fixed order: reset, code page, text, cut. The text itself is the header
// lines, then the whole group of "r:" lines for each document row, then the footer lines. With 2
// "r:" lines and 3 rows, 6 row lines are printed.
Result<std::string> ReceiptPrint::buildReceipt(const Doc& doc, const std::vector<DocRow>& rows,
                                               const std::string& layoutText, const ReceiptPrinterCommands& commands) {
    std::vector<std::string> header, row, footer;
    for (std::string line : StringTools::split(layoutText, "\n")) {
        // Layouts saved with Windows line ends would otherwise carry a carriage return into the
        // print. Lines with none of the three prefixes are ignored.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (StringTools::startsWith(line, "h:")) header.push_back(line.substr(2));
        else if (StringTools::startsWith(line, "r:")) row.push_back(line.substr(2));
        else if (StringTools::startsWith(line, "f:")) footer.push_back(line.substr(2));
    }
    if (header.empty() || row.empty() || footer.empty())
        return failure(TS::l("1008^The receipt layout is not valid.\nIt has to have at least one header (h:), one row "
                             "(r:) and one footer (f:) line.\n\n"));
    if (rows.empty()) return failure(TS::lArgs("1009^The document {0} has no rows.", {DynValue(doc.toString())}));

    ExpressionSolver solver(true);
    // The solver gets its own copy of the document under the alias "D", before the first header
    // line is filled.
    if (std::string e = solver.updateObj("D", std::make_shared<Doc>(doc)); !e.empty()) return failure(e);
    // Collected once from the whole layout and handed to the solver with each row.
    const std::vector<std::string> used = receiptExpressions(layoutText);

    std::string text;
    for (const std::string& line : header) text += solver.replaceExpression(line) + "\n";
    for (const DocRow& r : rows) {
        // Must come before the row's lines are filled, or they would show the values of the
        // previous row.
        if (std::string e = solver.updateObjsFromRow(r, used); !e.empty()) return failure(e);
        for (const std::string& line : row) text += solver.replaceExpression(line) + "\n";
    }
    for (const std::string& line : footer) text += solver.replaceExpression(line) + "\n";

    std::string bytes = commands.init + commands.codePage;
    const std::string encoded = toWindows1252(text);
    // Line ends are replaced after the conversion, so a line break inside a filled value also
    // becomes the printer's line feed.
    for (char c : encoded) {
        if (c == '\n') bytes += commands.lineFeed;
        else bytes += c;
    }
    return bytes + commands.cut;
}

// Looks up the host, connects and writes the same bytes once per copy. An error in a later copy is
// returned although the earlier ones have already been sent.
std::string ReceiptPrint::sendToPrinter(const std::string& host, int port, const std::string& bytes, int copy,
                                        int timeoutSeconds) {
    const std::string where = host + ":" + std::to_string(port);
    if (host.empty() || port <= 0 || port > 65535) return "The receipt printer " + where + " is not a valid address";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is a port number in text form, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0 || !found)
        return "The receipt printer " + where + " cannot be found: " + ::gai_strerror(e);
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);

    // Zero or less means 5 seconds. The limit holds for each address separately, so a host with
    // two silent addresses takes up to twice as long.
    const int timeoutMs = (timeoutSeconds <= 0 ? 5 : timeoutSeconds) * 1000;
    ReceiptSocket socket;
    std::string reason = "no address";
    for (const addrinfo* a = addresses.get(); a; a = a->ai_next) {
        // A failed attempt closes its socket at the end of its turn, and reason then holds the
        // error of the last address tried.
        ReceiptSocket attempt;
        reason = receiptConnect(*a, timeoutMs, attempt);
        if (reason.empty()) {
            // The swap hands the open socket to the outer holder and leaves -1 in attempt, whose
            // destructor would otherwise close the connection.
            std::swap(socket.fd, attempt.fd);
            break;
        }
    }
    if (socket.fd < 0) return "The receipt printer " + where + " does not answer: " + reason;
    for (int i = 0; i < (copy <= 0 ? 1 : copy); ++i) {
        if (std::string e = receiptSendAll(socket.fd, bytes); !e.empty()) {
            ::shutdown(socket.fd, SHUT_RDWR);
            return "The receipt could not be sent to the printer " + where + ": " + e;
        }
    }
    ::shutdown(socket.fd, SHUT_WR);
    return "";
}

// Reads the document's rows, builds the bytes and sends them, stopping at the first error.
// Exceptions become a message too, so callers have only the returned text to check.
std::string ReceiptPrint::printOnNetworkPrinter(const Doc& doc, const std::string& host,
                                                const std::string& layoutText, int port, int copy,
                                                int timeoutSeconds) {
    try {
        LogService::info("ReceiptPrint.printOnNetworkPrinter(" + doc.toString() + ", " + host + ":" +
                         std::to_string(port) + ", copy " + std::to_string(copy) + ")");
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
        if (!rows.ok()) return rows.error();
        // The receipt is always written in StarPRNT commands, whatever the layout says.
        Result<std::string> bytes = buildReceipt(doc, rows.value(), layoutText, *commandsOf("StarPRNT"));
        if (!bytes.ok()) return bytes.error();
        std::string error = sendToPrinter(host, port, bytes.value(), copy, timeoutSeconds);
        if (!error.empty()) LogService::error("ReceiptPrint.printOnNetworkPrinter(" + doc.toString() + "): " + error);
        return error;
    } catch (const std::exception& e) {
        return std::string("The receipt could not be printed: ") + e.what();
    }
}

}  // namespace neska
