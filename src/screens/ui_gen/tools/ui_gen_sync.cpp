/*
 * Shows the synchronisation settings, buttons to export, import and clear, and a card for each
 * recorded run. An export or import starts on a worker; if it yields a run, afterRun sets the
 * timer control going, and tick then redraws the page until no run has been active for a few
 * ticks. The timer's value and the idle counter in the shared State together hold the phase of
 * that polling. With no cloud database the head of the list is only a notice, with neither buttons
 * nor timer. Reports can be deleted singly or together, but not while their run counts as running.
 */
#include "screens/ui_gen/tools/ui_gen_sync.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/synchronization_ldao.h"

namespace neska {

namespace {

// The field name under which the helpers and tick find the timer among the page's controls.
constexpr const char* kTimer = "timer";

TextStyle fixedBold() {
    return TextStyle{.color = 0xFF000000, .fontSize = 11, .fontWeight = 700, .fontFamily = "Consolas"};
}

// Writes 1000 for "start" and 0 for any other mode. tick reads 1000 as freshly started, so the
// number is a state as well as a setting and must match there.
void refreshTimer(const GenControls& controls, const std::string& mode) {
    GenControlPtr timer = Field::getControl(controls, kTimer);
    if (!timer) return;
    LogService::info("Refresh timer " + mode);
    timer->value = GenValue(std::int64_t{StringTools::toLower(mode) == "start" ? 1000 : 0});
}

// A missing timer or a value that is not an integer reads as 0, the same as a stopped one.
std::int64_t timerValue(const GenControls& controls) {
    GenControlPtr timer = Field::getControl(controls, kTimer);
    if (!timer) return 0;
    return timer->value.is<std::int64_t>() ? timer->value.get<std::int64_t>() : 0;
}

// A value of 1 is taken as off. The frequency is hidden only when both directions are off, because
// one that is still automatic uses it.
void updateVisible(const GenControls& controls) {
    if (!Field::getControl(controls, "frequencies")) return;
    const bool bothOff = Field::integerGet(controls, "!synchronize_export_automatic") == 1 &&
                         Field::integerGet(controls, "!synchronize_import_automatic") == 1;
    Field::setVisible(controls, "frequencies", !bothOff);
}

void initTimers() {
    SyncServiceImport::initTimerImport();
    SyncServiceExport::initTimerExport();
}

// Without a run the service's last message explains why, and is cleared so that it is not shown
// again on a later press. With a run the timer is started before the redraw commands go out, so
// the page picks up the new value.
std::string afterRun(const std::optional<Synchronization>& run, const GenControls& controls) {
    if (!run) {
        std::string message = SyncServiceImport::lastSyncMessage();
        SyncServiceImport::setLastSyncMessage("");
        return message;
    }
    refreshTimer(controls, "start");
    return "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}";
}

// Green for 2, red for 3, black for 4, and blue for the rest, which includes the 0 and 1 that
// countsAsRunning accepts.
ArgbColor statusColor(std::int64_t status) {
    switch (status) {
        case 2: return 0xFF4CAF50;
        case 3: return 0xFFF44336;
        case 4: return 0xFF000000;
        default: return 0xFF2196F3;
    }
}

// Asks before a delete of runs; true for OK.
Task<bool> confirm(PageRef context, std::string message) {
    const std::string ok = TS::l("377^OK");
    const std::string answer = co_await context.popup(PopupRequest{
        .title = TS::l("361^Synchronization"), .message = std::move(message), .buttons = {TS::l("4^Cancel"), ok}});
    co_return answer == ok;
}

}  // namespace

UiGenSync::UiGenSync() : GenListForm(GenListForms::synchronization) {
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = true;
    formDelete = true;
    formSave = false;
}

Task<std::string> UiGenSync::genListGetTitle(GenRequest) { co_return TS::l("361^Synchronization"); }
Task<std::string> UiGenSync::genFormGetTitle(GenRequest) { co_return TS::l("361^Synchronization"); }

// A run that died without writing a final status would look active for good, so its last update
// must also be recent: under 600 seconds for type 1, under 60 for the others. Updated 300 seconds
// ago, a type 1 run still counts and another type does not. A run without any update time does not
// count.
bool UiGenSync::countsAsRunning(const Synchronization& run) {
    if (run.status != 0 && run.status != 1) return false;
    if (!run.lastUpdate) return false;
    const std::int64_t window = run.type == 1 ? 600 : 60;
    return DateTime::now().microsSince(*run.lastUpdate) < window * 1000000LL;
}

// Answers "" for a usable value, else the text to show. Spaces around the number are accepted: "
// 45 " passes.
std::string UiGenSync::checkFrequency(const std::string& text) {
    const std::string t = StringTools::trim(text);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text has to be consumed, so "30s" fails although it starts with a number. Empty
    // text and a number too large for 64 bits fail here too.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return TS::l("3737^The frequency must be a whole number of seconds.");
    // The limits are inclusive: 30 and 3600 pass, 29 and 3601 do not. Negative numbers parse, but
    // are refused here.
    if (n != 0 && (n < 30 || n > 3600)) return TS::l("3738^The frequency must be 0, or from 30 to 3600 seconds.");
    return {};
}

Task<GenControls> UiGenSync::genListFirstControls(GenRequest) {
    if (!SessionService::isDbCloud()) {
        co_return GenControls{Field::textControl(
            TS::l("2923^Your version of Neska does not support a synchronization with a cloud database"),
            {.textStyle = fixedBold()})};
    }
    GenControls controls;
    Field::beginStick(controls);
    for (const char* key : {"synchronize_export_automatic", "synchronize_import_automatic"}) {
        GenControlPtr c = FieldSetting::settingControl(key);
        // Each control's callback carries its own key, so one handler serves both directions and
        // knows which setting to save.
        c->validate = [k = std::string(key)](GenControls list, PageRef) { return automaticChanged(k, std::move(list)); };
        controls.push_back(c);
    }
    Field::Items frequencies;
    // Keeps the sequence of Maps::frequencies() apart from the items, which are keyed by code.
    std::vector<std::string> order;
    for (const auto& [code, label] : Maps::frequencies()) {
        frequencies[code] = label;
        order.push_back(code);
    }
    auto frequency = Field::dropdownControl(StringTools::dynamicToString(Settings::get("synchronize_frequency")),
                                            GenDropdownDisplay::name, "frequencies", frequencies,
                                            TS::l("357^Frequency of the automatic synchronization"));
    frequency->dropdownOrder = order;
    frequency->validate = [](GenControls list, PageRef) { return frequencyChanged(std::move(list)); };
    controls.push_back(frequency);
    GenControlPtr safe = FieldSetting::settingControl("synchronize_safe");
    controls.push_back(safe);
    Field::finishStick(controls);
    // Looks the controls up by name, so it has to follow the pushes of both automatic settings and
    // of the frequency.
    updateVisible(controls);

    Field::beginRow(controls);
    controls.push_back(GenControl::buttonFunction(
        TS::l("358^Export now"), [](GenControls list, PageRef context) { return exportNow(std::move(list), std::move(context)); },
        {.fieldName = "exportNow"}));
    // back() is the export button just added; a control pushed in between would get the main style
    // instead.
    controls.back()->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(GenControl::buttonFunction(
        TS::l("359^Import now"), [](GenControls list, PageRef context) { return importNow(std::move(list), std::move(context)); },
        {.fieldName = "importNow"}));
    controls.push_back(GenControl::buttonFunction(
        TS::l("35^Delete all"), [](GenControls list, PageRef context) { return deleteAll(std::move(list), std::move(context)); },
        {.fieldName = "deleteAll"}));
    Field::finishRow(controls);
    auto fix = Field::booleanControl(false, "fixIssues", TS::l("360^Fix issues"));
    // The lambda is called on the spot, so visibility is decided once, while the controls are
    // built. A stored value that is not a bool hides the box.
    fix->isVisible = [] {
        const DynValue v = SettingsService::getSettingIsolateSync("synchronization_are_fixable_issues", DynValue(false));
        return v.isBool() && v.asBool();
    }();
    controls.push_back(fix);
    // The callback holds the state itself and not the screen, so the idle count remains valid even
    // if the screen is destroyed before the timer.
    std::shared_ptr<State> state = state_;
    controls.push_back(GenControl::timer(kTimer, 1000, "TICK_0", [state](GenControls list, PageRef) {
        return tick(state, std::move(list));
    }));
    co_return controls;
}

// The page's click holds its one action across these callbacks: a second press is dropped there.
Task<std::string> UiGenSync::exportNow(GenControls controls, PageRef context) {
    // The request to fix issues is stored before the export starts. If storing it fails, the
    // message is returned and no export runs.
    if (Field::booleanGet(controls, "fixIssues")) {
        if (std::string e = SettingsService::saveSettingIsolateSync("synchronization_fix_issues", DynValue(true));
            !e.empty())
            co_return e;
    }
    // The start reads the counts of every table: on a worker.
    std::optional<Synchronization> run = co_await context.background<std::optional<Synchronization>>(
        [] { return SyncServiceExport::exportAll(ExportAllOptions{.isForce = true}); });
    co_return afterRun(run, controls);
}

// Starts an import in the same way as an export, except that the "fixIssues" box is not consulted.
Task<std::string> UiGenSync::importNow(GenControls controls, PageRef context) {
    std::optional<Synchronization> run = co_await context.background<std::optional<Synchronization>>(
        [] { return SyncServiceImport::importAll(true); });
    co_return afterRun(run, controls);
}

Task<std::string> UiGenSync::automaticChanged(std::string key, GenControls controls) {
    // The control's name is the setting's key with "!" in front: "!synchronize_import_automatic"
    // is saved as "synchronize_import_automatic". A failed save returns its message and leaves the
    // visibility and the timers as they were.
    if (std::string e = Settings::save(key, DynValue(Field::integerGet(controls, "!" + key))); !e.empty()) co_return e;
    updateVisible(controls);
    initTimers();
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

Task<std::string> UiGenSync::frequencyChanged(GenControls controls) {
    const std::string text = Field::dropdownGet(controls, "frequencies");
    // A value the services would not run is said, not dropped in silence.
    if (std::string e = checkFrequency(text); !e.empty()) co_return e;
    // stoll cannot throw here, because checkFrequency has just accepted the same trimmed text as a
    // whole number from 0 to 3600.
    if (std::string e = Settings::save("synchronize_frequency", DynValue(std::stoll(StringTools::trim(text))));
        !e.empty())
        co_return e;
    initTimers();
    co_return std::string();
}

// While a run is active, or when the query fails, the timer is left alone and the page is just
// redrawn.
Task<std::string> UiGenSync::tick(std::shared_ptr<State> state, GenControls controls) {
    Result<bool> running = SynchronizationLDAO::isAnySynchronizationRunning(false);
    if (running.ok() && !running.value()) {
        GenControlPtr timer = Field::getControl(controls, kTimer);
        if (!timer) {
            LogService::error("Control timer not found while in the validate of the control timer");
            co_return std::string();
        }
        // The first idle tick after a start: the count is reset and 900 marks that idling has
        // begun, so the next ticks take the other branch.
        if (timerValue(controls) == 1000) {
            state->idleTickCount = 0;
            timer->value = GenValue(std::int64_t{900});
        } else {
            // The old count is compared and then raised: the second and third idle ticks see 0 and
            // 1, and the fourth sees 2 and stops the timer. These extra ticks let a run that is
            // slow to register still appear.
            if (state->idleTickCount++ >= 2) refreshTimer(controls, "stop");
        }
    }
    // Also returned on the tick that stops the timer, so the page receives the 0 and shows the
    // final status.
    co_return std::string("{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
}

Task<std::string> UiGenSync::deleteAll(GenControls, PageRef context) {
    if (!co_await confirm(context, TS::l("3739^Delete every synchronisation report? Runs still going on are kept.")))
        co_return std::string();
    Result<std::vector<Synchronization>> runs = SynchronizationLDAO::getList(0, 0);
    if (!runs.ok()) co_return runs.error();
    for (const Synchronization& run : runs.value()) {
        // A run going on keeps its record: without it a second run would start beside it.
        if (countsAsRunning(run)) continue;
        // The first failure ends the loop with its message; reports deleted before it stay
        // deleted.
        if (std::string e = SynchronizationLDAO::deleteSync(run); !e.empty()) co_return e;
    }
    co_return std::string("{CMD:REFRESH_LIST}");
}

Task<GenCards> UiGenSync::genListGetCards(GenRequest r) {
    Result<std::vector<Synchronization>> runs = SynchronizationLDAO::getList(r.offset, r.count);
    // A failed query is shown as cards in the list, so the reason is visible where the runs would
    // be.
    if (!runs.ok()) co_return getErrorCards(runs.error());
    GenCards cards;
    for (const Synchronization& run : runs.value()) cards.push_back(_getGenCard(run));
    co_return cards;
}

// Shared by the list and the single-card refresh, so a card looks the same either way. The text
// lines take 70 of the width and the coloured status 30.
GenCardPtr UiGenSync::_getGenCard(const Synchronization& run) {
    GenControls left;
    for (const std::string& line : SynchronizationLDAO::getListText(run, true))
        left.push_back(Field::textControl(line, {.textStyle = fixedBold()}));
    GenControls right{Field::textControl(
        SynchronizationLDAO::statusToString(run.status),
        {.textAlign = GenTextAlign::right,
         .textStyle = TextStyle{.color = statusColor(run.status), .fontSize = 16, .fontWeight = 300}})};
    return GenCard::make({GenCardColumn::variableWidth(std::move(left), 70), GenCardColumn::variableWidth(std::move(right), 30)},
                         run.id);
}

Task<GenCardPtr> UiGenSync::genListGetCard(GenRequest r) {
    Result<std::optional<Synchronization>> run = SynchronizationLDAO::getSync(r.objectId);
    if (!run.ok()) co_return getErrorCard(run.error());
    // The query succeeded but found nothing, for example because the report was deleted after the
    // list was drawn; that is reported separately from a database error.
    if (!run.value())
        co_return getErrorCard(tableName + ".genListGetCard: synchronization id " + std::to_string(r.objectId) +
                               " not found");
    co_return _getGenCard(*run.value());
}

Task<GenControls> UiGenSync::genFormGetControls(GenRequest r) {
    // Cleared so that a message from an earlier action is not taken for one from this form.
    lastError.clear();
    // An id of 0 means a new element. Runs come only from the export and import, so the form
    // explains that instead of offering fields.
    if (r.objectId == 0)
        co_return UiTools::genFormError(TS::l("362^To add synchronization, use the button in the previous screen."));
    Result<std::optional<Synchronization>> run = SynchronizationLDAO::getSync(r.objectId);
    if (!run.ok()) co_return UiTools::genFormError(run.error());
    if (!run.value()) {
        lastError = "ERROR genFormGetControls: the synchronization id " + std::to_string(r.objectId) + " does not exist";
        LogService::error(lastError);
        co_return UiTools::genFormError(lastError);
    }
    co_return GenControls{Field::textControl(SynchronizationLDAO::getText(*run.value()),
                                             {.fieldName = "sync_details", .textStyle = fixedBold()})};
}

// Answers the id on success, and 0 with the reason in lastError in every other case. The run is
// read again here, so the decision rests on its stored state and not on what the card showed.
Task<std::int64_t> UiGenSync::genFormDelete(GenRequest r) {
    Result<std::optional<Synchronization>> run = SynchronizationLDAO::getSync(r.objectId);
    if (!run.ok()) {
        lastError = run.error();
        co_return 0;
    }
    if (!run.value()) {
        lastError = "ERROR genFormDelete: the synchronization id " + std::to_string(r.objectId) + " does not exist";
        LogService::error(lastError);
        co_return 0;
    }
    // Checked before the question, so the user is not asked to confirm a delete that would be
    // refused.
    if (countsAsRunning(*run.value())) {
        lastError = TS::l("3740^This run is still going on: its report is kept until it ends.");
        co_return 0;
    }
    if (!co_await confirm(r.context, TS::l("3741^Delete this synchronisation report?"))) {
        // Declining is reported like a failure, with 0 and a message, so the caller does not take
        // the report for deleted.
        lastError = TS::l("3742^Nothing was deleted.");
        co_return 0;
    }
    if (std::string e = SynchronizationLDAO::deleteSync(*run.value()); !e.empty()) {
        lastError = e;
        co_return 0;
    }
    co_return r.objectId;
}

}  // namespace neska
