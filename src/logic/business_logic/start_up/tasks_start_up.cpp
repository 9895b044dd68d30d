/*
 * Fills the task registry with the definitions of the imports, reports and tools, one registration
 * per definition. Each definition is built here and moved into the registry, which keys it by its
 * task code. No task runs at this point; the registry only holds what is needed to label and start
 * one.
 */
#include "logic/business_logic/start_up/tasks_start_up.h"

#include "logic/business_logic/menu_process/import_dbf.h"
#include "logic/business_logic/menu_process/import_from_peppol.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/business_logic/menu_process/order_to_supplier_generate.h"
#include "logic/business_logic/menu_process/send_check_peppol.h"
#include "logic/business_logic/menu_report/pos_sales.h"
#include "logic/business_logic/menu_report/pos_stat_inventory.h"
#include "logic/business_logic/menu_report/report_item_list.h"
#include "logic/business_logic/menu_report/report_third_party_list.h"
#include "logic/business_logic/menu_report/report_turnover_per_year.h"
#include "logic/business_logic/menu_tools/developer/compare_data_bl.h"
#include "logic/business_logic/menu_tools/picture_item_to_attachment.h"
#include "logic/business_logic/menu_tools/sync_attachment.h"
#include "logic/business_logic/tasks_bl.h"

namespace neska {

// A second call would replace the entries with fresh ones and not double them, because the
// registry keeps one task per code. A new task becomes known to the registry by a line here.
void TasksStartUp::registerAll() {
    TasksBL::registerTask(SendCheckPeppol::definition());
    TasksBL::registerTask(ProcessImportFromPeppol::definition());
    TasksBL::registerTask(ImportDbf::definition());
    // The same class is registered in two variants. Their definitions need different task codes,
    // or the second would replace the first.
    TasksBL::registerTask(ProcessOrderToSupplier::definition(false));
    TasksBL::registerTask(ProcessOrderToSupplier::definition(true));
    TasksBL::registerTask(ProcessOrderToSupplierGenerate::definition());
    TasksBL::registerTask(ReportTurnoverPerYear::definition());
    TasksBL::registerTask(PosSales::definition());
    TasksBL::registerTask(PosStatInventory::definition());
    TasksBL::registerTask(PosStatInventoryDetail::definition());
    TasksBL::registerTask(ReportThirdPartyList::definition());
    TasksBL::registerTask(ReportItemList::definition());
    TasksBL::registerTask(SyncAttachment::definition());
    TasksBL::registerTask(PictureItemToAttachment::definition());
    TasksBL::registerTask(CompareDataBL::definition());
}

}  // namespace neska
