#include "logic/business_logic/menu_report/report_item_list.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "model/om_api/item.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

namespace {

void itemListBody(ReportRun& run, const IsolateArgs& args) {
    const bool withInsleep = reportBoolArg(args, "withInsleep");
    NeskaSheetArgs sheet;
    sheet.titles = {TS::l("1534^Id"), TS::l("140^Name"), TS::l("1535^Saleprice"), TS::l("1536^Finalprice")};
    sheet.types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::Double, SheetColumnType::Double};
    sheet.keyColumnCount = 0;
    run.makeSheet(std::move(sheet));

    // A deleted item is no longer in the catalogue.
    const SqlFilterMap notDeleted = {{"deleted", false}};
    const int64_t count = reportValue(ItemLDAO::getCountFilter(notDeleted));
    if (count == 0) {
        run.noData();
        return;
    }
    run.nextStep(count);
    // Read one by one: the catalogue may be far larger than what memory should hold at once.
    reportScan<Item>(
        [&](const auto& each) {
            return ItemLDAO::scanFilter(
                notDeleted,
                [&run] {
                    run.replaceRows({}, 0);
                    run.process().subStep = 0;
                },
                each);
        },
        [&](const Item& item) {
            run.subStep();
            if ((item.isHidden && !withInsleep) || item.itemId.empty()) return;
            run.addRow({item.itemId, item.names.empty() ? std::string() : item.names.front(), item.salePrice,
                        item.finalPrice});
        });
}

}  // namespace

BaseBL ReportItemList::definition() {
    BaseBL bl;
    bl.isolate = &ReportItemList::_isolate;
    bl.processType = 1;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1533^List of art items"); };
    bl.steps = [] { return std::vector<std::string>{TS::l("1509^Selection"), TS::l("1510^Computing")}; };
    return bl;
}

void ReportItemList::_isolate(IsolateArgs& args) { ReportRun::run(args, itemListBody); }

}  // namespace neska
