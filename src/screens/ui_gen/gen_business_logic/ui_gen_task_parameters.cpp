/*
 * Maps a task code to the controls that ask for its parameters, and maps the filled controls back
 * to the arguments of the task. Each of the three classes pairs getParametersControls with
 * getParametersMap, and the field names and task codes of the two must stay in step. A task
 * handled by name also has its values remembered under its code, while other codes go through
 * genericParametersMap and are not remembered. For one tool there is also a check before the start
 * and an export after the end.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_task_parameters.h"

#include <any>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "model/om_api/journal.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_control_common_bl.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

using Common = UiGenControlCommonBL;

// Each list is used twice, for the journals offered in the controls and for the default in
// chosenJournals. Both uses must take the same list, or the report would cover journals the user
// was not shown.
const std::vector<std::string> kSalesJournalTypes = {"CD"};
const std::vector<std::string> kTurnoverJournalTypes = {"CD", "CI", "CC", "SD", "SI", "SC"};

// A failure is only logged, because remembering is a convenience and the task can run without it.
void remember(const GenControls& controls, const std::string& taskCode) {
    if (taskCode.empty()) return;
    if (std::string e = Common::saveValueControls(controls, taskCode); !e.empty())
        LogService::error("The parameters of " + taskCode + " cannot be remembered: " + e);
}

// A value that is not a text, such as an unset one, gives an empty string, so callers need to test
// only for empty.
std::string textOf(const GenControls& controls, const std::string& fieldName) {
    const GenValue v = Field::getControlValue(controls, fieldName);
    return v.is<std::string>() ? v.get<std::string>() : std::string();
}

// No journal chosen means all the journals offered, so that the report covers what the user saw.
std::vector<std::string> chosenJournals(const GenControls& controls, const std::vector<std::string>& types) {
    // The control holds the chosen codes in one text, so "A, B" gives {"A", "B"}.
    const std::string chosen = textOf(controls, "journals");
    if (!chosen.empty()) return StringTools::split(chosen, ", ");
    std::vector<std::string> all;
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypesSync(types);
    // The caller gets an empty list both after a failed read and when no journal of these types
    // exists; only the log tells them apart.
    if (!journals.ok()) {
        LogService::error("The journals cannot be read: " + journals.error());
        return all;
    }
    for (const Journal& j : journals.value()) all.push_back(j.journalId);
    return all;
}

// Passes the label along with the key. An empty key gives an empty label without asking for one.
void putFirstColumn(IsolateArgs& map, const GenControls& controls) {
    const std::string key = textOf(controls, "first_column");
    map["firstColumn"] = key;
    map["firstColumnLabel"] = key.empty() ? std::string() : Common::columnLabel(key);
}

// A blank date becomes the current date and time, for the start of a period as well as for its
// end.
DateTime dateOr(const GenControls& controls, const std::string& fieldName) {
    return Field::dateGet(controls, fieldName).value_or(DateTime::now());
}

// Returns the control it was given, so that it can be wrapped around a control inside a braced
// list.
GenControlPtr limitedWidth(GenControlPtr control) {
    control->maxWidth = 600;
    return control;
}

}  // namespace

// Passes the controls on under their own field names, for tasks that need no renaming or defaults.
IsolateArgs genericParametersMap(const GenControls& controls) {
    IsolateArgs map;
    for (const GenControlPtr& c : controls) {
        // The rfind with position 0 tests the start of the name only: "base.x" is skipped while
        // "database.x" is kept. A control without a value adds no key at all, so the task must
        // handle a missing argument.
        if (c->fieldName.empty() || c->fieldName.rfind("base.", 0) == 0 || c->value.isNull()) continue;
        map[c->fieldName] = c->value.toDyn();
    }
    return map;
}

// --- Processes ---

GenControls UiGenProcessBL::getParametersControls(const std::string& taskCode) {
    // The field names given here are read again in getParametersMap, so a rename has to be made in
    // both.
    if (taskCode == "process.OrderToSupplierBrowse")
        return {Common::controlBoolean("recomputeAll", TS::l("198^Recompute all items positions"), taskCode),
                Common::controlBoolean("showOnlyToOrder", TS::l("199^Show only items to order"), taskCode)};
    if (taskCode == "process.ImportPeppol") {
        // The proposed date is the last reception if there was one, else the configured start
        // date, else now. Each step tests for a real date, because an unset setting comes back as
        // the empty default value.
        DynValue last = SettingsService::getSettingIsolateSync(SettingsCompany::keyPeppolReceiveLastDate(), DynValue());
        if (!last.isDateTime())
            last = SettingsService::getSettingIsolateSync(SettingsCompany::keyPeppolStartDate(), DynValue());
        const DateTime date = last.isDateTime() ? last.asDateTime() : DateTime::now();
        return {limitedWidth(Field::dateControl(date, "peppolReceiveLastDate", "Import document after (UTC date/time)"))};
    }
    return {};
}

// Only the branches handled by name reach remember at the end; the generic one returns before it.
IsolateArgs UiGenProcessBL::getParametersMap(const GenControls& controls, const std::string& taskCode) {
    IsolateArgs map;
    if (taskCode == "process.OrderToSupplierBrowse") {
        ProcessOrderToSupplierParameters p;
        p.recomputeAll = Field::booleanGet(controls, "recomputeAll");
        p.filterShowOnlyToOrder = Field::booleanGet(controls, "showOnlyToOrder");
        // Set here and cleared in UiGenProcessOrderToSupplierParam::saveRecompute: the same
        // computation is started from both places, and this flag differs between them.
        p.showNeskaSheet = true;
        map["parameters"] = p;
    } else if (taskCode == "process.ImportPeppol") {
        map["bookingCompany"] = std::string();
        // Passed on as dateGet returns it, without the fallback to the current time that dateOr
        // gives the reports.
        map["peppolReceiveLastDate"] = Field::dateGet(controls, "peppolReceiveLastDate");
    } else {
        return genericParametersMap(controls);
    }
    remember(controls, taskCode);
    return map;
}

// --- Reports ---

GenControls UiGenReportBL::getParametersControls(const std::string& taskCode) {
    // A task code without a branch gives no controls, so the task has nothing to ask.
    const std::string itemCodes = TS::l("256^List of beginning item code (ex: A1,B1,C2)");
    const std::string firstColumn = TS::l("253^First column");
    if (taskCode == "report.ItemList")
        return {Common::controlBoolean("withInsleep", TS::l("259^With insleep items"), taskCode)};
    if (taskCode == "report.ThirdPartyList")
        return {Common::controlBoolean("onlyCustomers", TS::l("257^Only customers"), taskCode),
                Common::controlBoolean("OnlyEmail", TS::l("258^Only with email address"), taskCode)};
    if (taskCode == "report.PosStatInventoryDetail") return {Common::controlTextField(itemCodes, taskCode)};
    if (taskCode == "report.PosStatInventory")
        return {Common::controlColumn(firstColumn, taskCode), Common::controlTextField(itemCodes, taskCode)};
    if (taskCode == "report.PosSales" || taskCode == "report.TurnoverPerYear") {
        // Both reports share the journals and the first column; only the sales report also has a
        // period, and getParametersMap makes the same distinction.
        const bool sales = taskCode == "report.PosSales";
        GenControls out = Common::controlsJournals(taskCode, sales ? kSalesJournalTypes : kTurnoverJournalTypes);
        out.push_back(Common::controlColumn(firstColumn, taskCode));
        if (sales) {
            out.push_back(Common::controlDate("date_from", TS::l("254^Du"), taskCode));
            out.push_back(Common::controlDate("date_to", TS::l("255^Au"), taskCode));
        }
        return out;
    }
    return {};
}

IsolateArgs UiGenReportBL::getParametersMap(const GenControls& controls, const std::string& taskCode) {
    IsolateArgs map;
    if (taskCode == "report.ItemList") {
        map["withInsleep"] = Field::booleanGet(controls, "withInsleep");
    } else if (taskCode == "report.ThirdPartyList") {
        map["onlyCustomers"] = Field::booleanGet(controls, "onlyCustomers");
        // The control's name starts with a capital while the argument's does not, so the two
        // spellings must not be aligned on one side only.
        map["onlyEmail"] = Field::booleanGet(controls, "OnlyEmail");
    } else if (taskCode == "report.PosStatInventoryDetail") {
        // This name is not given in getParametersControls: controlTextField sets it itself, as the
        // shared helpers do for "first_column" and "journals". It has to match what they use.
        map["itemIdStartsWith"] = textOf(controls, "itemIdStartsWith");
    } else if (taskCode == "report.PosStatInventory") {
        putFirstColumn(map, controls);
        map["itemIdStartsWith"] = textOf(controls, "itemIdStartsWith");
    } else if (taskCode == "report.PosSales" || taskCode == "report.TurnoverPerYear") {
        const bool sales = taskCode == "report.PosSales";
        // Uses the same choice of types as the controls, so an empty selection expands to exactly
        // the kind of journals that were offered.
        map["journals"] = chosenJournals(controls, sales ? kSalesJournalTypes : kTurnoverJournalTypes);
        putFirstColumn(map, controls);
        if (sales) {
            // With neither date filled in, both ends of the period are the current moment.
            map["dateFrom"] = dateOr(controls, "date_from");
            map["dateTo"] = dateOr(controls, "date_to");
        }
    } else {
        return genericParametersMap(controls);
    }
    remember(controls, taskCode);
    return map;
}

// --- Tools ---

GenControls UiGenToolBL::getParametersControls(const std::string& taskCode) {
    // These switches start off at every opening: nothing is read back for them.
    if (taskCode == "tool.CompareData")
        return {limitedWidth(Field::booleanControl(false, "with_date_time", TS::l("265^With creation & modification date time"))),
                limitedWidth(Field::booleanControl(false, "only_doc", TS::l("266^Only documents")))};
    return {};
}

// The known tool renames its two fields for the task, for example "only_doc" to "onlyDoc"; the
// other tools receive their field names unchanged.
IsolateArgs UiGenToolBL::getParametersMap(const GenControls& controls, const std::string& taskCode) {
    if (taskCode != "tool.CompareData") return genericParametersMap(controls);
    IsolateArgs map;
    map["withDateTime"] = Field::booleanGet(controls, "with_date_time");
    map["onlyDoc"] = Field::booleanGet(controls, "only_doc");
    remember(controls, taskCode);
    return map;
}

// An empty answer lets the task start, and any other text is the reason it cannot. The connection
// is tested in the background, so that a slow network does not hold up the screen.
Task<std::string> UiGenToolBL::canStart(std::string taskCode, PageRef context) {
    if (taskCode != "tool.SyncAttachment") co_return std::string();
    const bool available = co_await context.background<bool>([] { return InternetService::isApiAvailable(); });
    co_return available ? std::string() : TS::l("267^No internet connection");
}

// Exports the attachments once the tool has finished, limited to "attach" and starting there. The
// wait ends when the export does, and the answer is empty whatever its outcome.
Task<std::string> UiGenToolBL::afterFinish(std::string taskCode, PageRef context) {
    if (taskCode != "tool.SyncAttachment") co_return std::string();
    co_await context.runInBackground([] {
        SyncServiceExport::exportAll(ExportAllOptions{.isForce = true, .only = {"attach"}, .startApiName = "attach"});
    });
    co_return std::string();
}

}  // namespace neska
