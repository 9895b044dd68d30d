/*
 * Checks the rules of a text field from typing to saving: validation messages, the filter on typed
 * input, number stepping, the form that holds the fields, and the delay that groups quick changes.
 * The rule tests call plain functions on a GenControl. The form test registers fields through
 * handles whose lifetime decides which names exist, and the delay test moves a manual clock, so
 * nothing really waits.
 */
#include "screens/simple_form_generator/field_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/debouncer.h"
#include "screens/simple_form_generator/page_commands.h"
#include "support/comma_locale.h"
#include "support/manual_timer_host.h"

namespace neska::field_rules_test {
namespace {

GenControl fieldOf(bool notEmpty, bool email, int maxLength = 0) {
    GenControl c(GenControlType::textField);
    c.isNotEmpty = notEmpty;
    c.isEmail = email;
    c.maxLength = maxLength;
    return c;
}

// None comes back both when the text passes and when the control has no rule at all, so the test
// below asks textValidators directly to tell the two apart.
std::optional<std::string> run(const GenControl& c, std::optional<std::string> text) {
    const FieldRules::TextRule rule = FieldRules::textValidators(c);
    return rule ? rule(text) : std::nullopt;
}

TEST(FieldRules, TheFixedRulesInTheirOrder) {
    const std::string required = "This field cannot be empty.";
    const std::string email = "This field requires a valid email address.";
    struct Case {
        bool notEmpty, isEmail;
        int maxLength;
        std::optional<std::string> text;
        std::optional<std::string> message;
    };
    // Here maxLength counts words, split at any run of blanks: "one two  three\tfour" has four and
    // breaks a limit of 3, while "  one two three  " has three and passes. Blanks alone count as
    // empty for the required rule.
    const std::vector<Case> cases = {
        {false, false, 0, std::string(""), std::nullopt},
        {false, true, 0, std::string(""), std::nullopt},  // e-mail alone: an empty text passes
        {false, true, 0, std::string("no-at-sign"), email},
        {false, true, 0, std::string("Info@Garage.example"), std::nullopt},
        {true, false, 0, std::string("   "), required},
        {true, false, 0, std::nullopt, required},
        {true, true, 0, std::string(""), required},  // required speaks first
        {true, true, 0, std::string("a@b"), email},
        {true, false, 3, std::string("one two  three\tfour"), std::string("Value must have a words count less than or equal to 3.")},
        {true, false, 3, std::string("  one two three  "), std::nullopt},
        {false, false, 3, std::string("one two three four"), std::nullopt},  // the count needs the required rule
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(fieldOf(c.notEmpty, c.isEmail, c.maxLength), c.text), c.message) << c.text.value_or("<none>");
    EXPECT_FALSE(FieldRules::textValidators(fieldOf(false, false)));
}

TEST(FieldRules, InputFiltersAndKeyboardKinds) {
    GenControl integer(GenControlType::textField);
    integer.isNumeric = true;
    integer.isInt = true;
    GenControl decimal(GenControlType::textField);
    decimal.isNumeric = true;
    GenControl text(GenControlType::textField);
    text.maxLength = 5;
    struct Case {
        // Points at the controls above, which outlive the table.
        const GenControl* control;
        std::string typed;
        std::string kept;
    };
    // The filter keeps the longest valid start and drops the rest, so "abc12" leaves nothing and
    // "1e5" leaves "1". For text, maxLength counts characters: a limit of five bytes would cut the
    // third accented letter in half, since each takes two in UTF-8.
    const std::vector<Case> cases = {
        {&integer, "12a", "12"},
        {&integer, "-", "-"},
        {&integer, "abc12", ""},
        {&integer, "-12.5", "-12"},
        {&decimal, "2.5.1", "2.5"},
        {&decimal, "2,5", "2.5"},     // a typed decimal comma is the point it means
        {&decimal, "2,5,3", "2.5"},
        {&decimal, "-.5", "-.5"},
        {&decimal, "1e5", "1"},
        {&text, "abcdefg", "abcde"},
        {&text, "éèàùç€x", "éèàùç"},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(FieldRules::filterInput(*c.control, c.typed), c.kept) << c.typed;
    GenControl unlimited(GenControlType::textField);
    EXPECT_EQ(FieldRules::filterInput(unlimited, std::string(5000, 'x')).size(), 5000u);

    EXPECT_EQ(FieldRules::keyboardKind(integer), FieldRules::KeyboardKind::number);
    EXPECT_EQ(FieldRules::keyboardKind(decimal), FieldRules::KeyboardKind::decimal);
    // Set after the filter cases, so that those run on a single-line field.
    text.isMultiline = true;
    EXPECT_EQ(FieldRules::keyboardKind(text), FieldRules::KeyboardKind::multiline);
}

TEST(FieldRules, OnChangedRunsUpToTheLimitAndZeroMeansNone) {
    GenControl c(GenControlType::textField);
    EXPECT_TRUE(FieldRules::reachesOnChanged(c, std::string(300, 'x')));
    // The limit is inclusive: 9 and 10 characters are reported, 11 are not.
    c.maxLength = 10;
    EXPECT_TRUE(FieldRules::reachesOnChanged(c, "123456789"));
    EXPECT_TRUE(FieldRules::reachesOnChanged(c, "1234567890"));  // the change that reaches the limit counts
    EXPECT_FALSE(FieldRules::reachesOnChanged(c, "12345678901"));
}

TEST(FieldRules, PlusAndMinusUnderACommaLocale) {
    // While this object lives, the C library writes decimals with a comma, so a step that relied
    // on the locale would give "3,0". The assertion stops the test if the locale could not be set,
    // as it would then prove nothing.
    const test::CommaDecimalLocale comma;
    ASSERT_EQ(comma.error(), "");
    GenControl integer(GenControlType::textField);
    integer.isNumeric = true;
    integer.isInt = true;
    GenControl decimal(GenControlType::textField);
    decimal.isNumeric = true;
    EXPECT_EQ(FieldRules::stepNumber(decimal, "2", 1), "3.0");
    EXPECT_EQ(FieldRules::stepNumber(decimal, "2.5", -1), "1.5");
    // Text that is not a number counts as 0 before the step, and so does an empty text.
    EXPECT_EQ(FieldRules::stepNumber(decimal, "x", 1), "1.0");
    EXPECT_EQ(FieldRules::stepNumber(integer, "", -1), "-1");
    EXPECT_EQ(FieldRules::stepNumber(integer, "41", 1), "42");
    EXPECT_EQ(FieldRules::labelText("Name", true, "This field cannot be empty."),
              "Name: This field cannot be empty.");
    // The error text is used only when the flag is set, so an old message left behind does not
    // show.
    EXPECT_EQ(FieldRules::labelText("Name", false, "stale"), "Name");
}

// The form state: fields by name, save hooks before the rules, the first failing field focused.
TEST(FormFields, SaveRunsHooksThenRulesAndFocusesTheFirstFailing) {
    auto form = std::make_shared<GenFormFields>();
    std::vector<std::string> log;
    // Registers a field that logs what the form does to it; a message makes its check fail. The
    // returned handle must be kept, because the field leaves the form when it ends.
    const auto field = [&](const std::string& name, std::optional<std::string> message) {
        return form->registerField(name, GenFormField{
                                             .validate = [message, &log, name] {
                                                 log.push_back("check " + name);
                                                 return message;
                                             },
                                             .onSaved = [&log, name] { log.push_back("save " + name); },
                                             .focus = [&log, name] { log.push_back("focus " + name); },
                                         });
    };
    GenFormFields::Registration a = field("a", std::nullopt);
    GenFormFields::Registration b = field("b", std::string("This field cannot be empty."));
    GenFormFields::Registration c = field("c", std::string("bad"));
    EXPECT_FALSE(form->validateAndSave());
    // Each phase runs over all fields before the next begins. A failing check does not stop the
    // others, so c is still checked after b fails, but only b, the first to fail, gets the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"save a", "save b", "save c", "check a", "check b", "check c", "focus b"}));
    // Three answers: a message for a failing field, an empty text for a passing one, and none for
    // an unknown name.
    EXPECT_EQ(form->validateField("b"), std::string("This field cannot be empty."));
    EXPECT_EQ(form->validateField("a"), std::string());
    EXPECT_EQ(form->validateField("nothing"), std::nullopt);

    // A field registering again under a name takes it; the older registration's end leaves it.
    GenFormFields::Registration b2 = field("b", std::nullopt);
    b.reset();
    EXPECT_TRUE(form->hasField("b"));
    c.reset();
    EXPECT_EQ(form->fieldNames(), (std::vector<std::string>{"a", "b"}));
    // The form passes now because the new b has no message and c, the other failing field, has
    // left.
    EXPECT_TRUE(form->validateAndSave());
    // A registration that outlives its form ends quietly.
    form.reset();
    // The handle must notice that the form is gone and not reach into it.
    a.reset();
}

TEST(Debouncer, ARunOfCallsIsReportedOnceAfterThePause) {
    auto clock = std::make_shared<test::ManualTimerHost>();
    std::vector<std::string> reports;
    Debouncer pause(200, clock);
    // The calls come at 0, 100 and 200 ms and each restarts the pause, so only the last is due, at
    // 400. The loop ends at 300; 99 more brings 399 with no report, and 1 more brings it.
    for (const char* text : {"g", "ga", "gar"}) {
        pause.call([&reports, text] { reports.push_back(text); });
        clock->advance(100);
    }
    EXPECT_TRUE(reports.empty());
    clock->advance(99);
    EXPECT_TRUE(reports.empty());
    clock->advance(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"gar"}));
    clock->advance(1000);
    EXPECT_EQ(reports.size(), 1u);
    // A pause that has fired leaves no timer behind in the host.
    EXPECT_EQ(clock->timerCount(), 0u);
    // Cancelled (the clear icon): nothing comes.
    pause.call([&reports] { reports.push_back("late"); });
    pause.cancel();
    clock->advance(500);
    EXPECT_EQ(reports.size(), 1u);
    {
        // The Debouncer is destroyed before its 200 ms are over, so its end has to drop the
        // waiting call, which holds a reference to reports.
        Debouncer gone(200, clock);
        gone.call([&reports] { reports.push_back("gone"); });
    }
    clock->advance(500);
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace neska::field_rules_test
