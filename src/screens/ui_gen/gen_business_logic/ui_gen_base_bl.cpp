/*
 * Builds and drives the page that launches a business-logic task and shows its progress and
 * result. genFormGetControls finds the task by its code, creates the parameter controls and the
 * launcher's own controls, and ties them to one shared Launch. Start checks that the task may run,
 * freezes the parameters, runs it and sets a timer; each tick then reads the process record and
 * shows either its progress or, once, its result. Abort only records a request, and polling goes
 * on until the record's status changes. Field names starting with "base." mark the launcher's own
 * controls, and everything else in the page counts as a task parameter. Parameters can also be
 * handed over beforehand under a key, through a map guarded by a mutex.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/tasks_bl.h"
#include "model/om_client/process_bl.h"
#include "model/services/maps.h"
#include "model/sheet/header_layout.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_task_parameters.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/process_ldao.h"

namespace neska {

namespace {

constexpr double kLauncherParameterWidth = 600;

// What one opened launcher knows of its task and run; the page's controls only show it.
struct Launch {
    std::string taskCode;
    BaseBL task;
    std::string label;
    // When set, the page has no parameter controls and the run gets a copy of these arguments
    // instead.
    std::optional<IsolateArgs> ready;
    // Empty until the run starts, then the latest copy of its record. It is not reset at the end,
    // so one opened page starts at most one run.
    std::optional<ProcessBL> process;
    // True only while startRun is deciding, which can span several waits.
    bool starting = false;
    bool finished = false;
    // The page's controls, whose handlers hold the launch: held weakly, so that the launch goes
    // with its page.
    std::vector<std::weak_ptr<GenControl>> controls;
    // The parameters as the run got them, listed once it has ended.
    std::vector<std::pair<std::string, std::string>> parametersUsed;

    // Controls already destroyed are skipped and the others keep their page order, which the
    // pop-up loops need to pair opening and closing markers.
    GenControls shown() const {
        GenControls live;
        for (const std::weak_ptr<GenControl>& c : controls)
            if (GenControlPtr control = c.lock()) live.push_back(std::move(control));
        return live;
    }
    // Callers test the result for null, as the control may have gone with its page.
    GenControlPtr find(const std::string& fieldName) const { return Field::getControl(shown(), fieldName); }
    void show(const std::string& fieldName, bool visible) const {
        if (GenControlPtr c = find(fieldName)) c->isVisible = visible;
    }
};
using LaunchPtr = std::shared_ptr<Launch>;

// Each function here that touches the map takes this lock first. Both are local statics, so they
// are created on first use.
std::mutex& handOverMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, IsolateArgs>& handedOver() {
    static std::map<std::string, IsolateArgs> all;
    return all;
}

// Taking removes the entry, so a key serves one launcher once. A missing argument, one that is not
// a string or an unknown key gives nothing, and the page then shows the ordinary parameter
// controls.
std::optional<IsolateArgs> takeHandedOver(const std::optional<GenArgs>& args) {
    if (!args) return std::nullopt;
    auto it = args->find("args");
    if (it == args->end() || !it->second.isString()) return std::nullopt;
    std::lock_guard<std::mutex> lock(handOverMutex());
    auto found = handedOver().find(it->second.asString());
    if (found == handedOver().end()) return std::nullopt;
    // Moved out before the erase, which destroys the entry.
    IsolateArgs ready = std::move(found->second);
    handedOver().erase(found);
    return ready;
}

// Gathers all the missing parts into one text, one per line, instead of stopping at the first.
// Empty means that the task can be launched.
std::string definitionErrors(const BaseBL& task) {
    std::string e;
    if (!task.isolate) e += "isolate is not defined as a Future<void> Function(Map<String, dynamic>)\n";
    if (task.processType < 0 || task.processType > 2) e += "processType is not defined\n";
    if (task.taskCode.empty()) e += "taskCode is not defined\n";
    if (!task.taskLabel) e += "taskLabel is not defined\n";
    return e;
}

// A period of 0 is the idle state: the page is built with it and the end of a run sets it again.
// Both values are set together so that they stay equal.
void setTimer(const Launch& launch, std::int64_t periodMs) {
    if (GenControlPtr timer = launch.find("base.timer")) {
        timer->value = GenValue(periodMs);
        timer->previousValue = timer->value;
    }
}

// The refusal when a run of the task is alive, or the read's error; empty when it may start.
std::string alreadyRunning(const std::string& taskCode) {
    Result<bool> running = ProcessLDAO::isProcessRunning({taskCode});
    if (!running.ok()) return running.error();
    return running.value() ? TS::l("262^This process is already running") : std::string();
}

// The answer is a refusal to show, empty text when nothing happens, or the command that updates
// the controls.
Task<std::string> startRun(LaunchPtr launch, GenControls, PageRef context) {
    // A second press while the first is still deciding starts nothing.
    if (launch->starting || launch->process) co_return std::string();
    // Set before the first wait, so that a press arriving during it is turned away above. Release
    // clears it on every way out, so after a refusal the user can press Start again.
    launch->starting = true;
    struct Release {
        Launch& l;
        ~Release() { l.starting = false; }
    } release{*launch};

    // Checked before canStart, so that a task already running is refused without going through
    // that step.
    const std::string running = alreadyRunning(launch->taskCode);
    if (!running.empty()) co_return running;
    const std::string refused = co_await UiGenBaseBL::canStart(launch->taskCode, context);
    if (!refused.empty()) co_return refused;
    // Another launcher of the task may have started it while the check above was waited for.
    if (const std::string again = alreadyRunning(launch->taskCode); !again.empty()) co_return again;

    // The controls are read only now, after the waits, so a value changed in the meantime is the
    // one the run gets.
    IsolateArgs parameters =
        launch->ready ? *launch->ready : UiGenBaseBL::getParametersMap(launch->shown(), launch->taskCode);
    // What the run got is what its result lists: the parameters can no longer be changed.
    launch->parametersUsed = UiGenBaseBL::parameterSummary(launch->shown());
    // The launcher's own controls are left out, as they are not parameters.
    for (const GenControlPtr& c : launch->shown())
        if (c->fieldName.rfind("base.", 0) != 0) c->isReadOnly = true;
    launch->process = launch->task.run(std::move(parameters));
    // Polling begins here; until now the timer's period was 0.
    setTimer(*launch, UiGenBaseBL::kPollMs);
    launch->show("base.start", false);
    launch->show("base.abort", true);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// This does not stop the run itself: it stores the request, and pollRun sees the end when the
// status changes.
Task<std::string> abortRun(LaunchPtr launch, GenControls, PageRef) {
    if (!launch->find("base.process")) co_return std::string("base.process not found");
    if (!launch->process) co_return std::string("base.process is null");
    const std::int64_t id = launch->process->id;
    Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(id);
    if (!stored.ok()) co_return stored.error();
    if (!stored.value()) co_return "process id " + std::to_string(id) + " not found";
    if (std::string e = ProcessLDAO::askToAbortSync(id); !e.empty()) co_return e;
    ProcessBL process = *stored.value();
    // The record was read before the request was stored, so the mark is set by hand on this copy.
    // The next tick that reads the record replaces it.
    process.isToAbort = true;
    launch->process = process;
    // Hidden after one successful request; after an error it stays, so the user can try again.
    launch->show("base.abort", false);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// Steps count from 0 in the record and from 1 on the page: step 1 of 4, named "Read", shows "Read
// (2/4) " and then the sub-step's text. A step outside the list keeps its number but has no name.
void showProgress(const Launch& launch, const ProcessBL& p) {
    std::string stepLabel;
    if (p.step >= 0 && p.step < static_cast<std::int64_t>(p.steps.size())) stepLabel = p.steps[p.step];
    if (GenControlPtr step = launch.find("base.step"))
        step->label = stepLabel + " (" + std::to_string(p.step + 1) + "/" + std::to_string(p.steps.size()) + ") " +
                      p.subStepText;
    GenControlPtr bar = launch.find("base.progress");
    if (!bar) return;
    // The bar is hidden when the count is below 1, which also avoids dividing by zero, or when the
    // sub-step has passed the count. Sub-step 5 of 20 gives 25.
    const bool known = p.subStepCount >= 1 && p.subStep <= p.subStepCount;
    bar->isVisible = known;
    if (known) bar->value = GenValue(static_cast<double>(p.subStep * 100 / p.subStepCount));
}

// A single parameter becomes a line of text and several become a sheet. With none, as when the
// parameters were handed over, both controls stay hidden.
void showParameters(const Launch& launch, const std::vector<std::pair<std::string, std::string>>& summary) {
    if (summary.empty()) return;
    if (summary.size() == 1) {
        if (GenControlPtr text = launch.find("base.parametersText")) {
            text->label = summary.front().first + " " + summary.front().second;
            text->isVisible = true;
        }
        return;
    }
    UiTools::Rows rows;
    for (const auto& [label, value] : summary) rows.push_back({label, value});
    // The helper makes new controls, but the page keeps the ones it was built with, so only the
    // sheet is taken from the first and put into the existing viewer.
    GenControls made = UiTools::arrayToNeskaSheet(rows, {.countTitle = 0});
    GenControlPtr sheet = launch.find("base.parametersSheet");
    if (!sheet || made.empty() || !made.front()->neskaSheet) return;
    sheet->neskaSheet = made.front()->neskaSheet;
    sheet->isVisible = true;
}

// The printed sheet says what was run, and with which parameters.
void headSheet(NeskaSheet& sheet, const std::string& label,
               const std::vector<std::pair<std::string, std::string>>& parameters) {
    // Only a layout whose second item is a row with at least one column is changed; any other is
    // left as it is. The first column's data is replaced, for example by "Balance", then "Year:
    // 2024" on the next line.
    if (sheet.headerLayout.items.size() < 2) return;
    auto* second = std::get_if<HeaderRow>(&sheet.headerLayout.items[1]);
    if (!second || second->columns.empty()) return;
    std::string text = label + "\n";
    for (const auto& [name, value] : parameters) text += name + ": " + value + "\n";
    second->columns.front().data = std::move(text);
}

Task<std::string> pollRun(LaunchPtr launch, GenControls, PageRef context) {
    // Ticks before the start or after the end do nothing.
    if (!launch->process || launch->finished) co_return std::string();
    ProcessBL p = *launch->process;
    // Without a positive id there is no record to read, so the copy returned by run() is judged as
    // it stands.
    if (p.id > 0) {
        Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(p.id);
        // A record that cannot be read changes nothing: the next tick tries again.
        if (!stored.ok() || !stored.value()) co_return std::string();
        p = *stored.value();
    }
    launch->process = p;
    // Statuses 0 and 1 mean that the run goes on; any other value ends the polling below.
    if (p.status == 0 || p.status == 1) {
        showProgress(*launch, p);
        co_return std::string("{CMD:UPDATE_CONTROLS}");
    }
    // Set before the first wait below, so that a tick arriving while the sheet loads does not
    // handle the end a second time.
    launch->finished = true;
    setTimer(*launch, 0);
    std::string loadError;
    if (p.rowCount > 0) {
        // A large sheet takes a while to read back: off the window thread, which then only takes
        // it over (copying or freeing its rows there would cost as much as a read).
        const std::int64_t id = p.id;
        // The job captures only the id and reads the record again, so it shares neither the launch
        // nor the page's controls. Any failure gives a null pointer, which becomes the message
        // below.
        auto loaded = co_await context.background<std::shared_ptr<NeskaSheet>>([id]() -> std::shared_ptr<NeskaSheet> {
            Result<std::optional<ProcessBL>> again = ProcessLDAO::getSync(id);
            if (!again.ok() || !again.value()) return nullptr;
            ProcessBL withSheet = std::move(*again.value());
            if (!ProcessLDAO::sheetLoad(withSheet).empty() || !withSheet.sheet) return nullptr;
            // Measuring every cell of a large sheet takes a while too.
            withSheet.sheet->computeColumnsPixelWidths();
            return std::make_shared<NeskaSheet>(std::move(*withSheet.sheet));
        });
        if (loaded) {
            if (GenControlPtr viewer = launch->find("base.neskaSheetViewer")) {
                viewer->neskaSheet = std::move(loaded);
                viewer->isVisible = true;
            }
        } else {
            loadError = "The result sheet cannot be read back";
        }
    }
    std::string summary = p.resultSummary;
    // "No data" is used only when the run left no summary and counted no rows; a summary of its
    // own is kept.
    if (summary.empty() && p.rowCount == 0) summary = TS::l("260^No data");
    // The load error goes on a line of its own under an existing summary, or stands alone without
    // one.
    if (!loadError.empty()) summary += (summary.empty() ? "" : "\n") + loadError;
    if (GenControlPtr status = launch->find("base.status")) {
        status->label = summary;
        status->isVisible = !summary.empty();
    }
    for (const char* name : {"base.abort", "base.explanation", "base.step", "base.progress"}) launch->show(name, false);

    const auto& parameters = launch->parametersUsed;
    const GenControls all = launch->shown();
    // With a pop-up opening at 0, its content at 1 and 2 and its closing marker at 3, the inner
    // loop stops with i at 3 and the outer one steps to 4. So 0 to 2 are hidden and 3 stays shown.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->fieldName.rfind("base.", 0) == 0) continue;
        all[i]->isVisible = false;
        // A pop-up group's closing marker stays shown: hidden, the group would take in every
        // control after it, the result too.
        if (all[i]->controlType == GenControlType::popupForm)
            while (++i < all.size() && all[i]->controlType != GenControlType::popupForm) all[i]->isVisible = false;
    }
    showParameters(*launch, parameters);
    if (GenControlPtr viewer = launch->find("base.neskaSheetViewer"); viewer && viewer->neskaSheet) {
        headSheet(*viewer->neskaSheet, launch->label, parameters);
        // The page may have closed during the wait for the sheet. Without screen metrics the
        // height counts as 0, which gives the least number of lines.
        if (context.mounted()) {
            const std::optional<ScreenMetrics> screen = currentScreenMetrics();
            viewer->maxLines = UiGenBaseBL::resultLines(screen ? screen->height : 0, viewer->neskaSheet->rowHeight);
        }
    }
    // Comes last, since it may wait: the result is already in the controls by then.
    co_await UiGenBaseBL::afterFinish(launch->taskCode, context);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

}  // namespace

UiGenBaseBL::UiGenBaseBL() : GenListForm(GenListForms::baseBL) {
    isFolderSpecific = true;
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = false;
    formDelete = false;
    formSave = false;
    listMaxWidth = 1000;
    formMaxWidth = 3000;
}

// Each call makes a new key, which the caller must pass on as the "args" argument of the launcher
// page. The entry stays in the map until a launcher takes it.
std::string UiGenBaseBL::handOverParameters(IsolateArgs args) {
    const std::string key = newUuidV4();
    std::lock_guard<std::mutex> lock(handOverMutex());
    handedOver()[key] = std::move(args);
    return key;
}

std::optional<IsolateArgs> UiGenBaseBL::peekParameters(const std::string& key) {
    std::lock_guard<std::mutex> lock(handOverMutex());
    auto found = handedOver().find(key);
    if (found == handedOver().end()) return std::nullopt;
    // Returns a copy and leaves the entry in place, so the launcher can still take it.
    return found->second;
}

// The prefix of the task code chooses the class that knows its parameters. Here an unknown prefix
// gives an error control.
GenControls UiGenBaseBL::getParametersControls(const std::string& taskCode) {
    if (taskCode.rfind("process", 0) == 0) return UiGenProcessBL::getParametersControls(taskCode);
    if (taskCode.rfind("report", 0) == 0) return UiGenReportBL::getParametersControls(taskCode);
    if (taskCode.rfind("tool", 0) == 0) return UiGenToolBL::getParametersControls(taskCode);
    return UiTools::genFormError("taskCode '" + taskCode + "' invalid");
}

IsolateArgs UiGenBaseBL::getParametersMap(const GenControls& controls, const std::string& taskCode) {
    if (taskCode.rfind("process", 0) == 0) return UiGenProcessBL::getParametersMap(controls, taskCode);
    if (taskCode.rfind("report", 0) == 0) return UiGenReportBL::getParametersMap(controls, taskCode);
    if (taskCode.rfind("tool", 0) == 0) return UiGenToolBL::getParametersMap(controls, taskCode);
    // Unlike the controls above, an unknown prefix is no error here: the map is built from the
    // controls in the generic way.
    return genericParametersMap(controls);
}

Task<std::string> UiGenBaseBL::canStart(std::string taskCode, PageRef context) {
    // Only codes starting with "tool" have a check of their own; the others may start, which the
    // empty text says.
    if (taskCode.rfind("tool", 0) != 0) co_return std::string();
    const std::string answer = co_await UiGenToolBL::canStart(taskCode, context);
    co_return answer;
}

Task<std::string> UiGenBaseBL::afterFinish(std::string taskCode, PageRef context) {
    if (taskCode.rfind("tool", 0) != 0) co_return std::string();
    const std::string answer = co_await UiGenToolBL::afterFinish(taskCode, context);
    co_return answer;
}

int UiGenBaseBL::resultLines(double screenHeight, double rowHeight) {
    // A short window still shows a few rows rather than the titles alone.
    constexpr int kLeast = 3;
    // Written as negated comparisons so that NaN is caught too. A height of 200 or less also gives
    // the least.
    if (!(screenHeight > 200) || !(rowHeight > 0)) return kLeast;
    // A height of 1000 with rows of 20 gives 800 / 20 = 40 lines; a height of 210 gives 0, raised
    // to 3 below. The cap comes before the cast because converting a double too large for an int
    // is undefined.
    const double lines = std::min(std::floor((screenHeight - 200) / rowHeight), 1e6);
    return std::max(kLeast, static_cast<int>(lines));
}

// Lists label and value in page order. A value that is absent or of another type gives empty text,
// or No for a switch, rather than an error.
std::vector<std::pair<std::string, std::string>> UiGenBaseBL::parameterSummary(const GenControls& controls) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const GenControl& c = *controls[i];
        if (c.fieldName.rfind("base.", 0) == 0) continue;
        const GenValue& v = c.value;
        switch (c.controlType) {
        case GenControlType::dateTimePicker:
            out.emplace_back(c.label, v.is<DateTime>() ? v.get<DateTime>().format("dd/MM/yy HH:mm") : std::string());
            break;
        case GenControlType::switchBox:
            out.emplace_back(c.label, v.is<bool>() && v.get<bool>() ? TS::l("913^Yes") : TS::l("914^No"));
            break;
        case GenControlType::textField:
        case GenControlType::dropdown:
            out.emplace_back(c.label, v.is<std::string>() ? v.get<std::string>() : std::string());
            break;
        // A pop-up group is flat: an opening and a closing control of the same type, with its
        // content between them. It is listed as one entry.
        case GenControlType::popupForm: {
            std::string chosen = v.is<std::string>() ? v.get<std::string>() : std::string();
            // No journal chosen runs over every journal offered: say so.
            if (chosen.empty() && c.fieldName == "journals") {
                std::vector<std::string> all;
                for (std::size_t k = i + 1; k < controls.size() && controls[k]->controlType != GenControlType::popupForm;
                     ++k)
                    if (controls[k]->controlType == GenControlType::switchBox) {
                        const std::string& l = controls[k]->label;
                        // A label "VEN - Sales" gives "VEN"; one without " - " is kept whole, as
                        // substr then runs to the end.
                        all.push_back(l.substr(0, l.find(" - ")));
                    }
                chosen = StringTools::join(all, ", ");
            }
            out.emplace_back(c.label, chosen);
            // Skips the group's content and leaves i on the closing marker, which the for loop
            // then steps over. Otherwise the marker would be taken for the opening of another
            // group.
            while (++i < controls.size() && controls[i]->controlType != GenControlType::popupForm) {
            }
            break;
        }
        default:
            break;
        }
    }
    return out;
}

Task<std::string> UiGenBaseBL::genFormGetTitle(GenRequest r) {
    // The request carries the task code in its parent table name.
    const std::string code = r.parentTableName;
    const auto& tasks = TasksBL::map();
    auto it = tasks.find(code);
    if (it == tasks.end()) co_return "taskCode '" + code + "' unknown";
    const std::int64_t kind = it->second.processType;
    if (kind < 0 || kind > 2) co_return "processType of " + code + " not defined";
    for (const auto& [key, label] : Maps::processTypes()) {
        // The map's keys are text, so the number is converted for the comparison. The title is the
        // label of the process type, not that of the task.
        if (key != std::to_string(kind)) continue;
        std::string title = label;
        co_return title;
    }
    co_return "unknown " + std::to_string(kind);
}

Task<GenControls> UiGenBaseBL::genFormGetControls(GenRequest r) {
    const std::string code = r.parentTableName;
    const auto& tasks = TasksBL::map();
    auto it = tasks.find(code);
    if (it == tasks.end()) co_return UiTools::genFormError("taskCode '" + code + "' unknown");
    // Checked before a launch is created, so an incomplete task shows its errors and has no Start
    // button.
    if (const std::string e = definitionErrors(it->second); !e.empty()) co_return UiTools::genFormError(e);

    auto launch = std::make_shared<Launch>();
    launch->taskCode = code;
    launch->task = it->second;
    launch->label = TasksBL::label(code).value_or(code);
    // This uses up the key: opening the page again with the same one finds nothing and shows the
    // parameter controls instead.
    launch->ready = takeHandedOver(r.args);

    GenControls c;
    if (!launch->ready) {
        for (GenControlPtr& p : getParametersControls(code)) {
            p->maxWidth = kLauncherParameterWidth;
            c.push_back(std::move(p));
        }
    }
    GenControlPtr bl = Field::separator("base.bl");
    bl->isVisible = false;
    c.push_back(bl);
    // The handler holds the launch by shared pointer, which keeps it alive as long as the control.
    c.push_back(GenControl::timer("base.timer", 0, "timer", [launch](GenControls controls, PageRef context) {
        return pollRun(launch, std::move(controls), std::move(context));
    }));
    if (launch->ready) {
        auto e = launch->ready->find("explanation");
        if (e != launch->ready->end())
            if (const auto* text = std::any_cast<std::string>(&e->second))
                c.push_back(Field::explanations(*text, "base.explanation"));
    }
    c.push_back(GenControl::buttonFunction(
        TS::l("261^Start"),
        [launch](GenControls controls, PageRef context) {
            return startRun(launch, std::move(controls), std::move(context));
        },
        {.fieldName = "base.start", .showLoadingForValidate = true, .widthPercentage = 100}));
    c.back()->maxWidth = kLauncherParameterWidth;
    c.back()->buttonStyle = ButtonStyles::mainStyle();
    c.push_back(GenControl::buttonFunction(TS::l("263^Abort"), [launch](GenControls controls, PageRef context) {
        return abortRun(launch, std::move(controls), std::move(context));
    }, {.fieldName = "base.abort", .widthPercentage = 100}));
    // In Start's place, as wide as it.
    c.back()->maxWidth = kLauncherParameterWidth;
    c.back()->buttonStyle = ButtonStyles::otherStyle();
    // Hidden until startRun swaps it with Start.
    c.back()->isVisible = false;
    GenControlPtr process = Field::separator("base.process");
    process->isVisible = false;
    c.push_back(process);
    c.push_back(Field::textControl("", {.fieldName = "base.step"}));
    c.push_back(GenControl::progressBar("base.progress", ""));
    c.back()->maxWidth = kLauncherParameterWidth;
    c.back()->isVisible = false;
    c.push_back(Field::textControl(
        "", {.fieldName = "base.status", .textStyle = TextStyle{.fontSize = 14, .fontFamily = std::string("Consolas")}}));
    c.back()->isVisible = false;
    c.push_back(GenControl::neskaSheetViewer(nullptr, TS::l("264^Result"), "base.neskaSheetViewer"));
    // Stays hidden until a result sheet has been loaded into it.
    c.back()->isVisible = false;
    // Where the parameters used are listed once the run has ended.
    c.push_back(Field::textControl("", {.fieldName = "base.parametersText"}));
    c.back()->isVisible = false;
    c.push_back(GenControl::neskaSheetViewer(nullptr, "", "base.parametersSheet"));
    c.back()->isVisible = false;
    // The page keeps the same controls as the launch, so that the actions can change what it shows.
    launch->controls.assign(c.begin(), c.end());
    co_return c;
}

}  // namespace neska
