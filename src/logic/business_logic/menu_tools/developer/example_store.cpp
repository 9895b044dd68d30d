#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_tools/developer/example.h"
#include "logic/services/session_caches.h"
#include "logic/services/sync_service_export.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/barcode.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_client/item_color.h"
#include "model/om_client/payment_mode.h"
#include "model/om_client/synchronization.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

namespace {

// A line on the debug console, through the runner.
void print(const std::string& text) { Example::print(text); }

std::string repeated(char c, size_t n) { return std::string(n, c); }

std::string money(double value) { return NumericTools::formatFixed(NumericTools::round2(value), 2); }

// The value of a read, or its error thrown for the runner to report.
template <class T>
T must(Result<T> result) {
    if (!result.ok()) throw std::runtime_error(result.error());
    return std::move(result).value();
}
void mustBeEmpty(const std::string& error) {
    if (!error.empty()) throw std::runtime_error(error);
}

// The object database open on this thread; its error ("Object database was not opened") when none is.
ObjectDb& objectDb() { return SyncAndStoreService::get(); }

ObjectDbFilter equalTo(std::string field, DynValue value) {
    return ObjectDbFilter::where({std::move(field), ObjectDbOp::equal, std::move(value)});
}
ObjectDbFilter notEqualTo(std::string field, DynValue value) {
    return ObjectDbFilter::where({std::move(field), ObjectDbOp::notEqual, std::move(value)});
}
ObjectDbFilter compared(std::string field, ObjectDbOp op, DynValue value) {
    return ObjectDbFilter::where({std::move(field), op, std::move(value)});
}

ObjectDbQuery filtered(ObjectDbFilter filter, int64_t limit = 0, std::vector<ObjectDbSort> sort = {}) {
    ObjectDbQuery q;
    q.filter = std::move(filter);
    q.limit = limit;
    q.sort = std::move(sort);
    return q;
}

template <class T>
std::optional<T> firstOf(ObjectDbFilter filter, std::vector<ObjectDbSort> sort = {}) {
    std::vector<T> found = objectDb().find<T>(filtered(std::move(filter), 1, std::move(sort)));
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

// Puts each record in one write transaction.
template <class T>
std::string putAllInOne(std::vector<T>& records) {
    ObjectDb& db = objectDb();
    return db.write([&]() -> std::string {
        for (T& record : records) db.put(record);
        return "";
    });
}
template <class T>
std::string putInOne(T& record) {
    ObjectDb& db = objectDb();
    return db.write([&]() -> std::string {
        db.put(record);
        return "";
    });
}

// The deleted records marked for export of one collection cleared of their mark, in one write;
// the line of the result ("" when there is none).
template <class T>
std::string unSyncDeletedOf(const std::string& name) {
    std::vector<T> records = objectDb().find<T>(
        filtered(ObjectDbFilter::andGroup({equalTo("deleted", true), equalTo("isToSynchronize", true)})));
    if (records.empty()) return "";
    for (T& record : records) record.isToSynchronize = false;
    (void)putAllInOne(records);  // the save result is not looked at
    return name + ": " + std::to_string(records.size()) + "\n";
}

void printPaymentLines(const std::vector<PaymentMode>& modes, const std::vector<DocPayment>& lines, double netTotal,
                       double discount) {
    for (size_t i = 0; i < modes.size() && i < lines.size(); ++i) {
        if (lines[i].amount == 0) continue;
        const std::string label = modes[i].names.empty() ? std::string() : modes[i].names.front();
        print(StringTools::padRight(label, 20) + " " + StringTools::padLeft(money(lines[i].amount), 10));
    }
    print(StringTools::padRight("NET TOTAL", 20) + " " + StringTools::padLeft(money(netTotal), 10));
    if (discount != 0) {
        const double gross = netTotal + discount;
        const double percent = gross == 0 ? 0.0 : discount / gross * 100.0;
        print(StringTools::padRight("Discount (" + money(percent) + "%)", 20) + " " +
              StringTools::padLeft(money(discount), 10));
        print(StringTools::padRight("GROSS TOTAL", 20) + " " + StringTools::padLeft(money(gross), 10));
    }
}

// Leaves the SQLite store of this thread as testSqlite found it: open on the same folder, or
// closed, or open on the folder it was open on.
class SqliteAsFound {
public:
    SqliteAsFound()
        : before_(SqliteService::isOpen() ? std::optional<std::string>(SqliteService::dbName()) : std::nullopt) {}
    ~SqliteAsFound() {
        try {
            if (before_ && SqliteService::isOpen() && SqliteService::dbName() == *before_) return;
            SqliteService::close();
            if (before_) (void)SqliteService::open(*before_);
        } catch (...) {
        }
    }
    SqliteAsFound(const SqliteAsFound&) = delete;
    SqliteAsFound& operator=(const SqliteAsFound&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace

// --- Test 1: a point-of-sale day on the object database ---

void Example::exampleDoc() {
    ObjectDb& db = objectDb();
    print("");
    print("ExampleDoc");
    print(repeated('-', 18));

    const std::vector<Journal> journals = must(SessionCaches::listJournals());
    if (journals.empty()) throw std::runtime_error("No journal");
    const std::vector<AgentPos> agents = must(SessionCaches::listAgentPos());
    if (agents.empty()) throw std::runtime_error("No point-of-sale agent");
    const Journal& journal = journals.front();
    const std::string agentCode = agents.front().agentCode;
    print("agent name " + agents.front().name);

    // The openings, normal documents and closings go, each with its rows and payment lines, in
    // one write: no row or line is left without its document.
    mustBeEmpty(db.write([&]() -> std::string {
        const std::vector<Doc> heads = db.find<Doc>(filtered(ObjectDbFilter::orGroup(
            {equalTo("posOperation", "FC"), equalTo("posOperation", ""), equalTo("posOperation", "CL")})));
        const std::string& rows = ObjectDb::classNameOf<DocRow>();
        const std::string& payments = ObjectDb::classNameOf<DocPayment>();
        for (const Doc& head : heads) {
            for (int64_t id :
                 db.ids(rows, ObjectDbQuery::walk(IndexRange::equalTo("doc_id_rowOrder", {DynValue(head.id)}))))
                db.remove(rows, id);
            for (int64_t id : db.ids(payments, ObjectDbQuery::walk(IndexRange::equalTo("doc_id", {DynValue(head.id)}))))
                db.remove(payments, id);
            db.remove(ObjectDb::classNameOf<Doc>(), head.id);
        }
        return "";
    }));
    DocLDAO::clearCache();

    if (!must(CashDrawerLDAO::cashDrawerIsOpen())) must(CashDrawerLDAO::cashDrawerAddOpening(journal, agentCode));

    // Ticket A: a sized and coloured item, a batch or serial item added and taken off again, a scan.
    Doc ticketA = must(DocLDAO::createSale(journal, agentCode));
    const std::optional<Item> sized = firstOf<Item>(ObjectDbFilter::andGroup(
        {equalTo("deleted", false), notEqualTo("sizeGridId", ""), notEqualTo("colorGridId", "")}));
    if (!sized) throw std::runtime_error("No item with a size grid and a colour grid");
    ItemAttributes attributes = getSizeColorBatchSerial(*sized);
    must(DocRowPosLDAO::rowAdd(*sized, ticketA, attributes.colorId, attributes.size, attributes.batchSerialNumber));

    const std::optional<Item> batched = firstOf<Item>(
        ObjectDbFilter::andGroup({equalTo("deleted", false), compared("stockMethod", ObjectDbOp::greaterOrEqual, 3),
                                  compared("stockMethod", ObjectDbOp::lessOrEqual, 5), equalTo("colorGridId", "")}));
    if (!batched) throw std::runtime_error("No batch or serial item without colour grid");
    attributes = getSizeColorBatchSerial(*batched);
    const int64_t row = must(
        DocRowPosLDAO::rowAdd(*batched, ticketA, attributes.colorId, attributes.size, attributes.batchSerialNumber));
    mustBeEmpty(DocRowPosLDAO::modify(row, ticketA, {.qty = 5.0}));
    mustBeEmpty(DocRowLDAO::rowDelete(ticketA, row));

    const std::optional<Barcode> barcode = firstOf<Barcode>(ObjectDbFilter::andGroup({}));
    if (!barcode) throw std::runtime_error("No barcode");
    must(DocRowPosLDAO::addScanned(ticketA, barcode->barcode));

    // Ticket B: paid at once.
    // (A scan stores the ticket and reads its stored payment lines back: the new lines come after it.)
    Doc ticketB = must(DocLDAO::createSale(journal, agentCode));
    std::vector<DocPayment> paymentsB = must(DocLDAO::createPayments(ticketB.posOperation));
    must(DocRowPosLDAO::addScanned(ticketB, barcode->barcode));
    ticketB.setDocPayments(std::move(paymentsB));
    if (ticketB.docPayments().empty()) throw std::runtime_error("No point-of-sale payment mode");
    ticketB.docPayments()[0].amount = ticketB.amountToPay;
    mustBeEmpty(DocLDAO::terminateAndSave(ticketB));
    const double paidB = ticketB.amountPaid;

    must(CashDrawerLDAO::cashDrawerAddTransaction(journal, agentCode));

    // The first suspended ticket resumed, paid in two modes.
    std::vector<Doc> suspended = must(DocLDAO::getSuspended());
    if (suspended.empty()) throw std::runtime_error("No suspended ticket");
    Doc resumed = std::move(suspended.front());
    mustBeEmpty(DocLDAO::startEditGotDoc(resumed));
    std::vector<DocPayment> paymentsA = must(DocLDAO::createPayments(resumed.posOperation, resumed.docPayments()));
    const std::optional<Barcode> next = firstOf<Barcode>(compared("barcode", ObjectDbOp::greater, barcode->barcode));
    if (!next) throw std::runtime_error("No barcode after '" + barcode->barcode + "'");
    must(DocRowPosLDAO::addScanned(resumed, next->barcode));
    resumed.setDocPayments(std::move(paymentsA));
    if (resumed.docPayments().size() < 3) throw std::runtime_error("Fewer than three point-of-sale payment modes");
    const double half = NumericTools::round2(resumed.amountToPay / 2);
    resumed.docPayments()[0].amount = half;
    resumed.docPayments()[2].amount = resumed.amountToPay - half;
    mustBeEmpty(DocLDAO::terminateAndSave(resumed));
    const double paidA = resumed.amountPaid;

    std::string closing = "*** close cash drawer : ";
    for (const DocPayment& line : must(CashDrawerLDAO::cashDrawerComputeClosing())) {
        if (line.amountComputed() == 0) continue;
        closing += " " + line.paymentModeCode + "=" + money(line.amountComputed());
    }
    print("total = " + money(paidA + paidB));
    print(closing);
    print(repeated('-', 22));
}

ItemAttributes Example::getSizeColorBatchSerial(const Item& item) {
    ItemAttributes out;
    if (!item.sizeGridId.empty()) {
        const std::optional<std::vector<std::string>> sizes = must(ItemLDAO::getSizes(item));
        if (sizes && !sizes->empty()) out.size = sizes->front();
    }
    if (!item.colorGridId.empty()) {
        const std::optional<std::vector<ItemColor>> colors = ItemLDAO::getColors(item);
        if (colors && !colors->empty()) out.colorId = colors->front().colorId;
    }
    if (ItemLDAO::isBatchSerial(item)) {
        const std::optional<std::vector<std::string>> numbers =
            must(ItemLDAO::getBatchSerialNumbers(item, out.colorId));
        if (numbers && !numbers->empty()) out.batchSerialNumber = numbers->front();
    }
    return out;
}

// --- Test 6: the cash-drawer figures since the last opening ---

void Example::_cashDrawer() {
    std::vector<PaymentMode> modes = must(PaymentModeLDAO::getListSync(true));
    PaymentMode unknown;
    unknown.code = "?";
    unknown.names = {"?"};
    modes.push_back(unknown);
    const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());

    print("");
    print(repeated('*', 78));
    print("");
    print("Cash drawer opened by " + stat.agentName + " on " +
          (stat.openingDate ? stat.openingDate->format("yyyy-MM-dd HH:mm:ss") : std::string("null")));
    print("");
    print("Cash drawer");
    print(repeated('-', 11));
    print("Starting cash        " + StringTools::padLeft(money(stat.startingCash), 10));
    print("Cash payments        " + StringTools::padLeft(money(stat.cashPayments), 10));
    print("Expense (cash OUT)   " + StringTools::padLeft(money(stat.cashOut), 10));
    print("Income (cash IN)     " + StringTools::padLeft(money(stat.cashIn), 10));
    print("Expected cash        " + StringTools::padLeft(money(stat.expectedCash), 10));
    print("");
    print("Sales (" + std::to_string(stat.salesCount) + ")");
    print(repeated('-', 11));
    printPaymentLines(modes, stat.salesPayments, stat.salesNetTotal, stat.salesDiscount);
    if (stat.ordersCount > 0) {
        print("");
        print("Orders (" + std::to_string(stat.ordersCount) + ")");
        print(repeated('-', 12));
        printPaymentLines(modes, stat.ordersPayments, stat.ordersNetTotal, stat.ordersDiscount);
    }
}

// --- Test 8: a third party put straight into the object database ---

void Example::_createCustomer() {
    (void)objectDb();
    print("");
    print(repeated('*', 78));
    ThirdParty customer = must(ThirdPartyLDAO::create());
    customer.thirdPartyCode = "TEST";
    customer.name = "Test SA";
    (void)putInOne(customer);  // without checks; the save result is not looked at
}

// --- Test 9: the stock of up to three items ---

void Example::_inventory() {
    (void)objectDb();
    print("");
    print(repeated('*', 78));
    struct Round {
        ObjectDbFilter inventory;
        bool deletedItems;
    };
    const std::vector<Round> rounds = {
        {notEqualTo("batchSerialNumber", ""), false},
        {notEqualTo("colorId", ""), true},
        {ObjectDbFilter::andGroup({equalTo("colorId", ""), equalTo("batchSerialNumber", "")}), true},
    };
    for (const Round& round : rounds) {
        const std::optional<Inventory> position = firstOf<Inventory>(round.inventory);
        if (!position) {
            print("No items in inventory in color");
            return;
        }
        std::vector<ObjectDbFilter> itemFilter = {equalTo("itemId", position->itemId)};
        if (!round.deletedItems) itemFilter.push_back(equalTo("deleted", false));
        const std::optional<Item> item = firstOf<Item>(ObjectDbFilter::andGroup(std::move(itemFilter)));
        if (!item) {
            print("Item '" + position->itemId + "' not found");
            return;
        }
        _displayStock(*item);
    }
}

void Example::_displayStock(const Item& item) {
    print(repeated('*', 78));
    print("Item id: " + item.itemId);
    if (!item.names.empty()) print("Name   : " + item.names.front());
    print("");
    for (const std::vector<std::string>& cells : must(InventoryLDAO::getItemStock(item))) {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i)
            line += i + 1 < cells.size() ? StringTools::padRight(cells[i], 10) : StringTools::padLeft(cells[i], 10);
        print(line);
    }
}

// --- Test 11: the newest normal document's server map ---

void Example::_json() {
    const std::optional<Doc> newest =
        firstOf<Doc>(ObjectDbFilter::andGroup({equalTo("deleted", false), equalTo("posOperation", "")}),
                     {ObjectDbSort{"date", true}});
    if (newest) print(newest->toJsonText());
}

// --- Test 15: every synchronisation run ---

void Example::_synchronization() {
    const std::vector<Synchronization> runs =
        objectDb().find<Synchronization>(filtered(ObjectDbFilter::andGroup({}), 0, {ObjectDbSort{"start", true}}));
    print("Length = " + std::to_string(runs.size()));
    for (const Synchronization& run : runs) {
        for (const std::string& line : SynchronizationLDAO::getListText(run)) print(line);
        print(repeated('-', 25));
    }
    if (!runs.empty()) print(SynchronizationLDAO::getText(runs.back()));
}

// --- Test 17: the object database emptied ---

void Example::_deleteDocs() {
    ObjectDb& db = objectDb();
    mustBeEmpty(db.write([&]() -> std::string {
        db.clear(ObjectDb::classNameOf<Doc>());
        db.clearAll();
        return "";
    }));
    DocLDAO::clearCache();
    CacheService::clear();
}

// --- Test 18: eleven third parties changed and exported ---

void Example::_exportCust() {
    std::vector<ThirdParty> parties = objectDb().find<ThirdParty>(
        filtered(ObjectDbFilter::andGroup({compared("thirdPartyId", ObjectDbOp::greaterOrEqual, "PV00000001"),
                                           compared("thirdPartyId", ObjectDbOp::lessOrEqual, "PV00000011"),
                                           equalTo("deleted", false)}),
                 0, {ObjectDbSort{"thirdPartyId", false}}));
    if (parties.size() >= 3 && StringTools::length(parties[2].name) > 40)
        parties[2].name = StringTools::left(parties[2].name, 30);
    _displayCust(parties);
    for (ThirdParty& party : parties) {
        party.isToSynchronize = true;
        if (StringTools::endsWith(party.name, "."))
            party.name.pop_back();
        else
            party.name += ".";
        mustBeEmpty(putInOne(party));
    }

    ExportAllOptions options;
    options.isTransaction = exportCustTransactional.load();
    exportCustTransactional = !options.isTransaction;
    std::optional<Synchronization> run = SyncServiceExport::exportAll(options);
    if (!run) {
        print("sync == null");
    } else {
        int waits = 0;
        while (run->status == 0 || run->status == 1) {
            if (waits == 31) {
                print("break");
                break;
            }
            // The example screen runs the tests on a background worker: this wait holds no window.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            ++waits;
            run = must(SynchronizationLDAO::refreshSync(*run));
        }
        print(SynchronizationLDAO::statusToString(run->status));
        if (run->status == 3) print(run->errorMessage);
    }
    _displayCust(parties);
    print("");
}

void Example::_displayCust(const std::vector<ThirdParty>& thirdParties) {
    for (const ThirdParty& party : thirdParties)
        print(StringTools::padRight(party.thirdPartyId, 10) + " '" + party.name + "'");
    print(repeated('-', 41));
}

// --- Test 20: three colour grids put into the object database ---

void Example::_storeCreate() {
    (void)objectDb();
    print("*** storeCreate ***");
    for (int n = 10; n <= 12; ++n) {
        ColorGrid grid = must(ColorGridLDAO::create());
        grid.colorGridId = "TEST" + std::to_string(n);
        grid.names = {"Test " + std::to_string(n)};
        (void)putInOne(grid);  // the save result is not looked at
        print("added TEST" + std::to_string(n));
        _storeCreateDisplay();
    }
}

void Example::_storeCreateDisplay() {
    print(repeated('-', 14));
    for (const ColorGrid& grid : objectDb().find<ColorGrid>(ObjectDbQuery{}))
        print(grid.colorGridId + " - " + (grid.names.empty() ? std::string() : grid.names.front()));
    print(repeated('-', 14));
}

// --- Test 22: custom fields of one item written and saved ---

void Example::_jsonDecode() {
    std::optional<Item> item = must(ItemLDAO::getByItemId("KIKI"));
    if (!item) {
        print("Item not found");
        return;
    }
    print("customs: " + item->customs);
    const auto started = std::chrono::steady_clock::now();
    item->setCustomFieldInt("c_entier", 6);
    item->setCustomFieldDouble("c_decimal", 6.5);
    item->setCustomFieldDateTime("c_date", DateTime::now());
    item->setCustomFieldBool("c_logic", false);
    item->setCustomFieldString("c_memo", "Hello with \"quoted text\" inside");
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    print("watch: " + std::to_string(micros) + " microseconds");
    print("customs: " + item->customs);
    item->setCustomFieldDateTime("c_date", DateTime::local(20023, 11, 2, 10, 30, 0));
    print("customs: " + item->customs);
    mustBeEmpty(ItemLDAO::save(*item));
}

// --- Test 29: the export mark of deleted records cleared ---

std::string Example::_unSyncDeleted() {
    std::string out;
    out += unSyncDeletedOf<ThirdParty>("ThirdParty");
    out += unSyncDeletedOf<Item>("Item");
    out += unSyncDeletedOf<Doc>("Doc");
    out += unSyncDeletedOf<Journal>("Journal");
    out += unSyncDeletedOf<LookupCode>("LookupCode");
    out += unSyncDeletedOf<AgentPos>("AgentPos");
    return out;
}

// --- Test 32: one lookup code per character of the id alphabet ---

std::string Example::addChars() {
    const std::u16string alphabet = StringTools::toUtf16(SessionService::idAlphabet());
    const bool sqlite = SessionService::isSqlite();
    for (size_t i = 0; i < 100 && i < alphabet.size(); ++i) {
        const std::string character = StringTools::fromUtf16(alphabet.substr(i, 1));
        LookupCode code;
        code.lookupTableId = 9;
        code.lookupCodeId = character;
        code.code = character;
        code.valueAlphas = {character};
        code.sysUId = SessionService::sysUId();
        code.isToSynchronize = true;
        // Without checks; the save result is not looked at.
        if (sqlite)
            (void)LookupCodeSDAO().justSaveSync(code);
        else
            (void)LookupCodeIDAO().justSaveSync(code);
    }
    return "Added 100 chars to LookupCode";
}

// --- Test 36: one item renamed in the SQLite store ---

std::string Example::testSqlite() {
    const SqliteAsFound asFound;
    if (!SqliteService::open(SessionService::dbName())) return "Error opening database: " + SqliteService::lastError;
    const auto started = std::chrono::steady_clock::now();
    ItemSDAO items;
    std::optional<Item> item = must(items.getByKeySync("ANNEAUBASKET"));
    if (!item) return "Item ANNEAUBASKET not found after save";
    if (item->names.size() < 2) item->names.resize(2);
    item->names[0] = "Anneau de basket modifié";
    item->names[1] = "Basket ring modified";
    if (std::string error = items.justSaveSync(*item); !error.empty())
        return "Error saving Item ANNEAUBASKET: " + error;
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    return "Item ANNEAUBASKET saved successfully in " + std::to_string(millis) + " milliseconds";
}

}  // namespace neska
