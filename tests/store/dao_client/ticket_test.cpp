

/*
 * Checks how a sale becomes a receipt, either as a text or HTML ticket handed to an email sender,
 * or as a byte stream for a network printer. The fixture stores settings, codes, an agent and two
 * journals, and each sale adds a document with its rows. Rows, names and settings are then found
 * in the store, while amounts, date and agent code are taken from the document passed in, so tests
 * can change these on a copy without saving. The email sender and the printer function are
 * process-wide hooks: a test that replaces one puts the real one back before it goes on to need
 * it.
 */
#include <optional>
#include <string>
#include <vector>

#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "logic/email/email_sender.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/ticket_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "logic/layout/receipt_print.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "support/comma_locale.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/printer_listener.h"
#include "base/tools/string_tools.h"

namespace neska {
namespace {

using test::must;
using test::PrinterListener;

// The euro sign as its three UTF-8 bytes, as the text and HTML tickets hold it. On the way to a
// printer it shrinks to the single byte 0x80.
const std::string kEuro = "\xE2\x82\xAC";

// Builds a layout code in memory only; nothing is stored. The numbers are read by position: first
// the port, second the time-out, fourth the copies. The memo carries the layout text, and without
// one the default layout is used.
LookupCode ticketLayout(const std::string& type, const std::string& host, std::vector<double> numerics,
                        std::optional<std::string> memo = std::nullopt) {
    LookupCode c;
    c.code = "RECEIPT";
    // Positions count here: index 4 is the printer type and index 5 the host, the two values that
    // decide whether the layout is a network printer.
    c.valueAlphas = {"RECEIPT", "Receipt", "", "", type, host};
    c.valueNumerics = std::move(numerics);
    c.valueComment = std::move(memo);
    return c;
}

// Gives each test the same small shop. The helpers that use ASSERT return void because the macro
// leaves the function with a plain return; sale() returns a document and therefore uses EXPECT.
class TicketTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The company name holds an ampersand, an apostrophe and angle brackets on purpose: the
        // text ticket has to show them as they are and the HTML ticket has to escape them.
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"COMPANY_NAME", "Tom & Jerry's <Shop>"},
                 {"COMPANY_ADDRESS", "Rue Haute 1"},
                 {"COMPANY_ZIP", "1000"},
                 {"COMPANY_CITY", "Bruxelles"},
                 {"COMPANY_TEL", "02 555 00 00"},
                 {"COMPANY_WEB", "shop.example"}})
            ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue(value)), "");
        // The number of a unit is its count of decimals, 3 for KG and 0 for PC. BOX is left out so
        // that a test can use a unit that is not stored.
        addCode("UNIT", "KG", "kilogram", 3);
        addCode("UNIT", "PC", "piece", 0);
        addCode("PAYMODE", "CASH", "Cash", 1);
        // The mixed case of the name lets the footer test see that payment names are printed in
        // lower case, here as "bank card".
        addCode("PAYMODE", "CARD", "Bank CARD", 2);
        AgentPos agent = must(AgentPosLDAO::create());
        agent.agentCode = "AG1";
        agent.name = "Alice";
        ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
        storeShopJournal("POS", "");
        // The blanks around B1 are deliberate: the branch's settings must still be found under the
        // prefix "B1_".
        storeShopJournal("POSB", " B1 ");
    }

    static void storeShopJournal(const std::string& id, const std::string& bookingCompany) {
        Journal j;
        j.journalId = id;
        j.type = "CI";
        j.warehouseCode = "W1";
        j.name = "Shop";
        j.bookingCompany = bookingCompany;
        // Built from the journal id so that the two journals do not share a unique id.
        j.sysUId = "uid-ticket-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }

    static void addCode(const std::string& table, const std::string& code, const std::string& name, double number) {
        LookupCodeLDAO codes(table);
        ASSERT_TRUE(codes.isTable("test"));
        // Starts from create() because the indexed writes below need the value lists to have those
        // entries already.
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        c.valueNumerics[0] = number;
        ASSERT_EQ(codes.save(c), "");
    }

    // A sale of journal "POS" with a shirt (2 pieces, 10 % off) and half a kilogram of cheese.
    static Doc sale(const std::string& journalId = "POS") {
        // The document is stored before its rows, since each row copies its id, journal and docId.
        // No date is set here, so the 04/03/2025 10:00 that the tickets show comes with the stored
        // document.
        Doc doc = test::storeDoc(journalId, "CI", "", "", "TK");
        doc.agentCode = "AG1";
        // The sum of the two rows, 18 + 6.25, paid in full; the footer therefore takes its short
        // form unless a test changes one of the amounts.
        doc.amountToPay = 24.25;
        doc.amountPaid = 24.25;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        // 2 x 10.00 is 20.00, less 10 % is 18.00. The cheese below is 0.5 x 12.50 = 6.25 without
        // discount.
        storeRow(doc, 1, "Shirt", "Red", "", "L", "PC", 2, 10, 10, 18);
        storeRow(doc, 2, "Cheese", "", "", "", "KG", 0.5, 12.5, 0, 6.25);
        // Put on the returned document after its last save in this helper; tests replace the list
        // on their own copy.
        doc.setDocPayments({payment("CASH", 24.25)});
        return doc;
    }

    // Stores one row of a document that already has its id. The amount is taken as given and not
    // worked out from quantity, price and discount, so the caller has to pass figures that agree.
    // The document's own totals are not touched.
    static void storeRow(const Doc& doc, int64_t order, const std::string& name, const std::string& color,
                         const std::string& batch, const std::string& size, const std::string& unit, double qty,
                         double unitPrice, double discountPc, double amountVatIncluded) {
        DocRow r;
        r.doc_id = doc.id;
        r.journalId = doc.journalId;
        r.rowOrder = order;
        r.name = name;
        r.colorId = color;
        r.batchSerialNumber = batch;
        r.size = size;
        r.unit = unit;
        r.qty = qty;
        r.unitPrice = unitPrice;
        r.discountPc = discountPc;
        r.amountVatIncluded = amountVatIncluded;
        // The order number makes both ids unique within the document, for example "-R3" for the
        // third row, so one order must not be used twice for the same document.
        r.docRowId = doc.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-" + r.docRowId;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }

    // The mode is not checked against the stored codes, which lets a test pay with "GIFT", a mode
    // that has no name.
    static DocPayment payment(const std::string& mode, double amount) {
        DocPayment p;
        p.paymentModeCode = mode;
        p.amount = amount;
        return p;
    }

    // The closing lines shared by the text ticket and its footer. They fit only a document served
    // by agent AG1, whose stored name is Alice.
    static std::string servedAndThanks() {
        return TS::l("1149^You was served by") + " Alice\r\n" + TS::l("1150^Thank you for your visit") + "\r\n";
    }
};

// Compares the whole ticket byte for byte, so a moved blank or another line ending fails. Header
// lines end with a line feed, rows and footer with carriage return and line feed.
TEST_F(TicketTest, TextTicketHasTheHeaderRowsAndFooterLineByLine) {
    const Doc doc = sale();
    const std::string dashes(43, '-');
    // The translated title is trimmed on the right and one blank put before the date, so the
    // expected text does not depend on how the translation ends.
    const std::string expected =
        StringTools::trimRight(TS::l("1146^RE\xC3\x87U DE CAISSE DU ")) + " 04/03/2025 10:00\n" + dashes + "\n" +
        "Tom & Jerry's <Shop>\nRue Haute 1\n1000 Bruxelles\n" + TS::l("1147^Tel:") + " 02 555 00 00\nshop.example\n" +
        dashes + "\n" +
        // Quantities follow their unit's decimals: 2 pieces, half a kilogram.
        "2  x  Shirt - Red - L (10.00 " + kEuro + " -10.0%)\r\n18.00 " + kEuro + "\r\n\r\n" +
        "0.5  x  Cheese (12.50 " + kEuro + ")\r\n6.25 " + kEuro + "\r\n\r\n" +
        TS::l("1148^TOTAL") + ": 24.25 " + kEuro + " (cash)\r\n\r\n" + servedAndThanks();
    EXPECT_EQ(must(TicketLDAO::ticketText(doc)), expected);

    // The same bytes whatever the process locale says about the decimal mark.
    test::CommaDecimalLocale comma;
    // Without this check a locale that could not be set would leave the decimal point in place,
    // and the comparisons below would pass without proving anything.
    ASSERT_EQ(comma.error(), "");
    EXPECT_EQ(must(TicketLDAO::ticketText(doc)), expected);
    const std::string html = must(TicketLDAO::ticketHtml(doc));
    EXPECT_NE(html.find(">0.5 &times; 12.50 <"), std::string::npos);
    EXPECT_NE(html.find(">6.25 " + kEuro + "<"), std::string::npos);
}

// An agent imported without a name, or a code no agent has, is named by its code.
TEST_F(TicketTest, TheServingAgentIsNamedByItsCodeWhenItHasNoName) {
    AgentPos blank = must(AgentPosLDAO::create());
    blank.agentCode = "AG2";
    // Blanks only, to show that such a name counts as none.
    blank.name = "  ";
    ASSERT_EQ(AgentPosLDAO::justSaveSync(blank), "");
    // AG2 is stored with a blank name and GONE is not stored at all; both must end in the same
    // line with the code.
    for (const char* code : {"AG2", "GONE"}) {
        SCOPED_TRACE(code);
        Doc doc = sale();
        doc.agentCode = code;
        const std::string served = TS::l("1149^You was served by") + " " + code + "\r\n";
        EXPECT_NE(must(TicketLDAO::ticketText(doc)).find(served), std::string::npos);
        EXPECT_NE(must(TicketLDAO::ticketHtml(doc)).find(TS::l("1149^You was served by") + " " + code),
                  std::string::npos);
    }
}

// The decimals of a unit neither pad nor cut what is shown: 0.5 KG stays "0.5" despite three
// decimals, and 2.6 PC stays "2.6" despite none.
TEST_F(TicketTest, QuantitiesTakeTheDecimalsOfTheirUnit) {
    // Stored so that a row without a unit can find KG through its item id.
    Item cheese;
    cheese.itemId = "CHEESE";
    cheese.unit = "KG";
    cheese.sysUId = "uid-ticket-item-cheese";
    ASSERT_EQ(ItemLDAO::justSaveSync(cheese), "");
    struct Case {
        const char* name;
        std::string unit;
        std::string itemId;
        double qty;
        std::string expected;
    };
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, so printing every digit held would be
    // wrong; the case expects "0.3", while 0.1234 and 1.257 must keep all of theirs.
    const std::vector<Case> cases = {
        {"pieces have none", "PC", "", 2, "2"},
        {"pieces keep the decimals they hold", "PC", "", 2.6, "2.6"},
        {"kilograms keep what they hold", "KG", "", 0.1234, "0.1234"},
        {"trailing zeros go", "KG", "", 0.5, "0.5"},
        {"the item's unit when the row has none", "", "CHEESE", 0.75, "0.75"},
        {"a unit that is not stored has two", "BOX", "", 1.5, "1.5"},
        {"no unit at all keeps what it holds", "", "", 1.257, "1.257"},
        {"a binary sum shows as its decimal", "PC", "", 0.1 + 0.2, "0.3"},
        {"negative quantities of a return", "PC", "", -1, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is never stored: unit, item id and quantity are all that these cases set.
        DocRow row;
        row.unit = c.unit;
        row.itemId = c.itemId;
        row.qty = c.qty;
        EXPECT_EQ(must(TicketLDAO::qtyText(row)), c.expected);
    }
}

// The footer has two forms. When paid equals due, a single total line names the payment modes;
// otherwise three lines give the total to pay, the amount paid and the balance.
TEST_F(TicketTest, FooterFollowsWhatWasPaid) {
    struct Case {
        const char* name;
        double toPay;
        double paid;
        std::vector<DocPayment> payments;
        std::string expected;
    };
    const std::string total = TS::l("1148^TOTAL") + ": 25.00 " + kEuro + " ";
    const std::string toPay = TS::l("1151^TOTAL TO PAY") + ": 25.00 " + kEuro + "\r\n";
    const std::string paid = TS::l("273^Paid") + ": ";
    const std::string balance = TS::l("796^Balance") + ": ";
    // The balance is due minus paid: 25 - 20 gives 5.00, and 25 - 30 gives -5.00 with its sign
    // kept. Amounts per mode appear only when more than one payment is left after dropping zero
    // ones. With no payment at all the blank after the euro sign remains.
    const std::vector<Case> cases = {
        {"paid in one mode", 25, 25, {payment("CASH", 25)}, total + "(cash)\r\n\r\n"},
        {"paid in two modes, a zero line left out", 25, 25,
         {payment("CASH", 20), payment("CARD", 0), payment("CARD", 5)},
         total + "(cash: 20.00  bank card: 5.00)\r\n\r\n"},
        {"a mode without code name shows its code", 25, 25, {payment("GIFT", 25)}, total + "(gift)\r\n\r\n"},
        {"partly paid", 25, 20, {payment("CASH", 20)},
         toPay + paid + "20.00 " + kEuro + " (cash)\r\n" + balance + "5.00 " + kEuro + "\r\n\r\n"},
        {"not paid", 25, 0, {},
         toPay + paid + "0.00 " + kEuro + " \r\n" + balance + "25.00 " + kEuro + "\r\n\r\n"},
        {"paid more than due", 25, 30, {payment("CASH", 30)},
         toPay + paid + "30.00 " + kEuro + " (cash)\r\n" + balance + "-5.00 " + kEuro + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = sale();
        // The rows still add up to 24.25, so an expected 25.00 also shows that the footer goes by
        // the document's amounts and does not add up rows.
        doc.amountToPay = c.toPay;
        doc.amountPaid = c.paid;
        doc.setDocPayments(c.payments);
        EXPECT_EQ(must(TicketLDAO::ticketTextFooter(doc)), c.expected + servedAndThanks());
    }
}

TEST_F(TicketTest, HtmlTicketEscapesEveryTextAndAlwaysShowsTheTotalToPay) {
    Doc doc = sale();
    // Holds the quote, ampersand and angle brackets in a row name. The document's amount is left
    // at 24.25 although the rows now make 27.25, and the ticket must show the document's figure.
    storeRow(doc, 3, "Say \"hi\" & <b>", "", "", "", "PC", 1, 3, 0, 3);
    doc.amountPaid = 0;
    doc.setDocPayments({});
    const std::string html = must(TicketLDAO::ticketHtml(doc));
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check; the same form is used for error texts further down.
    EXPECT_EQ(html.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", 0), 0u);
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(html.find("Tom &amp; Jerry&#39;s &lt;Shop&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<Shop>"), std::string::npos);
    EXPECT_NE(html.find("Say &quot;hi&quot; &amp; &lt;b&gt;"), std::string::npos);
    // This also means that the page itself may not use a plain bold tag, or the check could no
    // longer tell an unescaped row name from markup.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("Shop - 04/03/2025 10:00"), std::string::npos);
    // All four description parts with their blanks; the discount without decimals.
    EXPECT_NE(html.find(">Shirt Red  L<"), std::string::npos);
    // The same discount reads "-10.0%" on the text ticket.
    EXPECT_NE(html.find(">2 &times; 10.00 -10%<"), std::string::npos);
    // Without a discount the blank after the price stays in the cell.
    EXPECT_NE(html.find(">0.5 &times; 12.50 <"), std::string::npos);
    EXPECT_NE(html.find(">18.00 " + kEuro + "<"), std::string::npos);
    // Unpaid: no payments in front of the total.
    EXPECT_NE(html.find("> 24.25 " + kEuro + "<"), std::string::npos);
    EXPECT_NE(html.find(TS::l("1149^You was served by") + " Alice"), std::string::npos);
    // The closing tag and its line feed are 8 characters, so nothing may follow them.
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

// Swaps the email sender for one that records, then checks which body, recipient and subject each
// document leads to and that failed tickets never reach the sender.
TEST_F(TicketTest, SendComposesTheTicketForTheEmailService) {
    struct Mail {
        std::string body;
        std::vector<std::string> recipients;
        std::string subject;
    };
    std::vector<Mail> sent;
    // Captured by reference, so changing it between two sends switches the format without
    // installing the sender again.
    bool html = false;
    // Kept so that the real sender can be put back after the recorded sends.
    const TicketLDAO::Sender installed = TicketLDAO::sender();
    // A sender is a pair of functions: the first says whether HTML is wanted, the second takes
    // body, recipients and subject. An empty string from the second means success and is what
    // ticketSend() then returns.
    TicketLDAO::setSender({[&] { return html; },
                           [&](const std::string& body, const std::vector<std::string>& to, const std::string& subject) {
                               sent.push_back({body, to, subject});
                               return std::string();
                           }});
    // Overrides the company name for journals booked under B1, so the sale in POSB gets "Branch
    // One" in its subject while the one in POS keeps the general name.
    ASSERT_EQ(Settings::save("B1_COMPANY_NAME", DynValue("Branch One")), "");

    const Doc plain = sale();
    EXPECT_EQ(TicketLDAO::ticketSend(plain, "ann@example.com"), "");
    html = true;
    const Doc booked = sale("POSB");
    EXPECT_EQ(TicketLDAO::ticketSend(booked, "bob@example.com"), "");

    // A document without date or with a journal that is gone makes no ticket and sends nothing.
    Doc undated = plain;
    // Cleared on the copy only; the stored sale keeps its date.
    undated.date.reset();
    EXPECT_NE(TicketLDAO::ticketSend(undated, "x@example.com").find("has no date"), std::string::npos);
    // No journal with this id is ever stored, so the lookup for the ticket has to fail.
    Doc orphan = test::storeDoc("GONE", "CI", "", "", "TK");
    EXPECT_NE(TicketLDAO::ticketSend(orphan, "x@example.com").find("journal 'GONE' not found"), std::string::npos);
    // Has to come before the last check of this test, which sends through the installed sender.
    TicketLDAO::setSender(installed);

    // Four tickets were asked for and two failed before sending. Stops here on another count,
    // since the lines below index the list.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, must(TicketLDAO::ticketText(plain)));
    EXPECT_EQ(sent[0].recipients, std::vector<std::string>{"ann@example.com"});
    EXPECT_EQ(sent[0].subject, TS::lArgs("1145^Re\xC3\xA7u de {0}", {DynValue("Tom & Jerry's <Shop>")}));
    EXPECT_EQ(sent[1].body, must(TicketLDAO::ticketHtml(booked)));
    EXPECT_EQ(sent[1].recipients, std::vector<std::string>{"bob@example.com"});
    EXPECT_EQ(sent[1].subject, TS::lArgs("1145^Re\xC3\xA7u de {0}", {DynValue("Branch One")}));

    // The program's own sender answers for itself: a local-only folder has only the mail
    // services, whose list no server gives here.
    EXPECT_EQ(TicketLDAO::ticketSend(plain, "ann@example.com").rfind("Error loading Email provider:", 0), 0u);
}

// The type has to match exactly, including its case: "starprnt" is refused. A known type with an
// empty host is refused too.
TEST_F(TicketTest, OnlyAStarOrEscPosLayoutWithAHostIsANetworkPrinter) {
    struct Case {
        const char* type;
        const char* host;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"StarPRNT", "192.168.1.20", true}, {"ESC/POS", "192.168.1.20", true}, {"PDF", "192.168.1.20", false},
        {"ESC/POS", "", false},             {"starprnt", "192.168.1.20", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.host);
        EXPECT_EQ(DocLDAO::_isNetworkReceiptPrinter(ticketLayout(c.type, c.host, {0, 0, 0, 0})), c.expected);
    }
    // No layout at all is answered with false and not with an error.
    EXPECT_FALSE(DocLDAO::_isNetworkReceiptPrinter(std::nullopt));
    EXPECT_NE(logText().find("DocLDAO._isNetworkReceiptPrinter: layout RECEIPT is a network printer type 'ESC/POS' "
                             "host '192.168.1.20'"),
              std::string::npos);
    EXPECT_NE(logText().find("DocLDAO._isNetworkReceiptPrinter: layout RECEIPT is NOT a network printer"),
              std::string::npos);

    const Doc doc = sale();
    // Printing repeats the check itself and returns a translated message with the layout code, so
    // a caller need not ask first.
    EXPECT_EQ(DocLDAO::_printNetworkReceipt(doc, ticketLayout("PDF", "192.168.1.20", {0, 0, 0, 0})),
              TS::lArgs("1411^The layout '{0}' has no network printer defined", {DynValue("RECEIPT")}));
    // A layout code with fewer values than the table has is no network printer either.
    LookupCode shortCode;
    // Only the code is set here, so the value lists may lack the entries for type and host; the
    // answer must be false, without relying on them.
    shortCode.code = "SHORT";
    EXPECT_FALSE(DocLDAO::_isNetworkReceiptPrinter(shortCode));
}

TEST_F(TicketTest, PrintingUsesTheLayoutsPortTimeOutCopiesAndLayoutText) {
    struct Call {
        std::string host, layoutText;
        int port = 0, copy = 0, timeout = 0;
    };
    std::vector<Call> calls;
    // Takes the place of the real printer function and records what it is given, so no connection
    // is opened in this part.
    DocLDAO::setNetworkReceiptPrinter([&](const Doc&, const std::string& host, const std::string& layoutText, int port,
                                          int copy, int timeout) {
        calls.push_back({host, layoutText, port, copy, timeout});
        return std::string();
    });
    struct Case {
        const char* name;
        std::vector<double> numerics;
        std::optional<std::string> memo;
        int port, timeout, copy;
        std::string layoutText;
    };
    // Zero means the default for port, time-out and copies: 9100, 5 and 1. A port of 9100.7 is cut
    // to 9100, and -2 copies become 1. The memo is trimmed at both ends but keeps its inner line
    // feeds, and one of blanks only counts as absent.
    const std::vector<Case> cases = {
        {"zeros take the defaults", {0, 0, 0, 0}, std::nullopt, 9100, 5, 1, DocLDAO::defaultReceiptLayout()},
        {"the layout's own values", {9200, 2, 42, 3}, std::string(" h:a\nr:b\nf:c \n"), 9200, 2, 3, "h:a\nr:b\nf:c"},
        {"negative copies print once, blank memo", {9100.7, 1, 0, -2}, std::string("  \n "), 9100, 1, 1,
         DocLDAO::defaultReceiptLayout()},
    };
    const Doc doc = sale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the first entry would still be the call of the case before.
        calls.clear();
        EXPECT_EQ(DocLDAO::_printNetworkReceipt(doc, ticketLayout("StarPRNT", "10.0.0.9", c.numerics, c.memo)), "");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].host, "10.0.0.9");
        EXPECT_EQ(calls[0].port, c.port);
        EXPECT_EQ(calls[0].timeout, c.timeout);
        EXPECT_EQ(calls[0].copy, c.copy);
        EXPECT_EQ(calls[0].layoutText, c.layoutText);
    }
    calls.clear();
    // 70000 is above 65535, the highest TCP port, so an error comes back and the printer function
    // is not called.
    EXPECT_NE(DocLDAO::_printNetworkReceipt(doc, ticketLayout("ESC/POS", "10.0.0.9", {70000, 0, 0, 0})), "");
    EXPECT_TRUE(calls.empty());
    // Later tests print over real connections through this hook, so the recording function must
    // not stay installed.
    DocLDAO::setNetworkReceiptPrinter(ReceiptPrint::printOnNetworkPrinter);

    // The default layout: header, rows and footer, each line ending with a line feed.
    const std::string layout = DocLDAO::defaultReceiptLayout();
    EXPECT_NE(layout.find("h:{{D.date#f=dd/MM/yyyy}} {{D.date#f=HH:mm}}\nh:" + std::string(47, '-') + "\n"),
              std::string::npos);
    EXPECT_NE(layout.find("r:{{R.qty#l=5}} x {{R.unitPrice#l=10}} {{R.discount%#l=5}}   {{R.amountVatIncluded#l=24}}\n"),
              std::string::npos);
    // The layout ends with two empty footer lines, which feed the paper before the cut.
    EXPECT_EQ(layout.substr(layout.size() - 6), "f:\nf:\n");
}

// Follows a receipt from layout text to the bytes that a listener on this machine receives, first
// directly and then through a layout code.
TEST_F(TicketTest, ReceiptReachesALocalPrinterAsStarCommandsCopyTimes) {
    const Doc doc = sale();
    // The header and footer lines are printed once and the row line once for each row, which gives
    // "Shirt" and "Cheese" between HEAD and END.
    const std::string layoutText = "h:HEAD \xE2\x82\xAC\nr:{{R.name}}\nf:END\n";
    // commandsOf() returns null for a type it does not know; the pointer can be followed here
    // because StarPRNT is in its table.
    const ReceiptPrinterCommands& star = *ReceiptPrint::commandsOf("StarPRNT");
    // StarPRNT: no init, the cut ESC d 2; the euro sign goes out as its Windows-1252 byte.
    const std::string one = "HEAD \x80\nShirt\nCheese\nEND\n\x1B\x64\x02";
    // Checked before any connection, so a wrong text is told apart from a fault in sending.
    EXPECT_EQ(must(ReceiptPrint::buildReceipt(doc, must(DocRowLDAO::getListOfDoc(doc)), layoutText, star)), one);

    {
        // Default arguments: one copy.
        PrinterListener printer;
        ASSERT_TRUE(printer.ok());
        // No printer type is passed either: the bytes match those built with the StarPRNT
        // commands, so that is the default.
        EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", layoutText, printer.port()), "");
        EXPECT_EQ(printer.received(), one);
    }
    {
        // Through the layout code, an ESC/POS layout goes out in its own commands.
        PrinterListener printer;
        ASSERT_TRUE(printer.ok());
        const LookupCode code = ticketLayout("ESC/POS", "127.0.0.1", {double(printer.port()), 0, 0, 3}, layoutText);
        EXPECT_EQ(DocLDAO::_printNetworkReceipt(doc, code), "");
        // All three copies travel over one connection, one after the other, each with its own
        // start and cut.
        EXPECT_EQ(printer.connections(), 1);
        // The cut command ends in a zero byte, so its length is given explicitly; built from the
        // bare literal, the string would stop before that byte.
        const std::string escPos = std::string("\x1B\x40") + "HEAD \x80\nShirt\nCheese\nEND\n" +
                                   std::string("\x1D\x56\x00", 3);
        EXPECT_EQ(printer.received(), escPos + escPos + escPos);
    }
    {
        // Port 0 is the printers' port 9100, when this machine lets a test listen there.
        PrinterListener printer(9100);
        // When the port cannot be had, this part is skipped and the test does not fail.
        if (printer.ok()) {
            // No memo is given, so this also sends the default layout, filled with the sale, to a
            // listener.
            EXPECT_EQ(DocLDAO::_printNetworkReceipt(doc, ticketLayout("StarPRNT", "127.0.0.1", {0, 0, 0, 0})), "");
            const std::string& bytes = printer.received();
            EXPECT_NE(bytes.find("Shirt Red L"), std::string::npos);
            EXPECT_NE(bytes.find("THE CORNER SHOP"), std::string::npos);
            EXPECT_EQ(bytes.substr(bytes.size() - 3), "\x1B\x64\x02");
        }
    }
}

TEST_F(TicketTest, ReceiptErrorsComeBackAndChangeNothing) {
    const Doc doc = sale();
    const std::string invalid = TS::l("1008^The receipt layout is not valid.\nIt has to have at least one header (h:), "
                                      "one row (r:) and one footer (f:) line.\n\n");
    // A port on which nothing listens, so an attempt to connect fails with an error text of its
    // own.
    const int closed = PrinterListener::closedPort();
    // The layout is checked before any connection: the closed port is never reached.
    for (const char* layoutText : {"r:x\nf:y", "h:x\nf:y", "h:x\nr:y", "", "H:x\nR:y\nF:z"}) {
        // The first three layouts each lack one kind of line, the fourth lacks all, and the last
        // shows that capital prefixes do not count.
        SCOPED_TRACE(layoutText);
        EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(doc, "127.0.0.1", layoutText, closed), invalid);
    }
    // A document without rows, sent with a valid layout, so the missing rows are the reason for
    // the refusal, again ahead of the connection.
    Doc empty = test::storeDoc("POS", "CI", "", "", "TK");
    EXPECT_EQ(ReceiptPrint::printOnNetworkPrinter(empty, "127.0.0.1", "h:x\nr:y\nf:z", closed),
              TS::lArgs("1009^The document {0} has no rows.", {DynValue(DocLDAO::getJnlNumber(empty))}));

    // A printer that does not answer: the error is the answer, the sale stays as stored.
    const std::vector<DocRow> rowsBefore = must(DocRowLDAO::getListOfDoc(doc));
    // Time-out 1 keeps the wait short, and 2 copies make the count recognisable in the log line
    // checked below.
    const std::string error = DocLDAO::_printNetworkReceipt(
        doc, ticketLayout("StarPRNT", "127.0.0.1", {double(closed), 1, 0, 2}, std::string("h:x\nr:y\nf:z")));
    // Only the first line is compared; the rest of the error is left open and shown when the check
    // fails.
    EXPECT_EQ(error.rfind("Can't connect to the printer at 127.0.0.1:" + std::to_string(closed) + "\n", 0), 0u)
        << error;
    // Read again from the store, so a change made to the record while printing would show and not
    // only one to the copy in memory.
    const Doc back = *must(DocLDAO::getSync(doc.id));
    EXPECT_EQ(back.amountToPay, doc.amountToPay);
    EXPECT_EQ(back.isEditing, doc.isEditing);
    EXPECT_EQ(must(DocRowLDAO::getListOfDoc(doc)).size(), rowsBefore.size());
    EXPECT_NE(logText().find("ReceiptPrint.printOnNetworkPrinter(doc " + std::to_string(doc.id) +
                             ", 127.0.0.1:" + std::to_string(closed) + ", StarPRNT, copy 2): Can't connect"),
              std::string::npos);

    // An empty host is refused as an address before a name lookup could matter. The next host ends
    // in the reserved domain "invalid", which never resolves, so that check does not depend on the
    // network.
    EXPECT_NE(ReceiptPrint::sendToPrinter("", 9100, "x", 1, 1).find("not a valid address"), std::string::npos);
    EXPECT_NE(ReceiptPrint::sendToPrinter("no such host.invalid", 9100, "x", 1, 1).find("cannot be found"),
              std::string::npos);
}

TEST_F(TicketTest, TextForThePrinterIsWindows1252) {
    struct Case {
        std::string utf8;
        std::string expected;
    };
    // The euro sign goes from three bytes to one, and the curly quotes to 0x93 and 0x94. What
    // cannot be converted becomes one question mark: a whole Chinese character, a lead byte
    // without its follower, or a stray 0xFF, after which the "b" is still kept. That last literal
    // is written in two pieces because "b" would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"\xE2\x82\xAC 5", "\x80 5"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
        {"\xE4\xB8\xAD", "?"},           // not in the code page
        {"a\xC3", "a?"},                 // cut in the middle of a character
        {"\xFF" "b", "?b"},              // not UTF-8 at all
    };
    for (const Case& c : cases) EXPECT_EQ(ReceiptPrint::toWindows1252(c.utf8), c.expected) << c.utf8;
    // The list is fixed in size and order, so adding a printer type means changing this test as
    // well.
    ASSERT_EQ(ReceiptPrint::printerCommands().size(), 2u);
    EXPECT_EQ(ReceiptPrint::printerCommands()[0].type, "StarPRNT");
    EXPECT_EQ(ReceiptPrint::printerCommands()[1].type, "ESC/POS");
    // An unknown type gives null, so callers have to check before they use the result.
    EXPECT_EQ(ReceiptPrint::commandsOf("PDF"), nullptr);
}

}  // namespace
}  // namespace neska
