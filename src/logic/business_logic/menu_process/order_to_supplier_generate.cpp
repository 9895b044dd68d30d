/*
 * Turns the ordering records into supplier orders, as a background job. The worker's entry takes
 * its argument out of the map and calls the run, which holds the order-to-supplier lock, reads the
 * journal and the records, and goes through the suppliers one at a time. For each of them a
 * document is found or created, given its rows and saved, all inside one unit of work whose
 * returned text decides whether the run goes on. Failures of the run travel as exceptions up to
 * generateOrderToSupplier, which ends the process record with status 3; a run that reaches its end
 * sets status 2.
 */
#include "logic/business_logic/menu_process/order_to_supplier_generate.h"

#include <algorithm>
#include <any>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/stack_trace.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/services/settings/settings_order.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// Must equal, character for character, the warehouse code the records carry for a sum; otherwise
// createDocLines would copy the sign itself into the row.
constexpr const char* kSumCode = "∑";

// Unwraps a store result so that reads need no test after each: an error becomes an exception. T
// may itself be an optional: a read that succeeds but finds nothing is returned, not thrown, and
// the caller tests for it.
template <typename T>
T readOrThrow(Result<T> r) {
    if (!r.ok()) throw std::runtime_error(r.error());
    return std::move(r).value();
}

// A run that cannot go on: the reason is the run's error and its summary's last line.
class GenerateStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends a run for a known reason, without a stack trace. The texts are set before endSync gets the
// record, and the summary is appended to, so what it held stays.
void stop(ProcessBL& process, const std::string& text) {
    process.errorMessage = text;
    process.resultSummary += "\n" + text;
    ProcessLDAO::endSync(process, 3);
}

// The run itself, to be called with the lock and the export guard already held. It writes only the
// successful end; the failed ones are left to the caller's handlers.
void run(ProcessBL& process, const OrderToSupplierGenerateArgs& args) {
    ProcessLDAO::startSync(process);
    const std::optional<Journal> journal = readOrThrow(JournalLDAO::getByJournalIdSync(args.journalId));
    if (!journal) throw GenerateStop(TS::l("1469^Journal not found"));

    const ProcessOrderToSupplierParameters& p = args.parameters;
    // Read once: the supplier list and the lines of each supplier both come from this list, so
    // they agree with each other throughout the run.
    const std::vector<ItemOrder> records = readOrThrow(ItemOrderLDAO::getListOrderToSupplier(
        {.itemIdFrom = p.filterItemIdFrom,
         .itemIdTo = p.filterItemIdTo,
         .familyCodes = p.filterFamilyCodes,
         .supplierThirdPartyIds = p.filterSupplierThirdPartyIds,
         .analyticsIds = p.filterAnalyticsIds}));
    if (records.empty()) throw GenerateStop(TS::l("1470^No items to order"));

    for (const std::string& supplier : ItemOrderLDAO::getSupplierList(records)) {
        // A line of 0 or less orders nothing; a supplier without another line gets no document.
        std::vector<ItemOrder> lines;
        // Quantities 5, 0 and -2 leave one line. The choice is made before the unit of work
        // because getDoc may already store a new document.
        for (const ItemOrder& r : records)
            if (r.supplierThirdPartyId == supplier && r.orderQty > 0) lines.push_back(r);
        if (lines.empty()) continue;
        LogService::info("Supplier: " + supplier + ", items to order: " + std::to_string(lines.size()));
        // The callback reports by its text, empty meaning success. Exceptions are turned into text
        // inside it, so the unit of work gets a refusal in the same form from a read, a row or the
        // document.
        const std::string error = UnitOfWork::run([&]() -> std::string {
            try {
                Doc doc = ProcessOrderToSupplierGenerate::getDoc(*journal, supplier, args.status,
                                                                 args.completeSameStatus);
                ProcessOrderToSupplierGenerate::createDocLines(doc, lines);
                doc.updateType = 0;
                // The rows take their doc_id from the document, so it is stored before them and
                // saved again here, once they exist.
                if (std::string e = DocLDAO::save(doc, true, true); !e.empty())
                    return TS::lArgs("3631^Document {0} of supplier {1}: {2}", {DynValue(doc.docId), DynValue(supplier),
                                                                             DynValue(e)});
                return "";
            } catch (const std::exception& e) {
                return TS::lArgs("3632^Supplier {0}: {1}", {DynValue(supplier), DynValue(std::string(e.what()))});
            }
        });
        // The first supplier that fails ends the run: those after it in the list are not tried.
        if (!error.empty()) throw GenerateStop(error);
    }
    // Also reached when every supplier was skipped for want of a positive quantity: the run then
    // succeeds without a document.
    ProcessLDAO::endSync(process, 2);
}

}  // namespace

// The label and the steps are functions, so their texts are translated when asked for, not when
// the job is defined.
BaseBL ProcessOrderToSupplierGenerate::definition() {
    BaseBL bl;
    bl.isolate = &ProcessOrderToSupplierGenerate::_isolate;
    bl.processType = 0;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1467^Generate orders to suppliers documents"); };
    bl.steps = [] { return std::vector<std::string>{TS::l("1468^Creating documents")}; };
    return bl;
}

// The process record is restored before the argument is looked at, since even a refusal has to be
// written in it.
void ProcessOrderToSupplierGenerate::_isolate(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    auto it = args.find("generate");
    // This form of any_cast gives null for a value of another type instead of throwing, so a
    // missing argument and a wrongly typed one meet in the same test.
    const auto* generate = it == args.end() ? nullptr : std::any_cast<OrderToSupplierGenerateArgs>(&it->second);
    if (!generate) {
        stop(process, "ProcessOrderToSupplierGenerate: the argument map holds no \"generate\"");
        return;
    }
    generateOrderToSupplier(process, *generate);
}

void ProcessOrderToSupplierGenerate::generateOrderToSupplier(ProcessBL& process,
                                                             const OrderToSupplierGenerateArgs& args) {
    try {
        // Declared before the export guard: locals are destroyed in reverse order, so the guard
        // ends while the lock is still held. Both are gone before a handler below runs.
        const OrderToSupplierLock lock;
        // The documents of every supplier go to the server in one export, after the last one.
        const UnitOfWork::ExportsAtEnd exports;
        run(process, args);
    } catch (const GenerateStop& e) {
        // This handler must stay ahead of the general one: GenerateStop is a std::exception too,
        // and would otherwise be reported with a stack trace.
        LogService::error(std::string("ProcessOrderToSupplierGenerate: ") + e.what());
        stop(process, e.what());
    } catch (const std::exception& e) {
        const std::string trace = currentStackTrace();
        LogService::exception(std::string("ProcessOrderToSupplierGenerate: ") + e.what(), trace);
        process.errorMessage = std::string(e.what()) + "\n" + trace;
        process.resultSummary += "\n" + std::string(e.what());
        ProcessLDAO::endSync(process, 3);
    }
}

Doc ProcessOrderToSupplierGenerate::getDoc(const Journal& journal, const std::string& supplierId,
                                           const std::string& status, bool completeSameStatus) {
    if (completeSameStatus) {
        const SqlFilterMap filters{{"journalId", journal.journalId},
                                   {"thirdPartyId", supplierId},
                                   {"status", status},
                                   {"isClosed", int64_t{0}},
                                   {"isToSynchronize", true},
                                   {"deleted", false},
                                   {"number", int64_t{0}}};
        // The front is the latest by date and, on equal dates, by id: of id 7 on 3 May, id 4 on 5
        // May and id 9 on 5 May, id 9 is taken.
        std::vector<Doc> open = readOrThrow(DocListLDAO::getListFilter(
            1, filters, 0, std::vector<SqlSortProperty>{BaseLDAO::sqlSortDesc("date"), BaseLDAO::sqlSortDesc("id")}));
        if (!open.empty()) return std::move(open.front());
    }
    return createNewDoc(journal, supplierId, status);
}

// Stores the document at once, still without rows, because createDocLines copies its id, number
// and date into each row.
Doc ProcessOrderToSupplierGenerate::createNewDoc(const Journal& journal, const std::string& supplierId,
                                                 const std::string& status) {
    Doc doc = readOrThrow(DocLDAO::create());
    doc.journalId = journal.journalId;
    doc.journalType = journal.type;
    doc.isNew = true;
    doc.thirdPartyId = supplierId;
    const std::optional<ThirdParty> supplier = readOrThrow(ThirdPartyLDAO::getByThirdPartyIdSync(supplierId));
    // A supplier that is not found does not stop the creation: the document keeps the id asked
    // for, with an empty code and name.
    doc.thirdPartyCode = supplier ? supplier->thirdPartyCode : std::string();
    doc.thirdPartyName = supplier ? supplier->name : std::string();
    doc.date = DateTime::now();
    doc.status = status;
    if (std::string e = DocLDAO::save(doc, true, false); !e.empty())
        throw std::runtime_error(TS::lArgs("3633^New document of supplier {0}: {1}", {DynValue(supplierId), DynValue(e)}));
    return doc;
}

// Relies on the caller's unit of work: rows are saved one by one, and a throw at the third does
// not itself undo the first two.
void ProcessOrderToSupplierGenerate::createDocLines(const Doc& doc, const std::vector<ItemOrder>& records) {
    SettingsOrders settings;
    settings.init();
    int64_t rowOrder = 0;
    // The highest order counts, not the number of rows: after rows 1, 2 and 5 the next is 6, and
    // in an empty document it is 1.
    for (const DocRow& row : readOrThrow(DocRowLDAO::getListOfDoc(doc))) rowOrder = std::max(rowOrder, row.rowOrder);
    for (const ItemOrder& record : records) {
        if (record.orderQty <= 0) continue;
        const std::optional<Item> item = readOrThrow(ItemLDAO::getByItemIdSync(record.itemId));
        // Skipped before rowOrder is raised, so a missing item leaves no gap in the numbering.
        if (!item) continue;
        DocRow row = readOrThrow(DocRowLDAO::createSync());
        row.doc_id = doc.id;
        row.rowOrder = ++rowOrder;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.journalType = doc.journalType;
        row.date = doc.date;
        row.itemId = item->itemId;
        row.unitPrices = item->purchasePrices;
        row.unitPrice = item->purchasePrice;
        row.colorId = record.colorId;
        // The sum over the warehouses is no warehouse: its order arrives in the default one.
        row.warehouseCode = record.warehouseCode == kSumCode ? settings.defaultWarehouse : record.warehouseCode;
        row.name = item->names.empty() ? std::string() : item->names.front();
        row.qtys = record.orderQtys;
        row.qty = record.orderQty;
        row.updateType = 0;
        if (std::string e = DocRowLDAO::resizeSync(row); !e.empty()) throw std::runtime_error(e);
        // The percentage is looked up from the code just found, and both are on the row before
        // updateAmount gets it.
        row.vatCode = readOrThrow(VatLDAO::getDefaultVatCodeDoc(doc, &*item));
        row.vatPc = readOrThrow(VatLDAO::getVatPercentage(row.vatCode));
        // Joins two steps in one text: the row is not saved when its amount is refused, and either
        // refusal gets the row and item added below.
        const std::string refusal = [&] {
            if (std::string e = DocRowLDAO::updateAmount(doc, row, &*item); !e.empty()) return e;
            return DocRowLDAO::save(row, doc, true, false);
        }();
        if (!refusal.empty())
            throw std::runtime_error(TS::lArgs("3634^Row {0} (item {1}): {2}", {DynValue(row.rowOrder),
                                                                            DynValue(item->itemId), DynValue(refusal)}));
        // Done once the row is stored. An item with two records, in two colours for instance, is
        // written twice with the same value.
        if (std::string e = ItemLDAO::setOrderComputedSync(item->id, false); !e.empty()) throw std::runtime_error(e);
    }
}

}  // namespace neska
