/*
 * Covers the document family: headers, rows, payment lines, payments, loyalty entries and
 * vouchers, with the helpers built around a document. One table of record kinds drives the JSON
 * checks, so each kind is read, written and counted in the same way. Further tests follow a
 * document as it looks up its journal, third party and payment lines through replaceable static
 * functions, and as it gathers rows and payments into one export body. The last tests cover
 * document references, file names inside the company folder, and payment modes read from lookup
 * codes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <utility>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_deposit.h"
#include "model/om_api/doc_extension.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/doc_rows_payments.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/payment.h"
#include "model/om_api/purchase_voucher.h"
#include "model/om_api/record_json.h"
#include "model/om_api/third_party.h"
#include "model/om_client/payment_mode.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

using namespace neska;

namespace {

const std::string kUuid = "6f1c2b3e-7a10-11ee-8c99-0242ac120002";

// It is an open JSON object that ends in a comma, so it needs own keys and a closing brace. One
// stamp is local and the other ends in Z, which exercises both time frames in every payload.
const std::string kBase =
    R"({"sqlid":1234,"deleted":false,"options":"","customs":"{\"color\":\"red\"}",)"
    R"("s_credate":"2024-03-05T09:15:00.000","s_moddate":"2024-03-06T17:02:33.125Z","s_creuid":"AB JO",)"
    R"("s_moduid":"AB MARC","uuid":"6f1c2b3e-7a10-11ee-8c99-0242ac120002",)";

// The updatetype is 0 because that key is written but not read; another value would come back as 0
// and break the round trip. The paydocnote value is a text that itself holds a JSON list, hence
// the escaped quotes. Amounts keep a decimal part, such as 0.0, where integer fields like closed
// do not.
const std::string kDoc =
    kBase +
    R"("docheadid":"AB1x(((k9Z","jnl":"VF","number":123,"type":"CI","date":"2024-03-05T00:00:00.000",)"
    R"("currid":"EUR","currrate":1.0,"agent":"JO","anas":["P01",""],"note":"Deliver before noon",)"
    R"("yourref":"PO-7781","time":"2024-03-05T09:15:12.500","gdisc":2.5,"paydelay":"30D",)"
    R"("datepay":"2024-04-04T00:00:00.000","subfreq":3,"subcount":1,"subindex":0.0,"status":"T",)"
    R"("emaildate":null,"emailaddr":"","closed":1,"thirdid":"AB1x(((a01","thirdgroup":"C0042",)"
    R"("thirdname":"Garden Tools Ltd","thirdid2":"","persid":"","invpersid":"AB1x(((p77","dlvdate1":null,)"
    R"("dlvdate2":null,"dlvmode":"POST","basiss":[100.0,40.0],"vatids":["21","6"],"vatpcs":[21.0,6.0],)"
    R"("vatamts":[21.0,2.4],"topay":163.4,"payed":0.0,"discount":0.0,"deposit":0.0,"totdeposit":0.0,)"
    R"("paydocnote":"[{\"docheadid\":\"41\",\"deposit\":10.0}]","updatetype":0,"numlinkacc":0,"oper":"",)"
    R"("vcs":"+++090/9337/55493+++","histfoldid":"","jnl2":"","number2":0,"remindnote":"","remindlev":0,)"
    R"("purvouchid":"","jnl3":"AB","number3":7,"paydisc":2.0,"paydiscamt":3.27})";

// Both updatetype and stkidto must hold their defaults here, since neither is read back.
const std::string kDocRow =
    kBase +
    R"("docdetid":"AB1x(((r01","jnl":"VF","number":123,"lineorder":1,"thirdid":"AB1x(((a01",)"
    R"("barcode":"5412345678908","lotserid":"","artid":"SPADE-01","color":"GRN","size":"M","indexsize":2,)"
    R"("artname":"Garden spade","artdesc":"Ash handle","style":"","purvouchid":"","unitprice":25.0,)"
    R"("unitprics":[25.0,25.0,27.5],"discount":0.0,"discounts":[10.0,5.0],"vatid":"21","vatpc":21.0,)"
    R"("amount":100.0,"amtvatinc":121.0,"costamount":52.8,"qty":4.0,"qtys":[0.0,4.0,0.0],"dlv":0.0,)"
    R"("dlvs":[],"qtypack":1.0,"unit":"PCE","anas":["P01"],"dlvdate":"2024-03-12T00:00:00.000",)"
    R"("updatetype":0,"docdetid2":"","docdetid3":"","status":"","stkid":"MAIN","stkidinv":"","stkidto":"",)"
    R"("parentid":"","level":0})";

const std::string kDocPayment =
    kBase +
    R"("docpayid":"AB1x(((y01","jnl":"TK","number":88,"jnl2":"","number2":0,"oper":"","type":"CASH",)"
    R"("payid":"","amount":50.0,"discount":0.0,"note":"12.35","account":"570000","lib":"Cash",)"
    R"("currid":"EUR","currrate":1.0,"curramount":50.0,"comment":"REF-2024-03"})";

const std::string kPayment =
    kBase +
    R"("payid":"BNK-2024-0042","date":"2024-03-05T00:00:00.000","type":"BANK","amount":1234.56,)"
    R"("memo":"Statement 42"})";

const std::string kLoyalty =
    kBase +
    R"("jnl":"TK","number":88,"custid":"AB1x(((a01","date":"2024-03-05T16:45:00.000","amount":49.9,)"
    R"("open":true,"jnl2":"","number2":0,"fideldisc":5.0})";

const std::string kPurchaseVoucher =
    kBase +
    R"("purvouchid":"AB1x(((v01","amount":50.0,"custid":"AB1x(((a01","ddidout":"AB1x(((r09","ddidin":"",)"
    R"("dateto":"2025-03-05T00:00:00.000","artid":"VOUCHER","custidin":"AB1x(((a02"})";

// Hides the record type behind BaseOM so that one loop can treat all kinds alike. The payload is a
// pointer to one of the constants above, which live as long as the program. keyCount includes the
// nine base keys: Payment has 9 + 5 = 14.
struct RecordKind {
    const char* name;
    std::function<std::unique_ptr<BaseOM>()> make;
    std::function<std::unique_ptr<BaseOM>(std::string_view)> read;
    const std::string* payload;
    size_t keyCount;
};

// The two lambdas capture nothing; the record type is fixed by the template argument. Reading
// returns the record by value and moves it to the heap, so the caller owns it through the base
// pointer.
template <typename R>
RecordKind kind(const char* name, const std::string* payload, size_t keyCount) {
    return {name, [] { return std::make_unique<R>(); },
            [](std::string_view t) { return std::make_unique<R>(BaseOM::fromJsonText<R>(t)); }, payload, keyCount};
}

// The table is built at the first call and then shared by the tests. A new kind added here is
// covered by the round trip, key count and local field checks at once.
const std::vector<RecordKind>& kinds() {
    static const std::vector<RecordKind> k = {
        kind<Doc>("Doc", &kDoc, 64),
        kind<DocRow>("DocRow", &kDocRow, 50),
        kind<DocPayment>("DocPayment", &kDocPayment, 26),
        kind<Payment>("Payment", &kPayment, 14),
        kind<Loyalty>("Loyalty", &kLoyalty, 18),
        kind<PurchaseVoucher>("PurchaseVoucher", &kPurchaseVoucher, 17),
    };
    return k;
}

}  // namespace

// Comparing the payload's own key count as well keeps the constants complete, so that a field
// added to a record must also be added to its payload.
TEST(DocRecordsTest, ServerPayloadsRoundTripToTheSameText) {
    for (const RecordKind& k : kinds()) {
        auto r = k.read(*k.payload);
        EXPECT_EQ(r->toJsonText(), *k.payload) << k.name;
        EXPECT_EQ(Json::parse(*k.payload).size(), k.keyCount) << k.name;
    }
}

// A new record writes each of its keys, with null or an empty value where nothing is set. A field
// without a JSON key is local, and its property name must not turn up in the output either.
TEST(DocRecordsTest, NewRecordsWriteEveryKeyButTheLocalOnes) {
    for (const RecordKind& k : kinds()) {
        Json j = recordToJson(*k.make());
        EXPECT_EQ(j.size(), k.keyCount) << k.name;
        for (const FieldInfo& f : k.make()->schema().fields)
            if (f.jsonKey.empty()) {
                EXPECT_FALSE(j.contains(f.property)) << k.name << " " << f.property;
            }
    }

    Json doc = recordToJson(Doc());
    for (const char* key : {"note", "paydocnote", "remindnote", "date", "time", "datepay", "emaildate", "dlvdate1",
                            "dlvdate2"})
        EXPECT_TRUE(doc[key].is_null()) << key;
    // Lists differ from memos and dates: an empty one is written as [], not as null.
    for (const char* key : {"anas", "basiss", "vatids", "vatpcs", "vatamts"}) EXPECT_EQ(doc[key], Json::array()) << key;
    const std::string text = doc.dump();
    // These fragments fix the order of neighbouring keys and show that number2, although optional
    // in the record, is written as 0 and not as null by a new document.
    EXPECT_NE(text.find(R"("jnl2":"","number2":0,"remindnote":null,"remindlev":0,)"), std::string::npos);
    EXPECT_NE(text.find(R"("number3":0,"paydisc":0.0,"paydiscamt":0.0})"), std::string::npos);
    EXPECT_EQ(doc["updatetype"], 0);

    Json row = recordToJson(DocRow());
    EXPECT_TRUE(row["artdesc"].is_null());
    EXPECT_TRUE(row["dlvdate"].is_null());
    EXPECT_EQ(row["stkidto"], "");
    EXPECT_EQ(row["qtys"], Json::array());

    // Payment lines carry no null at all.
    const Json payment = recordToJson(DocPayment());
    for (const auto& [key, value] : payment.items())
        if (key != "s_credate" && key != "s_moddate") {
            EXPECT_FALSE(value.is_null()) << key;
        }

    EXPECT_EQ(recordToJson(Loyalty())["open"], false);
    EXPECT_TRUE(recordToJson(PurchaseVoucher())["dateto"].is_null());
    // The dumped text is compared because it tells 0.0 from 0, which a comparison of the numeric
    // values would not.
    EXPECT_EQ(recordToJson(PurchaseVoucher())["amount"].dump(), "0.0");
}

// A document that arrives with updatetype 3 still ends up with 0, so the value set locally before
// an export cannot be taken over from a server answer. The neighbouring keys number and stkid are
// read normally, which shows that the others are skipped and not the whole object.
TEST(DocRecordsTest, SentOnlyKeysAreNeverReadBack) {
    Doc d = BaseOM::fromJsonText<Doc>(R"({"updatetype":3,"number":12.0,"closed":1})");
    EXPECT_EQ(d.updateType, 0);
    EXPECT_EQ(recordToJson(d)["updatetype"], 0);
    EXPECT_EQ(d.number, 12);
    EXPECT_EQ(d.isClosed, 1);

    DocRow r = BaseOM::fromJsonText<DocRow>(R"({"stkidto":"DEPOT","updatetype":1,"stkid":"MAIN"})");
    EXPECT_EQ(r.warehouseCodeTo, "");
    EXPECT_EQ(r.updateType, 0);
    EXPECT_EQ(r.warehouseCode, "MAIN");
    EXPECT_EQ(recordToJson(r)["stkidto"], "");
}

TEST(DocRecordsTest, MissingKeysReadAsPresentEmptyValuesButDatesStayAbsent) {
    // Cutting the last character removes the comma, so that the closing brace gives a valid object
    // with base keys alone.
    Doc d = BaseOM::fromJsonText<Doc>(kBase.substr(0, kBase.size() - 1) + "}");
    // After reading, optional memos and numbers are present even when their keys were missing;
    // only dates keep the difference between absent and set. The assertion comes first because the
    // lines below dereference these fields.
    ASSERT_TRUE(d.comment && d.reminderNote && d.depositDeliverysJson && d.number2 && d.earlyPaymentDiscountPc);
    EXPECT_EQ(*d.comment, "");
    EXPECT_EQ(*d.depositDeliverysJson, "");
    EXPECT_EQ(*d.number2, 0);
    EXPECT_FALSE(d.date);
    EXPECT_TRUE(d.totalVatCodes.empty());
    EXPECT_EQ(d.externalIntId, 1234);

    // The VAT lists are taken as they come, even when not parallel.
    d = BaseOM::fromJsonText<Doc>(R"({"vatids":["21","6"],"basiss":[1,2,3],"date":"05/03/2024"})");
    EXPECT_EQ(d.totalVatCodes.size(), 2u);
    EXPECT_EQ(d.totalBaseAmounts, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_FALSE(d.date);

    // A null in place of a whole list gives an empty list, although a null inside a list of
    // numbers is refused. The order 2.9 is cut to 2, and integers among the numbers are taken as
    // doubles.
    DocRow r = BaseOM::fromJsonText<DocRow>(R"({"lineorder":2.9,"artid":"SPADE  ","qtys":null,"dlvs":[1,0,2.5]})");
    EXPECT_EQ(r.rowOrder, 2);
    EXPECT_EQ(r.itemId, "SPADE");
    EXPECT_TRUE(r.qtys.empty());
    EXPECT_EQ(r.dlvs, (std::vector<double>{1.0, 0.0, 2.5}));
    ASSERT_TRUE(r.comment);
    EXPECT_FALSE(r.deliveryDate);

    DocPayment p = BaseOM::fromJsonText<DocPayment>(kDocPayment);
    EXPECT_EQ(p.comment, "12.35");  // "note"
    EXPECT_EQ(p.reference, "REF-2024-03");  // "comment"

    Payment pay = BaseOM::fromJsonText<Payment>(R"({"payid":"X"})");
    EXPECT_FALSE(pay.date);
    EXPECT_TRUE(recordToJson(pay)["date"].is_null());
    // A date without a time is read as local midnight and written back in the full form.
    pay = BaseOM::fromJsonText<Payment>(R"({"date":"2024-03-05"})");
    EXPECT_EQ(recordToJson(pay)["date"], "2024-03-05T00:00:00.000");

    for (const char* text : {"{}", R"({"open":null})"}) EXPECT_FALSE(BaseOM::fromJsonText<Loyalty>(text).isOpen) << text;
}

// Near misses are refused as well: closed is an integer, so true is wrong, while open is a
// boolean, so 1 is wrong. The deposits must arrive as a text holding JSON, so a real list is an
// error.
TEST(DocRecordsTest, WrongJsonKindsAreTypeErrors) {
    const std::vector<std::pair<std::function<void(std::string_view)>, const char*>> cases = {
        {[](std::string_view t) { BaseOM::fromJsonText<Doc>(t); }, R"({"closed":true})"},
        {[](std::string_view t) { BaseOM::fromJsonText<Doc>(t); }, R"({"anas":"P01"})"},
        {[](std::string_view t) { BaseOM::fromJsonText<Doc>(t); }, R"({"number2":"4"})"},
        {[](std::string_view t) { BaseOM::fromJsonText<Doc>(t); }, R"({"paydocnote":[]})"},
        {[](std::string_view t) { BaseOM::fromJsonText<Doc>(t); }, R"({"vatpcs":[21,"6"]})"},
        {[](std::string_view t) { BaseOM::fromJsonText<DocRow>(t); }, R"({"qty":"12"})"},
        {[](std::string_view t) { BaseOM::fromJsonText<DocRow>(t); }, R"({"qtys":[1,null]})"},
        {[](std::string_view t) { BaseOM::fromJsonText<DocPayment>(t); }, R"({"note":12.5})"},
        {[](std::string_view t) { BaseOM::fromJsonText<Payment>(t); }, R"({"amount":"1.5"})"},
        {[](std::string_view t) { BaseOM::fromJsonText<Loyalty>(t); }, R"({"open":1})"},
    };
    for (const auto& [read, text] : cases) EXPECT_THROW(read(text), TypeError) << text;
}

TEST(DocRecordsTest, RowsAndDescriptions) {
    // The two leading blanks are the empty deleted column and its separator. The id of a record
    // not stored yet is cut to eight characters, and the server id is 0.
    const std::string tail = "  -9223372 0        " + kUuid + " AB MARC ";

    Doc d;
    d.docId = "AB1x(((k9Z";
    d.journalId = "VF";
    d.number = 123;
    d.journalType = "CI";
    d.thirdPartyCode = "C0042";
    d.amountToPay = 1234.5;
    // Dated, without third party and with cents.
    Doc dated;
    dated.docId = "AB1x(((k9Y";
    dated.journalId = "NC";
    dated.number = 7;
    dated.journalType = "CC";
    dated.date = DateTime::local(2024, 3, 5, 14, 30);
    dated.amountToPay = 0.25;

    DocRow r;
    r.docRowId = "AB1x(((r01";
    r.journalId = "VF";
    r.number = 123;
    r.rowOrder = 1;
    // At 24 characters this id is longer than its column. The row shows the first 20,
    // "GARDEN-SPADE-ASH-120", while the description gives it in full.
    r.itemId = "GARDEN-SPADE-ASH-120CM-X";
    r.colorId = "GRN";
    r.size = "M";
    r.qty = 12;

    DocPayment p;
    p.docPaymentId = "AB1x(((y01";
    p.journalId = "TK";
    p.number = 88;
    p.operationPos = "AC";
    p.paymentModeCode = "CASH";
    p.amount = 1234567.891;

    Payment pay;
    pay.paymentId = "BNK-2024-0042";
    pay.date = DateTime::local(2024, 3, 5, 14, 30);
    pay.paymentModeCode = "BANK";
    // With two decimals this is "12345678.90", 11 characters in a column of 10, so the row shows
    // "12345678.9". The payment line above, 1234567.891, is rounded to "1234567.89" and just fits.
    pay.amount = 12345678.9;

    Loyalty l;
    l.journalId = "TK";
    l.number = 88;
    l.thirdPartyId = "AB1x(((a01";
    l.amount = 49.9;
    l.isOpen = true;

    // The row and the description format the same values differently: 1234.5 shows as 1234.50 in a
    // row and as 1234.5 in a description, and a date is short in the row but complete to the
    // millisecond in the description.
    struct Case {
        BaseOM* record;
        std::string title, row, text;
    };
    const std::string titleTail = "d id       sqlid    uuid" + std::string(32, ' ') + " s_moduid ";
    const std::vector<Case> cases = {
        {&d, "docheadid  jnl      number   type date           thirdgroup topay        " + titleTail,
         "AB1x(((k9Z VF       123      CI   null           C0042      1234.50      " + tail,
         "docId = AB1x(((k9Z journalId = VF number = 123 journalType = CI date = null thirdPartyCode = C0042 "
         "amountToPay = 1234.5 "},
        {&dated, "docheadid  jnl      number   type date           thirdgroup topay        " + titleTail,
         "AB1x(((k9Y NC       7        CC   05/03/24 14:30            0.25         " + tail,
         "docId = AB1x(((k9Y journalId = NC number = 7 journalType = CC date = 2024-03-05 14:30:00.000 thirdPartyCode =  "
         "amountToPay = 0.25 "},
        {&r, "docdetid   jnl      number   lineorder artid                color size       qty        " + titleTail,
         "AB1x(((r01 VF       123      1         GARDEN-SPADE-ASH-120 GRN   M          12.00      " + tail,
         "docRowId = AB1x(((r01 journalId = VF number = 123 rowOrder = 1 itemId = GARDEN-SPADE-ASH-120CM-X "
         "colorId = GRN size = M qty = 12.0 "},
        {&p, "docpayid   jnl      number   oper type  amount     " + titleTail,
         "AB1x(((y01 TK       88       AC   CASH  1234567.89 " + tail,
         "docPaymentId = AB1x(((y01 journalId = TK number = 88 operationPos = AC paymentModeCode = CASH "
         "amount = 1234567.891 "},
        {&pay, "payid            date           type  amount     " + titleTail,
         "BNK-2024-0042    05/03/24 14:30 BANK  12345678.9 " + tail,
         "paymentId = BNK-2024-0042 date = 2024-03-05 14:30:00.000 paymentModeCode = BANK amount = 12345678.9 "},
        {&l, "jnl      number   custid     amount       open " + titleTail,
         "TK       88       AB1x(((a01 49.90        X    " + tail,
         "journalId = TK number = 88 thirdPartyId = AB1x(((a01 amount = 49.9 isOpen = true "},
    };
    for (const Case& c : cases) {
        // The uuid and the user are set here for all cases, because the shared tail and the added
        // id pairs expect them.
        c.record->sysUId = kUuid;
        c.record->sysModificationUserId = "AB MARC";
        const std::string name = c.record->schema().className;
        EXPECT_EQ(c.record->rowTitle(), c.title) << name;
        EXPECT_EQ(c.record->rowString(), c.row) << name;
        EXPECT_EQ(c.record->toString(), c.text) << name;
        EXPECT_EQ(c.record->toString(true), c.text + "externalIntId = 0 sysUId = " + kUuid + " ") << name;
    }

    // Two columns can hold an "X", and only position tells them apart. After "49.90" come 8 blanks
    // to finish the amount column and 5 for the empty open column, so this "X" stands under
    // deleted.
    l.isOpen = false;
    l.deleted = true;
    l.id = 42;
    EXPECT_EQ(l.rowString(), "TK       88       AB1x(((a01 49.90             X 42       0        " + kUuid + " AB MARC ");
}

// The number is read from the comment text at the first call. The whole text must be a finite
// number, with blanks around it allowed; "12.5 EUR", an overflowing "1e400" and "nan" all give 0
// instead of an error.
TEST(DocRecordsTest, AmountComputedIsReadFromTheCommentOnce) {
    const std::vector<std::pair<const char*, double>> comments = {
        {"12.5", 12.5}, {"-3", -3.0}, {" 7.25 ", 7.25}, {"", 0.0}, {"abc", 0.0}, {"12.5 EUR", 0.0},
        {"1e400", 0.0}, {"nan", 0.0}, {"+-1", 0.0},
    };
    for (const auto& [comment, value] : comments) {
        // Each text needs a new payment line, because the first result is kept and would hide the
        // later ones.
        DocPayment p;
        p.comment = comment;
        EXPECT_DOUBLE_EQ(p.amountComputed(), value) << comment;
    }

    DocPayment p;
    p.comment = "12.5";
    EXPECT_DOUBLE_EQ(p.amountComputed(), 12.5);
    p.comment = "99";
    EXPECT_DOUBLE_EQ(p.amountComputed(), 12.5);  // kept
    // Setting the amount replaces the kept value and rewrites the comment with two decimals. The
    // amount itself is not rounded: the comment reads "12.35" while the getter still returns
    // 12.345. Once the line has been sent and read again, only the rounded value is left.
    p.setAmountComputed(12.345);
    EXPECT_EQ(p.comment, "12.35");
    EXPECT_DOUBLE_EQ(p.amountComputed(), 12.345);
    p.setAmountComputed(3.456);
    EXPECT_EQ(p.comment, "3.46");
    EXPECT_DOUBLE_EQ(p.amountComputed(), 3.456);
}

TEST(DocRecordsTest, DepositsPackIntoOneJsonText) {
    // No deposits give an empty text, not "[]".
    EXPECT_EQ(DocDeposit::getJsonStringFromListDocDeposits({}), "");
    Doc d;
    // Whole amounts are written with a decimal part, so the deposit of 10 appears as 10.0.
    d.setDeposits({{"41", 10}, {"AB1x(((k9Z", 2.5}});
    EXPECT_EQ(DocDeposit::getJsonStringFromListDocDeposits(d.deposits),
              R"([{"docheadid":"41","deposit":10.0},{"docheadid":"AB1x(((k9Z","deposit":2.5}])");
    // The list is read back from the text: a document read again keeps its deposits.
    EXPECT_EQ(BaseOM::fromJsonText<Doc>(kDoc).deposits, (std::vector<DocDeposit>{{"41", 10}}));
}

namespace {

// Lookups that count their calls, reset for each test.
class DocLookupTest : public ::testing::Test {
protected:
    // The lookups are static functions shared by the whole program, and these lambdas capture the
    // fixture. They must be put back before it is gone, which the state member does, or a later
    // call would reach a destroyed object.
    void SetUp() override {
        DocLookups::journalById = [this](const std::string& id) -> std::shared_ptr<const Journal> {
            ++journalCalls;
            // Stands for a journal that does not exist, so the test can see what happens to an
            // empty answer.
            if (id == "NONE") return nullptr;
            auto j = std::make_shared<Journal>();
            j->journalId = id;
            j->name = "Journal " + id;
            return j;
        };
        DocLookups::thirdPartyById = [this](const std::string& id) -> std::shared_ptr<const ThirdParty> {
            ++thirdPartyCalls;
            auto t = std::make_shared<ThirdParty>();
            t->thirdPartyId = id;
            return t;
        };
        DocLookups::paymentsOfDoc = [this](const Doc& doc) {
            calls.push_back("payments");
            DocPayment p;
            // Copying the local id into the line lets a test check which document the lookup was
            // asked for.
            p.doc_id = doc.id;
            p.amount = 5;
            return std::vector<DocPayment>{p};
        };
        DocRowsPayments::rowsOfDoc = [this](const Doc& doc) {
            calls.push_back("rows");
            DocRow r;
            r.doc_id = doc.id;
            // Two rows against one payment line, so a mix-up of the two lists shows in their
            // sizes.
            return std::vector<DocRow>{r, r};
        };
    }

    neska::test::FolderState state;  // puts the installed lookups back
    int journalCalls = 0;
    int thirdPartyCalls = 0;
    std::vector<std::string> calls;
};

}  // namespace

// The record found is kept together with the key it was found by. The calls with "VF" ask once,
// and changing the key to "VC" asks again without any explicit reset, which brings the count to 2.
// An empty answer is not kept, so two calls with "NONE" raise it to 4.
TEST_F(DocLookupTest, JournalAndThirdPartyAreKeptWhileTheirKeyStays) {
    Doc d;
    EXPECT_EQ(d.journal(), nullptr);
    EXPECT_EQ(d.thirdParty(), nullptr);
    EXPECT_EQ(journalCalls + thirdPartyCalls, 0);  // an empty key is never looked up

    d.journalId = "VF";
    ASSERT_NE(d.journal(), nullptr);
    EXPECT_EQ(d.journal()->name, "Journal VF");
    EXPECT_EQ(journalCalls, 1);
    d.journalId = "VC";
    EXPECT_EQ(d.journal()->journalId, "VC");
    EXPECT_EQ(journalCalls, 2);

    d.journalId = "NONE";  // not found: asked again at the next call
    EXPECT_EQ(d.journal(), nullptr);
    EXPECT_EQ(d.journal(), nullptr);
    EXPECT_EQ(journalCalls, 4);

    d.thirdPartyId = "AB1x(((a01";
    EXPECT_EQ(d.thirdParty()->thirdPartyId, "AB1x(((a01");
    d.thirdParty();
    EXPECT_EQ(thirdPartyCalls, 1);

    // A failing lookup is not turned into "not found": its exception passes through journal() to
    // the caller. The new key "VX" makes sure that the lookup is really asked.
    DocLookups::journalById = [](const std::string&) -> std::shared_ptr<const Journal> {
        throw std::runtime_error("database is locked");
    };
    d.journalId = "VX";
    EXPECT_THROW(d.journal(), std::runtime_error);
}

// Three states matter here: a document without a local id gives an empty list without asking, a
// stored one asks once, and one whose lines were set does not ask.
TEST_F(DocLookupTest, PaymentsAreLoadedOnceUnlessSet) {
    Doc d;
    EXPECT_TRUE(d.docPayments().empty());  // never stored: nothing to look up
    EXPECT_TRUE(calls.empty());

    Doc stored;
    stored.id = 7;
    EXPECT_EQ(stored.docPayments().size(), 1u);
    // Reading through a const document returns the list already loaded, and the count after it
    // shows that no second lookup took place.
    EXPECT_EQ(std::as_const(stored).docPayments().front().doc_id, 7);
    EXPECT_EQ(calls.size(), 1u);

    Doc other;
    other.id = 8;
    // An empty list counts as set. Otherwise a document whose payment lines were all removed would
    // load the stored ones again.
    other.setDocPayments({});
    EXPECT_TRUE(other.docPayments().empty());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DocLookupTest, ExportBodyLoadsWhatTheUpdateTypeAsks) {
    // Each entry gives the update type, then the expected number of rows and of payment lines.
    // Type 0 loads both, 1 the rows alone, 2 the payment lines alone, and the other values tried,
    // a negative one among them, load nothing.
    const std::vector<std::tuple<int64_t, size_t, size_t>> cases = {
        {0, 2, 1}, {1, 2, 0}, {2, 0, 1}, {3, 0, 0}, {7, 0, 0}, {-1, 0, 0}};
    for (const auto& [updateType, rows, payments] : cases) {
        Doc d;
        d.id = 7;
        d.updateType = updateType;
        calls.clear();
        DocRowsPayments body(d);
        EXPECT_EQ(body.docRows.size(), rows) << updateType;
        EXPECT_EQ(body.docPayments.size(), payments) << updateType;
    }
    calls.clear();
    Doc d;
    d.id = 7;
    // The braces matter: with parentheses the compiler would take this line as the declaration of
    // a new variable named d, not as building a temporary body.
    DocRowsPayments{d};
    EXPECT_EQ(calls, (std::vector<std::string>{"payments", "rows"}));

    calls.clear();
    // Braces are needed here too, since parentheses around Doc() would declare a function. The
    // payment lines go through the document, which does not ask without a local id; the rows
    // lookup is called regardless and returns its two rows.
    DocRowsPayments fresh{Doc()};  // no local id yet: no payment lines
    EXPECT_TRUE(fresh.docPayments.empty());
    EXPECT_EQ(fresh.docRows.size(), 2u);
}

TEST(DocRowsPaymentsTest, JsonRoundTripAndRefusals) {
    // The nested texts are joined without blanks and in the order doc, docrows, docpayments,
    // because the output is compared with this text as a whole.
    const std::string text = R"({"doc":)" + kDoc + R"(,"docrows":[)" + kDocRow + "," + kDocRow +
                             R"(],"docpayments":[)" + kDocPayment + "]}";
    DocRowsPayments body = DocRowsPayments::fromJson(Json::parse(text));
    EXPECT_EQ(body.doc.docId, "AB1x(((k9Z");
    EXPECT_EQ(body.docRows.size(), 2u);
    EXPECT_EQ(body.docPayments.size(), 1u);
    EXPECT_EQ(body.toJson().dump(), text);

    // A document that is valid by itself, so that the refusals using it can come only from the two
    // lists.
    const std::string doc = R"("doc":{"jnl":"VF"})";
    // The vector type is spelled out because the entries mix plain literals with joined strings,
    // from which a braced list could not deduce one type. All three keys are required with their
    // right kinds, and a wrong value deep inside a row refuses the whole body.
    for (const std::string& bad : std::vector<std::string>{
             R"({"docrows":[],"docpayments":[]})",
             R"({"doc":null,"docrows":[],"docpayments":[]})",
             R"({"doc":[],"docrows":[],"docpayments":[]})",
             "{" + doc + R"(,"docpayments":[]})",
             "{" + doc + R"(,"docrows":null,"docpayments":[]})",
             "{" + doc + R"(,"docrows":{},"docpayments":[]})",
             "{" + doc + R"(,"docrows":[],"docpayments":[1]})",
             "{" + doc + R"(,"docrows":[{"qty":"4"}],"docpayments":[]})",
             "[]",
         })
        EXPECT_THROW(DocRowsPayments::fromJson(Json::parse(bad)), TypeError) << bad;
}

// A positive number gives "VF-123"; with 0 or a negative one the local id stands in, in brackets,
// as in "VF-(42)". The attachment key of a numbered document pads the journal to 8 characters and
// sets the number to the right of another 8, so "VF" and 123 are separated by 6 + 5 blanks.
// Padding counts characters, not bytes: the accented journal has 4 characters in 5 bytes and gets
// 4 blanks.
TEST(DocExtensionTest, ReferenceAndAttachmentKey) {
    struct Case {
        std::string journalId;
        int64_t number, id;
        std::string ref, key;
    };
    const std::vector<Case> cases = {
        {"VF", 123, 42, "VF-123", "VF" + std::string(6, ' ') + std::string(5, ' ') + "123"},
        {"VF", 0, 42, "VF-(42)", "VF-(42)"},
        {"VF", -1, 42, "VF-(42)", "VF-(42)"},
        {"FACTURES9", 5, 1, "FACTURES9-5", "FACTURES9       5"},  // a long journal is not cut
        {"CAF\xC3\x89", 5, 1, "CAF\xC3\x89-5", "CAF\xC3\x89    " "       5"},
    };
    for (const Case& c : cases) {
        Doc d;
        d.journalId = c.journalId;
        d.number = c.number;
        d.id = c.id;
        EXPECT_EQ(DocExtension::ref(d), c.ref) << c.journalId << c.number;
        EXPECT_EQ(DocExtension::keyAttachment(d), c.key) << c.journalId << c.number;
    }
}

TEST(DocExtensionTest, FileNamesStayInTheCompanyFolder) {
    // Gives the test a home folder of its own, so the files written below do not touch real
    // documents.
    test::SandboxHome home;
    Doc d;
    d.journalId = "VF";
    d.number = 123;
    EXPECT_EQ(DocExtension::pdfFileName(d), "");  // no root folder yet
    EXPECT_FALSE(DocExtension::pdfExists(d));

    // Called for its effect, not its result: until the root folder is known, file names come back
    // empty, as the checks above show. The company folder is then named after the database of the
    // session.
    FileTools::getRootDir();
    CloudDbAccess access;
    access.dbName = "Shop";
    SessionService::setCloudDbAccess(access);
    const std::filesystem::path shop = home.documents() / "Neska" / "Shop";

    EXPECT_EQ(DocExtension::pdfFileName(d), (shop / "PDF" / "VF-123.pdf").string());
    EXPECT_EQ(DocExtension::xmlFileName(d), (shop / "UBL" / "VF-123.xml").string());
    EXPECT_FALSE(DocExtension::pdfExists(d));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next check. An ofstream creates no folders, so the PDF folder must already exist by now.
    std::ofstream(shop / "PDF" / "VF-123.pdf") << "%PDF-1.4";
    EXPECT_TRUE(DocExtension::pdfExists(d));

    // Without a number the two names part ways: the PDF follows the document reference with its
    // local id, while the XML name uses the number as it stands.
    d.number = 0;
    d.id = 42;
    EXPECT_EQ(DocExtension::pdfFileName(d), (shop / "PDF" / "VF-(42).pdf").string());
    EXPECT_EQ(DocExtension::xmlFileName(d), (shop / "UBL" / "VF-0.xml").string());

    // For type "SI" the XML name is built from the uuid with the prefix "in-", so journal and
    // number play no part in it.
    d.journalType = "SI";
    d.sysUId = kUuid;
    EXPECT_EQ(DocExtension::xmlFileName(d), (shop / "UBL" / ("in-" + kUuid + ".xml")).string());
    std::ofstream(shop / "UBL" / ("in-" + kUuid + ".xml")) << "<Invoice/>";
    EXPECT_TRUE(DocExtension::xmlExists(d));

    // Values from outside that would lead out of the folder give no file name.
    d.sysUId = "../../../etc/passwd";
    // An empty name is the refusal, and the matching exists call answers false instead of looking
    // at a path. Callers have to check for the empty text before they open or write a file.
    EXPECT_EQ(DocExtension::xmlFileName(d), "");
    EXPECT_FALSE(DocExtension::xmlExists(d));
    d.journalId = "../VF";
    d.number = 1;
    EXPECT_EQ(DocExtension::pdfFileName(d), "");
    access.dbName = "../escape";
    SessionService::setCloudDbAccess(access);
    // The journal is made valid again so that the empty name can come only from the database name,
    // which is checked as well.
    d.journalId = "VF";
    EXPECT_EQ(DocExtension::pdfFileName(d), "");

    // The session access is shared by the whole program; left in place, it would give later tests
    // a company folder.
    SessionService::setCloudDbAccess(std::nullopt);
}

// The lookup code's lists are read by position. The texts after the first give the names, the
// first number cut to an integer gives the display order, the second number gives the kind, where
// 2 means cash and 1 a deposit, and the first boolean gives isCurrencyCash.
TEST(PaymentModeTest, TypedViewOfItsLookupCode) {
    LookupCode cash;
    cash.code = "CASH";
    // The literal is split after \xA8 because a hex escape takes in all hex digits that follow,
    // and "ce" would be read as part of it.
    cash.valueAlphas = {"CASH", "Cash", "Esp\xC3\xA8" "ces", "Contant"};
    cash.valueNumerics = {1.9, 2};
    cash.valueBooleans = {false};
    PaymentMode m = PaymentMode::fromLookupCode(cash);
    EXPECT_EQ(m.code, "CASH");
    EXPECT_EQ(m.names, (std::vector<std::string>{"Cash", "Esp\xC3\xA8" "ces", "Contant"}));
    EXPECT_EQ(m.displayOrder, 1);
    EXPECT_TRUE(m.isCash);
    EXPECT_FALSE(m.isDeposit);
    EXPECT_FALSE(m.isCurrencyCash);

    LookupCode deposit;
    deposit.code = "DEP";
    deposit.valueAlphas = {"DEP", "Deposit"};
    deposit.valueNumerics = {5, 1};
    deposit.valueBooleans = {true};
    m = PaymentMode::fromLookupCode(deposit);
    // Only one name was given, so the list is filled up with empty texts to three entries and can
    // be indexed by language without a size check.
    EXPECT_EQ(m.names, (std::vector<std::string>{"Deposit", "", ""}));
    EXPECT_FALSE(m.isCash);
    EXPECT_TRUE(m.isDeposit);
    EXPECT_TRUE(m.isCurrencyCash);

    // A lookup code with empty lists gives default values and no error, so a half-filled entry
    // does not stop the reading.
    m = PaymentMode::fromLookupCode(LookupCode());
    EXPECT_EQ(m.displayOrder, 0);
    EXPECT_FALSE(m.isCash || m.isDeposit || m.isCurrencyCash);

}
