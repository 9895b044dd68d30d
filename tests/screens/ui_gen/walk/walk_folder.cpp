/*
 * Fills the open folder with a fixed set of records, saved one by one through the LDAO classes,
 * and returns a failure as text. Each store function builds one record, or one with its
 * dependents, from literal arguments and passes every save result to must, which throws. The two
 * public functions catch at their outer edge, so the first failure ends the run, and nothing here
 * removes what was saved before it. Records refer to each other by plain ids such as "DUPONT" or
 * "VF", so an id must be spelled the same wherever it is used.
 */
#include "screens/ui_gen/walk/walk_folder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/services/use.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_client/item_order.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska::test::walk {
namespace {

// Turns the store's convention, where an empty string means success, into an exception, so that
// the callers need no check after each save. The thrown text joins both parts, as in "the journal
// VF: " followed by the store's message, and it is what the public functions return.
void must(const std::string& error, const std::string& what) {
    if (!error.empty()) throw std::runtime_error(what + ": " + error);
}

void storeJournal(const char* id, const char* name, const char* type, bool inputPayment) {
    Journal j;
    j.journalId = id;
    j.name = name;
    j.type = type;
    j.warehouseCode = "W1";
    j.isInputPayment = inputPayment;
    // Built from the id, so it is the same at every run and differs between journals as long as
    // their ids do.
    j.sysUId = std::string("uid-walk-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), std::string("the journal ") + id);
}

void storeThirdParty(const char* id, const char* name, bool supplier, const char* city) {
    ThirdParty t;
    t.thirdPartyId = id;
    t.thirdPartyCode = id;
    t.name = name;
    // The one flag sets both roles, so a third party made here is either a customer or a supplier,
    // not both and not neither.
    t.isCustomer = !supplier;
    t.isSupplier = supplier;
    t.addrStreet = "Rue de la Station";
    t.addrNumber = "12";
    t.addrZip = "4000";
    t.addrCity = city;
    t.addrCountryCode = "BE";
    t.email = std::string(id) + "@example.com";
    t.vatNumber = "BE0456789123";
    t.sysUId = std::string("uid-walk-tp-") + id;
    must(ThirdPartyLDAO::justSaveSync(t), std::string("the third party ") + id);
}

// The item, its stock in W1 and, below its least stock, its line of the order to its supplier as
// the computation leaves it.
void storeItem(const char* id, const char* name, double price, const char* supplier, double stock) {
    Result<Item> made = ItemLDAO::create();
    // create() can fail, so the result is tested before value() is read.
    if (!made.ok()) throw std::runtime_error("an item: " + made.error());
    Item it = made.value();
    it.itemId = id;
    it.names = {name};
    it.unit = "pc";
    // The price passed in includes 21% VAT, and the sale price is that amount without it: 42.35 /
    // 1.21 = 35.00. The purchase price is simply half of the price passed in.
    it.salePrice = price / 1.21;
    it.finalPrice = price;
    it.purchasePrice = price / 2;
    it.stockMethod = 1;
    it.minStockQty = 5;
    it.supplierThirdPartyId = supplier;
    it.comment = std::string("Kept in the back room, second shelf.");
    must(ItemLDAO::justSaveSync(it), std::string("the item ") + id);
    Inventory inv;
    inv.itemId = id;
    inv.warehouseCode = "W1";
    inv.stockQty = stock;
    inv.sysUId = std::string("uid-walk-stk-") + id;
    must(InventoryLDAO::justSaveSync(inv), std::string("the stock of ") + id);
    // The comparison is >=, so a stock of exactly 5 gets no order line. Of the items stored below,
    // 12 and 40 return here, while 2 and 0 go on.
    if (stock >= it.minStockQty) return;
    // The line holds both the item record's own id and the item code, and the warehouse must be
    // the one of the stock saved above.
    ItemOrder line(it.id, id, "", "W1");
    line.supplierThirdPartyId = supplier;
    line.stockMin = it.minStockQty;
    line.stockAvailableQty = stock;
    line.stockFutureQty = stock;
    // Orders just enough to get back to the least stock: 5 - 2 = 3 for the oil filter and 5 - 0 =
    // 5 for the yeast. The early return above keeps this quantity above zero.
    line.toOrderQty = it.minStockQty - stock;
    line.orderQty = line.toOrderQty;
    line.isRowToOrder = true;
    must(ItemOrderLDAO::saveSync(line), std::string("the order line of ") + id);
}

void storeLookup(const char* table, const char* code, std::vector<std::string> alphas, std::vector<double> numerics = {}) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    // Copies up to the shorter of the two lists: surplus values are dropped without an error, and
    // slots that get no value keep what create() gave them. The position in the list is the slot
    // number, so the order of the arguments matters.
    for (std::size_t i = 0; i < alphas.size() && i < c.valueAlphas.size(); ++i) c.valueAlphas[i] = alphas[i];
    for (std::size_t i = 0; i < numerics.size() && i < c.valueNumerics.size(); ++i) c.valueNumerics[i] = numerics[i];
    must(LookupCodeLDAO(table).save(c), std::string("the code ") + code + " of " + table);
}

// One line of a document as the caller writes it. The price is per unit with VAT included, the
// item may be "" for a line without an item, and the comment must not be null because storeDoc
// reads its first character.
struct RowOf {
    const char* item;
    const char* name;
    double qty;
    double price;
    const char* comment = "";
};

// Saves the header, then its rows, then a payment if there is one, and returns the header so that
// a caller can refer to the document. The third party's name is passed in and copied, not looked
// up, so it has to match the one given to storeThirdParty.
Doc storeDoc(const char* journal, const char* type, std::int64_t number, int day, const char* thirdParty,
             const char* name, const std::vector<RowOf>& rows, const std::string& comment = "", double paid = 0) {
    Doc d;
    // Gives "WK-VF1" for number 1 of journal VF. The journal is part of the id because each
    // journal numbers its documents from 1, so VF and NC both have a number 1. The row ids and the
    // sysUIds are built on it.
    d.docId = std::string("WK-") + journal + std::to_string(number);
    d.sysUId = "uid-walk-" + d.docId;
    d.journalId = journal;
    d.journalType = type;
    d.number = number;
    // The same day is used in March and in April for the due date, so it has to lie between 1 and
    // 30 to exist in both months.
    d.date = DateTime::local(2025, 3, day, 10, 30);
    d.dueDate = DateTime::local(2025, 4, day, 0, 0);
    d.thirdPartyId = thirdParty;
    d.thirdPartyCode = thirdParty;
    d.thirdPartyName = name;
    d.yourReference = "PO " + std::to_string(4400 + number);
    if (!comment.empty()) d.comment = comment;
    double total = 0;
    // The header total has to be known before the header is saved, so the rows are summed in a
    // pass of their own. The first invoice gives 2 x 42.35 + 9.68 + 1.5 x 60.50 = 185.13, VAT
    // included.
    for (const RowOf& r : rows) total += r.qty * r.price;
    d.amountToPay = total;
    d.amountPaid = paid;
    // The four lists run in parallel, one entry per VAT code, and here there is one entry because
    // each row has code 21. For 185.13 the base is 153.00 and the VAT 32.13, and taking the VAT as
    // the difference makes the two add up to the total.
    d.totalBaseAmounts = {total / 1.21};
    d.totalVatCodes = {"21"};
    d.totalVatPcs = {21};
    d.totalVatAmounts = {total - total / 1.21};
    must(DocLDAO::justSaveSync(d), "the document " + d.docId);
    int order = 0;
    for (const RowOf& row : rows) {
        DocRow r;
        r.doc_id = d.id;
        r.journalId = d.journalId;
        r.number = d.number;
        r.journalType = type;
        r.date = d.date;
        r.thirdPartyId = thirdParty;
        // Incremented before use, so rows count from 1, and the same number ends the row id, as in
        // "WK-VF1-R1".
        r.rowOrder = ++order;
        r.itemId = row.item;
        r.name = row.name;
        r.qty = row.qty;
        r.unitPrice = row.price / 1.21;
        r.vatCode = "21";
        r.vatPc = 21;
        // The unit price and this amount are without VAT, the next one with it. The labour row
        // gives 1.5 x 60.50 / 1.21 = 75.00 here and 90.75 below.
        r.amount = row.qty * row.price / 1.21;
        r.amountVatIncluded = row.qty * row.price;
        r.unit = "pc";
        r.warehouseCode = "W1";
        // A row without a comment leaves the field as DocRow makes it instead of storing an empty
        // text.
        if (*row.comment) r.comment = std::string(row.comment);
        r.docRowId = d.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-walk-" + r.docRowId;
        must(DocRowLDAO::justSaveSync(r), "a row of " + d.docId);
    }
    // With the default of 0 no payment line is made. Otherwise the line carries the same amount as
    // amountPaid in the header, so the two agree.
    if (paid != 0) {
        Result<DocPayment> line = DocPaymentLDAO::create();
        if (!line.ok()) throw std::runtime_error("a payment: " + line.error());
        line->doc_id = d.id;
        line->journalId = d.journalId;
        line->number = d.number;
        line->paymentModeCode = "CASH";
        line->amount = paid;
        must(DocPaymentLDAO::justSaveSync(line.value()), "the payment of " + d.docId);
    }
    return d;
}

// The last two arguments link the action to a document by journal and number; left out, they are
// "" and 0.
void storeAction(const char* id, const char* thirdParty, const char* subject, const char* body, int day,
                 const char* journal = "", std::int64_t number = 0) {
    Result<Action> made = ActionLDAO::create();
    if (!made.ok()) throw std::runtime_error("an action: " + made.error());
    Action a = made.value();
    a.actionId = id;
    a.thirdPartyId = thirdParty;
    a.subject = subject;
    a.body = std::string(body);
    a.priority = 2;
    a.userId = "ADMIN";
    a.dueDate = DateTime::local(2025, 3, day, 14, 0);
    a.startDate = DateTime::local(2025, 3, day, 0, 0);
    // The start date is midnight and its hour is held apart as text, while the due date carries
    // its hour itself. Both say 14:00, so a change to one has to be made in the other.
    a.startTime = "14:00:00";
    a.docJournalId = journal;
    a.docNumber = number;
    a.sysUId = std::string("uid-walk-act-") + id;
    must(ActionLDAO::justSaveSync(a), std::string("the action ") + id);
}

}  // namespace

std::string storeLookupTables(const std::vector<std::string>& names) {
    try {
        // Existing tables are read first because the new numbers have to follow the highest one in
        // use.
        Result<std::vector<LookupTable>> stored = LookupTableLDAO::getList(100000, "", 0);
        if (!stored.ok()) return "the lookup tables: " + stored.error();
        std::int64_t last = 0;
        // Starts from 0, so a folder without tables gives its first new one number 1. With tables
        // 1, 2 and 5 the next is 6; gaps are not filled.
        for (const LookupTable& t : stored.value()) last = std::max(last, t.lookupTableId);
        for (const std::string& name : names) {
            Result<std::optional<LookupTable>> found = LookupTableLDAO::getByNameSync(name, false);
            if (!found.ok()) return "the lookup table " + name + ": " + found.error();
            // The Result tells whether the search worked, the optional inside it whether the table
            // exists. A table already there is left untouched and uses up no number.
            if (found.value()) continue;
            Result<LookupTable> made = LookupTableLDAO::newSizedSync(name);
            if (!made.ok()) return "the lookup table " + name + ": " + made.error();
            LookupTable table = std::move(made).value();
            must(LookupTableLDAO::fill(table), "the lookup table " + name);
            // Counted up just before the save, so each table made in this loop gets a number of
            // its own.
            table.lookupTableId = ++last;
            table.sysUId = "uid-walk-lt-" + name;
            must(LookupTableLDAO::justSaveSync(table), "the lookup table " + name);
        }
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string fillWalkFolder() {
    try {
        for (const std::string& key : Use::keys()) must(Use::saveSync(key, true), "the option " + key);
        storeLookup("STOCK", "W1", {"Main warehouse"});
        storeLookup("STOCK", "W2", {"Shop floor"});
        storeLookup("PAYMODE", "CASH", {"CASH", "Cash"}, {1});
        storeLookup("PAYMODE", "CARD", {"CARD", "Card"}, {2});
        // The two payment modes above were written as plain codes, so a list cached earlier would
        // lack them. Dropping it makes room for a fresh read.
        PaymentModeLDAO::paymentModes().reset();

        storeJournal("VF", "Sales invoices", "CI", true);
        storeJournal("NC", "Credit notes", "CC", true);
        storeJournal("BL", "Deliveries", "CD", false);
        storeJournal("TK", "Till", "CD", true);
        storeJournal("CF", "Orders to suppliers", "SO", false);
        storeJournal("AF", "Purchase invoices", "SI", false);

        storeThirdParty("DUPONT", "Garage Dupont", false, "Liege");
        storeThirdParty("MARTIN", "Boulangerie Martin et Fils, artisans boulangers depuis 1952", false, "Namur");
        storeThirdParty("PEETERS", "Atelier Peeters", false, "Leuven");
        storeThirdParty("SUPA", "Grossiste Alpha", true, "Brussels");
        storeThirdParty("SUPB", "Fournitures Beta", true, "Charleroi");

        // Two items are well stocked and two lie below the least stock of 5, so each supplier gets
        // one line to order.
        storeItem("OIL5W30", "Engine oil 5W30, 5 litres", 42.35, "SUPA", 12);
        storeItem("FILTER", "Oil filter", 9.68, "SUPA", 2);
        storeItem("FLOUR25", "Flour T65, 25 kg", 30.25, "SUPB", 40);
        storeItem("YEAST", "Fresh yeast", 1.21, "SUPB", 0);

        const std::string longText =
            "Yearly service of the delivery van: the engine oil and its filter changed, the brakes and the "
            "lights checked, the tyres turned front to back, the air conditioning filled again and the "
            "windscreen wipers replaced. The customer asked for the old parts to be kept for the next "
            "inspection; they are in the box at the counter. Next service in twelve months or at 30,000 km, "
            "whichever comes first. Payment within thirty days of the invoice date, by bank transfer with "
            "the structured communication shown below.";
        // Covers the full case: a row without an item id, row comments, a long document comment
        // and a part payment of 50 on 185.13. It is the one document kept in a variable, since the
        // first action refers to its number.
        const Doc v1 = storeDoc("VF", "CI", 1, 3, "DUPONT", "Garage Dupont",
                                {{"OIL5W30", "Engine oil 5W30, 5 litres", 2, 42.35},
                                 {"FILTER", "Oil filter", 1, 9.68, "Original part, ordered for this van"},
                                 {"", "Labour: yearly service of the van, engine and brakes checked, tyres turned "
                                      "front to back and the air conditioning filled again",
                                  1.5, 60.50, "Two mechanics for three quarters of an hour"}},
                                longText, 50);
        storeDoc("VF", "CI", 2, 5, "MARTIN", "Boulangerie Martin et Fils, artisans boulangers depuis 1952",
                 {{"FLOUR25", "Flour T65, 25 kg", 6, 30.25}, {"YEAST", "Fresh yeast", 10, 1.21}});
        // Paid in full: 3 x 9.68 = 29.04. The empty comment is passed just to reach the last
        // argument.
        storeDoc("VF", "CI", 3, 7, "PEETERS", "Atelier Peeters", {{"FILTER", "Oil filter", 3, 9.68}}, "", 29.04);
        // Quantity and amounts are positive on a credit note too; the journal and the type "CC"
        // set it apart from an invoice.
        storeDoc("NC", "CC", 1, 9, "DUPONT", "Garage Dupont", {{"FILTER", "Oil filter", 1, 9.68, "Returned unused"}},
                 "Credit for the filter returned unused.");
        storeDoc("BL", "CD", 1, 10, "MARTIN", "Boulangerie Martin et Fils, artisans boulangers depuis 1952",
                 {{"FLOUR25", "Flour T65, 25 kg", 2, 30.25}});
        storeDoc("CF", "SO", 1, 11, "SUPA", "Grossiste Alpha", {{"FILTER", "Oil filter", 10, 4.84}});
        storeDoc("AF", "SI", 1, 12, "SUPB", "Fournitures Beta", {{"YEAST", "Fresh yeast", 50, 0.60}});

        storeAction("WK-ACT-1", "DUPONT", "Call back about the next service", "Asked for a date in April.", 14, "VF",
                    v1.number);
        storeAction("WK-ACT-2", "MARTIN", "Deliver the flour", "Before 7 in the morning, at the back door.", 15);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace neska::test::walk
