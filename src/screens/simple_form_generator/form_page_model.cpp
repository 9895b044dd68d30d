#include "screens/simple_form_generator/form_page_model.h"

#include <utility>

#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/page_operations.h"

namespace neska {

namespace {

constexpr ArgbColor kFormPageBackground = 0xFFF8FAFD;

// The arguments of the page when it shows another record or sub-form of its screen: the search
// controls are dropped (the screen asks for them again) and the page has its title bar.
GenFormArguments formPageCopy(const GenFormArguments& from) {
    GenFormArguments a;
    a.objectId = from.objectId;
    a.title = from.title;
    a.tableName = from.tableName;
    a.parentTableName = from.parentTableName;
    a.parentId = from.parentId;
    a.subForm = from.subForm;
    a.subFormControl = from.subFormControl;
    a.isSelect = from.isSelect;
    a.getArgs = from.getArgs;
    a.savedId = from.savedId;
    a.hasTitleBar = true;
    return a;
}

std::optional<GenArgs> formPageArgsOf(const GenControlPtr& control, const GenControls& controls) {
    if (!control || !control->getArgs) return std::nullopt;
    return control->getArgs(controls);
}

// An id that names a record of the form's screen; -1 is what list commands carry, not a record.
bool formPageIsRecordId(std::optional<std::int64_t> value) { return value && *value != -1; }

Task<void> formPageCommand(std::weak_ptr<FormPageModel> weak, PageRef page, std::optional<std::int64_t> value,
                           std::optional<std::string> command, GenControlPtr control) {
    std::shared_ptr<FormPageModel> self = weak.lock();
    if (!self) co_return;
    co_await FormPageModel::updateObjectId(std::move(self), std::move(page), value, std::move(command),
                                           std::move(control));
}

}  // namespace

FormPageModel::FormPageModel(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller)
    : translation_(std::move(translation)), controller_(std::move(controller)) {}

void FormPageModel::setArguments(const GenFormArguments& arguments) {
    if (!arguments_) {
        arguments_ = arguments;
        return;
    }
    arguments_ = formPageCopy(arguments);
}

const GenFormArguments& FormPageModel::arguments() const {
    static const GenFormArguments none;
    return arguments_ ? *arguments_ : none;
}

bool FormPageModel::hasTitleBar() const {
    const GenFormArguments& a = arguments();
    if (a.tableName == "Initialize" || a.tableName == "Login") return false;
    return a.hasTitleBar;
}

GenProperty FormPageModel::property() const {
    if (!controller_) return GenProperty{};
    return controller_->genGetProperty(arguments().tableName);
}

std::vector<ArgbColor> FormPageModel::backgroundColors() const {
    std::optional<std::vector<ArgbColor>> colors = property().backgroundColors;
    if (colors && !colors->empty()) return *colors;
    return {kFormPageBackground, kFormPageBackground};
}

bool FormPageModel::offersClear() const {
    const GenControlPtr& from = arguments().subFormControl;
    return from && from->controlType == GenControlType::dropdown && !from->childTableName.empty();
}

FormPageBar FormPageModel::titleBar(bool canGoBack, bool developerMode) const {
    const GenFormArguments& a = arguments();
    const GenProperty p = property();
    FormPageBar bar;
    bar.title = a.title;
    bar.isDeveloperMode = developerMode;
    bar.showBack = canGoBack;
    bar.showMenu = !canGoBack;
    bar.hideSyncIcon = a.tableName == "Synchronization";
    bar.hideWarningIcon = a.tableName == "AdminLog";
    bar.hasSave = p.formSave;
    // A new record (0) and no record (-1) have nothing to delete.
    bar.hasDelete = p.formDelete && a.objectId != 0 && a.objectId != -1;
    bar.hasClear = offersClear();
    return bar;
}

Task<void> FormPageModel::fetchControls(std::shared_ptr<FormPageModel> self, PageRef page, bool reloadControls,
                                        std::optional<GenArgs> withArgs) {
    if (!self || !self->controller_) co_return;
    if (!reloadControls && !self->controls_.empty()) co_return;
    // Only the latest fetch may replace the controls: an earlier one still waiting is dropped.
    const std::uint64_t generation = ++self->generation_;
    const GenFormArguments a = self->arguments();
    std::optional<GenArgs> args = withArgs ? std::move(withArgs) : a.getArgs;
    GenControls searchControls;
    if (a.searchControls) {
        searchControls = *a.searchControls;
    } else {
        GenRequest r;
        r.args = args;
        r.parentId = a.parentId;
        r.parentTableName = a.parentTableName;
        r.context = page;
        searchControls = co_await self->controller_->genListFirstControls(a.tableName, std::move(r));
        if (!page.mounted() || generation != self->generation_) co_return;
    }
    GenRequest r;
    r.objectId = a.objectId;
    r.parentTableName = a.parentTableName;
    r.parentId = a.parentId;
    r.subForm = a.subForm.value_or("");
    r.searchControls = std::move(searchControls);
    r.args = std::move(args);
    r.context = page;
    GenControls controls = co_await self->controller_->genFormGetControls(a.tableName, std::move(r));
    if (!page.mounted() || generation != self->generation_) co_return;
    self->controls_ = std::move(controls);
    page.rebuild();
}

Task<FormCommandAnswer> FormPageModel::updateObjectId(std::shared_ptr<FormPageModel> self, PageRef page,
                                                      std::optional<std::int64_t> value,
                                                      std::optional<std::string> command, GenControlPtr control) {
    if (!self) co_return FormCommandAnswer{};
    const std::string cmd = command.value_or("");
    if (cmd == "GO_BACK_REFRESH") {
        page.close(PageResult{std::string("REFRESH")});
        co_return FormCommandAnswer{};
    }
    if (cmd == "GET_ARGS") {
        std::optional<GenArgs> args = formPageArgsOf(control, self->controls_);
        if (args) co_return FormCommandAnswer{std::move(*args)};
        co_return FormCommandAnswer{};
    }
    if (cmd == "dropdown") co_return FormCommandAnswer{};
    if (cmd == "SAVE") {
        // The form stays; the caller gets the id, and tells the page later (row of a new id).
        const std::int64_t id =
            co_await PageOperations::save(page, self->translation_, self->controller_, self->arguments(),
                                          self->controls_, self->formKey(), true, false);
        co_return FormCommandAnswer{id};
    }
    if (cmd == "UPDATE_CONTROLS") {
        page.rebuild();
        co_return FormCommandAnswer{};
    }
    if (const std::size_t at = cmd.find("FOCUS="); at != std::string::npos) {
        const std::size_t from = cmd.find('=') + 1;
        const std::size_t to = cmd.find('=', from);
        self->focusFieldName_ = cmd.substr(from, to == std::string::npos ? std::string::npos : to - from);
        page.rebuild();
        co_return FormCommandAnswer{};
    }
    if (cmd == "CLOSE_FORM") {
        co_await leaveSteps(self, page);
        co_return FormCommandAnswer{};
    }
    if (cmd == "REFRESH") {
        if (control && !control->childTableName.empty() && control->getArgs) {
            co_await fetchControls(self, page, true, control->getArgs(self->controls_));
            if (page.mounted()) page.rebuild();
        }
        co_return FormCommandAnswer{};
    }
    if (cmd == "REFRESH_GEN_CARDS") {
        co_await fetchControls(self, page, true);
        co_return FormCommandAnswer{};
    }
    GenFormArguments next = formPageCopy(self->arguments());
    if (formPageIsRecordId(value)) {
        next.objectId = *value;
        // A new id without a command is the record just saved: same sub-form, nothing reloaded.
        if (command) {
            next.subForm = command;
            next.subFormControl = control;
        }
    }
    // Without an id (the list commands, -1) the form keeps its own record and sub-form: a list
    // command only asks it to reload.
    std::optional<GenArgs> args = formPageArgsOf(control, self->controls_);
    self->arguments_ = std::move(next);
    if (command) {
        co_await fetchControls(self, page, true, std::move(args));
        co_return FormCommandAnswer{};
    }
    page.rebuild();
    co_return FormCommandAnswer{};
}

GenCommandHandler FormPageModel::commandHandler(PageRef page) const {
    std::weak_ptr<FormPageModel> weak = std::const_pointer_cast<FormPageModel>(shared_from_this());
    return [weak, page](std::optional<std::int64_t> value, std::optional<std::string> command,
                        GenControlPtr control) -> Task<void> {
        return formPageCommand(weak, page, value, std::move(command), std::move(control));
    };
}

Task<void> FormPageModel::leave(std::shared_ptr<FormPageModel> self, PageRef page) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self) co_return;
    co_await leaveSteps(std::move(self), std::move(page));
}

Task<void> FormPageModel::save(std::shared_ptr<FormPageModel> self, PageRef page) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self) co_return;
    co_await saveSteps(std::move(self), std::move(page));
}

Task<void> FormPageModel::deleteRecord(std::shared_ptr<FormPageModel> self, PageRef page) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self) co_return;
    co_await deleteSteps(std::move(self), std::move(page));
}

Task<void> FormPageModel::leaveSteps(std::shared_ptr<FormPageModel> self, PageRef page) {
    if (!self || !self->controller_) co_return;
    GenLeave leave = [page](std::string text) { page.close(PageResult{std::move(text)}); };
    const GenLeaveResult result = co_await PageOperations::genFormNavigateBack(
        self->controller_, page, self->controls_, self->arguments(), self->translation_, std::move(leave));
    if (!page.mounted() || !result.canGoBack) co_return;
    if (result.cmd.empty())
        page.close(PageResult{});
    else
        page.close(PageResult{result.cmd});
}

Task<void> FormPageModel::saveSteps(std::shared_ptr<FormPageModel> self, PageRef page) {
    if (!self || !self->controller_) co_return;
    co_await PageOperations::save(page, self->translation_, self->controller_, self->arguments(), self->controls_,
                                  self->formKey(), true, true);
}

Task<void> FormPageModel::deleteSteps(std::shared_ptr<FormPageModel> self, PageRef page) {
    if (!self || !self->controller_) co_return;
    const GenFormArguments a = self->arguments();
    // Never asks a screen to delete "no record".
    if (a.objectId == 0 || a.objectId == -1) co_return;
    co_await PageOperations::delete_(page, a.tableName, a.objectId, self->translation_, self->controller_,
                                     self->commandHandler(page), a.getArgs, true);
}

void FormPageModel::clear(PageRef page) { page.close(PageResult{std::int64_t{0}}); }

Task<void> FormPageModel::pluginCode(PageRef page) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !page.mounted()) co_return;
    GenListArguments list;
    list.tableName = "NeskaPlugin";
    co_await page.push(RouteSettings{"/gen_list", list});
}

GenControlPtr FormPageModel::shortcutControl(const ShortcutPress& press) const {
    const std::string key = StringTools::toUpper(press.keyLabel);
    for (const GenControlPtr& control : controls_) {
        if (!control || !control->shortcut) continue;
        const ShortCut& s = *control->shortcut;
        if (StringTools::toUpper(s.keyLabel) != key) continue;
        if (s.alt == press.alt && s.control == press.control && s.shift == press.shift && s.meta == press.meta)
            return control;
    }
    return nullptr;
}

Task<void> FormPageModel::triggerControlAction(PageRef page, GenControlPtr control, GenControls controls,
                                               std::optional<std::int64_t> objectId) {
    if (!control) co_return;
    if (control->validate) {
        co_await control->validate(controls, page);
    } else if (control->select && objectId && *objectId != -1) {
        co_await control->select(page, *objectId);
    } else if (control->onChanged) {
        co_await control->onChanged(controls, page);
    }
}

}  // namespace neska
