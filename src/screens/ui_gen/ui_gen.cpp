#include "screens/ui_gen/ui_gen.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen_access_denied.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

UiGen::AnalyticsFactory& analyticsFactory() {
    static UiGen::AnalyticsFactory factory;
    return factory;
}

UiGen::AfterBuildHook& afterBuildHook() {
    static UiGen::AfterBuildHook hook;
    return hook;
}

// The screens of the latest save or delete of a name that nobody registered (an analytics name,
// or a name left to a default screen): kept so that genLastError can still read their last error.
std::map<std::string, std::shared_ptr<GenListForm>>& keptScreens() {
    static std::map<std::string, std::shared_ptr<GenListForm>> kept;
    return kept;
}

std::shared_ptr<GenListForm> makeAnalytics(const std::string& tableName) {
    std::shared_ptr<GenListForm> screen;
    if (const UiGen::AnalyticsFactory& factory = analyticsFactory()) screen = factory(tableName);
    return screen ? screen : std::make_shared<GenListForm>(tableName);
}

// The screen that carries out a save or delete for key: the registered one, else a default screen
// kept until the next save or delete of that key.
std::shared_ptr<GenListForm> screenForSave(const std::string& key) {
    if (std::shared_ptr<GenListForm> registered = GenListForm::getRegistered(key)) return registered;
    auto screen = std::make_shared<GenListForm>(key);
    keptScreens()[key] = screen;
    return screen;
}

// The analytics screen of a save or delete, kept for genLastError.
std::shared_ptr<GenListForm> analyticsForSave(const std::string& tableName) {
    std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
    keptScreens()[tableName] = screen;
    return screen;
}

// The screen whose last error genLastError(tableName) reads; null when there is none.
std::shared_ptr<GenListForm> lastErrorHolder(const std::string& tableName) {
    const std::string key = UiGen::isLookupTableName(tableName) ? GenListForms::lookupCode : tableName;
    auto& kept = keptScreens();
    if (UiGen::isAnalyticsName(tableName)) {
        if (auto found = kept.find(key); found != kept.end()) return found->second;
    }
    if (std::shared_ptr<GenListForm> registered = GenListForm::getRegistered(key)) return registered;
    if (auto found = kept.find(key); found != kept.end()) return found->second;
    return nullptr;
}

// A screen the user may not open is answered as the access-denied form, whatever the page asks:
// a typed table name or a plug-in's menu entry must not reach it. Drop-down displays stay, since
// other screens show the names of such records.
bool isRefused(const std::string& tableName, const GenRequest& r) {
    return !MenuRights::canOpen(tableName, r.parentTableName).empty();
}

std::shared_ptr<GenListForm> deniedScreen() {
    if (std::shared_ptr<GenListForm> registered = GenListForm::getRegistered(GenListForms::accessDenied))
        return registered;
    return std::make_shared<UiGenAccessDenied>();
}

std::string deniedText() { return TS::l("399^Access denied"); }

// The local id of the lookup table of that name. A stored table is read here; a missing one is
// created, which in a cloud folder asks the server: a job of the page's, inline without a page.
Task<Result<std::int64_t>> lookupTableIdOf(std::string name, PageRef context) {
    Result<std::optional<LookupTable>> stored = LookupTableLDAO::getByNameSync(name, false);
    if (stored.ok() && stored.value()) co_return stored.value()->id;
    // A failed read is the creation's own first read again, which stops it before any request.
    if (stored.ok() && SessionService::isDbCloud() && context.get()) {
        Result<std::int64_t> made = co_await context.background<Result<std::int64_t>>(
            [name] { return LookupTableLDAO::get_idByName(name); });
        co_return made;
    }
    co_return LookupTableLDAO::get_idByName(name);
}

Task<GenControls> afterBuild(std::string tableName, UiType type, GenControls controls) {
    // A copy: the hook may be replaced while it runs.
    UiGen::AfterBuildHook hook = afterBuildHook();
    if (!hook) co_return controls;
    co_return co_await hook(std::move(tableName), type, std::move(controls));
}

}  // namespace

bool UiGen::isAnalyticsName(const std::string& tableName) {
    // "AnalyticsStructure" and the like are screens of their own.
    static const std::string planPrefix = analytics + "\u00A8";
    return tableName == analytics || (tableName.size() > planPrefix.size() && StringTools::startsWith(tableName, planPrefix));
}

bool UiGen::isAnalyticsPlanName(const std::string& tableName) {
    return tableName != analytics && isAnalyticsName(tableName);
}

bool UiGen::isLookupTableName(const std::string& tableName) {
    // A letter with case: "" and "123" would otherwise create lookup tables of those names.
    return tableName == StringTools::toUpper(tableName) && tableName != StringTools::toLower(tableName);
}

void UiGen::setAnalyticsFactory(AnalyticsFactory factory) { analyticsFactory() = std::move(factory); }

void UiGen::setAfterBuildHook(AfterBuildHook hook) { afterBuildHook() = std::move(hook); }

Task<std::string> UiGen::genListGetTitle(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return deniedText();
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
        GenRequest a;
        a.parentId = r.parentId;
        co_return co_await screen->genListGetTitle(std::move(a));
    }
    if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        Result<std::int64_t> id = co_await lookupTableIdOf(tableName, r.context);
        if (!id.ok()) co_return id.error();
        GenRequest l;
        l.parentId = id.value();
        co_return co_await screen->genListGetTitle(std::move(l));
    }
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListGetTitle(std::move(r));
}

Task<GenControls> UiGen::genListFirstControls(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return GenControls{};
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
        co_return co_await screen->genListFirstControls(GenRequest{});
    }
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListFirstControls(std::move(r));
}

Task<GenCards> UiGen::genListGetCards(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return deniedScreen()->getErrorCards(deniedText());
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
        GenRequest a;
        a.parentId = r.parentId;
        a.filter = std::move(r.filter);
        a.offset = r.offset;
        a.count = r.count;
        co_return co_await screen->genListGetCards(std::move(a));
    }
    if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        Result<std::int64_t> id = co_await lookupTableIdOf(tableName, r.context);
        if (!id.ok()) co_return screen->getErrorCards(id.error());
        GenRequest l;
        l.parentId = id.value();
        l.filter = std::move(r.filter);
        l.offset = r.offset;
        l.count = r.count;
        l.args = std::move(r.args);
        co_return co_await screen->genListGetCards(std::move(l));
    }
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListGetCards(std::move(r));
}

Task<GenCardPtr> UiGen::genListGetCard(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return deniedScreen()->getErrorCard(deniedText());
    if (isLookupTableName(tableName)) {
        // A saved code's card is redrawn by the screen that made it.
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        GenRequest l;
        l.objectId = r.objectId;
        co_return co_await screen->genListGetCard(std::move(l));
    }
    if (isAnalyticsPlanName(tableName)) {
        // A code changed by its form is redrawn in its plan's list.
        std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
        GenRequest a;
        a.objectId = r.objectId;
        co_return co_await screen->genListGetCard(std::move(a));
    }
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListGetCard(std::move(r));
}

Task<std::string> UiGen::genListNavigateBack(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return std::string();
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListNavigateBack(std::move(r));
}

Task<std::string> UiGen::genFormGetTitle(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) {
        std::shared_ptr<GenListForm> denied = deniedScreen();
        co_return co_await denied->genFormGetTitle(GenRequest{});
    }
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
        GenRequest a;
        a.parentId = r.parentId;
        a.objectId = r.objectId;
        co_return co_await screen->genFormGetTitle(std::move(a));
    }
    if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        Result<std::int64_t> id = co_await lookupTableIdOf(tableName, r.context);
        if (!id.ok()) co_return id.error();
        GenRequest l;
        l.parentId = id.value();
        l.objectId = r.objectId;
        co_return co_await screen->genFormGetTitle(std::move(l));
    }
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormGetTitle(std::move(r));
}

Task<GenControls> UiGen::genFormGetControls(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) {
        // Not handed to the plug-in hook either.
        std::shared_ptr<GenListForm> denied = deniedScreen();
        co_return co_await denied->genFormGetControls(GenRequest{});
    }
    GenControls controls;
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = makeAnalytics(tableName);
        GenRequest a;
        a.objectId = r.objectId;
        a.parentId = r.parentId;
        controls = co_await screen->genFormGetControls(std::move(a));
    } else if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        Result<std::int64_t> id = co_await lookupTableIdOf(tableName, r.context);
        // The failure is shown as it is; plug-ins amend what a screen built.
        if (!id.ok()) co_return screen->getErrorControls(id.error());
        GenRequest l;
        l.parentId = id.value();
        l.objectId = r.objectId;
        controls = co_await screen->genFormGetControls(std::move(l));
    } else {
        std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
        controls = co_await screen->genFormGetControls(std::move(r));
    }
    co_return co_await afterBuild(std::move(tableName), UiType::form, std::move(controls));
}

Task<std::int64_t> UiGen::genFormSave(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) {
        setLastError(tableName, deniedText());
        co_return 0;
    }
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = analyticsForSave(tableName);
        GenRequest a;
        a.controls = std::move(r.controls);
        a.context = r.context;
        a.parentId = r.parentId;
        a.fromSaveButton = r.fromSaveButton;
        a.objectId = r.objectId;
        co_return co_await screen->genFormSave(std::move(a));
    }
    if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = screenForSave(GenListForms::lookupCode);
        Result<std::int64_t> id = co_await lookupTableIdOf(tableName, r.context);
        if (!id.ok()) {
            screen->lastError = id.error();
            co_return 0;
        }
        GenRequest l;
        l.parentId = id.value();
        l.controls = std::move(r.controls);
        l.objectId = r.objectId;
        l.context = r.context;
        l.fromSaveButton = r.fromSaveButton;
        co_return co_await screen->genFormSave(std::move(l));
    }
    std::shared_ptr<GenListForm> screen = screenForSave(tableName);
    co_return co_await screen->genFormSave(std::move(r));
}

Task<std::int64_t> UiGen::genFormDelete(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) {
        setLastError(tableName, deniedText());
        co_return 0;
    }
    if (isAnalyticsName(tableName)) {
        std::shared_ptr<GenListForm> screen = analyticsForSave(tableName);
        GenRequest a;
        a.objectId = r.objectId;
        a.context = r.context;
        co_return co_await screen->genFormDelete(std::move(a));
    }
    if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = screenForSave(GenListForms::lookupCode);
        GenRequest l;
        l.objectId = r.objectId;
        l.context = r.context;
        co_return co_await screen->genFormDelete(std::move(l));
    }
    std::shared_ptr<GenListForm> screen = screenForSave(tableName);
    co_return co_await screen->genFormDelete(std::move(r));
}

Task<std::string> UiGen::genFormNavigateBack(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return std::string();
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormNavigateBack(std::move(r));
}

Task<GenControls> UiGen::genPreviewGetControls(std::string tableName, GenRequest r) {
    if (isRefused(tableName, r)) co_return GenControls{};
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    if (!screen->genGetProperty().listPreview) co_return GenControls{};
    GenControls controls = co_await screen->genPreviewGetControls(std::move(r));
    co_return co_await afterBuild(std::move(tableName), UiType::preview, std::move(controls));
}

Task<std::string> UiGen::genGetDropdownDisplay(std::string tableName, GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    if (isLookupTableName(tableName)) {
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        GenRequest l;
        l.objectId = r.objectId;
        co_return co_await screen->genGetDropdownDisplay(std::move(l));
    }
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genGetDropdownDisplay(std::move(r));
}

Task<std::string> UiGen::genGetSearchCode(std::string tableName, GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    if (isLookupTableName(tableName)) {
        // A lookup record's search code is its drop-down display, the code itself.
        std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::lookupCode);
        GenRequest l;
        l.objectId = r.objectId;
        co_return co_await screen->genGetDropdownDisplay(std::move(l));
    }
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genGetSearchCode(std::move(r));
}

GenProperty UiGen::genGetProperty(const std::string& tableName) {
    if (MenuRights::canOpen(tableName).empty()) {
        if (isAnalyticsPlanName(tableName)) return makeAnalytics(tableName)->genGetProperty();
        return GenListForm::get(tableName)->genGetProperty();
    }
    // Nothing to add, save or delete on a refused screen.
    GenProperty denied = deniedScreen()->genGetProperty();
    denied.listAdd = false;
    denied.listPreview = false;
    denied.formSave = false;
    denied.formDelete = false;
    return denied;
}

std::vector<std::string> UiGen::genListTables(const std::string& tableName) {
    if (!MenuRights::canOpen(tableName).empty()) return {};
    // A plan's list shows the stored codes: their changes are announced as the code table's.
    if (isAnalyticsPlanName(tableName)) return makeAnalytics(tableName)->listTables();
    return GenListForm::get(tableName)->listTables();
}

std::string UiGen::genLastError(const std::string& tableName) {
    std::shared_ptr<GenListForm> holder = lastErrorHolder(tableName);
    return holder ? holder->lastError : std::string();
}

void UiGen::setLastError(const std::string& tableName, const std::string& text) {
    std::shared_ptr<GenListForm> holder = lastErrorHolder(tableName);
    if (!holder) {
        holder = std::make_shared<GenListForm>(isLookupTableName(tableName) ? GenListForms::lookupCode : tableName);
        keptScreens()[holder->tableName] = holder;
    }
    holder->lastError = text;
}

}  // namespace neska
