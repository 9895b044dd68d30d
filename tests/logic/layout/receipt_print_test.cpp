#include "logic/layout/receipt_print.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/journal.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "support/doc_fixture.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/printer_listener.h"

namespace neska {
namespace {

using test::PrinterListener;

const std::string kStarCut = "\x1B\x64\x02";
const std::string kEscInit = "\x1B\x40";
const std::string kEscCut = std::string("\x1D\x56\x00", 3);

class ReceiptPrintTest : public test::FolderTest {
protected:
    // Numbers in the page settings, the PDF and the receipts never follow the decimal comma.
    test::CommaDecimalLocale comma;

    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(comma.error(), "");
        Journal j;
        j.journalId = "1VC";
        j.type = "CI";
        j.warehouseCode = "W1";
        j.name = "Shop";
        j.sysUId = "uid-receipt-jnl-1VC";
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }

    // A sale with two rows: a shirt and a scarf.
    static Doc sale() {
        Doc doc = test::storeDoc("1VC", "CI", "", "", "TK");
        doc.number = 132;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        storeRow(doc, 1, "Shirt", 2);
        storeRow(doc, 2, "Scarf \xE2\x82\xAC", 1);
        return doc;
    }

    static void storeRow(const Doc& doc, int64_t order, const std::string& name, double qty) {
        DocRow r;
        r.doc_id = doc.id;
        r.journalId = doc.journalId;
        r.rowOrder = order;
        r.name = name;
        r.qty = qty;
        r.docRowId = doc.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-" + r.docRowId;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }

    static std::string cannotConnect(int port) {
        return TS::lArgs("1019^Can't connect to the printer at {0}:{1}\n{2}",
                         {DynValue("127.0.0.1"), DynValue(std::to_string(port)), DynValue("")});
    }
};

TEST_F(ReceiptPrintTest, EachPrinterTypeGetsItsOwnInitAndCutOnEveryCopy) {
    const Doc doc = sale();
    // Marks count only at the very start of a line and in lower case; "h:" alone is an empty line.
    const std::string layout = "h:SHOP\r\nh:\n h:not me\nH:nor me\nr:{{R.name}}\nf:END\nnote\n";
    const std::string text = "SHOP\r\n\nShirt\nScarf \x80\nEND\n";
    struct Case {
        const char* type;
        int copy;
        std::string one;
    };
    const std::vector<Case> cases = {
        {"StarPRNT", 1, text + kStarCut},
        {"StarPRNT", 3, text + kStarCut},
        {"ESC/POS", 2, kEscInit + text + kEscCut},
        {"ESC/POS", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " x" + std::to_string(c.copy));
        PrinterListener printer;
        EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", layout, printer.port(), c.copy, 5, c.type), "");
        std::string expected;
        for (int i = 0; i < c.copy; ++i) expected += c.one;
        EXPECT_EQ(printer.received(), expected);
        // All copies over one connection; none printed still connects.
        EXPECT_EQ(printer.connections(), 1);
    }

    // A layout of bare marks is valid: one empty line each, the row line once per row.
    ReceiptPrinter marks(ReceiptPrint::commandsOf("StarPRNT")->commands);
    EXPECT_EQ(marks.createTicket(doc, "h:\nr:\nf:"), "");
    EXPECT_EQ(marks.ticketText, "\n\n\n\n" + kStarCut);

    // Through the document's layout code: the type is the code's own.
    PrinterListener printer;
    LookupCode code;
    code.code = "RECEIPT";
    code.valueAlphas = {"RECEIPT", "Receipt", "", "", "ESC/POS", "127.0.0.1"};
    code.valueNumerics = {double(printer.port()), 2, 0, 2};
    code.valueComment = layout;
    EXPECT_EQ(DocLDAO::_printNetworkReceipt(doc, code), "");
    EXPECT_EQ(printer.received(), kEscInit + text + kEscCut + kEscInit + text + kEscCut);
}

// The agent who served is named on the printed receipt: by the name the agents' table gives, or by
// the code when that name is blank.
TEST_F(ReceiptPrintTest, TheAgentIsNamedByItsCodeWhenItHasNoName) {
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
             {"ANNA", "Anna Peeters"}, {"BOB", ""}, {"CAT", "  "}}) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        ASSERT_EQ(LookupCodeLDAO("AGENT").save(c), "");
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ANNA", "Anna Peeters"}, {"BOB", "BOB"}, {"CAT", "CAT"}};
    for (const auto& [code, shown] : cases) {
        SCOPED_TRACE(code);
        Doc doc = sale();
        doc.agentCode = code;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        PrinterListener printer;
        EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", "h:SHOP\nr:{{R.name}}\nf:Served by {{D.agentName}}.",
                                                      printer.port(), 1, 5, "StarPRNT"),
                  "");
        EXPECT_EQ(printer.received(), "SHOP\nShirt\nScarf \x80\nServed by " + shown + ".\n" + kStarCut);
    }
}

TEST_F(ReceiptPrintTest, ABadLayoutOrADocumentWithoutRowsSendsNothing) {
    const Doc doc = sale();
    const std::string invalid = TS::l("1008^The receipt layout is not valid.\nIt has to have at least one header (h:), "
                                      "one row (r:) and one footer (f:) line.\n\n");
    for (const char* layout : {"h:a\nf:c", "r:b\nf:c", "h:a\nr:b", " h:a\n r:b\n f:c", ""}) {
        SCOPED_TRACE(layout);
        PrinterListener printer;
        EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", layout, printer.port()), invalid);
        // Wake the listener so that it ends: nothing reached it before.
        NetworkPrinter knock("127.0.0.1", printer.port(), 1);
        ASSERT_EQ(knock.connect(), "");
        ASSERT_EQ(knock.disconnect(), "");
        EXPECT_EQ(printer.received(), "");
    }

    Doc empty = test::storeDoc("1VC", "CI", "", "", "TK");
    empty.number = 133;
    ASSERT_EQ(DocLDAO::justSaveSync(empty), "");
    EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(empty, "127.0.0.1", "h:a\nr:b\nf:c", PrinterListener::closedPort()),
              TS::lArgs("1009^The document {0} has no rows.", {DynValue("1VC 133")}));
    EXPECT_NE(ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", "h:a\nr:b\nf:c", PrinterListener::closedPort(), 1, 5, "PDF"),
              "");
}

TEST_F(ReceiptPrintTest, APrinterThatCannotBeReachedOrBreaksOffIsATextNeverASuccess) {
    const Doc doc = sale();
    const std::string layout = "h:a\nr:{{R.name}}\nf:c";

    // A closed port, a host that does not exist, an empty host.
    const int closed = PrinterListener::closedPort();
    const std::string refused = ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", layout, closed, 2, 1);
    EXPECT_EQ(refused.rfind(cannotConnect(closed), 0), 0u) << refused;
    EXPECT_GT(refused.size(), cannotConnect(closed).size());  // with the system's reason
    for (const char* host : {"no-such-printer.invalid", ""}) {
        const std::string e = ReceiptPrint::printOnNetworkPrinter(doc, host, layout, 9100);
        EXPECT_EQ(e.rfind("Can't connect to the printer at " + std::string(host) + ":9100\n", 0), 0u) << e;
    }

    // A printer that takes the connection and breaks it off: the sending fails with 1020, and so
    // does closing a connection that the printer broke off.
    PrinterListener breaking(0, true);
    NetworkPrinter printer("127.0.0.1", breaking.port(), 2);
    ASSERT_EQ(printer.connect(), "");
    EXPECT_TRUE(printer.isConnected);
    // The reset has reached this side when the socket reports it.
    std::string sent;
    const std::vector<uint8_t> data(64 * 1024, 'x');
    for (int i = 0; i < 50 && sent.empty(); ++i) {
        sent = printer.printTicket(data);
        if (sent.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string cannotPrint = "Can't print to the printer at 127.0.0.1:" + std::to_string(breaking.port()) + "\n";
    EXPECT_EQ(sent.rfind(cannotPrint, 0), 0u) << sent;
    EXPECT_EQ(printer.disconnect().rfind(cannotPrint, 0), 0u);
    EXPECT_FALSE(printer.isConnected);
    EXPECT_EQ(breaking.connections(), 1);

    // Sending before connecting connects first.
    PrinterListener later;
    NetworkPrinter lazy("127.0.0.1", later.port(), 2);
    EXPECT_EQ(lazy.printTicket({'o', 'k'}), "");
    EXPECT_EQ(lazy.disconnect(), "");
    EXPECT_EQ(later.received(), "ok");
}

TEST_F(ReceiptPrintTest, NoAnswerWithinTheTimeOutIsText1019) {
    // A listener whose queue is full and that never accepts: further connections get no answer.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    const int port = ntohs(a.sin_port);
    std::string answer;
    // Fill the queue until a connection no longer gets through.
    std::vector<std::unique_ptr<NetworkPrinter>> open;
    for (int i = 0; i < 8 && answer.empty(); ++i) {
        open.push_back(std::make_unique<NetworkPrinter>("127.0.0.1", port, 1));
        answer = open.back()->connect();
    }
    EXPECT_EQ(answer.rfind(cannotConnect(port), 0), 0u) << answer;
    EXPECT_NE(answer.find("1 seconds"), std::string::npos) << answer;
    ::close(fd);
}

TEST_F(ReceiptPrintTest, TheTestPrintGoesToTheSetPrinter) {
    EXPECT_NE(ReceiptPrinterTest::printTest().find("receipt_test_printer"), std::string::npos);
    ASSERT_EQ(Settings::save(ReceiptPrinterTest::kHostSetting, DynValue("127.0.0.1")), "");
    // Document 1VC 132 does not exist yet.
    EXPECT_NE(ReceiptPrinterTest::printTest(), "");
    sale();
    // Port 9100 when this machine lets a test listen there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(9100);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        EXPECT_EQ(ReceiptPrinterTest::printTest().rfind("Can't connect to the printer at 127.0.0.1:9100", 0), 0u);
        return;
    }
    std::string received;
    std::thread reader([&] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return;
        const int c = ::accept(fd, nullptr, nullptr);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, static_cast<size_t>(n));
        ::close(c);
    });
    EXPECT_EQ(ReceiptPrinterTest::printTest(), "");
    reader.join();
    ::close(fd);
    EXPECT_NE(received.find("Shirt"), std::string::npos);
    EXPECT_EQ(received.substr(received.size() - 3), kStarCut);
}

}  // namespace
}  // namespace neska
