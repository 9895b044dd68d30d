#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// A page's leave callback: closes the page with the text it is given.
using GenLeave = std::function<void(std::string text)>;

// How a form may be left: at once (canGoBack), and with which text for its opener ("REFRESH" or "").
struct GenLeaveResult {
    bool canGoBack = true;
    std::string cmd;
    bool operator==(const GenLeaveResult&) const = default;
};

// What the generic pages do with a button click, a save, a delete, an edit, a selection and a
// leave, and how they read the command texts that callbacks and screens answer. Every operation
// after a wait stops without effect once its page is gone; a save still answers its id.
// Exceptions from screens and callbacks pass through (the page's spawn reports them).
class PageOperations {
public:
    // Starts each "{CMD:...}" block of text through processCommand, in order and without waiting
    // for one another, and answers what is left (the message). A block without its "}" is logged
    // and kept, with the rest of the text, as message.
    static std::string parseValidateText(const std::string& text, const GenCommandHandler& handler,
                                         const GenControlPtr& control,
                                         std::optional<std::int64_t> objectId = std::nullopt);
    // Starts the handler for a known command: only "REFRESH" carries objectId; the others carry no
    // id, and UPDATE_CONTROLS, FOCUS= and CLOSE_FORM no control either. Unknown commands are
    // dropped. What the handler throws is logged; the page stays. Always the empty text.
    static std::string processCommand(const std::string& command, const GenCommandHandler& handler,
                                      const GenControlPtr& control, std::optional<std::int64_t> objectId);

    // Runs a function button's validate callback and reads its answer; true when the button was a
    // function button (the click is then handled), false for any other button.
    static Task<bool> validate(PageRef context, GenControlPtr button, GenControls controls, std::int64_t objectId,
                               std::string tableName, std::shared_ptr<TranslationService> service,
                               GenCommandHandler handler);

    // A click on a button control of the page. Holds the page's busy token for the whole flow: a
    // click while another action of the page runs is ignored.
    static Task<void> onClickButton(PageRef context, std::shared_ptr<TranslationService> service,
                                    std::shared_ptr<GenController> controller, GenControls controls,
                                    GenControlPtr button, GenFormArguments arguments, GenCommandHandler handler,
                                    GenFormKey formKey, bool previewShown, std::int64_t validateId);

    // Validates the form's fields, then asks the plug-in validate hooks of the shown fields (before,
    // then after), and saves through the screen: the saved id, -1 saved with the form kept open, 0
    // when nothing was saved (a refused field, a hook's message or the screen's error shown).
    static Task<std::int64_t> save(PageRef context, std::shared_ptr<TranslationService> service,
                                   std::shared_ptr<GenController> controller, GenFormArguments arguments,
                                   GenControls controls, GenFormKey formKey, bool fromSaveButton,
                                   bool goBackToList = true);

    // Deletes the record (no confirmation here); then closes with "REFRESH" (goBack), or tells
    // the handler "go_back" without an id (a list page's preview).
    static Task<void> delete_(PageRef context, std::string tableName, std::int64_t objectId,
                              std::shared_ptr<TranslationService> service, std::shared_ptr<GenController> controller,
                              GenCommandHandler handler, std::optional<GenArgs> args, bool goBack = true);

    // Opens the form of the arguments' record; when it closes with "REFRESH" tells the handler its id.
    static Task<void> edit(PageRef context, std::shared_ptr<GenController> controller, GenFormArguments arguments,
                           GenCommandHandler handler);

    // In a page opened to choose a record: closes it with objectId.
    static Task<void> select(PageRef context, std::int64_t objectId, bool isSelect);

    // Asks the screen whether the form may be left; a leave text is handled by manageGoBack.
    static Task<GenLeaveResult> genFormNavigateBack(std::shared_ptr<GenController> controller, PageRef context,
                                                    GenControls controls, GenFormArguments arguments,
                                                    std::shared_ptr<TranslationService> service, GenLeave leave);
    // The same for a list page: true when the page may close.
    static Task<bool> navigateBackForList(PageRef context, std::shared_ptr<TranslationService> service,
                                          std::shared_ptr<GenController> controller, std::string tableName,
                                          GenControls controls, GenLeave leave);
    // Reads a screen's leave text: "DENY" (stay, nothing shown), "CONFIRM" (asks; OK leaves
    // through leave with ""; answered before the user chose), "" (nothing to do), else the
    // message, shown with OK. A "REFRESH" block goes to leave at once.
    static Task<std::string> manageGoBack(PageRef context, std::shared_ptr<TranslationService> service,
                                          std::string text, GenLeave leave);

    // The message in a pop-up with one OK button; ends when the pop-up closes.
    static Task<void> showError(PageRef context, std::shared_ptr<TranslationService> service, std::string message);

    // Whether some control other than a button holds a value other than its initial one.
    static bool hasChanges(const GenControls& controls);
};

}  // namespace neska
