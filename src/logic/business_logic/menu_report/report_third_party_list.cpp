#include "logic/business_logic/menu_report/report_third_party_list.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "model/om_api/list_kinds.h"
#include "model/om_api/third_party.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

namespace {

// Third parties read a page at a time, so that a long list never sits whole in memory.
constexpr int64_t kThirdPartyPage = 500;

// The label of each civility met, read once.
class CivilityLabels {
public:
    const std::string& get(const std::string& code) {
        auto it = labels_.find(code);
        if (it == labels_.end()) it = labels_.emplace(code, reportValue(civilities_.getAlpha(code, 1))).first;
        return it->second;
    }

private:
    LookupCodeLDAO civilities_{"CIVILITY"};
    std::map<std::string, std::string> labels_;
};

void thirdPartyListBody(ReportRun& run, const IsolateArgs& args) {
    const bool onlyCustomers = reportBoolArg(args, "onlyCustomers");
    const bool onlyEmail = reportBoolArg(args, "onlyEmail");
    NeskaSheetArgs sheet;
    sheet.titles = {TS::l("140^Name"), TS::l("412^Title"), TS::l("120^Email"), TS::l("313^Phone")};
    sheet.types.assign(4, SheetColumnType::String);
    // No key column: two third parties of the same name are two rows. The list comes in name
    // order, and the rows stay in it.
    sheet.keyColumnCount = 0;
    run.makeSheet(std::move(sheet));

    const int64_t count = reportValue(ThirdPartyLDAO::getCountFilter({{"deleted", false}, {"isHidden", false}}));
    if (count == 0) {
        run.noData();
        return;
    }
    run.nextStep(count);
    CivilityLabels civilities;
    ThirdPartyLDAO::ListOptions page;
    page.count = kThirdPartyPage;
    for (;;) {
        const std::vector<ThirdParty> parties = reportValue(ThirdPartyLDAO::getList(ThirdPartyType::all, page));
        for (const ThirdParty& t : parties) {
            run.subStep();
            if ((onlyCustomers && !t.isCustomer) || (onlyEmail && t.email.empty())) continue;
            run.addRow({t.name, civilities.get(t.civilityCode), t.email, t.addrPhone});
        }
        if (static_cast<int64_t>(parties.size()) < kThirdPartyPage) break;
        page.after = ThirdPartyListCursor{parties.back().name, parties.back().id};
    }
}

}  // namespace

BaseBL ReportThirdPartyList::definition() {
    BaseBL bl;
    bl.isolate = &ReportThirdPartyList::_isolate;
    bl.processType = 1;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1508^List of third parties"); };
    bl.steps = [] { return std::vector<std::string>{TS::l("1509^Selection"), TS::l("1510^Computing")}; };
    return bl;
}

void ReportThirdPartyList::_isolate(IsolateArgs& args) { ReportRun::run(args, thirdPartyListBody); }

}  // namespace neska
