#include "screens/ui_gen/tools/ui_gen_admin_log.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao/admin_log_dao.h"
#include "store/dao_client/admin_log_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kBlack = 0xFF000000;
constexpr ArgbColor kRed = 0xFFF44336;
constexpr ArgbColor kGreen = 0xFF4CAF50;

TextStyle fixedFont(double size, int weight = 400) {
    return TextStyle{.color = kBlack, .fontSize = size, .fontWeight = weight, .fontFamily = "Consolas"};
}

Field::Items levelItems() {
    Field::Items items;
    for (const auto& [code, label] : Maps::logLevels()) items[code] = TS::l(label);
    return items;
}

std::string labelOf(const Maps::CodeLabels& labels, const std::string& code) {
    for (const auto& [c, label] : labels)
        if (c == code) return TS::l(label);
    return {};
}

// A level code as a number; 4 (warning) when it is not one.
int levelOf(const std::string& text) {
    const std::string t = StringTools::trim(text);
    if (t.empty() || !StringTools::isOnlyDigits(t) || t.size() > 3) return 4;
    return std::stoi(t);
}

GenValidate answering(std::string text) {
    return [text](GenControls, PageRef) { return ready(text); };
}

Task<std::string> markSeen(std::shared_ptr<std::int64_t> lastId) {
    if (std::string e = AdminLogLDAO::markAllAsSeen(*lastId); !e.empty()) co_return e;
    co_return std::string("{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
}

}  // namespace

UiGenAdminLog::UiGenAdminLog() : GenListForm(GenListForms::adminLog) {
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = true;
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenAdminLog::genListGetTitle(GenRequest) { co_return TS::l("25^LOG warnings, errors"); }
Task<std::string> UiGenAdminLog::genFormGetTitle(GenRequest) { co_return TS::l("36^LOG"); }

GenIcon UiGenAdminLog::levelIcon(std::int64_t level) {
    switch (level) {
        case 1: return {"info", 0xFF9E9E9E};
        case 2: return {"info", 0xFF2196F3};
        case 3: return {"sync", 0xFF2196F3};
        case 4: return {"warning", 0xFFFF9800};
        case 5: return {"error", kRed};
        case 6: return {"dangerous", 0xFF9C27B0};
        default: return {"question_mark", kBlack};
    }
}

std::string UiGenAdminLog::sourcePart(const std::string& source) {
    const std::string label = labelOf(Maps::logSources(), source);
    if (label.empty()) return {};
    return "   (" + StringTools::toLower(label) + ")";
}

Task<GenControls> UiGenAdminLog::genListFirstControls(GenRequest) {
    GenControls controls;
    if (!SessionService::isDbLocalOnly() && !SessionService::isDbDbf()) {
        Field::beginStick(controls);
        Field::beginRow(controls, "log-levels");
        auto level = Field::dropdownNameControl(std::to_string(LogService::logLevel), "logLevel", levelItems(),
                                                TS::l("26^LOG level"));
        level->validate = [](GenControls list, PageRef) -> Task<std::string> {
            LogService::logLevel = levelOf(Field::dropdownGet(list, "logLevel"));
            co_return std::string();
        };
        controls.push_back(level);
        auto levelApi = Field::dropdownNameControl(std::to_string(LogService::logLevelApi), "logLevelApi",
                                                   levelItems(), TS::l("27^API LOG level"));
        levelApi->validate = [](GenControls list, PageRef) -> Task<std::string> {
            LogService::logLevelApi = levelOf(Field::dropdownGet(list, "logLevelApi"));
            co_return std::string();
        };
        controls.push_back(levelApi);
        Field::finishRow(controls);
        Field::beginRow(controls, "log-peppol");
        auto perf = Field::booleanControl(SessionService::monitorPerformance(), "monitorPerformance",
                                          TS::l("28^Monitor perf."));
        perf->validate = [](GenControls list, PageRef) -> Task<std::string> {
            SessionService::setMonitorPerformance(Field::booleanGet(list, "monitorPerformance"));
            co_return std::string("{CMD:REFRESH}");
        };
        controls.push_back(perf);
        auto peppol = Field::booleanControl(LogService::logPeppol, "logPeppol", TS::l("29^LOG Peppol"));
        peppol->validate = [](GenControls list, PageRef) -> Task<std::string> {
            LogService::logPeppol = Field::booleanGet(list, "logPeppol");
            if (std::string e = Settings::save("log_peppol", DynValue(LogService::logPeppol)); !e.empty()) co_return e;
            co_return std::string("{CMD:REFRESH}");
        };
        controls.push_back(peppol);
        Field::finishRow(controls);
        Field::finishStick(controls);
    }
    Field::addSeparator(controls, TS::l("30^Display filters"));
    Field::beginRow(controls, "show-log-level");
    auto show = Field::dropdownNameControl("0", "showLogLevel", levelItems(), TS::l("31^Show LOG level >="));
    show->validate = answering("{CMD:REFRESH}");
    controls.push_back(show);
    auto date = Field::dateControl(DateTools::fromToday(), "date", TS::l("32^After"));
    date->isButtons = true;
    date->validate = answering("{CMD:REFRESH}");
    controls.push_back(date);
    Field::finishRow(controls);
    Field::beginRow(controls, "all-buttons");
    auto viewAll = Field::booleanControl(false, "viewAll", TS::l("33^With already seen"), 50);
    viewAll->validate = answering("{CMD:REFRESH}");
    controls.push_back(viewAll);
    std::shared_ptr<std::int64_t> lastId = lastIdAtHeader;
    controls.push_back(GenControl::buttonFunction(
        TS::l("34^Seen"),
        [lastId](GenControls, PageRef) { return markSeen(lastId); },
        {.fieldName = "markAllAsSeen", .icon = GenIcon{"done", kGreen}, .isSmall = true}));
    controls.back()->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(GenControl::buttonFunction(
        "", [](GenControls list, PageRef context) { return deleteAll(std::move(list), std::move(context)); },
        {.fieldName = "deleteAll", .icon = GenIcon{"delete_forever", kRed}, .isSmall = true}));
    Field::finishRow(controls, {.prefix = "all-buttons", .resizeWidthPc = false});
    Result<std::int64_t> last = AdminLogLDAO::getLastId();
    *lastIdAtHeader = last.ok() ? last.value() : 0;
    co_return controls;
}

Task<std::string> UiGenAdminLog::deleteAll(GenControls, PageRef context) {
    // Every line goes at once: the user says so first.
    const std::string ok = TS::l("377^OK");
    const std::string answer = co_await context.popup(PopupRequest{
        .title = TS::l("35^Delete all"),
        .message = TS::l("3743^Delete every line of the log?"),
        .buttons = {TS::l("4^Cancel"), ok},
    });
    if (answer != ok) co_return std::string();
    if (std::string e = AdminLogLDAO::deleteAllSync(); !e.empty()) co_return e;
    co_return std::string("{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
}

Task<GenCards> UiGenAdminLog::genListGetCards(GenRequest r) {
    const bool isDeleted = r.filter == "deleted";
    const std::string search = isDeleted ? std::string() : r.filter;
    const bool hasHeader = !r.controls.empty();
    const bool viewAll = hasHeader && Field::booleanGet(r.controls, "viewAll");
    // Without header controls the header's own starting level applies.
    std::int64_t minLevel = 0;
    std::optional<DateTime> from = DateTools::fromToday();
    if (hasHeader) {
        const std::string level = StringTools::trim(Field::dropdownGet(r.controls, "showLogLevel"));
        minLevel = level.empty() ? 0 : levelOf(level);
        if (std::optional<DateTime> d = Field::dateGet(r.controls, "date")) from = d;
    }
    Result<std::vector<AdminLog>> list =
        AdminLogLDAO::getList(from, r.count, search, isDeleted, minLevel, r.offset, !viewAll);
    if (!list.ok()) co_return getErrorCards(list.error());
    GenCards cards;
    for (const AdminLog& log : list.value()) cards.push_back(_getGenCard(log));
    co_return cards;
}

GenCardPtr UiGenAdminLog::_getGenCard(const AdminLog& log) {
    GenControls icon{GenControl::iconControl(levelIcon(log.level))};
    GenControls text{
        Field::textControl(DateTools::ddMMyyyyHHmm(log.created) + sourcePart(log.source)),
        Field::textControl(log.message, {.textStyle = fixedFont(10)}),
    };
    return GenCard::make({GenCardColumn::fixedWidth(std::move(icon), 30), GenCardColumn::variableWidth(std::move(text), 100)},
                         log.id);
}

Task<GenCardPtr> UiGenAdminLog::genListGetCard(GenRequest r) {
    Result<std::optional<AdminLog>> log = AdminLogLDAO::get(r.objectId);
    if (!log.ok()) co_return getErrorCard(log.error());
    if (!log.value())
        co_return getErrorCard(tableName + ".genListGetCard: adminLog id " + std::to_string(r.objectId) + " not found");
    co_return _getGenCard(*log.value());
}

GenControls UiGenAdminLog::getFormControls(const AdminLog& log) {
    GenControls controls;
    auto add = [&controls](const std::string& icon, const std::string& text, ArgbColor color) {
        if (StringTools::trim(text).empty()) return;
        for (GenControlPtr& c : Field::iconText(icon, StringTools::trim(text), {.color = color}))
            controls.push_back(std::move(c));
    };
    add("timer", DateTools::ddMMyyyyHHmm(log.created), 0xFF1967D2);
    add("person", log.createdBy, 0xFF1967D2);
    add("location_on", labelOf(Maps::logSources(), log.source), 0xFF1967D2);
    const GenIcon icon = levelIcon(log.level);
    add(icon.name, labelOf(Maps::logLevels(), std::to_string(log.level)), icon.color.value_or(kBlack));
    Field::addSeparator(controls, TS::l("37^Message"));
    auto message = Field::stringControl("message", TS::l("37^Message"), 5000, log.message);
    message->isMultiline = true;
    message->maxLines = 20;
    message->textStyle = fixedFont(10);
    controls.push_back(message);
    if (!log.stackTrace.empty()) {
        Field::addSeparator(controls, TS::l("38^Stack trace"));
        controls.push_back(Field::explanations(log.stackTrace, "stackTrace"));
    }
    return controls;
}

Task<GenControls> UiGenAdminLog::genFormGetControls(GenRequest r) {
    lastError.clear();
    Result<std::optional<AdminLog>> log = AdminLogLDAO::get(r.objectId);
    if (!log.ok()) co_return UiTools::genFormError(log.error());
    if (!log.value()) co_return UiTools::genFormError("Log id " + std::to_string(r.objectId) + " not found");
    co_return getFormControls(*log.value());
}

// --- The server's log ---

UiGenAdminLogApi::UiGenAdminLogApi() : GenListForm(GenListForms::adminLogApi) {
    listSearch = false;  // the fetched lines are not searched: a box would promise a filter
    listPreview = true;
    listAdd = false;
    listForm = true;
    formDelete = false;  // nothing of the server's log is deleted or saved from here
    formSave = false;
}

Task<std::string> UiGenAdminLogApi::genListGetTitle(GenRequest) { co_return TS::l("93^Log server API"); }
Task<std::string> UiGenAdminLogApi::genFormGetTitle(GenRequest) { co_return TS::l("93^Log server API"); }

Task<GenControls> UiGenAdminLogApi::genListFirstControls(GenRequest) {
    GenControls controls;
    controls.push_back(Field::dateControl(DateTools::fromToday(), "from", TS::l("94^From")));
    controls.push_back(Field::dateControl(DateTime::now(), "to", TS::l("95^To")));
    std::shared_ptr<std::vector<AdminLog>> fetched = fetchedLogs;
    controls.push_back(GenControl::buttonFunction(
        TS::l("96^Fetch from server"),
        [fetched](GenControls list, PageRef context) { return fetch(fetched, std::move(list), std::move(context)); },
        {.fieldName = "btnFetch", .showLoadingForValidate = true}));
    co_return controls;
}

Task<std::string> UiGenAdminLogApi::fetch(std::shared_ptr<std::vector<AdminLog>> fetched, GenControls controls,
                                          PageRef context) {
    const std::optional<DateTime> from = Field::dateGet(controls, "from");
    const std::optional<DateTime> to = Field::dateGet(controls, "to");
    if (!from || !to) co_return TS::l("3744^No logs found");
    struct Answer {
        std::optional<std::vector<AdminLog>> logs;
        std::string error;
    };
    const DateTime f = *from;
    const DateTime t = *to;
    const ApiParam apiParam = SessionService::apiParam();
    // The server is asked on a worker; the filter holds the two dates only, written by the access.
    Answer answer = co_await context.background<Answer>([apiParam, f, t]() -> Answer {
        try {
            return {AdminLogDAO::getList(apiParam, f, t), ""};
        } catch (const std::exception& e) {
            return {std::nullopt, e.what()};
        }
    });
    if (!answer.error.empty()) co_return "Error fetching logs:\n" + answer.error;
    if (!answer.logs || answer.logs->empty()) co_return TS::l("3744^No logs found");
    *fetched = std::move(*answer.logs);
    co_return std::string("{CMD:REFRESH_LIST}");
}

std::string UiGenAdminLogApi::_getFirstLine(const std::string& message) {
    const std::vector<std::string> lines = StringTools::split(message, "\n");
    if (lines.size() <= 10) return message;
    std::string out;
    for (size_t i = 0; i < 10; ++i) out += lines[i] + "\n";
    return StringTools::trim(out);
}

GenCardPtr UiGenAdminLogApi::getCard(const AdminLog& log) {
    GenControls icon{GenControl::iconControl(UiGenAdminLog::levelIcon(log.level))};
    GenControls text{
        Field::textControl(DateTools::ddMMyyHHmmss(log.created) + UiGenAdminLog::sourcePart(log.source) +
                               " (id=" + std::to_string(log.externalIntId) + ", token=" +
                               std::to_string(log.databaseTokenId) + ", dbId=" + std::to_string(log.databaseId) + ")",
                           {.textStyle = TextStyle{.color = kBlack, .fontSize = 14, .fontWeight = 700}}),
        Field::textControl(_getFirstLine(log.message), {.textStyle = fixedFont(10)}),
    };
    return GenCard::make({GenCardColumn::fixedWidth(std::move(icon), 30), GenCardColumn::variableWidth(std::move(text), 100)},
                         log.externalIntId);
}

const AdminLog* UiGenAdminLogApi::find(std::int64_t sqlId) const {
    for (const AdminLog& log : *fetchedLogs)
        if (log.externalIntId == sqlId) return &log;
    return nullptr;
}

Task<GenCards> UiGenAdminLogApi::genListGetCards(GenRequest r) {
    GenCards cards;
    const std::vector<AdminLog>& logs = *fetchedLogs;
    for (std::int64_t i = std::max(r.offset, 0); i < r.offset + r.count && i < static_cast<std::int64_t>(logs.size()); ++i)
        cards.push_back(getCard(logs[static_cast<size_t>(i)]));
    co_return cards;
}

Task<GenCardPtr> UiGenAdminLogApi::genListGetCard(GenRequest r) {
    const AdminLog* log = find(r.objectId);
    if (!log) co_return UiTools::genCardError("AdminLog.externalIntId " + std::to_string(r.objectId) + " not found");
    co_return getCard(*log);
}

Task<GenControls> UiGenAdminLogApi::genPreviewGetControls(GenRequest r) {
    const AdminLog* log = find(r.objectId);
    if (!log) co_return UiTools::genFormError("AdminLog.externalIntId " + std::to_string(r.objectId) + " not found");
    co_return GenControls{Field::textControl(log->message, {.fieldName = "message", .textStyle = fixedFont(11)})};
}

Task<GenControls> UiGenAdminLogApi::genFormGetControls(GenRequest r) {
    const AdminLog* log = find(r.objectId);
    if (!log) co_return UiTools::genFormError("AdminLog.externalIntId " + std::to_string(r.objectId) + " not found");
    co_return UiGenAdminLog::getFormControls(*log);
}

}  // namespace neska
