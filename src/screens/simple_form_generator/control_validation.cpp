#include "screens/simple_form_generator/control_validation.h"

#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/plugin_validation.h"
#include "screens/simple_form_generator/field_rules.h"
#include "screens/simple_form_generator/page_operations.h"

namespace neska::ControlValidation {

namespace {

bool stillOnScreen(const FieldCheckInput& in) { return !in.onScreen || in.onScreen(); }

std::string read(const FieldCheckInput& in, const std::string& answer) {
    return PageOperations::parseValidateText(answer, in.onCommand, in.control, in.objectId);
}

bool hasHook(const FieldCheckInput& in, bool before) {
    return PluginRegister::isRegisteredValidate(in.tableName, in.control->fieldName, before);
}

// The plug-in's hook may run on a worker: the page is asked again once it answers.
Task<std::string> runHook(FieldCheckInput in, bool before) {
    const std::string answer = co_await PluginValidation::call(in.tableName, in.control->fieldName, in.controls,
                                                                  in.objectId, before);
    if (!stillOnScreen(in)) co_return std::string();
    co_return read(in, answer);
}

// The control's own validate callback through the command reader; "" when it has none.
Task<std::string> runValidate(FieldCheckInput in) {
    if (!in.control->validate) co_return std::string();
    const std::string answer = co_await in.control->validate(in.controls, in.page);
    co_return read(in, answer);
}

bool verdictFails(const std::optional<std::string>& verdict) { return !verdict || !verdict->empty(); }

bool valueIsEmpty(const GenControl& c) {
    if (c.value.isNull()) return true;
    if (c.value.is<std::string>()) return c.value.get<std::string>().empty();
    return false;
}

// The check box's and the switch's sequence; only the check box asks the hooks.
Task<FieldCheck> yesNo(FieldCheckInput in, bool withHooks) {
    FieldCheck check;
    bool flag = verdictFails(in.formVerdict);
    std::string text = FieldRules::kRequiredMessage;
    if (withHooks && hasHook(in, true)) {
        text = co_await runHook(in, true);
        check.hasError = !text.empty();
        check.errorText = check.hasError ? text : std::string();
        co_return check;
    }
    if (!flag && !in.control->validate) co_return check;
    if (in.control->validate) {
        text = co_await runValidate(in);
        if (!stillOnScreen(in)) co_return check;
    }
    if (withHooks && hasHook(in, false)) text = co_await runHook(in, false);
    if (!stillOnScreen(in)) co_return check;
    flag = !text.empty();
    check.hasError = flag;
    check.errorText = flag ? text : std::string();
    co_return check;
}

}  // namespace

FieldCheck fromVerdict(const std::optional<std::string>& verdict) {
    FieldCheck check;
    check.hasError = verdictFails(verdict);
    check.errorText = verdict.value_or(std::string());
    check.labelRed = check.hasError;
    return check;
}

Task<FieldCheck> textField(FieldCheckInput in) {
    FieldCheck check = fromVerdict(in.formVerdict);
    std::string result;
    if (hasHook(in, true)) {
        result = co_await runHook(in, true);
        if (result.empty() && in.control->validate && stillOnScreen(in)) {
            result = co_await runValidate(in);
            if (!stillOnScreen(in)) co_return check;
        }
        check.synchronise = true;
    } else if (!in.control->validate) {
        if (hasHook(in, false)) result = co_await runHook(in, false);
    } else {
        result = co_await runValidate(in);
        if (!stillOnScreen(in)) co_return check;
        if (hasHook(in, false)) result = co_await runHook(in, false);
        check.synchronise = true;
    }
    if (!result.empty()) {
        check.hasError = true;
        check.errorText = result;
        check.labelRed = true;
        co_return check;
    }
    // No message of the callbacks: the fixed rules' outcome stands, and only the label's colour
    // follows (red for an empty value in error beside a label column).
    check.labelRed = check.hasError && valueIsEmpty(*in.control) && in.control->labelWidth != 0;
    co_return check;
}

Task<FieldCheck> checkBox(FieldCheckInput in) { return yesNo(std::move(in), true); }

Task<FieldCheck> switchBox(FieldCheckInput in) { return yesNo(std::move(in), false); }

namespace {

// The check of the controls whose emptiness is their own (a date, a choice): the before hook alone,
// else nothing more for a valid control without callback (its after hook asked for its commands
// when afterHookWhenValid), else the callback and the after hook.
Task<FieldCheck> emptinessCheck(FieldCheckInput in, bool empty, bool afterHookWhenValid) {
    FieldCheck check;
    std::string working = empty ? std::string(FieldRules::kRequiredMessage) : std::string();
    if (hasHook(in, true)) {
        working = co_await runHook(in, true);
    } else if (!empty && !in.control->validate) {
        if (afterHookWhenValid && hasHook(in, false)) co_await runHook(in, false);
        co_return check;
    } else {
        if (in.control->validate) {
            working = co_await runValidate(in);
            if (!stillOnScreen(in)) co_return check;
        }
        if (hasHook(in, false)) working = co_await runHook(in, false);
    }
    check.hasError = !working.empty();
    check.errorText = check.hasError ? working : std::string();
    check.labelRed = check.hasError;
    co_return check;
}

}  // namespace

Task<FieldCheck> dateTimePicker(FieldCheckInput in) {
    const bool empty = verdictFails(in.formVerdict);
    return emptinessCheck(std::move(in), empty, true);
}

Task<FieldCheck> dropdown(FieldCheckInput in, bool empty) { return emptinessCheck(std::move(in), empty, false); }

Task<FieldCheck> dropdownChange(FieldCheckInput in, bool empty, std::function<void()> notice) {
    FieldCheck check;
    if (hasHook(in, true)) co_await runHook(in, true);
    if (!stillOnScreen(in)) co_return check;
    std::string answer;
    if (in.control->validate) {
        answer = co_await in.control->validate(in.controls, in.page);
        if (!stillOnScreen(in)) co_return check;
    }
    if (answer.empty()) {
        if (notice) notice();
    } else {
        read(in, answer);
    }
    if (hasHook(in, false)) co_await runHook(in, false);
    check.hasError = empty;
    check.errorText = empty ? std::string(FieldRules::kRequiredMessage) : std::string();
    check.labelRed = empty;
    co_return check;
}

}  // namespace neska::ControlValidation
