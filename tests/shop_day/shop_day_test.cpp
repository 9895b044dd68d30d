/*
 * Plays one trading day through the program's own stores: a new folder and its first login, master
 * data, stock arrival, order, part delivery, invoice, and a cash drawer that is opened, used for a
 * ticket and closed. The steps build on each other through one SQLite folder, so stock, document
 * numbers and drawer totals later in the day depend on the earlier ones. The fixture's helpers
 * save records and collect the day's figures into a map of texts. That map is taken before logging
 * out and after logging in again, and the two must be equal.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/services/login_service.h"
#include "model/om_api/journal.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/sqlite_service.h"
#include "support/comma_locale.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using test::must;

constexpr const char* kShopDayFolder = "shop";
constexpr const char* kShopDayToken = "local-shop-7f3a";
constexpr const char* kShopDayPrefix = "SH";
constexpr const char* kShopDayPassword = "Cl0ver-9";
constexpr const char* kShopDayAgent = "AG1";

// Amounts are compared as rounded text, so binary fractions do not matter. The expected texts have
// a decimal point, also in the part of the test that runs under a comma locale.
std::string shopDayMoney(double value) { return NumericTools::formatFixed(NumericTools::round2(value), 2); }

// A day in a small shop, from a new folder to the evening's read-back after logging in again.
class ShopDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloudDbAccessLDAO::init();
        ASSERT_EQ(UserPassword::setMasterPassword(""), "");
    }
    // GoogleTest also runs this after a failed ASSERT, so the folder is logged out before the
    // members home and state are destroyed.
    void TearDown() override { LoginService::logout(); }

    static std::string shopDayLogin(const std::string& password) {
        return LoginService::login(kShopDayFolder, kShopDayToken, password, "ADMIN", kShopDayPrefix);
    }

    static Journal shopDayJournal(const std::string& id, const std::string& type, bool vatIncluded, bool payments,
                                  const std::string& counterCustomer = "") {
        Journal j = must(JournalLDAO::create());
        j.journalId = id;
        j.type = type;
        j.name = "Journal " + id;
        j.names = {j.name};
        j.warehouseCode = "W1";
        j.isVatIncluded = vatIncluded;
        j.isInputPayment = payments;
        j.counterSaleThirdPartyId = counterCustomer;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(JournalLDAO::save(j), "") << id;
        return j;
    }
    static void shopDayItem(const std::string& id, double salePrice, double finalPrice, const std::string& vat) {
        Item item = must(ItemLDAO::create());
        item.itemId = id;
        item.names = {"Shop " + id};
        item.stockMethod = 1;
        item.salePrice = salePrice;
        item.finalPrice = finalPrice;
        item.saleVatCodeNational = vat;
        EXPECT_EQ(ItemLDAO::save(item), "") << id;
    }
    static void shopDayBarcode(const std::string& code, const std::string& itemId) {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = code;
        b.itemId = itemId;
        EXPECT_EQ(BarcodeLDAO::save(b), "") << code;
    }
    static void shopDayParty(const std::string& id, const std::string& name) {
        ThirdParty t = must(ThirdPartyLDAO::create());
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        EXPECT_EQ(ThirdPartyLDAO::save(t), "") << id;
    }
    static void shopDayPayMode(const std::string& code, double posOrder) {
        LookupCodeLDAO modes("PAYMODE");
        LookupCode c = LookupCodeLDAO::create();
        // resize is handed just the record, so the table id has to be in it before that call.
        c.lookupTableId = modes.lookupTableId();
        LookupCodeLDAO::resize(c);
        c.code = code;
        // Keeps a longer size set by resize and makes sure that the indexes written below exist:
        // two texts and one number.
        c.valueAlphas.resize(std::max<size_t>(c.valueAlphas.size(), 2));
        c.valueNumerics.resize(std::max<size_t>(c.valueNumerics.size(), 1));
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = "Mode " + code;
        // This number puts the modes in order: CASH with 1 comes before CARD with 2, as the
        // ticket's payment lines show later.
        c.valueNumerics[0] = posOrder;
        EXPECT_EQ(modes.save(c), "") << code;
    }
    // A row of the item, priced and taxed from the folder, stored with its stock and order effects.
    static void shopDayRow(Doc& doc, const std::string& itemId, double qty) {
        // The result is dereferenced at once, so the item must have been saved before a row is
        // made of it.
        const Item item = *must(ItemLDAO::getByItemIdSync(itemId));
        DocRow row = must(DocRowLDAO::createWithItemSizeColorBatchSerial(doc, item, "", "", ""));
        row.qty = qty;
        // The amounts are computed from the quantity, so it is set first, and the row is stored
        // after that. A failed ASSERT leaves this helper and not the test that called it.
        ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(doc, &item, row), "") << itemId;
        ASSERT_EQ(DocRowLDAO::saveDocAndRow(doc, row, &item), "") << itemId;
    }
    static Doc shopDayStored(int64_t id) {
        std::optional<Doc> doc = must(DocLDAO::getSync(id));
        EXPECT_TRUE(doc.has_value()) << id;
        // A missing document is reported above, and an empty one is returned so that the test can
        // go on.
        return doc.value_or(Doc());
    }
    static std::vector<DocRow> shopDayRows(const Doc& doc) { return must(DocRowLDAO::getListOfDocSync(doc)); }
    static double shopDayStock(const std::string& itemId) {
        // Asks for the stock in W1, the warehouse that shopDayJournal gives its journals, with no
        // colour, batch or serial.
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", "W1", "")).stockQty;
    }
    static Doc shopDayCashOperation(const Journal& pos, const std::string& operation, const std::optional<DateTime>& at,
                                    std::vector<DocPayment> lines) {
        Doc doc = must(DocLDAO::createInJournal(pos, kShopDayAgent, operation, at));
        doc.setDocPayments(std::move(lines));
        // Saved without being terminated, so the document keeps number 0. The opening and the
        // closing are therefore told apart by their operation and not by their number.
        EXPECT_EQ(DocLDAO::save(doc), "") << operation;
        return doc;
    }

    // Every figure of the day read from the store, as text to the cent.
    static std::map<std::string, std::string> shopDayFigures(const std::vector<int64_t>& docIds) {
        // Kept as one ordered map of texts, so that two read-backs can be compared with a single
        // ==.
        std::map<std::string, std::string> out;
        for (int64_t id : docIds) {
            const Doc d = shopDayStored(id);
            // The operation is part of the key because the opening and the closing both have
            // number 0 in POS: "doc POS 0 FC " and "doc POS 0 CL ". Without it the second would
            // overwrite the first. A ticket has no operation and reads "doc POS 1 ".
            const std::string key = "doc " + d.journalId + " " + std::to_string(d.number) +
                                    (d.posOperation.empty() ? "" : " " + d.posOperation) + " ";
            out[key + "date"] = d.date ? d.date->toIso8601() : "none";
            out[key + "status"] = d.status + " closed " + std::to_string(d.isClosed);
            out[key + "toPay"] = shopDayMoney(d.amountToPay);
            out[key + "paid"] = shopDayMoney(d.amountPaid);
            out[key + "base"] = shopDayMoney(DocLDAO::getTotalBaseAmount(d));
            out[key + "vat"] = shopDayMoney(DocLDAO::getTotalVatAmount(d));
            out[key + "link"] = d.journalId2 + " " + std::to_string(d.number2.value_or(0));
            // The codes lead, and the amounts are looked up by the same index. A code without its
            // amount shows as -1.00 instead of reading past the end of the list.
            for (size_t i = 0; i < d.totalVatCodes.size(); ++i)
                out[key + "vat " + d.totalVatCodes[i]] =
                    shopDayMoney(i < d.totalBaseAmounts.size() ? d.totalBaseAmounts[i] : -1) + " / " +
                    shopDayMoney(i < d.totalVatAmounts.size() ? d.totalVatAmounts[i] : -1);
            // An empty status leaves two spaces in the text, which the expected texts have to
            // repeat.
            for (const DocRow& r : shopDayRows(d))
                out[key + "row " + std::to_string(r.rowOrder)] = r.itemId + " qty " + shopDayMoney(r.qty) + " dlv " +
                                                                 shopDayMoney(r.dlv) + " " + r.status + " " +
                                                                 shopDayMoney(r.amount) + " " + r.vatCode;
            std::string lines;
            // Lines of the same mode stay separate, so money received and change given can both be
            // seen.
            for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(d)))
                lines += p.paymentModeCode + " " + shopDayMoney(p.amount) + "; ";
            out[key + "payments"] = lines;
        }
        // The stocks and the drawer belong to the folder and not to a document, so they are read
        // once, after the loop.
        for (const char* item : {"COFFEE", "TEA", "MUG"}) out[std::string("stock ") + item] = shopDayMoney(shopDayStock(item));
        const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
        out["drawer opened"] = stat.openingDate ? stat.openingDate->toIso8601() : "never";
        out["drawer start"] = shopDayMoney(stat.startingCash);
        out["drawer cash payments"] = shopDayMoney(stat.cashPayments);
        out["drawer expected"] = shopDayMoney(stat.expectedCash);
        out["drawer sales"] = std::to_string(stat.salesCount) + " " + shopDayMoney(stat.salesNetTotal);
        out["drawer open"] = must(CashDrawerLDAO::cashDrawerIsOpen()) ? "yes" : "no";
        return out;
    }

    // Declared before state, so the sandbox home is made first and is still there when state is
    // destroyed.
    test::SandboxHome home;
    test::FolderState state;
};

// One long test on purpose of its order: ASSERT guards the values that later steps need, EXPECT
// the figures that can be wrong without stopping the day.
TEST_F(ShopDayTest, ADayFromANewFolderToTheEveningReadBack) {
    // --- 1. A new local-only folder, and its first user ---
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = kShopDayFolder;
    access.dbToken = kShopDayToken;
    access.prefixId = kShopDayPrefix;
    // Saved before the login, which names the same folder, token and prefix through the shared
    // constants.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
    ASSERT_EQ(shopDayLogin(kShopDayPassword), "");
    ASSERT_TRUE(SqliteService::isOpen());
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "ADMIN");
    const std::optional<User> admin = must(UserLDAO::getByUserId("ADMIN"));
    ASSERT_TRUE(admin.has_value());
    // The field holds a constant, so it says nothing about which password was set; checkPassWord
    // is asked for that.
    EXPECT_EQ(admin->passwordHash, UserPassword::kKeyedHash);
    EXPECT_TRUE(UserPassword::checkPassWord("ADMIN", kShopDayPassword, *admin));
    // The set-up's invoice journal and VAT codes.
    std::optional<Journal> invoices = must(JournalLDAO::getByJournalIdSync("INV"));
    ASSERT_TRUE(invoices.has_value());
    EXPECT_EQ(invoices->type, "CI");
    EXPECT_TRUE(must(LookupCodeLDAO("VAT").getByCode("21")).has_value());
    EXPECT_TRUE(must(LookupCodeLDAO("VAT").getByCode("6")).has_value());

    // --- 2. Items, stock, barcodes, customers, journals, payment modes ---
    shopDayItem("COFFEE", 8.00, 9.68, "21");
    // Both prices of an item agree with its VAT code: 8.00 x 1.21 = 9.68, 4.50 x 1.06 = 4.77 and
    // 12.40 x 1.21 = 15.004, rounded to 15.00. The order below uses the price without VAT, the
    // ticket the one with it.
    shopDayItem("TEA", 4.50, 4.77, "6");
    shopDayItem("MUG", 12.40, 15.00, "21");
    // Coffee and tea are the two items scanned at the till; the mug is sold through the order and
    // needs no barcode here.
    shopDayBarcode("5412345000013", "COFFEE");
    shopDayBarcode("5412345000020", "TEA");
    shopDayParty("C001", "Brasserie Lune");
    // The customer CASH is the counter customer given to the POS journal below. It shares its code
    // with the payment mode CASH but is a different record.
    shopDayParty("CASH", "Counter customer");
    shopDayPayMode("CASH", 1);
    shopDayPayMode("CARD", 2);
    // The set-up's journal is changed and not made anew. The invoice later in the day carries a
    // card payment, so its journal is set to take payments.
    invoices->isInputPayment = true;
    ASSERT_EQ(JournalLDAO::save(*invoices), "");
    const Journal stockIn = shopDayJournal("STK", "KM", false, false);
    const Journal orders = shopDayJournal("CO", "CO", false, false);
    // The result is not kept, because genDelivery names this journal by its id.
    shopDayJournal("CD", "CD", false, false);
    const Journal pos = shopDayJournal("POS", "CD", true, true, "CASH");
    ASSERT_EQ(must(CashDrawerLDAO::cashModeCode(must(PaymentModeLDAO::getListSync(true)))), "CASH");

    Doc arrival = must(DocLDAO::createInJournal(stockIn, "", "", DateTime::local(2025, 3, 4, 7, 30)));
    shopDayRow(arrival, "COFFEE", 50);
    shopDayRow(arrival, "TEA", 80);
    shopDayRow(arrival, "MUG", 20);
    ASSERT_EQ(DocLDAO::terminateAndSave(arrival), "");
    // This is the first document of its journal. The order, delivery, invoice and ticket get
    // number 1 as well, so numbers run per journal.
    EXPECT_EQ(shopDayStored(arrival.id).number, 1);
    for (const auto& [item, qty] : std::vector<std::pair<std::string, double>>{{"COFFEE", 50}, {"TEA", 80}, {"MUG", 20}})
        EXPECT_EQ(shopDayStock(item), qty) << item;

    std::vector<int64_t> dayDocs = {arrival.id};
    // Declared outside the block, because it is checked again after the locale guard has ended.
    double ticketTotal = 0.0;
    {
        // The shop's own machine writes decimals with a comma.
        test::CommaDecimalLocale comma;
        // The guard lasts to the end of this block. Documents are computed and stored under the
        // comma locale, while the figures in step 5 are read after it.
        ASSERT_EQ(comma.error(), "");

        // --- 3. Order, part delivery, invoice, payment ---
        Doc order = must(DocLDAO::createInJournal(orders, "", "", DateTime::local(2025, 3, 4, 9, 0)));
        // The customer is set before the rows, since their prices are computed with the document
        // at hand.
        DocLDAO::changeThirdPartySync(order, *must(ThirdPartyLDAO::getByThirdPartyIdSync("C001")));
        shopDayRow(order, "COFFEE", 10);
        shopDayRow(order, "MUG", 4);
        ASSERT_EQ(DocLDAO::terminateAndSave(order), "");
        // Read back from the store, so that the checks see what was saved and not the object in
        // memory.
        order = shopDayStored(order.id);
        EXPECT_EQ(order.number, 1);
        // 10 x 8.00 + 4 x 12.40 = 129.60 at 21 %: 27.22 of VAT.
        EXPECT_EQ(shopDayMoney(order.amountToPay), "156.82");
        EXPECT_EQ(shopDayMoney(DocLDAO::getTotalVatAmount(order)), "27.22");

        const std::vector<DocRow> orderRows = shopDayRows(order);
        ASSERT_EQ(orderRows.size(), 2u);
        // The delivery is asked for by row id: 6 of the 10 coffees and all 4 mugs. The 4 coffees
        // left are what keeps the order open.
        DocRowIdQtys coffee;
        coffee.docRowId = orderRows[0].docRowId;
        coffee.qtys = {6};
        DocRowIdQtys mugs;
        mugs.docRowId = orderRows[1].docRowId;
        mugs.qtys = {4};
        // genDelivery gets a copy, so order stays as it was read and still gives the id for the
        // checks below.
        Doc work = order;
        auto [delivery, deliveryMessage] =
            DocLDAO::genDelivery(work, "CD", DateTime::local(2025, 3, 4, 11, 0), orderRows, {coffee, mugs}, "");
        ASSERT_EQ(deliveryMessage, "");
        // Checked before the optional is dereferenced in the next step.
        ASSERT_TRUE(delivery.has_value());
        ASSERT_EQ(DocLDAO::terminateAndSave(*delivery), "");
        const Doc delivered = shopDayStored(delivery->id);
        EXPECT_EQ(delivered.number, 1);
        // A new document takes the time it is terminated at.
        EXPECT_NE(delivered.date, DateTime::local(2025, 3, 4, 11, 0));
        // 6 x 8.00 + 4 x 12.40 = 97.60, VAT 20.50.
        EXPECT_EQ(shopDayMoney(delivered.amountToPay), "118.10");
        const Doc partly = shopDayStored(order.id);
        // Terminating the delivery has also changed the order it came from, which is why the order
        // is read again here.
        EXPECT_EQ(partly.status, "PD");
        EXPECT_EQ(partly.isClosed, 0);
        // The arrival brought 50 and 20; the delivery takes 6 and 4, which leaves 44 and 16.
        EXPECT_EQ(shopDayStock("COFFEE"), 44);
        EXPECT_EQ(shopDayStock("MUG"), 16);

        Doc source = delivered;
        auto [invoice, invoiceMessage] = DocLDAO::transform(source, "INV", DateTime::local(2025, 3, 4, 12, 0),
                                                            DateTime::local(2025, 4, 3), "", "PO-77", "");
        ASSERT_EQ(invoiceMessage, "");
        ASSERT_TRUE(invoice.has_value());
        Doc bill = shopDayStored(invoice->id);
        DocPayment card = must(DocPaymentLDAO::create());
        card.paymentModeCode = "CARD";
        // The card pays the full amount of the stored invoice, 118.10, so the amount to pay and
        // the amount paid must be equal below.
        card.amount = bill.amountToPay;
        bill.setDocPayments({card});
        ASSERT_EQ(DocLDAO::terminateAndSave(bill), "");
        const Doc billed = shopDayStored(bill.id);
        EXPECT_EQ(billed.number, 1);
        EXPECT_EQ(shopDayMoney(billed.amountToPay), "118.10");
        EXPECT_EQ(shopDayMoney(billed.amountPaid), "118.10");
        // The paid amount is checked twice: as the field of the stored document and as the answer
        // of DocLDAO::amountPaid.
        EXPECT_EQ(shopDayMoney(must(DocLDAO::amountPaid(billed))), "118.10");
        // The invoice of a delivery takes no stock a second time.
        EXPECT_EQ(shopDayStock("COFFEE"), 44);
        EXPECT_EQ(shopDayStock("MUG"), 16);
        dayDocs.insert(dayDocs.end(), {order.id, delivered.id, billed.id});

        // --- 4. The point of sale: drawer opened, a scanned ticket paid in cash, drawer closed ---
        EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));
        // An opening offers just the cash line, while the ticket below is offered both modes.
        std::vector<DocPayment> opening = must(DocLDAO::createPayments("FC"));
        ASSERT_EQ(opening.size(), 1u);
        EXPECT_EQ(opening[0].paymentModeCode, "CASH");
        opening[0].amount = 150.0;
        const Doc opened = shopDayCashOperation(pos, "FC", DateTime::local(2025, 3, 4, 14, 0), opening);
        EXPECT_TRUE(must(CashDrawerLDAO::cashDrawerIsOpen()));

        Doc ticket = must(DocLDAO::createSale(pos, kShopDayAgent, DateTime::local(2025, 3, 4, 15, 0)));
        // This comes from the counter customer of the POS journal; the test sets no customer on
        // the ticket itself.
        EXPECT_EQ(ticket.thirdPartyId, "CASH");
        // The returned number is the place of the row, so the three scans give 1, 2 and 1 again.
        EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5412345000013")), 1);
        EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5412345000020")), 2);
        EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5412345000013")), 1);  // a second coffee on its row
        // The scans have stored rows and totals, so the ticket is read again before payments are
        // put on it.
        ticket = shopDayStored(ticket.id);
        const std::vector<DocRow> ticketRows = shopDayRows(ticket);
        ASSERT_EQ(ticketRows.size(), 2u);
        EXPECT_EQ(ticketRows[0].qty, 2);
        EXPECT_EQ(ticketRows[1].qty, 1);
        // 2 x 9.68 + 4.77, VAT included.
        EXPECT_EQ(shopDayMoney(ticket.amountToPay), "24.13");
        ticketTotal = ticket.amountToPay;

        std::vector<DocPayment> pay = must(DocLDAO::createPayments(""));
        ASSERT_EQ(pay.size(), 2u);
        EXPECT_EQ(pay[0].paymentModeCode, "CASH");
        EXPECT_EQ(pay[1].paymentModeCode, "CARD");
        pay[0].amount = 30.0;  // the customer hands a note; the change goes back in cash
        // The cash line holds 30.00 against 24.13 to pay, so 5.87 goes back. The store then has
        // two cash lines, 30.00 and -5.87, which add up to the amount paid; the unused card line
        // is not among them.
        ticket.setDocPayments(pay);
        ASSERT_EQ(DocLDAO::terminateAndSave(ticket), "");
        const Doc sold = shopDayStored(ticket.id);
        EXPECT_EQ(sold.number, 1);
        EXPECT_FALSE(sold.isNew);
        EXPECT_EQ(shopDayMoney(sold.amountPaid), "24.13");
        EXPECT_EQ(shopDayMoney(must(DocLDAO::amountPaid(sold))), "24.13");
        // The ticket takes 2 coffees from 44 and 1 tea from 80.
        EXPECT_EQ(shopDayStock("COFFEE"), 42);
        EXPECT_EQ(shopDayStock("TEA"), 79);

        const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
        EXPECT_EQ(shopDayMoney(stat.startingCash), "150.00");
        EXPECT_EQ(shopDayMoney(stat.cashPayments), "24.13");
        // The opening amount plus the cash kept from the ticket: 150.00 + 24.13 = 174.13. The note
        // of 30.00 does not count in full, because the change left the drawer.
        EXPECT_EQ(shopDayMoney(stat.expectedCash), "174.13");
        // The drawer counts the deliveries of every journal: the order's delivery, terminated
        // today, is one of its sales, but brings no cash.
        EXPECT_EQ(stat.salesCount, 2);
        // The delivery of 118.10 and the ticket of 24.13. The invoice is not added, or the
        // delivered goods would count twice.
        EXPECT_EQ(shopDayMoney(stat.salesNetTotal), "142.23");
        EXPECT_EQ(shopDayMoney(stat.salesPayments.at(0).amount), "24.13");

        std::vector<DocPayment> closing = must(CashDrawerLDAO::cashDrawerComputeClosing());
        ASSERT_EQ(closing.size(), 2u);
        EXPECT_EQ(closing[0].paymentModeCode, "CASH");
        EXPECT_EQ(shopDayMoney(closing[0].amountComputed()), "174.13");
        // The card payment of the invoice, 118.10, is not part of the drawer's closing.
        EXPECT_EQ(shopDayMoney(closing[1].amountComputed()), "0.00");
        // The counted amounts are set to the computed ones, so this drawer closes without a
        // difference.
        for (DocPayment& line : closing) line.amount = line.amountComputed();
        const Doc closed = shopDayCashOperation(pos, "CL", std::nullopt, closing);
        EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));
        // The ids are kept in the order of the day; both read-backs use the same list.
        dayDocs.insert(dayDocs.end(), {opened.id, sold.id, closed.id});
    }

    // --- 5. The figures survive logging out and in again ---
    const std::map<std::string, std::string> evening = shopDayFigures(dayDocs);
    EXPECT_EQ(evening.at("stock COFFEE"), "42.00");
    EXPECT_EQ(evening.at("stock TEA"), "79.00");
    EXPECT_EQ(evening.at("stock MUG"), "16.00");
    EXPECT_EQ(evening.at("drawer expected"), "174.13");
    EXPECT_EQ(evening.at("drawer open"), "no");
    // The two spaces after 6.00 stand around an empty status, since this row is delivered in part.
    // The mug row below is delivered in full and has the status V.
    EXPECT_EQ(evening.at("doc CO 1 row 1"), "COFFEE qty 10.00 dlv 6.00  80.00 21");
    EXPECT_EQ(evening.at("doc CO 1 row 2"), "MUG qty 4.00 dlv 4.00 V 49.60 21");
    EXPECT_EQ(evening.at("doc INV 1 payments"), "CARD 118.10; ");
    EXPECT_EQ(evening.at("doc INV 1 vat 21"), "97.60 / 20.50");
    // The delivery now points to the invoice made from it.
    EXPECT_EQ(evening.at("doc CD 1 link"), "INV 1");
    EXPECT_EQ(evening.at("doc CO 1 status"), "PD closed 0");
    // Prices at the till include VAT, so the base is taken out of them: 19.36 / 1.21 = 16.00 with
    // 3.36 of VAT, and in the next check 4.77 / 1.06 = 4.50 with 0.27.
    EXPECT_EQ(evening.at("doc POS 1 vat 21"), "16.00 / 3.36");
    EXPECT_EQ(evening.at("doc POS 1 vat 6"), "4.50 / 0.27");
    EXPECT_EQ(evening.at("doc POS 1 payments"), "CASH 30.00; CASH -5.87; ");
    EXPECT_EQ(evening.at("doc POS 0 FC payments"), "CASH 150.00; ");
    EXPECT_EQ(evening.at("doc POS 0 CL payments"), "CASH 174.13; ");
    EXPECT_EQ(evening.at("drawer sales"), "2 142.23");
    EXPECT_EQ(shopDayMoney(ticketTotal), "24.13");

    // Closes the database and clears the user, so what is read in the morning has to come from the
    // files of the folder.
    LoginService::logout();
    EXPECT_FALSE(SqliteService::isOpen());
    EXPECT_FALSE(SessionService::user().has_value());

    // A refused login must leave nothing behind: no open database, no user and no user id in the
    // session. The login after it then starts from the same state.
    EXPECT_EQ(shopDayLogin("clover-9"), TS::l("181^Invalid password"));
    EXPECT_FALSE(SqliteService::isOpen());
    EXPECT_FALSE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::apiParam().userId, "");

    ASSERT_EQ(shopDayLogin(kShopDayPassword), "");
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "ADMIN");
    const std::map<std::string, std::string> morning = shopDayFigures(dayDocs);
    // Compares every collected text at once: dates, states, totals, rows, payments, stocks and the
    // drawer. The journals counted below include INV and the four made in step 2.
    EXPECT_EQ(morning, evening);
    // The set-up ran once: its journals were not made again.
    EXPECT_EQ(must(JournalLDAO::countAllSync()), 6);
}

}  // namespace
}  // namespace neska
