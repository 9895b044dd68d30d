/*
 * Exercises one dictionary field at a time against an in-memory record: reading, setting,
 * counting, resizing and formatting a property, and the checks DicFieldMap::add makes on a
 * definition. The tests take ready fields from the sample dictionary, or build a DicFieldMap over
 * a record schema when they need a definition of their own. Setting and resizing report failure as
 * a returned text that is empty on success. Reading a record of the wrong type throws, and so does
 * adding a definition that does not fit the record.
 */
#include "model/dictionary/dic_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/dictionary/dic_table.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "sample_table.h"

namespace neska::test {
namespace {

using DicFieldTest = DictionaryTest;

// The name is streamed into the expectation, so that a failure inside a table of cases tells which
// field was not found.
const DicField& fieldOf(const DicSample& t, const char* name) {
    const DicField* f = t.field(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

// One record serves the whole table of cases, so a stored value is still there when the next row
// runs. After "abc" is stored in name, the refused absent value and the refused integer must both
// leave "abc" standing.
TEST_F(DicFieldTest, ScalarSetTakesOnlyTheFieldsKind) {
    DicSample t;
    SampleRecord r;
    struct Case {
        const char* field;
        FieldValue value;
        bool stored;
    };
    const Case cases[] = {
        {"name", std::string("abc"), true},
        {"name", std::monostate{}, false},  // absent is not the empty text
        {"name", int64_t{3}, false},
        {"note", std::monostate{}, true},  // a memo may hold no value
        {"note", std::string("memo"), true},
        {"qty", int64_t{7}, true},
        {"qty", 7.0, false},  // a decimal is not an integer
        {"price", 2.5, true},
        {"price", int64_t{2}, false},  // an integer is not a decimal
        {"active", true, true},
        {"active", int64_t{1}, false},
        {"when", DateTime::local(2024, 3, 1, 10, 0, 0), true},
        {"when", std::monostate{}, true},
        {"when", std::string("2024-03-01"), false},
    };
    for (const Case& c : cases) {
        const DicField& f = fieldOf(t, c.field);
        // Read just before the set, because earlier rows have changed the record; comparing a
        // refused row with the default value would be wrong.
        const FieldValue before = f.get(r, std::nullopt);
        const std::string error = f.set(r, std::nullopt, c.value);
        if (c.stored) {
            EXPECT_EQ(error, "") << c.field;
            EXPECT_EQ(f.get(r, 5), c.value) << c.field;  // the index is ignored
        } else {
            EXPECT_NE(error, "") << c.field;
            EXPECT_NE(error.find(c.field), std::string::npos) << error;
            EXPECT_EQ(f.get(r, std::nullopt), before) << c.field;
        }
        // A scalar has no list behind it: its count is 0, not 1, and its resize slot stays empty.
        // Code that walks over fields must test the slot before calling it.
        EXPECT_EQ(f.count(r), 0);
        EXPECT_FALSE(f.resize);
    }
    // The full wording is fixed here once. The kind follows the type of the value and not its
    // size, so 7.0 is called a decimal although it is a whole number.
    EXPECT_EQ(fieldOf(t, "qty").set(r, std::nullopt, 7.0), "set qty: integer expected, decimal given");
}

// Accessors receive the record as its base type, so the table can be checked only at run time.
// Readers have no room for an error in their result and throw, while set and resize answer with
// their usual error text.
TEST_F(DicFieldTest, RecordOfAnotherTableIsRefused) {
    DicSample t;
    User u;
    u.name = "Jo";
    const DicField& name = fieldOf(t, "name");
    EXPECT_THROW(name.get(u, std::nullopt), DicTypeError);
    EXPECT_THROW(name.count(u), DicTypeError);
    EXPECT_THROW(name.toText(u, std::nullopt, ""), DicTypeError);
    // The refusal must come before the write, as the name still being "Jo" confirms.
    EXPECT_EQ(name.set(u, std::nullopt, std::string("Al")), "name: a record of User is not a record of the table Sample");
    EXPECT_EQ(u.name, "Jo");
    EXPECT_NE(fieldOf(t, "tags").resize(u, {}), "");
}

TEST_F(DicFieldTest, BindsRealRecordsAndTheirBaseFields) {
    DicFieldMap m("User", User::recordSchema());
    m.add({.name = "userId", .apiName = "userid", .type = "C", .length = 8});
    m.add({.name = "email", .apiName = "email", .type = "C", .length = 60});
    m.add({.name = "externalIntId", .apiName = "sqlid", .type = "I", .length = 10});
    User u;
    // The order of these calls matters: userId is filled first, then refuses the absent value, and
    // must still hold "JO" below. The email is optional in the record and accepts the same absent
    // value.
    EXPECT_EQ(m.find("userId")->set(u, std::nullopt, std::string("JO")), "");
    EXPECT_EQ(m.find("email")->set(u, std::nullopt, std::monostate{}), "");
    EXPECT_NE(m.find("userId")->set(u, std::nullopt, std::monostate{}), "");
    EXPECT_EQ(m.find("externalIntId")->set(u, std::nullopt, int64_t{42}), "");
    EXPECT_EQ(u.userId, "JO");
    EXPECT_FALSE(u.email);
    EXPECT_EQ(u.externalIntId, 42);
    // The width of 4 pads an integer on the left, so 42 gets two leading blanks.
    EXPECT_EQ(m.find("externalIntId")->toText(u, std::nullopt, "l=4"), "  42");
}

TEST_F(DicFieldTest, ListGetGivesTheElementOrTheEmptyValue) {
    DicSample t;
    SampleRecord r;
    r.tags = {"A", "B", "C"};
    r.amounts = {1.5, 2.5};
    r.flags = {true};
    const DicField& tags = fieldOf(t, "tags");
    EXPECT_EQ(tags.get(r, 1), FieldValue(std::string("B")));
    // Null, one below the first and one past the last of three tags. Index 3 also lies outside the
    // shorter lists of two amounts and one flag, so one set of bad indexes serves the three
    // fields. The answer has the element's kind: empty text, 0.0 or false.
    for (std::optional<int64_t> bad : {std::optional<int64_t>(), std::optional<int64_t>(-1), std::optional<int64_t>(3)}) {
        EXPECT_EQ(tags.get(r, bad), FieldValue(std::string()));
        EXPECT_EQ(fieldOf(t, "amounts").get(r, bad), FieldValue(0.0));
        EXPECT_EQ(fieldOf(t, "flags").get(r, bad), FieldValue(false));
    }
    EXPECT_EQ(tags.count(r), 3);
    EXPECT_EQ(fieldOf(t, "flags").count(r), 1);

    LookupTable lt;
    lt.lengthAlphas = {10, 20};
    // fromList works on a list held in a FieldValue, without a record or a field. Past the end it
    // gives the zero of the element type, here an integer 0.
    EXPECT_EQ(DicField::fromList(FieldValue(lt.lengthAlphas), 7), FieldValue(int64_t{0}));
    EXPECT_EQ(DicField::fromList(FieldValue(lt.lengthAlphas), 1), FieldValue(int64_t{20}));
    // A value that is no list has no element type to take an empty value from, so the result is
    // the absent value, even for index 0.
    EXPECT_EQ(DicField::fromList(FieldValue(std::string("x")), 0), FieldValue());
}

TEST_F(DicFieldTest, ListSetOutsideTheListFailsAndStoresNothing) {
    DicSample t;
    SampleRecord r;
    r.tags = {"A", "B", "C"};
    const DicField& tags = fieldOf(t, "tags");
    // The upper bound in the message is the size less one: three tags give [0 .. 2], and index 3
    // is the first one refused. Setting never lengthens the list; that is left to resize.
    EXPECT_EQ(tags.set(r, 3, std::string("X")), "set tags: index 3 is out [0 .. 2]");
    EXPECT_EQ(tags.set(r, std::nullopt, std::string("X")), "set tags: index null is out [0 .. 2]");
    EXPECT_EQ(tags.set(r, -1, std::string("X")), "set tags: index -1 is out [0 .. 2]");
    // The index is valid here, so the refusal can come from the kind alone.
    EXPECT_EQ(tags.set(r, 0, int64_t{1}), "set tags: text expected, integer given");
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(tags.set(r, 2, std::string("X")), "");
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A", "B", "X"}));

    // With no elements the size less one is -1, which is why the range of an empty list reads [0
    // .. -1].
    EXPECT_EQ(fieldOf(t, "amounts").set(r, 0, 1.0), "set amounts: index 0 is out [0 .. -1]");
    r.flags = {false, false};
    // A vector of bool packs its elements and has no plain bool reference to assign through, so
    // storing into it deserves a case of its own.
    EXPECT_EQ(fieldOf(t, "flags").set(r, 1, true), "");
    EXPECT_EQ(r.flags, (std::vector<bool>{false, true}));
}

TEST_F(DicFieldTest, ListResizeFollowsTheCountsThenTheConfiguredCount) {
    DicSample t;
    SampleRecord r;
    const DicField& tags = fieldOf(t, "tags");
    r.tags = {"A", "B", "C", "D", "E"};
    // The count is looked up under the field's own repeat key. Five tags and a count of 2 keep the
    // first two and drop the rest.
    EXPECT_EQ(tags.resize(r, {{"CUST_ANA", 2}}), "");
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A", "B"}));
    r.tags = {"A"};
    // Growing from 1 to 3 appends empty texts. The count given for "VAT" belongs to another key
    // and leaves the tags alone.
    EXPECT_EQ(tags.resize(r, {{"CUST_ANA", 3}, {"VAT", 9}}), "");
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A", "", ""}));

    r.amounts = {1.0};
    EXPECT_EQ(fieldOf(t, "amounts").resize(r, {}), "");  // "VAT" is 3 by default
    EXPECT_EQ(r.amounts, (std::vector<double>{1.0, 0.0, 0.0}));

    DicFieldMap m("Sample", SampleRecord::recordSchema());
    // This key is neither among the counts passed nor among the configured ones. Resize then
    // reports it and keeps the list, since treating the unknown count as 0 would wipe the data.
    m.add({.name = "tags", .apiName = "tags", .type = "C", .length = 8, .repeatCountKey = "NO_SUCH_COUNT"});
    r.tags = {"A"};
    EXPECT_EQ(m.find("tags")->resize(r, {}), "Count key 'NO_SUCH_COUNT' not found");
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A"}));
}

TEST_F(DicFieldTest, ToTextFormatsByKindAndMarksBadIndexes) {
    DicSample t;
    SampleRecord r;
    r.name = "abc";
    r.qty = 3;
    r.price = 2.5;
    r.active = true;
    r.tags = {"A", "B"};
    r.amounts = {1.5};
    struct Case {
        const char* field;
        std::optional<int64_t> index;
        const char* format;
        const char* expected;
    };
    // A bad index produces a marked text, blanks included, instead of an exception. Its upper
    // bound is again the size less one. A true flag without a format shows nothing, and a decimal
    // gets two places unless "d=" says otherwise.
    const Case cases[] = {
        {"name", std::nullopt, "l=5", "abc  "},
        {"note", std::nullopt, "l=3", "   "},  // no value counts as the empty text
        {"qty", std::nullopt, "", "3"},
        {"price", std::nullopt, "l=6", "  2.50"},
        {"active", std::nullopt, "", ""},
        {"active", std::nullopt, "t=Yes f=No", "Yes"},
        {"when", std::nullopt, "l=4", "    "},
        {"tags", 1, "l=5", "B"},  // list texts are neither cut nor padded
        {"tags", 2, "", " index 2 out of range [0..1] "},
        {"tags", std::nullopt, "", " index null "},
        {"amounts", 0, "d=1", "1.5"},
        {"amounts", -1, "", " index -1 out of range [0..0] "},
        {"flags", 0, "", " index 0 out of range [0..-1] "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldOf(t, c.field).toText(r, c.index, c.format), c.expected) << c.field << " " << c.format;
    // Set after the loop because the row for "when" above needs a record without a date.
    r.when = DateTime::local(2024, 3, 1, 10, 0, 0);
    EXPECT_EQ(fieldOf(t, "when").toText(r, std::nullopt, "f=yyyy"), "2024");
}

TEST_F(DicFieldTest, DefinitionsThatDoNotFitTheRecordAreRejected) {
    const DicField bad[] = {
        {.name = "nosuch", .apiName = "x", .type = "C", .length = 1},
        {.name = "qty", .apiName = "qty", .type = "F", .length = 6},     // an integer property
        {.name = "price", .apiName = "price", .type = "I", .length = 6},  // a decimal property
        {.name = "name", .apiName = "name", .type = "D", .length = 6},
        {.name = "name", .apiName = "name", .type = "X", .length = 6},
        {.name = "tags", .apiName = "tags", .type = "C", .length = 8},  // a list without a repeat key
        {.name = "name", .apiName = "name", .type = "C", .length = 8, .repeatCountKey = "VAT"},
        {.name = "=total", .apiName = "", .type = "F", .length = 8, .family = "="},  // computed, no get
    };
    for (const DicField& f : bad) {
        // A new map for each definition, since several rows share the name "name" and must be
        // refused for their own mismatch, not as duplicates.
        DicFieldMap m("Sample", SampleRecord::recordSchema());
        EXPECT_THROW(m.add(f), std::logic_error) << f.name << " " << f.type;
    }
    DicFieldMap m("Sample", SampleRecord::recordSchema());
    m.add({.name = "name", .apiName = "name", .type = "C", .length = 8});
    EXPECT_THROW(m.add({.name = "name", .apiName = "name2", .type = "C", .length = 8}), std::logic_error);
}

// The record's field table is the one place of the server keys: a field takes its property's,
// a key given again must be the same, and a table the server does not have sends nothing.
TEST_F(DicFieldTest, ServerKeysComeFromTheRecordProperty) {
    DicFieldMap m("Sample", SampleRecord::recordSchema());
    m.add({.name = "paymentId", .type = "C", .length = 6});
    m.add({.name = "name", .apiName = "name", .type = "C", .length = 8});
    m.add({.name = "localNote", .type = "C", .length = 5, .isLocal = true});
    m.add({.name = "externalIntId", .type = "I", .length = 10});  // a common field
    // The definition gave no server key, so this one was filled in from the record's property.
    EXPECT_EQ(m.find("paymentId")->apiName, "payid");
    EXPECT_EQ(m.find("name")->apiName, "name");
    EXPECT_EQ(m.find("localNote")->apiName, "");
    EXPECT_EQ(m.find("externalIntId")->apiName, "sqlid");
    EXPECT_THROW(m.add({.name = "qty", .apiName = "quantity", .type = "I", .length = 6}), std::logic_error);
    // A refused definition must not stay behind half registered.
    EXPECT_FALSE(m.contains("qty"));

    // The same paymentId gets an empty key here, because this record's table is unknown to the
    // server; naming a key explicitly is then an error.
    DicFieldMap local("AdminSample", AdminSampleRecord().schema());
    local.add({.name = "paymentId", .type = "C", .length = 6});
    EXPECT_EQ(local.find("paymentId")->apiName, "");
    EXPECT_THROW(local.add({.name = "name", .apiName = "name", .type = "C", .length = 8}), std::logic_error);
}

TEST_F(DicFieldTest, OwnAccessorsStayAndComputedFieldsStoreNothing) {
    DicFieldMap m("Sample", SampleRecord::recordSchema());
    // Adding a field fills the empty accessor slots and keeps those already given, so a custom
    // getter can stand beside the standard setter.
    m.add({.name = "name", .apiName = "name", .type = "C", .length = 8,
           .get = [](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
               return "<" + static_cast<const SampleRecord&>(r).name + ">";
           }});
    m.add({.name = "total", .apiName = "", .type = "F", .length = 8, .family = "=",
           .toText = [](const BaseConvert&, std::optional<int64_t>, std::string_view) { return std::string("9.00"); },
           .get = [](const BaseConvert&, std::optional<int64_t>) -> FieldValue { return 9.0; }});
    SampleRecord r;
    EXPECT_EQ(m.find("name")->set(r, std::nullopt, std::string("ab")), "");  // the standard set remains
    // The brackets come from the getter; the record itself holds plain "ab".
    EXPECT_EQ(m.find("name")->get(r, std::nullopt), FieldValue(std::string("<ab>")));
    const DicField& total = *m.find("total");
    // Setting a computed field reports success and changes nothing, so code that writes a row of
    // fields need not skip it.
    EXPECT_EQ(total.set(r, std::nullopt, 1.0), "");
    EXPECT_EQ(total.get(r, std::nullopt), FieldValue(9.0));
    EXPECT_EQ(total.count(r), 0);
    EXPECT_FALSE(total.resize);
}

}  // namespace
}  // namespace neska::test
