/*
 * Checks what a single filter answers on one fixed record, with no database involved. Two small
 * builders make the conditions: one leaves the last member of the condition at its default, the
 * other sets it to ask for the text reading of the filter grammar. A table pairs filters with the
 * expected answer, and one loop runs the table against the same sample record. The expected
 * answers therefore depend on the exact values of that record, and changing one of them means
 * going through the table again.
 */
#include "store/objectdb_dao/object_db_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/om_api/item.h"

namespace neska {
namespace {

// Leaves the fifth member of the condition at its default, so kinds are kept apart: the text "3"
// does not match an integer 3 here, though it does through grammarText.
ObjectDbFilter cond(const std::string& field, ObjectDbOp op, DynValue value, bool caseSensitive = true) {
    return ObjectDbFilter::where({field, op, std::move(value), caseSensitive});
}

// A text test as the filter grammar reads it.
ObjectDbFilter grammarText(const std::string& field, ObjectDbOp op, const char* text) {
    // The case flag is false and the fifth member true. In this reading the field's value is
    // tested as text, and only ASCII letters fold: "sTOEL" finds "Stoel", but "éTÉ" does not find
    // "Été".
    return ObjectDbFilter::where({field, op, DynValue(text), false, true});
}

Item sampleItem() {
    Item item;
    // Read as a double this id would round to 9007199254740992, and the row that compares it with
    // that number would wrongly match.
    item.id = 9007199254740993;  // 2^53 + 1: not a double
    item.itemId = "Été-42";
    item.names = {"Chaise", "Stoel"};
    // Kept without a value for the rows on absence: it equals null and differs from a text, but is
    // not less than one and contains not even the empty text.
    item.comment = std::nullopt;
    item.isHidden = true;
    item.salePrice = 10.0;
    item.purchaseDelayInDay = 3;
    item.sysModificationDateTime = DateTime::utc(2024, 5, 1, 8, 0);
    return item;
}

TEST(ObjectDbFilter, ConditionsCompareEachKindOfField) {
    using Op = ObjectDbOp;
    struct Case {
        const char* what;
        ObjectDbFilter filter;
        bool matches;
    };
    // In C++ a NaN is unequal to everything, yet the table expects notEqual against NaN to give
    // false, so that operator cannot be a plain != on doubles.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Decimals are compared with a tolerance: 10.0 and 10.000000000001 count as equal, so neither
    // greater nor notEqual holds between them, while 9.9999 is far enough away for greater to
    // hold. An unknown field matches not even null, unlike a known field without a value.
    const Case cases[] = {
        {"accented capitals fold", cond("itemId", Op::equal, "éTÉ-42", false), true},
        {"case-sensitive text", cond("itemId", Op::equal, "été-42"), false},
        {"starts with, folded", cond("itemId", Op::startsWith, "ÉTÉ", false), true},
        {"ends with", cond("itemId", Op::endsWith, "-42"), true},
        {"contains needs a text field", cond("purchaseDelayInDay", Op::contains, "3"), false},
        {"text ordering", cond("itemId", Op::greater, "A"), true},
        {"list: any element", cond("names", Op::equal, "stoel", false), true},
        {"list: none", cond("names", Op::contains, "tafel", false), false},
        {"decimal field, integer value", cond("salePrice", Op::equal, 10), true},
        {"within tolerance", cond("salePrice", Op::equal, 10.000000000001), true},
        {"outside tolerance", cond("salePrice", Op::greater, 9.9999), true},
        {"not greater when equal within tolerance", cond("salePrice", Op::greater, 10.000000000001), false},
        {"NaN matches nothing", cond("salePrice", Op::lessOrEqual, nan), false},
        {"64-bit ids compare exactly", cond("id", Op::equal, int64_t{9007199254740992}), false},
        {"64-bit ids, equal", cond("id", Op::greaterOrEqual, int64_t{9007199254740993}), true},
        {"boolean", cond("isHidden", Op::equal, true), true},
        {"booleans order false first", cond("isHidden", Op::greater, false), true},
        {"absent equals null", cond("comment", Op::equal, DynValue()), true},
        {"absent is not less than a text", cond("comment", Op::less, "z"), false},
        {"date-times by instant", cond("sysModificationDateTime", Op::equal, DateTime::utc(2024, 5, 1, 8, 0).toLocal()),
         true},
        {"date-time ordering", cond("sysModificationDateTime", Op::less, DateTime::utc(2024, 5, 1, 8, 1)), true},
        {"no kind mix: integer against text", cond("purchaseDelayInDay", Op::equal, "3"), false},
        {"no kind mix: boolean against 1", cond("isHidden", Op::equal, 1), false},
        {"unknown field", cond("nothere", Op::equal, DynValue()), false},
        {"not equal", cond("itemId", Op::notEqual, "Été-43"), true},
        {"not equal, same value", cond("itemId", Op::notEqual, "Été-42"), false},
        {"not equal within tolerance", cond("salePrice", Op::notEqual, 10.000000000001), false},
        {"not equal: NaN matches nothing", cond("salePrice", Op::notEqual, nan), false},
        {"not equal: absent against a text", cond("comment", Op::notEqual, "x"), true},
        {"not equal: absent against null", cond("comment", Op::notEqual, DynValue()), false},
        {"grammar text: ASCII letters fold", grammarText("names", Op::startsWith, "sTOEL"), true},
        {"grammar text: other letters do not", grammarText("itemId", Op::startsWith, "éTÉ"), false},
        {"grammar text: a number by its text", grammarText("purchaseDelayInDay", Op::contains, "3"), true},
        {"grammar text: a decimal as stored", grammarText("salePrice", Op::endsWith, "0.0"), true},
        {"grammar text: a boolean as 1", grammarText("isHidden", Op::contains, "1"), true},
        {"grammar text: an absent value", grammarText("comment", Op::contains, ""), false},
        {"grammar text: % is a character", grammarText("itemId", Op::contains, "%"), false},
        {"empty AND: everything", ObjectDbFilter::andGroup({}), true},
        {"empty OR: nothing", ObjectDbFilter::orGroup({}), false},
        {"nested groups",
         ObjectDbFilter::andGroup({cond("isHidden", Op::equal, true),
                                   ObjectDbFilter::orGroup({cond("salePrice", Op::less, 5), cond("itemId", Op::endsWith, "42")})}),
         true},
        {"AND needs every member",
         ObjectDbFilter::andGroup({cond("isHidden", Op::equal, true), cond("salePrice", Op::less, 5)}), false},
    };
    const Item item = sampleItem();
    // EXPECT lets the loop go on after a mismatch, and the label tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.filter.matches(item), c.matches) << c.what;
}

}  // namespace
}  // namespace neska
