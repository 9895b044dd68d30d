/*
 * Checks the rules behind a drop-down: the text of its choices, the entry added for an unknown
 * code, selection by typing a character, and the reading of a child value as a number. The tests
 * share one small payment list. Typing depends on time, so TypeToSelect gets a clock that the test
 * moves, and each selected code is handed back in on the next key.
 */
#include "screens/simple_form_generator/dropdown_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace neska::dropdown_rules_test {
namespace {

using DropdownRules::TypeToSelect;

// The names all begin with C and the codes all begin with 0, so one repeated key can walk the
// whole list. The map keeps the codes sorted, which fixes the order of that walk.
const std::map<std::string, std::string> kDropdownRulesPayments{{"01", "Cash"}, {"02", "Card"}, {"03", "Cheque"}};

TEST(DropdownRulesTest, DisplayTextByKind) {
    struct Case {
        GenDropdownDisplay display;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {GenDropdownDisplay::codeAndName, {"01 - Cash", "02 - Card", "03 - Cheque"}},
        {GenDropdownDisplay::code, {"01", "02", "03"}},
        {GenDropdownDisplay::name, {"Cash", "Card", "Cheque"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& [code, name] : kDropdownRulesPayments) got.push_back(DropdownRules::textForItem(c.display, code, name));
        EXPECT_EQ(got, c.texts) << enumName(c.display);
    }
}

TEST(DropdownRulesTest, UnknownCodeIsAddedAsQuestionMarks) {
    GenControlArgs::Dropdown args;
    args.dropdownItems = kDropdownRulesPayments;
    args.initialValue = GenValue("09");
    GenControlPtr c = GenControl::dropdown("payment", "Payment", args);
    // The return value tells whether an entry was added. The code "09" sorts after "03", which is
    // why the new entry is the last one further down.
    EXPECT_TRUE(DropdownRules::addUnknownValue(*c));
    EXPECT_EQ(c->dropdownItems->at("09"), "???");
    EXPECT_EQ(DropdownRules::chosenText(*c), "09 - ???");
    // Once added, a second redraw adds nothing.
    EXPECT_FALSE(DropdownRules::addUnknownValue(*c));
    EXPECT_EQ(DropdownRules::entriesOf(*c, GenDropdownDisplay::name).back(), (DropdownRules::DropdownEntry{"09", "???"}));

    // Without a value there is no choice at all, and no "null" one.
    args.initialValue = GenValue();
    GenControlPtr none = GenControl::dropdown("payment", "Payment", args);
    EXPECT_FALSE(DropdownRules::addUnknownValue(*none));
    // Still three: the entry added to the first control did not reach args, which both controls
    // were built from.
    EXPECT_EQ(none->dropdownItems->size(), 3u);
    EXPECT_EQ(DropdownRules::chosenText(*none), "");
    // Nor does the empty text, the list's answer when nothing is chosen.
    none->value = GenValue("");
    EXPECT_FALSE(DropdownRules::addUnknownValue(*none));
    EXPECT_EQ(DropdownRules::chosenText(*none), "");

    // A known code is shown by the closed field's display.
    args.initialValue = GenValue("02");
    args.dropdownDisplayControl = GenDropdownDisplay::name;
    GenControlPtr known = GenControl::dropdown("payment", "Payment", args);
    EXPECT_FALSE(DropdownRules::addUnknownValue(*known));
    EXPECT_EQ(DropdownRules::chosenText(*known), "Card");
}

// A clock the test moves by hand.
struct DropdownRulesClock {
    // Shared, so the function handed to TypeToSelect sees each later change. It holds its own
    // reference and does not need this struct to stay alive.
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(100000);
    DropdownRules::Clock clock() const {
        auto n = now;
        return [n] { return *n; };
    }
};

TEST(DropdownRulesTest, TypeToSelectCyclesWithinASecond) {
    // Each step: character, milliseconds since the previous step, the code expected (none: no match).
    struct Step {
        char character;
        std::int64_t after;
        std::optional<std::string> expected;
    };
    struct Case {
        const char* name;
        GenDropdownDisplay display;
        std::vector<Step> steps;
    };
    // In the name display, c walks 01, 02, 03 and wraps to 01. With code and name the text starts
    // with the code, as in "01 - Cash", so c finds nothing and 0 does. In the last case 0 matches
    // no name and leaves 02 selected, so the next c goes on to 03.
    const std::vector<Case> cases{
        {"cycle and wrap", GenDropdownDisplay::name,
         {{'c', 0, "01"}, {'c', 10, "02"}, {'c', 10, "03"}, {'c', 10, "01"}}},
        {"999 ms still cycles, 1000 ms starts over", GenDropdownDisplay::name,
         {{'c', 0, "01"}, {'c', 999, "02"}, {'c', 1000, "01"}}},
        {"case does not count", GenDropdownDisplay::name, {{'C', 0, "01"}, {'c', 10, "02"}, {'C', 10, "03"}}},
        {"code and name: letters find nothing, digits the code", GenDropdownDisplay::codeAndName,
         {{'c', 0, std::nullopt}, {'0', 10, "01"}, {'0', 10, "02"}}},
        {"a miss keeps the memory", GenDropdownDisplay::name, {{'c', 0, "01"}, {'x', 10, std::nullopt}, {'c', 10, "02"}}},
        {"another character starts over", GenDropdownDisplay::name,
         {{'c', 0, "01"}, {'c', 10, "02"}, {'0', 10, std::nullopt}, {'c', 10, "03"}}},
    };
    for (const Case& c : cases) {
        // A new clock and a new TypeToSelect for each case, because the latter remembers the
        // previous key and its time.
        DropdownRulesClock clock;
        TypeToSelect typing(clock.clock());
        std::optional<std::string> selected;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            *clock.now += s.after;
            const std::optional<std::string> got = typing.select(kDropdownRulesPayments, c.display, s.character, selected);
            EXPECT_EQ(got, s.expected) << c.name << ", step " << i;
            // A miss keeps the earlier choice, and the next search goes on from there.
            if (got) selected = got;
        }
    }
}

TEST(DropdownRulesTest, CyclingStartsFromTheSelectedChoice) {
    DropdownRulesClock clock;
    TypeToSelect typing(clock.clock());
    // The first key of a run takes the first match even if it is already selected, so the answer
    // is 01 and not 02. The clock stands still, so the calls below count as repeats.
    EXPECT_EQ(typing.select(kDropdownRulesPayments, GenDropdownDisplay::name, 'c', std::string("01")), "01");
    // The user chose Cheque in the list meanwhile: the next c wraps to Cash.
    EXPECT_EQ(typing.select(kDropdownRulesPayments, GenDropdownDisplay::name, 'c', std::string("03")), "01");
    // A selected code that is not a choice starts over.
    EXPECT_EQ(typing.select(kDropdownRulesPayments, GenDropdownDisplay::name, 'c', std::string("77")), "01");
    EXPECT_EQ(typing.select({}, GenDropdownDisplay::name, 'c', std::nullopt), std::nullopt);
}

TEST(DropdownRulesTest, ChildValueIsReadLeniently) {
    struct Case {
        GenValue value;
        std::int64_t expected;
    };
    // Whole numbers pass in either form, so 57.0 and "1e3" give 57 and 1000. A fraction, a decimal
    // comma, a leading space or a boolean gives 0, the same answer as no value.
    const std::vector<Case> cases{
        {GenValue(57), 57},
        {GenValue(-3), -3},
        {GenValue(57.0), 57},
        {GenValue(57.5), 0},
        {GenValue("57"), 57},
        {GenValue("57.0"), 57},
        {GenValue("1e3"), 1000},
        {GenValue("57,0"), 0},
        {GenValue(" 57"), 0},
        {GenValue("abc"), 0},
        {GenValue(""), 0},
        {GenValue(true), 0},
        {GenValue(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DropdownRules::childValueOf(c.value), c.expected) << c.value.toText();
}

TEST(DropdownRulesTest, SearchCharactersAreLettersAndDigits) {
    std::string all;
    // Starts at 1 to skip the null character and stays within ASCII. The characters are gathered
    // in code order: digits, capitals, small letters.
    for (int c = 1; c < 128; ++c)
        if (DropdownRules::isSearchCharacter(char(c))) all += char(c);
    EXPECT_EQ(all, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

}  // namespace
}  // namespace neska::dropdown_rules_test
