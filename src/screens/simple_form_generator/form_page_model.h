#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// What the form page's command handler answers: the saved id for "SAVE", the argument map for
// "GET_ARGS", else nothing.
using FormCommandAnswer = std::variant<std::monostate, std::int64_t, GenArgs>;

// The actions and looks of a form page's title bar; empty actions are not offered.
struct FormPageBar {
    std::string title;
    bool isDeveloperMode = false;
    bool showBack = false;
    bool showMenu = false;
    bool hideSyncIcon = false;
    bool hideWarningIcon = false;
    bool hasSave = false;
    bool hasDelete = false;
    bool hasClear = false;
    bool operator==(const FormPageBar&) const = default;
};

// A key press as the shortcuts read it: its label (keyLabelOf) and the four modifiers.
struct ShortcutPress {
    std::string keyLabel;
    bool alt = false;
    bool control = false;
    bool shift = false;
    bool meta = false;
};

// The form page ("/gen_form") without any drawing: its arguments, its controls and their fetch,
// its command handler updateObjectId, its title bar, leave, save, delete and clear, and its
// shortcuts. The view keeps it in a shared_ptr and hands that to the flows, with the page's
// PageRef; rebuilds go through the page (PageRef::rebuild).
//
// Fetches are serialised by a generation counter: the answer of a fetch started before the latest
// one is dropped. The list commands that reach a form with no id (REFRESH_ALL, REFRESH_LIST,
// REFRESH_PAGE, UPDATE_SINGLE_GEN_CARD) reload it with its own id and sub-form, never -1.
class FormPageModel : public std::enable_shared_from_this<FormPageModel> {
public:
    FormPageModel(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller);

    // The route's arguments: taken as they are the first time; later the copy keeps the record,
    // title, tables, parent, sub-form and its control, select flag and args, sets the title-bar
    // flag and drops the search controls.
    void setArguments(const GenFormArguments& arguments);
    bool hasArguments() const { return arguments_.has_value(); }
    // The arguments (a default when none were given yet).
    const GenFormArguments& arguments() const;
    const GenControls& controls() const { return controls_; }
    const std::string& focusFieldName() const { return focusFieldName_; }
    std::uint64_t generation() const { return generation_; }
    const std::shared_ptr<GenController>& controller() const { return controller_; }
    const std::shared_ptr<TranslationService>& translation() const { return translation_; }

    // The form that validates and saves the fields; the view sets its own.
    void setFormFields(std::shared_ptr<GenFormFields> fields) { fields_ = std::move(fields); }
    GenFormKey formKey() const { return fields_; }

    // "Initialize" and "Login" have no bar, nor does a form whose arguments say so.
    bool hasTitleBar() const;
    // The blank above the controls: 40 without a title bar, else 0.
    double topBlank() const { return hasTitleBar() ? 0 : 40; }
    // The property's backgroundColors, else two 0xFFF8FAFD.
    std::vector<ArgbColor> backgroundColors() const;
    GenProperty property() const;
    // Save when formSave; delete when formDelete and the record has an id (not 0, not -1); clear
    // when opened from a drop-down with a child table.
    FormPageBar titleBar(bool canGoBack, bool developerMode) const;
    bool offersClear() const;

    // Loads the controls; without reloadControls nothing happens when controls are held. The old
    // controls stay shown until the answer replaces them (and the page rebuilds).
    static Task<void> fetchControls(std::shared_ptr<FormPageModel> self, PageRef page, bool reloadControls = false,
                                    std::optional<GenArgs> withArgs = std::nullopt);

    // The command handler handed to the layout and to the page operations.
    static Task<FormCommandAnswer> updateObjectId(std::shared_ptr<FormPageModel> self, PageRef page,
                                                  std::optional<std::int64_t> value, std::optional<std::string> command,
                                                  GenControlPtr control);
    // updateObjectId without its answer, as the renderers take it.
    GenCommandHandler commandHandler(PageRef page) const;

    // The title bar's actions, each holding the page's busy token (a second press is ignored).
    static Task<void> leave(std::shared_ptr<FormPageModel> self, PageRef page);
    static Task<void> save(std::shared_ptr<FormPageModel> self, PageRef page);
    static Task<void> deleteRecord(std::shared_ptr<FormPageModel> self, PageRef page);
    // The same flows without taking the busy token, for a caller that holds it (the title bar's
    // save and delete, the command "CLOSE_FORM" raised inside an action).
    static Task<void> leaveSteps(std::shared_ptr<FormPageModel> self, PageRef page);
    static Task<void> saveSteps(std::shared_ptr<FormPageModel> self, PageRef page);
    static Task<void> deleteSteps(std::shared_ptr<FormPageModel> self, PageRef page);
    // Closes the page with 0 (no record chosen).
    static void clear(PageRef page);
    // Pushes the list of "NeskaPlugin".
    static Task<void> pluginCode(PageRef page);

    // The first held control whose shortcut the press matches; null when none.
    GenControlPtr shortcutControl(const ShortcutPress& press) const;
    // The first that applies: validate, select (with arguments and an id other than -1), onChanged.
    static Task<void> triggerControlAction(PageRef page, GenControlPtr control, GenControls controls,
                                           std::optional<std::int64_t> objectId);

private:
    std::shared_ptr<TranslationService> translation_;
    std::shared_ptr<GenController> controller_;
    std::optional<GenFormArguments> arguments_;
    std::shared_ptr<GenFormFields> fields_;
    GenControls controls_;
    std::string focusFieldName_;
    std::uint64_t generation_ = 0;
};

}  // namespace neska
