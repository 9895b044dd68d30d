#include "screens/simple_form_generator/gen_list_form.h"

#include <utility>

#include "base/services/log_service.h"
#include "base/services/network_guard.h"

namespace neska {

namespace {

// Table name to screen, in the order of first registration. Lives on the window thread only, so it
// needs no lock; a worker that reaches it is refused.
using Registry = std::vector<std::pair<std::string, std::shared_ptr<GenListForm>>>;

Registry& registry() {
    static Registry r;
    return r;
}

bool onWindowThread(const char* operation) {
    if (NetworkGuard::isWindowThread()) return true;
    LogService::error(std::string("GenListForm.") + operation + " refused: the screen registry lives on the window thread");
    return false;
}

constexpr ArgbColor kErrorRed = 0xFFFF0000;

}  // namespace

GenListForm::GenListForm(std::string tableName) : tableName(std::move(tableName)) {}

// A copy: the task's promise moves from a named non-const value it is handed, which would empty
// tableName after the first call.
Task<std::string> GenListForm::genListGetTitle(GenRequest) { co_return std::string(tableName); }

Task<GenControls> GenListForm::genListFirstControls(GenRequest) { co_return GenControls{}; }

Task<GenCards> GenListForm::genListGetCards(GenRequest) {
    co_return getErrorCards(tableName + ".genListGetCards not implemented");
}

Task<GenCardPtr> GenListForm::genListGetCard(GenRequest) {
    co_return getErrorCard(tableName + ".genListGetCard not implemented");
}

Task<std::string> GenListForm::genListNavigateBack(GenRequest) { co_return std::string(); }

Task<std::string> GenListForm::genFormGetTitle(GenRequest) { co_return std::string(tableName); }

Task<GenControls> GenListForm::genFormGetControls(GenRequest) {
    co_return getErrorControls(tableName + ".genFormGetControls not implemented");
}

Task<std::int64_t> GenListForm::genFormSave(GenRequest) {
    lastError = tableName + ".genFormSave not implemented";
    co_return 0;
}

Task<std::int64_t> GenListForm::genFormDelete(GenRequest) {
    lastError = tableName + ".genFormDelete not implemented";
    co_return 0;
}

Task<std::string> GenListForm::genFormNavigateBack(GenRequest) { co_return std::string(); }

Task<GenControls> GenListForm::genPreviewGetControls(GenRequest) { co_return GenControls{}; }

Task<std::string> GenListForm::genGetDropdownDisplay(GenRequest) {
    co_return tableName + ".genGetDropdownDisplay not implemented";
}

Task<std::string> GenListForm::genGetSearchCode(GenRequest r) {
    // The screen may be dropped from the registry while this waits.
    std::shared_ptr<GenListForm> self = shared_from_this();
    GenRequest display;
    display.objectId = r.objectId;
    display.args = r.args;
    std::string text = co_await self->genGetDropdownDisplay(std::move(display));
    if (text == self->tableName + ".genGetDropdownDisplay not implemented")
        co_return self->tableName + ".genGetSearchCode not implemented";
    const size_t cut = text.find(" - ");
    co_return cut == std::string::npos ? text : text.substr(0, cut);
}

GenProperty GenListForm::genGetProperty() const {
    return GenProperty{listSearch, listPreview, listAdd,      listForm,        listMaxWidth,
                       formDelete, formSave,    formMaxWidth, backgroundColors, previewShowsCard};
}

std::vector<std::string> GenListForm::listTables() const {
    // The store announces its tables by record class; a screen named after its table needs no more.
    std::string table = recordClassName();
    if (table.empty()) table = tableName;
    return {std::move(table)};
}

GenControls GenListForm::getErrorControls(const std::string& message) {
    return {GenControl::text(message, {.textStyle = TextStyle{.color = kErrorRed}})};
}

GenCardPtr GenListForm::getErrorCard(const std::string& message) {
    return GenCard::make({GenCardColumn(getErrorControls(message), 100, WidthType::variablePercentage)}, 0);
}

GenCards GenListForm::getErrorCards(const std::string& message) { return {getErrorCard(message)}; }

void GenListForm::registerForm(std::shared_ptr<GenListForm> form, bool isFolderSpecific) {
    if (!form || !onWindowThread("register")) return;
    form->isFolderSpecific = isFolderSpecific;
    Registry& r = registry();
    for (auto& [name, held] : r) {
        if (name == form->tableName) {
            held = std::move(form);
            return;
        }
    }
    r.emplace_back(form->tableName, std::move(form));
}

void GenListForm::unregisterForm(const std::string& tableName) {
    if (!onWindowThread("unregister")) return;
    std::erase_if(registry(), [&tableName](const auto& entry) { return entry.first == tableName; });
}

std::shared_ptr<GenListForm> GenListForm::getRegistered(const std::string& tableName) {
    if (!onWindowThread("get")) return nullptr;
    for (const auto& [name, form] : registry())
        if (name == tableName) return form;
    return nullptr;
}

std::shared_ptr<GenListForm> GenListForm::get(const std::string& tableName) {
    std::shared_ptr<GenListForm> form = getRegistered(tableName);
    return form ? form : std::make_shared<GenListForm>(tableName);
}

std::vector<std::string> GenListForm::registeredNames() {
    std::vector<std::string> names;
    if (!onWindowThread("registeredNames")) return names;
    for (const auto& entry : registry()) names.push_back(entry.first);
    return names;
}

void GenListForm::clearRegisteredAll() {
    if (!onWindowThread("clearRegisteredAll")) return;
    registry() = Registry();
}

void GenListForm::clearRegisteredFolderSpecific() {
    if (!onWindowThread("clearRegisteredFolderSpecific")) return;
    std::erase_if(registry(), [](const auto& entry) { return entry.second->isFolderSpecific; });
}

Task<PageResult> GenListForm::openForm(PageRef context, std::string tableName, OpenFormArgs args) {
    if (args.title.empty()) {
        // Opened by a button rather than a menu entry: the screen's own title, when it has one.
        if (std::shared_ptr<GenListForm> form = getRegistered(tableName)) {
            GenRequest r;
            r.objectId = args.objectId;
            r.parentId = args.parentId;
            r.parentTableName = args.parentTableName;
            r.subForm = args.subForm;
            r.args = args.args;
            std::string own = co_await form->genFormGetTitle(std::move(r));
            if (own != tableName) args.title = std::move(own);
        }
    }
    GenFormArguments a;
    a.objectId = args.objectId;
    a.title = std::move(args.title);
    a.tableName = std::move(tableName);
    a.parentTableName = std::move(args.parentTableName);
    a.parentId = args.parentId;
    a.subForm = std::move(args.subForm);
    a.isSelect = false;
    a.hasTitleBar = true;
    a.getArgs = std::move(args.args);
    co_return co_await context.push(RouteSettings{"/gen_form", std::move(a)});
}

Task<PageResult> GenListForm::openList(PageRef context, std::string tableName, std::int64_t parentId,
                                       std::string parentTableName) {
    GenListArguments a;
    a.tableName = std::move(tableName);
    a.parentTableName = std::move(parentTableName);
    a.parentId = parentId;
    a.isSelect = false;
    a.hideMenu = false;
    co_return co_await context.push(RouteSettings{"/gen_list", std::move(a)});
}

}  // namespace neska
