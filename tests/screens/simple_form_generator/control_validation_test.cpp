/*
 * Runs one form control through the validation sequence of each kind and compares the error, the
 * flags and the page commands that come out. check() turns a CheckSetup row into a control,
 * plug-in hooks and a FieldCheckInput, then controlValidationRun picks the sequence for the kind.
 * Hooks live in the global PluginRegister, so it is cleared before each run and after each test.
 * Commands gather in one vector for the whole test.
 */
#include "screens/simple_form_generator/control_validation.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/plugin/plugin_register.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska::control_validation_test {
namespace {

enum class Kind { textField, checkBox, switchBox, dateTimePicker, dropdown };
const char* kindName(Kind k) {
    switch (k) {
        case Kind::textField: return "text field";
        case Kind::checkBox: return "check box";
        case Kind::switchBox: return "switch";
        case Kind::dateTimePicker: return "date-time picker";
        case Kind::dropdown: return "drop-down";
    }
    return "";
}

// What a case sets up: the form's verdict, the hooks' answers and the control's validate answer
// (none: no hook, no callback).
struct CheckSetup {
    // Three states: an empty text means the form finds the field valid, a text is its error
    // message, and none means the form or the field could not be found.
    std::optional<std::string> verdict = std::string();
    // For the hooks and the callback, none registers nothing, while an empty text registers
    // something that runs and answers silence. The table expects different results for the two.
    std::optional<std::string> before;
    std::optional<std::string> validate;
    std::optional<std::string> after;
    bool emptyValue = false;
    double labelWidth = 0;
};
struct CheckExpect {
    // The defaults describe a valid field whose callback did not run. The table also fills this
    // struct by position, so the member order matters: {true, "own", true} sets hasError,
    // errorText and validateCalled.
    bool hasError = false;
    std::string errorText;
    bool validateCalled = false;
    bool synchronise = false;
    bool labelRed = false;
};

// Takes its arguments by value, so the coroutine frame owns them however late the answer is
// awaited. The counter is shared with check(), which reads from it whether validate ran.
Task<std::string> controlValidationAnswer(std::string answer, std::shared_ptr<int> calls) {
    ++*calls;
    co_return answer;
}

Task<FieldCheck> controlValidationRun(Kind kind, FieldCheckInput in) {
    switch (kind) {
        case Kind::textField: return ControlValidation::textField(std::move(in));
        case Kind::checkBox: return ControlValidation::checkBox(std::move(in));
        case Kind::switchBox: return ControlValidation::switchBox(std::move(in));
        case Kind::dateTimePicker: return ControlValidation::dateTimePicker(std::move(in));
        case Kind::dropdown: {
            // The drop-down takes an extra flag, derived from the verdict: an empty text gives
            // false, an error text or no verdict gives true. It is worked out first because the
            // call moves from in.
            const bool empty = !in.formVerdict || !in.formVerdict->empty();
            return ControlValidation::dropdown(std::move(in), empty);
        }
    }
    // Reached only by a value outside the enumerators. No case expects this text, so such a run
    // fails its comparison.
    FieldCheck none;
    none.errorText = "<not run>";
    return ready(std::move(none));
}

Task<void> controlValidationRecord(std::vector<std::string>* commands, std::optional<std::int64_t>,
                                   std::optional<std::string> command, GenControlPtr) {
    commands->push_back(command.value_or(""));
    co_return;
}

class ControlValidationTest : public ::testing::Test {
protected:
    void TearDown() override { PluginRegister::clear(); }

    // Runs one kind's sequence on a fresh control. The control has the same type for every kind
    // and only the sequence function changes, so differences in the table come from the sequences.
    FieldCheck check(Kind kind, const CheckSetup& s, int* validateCalls = nullptr) {
        PluginRegister::clear();
        auto control = std::make_shared<GenControl>(GenControlType::textField);
        control->fieldName = "@name";
        control->labelWidth = s.labelWidth;
        control->value = s.emptyValue ? GenValue() : GenValue(std::string("Dupont"));
        auto calls = std::make_shared<int>(0);
        // Merely having a callback changes the path: without one, a valid date-time picker runs
        // its after hook for the commands but drops the error text.
        if (s.validate) {
            const std::string answer = *s.validate;
            control->validate = [answer, calls](GenControls, PageRef) { return controlValidationAnswer(answer, calls); };
        }
        // The names match in.tableName and control->fieldName, which ties the hook to this
        // control. The flag is true for a hook before validate and false for one after it.
        if (s.before)
            PluginRegister::registerValidate("Customer", "@name", true,
                                             [a = *s.before](const PluginRegister::Controls&, std::int64_t) { return a; });
        if (s.after)
            PluginRegister::registerValidate("Customer", "@name", false,
                                             [a = *s.after](const PluginRegister::Controls&, std::int64_t) { return a; });
        FieldCheckInput in;
        in.tableName = "Customer";
        in.control = control;
        in.controls = {control};
        in.objectId = 7;
        in.page = page.ref();
        in.formVerdict = s.verdict;
        std::vector<std::string>* log = &commands;
        in.onCommand = [log](std::optional<std::int64_t> id, std::optional<std::string> command, GenControlPtr c) {
            return controlValidationRecord(log, id, std::move(command), std::move(c));
        };
        test::SharedAnswer<FieldCheck> out;
        // The answer is read straight after the spawn, so only a flow that has finished by then
        // counts; one still waiting leaves out empty and yields the "<not run>" marker.
        spawn(test::keepAnswer(controlValidationRun(kind, std::move(in)), out), {});
        if (validateCalls) *validateCalls = *calls;
        if (out) return *out;
        FieldCheck notRun;
        notRun.errorText = "<not run>";
        return notRun;
    }

    std::vector<std::string> commands;
    // The last member, so the first to go: the held flows it wakes still find the commands.
    test::RecordingPageHost page;
};

// Serves both as the verdict fed in and as the error expected. With no verdict, the check box, the
// switch and the date-time picker still answer this sentence, so it must match the wording of the
// code under test exactly.
const std::string kEmpty = "This field cannot be empty.";

// The same situations through the four sequences: where they part, the table says so.
TEST_F(ControlValidationTest, TheSequencesOfTheFourControls) {
    struct Case {
        std::string what;
        CheckSetup setup;
        // Lists just the kinds checked for this situation; a kind left out is not run.
        std::vector<std::pair<Kind, CheckExpect>> expects;
    };
    const CheckSetup invalid{.verdict = kEmpty, .emptyValue = true};
    // With an empty required field and a silent validate, the text field still reports the form's
    // error while the other kinds accept the silence as valid. A silent before hook lets the text
    // field go on to validate, but is already the final answer for the check box and the date-time
    // picker. Commands are cut from the error text: "{CMD:REFRESH}Unknown code" leaves "Unknown
    // code", and "{CMD:REFRESH}" alone leaves no error.
    const std::vector<Case> cases = {
        {"valid, no callback, no hook", {},
         {{Kind::textField, {}}, {Kind::checkBox, {}}, {Kind::switchBox, {}}, {Kind::dateTimePicker, {}}}},
        {"required and empty, nothing else", invalid,
         {{Kind::textField, {.hasError = true, .errorText = kEmpty, .labelRed = false}},
          {Kind::checkBox, {.hasError = true, .errorText = kEmpty}},
          {Kind::switchBox, {.hasError = true, .errorText = kEmpty}},
          {Kind::dateTimePicker, {.hasError = true, .errorText = kEmpty}},
          {Kind::dropdown, {.hasError = true, .errorText = kEmpty}}}},
        {"required and empty beside a label column", CheckSetup{.verdict = kEmpty, .emptyValue = true, .labelWidth = 120},
         {{Kind::textField, {.hasError = true, .errorText = kEmpty, .labelRed = true}}}},
        {"the form or the field cannot be found", CheckSetup{.verdict = std::nullopt},
         {{Kind::textField, {.hasError = true, .errorText = ""}},
          {Kind::checkBox, {.hasError = true, .errorText = kEmpty}},
          {Kind::switchBox, {.hasError = true, .errorText = kEmpty}},
          {Kind::dateTimePicker, {.hasError = true, .errorText = kEmpty}}}},
        {"validate answers an error", CheckSetup{.validate = "Too short"},
         {{Kind::textField, {true, "Too short", true, true, true}},
          {Kind::checkBox, {true, "Too short", true}},
          {Kind::switchBox, {true, "Too short", true}},
          {Kind::dateTimePicker, {true, "Too short", true, false, true}},
          {Kind::dropdown, {true, "Too short", true, false, true}}}},
        {"validate answers nothing on an empty required field", CheckSetup{.verdict = kEmpty, .validate = "", .emptyValue = true},
         {{Kind::textField, {.hasError = true, .errorText = kEmpty, .validateCalled = true, .synchronise = true}},
          {Kind::checkBox, {.validateCalled = true}},
          {Kind::switchBox, {.validateCalled = true}},
          {Kind::dateTimePicker, {.validateCalled = true}},
          {Kind::dropdown, {.validateCalled = true}}}},
        {"a refresh and an error", CheckSetup{.validate = "{CMD:REFRESH}Unknown code"},
         {{Kind::textField, {true, "Unknown code", true, true, true}},
          {Kind::dateTimePicker, {true, "Unknown code", true, false, true}}}},
        {"only a command", CheckSetup{.validate = "{CMD:REFRESH}"},
         {{Kind::textField, {.validateCalled = true, .synchronise = true}},
          {Kind::checkBox, {.validateCalled = true}},
          {Kind::dateTimePicker, {.validateCalled = true}}}},
        {"a before hook speaks: validate is not run", CheckSetup{.before = "Blocked by a plug-in", .validate = "own"},
         {{Kind::textField, {true, "Blocked by a plug-in", false, true, true}},
          {Kind::checkBox, {true, "Blocked by a plug-in", false}},
          {Kind::switchBox, {true, "own", true}},  // the switch has no hooks
          {Kind::dateTimePicker, {true, "Blocked by a plug-in", false, false, true}},
          {Kind::dropdown, {true, "Blocked by a plug-in", false, false, true}}}},
        {"a silent before hook lets validate run", CheckSetup{.before = "", .validate = "own"},
         {{Kind::textField, {true, "own", true, true, true}},
          {Kind::checkBox, {false, "", false}},  // the check box's before hook replaces both
          {Kind::dateTimePicker, {false, "", false}}}},
        {"an after hook's silence clears validate's error", CheckSetup{.validate = "own", .after = ""},
         {{Kind::textField, {false, "", true, true, false}},
          {Kind::checkBox, {false, "", true}},
          {Kind::switchBox, {true, "own", true}},
          {Kind::dateTimePicker, {false, "", true}},
          {Kind::dropdown, {false, "", true}}}},
        {"an after hook without validate", CheckSetup{.after = "After says no"},
         {{Kind::textField, {true, "After says no", false, false, true}},
          {Kind::checkBox, {}},  // valid and no callback: the check ends before the hook
          {Kind::dateTimePicker, {}},  // valid and no callback: the hook runs for its commands only
          {Kind::dropdown, {}}}},
    };
    for (const Case& c : cases) {
        for (const auto& [kind, want] : c.expects) {
            int calls = 0;
            const FieldCheck got = check(kind, c.setup, &calls);
            const std::string where = c.what + " / " + kindName(kind);
            EXPECT_EQ(got.hasError, want.hasError) << where;
            EXPECT_EQ(got.errorText, want.errorText) << where;
            EXPECT_EQ(calls > 0, want.validateCalled) << where;
            // synchronise and labelRed are compared for the text field alone.
            if (kind == Kind::textField) {
                EXPECT_EQ(got.synchronise, want.synchronise) << where;
                EXPECT_EQ(got.labelRed, want.labelRed) << where;
            }
        }
    }
}

// The runs add to one vector, so the expected list follows the order of the calls. Each entry is
// the text between "{CMD:" and "}": the second run adds UPDATE_CONTROLS without the trailing
// "Wrong", and the fourth keeps its argument, as FOCUS=@city.
TEST_F(ControlValidationTest, CommandsOfTheAnswersReachThePage) {
    check(Kind::dateTimePicker, CheckSetup{.validate = "{CMD:REFRESH}"});
    check(Kind::checkBox, CheckSetup{.validate = "{CMD:UPDATE_CONTROLS}Wrong"});
    check(Kind::dateTimePicker, CheckSetup{.after = "{CMD:REFRESH_ALL}"});
    check(Kind::textField, CheckSetup{.before = "{CMD:FOCUS=@city}"});
    // A valid drop-down without callback does not ask its after hook, commands and all.
    check(Kind::dropdown, CheckSetup{.after = "{CMD:REFRESH_LIST}"});
    EXPECT_EQ(commands, (std::vector<std::string>{"REFRESH", "UPDATE_CONTROLS", "REFRESH_ALL", "FOCUS=@city"}));
}

}  // namespace
}  // namespace neska::control_validation_test
