/*
 * Carries the button actions of a form or list page to the controller and turns text answers into
 * page commands, pop-ups or navigation. onClickButton takes the page's action gate and then picks
 * the path: save, delete, edit, leave, or open a sub-form or child list. The paths are coroutines
 * that hold a PageRef and ask mounted() again after a wait, before they use the page. Answers may
 * hold blocks such as {CMD:REFRESH}: parseValidateText starts these commands and returns the
 * remaining text, while manageGoBack reads its own set for leaving a page.
 */
#include "screens/simple_form_generator/page_operations.h"

#include <QDebug>
#include <QString>

#include <utility>
#include <variant>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/plugin_validation.h"

namespace neska {

namespace {

// Both readers of command blocks skip this prefix by its size, here 5 characters, so the command
// text begins right after the colon.
constexpr std::string_view kBlockStart = "{CMD:";

// The first command block of text: its start and its closing "}", or none. A block without its
// "}" is logged and ends the scan.
struct Block {
    size_t start = std::string::npos;
    size_t end = std::string::npos;
};

// The positions are offsets into text: "a{CMD:REFRESH}b" gives start 1 and end 13, the index of
// the closing brace. Without that brace there is no block, so the callers' loops stop and the
// unfinished piece stays in their remaining text.
std::optional<Block> nextBlock(const std::string& text) {
    const size_t start = text.find(kBlockStart);
    if (start == std::string::npos) return std::nullopt;
    const size_t end = text.find('}', start + kBlockStart.size());
    if (end == std::string::npos) {
        qDebug().noquote() << QString::fromStdString("ERROR: missing '}' in '" + text + "'");
        return std::nullopt;
    }
    return Block{start, end};
}

// The handler is called inside the coroutine, so that even a handler that throws before it
// returns its task is reported through spawn.
Task<void> runCommand(GenCommandHandler handler, std::optional<std::int64_t> objectId,
                      std::optional<std::string> command, GenControlPtr control) {
    // The handler is a by-value parameter and so lives in this coroutine's frame: its captures
    // stay alive until the awaited task has ended, although processCommand returned before that.
    co_await handler(std::move(objectId), std::move(command), std::move(control));
}

// Tells the page its record (no command, no control).
Task<void> tellRecord(GenCommandHandler handler, std::int64_t objectId) {
    // Calling an empty std::function would throw, and a page may come without a handler.
    if (!handler) co_return;
    co_await handler(objectId, std::nullopt, nullptr);
}

// The page operations' own OK pop-up, its button in the session's language.
PopupRequest plainOkPopup(std::string message) {
    return PopupRequest{"", std::move(message), {TS::l("3748^OK")}, true};
}

// Reads a callback's answer and shows what is left of it with OK.
Task<void> showAnswer(PageRef context, std::shared_ptr<TranslationService> service, std::string answer,
                      GenCommandHandler handler, GenControlPtr control, std::optional<std::int64_t> objectId) {
    if (!context.mounted()) co_return;
    // Commands are started before any message is shown, and only the text left over reaches the
    // pop-up. "{CMD:REFRESH}Done" starts the refresh and shows "Done"; "{CMD:REFRESH}" alone opens
    // no pop-up.
    std::string rest = PageOperations::parseValidateText(answer, handler, control, objectId);
    // The page is asked for again although nothing was awaited in between, since a command just
    // started may have closed it.
    if (rest.empty() || !context.mounted()) co_return;
    co_await PageOperations::showError(context, std::move(service), std::move(rest));
}

// OK leaves the page through leave with ""; CANCEL (or a dismissed pop-up) keeps it.
Task<void> confirmLeave(PageRef context, std::string message, GenLeave leave) {
    // The pop-up answers with the text of the button pressed, so the translated text is kept and
    // the comparison below uses the very string that was put on the button.
    const std::string ok = TS::l("3748^OK");
    const std::string pressed =
        co_await context.popup(PopupRequest{"", std::move(message), {ok, TS::l("3749^CANCEL")}, true});
    if (!context.mounted()) co_return;
    if (pressed == ok && leave) leave("");
}

// Fills what the title and save requests have in common; controls, fromSaveButton and subForm keep
// their defaults until the caller sets them.
GenRequest formRequest(const PageRef& context, const GenFormArguments& arguments, std::int64_t objectId) {
    GenRequest r;
    r.context = context;
    r.objectId = objectId;
    r.parentId = arguments.parentId;
    r.parentTableName = arguments.parentTableName;
    r.args = arguments.getArgs;
    return r;
}

RouteSettings listRoute(std::string tableName, std::string parentTableName, std::int64_t parentId,
                        std::optional<GenArgs> childArgs) {
    GenListArguments list;
    list.tableName = std::move(tableName);
    list.parentTableName = std::move(parentTableName);
    list.parentId = parentId;
    list.getArgs = std::move(childArgs);
    return RouteSettings{"/gen_list", std::move(list)};
}

// A sub-form button: saves a new or changed record first, then opens the sub-form on its id.
Task<void> openSubForm(PageRef context, std::shared_ptr<TranslationService> service,
                       std::shared_ptr<GenController> controller, GenControls controls, GenControlPtr button,
                       GenFormArguments arguments, GenCommandHandler handler) {
    const std::int64_t id = arguments.objectId;
    std::int64_t newId = id;
    // A new record is saved even when no control changed, because the sub-form needs an id to open
    // on. With id 7 and no changes the save is skipped and newId stays 7.
    if (id == 0 || PageOperations::hasChanges(controls)) {
        GenRequest r = formRequest(context, arguments, id);
        r.controls = controls;
        // The save request goes out without the form's args, while the title request further down
        // keeps them.
        r.args.reset();
        const std::int64_t answer = co_await controller->genFormSave(arguments.tableName, std::move(r));
        // -1 saved without naming the record: an existing record keeps its id; a new one has none
        // to open the sub-form on.
        if (answer < 0) {
            if (id == 0) co_return;
        } else {
            newId = answer;
        }
    }
    if (!context.mounted()) co_return;
    // Zero is left only when a save was tried and refused, since a record with id 0 always passes
    // through the block above. The controller's last error therefore belongs to that save.
    if (newId == 0) {
        co_await PageOperations::showError(context, service, controller->genLastError(arguments.tableName));
        co_return;
    }
    // The page hears the id before the sub-form is pushed; for a form opened on id 0 this is the
    // first time it learns which record it now shows.
    co_await tellRecord(handler, newId);
    if (!context.mounted()) co_return;
    // A button's own getArgs takes the place of the form's args altogether, even when it answers
    // none; they are merged nowhere.
    std::optional<GenArgs> subArgs = button->getArgs ? button->getArgs(controls) : arguments.getArgs;
    // The title is asked for the record as the form had it before the save.
    const std::string title =
        co_await controller->genFormGetTitle(arguments.tableName, formRequest(context, arguments, id));
    if (!context.mounted()) co_return;
    GenFormArguments sub;
    sub.objectId = newId;
    sub.title = title;
    sub.tableName = arguments.tableName;
    sub.parentTableName = arguments.parentTableName;
    sub.parentId = arguments.parentId;
    sub.subForm = button->subForm;
    // The button travels with the arguments so that a save made inside the sub-form can find it
    // again and await its refresh hook.
    sub.subFormControl = button;
    sub.isSelect = arguments.isSelect;
    sub.getArgs = std::move(subArgs);
    sub.hasTitleBar = true;
    co_await context.push(RouteSettings{"/gen_form", std::move(sub)});
}

// A child-table button (and the other types without handling of their own): opens the child
// list of the record, saving a new record first.
Task<void> openChildTable(PageRef context, std::shared_ptr<TranslationService> service,
                          std::shared_ptr<GenController> controller, GenControls controls, GenControlPtr button,
                          GenFormArguments arguments, GenCommandHandler handler, GenFormKey formKey) {
    std::optional<GenArgs> childArgs;
    // Computed before the validate hook and before any save, so the arguments come from the
    // controls as they stand at the click.
    if (button->getArgs) childArgs = button->getArgs(controls);
    // Save and sub-form buttons also arrive here after their own step if the page is still open;
    // an empty childTableName ends the flow for them.
    if (button->childTableName.empty()) co_return;
    if (button->buttonType == GenButtonType::childTable && button->validate) {
        if (!context.mounted()) co_return;
        std::string answer = co_await button->validate(controls, context);
        // The hook's answer informs but does not refuse: once its commands are started and its
        // message is closed, the list opens as long as the page is mounted. No id is passed on, so
        // a REFRESH in the answer reaches the handler without one.
        co_await showAnswer(context, service, std::move(answer), handler, button, std::nullopt);
    }
    if (!context.mounted()) co_return;
    const std::int64_t id = arguments.objectId;
    if (id != 0) {
        // A button may name a parent other than this record. On record 7, a button parentId of 3
        // opens the list under arguments.parentTableName with parent 3, while 0 or 7 opens it
        // under arguments.tableName with parent 7.
        const bool ownParent = button->parentId != 0 && button->parentId != id;
        co_await context.push(listRoute(button->childTableName,
                                        ownParent ? arguments.parentTableName : arguments.tableName,
                                        button->parentId != 0 ? button->parentId : id, std::move(childArgs)));
        co_return;
    }
    // A new record takes the full save, with the form's rules and the plug-in hooks. The last
    // argument, goBackToList, is false so that this page stays open beneath the child list.
    const std::int64_t newId =
        co_await PageOperations::save(context, service, controller, arguments, controls, formKey, false, false);
    // 0: not saved; -1: saved without naming the record, so there is no parent to open the list of.
    if (newId <= 0 || !context.mounted()) co_return;
    co_await tellRecord(handler, newId);
    if (!context.mounted()) co_return;
    co_await context.push(listRoute(button->childTableName, arguments.tableName, newId, std::move(childArgs)));
}

}  // namespace

std::string PageOperations::parseValidateText(const std::string& text, const GenCommandHandler& handler,
                                              const GenControlPtr& control, std::optional<std::int64_t> objectId) {
    std::string rest = text;
    // Each round erases the block it has handled, so the search can start from the front again and
    // the loop ends. "a{CMD:REFRESH}b{CMD:CLOSE_FORM}" starts the two commands in that order and
    // returns "ab".
    while (std::optional<Block> block = nextBlock(rest)) {
        const size_t from = block->start + kBlockStart.size();
        // A command that processCommand does not know has no effect, yet its block is erased all
        // the same and does not show up in a message.
        processCommand(rest.substr(from, block->end - from), handler, control, objectId);
        rest.erase(block->start, block->end - block->start + 1);
    }
    return rest;
}

// Only starts the command: the result is an empty string in every case, and the caller goes on
// without waiting for the handler's task to end.
std::string PageOperations::processCommand(const std::string& command, const GenCommandHandler& handler,
                                           const GenControlPtr& control, std::optional<std::int64_t> objectId) {
    // Checked in this order: a command naming a field to focus carries neither id nor control.
    const bool bare = command == "UPDATE_CONTROLS" || command.find("FOCUS=") != std::string::npos ||
                      command == "CLOSE_FORM";
    const bool refresh = command == "REFRESH";
    const bool fromControl = command == "GO_BACK_REFRESH" || command == "REFRESH_LIST" ||
                             command == "REFRESH_ALL" || command == "REFRESH_PAGE" || command == "REFRESH_PREVIEW" ||
                             command == "UPDATE_SINGLE_GEN_CARD";
    // Commands outside the three groups stop here. A new command has to join one of them, and the
    // group decides whether it carries the record id, the control or neither. Names must match
    // exactly, except that FOCUS= may stand anywhere in the text.
    if (!bare && !refresh && !fromControl) return {};
    // Only REFRESH names a record; the others reach the page with no id, so that no page takes
    // a placeholder for its record.
    const std::optional<std::int64_t> id = refresh ? objectId : std::nullopt;
    // With record 7, REFRESH arrives with id 7 and the control, REFRESH_LIST with the control but
    // no id, and CLOSE_FORM with neither.
    const GenControlPtr issuer = bare ? nullptr : control;
    if (!handler) return {};
    // The error callback holds its own copy of the command text, because it may run after this
    // call has returned and the caller's string is gone.
    spawn(runCommand(handler, id, command, issuer), [command](const std::string& error) {
        LogService::error("The page's command " + command + " failed: " + error);
    });
    return {};
}

// The result says whether the button was dealt with here, not whether the input is valid: it is
// true for every function button, also when its hook answered with a message or when it has no
// hook.
Task<bool> PageOperations::validate(PageRef context, GenControlPtr button, GenControls controls, std::int64_t objectId,
                                    std::string tableName, std::shared_ptr<TranslationService> service,
                                    GenCommandHandler handler) {
    (void)tableName;
    if (!button || button->buttonType != GenButtonType::function) co_return false;
    if (button->validate) {
        std::string answer = co_await button->validate(controls, context);
        // The id goes along here, so a REFRESH in the answer of a function button names the record
        // that onClickButton passed as validateId.
        co_await showAnswer(context, service, std::move(answer), handler, button, objectId);
    }
    co_return true;
}

Task<void> PageOperations::onClickButton(PageRef context, std::shared_ptr<TranslationService> service,
                                         std::shared_ptr<GenController> controller, GenControls controls,
                                         GenControlPtr button, GenFormArguments arguments, GenCommandHandler handler,
                                         GenFormKey formKey, bool previewShown, std::int64_t validateId) {
    // One action in flight: a second click while this one runs (a save that would make a second
    // record, a delete run twice) is ignored. Held by the frame, so it is freed however the flow ends.
    std::optional<ActionGate::Busy> busy = context.tryBeginAction();
    if (!busy || !button) co_return;
    const std::int64_t id = arguments.objectId;

    // The order is fixed: a sub-form first, then a function button's hook, which ends the flow,
    // then a save, and the switch last. Sub-form and save buttons have no case of their own in the
    // switch and fall to its default.
    if (button->buttonType == GenButtonType::subForm)
        co_await openSubForm(context, service, controller, controls, button, arguments, handler);
    if (!context.mounted()) co_return;
    if (co_await validate(context, button, controls, validateId, arguments.tableName, service, handler)) co_return;
    if (button->buttonType == GenButtonType::save) {
        co_await save(context, service, controller, arguments, controls, formKey, true);
        // A save that closed the page ends the flow here, before the switch could use it.
        if (!context.mounted()) co_return;
    }

    switch (button->buttonType) {
        // With a preview shown, the button belongs to a list page that must stay open, so goBack
        // is the opposite of previewShown.
        case GenButtonType::delete_:
            // A delete button may carry its own arguments (a preview's Undelete).
            co_await delete_(context, arguments.tableName, id, service, controller, handler,
                             button->getArgs ? button->getArgs(controls) : arguments.getArgs, !previewShown);
            break;
        case GenButtonType::cancel: {
            // The PageRef is captured by value because a leave confirmation may call this after
            // the click's own flow has ended; close() then still does nothing if the page is gone.
            GenLeave leave = [context](std::string) { context.close(PageResult{}); };
            const GenLeaveResult result =
                co_await genFormNavigateBack(controller, context, controls, arguments, service, std::move(leave));
            // canGoBack is true only when the controller answered with no text. Otherwise a
            // message or question has been raised already, and closing the page is left to the
            // leave callback.
            if (!context.mounted() || !result.canGoBack) break;
            if (result.cmd.empty())
                context.close(PageResult{});
            else
                context.close(PageResult{result.cmd});
            break;
        }
        case GenButtonType::select: co_await select(context, id, arguments.isSelect); break;
        case GenButtonType::edit: co_await edit(context, controller, arguments, handler); break;
        default:
            co_await openChildTable(context, service, controller, controls, button, arguments, handler, formKey);
            break;
    }
}

// Answers the record's id, 0 when the save was refused at any step, or -1 when it was saved
// without an id. The form's rules come first, then the plug-in hooks, then the controller, and a
// refusal at one step keeps the later ones from running.
Task<std::int64_t> PageOperations::save(PageRef context, std::shared_ptr<TranslationService> service,
                                        std::shared_ptr<GenController> controller, GenFormArguments arguments,
                                        GenControls controls, GenFormKey formKey, bool fromSaveButton,
                                        bool goBackToList) {
    // A page without a living form skips the field rules and goes straight on to the plug-in
    // hooks.
    if (std::shared_ptr<GenFormFields> form = formKey.lock()) {
        if (!form->validateAndSave()) co_return std::int64_t{0};
    }
    // The plug-in validate hooks of the shown fields answer before anything is saved: the first
    // message refuses the save and its field takes the focus once the message is closed. They may
    // run on a worker.
    for (const GenControlPtr& c : controls) {
        // Hidden controls are passed over, so a hook cannot refuse the save over a field that the
        // user does not see.
        if (!c || c->fieldName.empty() || !c->isVisible) continue;
        // For each field the hook registered with before set to true is asked first, then the
        // other; a message from the first returns before the second is called.
        for (const bool before : {true, false}) {
            if (!PluginRegister::isRegisteredValidate(arguments.tableName, c->fieldName, before)) continue;
            const std::string answer =
                co_await PluginValidation::call(arguments.tableName, c->fieldName, controls, arguments.objectId, before);
            if (!context.mounted()) co_return std::int64_t{0};
            // The handler is empty, so command blocks are removed but not run. "{CMD:REFRESH}"
            // leaves no message and lets the save go on, while "{CMD:REFRESH}Too long" stops it
            // and shows "Too long".
            std::string message = parseValidateText(answer, {}, c, arguments.objectId);
            if (message.empty()) continue;
            co_await showError(context, service, std::move(message));
            if (context.mounted()) context.focusField(c->fieldName);
            co_return std::int64_t{0};
        }
    }
    GenRequest r = formRequest(context, arguments, arguments.objectId);
    r.controls = controls;
    r.fromSaveButton = fromSaveButton;
    r.subForm = arguments.subForm.value_or("");
    const std::int64_t id = co_await controller->genFormSave(arguments.tableName, std::move(r));
    // When the page went during the save, the caller still gets the id, but no error, refresh or
    // close follows.
    if (!context.mounted()) co_return id;
    if (id == 0) {
        co_await showError(context, service, controller->genLastError(arguments.tableName));
        co_return id;
    }
    // Only a real id is written; after -1 the place keeps what it held before.
    if (id > 0 && arguments.savedId) *arguments.savedId = id;
    // In a sub-form this is the button that opened it, put into the arguments by openSubForm. Its
    // refresh is awaited before the page closes, and it also runs after a save that answered -1.
    if (arguments.subFormControl && arguments.subFormControl->refresh) {
        co_await arguments.subFormControl->refresh(id);
        if (!context.mounted()) co_return id;
    }
    // -1: saved, and the form stays open.
    if (id != -1 && goBackToList) context.close(PageResult{std::string("REFRESH")});
    co_return id;
}

Task<void> PageOperations::delete_(PageRef context, std::string tableName, std::int64_t objectId,
                                   std::shared_ptr<TranslationService> service,
                                   std::shared_ptr<GenController> controller, GenCommandHandler handler,
                                   std::optional<GenArgs> args, bool goBack) {
    GenRequest r;
    r.args = std::move(args);
    r.context = context;
    r.objectId = objectId;
    const std::int64_t answer = co_await controller->genFormDelete(tableName, std::move(r));
    if (!context.mounted()) co_return;
    // Only 0 counts as a refusal; with any other answer the record is taken as deleted.
    if (answer == 0) {
        co_await showError(context, service, controller->genLastError(tableName));
    } else if (goBack) {
        context.close(PageResult{std::string("REFRESH")});
    } else if (handler) {
        // A list page's preview: the list reloads; the deleted record is not an id to keep.
        co_await handler(std::nullopt, std::string("go_back"), nullptr);
    }
}

Task<void> PageOperations::edit(PageRef context, std::shared_ptr<GenController> controller,
                                GenFormArguments arguments, GenCommandHandler handler) {
    const std::int64_t id = arguments.objectId;
    const std::string title =
        co_await controller->genFormGetTitle(arguments.tableName, formRequest(context, arguments, id));
    if (!context.mounted()) co_return;
    GenFormArguments form;
    form.objectId = id;
    form.title = title;
    form.tableName = arguments.tableName;
    form.parentTableName = arguments.parentTableName;
    form.parentId = arguments.parentId;
    form.isSelect = arguments.isSelect;
    form.getArgs = arguments.getArgs;
    form.hasTitleBar = true;
    // This wait lasts until the pushed form closes, and onClickButton waits for edit in turn, so
    // the page's action gate stays taken for all that time.
    const PageResult result = co_await context.push(RouteSettings{"/gen_form", std::move(form)});
    if (!context.mounted()) co_return;
    const std::string* text = std::get_if<std::string>(&result);
    // A form closed by its save answers with this text. Any other result, such as that of a
    // cancelled form, leaves the page as it was.
    if (text && *text == "REFRESH") co_await tellRecord(handler, id);
}

// Closes the page with the id only when it was opened to choose a record; otherwise the click has
// no effect.
Task<void> PageOperations::select(PageRef context, std::int64_t objectId, bool isSelect) {
    if (isSelect) context.close(PageResult{objectId});
    co_return;
}

Task<GenLeaveResult> PageOperations::genFormNavigateBack(std::shared_ptr<GenController> controller, PageRef context,
                                                         GenControls controls, GenFormArguments arguments,
                                                         std::shared_ptr<TranslationService> service, GenLeave leave) {
    GenRequest r;
    r.controls = std::move(controls);
    r.objectId = arguments.objectId;
    const std::string text = co_await controller->genFormNavigateBack(arguments.tableName, std::move(r));
    if (text.empty()) co_return GenLeaveResult{true, ""};
    // With the page gone there is nothing left to show or close, so the text is dropped and the
    // caller is told not to go on.
    if (!context.mounted()) co_return GenLeaveResult{false, ""};
    std::string cmd = text.find("REFRESH") != std::string::npos ? "REFRESH" : "";
    // The answer of manageGoBack is not needed: any text at all, even a plain message, means the
    // caller must not close the page itself.
    co_await manageGoBack(context, std::move(service), text, std::move(leave));
    co_return GenLeaveResult{false, std::move(cmd)};
}

// The list's counterpart of genFormNavigateBack: it sends no record id and answers true only when
// the controller returned no text. In the other cases leaving is up to the leave callback.
Task<bool> PageOperations::navigateBackForList(PageRef context, std::shared_ptr<TranslationService> service,
                                               std::shared_ptr<GenController> controller, std::string tableName,
                                               GenControls controls, GenLeave leave) {
    GenRequest r;
    r.controls = std::move(controls);
    const std::string text = co_await controller->genListNavigateBack(tableName, std::move(r));
    if (text.empty()) co_return true;
    if (!context.mounted()) co_return false;
    co_await manageGoBack(context, std::move(service), text, std::move(leave));
    co_return false;
}

Task<std::string> PageOperations::manageGoBack(PageRef context, std::shared_ptr<TranslationService> service,
                                               std::string text, GenLeave leave) {
    // Both flags are gathered over the whole text before either takes effect, so DENY wins over
    // CONFIRM in whatever order they stand: "{CMD:CONFIRM}{CMD:DENY}" answers DENY and asks
    // nothing.
    bool deny = false;
    bool confirm = false;
    std::string rest = text;
    while (std::optional<Block> block = nextBlock(rest)) {
        const size_t from = block->start + kBlockStart.size();
        const std::string command = rest.substr(from, block->end - from);
        if (command == "DENY")
            deny = true;
        else if (command == "CONFIRM")
            confirm = true;
        else if (command == "REFRESH" && leave)
            leave("REFRESH");
        rest.erase(block->start, block->end - block->start + 1);
    }
    if (deny) co_return std::string("DENY");
    // "{CMD:CONFIRM}Leave?" opens a pop-up with "Leave?", OK and CANCEL. confirmLeave takes its
    // parameters by value, so the text and the callback outlive this coroutine while the user
    // decides.
    if (confirm) {
        // Answered before the user chose: the choice acts later, through leave.
        spawn(confirmLeave(context, rest, leave), [](const std::string& error) {
            LogService::error("The leave confirmation failed: " + error);
        });
        co_return std::string("CONFIRM");
    }
    // Nothing is left when the text held only commands, and an empty pop-up is avoided.
    if (rest.empty()) co_return std::string();
    co_await showError(context, std::move(service), rest);
    co_return rest;
}

Task<void> PageOperations::showError(PageRef context, std::shared_ptr<TranslationService> service,
                                     std::string message) {
    (void)service;
    if (!context.mounted()) co_return;
    co_await context.popup(plainOkPopup(std::move(message)));
}

bool PageOperations::hasChanges(const GenControls& controls) {
    for (const GenControlPtr& c : controls) {
        // A button's value is not input of the record and does not count. Hidden controls do count
        // here, unlike in the hook walk of save.
        if (c && c->controlType != GenControlType::button && !(c->value == c->initialValue)) return true;
    }
    return false;
}

}  // namespace neska
