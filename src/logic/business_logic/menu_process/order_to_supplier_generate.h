#pragma once

#include <string>
#include <vector>

#include "logic/business_logic/base_bl.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_order_to_supplier_parameters.h"

namespace neska {

// What a generation works from: the review's filters (its records are read from the ordering
// table, edits included) and the choices of the parameter screen. A copy, so that the run can
// go off the window thread.
struct OrderToSupplierGenerateArgs {
    ProcessOrderToSupplierParameters parameters;
    std::string journalId;            // a supplier-order journal
    std::string status;               // of the new documents; may be empty
    bool completeSameStatus = false;  // add to the newest open, unnumbered, unexported one
};

// The supplier orders made of the ordering records: one document per main supplier, one row per
// record with a quantity above 0. Each supplier's document, rows and item flags are stored in one
// transaction; the export of a cloud folder starts once, at the end.
class ProcessOrderToSupplierGenerate {
public:
    static constexpr const char* kTaskCode = "process.OrderToSupplierGenerate";

    // Argument "generate": an OrderToSupplierGenerateArgs.
    static BaseBL definition();
    static void _isolate(IsolateArgs& args);

    // The run; never throws. A missing journal, no record, or a refused document or row save
    // ends it with status 3 and the reason (the suppliers stored before stay stored). Waits for
    // any other order-to-supplier run of the program to end first.
    static void generateOrderToSupplier(ProcessBL& process, const OrderToSupplierGenerateArgs& args);

    // The document to add the supplier's rows to: with completeSameStatus the newest open,
    // unnumbered document of the journal, supplier and status still waiting for its export,
    // else (or when there is none) a new stored one. Throws the refusal.
    static Doc getDoc(const Journal& journal, const std::string& supplierId, const std::string& status,
                      bool completeSameStatus);
    static Doc createNewDoc(const Journal& journal, const std::string& supplierId, const std::string& status);
    // One row per record whose quantity is above 0 and whose item exists, numbered after the
    // document's last row; each ordered item's flag cleared. Throws the refusal, naming the row.
    static void createDocLines(const Doc& doc, const std::vector<ItemOrder>& records);
};

}  // namespace neska
