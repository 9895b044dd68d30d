/*
 * Pins the JSON form of a single control: its key order, the kind of each value, the defaults for
 * what is missing, and the error texts for what cannot be read. Most tests build or describe a
 * control, pass it through controlToJson or controlFromJson, and compare the dumped text, which
 * also tells 0 from 0.0. Smaller tests cover the parts a control is made of, such as colours, text
 * styles, icons, button styles and values. The last two compare the streaming text reader with the
 * tree reader and check the limits on depth and size. Warnings are looked up in a WarningLines
 * object declared before the read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/chart_data.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/simple_form_generator/plugin_json/icon_codepoints.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_test_support.h"

namespace neska {
namespace {

using namespace plugin_json_test;
using Kind = PluginJson::value_t;

// Gives null after a failed read and records the failure without ending the test, so tests assert
// on the pointer before using it at length.
GenControlPtr readOk(const PluginJson& j) {
    auto r = controlFromJson(j);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : nullptr;
}

TEST(ControlJson, WritesAllKeysInOrderWithTheirKinds) {
    auto c = GenControl::textField("name", "Name");
    // A callback and a key are set so that the nulls checked at the end prove they are held back,
    // not merely unset.
    c->validate = validateA;
    c->key = "screen-key";
    const PluginJson o = controlToJson(*c);
    // A control read from a field name and a type alone, written again.
    auto minimal = readOk(minimalControl());
    ASSERT_TRUE(minimal);
    const PluginJson defaults = controlToJson(*minimal);
    struct Row {
        const char* key;
        Kind kind;         // as written for a plain text field
        PluginJson read;   // as written for the control read from {"fieldName":"f","controlType":"text"}
    };
    const PluginJson none = PluginJson::object();
    // The rows stand in the order the keys are written, which is not strictly alphabetical: isTag
    // and maxWidth come last. A new property needs a row at its written position, with its kind
    // and its default. Integer and real kinds are told apart, so maxLength must go out as 0 and
    // labelWidth as 0.0.
    const std::vector<Row> table = {
        {"allowImageEditing", Kind::boolean, false},     {"backColor", Kind::null, nullptr},
        {"buttonStyle", Kind::object, none},             {"buttonType", Kind::string, "childTable"},
        {"childTableName", Kind::string, ""},            {"controlType", Kind::string, "text"},
        {"dropdownDisplayControl", Kind::string, "code"}, {"dropdownDisplayList", Kind::string, "code"},
        {"dropdownItems", Kind::null, nullptr},          {"expand", Kind::boolean, false},
        {"expandIcons", Kind::array, PluginJson::array()}, {"fieldName", Kind::string, "f"},
        {"format", Kind::string, ""},                    {"genCard", Kind::object, none},
        {"getArgs", Kind::null, nullptr},                {"neskaSheet", Kind::object, none},
        {"hasSearchBox", Kind::boolean, true},           {"icon", Kind::object, none},
        {"initialValue", Kind::null, nullptr},           {"iosStyle", Kind::boolean, false},
        {"isButtons", Kind::boolean, false},             {"isEmail", Kind::boolean, false},
        {"isInt", Kind::boolean, false},                 {"isMultiline", Kind::boolean, false},
        {"isNotEmpty", Kind::boolean, false},            {"isNumeric", Kind::boolean, false},
        {"isReadOnly", Kind::boolean, false},            {"isSmall", Kind::boolean, false},
        {"isVisible", Kind::boolean, true},              {"key", Kind::null, nullptr},
        {"label", Kind::string, ""},                     {"labelWidth", Kind::number_float, 0.0},
        {"maxLength", Kind::number_integer, 0},          {"maxLines", Kind::null, nullptr},
        {"obscureText", Kind::boolean, false},           {"onChanged", Kind::null, nullptr},
        {"parentId", Kind::number_integer, 0},           {"pdfFilePath", Kind::string, ""},
        {"previousValue", Kind::null, nullptr},          {"query", Kind::string, ""},
        {"refresh", Kind::null, nullptr},                {"select", Kind::null, nullptr},
        {"showLoadingForValidate", Kind::boolean, false}, {"showPopupWidgets", Kind::boolean, false},
        {"subForm", Kind::string, ""},                   {"textAlign", Kind::string, "left"},
        {"textStyle", Kind::object, none},               {"validate", Kind::null, nullptr},
        {"value", Kind::null, nullptr},                  {"widthPercentage", Kind::number_float, 100.0},
        {"willShow", Kind::boolean, false},              {"isTag", Kind::boolean, false},
        {"maxWidth", Kind::number_float, 0.0},
    };
    // The sizes are asserted first because the loop below moves through the table and both objects
    // in step and checks only one of them for its end.
    ASSERT_EQ(o.size(), table.size());
    ASSERT_EQ(defaults.size(), table.size());
    size_t i = 0;
    auto d = defaults.begin();
    for (auto it = o.begin(); it != o.end(); ++it, ++d, ++i) {
        EXPECT_EQ(it.key(), table[i].key) << "at " << i;
        EXPECT_EQ(it->type(), table[i].kind) << it.key();
        EXPECT_EQ(d.key(), table[i].key) << "at " << i;
        // The text, so that 0 and 0.0 differ.
        EXPECT_EQ(d->dump(), table[i].read.dump()) << d.key();
    }
    // Host callbacks and the screen key never cross, even when set.
    EXPECT_TRUE(o["validate"].is_null());
    EXPECT_TRUE(o["key"].is_null());
    EXPECT_EQ(o["textStyle"], PluginJson::object());
    EXPECT_EQ(o["expandIcons"], PluginJson::array());
}

// Catches properties that are written or read under each other's key. The whole control is sent
// round once, and then each key is tried alone against a control of defaults.
TEST(ControlJson, EveryPropertyReadsIntoItsOwnKey) {
    const PluginJson full = controlToJson(*fullControl());
    // Written, read and written again: the same text.
    auto back = readOk(full);
    ASSERT_TRUE(back);
    // Comparing the dumped texts covers key order and number format too, which a member-by-member
    // check would miss.
    EXPECT_EQ(controlToJson(*back).dump(), full.dump());
    EXPECT_EQ(back->dropdownItems, fullControl()->dropdownItems);
    EXPECT_EQ(back->maxLines, 3);
    EXPECT_EQ(back->parentId, 77);

    // One key at a time on a control of defaults: only that key changes, so that two keys of one
    // kind read into each other's property show. The defaults are read twice: {} as a text style
    // reads as black 16.
    auto once = readOk(PluginJson{{"fieldName", "full"}, {"controlType", "text"}});
    // Uses the field name of the full control, so that fieldName does not count as a difference
    // below.
    ASSERT_TRUE(once);
    auto twice = readOk(controlToJson(*once));
    ASSERT_TRUE(twice);
    const PluginJson base = controlToJson(*twice);
    // The base must already read back to itself. Otherwise each single-key comparison would also
    // show changes that have nothing to do with the key under test.
    ASSERT_EQ(controlToJson(*readOk(base)).dump(), base.dump());
    int changed = 0;
    for (auto it = full.begin(); it != full.end(); ++it) {
        // Keys with equal values are skipped because they could not show a mix-up. Indexing the
        // constant base requires the key to exist there, which holds since the writer puts out the
        // same keys for any control.
        if (base[it.key()] == *it) continue;
        ++changed;
        PluginJson j = base;
        j[it.key()] = *it;
        PluginJson expected = j;
        // value and previousValue, null, take the initial value.
        if (it.key() == "initialValue") expected["value"] = expected["previousValue"] = *it;
        auto one = readOk(j);
        ASSERT_TRUE(one) << it.key();
        EXPECT_EQ(controlToJson(*one).dump(), expected.dump()) << it.key();
    }
    // All 53 but the five callbacks, the key and the field name.
    EXPECT_EQ(changed, 53 - 6 - 1);
}

TEST(ControlJson, MissingAndNullKeysReadAsTheDefaults) {
    // Every key null reads like every key missing.
    PluginJson allNull = controlToJson(*GenControl::text("x"));
    for (auto& [k, v] : allNull.items()) v = nullptr;
    allNull["fieldName"] = "f";
    allNull["controlType"] = "text";
    auto fromNulls = readOk(allNull);
    auto fromMissing = readOk(minimalControl());
    ASSERT_TRUE(fromNulls && fromMissing);
    EXPECT_EQ(controlToJson(*fromNulls).dump(), controlToJson(*fromMissing).dump());

    const GenControl& c = *fromMissing;
    EXPECT_EQ(c.controlType, GenControlType::text);
    EXPECT_TRUE(c.isVisible);
    EXPECT_TRUE(c.hasSearchBox);
    EXPECT_EQ(c.label, "");
    EXPECT_EQ(c.widthPercentage, 100);
    EXPECT_EQ(c.dropdownDisplayControl, GenDropdownDisplay::code);
    EXPECT_EQ(c.dropdownDisplayList, GenDropdownDisplay::code);
    EXPECT_EQ(c.textAlign, GenTextAlign::left);
    EXPECT_EQ(c.buttonType, GenButtonType::childTable);
    EXPECT_FALSE(c.textStyle);
    EXPECT_FALSE(c.buttonStyle);
    EXPECT_FALSE(c.icon);
    EXPECT_FALSE(c.genCard);
    EXPECT_FALSE(c.neskaSheet);
    EXPECT_FALSE(c.maxLines);
    EXPECT_FALSE(c.dropdownItems);
    EXPECT_TRUE(c.value.isNull());
    EXPECT_FALSE(c.validate || c.onChanged || c.select || c.getArgs || c.refresh || c.key);
}

TEST(ControlJson, ValueAndPreviousValueFallBackToTheInitialValue) {
    // The first read leaves value and previousValue out, so both take "start". Once they are
    // given, each keeps its own text and the initial value no longer matters.
    PluginJson j = minimalControl();
    j["initialValue"] = "start";
    auto c = readOk(j);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value, GenValue("start"));
    EXPECT_EQ(c->previousValue, GenValue("start"));
    j["value"] = "now";
    j["previousValue"] = "before";
    c = readOk(j);
    EXPECT_EQ(c->value, GenValue("now"));
    EXPECT_EQ(c->previousValue, GenValue("before"));
}

TEST(ControlJson, BadObjectsFailWithTheirText) {
    struct Case {
        const char* what;
        PluginJson json;
        const char* error;
    };
    // Starts from a control that reads well and changes one key, so the error can only come from
    // that key.
    auto with = [](const char* key, PluginJson v) {
        PluginJson j = minimalControl();
        j[key] = std::move(v);
        return j;
    };
    // The expected text need only occur within the error, so the "dropdownItems" row pins just the
    // key's name. The field name is checked before the type, which is why {} complains about the
    // former. Enumeration names are case-sensitive. The 32-bit rows sit one step outside the
    // range, at 2147483648 and -2147483649, and 1 << 63 no longer fits a signed 64-bit integer, so
    // it has its own message.
    const std::vector<Case> cases = {
        {"no field name, no type", PluginJson::object(), "fieldName is required and cannot be null or empty"},
        {"empty field name", PluginJson{{"fieldName", ""}}, "fieldName is required and cannot be null or empty"},
        {"no type", PluginJson{{"fieldName", "f"}}, "controlType is required and cannot be null"},
        {"capital type", minimalControl("f", "Text"), "No element"},
        {"unknown type", minimalControl("f", "slider"), "No element"},
        {"capital button", with("buttonType", "Delete"), "No element"},
        {"capital display", with("dropdownDisplayList", "Code"), "No element"},
        {"real maxLength", with("maxLength", 3.5), "\"maxLength\" must be an integer"},
        {"maxLength beyond 32 bits", with("maxLength", std::int64_t{1} << 31), "\"maxLength\" must be an integer of 32 bits"},
        {"maxLength below 32 bits", with("maxLength", -(std::int64_t{1} << 31) - 1), "\"maxLength\" must be an integer of 32 bits"},
        {"maxLines beyond 32 bits", with("maxLines", std::int64_t{1} << 40), "\"maxLines\" must be an integer of 32 bits"},
        {"maxLength beyond 64 bits", with("maxLength", std::uint64_t{1} << 63), "\"maxLength\" must be an integer of 64 bits"},
        {"text boolean", with("isVisible", "true"), "\"isVisible\" must be a boolean"},
        {"number label", with("label", 5), "\"label\" must be a text"},
        {"list of items", with("dropdownItems", PluginJson::array()), "\"dropdownItems\""},
        {"not an object", PluginJson::array(), "must be an object"},
    };
    for (const auto& c : cases) {
        auto r = controlFromJson(c.json);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.error();
    }
}

// The counterpart of the refusals: input that is accepted although it is not in the written form.
// An unknown textAlign falls back to left, unlike an unknown buttonType or controlType, which
// fails the control.
TEST(ControlJson, NumbersAndNamesReadLeniently) {
    PluginJson j = minimalControl();
    j["labelWidth"] = 120;         // a whole number is a real
    j["widthPercentage"] = 50;
    j["textAlign"] = "middle";     // outside the six: left
    j["maxLength"] = 2147483647;   // the largest int
    // Both ends of the 32-bit range must still be read, so the range check has to include its
    // limits.
    j["maxLines"] = -2147483648;
    auto c = readOk(j);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->labelWidth, 120.0);
    EXPECT_EQ(c->widthPercentage, 50.0);
    EXPECT_EQ(c->textAlign, GenTextAlign::left);
    EXPECT_EQ(c->maxLength, 2147483647);
    EXPECT_EQ(c->maxLines, -2147483648);
    j["textAlign"] = "justify";
    EXPECT_EQ(readOk(j)->textAlign, GenTextAlign::justify);
}

TEST(ControlJson, EveryEnumerationNameRoundTrips) {
    // Counts through the underlying numbers, which relies on the enumerators running from 0
    // without gaps and on layout_designer being the last. One added after it would not be tried
    // until this bound is moved; the same goes for delete_ below.
    for (int t = 0; t <= static_cast<int>(GenControlType::layout_designer); ++t) {
        auto c = GenControl::text("x");
        c->controlType = static_cast<GenControlType>(t);
        auto back = readOk(controlToJson(*c));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->controlType, c->controlType) << t;
    }
    for (int t = 0; t <= static_cast<int>(GenButtonType::delete_); ++t) {
        auto c = GenControl::text("x");
        c->buttonType = static_cast<GenButtonType>(t);
        EXPECT_EQ(readOk(controlToJson(*c))->buttonType, c->buttonType) << t;
    }
    auto del = GenControl::buttonDelete();
    // The enumerator has a trailing underscore because delete is a C++ keyword. The written name
    // must not carry it.
    EXPECT_EQ(controlToJson(*del)["buttonType"], "delete");
    EXPECT_EQ(controlToJson(*del)["controlType"], "button");
}

// The reader refuses an empty field name, so the writer makes one up: "fn_" and 36 characters, new
// on each call. The control itself is not changed, so two writings of the same unnamed control
// never give equal texts.
TEST(ControlJson, EmptyFieldNameGoesOutAsAFreshName) {
    auto row = GenControl::row();
    ASSERT_TRUE(row->fieldName.empty());
    std::string a = controlToJson(*row)["fieldName"];
    std::string b = controlToJson(*row)["fieldName"];
    EXPECT_EQ(a.rfind("fn_", 0), 0u);
    EXPECT_EQ(a.size(), 3u + 36u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(row->fieldName.empty());
}

TEST(ControlJson, Colours) {
    EXPECT_EQ(colorToHex(0xFF112233), "#FF112233");
    EXPECT_EQ(colorToHex(0x80ABCDEF), "#80ABCDEF");
    // A colour with alpha 00 is written with six digits instead of eight.
    EXPECT_EQ(colorToHex(0x00112233), "#112233");
    struct Case {
        PluginJson text;
        std::optional<ArgbColor> color;
    };
    // Six digits are read as fully opaque, the leading # may be missing, and hex digits may be in
    // either case. Nine digits, a letter outside hex, or a number in place of a text give no
    // colour.
    const std::vector<Case> cases = {
        {"#FF112233", 0xFF112233}, {"#80112233", 0x80112233}, {"#112233", 0xFF112233},
        {"abcdef", 0xFFABCDEF},    {"#zz1122", std::nullopt}, {"", std::nullopt},
        {"#123456789", std::nullopt}, {12, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new collector for each row keeps an earlier warning from counting for a later one. The
        // check below works both ways: a colour that could not be read must warn, and a readable
        // one must stay silent.
        WarningLines w;
        EXPECT_EQ(parseColor(c.text), c.color) << c.text.dump();
        EXPECT_EQ(w.any("Warning: Failed to parse color from JSON: "), !c.color) << c.text.dump();
    }
    // An unreadable colour leaves the control readable.
    WarningLines w;
    PluginJson j = minimalControl();
    j["backColor"] = "not a colour";
    auto c = readOk(j);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->backColor);
    EXPECT_TRUE(w.any("Warning: Failed to parse color from JSON: not a colour"));
}

TEST(ControlJson, TextStyles) {
    // {} is black 16; a missing style is none.
    PluginJson j = minimalControl();
    j["textStyle"] = PluginJson::object();
    auto c = readOk(j);
    ASSERT_TRUE(c && c->textStyle);
    EXPECT_EQ(c->textStyle->color, 0xFF000000u);
    EXPECT_EQ(c->textStyle->fontSize, 16.0);
    EXPECT_FALSE(c->textStyle->fontWeight);

    struct Case {
        PluginJson json;
        std::optional<int> weight;
        bool italic;
        double size;
    };
    // Only a lower-case w followed by the number is understood as a weight. Any other text tried
    // here, even "bold", reads as 400, while a missing weight stays unset. The style is italic
    // only for "italic"; "oblique" is not.
    const std::vector<Case> cases = {
        {{{"fontWeight", "w700"}}, 700, false, 16},
        {{{"fontWeight", "bold"}}, 400, false, 16},
        {{{"fontWeight", "W700"}}, 400, false, 16},
        {{{"fontStyle", "italic"}, {"fontSize", 12}}, std::nullopt, true, 12},
        {{{"fontStyle", "oblique"}}, std::nullopt, false, 16},
    };
    for (const auto& k : cases) {
        auto s = textStyleFromJson(k.json);
        ASSERT_TRUE(s.ok()) << k.json.dump();
        EXPECT_EQ(s->fontWeight, k.weight) << k.json.dump();
        EXPECT_EQ(s->italic, k.italic) << k.json.dump();
        EXPECT_EQ(s->fontSize, k.size) << k.json.dump();
        // Black is filled in only for {}. A style that has some other key but no colour leaves the
        // colour unset.
        EXPECT_FALSE(s->color) << k.json.dump();
    }

    TextStyle full{.color = 0xFF102030, .fontSize = 13.5, .fontWeight = 600, .fontFamily = "Serif", .italic = true};
    PluginJson w = textStyleToJson(full);
    EXPECT_EQ(w.dump(),
              R"({"color":"#FF102030","fontFamily":"Serif","fontSize":13.5,"fontStyle":"italic","fontWeight":"w600"})");
    EXPECT_EQ(textStyleFromJson(w).value(), full);
}

TEST(ControlJson, IconsTravelAsCodePoints) {
    // The code points come from a list read at build time. If it is empty, the lookups below have
    // nothing to find, so the test stops here with a message that tells why.
    ASSERT_GT(iconCodePointCount(), 0u) << "the icon font's code-point list was not found at build time";
    // Looked up rather than written as a number, so the test does not depend on where the icon
    // font places this glyph.
    auto edit = iconCodePoint("edit");
    ASSERT_TRUE(edit);
    PluginJson w = iconToJson(GenIcon{"edit", 0xFF1967D2});
    EXPECT_EQ(w.dump(), R"({"color":"#FF1967D2","icon":)" + std::to_string(*edit) + R"(,"size":24.0})");
    // A name without a code point is written as {}, the same as no icon at all, so an unknown name
    // does not survive a round trip.
    EXPECT_EQ(iconToJson(GenIcon{"no_such_icon_name", std::nullopt}), PluginJson::object());
    EXPECT_EQ(iconToJson(std::nullopt), PluginJson::object());

    struct Case {
        PluginJson json;
        std::optional<GenIcon> icon;
        bool ok;
    };
    // A size is accepted but has no effect on the icon, so 30 and 30.0 read the same as none. A
    // code point without a glyph gives no icon yet is no error, whereas a text in its place fails.
    const std::vector<Case> cases = {
        {{{"icon", *edit}}, GenIcon{"edit", std::nullopt}, true},
        {{{"icon", *edit}, {"size", 30.0}}, GenIcon{"edit", std::nullopt}, true},
        {{{"icon", *edit}, {"size", 30}, {"color", "#112233"}}, GenIcon{"edit", 0xFF112233}, true},
        {PluginJson::object(), std::nullopt, true},
        {nullptr, std::nullopt, true},
        {{{"size", 24.0}}, std::nullopt, true},
        {{{"icon", 1}}, std::nullopt, true},  // no glyph there
        {{{"icon", "edit"}}, std::nullopt, false},
    };
    for (const auto& k : cases) {
        auto r = iconFromJson(k.json);
        ASSERT_EQ(r.ok(), k.ok) << k.json.dump();
        if (r.ok()) EXPECT_EQ(r.value(), k.icon) << k.json.dump();
    }
    // The unknown code point is tried once more to show that it is reported: the read succeeds
    // with no icon and leaves a warning.
    WarningLines warn;
    EXPECT_FALSE(iconFromJson(PluginJson{{"icon", 1}}).value());
    EXPECT_FALSE(warn.lines.empty());
}

TEST(ControlJson, ButtonStylesAndPaddings) {
    auto c = GenControl::text("x");
    auto style = std::make_shared<ButtonStyles>();
    style->backColor = {0xFF010203, 0xFF040506};
    style->borderColorPressed = {0x80FFFFFF};
    style->borderThickness = 1.5;
    style->foreColor = 0xFF0000FF;
    style->foreColorOver = 0xFF00FF00;
    style->foreColorPressed = 0xFFFF0000;
    // Four different numbers tie each side to its key: the order is left, top, right, bottom,
    // while the JSON lists bottom, left, right, top.
    style->padding = {1, 2, 3, 4};
    style->textStyle = TextStyle{.fontSize = 11};
    c->buttonStyle = style;
    PluginJson o = controlToJson(*c);
    EXPECT_EQ(o["buttonStyle"]["padding"].dump(), R"({"bottom":4.0,"left":1.0,"right":3.0,"top":2.0})");
    std::vector<std::string> keys;
    for (auto it = o["buttonStyle"].begin(); it != o["buttonStyle"].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"backColor", "backColorOver", "backColorPressed", "borderColor",
                                              "borderColorOver", "borderColorPressed", "borderThickness", "foreColor",
                                              "foreColorOver", "foreColorPressed", "padding", "textStyle"}));
    auto back = readOk(o);
    ASSERT_TRUE(back && back->buttonStyle);
    ButtonStyles expected = *style;
    // The original never set italic, but a style that has been written and read again has it as
    // false. Without this line the two would differ in that member alone.
    expected.textStyle.italic = false;
    EXPECT_EQ(*back->buttonStyle, expected);

    // Missing parts: black, empty lists, no thickness or padding, a style with nothing set;
    // unreadable list entries are transparent.
    PluginJson j = minimalControl();
    // Unreadable list entries keep their places as 0 so that the remaining colours do not shift to
    // another position. A padding with one side given takes 0 for the others.
    j["buttonStyle"] = PluginJson{{"backColor", {"#FF000001", "oops", nullptr}}, {"padding", {{"left", 2}}}};
    WarningLines w;
    auto partial = readOk(j);
    ASSERT_TRUE(partial && partial->buttonStyle);
    const ButtonStyles& s = *partial->buttonStyle;
    EXPECT_EQ(s.backColor, (std::vector<ArgbColor>{0xFF000001, 0, 0}));
    EXPECT_TRUE(s.backColorOver.empty());
    EXPECT_EQ(s.borderThickness, 0);
    EXPECT_EQ(s.foreColor, 0xFF000000u);
    EXPECT_EQ(s.padding, (EdgeInsets{2, 0, 0, 0}));
    EXPECT_EQ(s.textStyle, TextStyle{});
    // {} and null: no style.
    j["buttonStyle"] = PluginJson::object();
    EXPECT_FALSE(readOk(j)->buttonStyle);
}

TEST(ControlJson, ExpandIcons) {
    auto edit = *iconCodePoint("edit");
    auto c = GenControl::text("x");
    // The validate callback is given here so that the null in the text below shows it is dropped,
    // as a control's own callbacks are.
    c->expandIcons.emplace_back(GenIcon{"edit", std::nullopt}, "camera", "Take a photo", validateA, "id-1");
    PluginJson o = controlToJson(*c);
    EXPECT_EQ(o["expandIcons"][0].dump(), R"({"uniqueId":"id-1","icon":{"color":null,"icon":)" + std::to_string(edit) +
                                              R"(,"size":24.0},"iconTextKey":"camera","text":"Take a photo","validate":null})");
    auto back = readOk(o);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->expandIcons.size(), 1u);
    EXPECT_EQ(back->expandIcons[0].uniqueId, "id-1");
    EXPECT_EQ(back->expandIcons[0].icon.name, "edit");
    EXPECT_FALSE(back->expandIcons[0].validate);

    struct Case {
        const char* what;
        PluginJson entry;
        bool ok;
    };
    const PluginJson icon = {{"icon", edit}};
    // Icon, text and iconTextKey are required; a missing uniqueId is replaced by a new one. This
    // reader is stricter than iconFromJson: the size must be a real, so 20.0 is read and 20 fails
    // the control, and an icon without a code point is an error, not an absent icon.
    const std::vector<Case> cases = {
        {"no uniqueId", {{"icon", icon}, {"text", "t"}, {"iconTextKey", "k"}}, true},
        {"real size", {{"icon", {{"icon", edit}, {"size", 20.0}}}, {"text", "t"}, {"iconTextKey", "k"}}, true},
        {"integer size", {{"icon", {{"icon", edit}, {"size", 20}}}, {"text", "t"}, {"iconTextKey", "k"}}, false},
        {"no text", {{"icon", icon}, {"iconTextKey", "k"}}, false},
        {"no key", {{"icon", icon}, {"text", "t"}}, false},
        {"no icon", {{"text", "t"}, {"iconTextKey", "k"}}, false},
        {"icon without code point", {{"icon", PluginJson::object()}, {"text", "t"}, {"iconTextKey", "k"}}, false},
    };
    for (const auto& k : cases) {
        PluginJson j = minimalControl();
        j["expandIcons"] = PluginJson::array({k.entry});
        auto r = controlFromJson(j);
        ASSERT_EQ(r.ok(), k.ok) << k.what << ": " << r.error();
        if (r.ok()) EXPECT_EQ(r.value()->expandIcons.at(0).uniqueId.size(), 36u) << k.what;
    }
    PluginJson j = minimalControl();
    j["expandIcons"] = PluginJson::array({{{"icon", icon}, {"text", "t"}, {"iconTextKey", "k"}}});
    // The same JSON is read twice and gives two different ids, so an entry sent without a uniqueId
    // cannot be recognised again after a second read.
    EXPECT_NE(readOk(j)->expandIcons[0].uniqueId, readOk(j)->expandIcons[0].uniqueId);
}

TEST(ControlJson, ValuesKeepTheirKind) {
    auto edit = *iconCodePoint("edit");
    struct Case {
        PluginJson json;
        GenValue value;
    };
    // A text becomes a date only when it has the full form with a T between date and time; a bare
    // date, or one with a space there, stays text. Texts holding an object with isSelected or icon
    // are unpacked, but a text holding a chart is not. Texts that look like numbers, booleans or
    // null stay texts. Objects of type "pie" or "line" become charts, and other lists and objects
    // are kept as their JSON text.
    const std::vector<Case> cases = {
        {nullptr, GenValue()},
        {"2024-03-05T14:30:00.123", DateTime::local(2024, 3, 5, 14, 30, 0, 123)},
        {"2024-03-05T14:30:00.123456", DateTime::local(2024, 3, 5, 14, 30, 0, 123).addMicros(456)},
        {"2024-03-05T14:30:00.000Z", DateTime::utc(2024, 3, 5, 14, 30, 0)},
        {"2024-03-05T14:30:00", DateTime::local(2024, 3, 5, 14, 30, 0)},
        {"2024-03-05", "2024-03-05"},
        {"2024-03-05 14:30:00", "2024-03-05 14:30:00"},
        {PluginJson{{"isSelected", true}}, ButtonValue{true}},
        {PluginJson{{"isSelected", nullptr}}, ButtonValue{false}},
        {R"({"isSelected":true})", ButtonValue{true}},
        {PluginJson{{"icon", edit}}, GenIcon{"edit", std::nullopt}},
        {"{\"icon\":" + std::to_string(edit) + "}", GenIcon{"edit", std::nullopt}},
        {"123", "123"},
        {"true", "true"},
        {"null", "null"},
        {"007", "007"},
        {"1.5", "1.5"},
        {R"({"other":1})", R"({"other":1})"},
        {"[1,2]", "[1,2]"},
        {123, 123},
        {1.5, 1.5},
        {false, false},
        {PluginJson::array({1, "a"}), R"([1,"a"])"},
        {PluginJson{{"a", 1}}, R"({"a":1})"},
        {PluginJson{{"type", "pie"}, {"pieData", PluginJson::array()}},
         ChartMap::make(PluginJson{{"type", "pie"}, {"pieData", PluginJson::array()}})},
        {PluginJson{{"type", "line"}}, ChartMap::make(PluginJson{{"type", "line"}})},
        {PluginJson{{"type", "bar"}}, R"({"type":"bar"})"},
        {PluginJson{{"type", "Pie"}}, R"({"type":"Pie"})"},
        {R"({"type":"pie"})", R"({"type":"pie"})"},
    };
    for (const auto& k : cases) {
        auto r = deserializeValue(k.json);
        ASSERT_TRUE(r.ok()) << k.json.dump() << ": " << r.error();
        EXPECT_EQ(r.value(), k.value) << k.json.dump() << " read as " << r.value().toText();
    }
    // isSelected takes a boolean or null. Anything else tried under that key is an error and is
    // not kept as text.
    EXPECT_FALSE(deserializeValue(PluginJson{{"isSelected", "yes"}}).ok());

    WarningLines w;
    // The text has the shape of a date, but month 13 and hour 99 do not exist. The value stays as
    // the text it came as, and a warning says so.
    EXPECT_EQ(deserializeValue("2024-13-45T99:00:00").value(), GenValue("2024-13-45T99:00:00"));
    EXPECT_TRUE(w.any("Warning: Failed to parse DateTime from ISO 8601 string: 2024-13-45T99:00:00"));
}

TEST(ControlJson, ValuesAreWrittenByKind) {
    // Three digits are written after the second, and six only when there are microseconds: .123
    // against .123456. UTC times end in Z and local ones do not, which is how the reader tells
    // them apart.
    EXPECT_EQ(serializeValue(DateTime::local(2024, 3, 5, 14, 30, 0, 123)), "2024-03-05T14:30:00.123");
    EXPECT_EQ(serializeValue(DateTime::local(2024, 3, 5, 14, 30, 0, 123).addMicros(456)), "2024-03-05T14:30:00.123456");
    EXPECT_EQ(serializeValue(DateTime::utc(2024, 3, 5, 14, 30, 0)), "2024-03-05T14:30:00.000Z");
    EXPECT_EQ(serializeValue(ButtonValue{true}).dump(), R"({"isSelected":true})");
    EXPECT_EQ(serializeValue(GenValue("123")), "123");
    EXPECT_EQ(serializeValue(GenValue(7)), 7);
    EXPECT_TRUE(serializeValue(GenValue()).is_null());

    // A text field holding "123" comes back as the text "123", not a number.
    auto c = GenControl::textField("code", "Code");
    c->value = GenValue("123");
    // A leading zero would be lost if the text passed through a number, so "007" shows that it
    // never does.
    c->initialValue = GenValue("007");
    c->previousValue = DateTime::local(2025, 1, 2, 3, 4, 5);
    auto back = readOk(controlToJson(*c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, GenValue("123"));
    EXPECT_EQ(back->initialValue, GenValue("007"));
    EXPECT_EQ(back->previousValue, GenValue(DateTime::local(2025, 1, 2, 3, 4, 5)));
}

TEST(ControlJson, ChartsComeBackAsCharts) {
    PieChartData pie;
    // One slice has a colour and the other has none, so both forms have to survive the trip.
    pie.pieData = {{"North", 3, 0xFF112233}, {"South", 1, std::nullopt}};
    pie.showLegend = true;
    LineChartData line;
    line.xLabels = {"Jan", "Feb"};
    // The pointers refer to the two local objects above. Going through the base class lets one
    // loop body check both chart kinds by way of toMap.
    for (const BaseChartData* data : std::vector<const BaseChartData*>{&pie, &line}) {
        auto chart = GenControl::chart("sales", ChartMap::make(data->toMap()), "Sales");
        auto back = readOk(controlToJson(*chart));
        ASSERT_TRUE(back);
        // previousValue, written null, takes the initial value as every null value does.
        for (const GenValue* v : {&back->initialValue, &back->value, &back->previousValue}) {
            ASSERT_TRUE(v->is<ChartMapPtr>()) << v->toText();
            EXPECT_EQ(*v, chart->initialValue);
            // What the chart control draws from.
            auto read = ChartDataFactory::fromMap(v->get<ChartMapPtr>()->map);
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read.value()->toMap(), data->toMap());
        }
    }
}

// The text reader reads as it goes; the tree reader reads the parsed tree. Both give the same.
TEST(ControlJson, TextIsReadAsItsParsedTree) {
    const std::string full = controlToJson(*fullControl()).dump();
    const std::string minimal = minimalControl("m").dump();
    PluginJson reversed = PluginJson::object();
    const PluginJson fullJson = PluginJson::parse(full);
    // Relies on PluginJson keeping insertion order. It gives the text reader a control whose
    // fieldName and controlType do not come where the writer puts them.
    for (auto it = fullJson.rbegin(); it != fullJson.rend(); ++it) reversed[it.key()] = *it;
    // A key given twice in a nested control of more than 16 keys, and in a small nested object.
    PluginJson inCard = fullJson;
    std::string innerControl = inCard["genCard"]["columns"][0]["controls"][0].dump();
    std::string twiceInCard = full;
    // The inner control's text is found unchanged in the full one because the parsed tree keeps
    // its key order and dumps the same way. Its closing brace is cut off and two keys it already
    // has are added before a new one.
    twiceInCard.replace(twiceInCard.find(innerControl), innerControl.size(),
                        innerControl.substr(0, innerControl.size() - 1) + R"(,"label":"again","isSmall":true})");
    // k lists inside one another around a value: the value sits at level 3 + k.
    auto nested = [](int k, const std::string& inside) {
        return R"([{"fieldName":"d","controlType":"text","value":)" + std::string(k, '[') + inside +
               std::string(k, ']') + "}]";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // null: read
    };
    // Rows 3 to 6 are looked up by index after the loop, so a new row belongs behind them. The
    // depth limit is 32 levels: with 29 lists around it the value sits at 3 + 29 = 32 and is read,
    // and with 30 it sits at 33 and fails.
    const std::vector<Case> cases = {
        {"full and minimal", "[" + full + "," + minimal + "]", nullptr},
        {"keys in reverse order", "[" + reversed.dump() + "]", nullptr},
        {"empty list", "[]", nullptr},
        {"a key twice", R"([{"fieldName":"a","controlType":"text","label":"one","label":"two"}])", nullptr},
        {"a key twice, then null", R"([{"fieldName":"a","controlType":"text","label":"one","label":null}])", nullptr},
        {"a style key twice",
         R"([{"fieldName":"a","controlType":"text","textStyle":{"fontSize":12,"color":"#FF000001","fontSize":14}}])", nullptr},
        {"a key twice in a card's control", "[" + twiceInCard + "]", nullptr},
        {"unknown keys", R"([{"x":{"a":[1,{"b":2}]},"fieldName":"a","y":[[]],"controlType":"text","z":7}])", nullptr},
        {"a value at level 32", nested(29, "1"), nullptr},
        {"a value at level 33", nested(30, "1"), "nested deeper than 32 levels"},
        {"a list at level 32", nested(29, "[]"), nullptr},
        {"a list at level 33", nested(30, "[]"), "nested deeper than 32 levels"},
        {"null in the list", "[null]", "\"control\" must be an object"},
        {"a number in the list", "[" + minimal + ",5]", "\"control\" must be an object"},
        {"a list in the list", "[[" + minimal + "]]", "\"control\" must be an object"},
        {"an object", "{}", "\"controls\" must be a list"},
        {"a number", "5", "\"controls\" must be a list"},
        {"a text", "\"[]\"", "\"controls\" must be a list"},
        {"a bad control first",
         R"([{"fieldName":"a"},{"fieldName":"b","controlType":"text"},{"fieldName":"c","controlType":"Text"}])",
         "controlType is required and cannot be null"},
        {"a bad control last", "[" + minimal + R"(,{"fieldName":"c","controlType":"Text"}])", "No element"},
        {"a bad control, then a bad text", R"([{"fieldName":"a"},])", "not a valid JSON text"},
        {"a text after the list", "[]x", "not a valid JSON text"},
        {"nothing", "", "not a valid JSON text"},
    };
    for (const auto& c : cases) {
        auto viaText = controlsFromJsonString(c.text);
        // Parsing with exceptions turned off gives a discarded tree for text that is not JSON,
        // which the check below uses to tell bad syntax from a bad control.
        PluginJson tree = PluginJson::parse(c.text, nullptr, false);
        if (c.error) {
            ASSERT_FALSE(viaText.ok()) << c.what;
            EXPECT_NE(viaText.error().find(c.error), std::string::npos) << c.what << ": " << viaText.error();
        } else {
            ASSERT_TRUE(viaText.ok()) << c.what << ": " << viaText.error();
        }
        // There is no tree to compare with, so only the message is checked. It must be the syntax
        // message even when a bad control came earlier in the text, so the text reader may not
        // report a control's error before it has seen the end.
        if (tree.is_discarded()) {
            EXPECT_EQ(viaText.error(), "not a valid JSON text") << c.what;
            continue;
        }
        auto viaTree = controlsFromJson(tree);
        ASSERT_EQ(viaText.ok(), viaTree.ok()) << c.what;
        if (viaText.ok())
            EXPECT_EQ(controlsToJson(viaText.value()).dump(), controlsToJson(viaTree.value()).dump()) << c.what;
        else
            EXPECT_EQ(viaText.error(), viaTree.error()) << c.what;
    }
    // What the repeated keys read as.
    EXPECT_EQ(controlsFromJsonString(cases[3].text).value().at(0)->label, "two");
    EXPECT_EQ(controlsFromJsonString(cases[4].text).value().at(0)->label, "");
    EXPECT_EQ(controlsFromJsonString(cases[5].text).value().at(0)->textStyle->fontSize, 14.0);
    // Follows the path the repeated keys were inserted at, to show that the last one also wins
    // inside a control nested in a card.
    const GenControlPtr inner = controlsFromJsonString(cases[6].text).value().at(0)->genCard->columns.at(0).controls.at(0);
    EXPECT_EQ(inner->label, "again");
    EXPECT_TRUE(inner->isSmall);
}

TEST(ControlJson, TextsBeyondTheLimitsFail) {
    EXPECT_FALSE(controlsFromJsonString("not json").ok());
    EXPECT_FALSE(controlsFromJsonString("{}").ok());
    EXPECT_TRUE(controlsFromJsonString("[]").ok());

    // Forty lists inside one another are valid JSON, so only the depth limit can refuse them.
    std::string deep = std::string(40, '[') + std::string(40, ']');
    auto r = controlsFromJsonString(deep);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("nested deeper than 32"), std::string::npos);
    // Brackets inside texts do not count.
    PluginJson one = minimalControl();
    // A hundred brackets would be far beyond the limit if depth were counted on the raw characters
    // without regard to quotes.
    one["label"] = std::string(100, '[');
    EXPECT_TRUE(controlsFromJsonString(PluginJson::array({one}).dump()).ok());

    PluginJson nested = PluginJson::array();
    // Each turn puts one more list around the last. The tree goes straight to controlFromJson,
    // which shows that the depth limit does not depend on the text reader.
    for (int i = 0; i < 40; ++i) nested = PluginJson::array({nested});
    PluginJson j = minimalControl();
    j["value"] = nested;
    EXPECT_FALSE(controlFromJson(j).ok());

    // The filler is blank space, so the text is a valid empty list that is two characters over the
    // limit, and only its size can be the reason it fails.
    std::string big = "[" + std::string(kPluginJsonMaxTextSize, ' ') + "]";
    r = controlsFromJsonString(big);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("larger than 10 MB"), std::string::npos);
}

}  // namespace
}  // namespace neska
