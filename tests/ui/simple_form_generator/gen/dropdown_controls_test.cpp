/*
 * Checks the drop-down controls of a generated form in three shapes: a searchable list, a row of
 * buttons and a pick from a child table. The fixture registers the renderers and a small child
 * form, lays controls out in an active window, and gives the layout callbacks that log commands
 * and change notices. Changes come in through key presses, mouse clicks, emitted signals or direct
 * calls, and may pass before and after hooks and a validation callback. The tests then compare the
 * control's value, the error display and the two logs. Hooks, renderers and forms live in global
 * registries, so they are cleared after a test.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

namespace neska::dropdown_controls_test {
namespace {

// A map keeps its entries sorted by code, so "01", "02" and "03" sit in rows 0, 1 and 2. The names
// share their first letter, which the typing test depends on.
const std::map<std::string, std::string> kDropdownTestPayments{{"01", "Cash"}, {"02", "Card"}, {"03", "Cheque"}};

// The child table of the pick tests: a record is written "J" and its id.
class DropdownTestJournalScreen : public GenListForm {
public:
    DropdownTestJournalScreen() : GenListForm("DropdownTestJournal") {}
    // The id becomes part of the display text, 57 giving "Journal 57", so a test can tell which
    // record was asked for.
    Task<std::string> genGetDropdownDisplay(GenRequest r) override { co_return "Journal " + std::to_string(r.objectId); }
};

// The log is a shared pointer kept in the coroutine's frame, so it stays valid for as long as the
// task exists.
Task<void> dropdownTestRecordCommand(std::shared_ptr<std::vector<std::string>> log, std::optional<std::string> command) {
    log->push_back(command.value_or(""));
    co_return;
}

Task<std::string> dropdownTestAnswer(std::string answer) { co_return answer; }

// Drawn with the selected gradient; focus and hover light a button up too, so a plain one is only
// asked when it has neither.
bool dropdownTestHighlighted(const TinyButton* b) {
    // Both gradient colours must match in order, because the vectors are compared as a whole.
    return b->currentLook().face == std::vector<ArgbColor>{0xFF146EA1, 0xFF262F63};
}
bool dropdownTestPlain(const TinyButton* b) {
    return b->hasFocus() || b->underMouse() || !dropdownTestHighlighted(b);
}

// Answers after a pop-up of the page (held by the test when it wants the answer late).
Task<std::string> dropdownTestSlowAnswer(PageRef page, std::string answer) {
    // The wait comes before the answer, so a held pop-up delays the verdict past a later change.
    co_await page.popup(okPopup("wait"));
    co_return answer;
}

class DropdownControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        // Registers what the layout looks up later, so it has to come before show. The form is new
        // for each test, leaving no fields from the one before.
        installControlRenderers();
        GenListForm::registerForm(std::make_shared<DropdownTestJournalScreen>());
        form = std::make_shared<GenFormFields>();
    }
    void TearDown() override {
        // The window owns the layout, so dropping it destroys the renderers first; the registries
        // are emptied after pending events have run.
        window.reset();
        QTest::qWait(0);
        RendererRegistry::instance().reset();
        GenListForm::clearRegisteredAll();
        PluginRegister::clear();
    }

    // Builds a new window on each call, and assigning it destroys the previous one together with
    // its layout. Renderer pointers from an earlier call must not be used afterwards.
    FormLayoutWidget* show(GenControls controls) {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        FormLayoutContext context;
        context.formKey = form;
        context.page = page.ref();
        context.controller = std::make_shared<GenControllerImpl>();
        // The callbacks capture a copy of the shared pointer, so they do not depend on the fixture
        // object.
        auto log = commands;
        context.onCommand = [log](std::optional<std::int64_t>, std::optional<std::string> command, GenControlPtr) {
            return dropdownTestRecordCommand(log, std::move(command));
        };
        auto notices = this->notices;
        context.onValueChanged = [notices](GenControlPtr c) { notices->push_back(c->fieldName); };
        LayoutOptions options;
        options.screen = {800, 600};
        options.embedded = true;
        // These names tie the tests together: the hooks are registered for "Customer", and the
        // child list is expected to receive parent table "Company" and parent id 7.
        options.arguments.tableName = "Customer";
        options.arguments.objectId = 7;
        options.arguments.parentTableName = "Company";
        // The parent window takes ownership, which is why the layout is held as a plain pointer
        // and not deleted by the fixture.
        layout = new FormLayoutWidget(std::move(context), options, window.get());
        layout->setControls(std::move(controls));
        layout->resize(800, 600);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return layout;
    }
    template <typename T>
    T* renderer(const std::string& name) {
        // Null when the renderer is of another class, so a test can check which shape was built.
        return qobject_cast<T*>(layout->renderer(name));
    }
    static GenControlPtr payments(GenControlArgs::Dropdown args = {}) {
        // The payment choices fill in when the caller gave none, while a caller's own list is
        // kept, as the button row test needs.
        if (!args.dropdownItems) args.dropdownItems = kDropdownTestPayments;
        return GenControl::dropdown("payment", "Payment", args);
    }
    static void tapButton(ButtonRowDropdown* row, const std::string& objectName) {
        // An object name is the code followed by the text drawn, so "03" drawn by name is found as
        // "03Cheque". The search stops at the first match.
        for (TinyButton* b : row->buttons())
            if (b->objectName().toStdString() == objectName) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // Reached when no name matched. The failure is recorded without ending the test, so the
        // later checks still report.
        ADD_FAILURE() << "no button " << objectName;
    }

    std::shared_ptr<GenFormFields> form;
    test::RecordingPageHost page;
    std::unique_ptr<QWidget> window;
    FormLayoutWidget* layout = nullptr;
    std::shared_ptr<std::vector<std::string>> commands = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> notices = std::make_shared<std::vector<std::string>>();
};

// What one change or save pass shows, with the hooks and the callback each case sets up.
TEST_F(DropdownControlsTest, ChangesAndSavePassesWithHooksAndCallbacks) {
    enum class Kind { list, buttons };
    enum class Via { change, save };
    // An optional left empty means the hook or callback is not installed, while an empty string
    // means it runs and stays silent. The two differ: in the save pass an installed callback that
    // answers "" also lifts the emptiness error.
    struct Case {
        const char* name;
        Kind kind;
        Via via;
        bool required;
        std::string chosen;  // "" = nothing chosen
        std::optional<std::string> before, validate, after;
        bool hasError;
        std::string errorText;
        std::vector<std::string> commands;
        size_t notices;
    };
    const std::string empty = "This field cannot be empty.";
    // Take "{CMD:REFRESH}Closed account" from a before hook. The braces give the command REFRESH,
    // sent on a change and on a save alike. The rest is text, dropped on a change and shown as the
    // error on a save, where the callback's "ignored" does not replace it.
    const std::vector<Case> cases{
        {"list: a choice without callback", Kind::list, Via::change, true, "02", {}, {}, {}, false, "", {}, 1},
        {"list: nothing chosen, required", Kind::list, Via::change, true, "", {}, {}, {}, true, empty, {}, 1},
        // A change shows only the emptiness: the callback's text is not shown, and a callback
        // that answered something sends no change notice.
        {"list: the callback's message on a change", Kind::list, Via::change, false, "02", {}, "Not on Sundays", {},
         false, "", {}, 0},
        {"list: a silent callback sends the notice", Kind::list, Via::change, false, "02", {}, "", {}, false, "", {},
         1},
        {"list: the callback clears the emptiness", Kind::list, Via::save, true, "", {}, "", {}, false, "", {}, 0},
        {"list: on a change the hooks and the callback act by their commands", Kind::list, Via::change, false, "03",
         "{CMD:REFRESH}Closed account", "answered", "{CMD:REFRESH_LIST}", false, "", {"REFRESH", "REFRESH_LIST"}, 0},
        {"list: the save pass shows the before hook's text", Kind::list, Via::save, false, "03",
         "{CMD:REFRESH}Closed account", "ignored", {}, true, "Closed account", {"REFRESH"}, 0},
        {"list: the after hook follows the callback", Kind::list, Via::save, false, "01", {}, "", "Limit reached", true,
         "Limit reached", {}, 0},
        {"buttons: a tap without callback", Kind::buttons, Via::change, true, "03", {}, {}, {}, false, "", {}, 1},
        {"buttons: the save pass finds it empty", Kind::buttons, Via::save, true, "", {}, {}, {}, true, empty, {}, 0},
        {"buttons: the callback's command on a change", Kind::buttons, Via::change, false, "01", {},
         "{CMD:FOCUS=total}Check the total", {}, false, "", {"FOCUS=total"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands->clear();
        notices->clear();
        // Hooks are global, so those of the previous case would otherwise run again in this one.
        PluginRegister::clear();
        if (c.before) {
            const std::string a = *c.before;
            // The flag picks the moment: true registers the hook that comes before the callback,
            // false the one after it.
            PluginRegister::registerValidate("Customer", "payment", true, [a](const auto&, std::int64_t) { return a; });
        }
        if (c.after) {
            const std::string a = *c.after;
            PluginRegister::registerValidate("Customer", "payment", false, [a](const auto&, std::int64_t) { return a; });
        }
        GenControlArgs::Dropdown args;
        args.isButtons = c.kind == Kind::buttons;
        // A save pass judges the value already present, so the chosen code goes in from the start.
        // A change starts at "02", and picking "02" again still counts: the first case expects one
        // notice.
        args.initialValue = GenValue(c.via == Via::save ? c.chosen : std::string("02"));
        if (c.validate) {
            const std::string a = *c.validate;
            args.validate = [a](GenControls, PageRef) { return dropdownTestAnswer(a); };
        }
        GenControlPtr control = payments(args);
        control->isNotEmpty = c.required;
        show({control});
        auto* base = renderer<DropdownRendererBase>("payment");
        ASSERT_NE(base, nullptr);
        if (c.via == Via::save) {
            form->validateAndSave();
        } else if (c.kind == Kind::list) {
            auto* list = renderer<SearchableDropdown>("payment");
            ASSERT_NE(list, nullptr);
            if (c.chosen.empty()) {
                // The empty choice is made by calling the handler directly instead of looking up a
                // row for an empty code.
                list->onChange("");
            } else {
                // Qt emits activated when the user picks an entry, even the current one, so
                // emitting it stands for a real pick without opening the list.
                emit list->comboBox()->activated(list->model()->rowOf(c.chosen));
            }
        } else {
            auto* row = renderer<ButtonRowDropdown>("payment");
            ASSERT_NE(row, nullptr);
            // Rebuilds the object name from the code and its code-and-name text, the display used
            // when the arguments set none.
            tapButton(row, c.chosen + DropdownRules::textForItem(GenDropdownDisplay::codeAndName, c.chosen,
                                                                  kDropdownTestPayments.at(c.chosen)));
        }
        // Runs what the change or the save has queued, so the checks see the finished state.
        QApplication::processEvents();
        if (c.via == Via::change) EXPECT_EQ(control->value, GenValue(c.chosen));
        EXPECT_EQ(base->hasError(), c.hasError);
        EXPECT_EQ(base->errorText(), c.errorText);
        // Comparing two booleans covers both directions: red with an error, and not red without
        // one.
        EXPECT_EQ(base->decorator()->look().captionColor == 0xFFD32F2F, c.hasError);
        EXPECT_EQ(base->title(), c.hasError ? "Payment: " + c.errorText : std::string("Payment"));
        EXPECT_EQ(*commands, c.commands);
        EXPECT_EQ(notices->size(), c.notices);
    }
}

TEST_F(DropdownControlsTest, TheLastChangeDecides) {
    auto calls = std::make_shared<int>(0);
    GenControlArgs::Dropdown args;
    args.initialValue = GenValue("01");
    args.validate = [calls](GenControls, PageRef page) {
        // The counter goes up as the callback is called, so the first change gets "Stale answer"
        // and the next one an empty text, whatever order they finish in.
        return dropdownTestSlowAnswer(page, ++*calls == 1 ? "Stale answer" : "");
    };
    show({payments(args)});
    auto* list = renderer<SearchableDropdown>("payment");
    // Must come before the change, since it is the page's next wait that is held back.
    page.holdNextWait();
    list->onChange("02");
    ASSERT_EQ(page.heldCount(), 1u);
    list->onChange("03");
    EXPECT_FALSE(list->hasError());
    // The first change's answer comes last and is not shown.
    page.answerHeldPopup("OK");
    EXPECT_FALSE(list->hasError());
    EXPECT_EQ(list->errorText(), "");
    // The value follows the last change made, not the last answer to arrive.
    EXPECT_EQ(list->control()->value, GenValue("03"));
}

TEST_F(DropdownControlsTest, ALabelColumnWritesTheErrorUnderTheField) {
    GenControlArgs::Dropdown args;
    args.labelWidth = 120;
    // No choice has the code "09", so there is no name to show for it, yet the stored value is
    // still displayed.
    args.initialValue = GenValue("09");
    GenControlPtr c = payments(args);
    c->isNotEmpty = true;
    show({c});
    auto* list = renderer<SearchableDropdown>("payment");
    ASSERT_NE(list->caption(), nullptr);
    // With a label column the caption is a widget of its own and the title stays empty, so the
    // error needs the line under the field.
    EXPECT_EQ(list->title(), "");
    // The code that is not a choice is written with question marks.
    EXPECT_EQ(list->closedText(), "09 - ???");
    list->onChange("");
    EXPECT_TRUE(list->hasError());
    ASSERT_NE(list->errorLine(), nullptr);
    EXPECT_EQ(list->errorLine()->text().toStdString(), "This field cannot be empty.");
    EXPECT_TRUE(list->errorLine()->isVisible());
}

TEST_F(DropdownControlsTest, ARedrawTakesTheNewRecordInPlace) {
    GenControlArgs::Dropdown args;
    args.initialValue = GenValue("01");
    show({payments(args)});
    auto* list = renderer<SearchableDropdown>("payment");
    // The build count shows whether the choices were filled in again, which comparing renderer
    // pointers cannot tell.
    ASSERT_EQ(list->buildCount(), 1);
    args.initialValue = GenValue("03");
    // Same field name and same choices: the renderer is kept and takes over the new value without
    // refilling, so "03" is found in row 2.
    layout->setControls({payments(args)});
    EXPECT_EQ(renderer<SearchableDropdown>("payment"), list);
    EXPECT_EQ(list->buildCount(), 1);
    EXPECT_EQ(list->closedText(), "03 - Cheque");
    EXPECT_EQ(list->comboBox()->currentIndex(), 2);
    // New choices build the list again.
    args.dropdownItems = std::map<std::string, std::string>{{"01", "Cash"}, {"04", "Voucher"}};
    args.initialValue = GenValue("04");
    layout->setControls({payments(args)});
    EXPECT_EQ(list->buildCount(), 2);
    EXPECT_EQ(list->closedText(), "04 - Voucher");
}

TEST_F(DropdownControlsTest, TypingCThreeTimesWalksThroughTheChoicesByName) {
    GenControlArgs::Dropdown args;
    // Names alone are displayed, so the entries start with C; with code and name they would start
    // with a digit.
    args.dropdownDisplayList = GenDropdownDisplay::name;
    args.dropdownDisplayControl = GenDropdownDisplay::name;
    show({payments(args)});
    auto* list = renderer<SearchableDropdown>("payment");
    DropdownCombo* combo = list->comboBox();
    combo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(list->hasFocus());
    std::vector<std::string> seen;
    // Nothing is chosen at first, so the first key lands on row 0. The next two move to the
    // following matches, and the fourth wraps around: 01, 02, 03, 01.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(combo, Qt::Key_C);
        seen.push_back(list->control()->value.toText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"01", "02", "03", "01"}));
    EXPECT_EQ(list->closedText(), "Cash");
    // The list opens on the choice.
    QApplication::processEvents();
    EXPECT_TRUE(combo->view()->isVisible());
    // Keys typed in the open list search the same way.
    QTest::keyClick(combo->view(), Qt::Key_C);
    // From "01" the next name with C is "Card", so the search goes on from the current choice
    // instead of starting over.
    EXPECT_EQ(list->control()->value, GenValue("02"));
    combo->hidePopup();
    // A read-only list takes no typed character.
    GenControlPtr ro = payments(args);
    ro->isReadOnly = true;
    layout->setControls({ro});
    list = renderer<SearchableDropdown>("payment");
    EXPECT_FALSE(list->selectItemStartingWith('c'));
    EXPECT_TRUE(ro->value.isNull());
}

TEST_F(DropdownControlsTest, TheButtonRow) {
    GenControlArgs::Dropdown args;
    args.isButtons = true;
    // The empty name gives no button, so the row has two, and index 1 belongs to "03" rather than
    // "02".
    args.dropdownItems = std::map<std::string, std::string>{{"01", "Cash"}, {"02", ""}, {"03", "Cheque"}};
    args.dropdownDisplayControl = GenDropdownDisplay::name;
    args.initialValue = GenValue("01");
    show({payments(args)});
    auto* row = renderer<ButtonRowDropdown>("payment");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->buttons().size(), 2u);
    EXPECT_EQ(row->buttons()[0]->objectName().toStdString(), "01Cash");
    EXPECT_EQ(row->selectedValue(), "01");
    EXPECT_TRUE(dropdownTestHighlighted(row->buttons()[0]));
    EXPECT_TRUE(dropdownTestPlain(row->buttons()[1]));
    tapButton(row, "03Cheque");
    EXPECT_EQ(row->control()->value, GenValue("03"));
    EXPECT_EQ(row->selectedValue(), "03");
    EXPECT_TRUE(dropdownTestHighlighted(row->buttons()[1]));
    EXPECT_TRUE(dropdownTestPlain(row->buttons()[0]));
    // Enter on the focused button taps it too.
    row->buttons()[0]->setFocus(Qt::TabFocusReason);
    // Return on the focused button takes the value from "03" back to "01".
    QTest::keyClick(row->buttons()[0], Qt::Key_Return);
    EXPECT_EQ(row->control()->value, GenValue("01"));
    // Read-only: taps change nothing.
    GenControlPtr ro = payments(args);
    ro->isReadOnly = true;
    layout->setControls({ro});
    row = renderer<ButtonRowDropdown>("payment");
    // Calls the handler directly with a valid code, so the refusal is tested there and not just at
    // the mouse.
    row->tap("03");
    EXPECT_EQ(ro->value, GenValue("01"));
    EXPECT_EQ(row->selectedValue(), "01");
}

TEST_F(DropdownControlsTest, AGivenOrderLeadsTheListAndTheButtonsAndTheRestFollowByCode) {
    // Sorted by code the map reads L, M, S, XL, which differs from the order asked for below, so
    // an ignored order would show up.
    const std::map<std::string, std::string> sizes{{"L", "L"}, {"M", "M"}, {"S", "S"}, {"XL", "XL"}};
    GenControlArgs::Dropdown args;
    args.dropdownItems = sizes;
    args.dropdownDisplayControl = GenDropdownDisplay::name;
    args.dropdownDisplayList = GenDropdownDisplay::name;
    GenControlPtr list = GenControl::dropdown("size", "Size", args);
    args.isButtons = true;
    GenControlPtr buttons = GenControl::dropdown("sizes", "Sizes", args);
    // "XL" is left out of the order; a code that is no choice and a repeated one count nowhere.
    for (const GenControlPtr& c : {list, buttons}) c->dropdownOrder = {"S", "M", "XXL", "L", "S"};
    show({list, buttons});

    auto* combo = renderer<SearchableDropdown>("size");
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> listed;
    for (const DropdownRules::DropdownEntry& e : combo->model()->entries()) listed.push_back(e.code);
    // Tracing S, M, XXL, L, S: S and M are placed, XXL is skipped as unknown, L is placed, the
    // second S is skipped, and XL follows as the remaining code.
    EXPECT_EQ(listed, (std::vector<std::string>{"S", "M", "L", "XL"}));
    // Found by code whatever the order.
    EXPECT_EQ(combo->model()->rowOf("S"), 0);
    EXPECT_EQ(combo->model()->rowOf("XL"), 3);
    EXPECT_EQ(combo->model()->rowOf("XXL"), -1);
    // L sits in row 2 here but would be in row 0 by code, so the stored value shows that rows are
    // read in the given order.
    emit combo->comboBox()->activated(combo->model()->rowOf("L"));
    QApplication::processEvents();
    EXPECT_EQ(list->value, GenValue("L"));

    auto* row = renderer<ButtonRowDropdown>("sizes");
    ASSERT_NE(row, nullptr);
    std::vector<std::string> drawn;
    for (TinyButton* b : row->buttons()) drawn.push_back(b->objectName().toStdString());
    // Code and name are equal in this table, so the object names double them, "XL" becoming
    // "XLXL".
    EXPECT_EQ(drawn, (std::vector<std::string>{"SS", "MM", "LL", "XLXL"}));
}

// The id is the record chosen at the start, with 0 used for none. Passing no counter leaves the
// callback uninstalled.
GenControlPtr dropdownTestJournal(std::int64_t id, std::shared_ptr<int> validated) {
    GenControlArgs::Dropdown args;
    args.childTableName = "DropdownTestJournal";
    args.initialValue = GenValue(static_cast<long long>(id));
    if (validated)
        args.validate = [validated](GenControls, PageRef) {
            ++*validated;
            // The text after the command is there to be dropped: the title must still be "Journal"
            // after a pick.
            return dropdownTestAnswer("{CMD:REFRESH}not shown");
        };
    return GenControl::dropdown("journal", "Journal", args);
}

TEST_F(DropdownControlsTest, TheChildTablePickAndCancel) {
    auto validated = std::make_shared<int>(0);
    GenControlPtr c = dropdownTestJournal(0, validated);
    show({c});
    auto* child = renderer<ChildTableDropdown>("journal");
    ASSERT_NE(child, nullptr);
    // The display text is unset until it has been loaded, so the test has to wait for it. For id 0
    // it ends up empty rather than "Journal 0".
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->displayText().has_value(); }, 2000));
    EXPECT_EQ(*child->displayText(), "");
    // Typing 4 opens the list searching for 4; the card 57 is picked.
    page.answerPush(PageResult{std::int64_t{57}});
    child->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child->focusTarget(), Qt::Key_4);
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].name, "/gen_list");
    // std::get throws when the arguments hold another type, so the test would stop here instead of
    // comparing unrelated fields.
    const auto& list = std::get<GenListArguments>(page.pushes[0].arguments);
    EXPECT_EQ(list.tableName, "DropdownTestJournal");
    EXPECT_EQ(list.parentTableName, "Company");
    // The parent id is the object id from the form's own arguments, while the parent table name is
    // passed through as it is.
    EXPECT_EQ(list.parentId, 7);
    EXPECT_TRUE(list.isSelect);
    EXPECT_FALSE(list.hideMenu);
    EXPECT_EQ(list.searchText, "4");
    EXPECT_EQ(list.control, c);
    EXPECT_EQ(c->value, GenValue(57));
    EXPECT_EQ(*validated, 1);
    EXPECT_EQ(*commands, std::vector<std::string>{"REFRESH"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->displayText() == std::optional<std::string>("Journal 57"); }, 2000));
    EXPECT_EQ(child->title(), "Journal");
    // Left without a choice: nothing changes.
    page.answerPush(PageResult{});
    QTest::keyClick(child->focusTarget(), Qt::Key_Return);
    EXPECT_EQ(page.pushes.size(), 2u);
    EXPECT_EQ(page.pushes[1].arguments.index(), page.pushes[0].arguments.index());
    // Return opens the list without a search, unlike a typed digit.
    EXPECT_EQ(std::get<GenListArguments>(page.pushes[1].arguments).searchText, "");
    EXPECT_EQ(c->value, GenValue(57));
    // The callback is not asked again, since no new value arrived.
    EXPECT_EQ(*validated, 1);
    // An answer as text is read as a number.
    page.answerPush(PageResult{std::string("12")});
    child->goToCards({});
    // Stored as the number 12, the same kind of value a numeric answer gives.
    EXPECT_EQ(c->value, GenValue(12));
}

TEST_F(DropdownControlsTest, AReadOnlyChildTableOpensNothing) {
    GenControlPtr c = dropdownTestJournal(5, nullptr);
    c->isReadOnly = true;
    show({c});
    auto* child = renderer<ChildTableDropdown>("journal");
    // Waiting for the text first makes sure the field has finished loading, so the lack of a push
    // below is not just a matter of timing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->displayText() == std::optional<std::string>("Journal 5"); }, 2000));
    child->focusTarget()->setFocus(Qt::TabFocusReason);
    // Return and a digit open the list in the pick test; Space and a letter are tried here as
    // well.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A, Qt::Key_4}) QTest::keyClick(child->focusTarget(), k);
    QTest::mouseClick(child->focusTarget(), Qt::LeftButton);
    EXPECT_TRUE(page.pushes.empty());
}

TEST_F(DropdownControlsTest, AHiddenDropdownPassesTheFocusOn) {
    GenControlPtr hidden = payments();
    hidden->isVisible = false;
    hidden->willShow = true;
    show({GenControl::textField("before", "Before"), hidden, dropdownTestJournal(0, nullptr)});
    auto* list = renderer<SearchableDropdown>("payment");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->height(), 0);
    // The focus arrives as if by Tab, so it is expected to move forward to the journal and not
    // back to the text field.
    list->focusTarget()->setFocus(Qt::TabFocusReason);
    // Gives a queued hand-over of the focus the chance to happen before it is checked.
    QApplication::processEvents();
    EXPECT_FALSE(list->focusTarget()->hasFocus());
    EXPECT_TRUE(renderer<ChildTableDropdown>("journal")->focusTarget()->hasFocus());
}

TEST_F(DropdownControlsTest, ADropdownWithoutChoicesOrChildTableIsEmpty) {
    show({GenControl::dropdown("nothing", "Nothing")});
    ControlRenderer* r = layout->renderer("nothing");
    ASSERT_NE(r, nullptr);
    // A renderer still exists for the field, but it is not a drop-down one and offers nothing to
    // focus.
    EXPECT_EQ(qobject_cast<DropdownRendererBase*>(r), nullptr);
    EXPECT_EQ(r->focusTarget(), nullptr);
}

}  // namespace
}  // namespace neska::dropdown_controls_test
