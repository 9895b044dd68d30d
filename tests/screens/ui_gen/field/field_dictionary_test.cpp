/*
 * Checks how FieldDictionary turns dictionary and custom fields into form controls, reads and sets
 * their values, and saves a form back into a record. A fixture stores two units and a supplier,
 * and each test takes a fresh Item, builds controls from it, edits their values as a user or code
 * would, and then reads or saves them. The database ids behind the lookup codes link the two
 * sides: controls hold ids while records hold codes. Many tests build the list with one
 * FieldDictionary and save it with another, so the controls have to carry what the save needs.
 * Messages are checked as well as values, since a failed conversion shows in the log, in an error
 * control or in the returned text.
 */
#include "screens/ui_gen/field/field_dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "logic/services/use.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_synchronization.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace field_dictionary_test {

// The item dictionary with the cases it does not hold itself: a decimal without decimals, dates,
// an unsupported type letter, a text with its own value map, a lookup no conversion knows and an
// option key that the options do not know.
class VariantItemDic : public DicItem {
public:
    // The changes are made on a new DicFieldMap built from the base's fields, which
    // attachOwnFields then gives to this dictionary. A field that is changed here differs from
    // plain DicItem, so tests that need the normal behaviour use DicItem instead.
    VariantItemDic() {
        auto m = std::make_shared<DicFieldMap>(fields());
        // Zero decimals on a decimal field is the case where the text shows less than the record
        // holds: a weight of 2.5 appears as "2".
        m->find("intrastatWeightKg")->decimals = 0;
        m->find("warrantyDuration")->type = "X";
        m->find("supplierReference")->map = DicValueMap{{"A", "Alpha"}, {"B", "Beta"}};
        // The record's code for this field is not empty, so the conversion is really tried and its
        // failure can be seen in the control's label.
        m->find("intrastatCode")->lookup = "Nowhere";
        m->find("isTemplate")->useKey = "NO_SUCH_OPTION";
        m->add({.name = "sysCreationDateTime", .label = "Created", .type = "D"});
        m->add({.name = "sysModificationDateTime", .label = "Changed", .type = "T"});
        attachOwnFields(m);
    }
};

// Wraps the literal in a std::string, so that the expected value is of the text kind that the
// controls hold, and not of some kind a bare pointer might convert to.
const GenValue text(const char* s) { return GenValue(std::string(s)); }

// Gives each test the stored rows that the lookup fields of item() refer to. Without them "KG" and
// "SUP1" would have no id to show in a drop-down.
class FieldDictionaryTest : public test::FolderTest {
protected:
    // An ASSERT that fails here ends the set-up, and gtest then skips the test body, so no test
    // runs with ids that are still 0.
    void SetUp() override {
        test::FolderTest::SetUp();
        LookupCodeLDAO units("UNIT");
        ASSERT_EQ(units.createIfNotExist("KG", "Kilogram"), "");
        ASSERT_EQ(units.createIfNotExist("PC", "Piece"), "");
        // The ids are read back instead of written as literals, because the tests compare control
        // values with them and must not depend on the numbers the database gives out.
        kg = test::must(units.getByCode("KG"))->id;
        pc = test::must(units.getByCode("PC"))->id;
        ThirdParty supplier;
        supplier.thirdPartyId = "SUP1";
        supplier.sysUId = "uid-sup1";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(supplier), "");
        // Taken after the save, from the same object that was saved, because the id is known only
        // once the row is stored.
        sup1 = supplier.id;
    }

    // Returns a new record with the same values on each call, so a test can compare a record after
    // a save with an untouched one. The numbers are chosen for rounding: 0.125 and 0.1235 for
    // three decimals, 2.5 for none. familyCode is left unset to give an empty lookup code, and
    // names has three entries, the last one empty, so index 7 lies outside the list.
    static Item item() {
        Item it;
        it.itemId = "IT1";
        it.names = {"Shirt", "Chemise", ""};
        it.unit = "KG";
        it.supplierThirdPartyId = "SUP1";
        it.comment = "a note";
        it.isHidden = true;
        it.salePrice = 1.5;
        it.saleQty = 0.125;
        it.tariffQtys = {0.1235, 2};
        it.purchaseDelayInDay = 7;
        it.expensesMethod = 2;
        it.supplierReference = "B";
        it.intrastatWeightKg = 2.5;
        it.intrastatCode = "8471";
        it.warrantyDuration = "2Y";
        it.sysCreationDateTime = DateTime::local(2024, 3, 1);
        it.sysModificationDateTime = DateTime::local(2024, 3, 2, 10, 30);
        return it;
    }

    // Stores the definition of a custom field, not a value; values come from the JSON text in a
    // record's customs. The unique id joins table and name, so the same name can be defined for
    // two tables. A non-empty count makes the field a repeating one. The save is checked with
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    static CustomField custom(const std::string& name, const std::string& type, int64_t decimals = 0,
                              const std::string& lookupTable = "", const std::string& count = "",
                              const std::string& table = "art") {
        CustomField f;
        f.apiTableId = table;
        f.apiFieldName = name;
        f.tableName = "Item";
        f.fieldName = "x" + name;
        f.apiFieldType = type;
        f.apiFieldLength = 20;
        f.apiFieldDecimals = decimals;
        f.lookupTable = lookupTable;
        f.count = count;
        f.labels = {name + " label"};
        f.sysUId = "uid-cf-" + table + name;
        EXPECT_EQ(CustomFieldLDAO::justSaveSync(f), "") << name;
        return f;
    }

    // Keeps the order of the list, so comparing the result checks the order of the controls as
    // well as their names.
    static std::vector<std::string> namesOf(const GenControls& controls) {
        std::vector<std::string> out;
        for (const auto& c : controls) out.push_back(c->fieldName);
        return out;
    }

    // Ids of the rows stored in SetUp: the units KG and PC, and the supplier SUP1.
    int64_t kg = 0;
    int64_t pc = 0;
    int64_t sup1 = 0;
};

// A control name is built from an optional prefix, a type character, the field name and, for a
// repeating field, "[" with the index and no closing bracket. The test takes such names apart and
// also finds controls by their parts.
TEST_F(FieldDictionaryTest, FieldNamesCarryPrefixTypeCharacterAndIndex) {
    struct Case {
        const char* fieldName;
        const char* just;
    };
    const Case cases[] = {
        {"@itemId", "itemId"},
        {"-@names[0", "names"},
        {"+€tariffQtys[12", "tariffQtys"},
        {"!purchaseDelayInDay", "purchaseDelayInDay"},
        {"@customs.colour", "customs.colour"},
        {"x@y!z", "z"},      // "!" before "€" before "@", wherever they stand
        {"x@y€z", "z"},
        {"beginRow_3", "beginRow_3"},
        {"", ""},
    };
    // For "+€tariffQtys[12" the part up to "€" and the part from "[" are dropped, which leaves
    // "tariffQtys". "beginRow_3" has no type character and comes back whole, and an empty name
    // stays empty.
    for (const Case& c : cases) EXPECT_EQ(FieldDictionary::getJustFieldNameOfControl(c.fieldName), c.just) << c.fieldName;

    DicItem dic;
    Item it = item();
    FieldDictionary fd(dic, &it);
    GenControls list{fd.control("names", {.index = 0, .prefix = "-"}), fd.control("salePrice"),
                     fd.control("purchaseDelayInDay"), fd.control("names", {.index = 1})};
    // The type character follows the kind of field: "@" for the text, "€" for the decimal and "!"
    // for the whole number. The prefix "-" stands before it.
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"-@names[0", "€salePrice", "!purchaseDelayInDay", "@names[1"}));
    // The caller gives the plain field name, and the type character is found without him. The
    // prefix and the index have to match: "names" with index 0 is found with "-", the prefix it
    // was built with.
    EXPECT_EQ(FieldDictionary::getControl(list, "names", 0, "-"), list[0]);
    EXPECT_EQ(FieldDictionary::getControl(list, "names", 1), list[3]);
    EXPECT_EQ(FieldDictionary::getControl(list, "salePrice"), list[1]);
    EXPECT_EQ(FieldDictionary::getControl(list, "purchaseDelayInDay"), list[2]);
    // Two controls of names are in the list, but both have an index, so a search without one
    // matches neither. It returns nullptr and logs the arguments of the search.
    EXPECT_EQ(FieldDictionary::getControl(list, "names"), nullptr);
    EXPECT_NE(logText().find("getControl(names, controls, index: null, prefix: ) : control not found"),
              std::string::npos);
    EXPECT_EQ(fd.getDicFieldOfControl(*list[0])->name, "names");
    EXPECT_EQ(fd.getDicFieldOfControl(*Field::textControl("x", {.fieldName = "@nope"})), nullptr);
    EXPECT_NE(logText().find("getDicFieldOfControl('@nope') : dicField 'nope' not found"), std::string::npos);
}

TEST_F(FieldDictionaryTest, ControlsByTypeLetterWithAndWithoutRecord) {
    struct Case {
        const char* what;
        const char* field;
        FieldDictionary::ControlArgs args;
        GenControlType type;
        const char* fieldName;
        GenValue withRecord;
        GenValue withoutRecord;
    };
    // The map contains "IT1" because that is the record's itemId, so the drop-down built from the
    // caller's map has an entry for the current value.
    Field::Items colours{{"B", "Blue"}, {"IT1", "Item one"}};
    // Each row gives the control expected for one field, with its value for item() and for no
    // record. Without a record a lookup holds id 0, a whole number with a map holds "0", and a
    // plain number holds an empty text. With one, 1.5 at two decimals reads "1.50", while the
    // weight of 2.5 at none reads "2".
    const Case cases[] = {
        {"C lookup over a lookup table", "unit", {}, GenControlType::dropdown, "@unit", GenValue(kg), GenValue(0)},
        {"C lookup over a stored table", "supplierThirdPartyId", {}, GenControlType::dropdown,
         "@supplierThirdPartyId", GenValue(sup1), GenValue(0)},
        {"C lookup of an empty code", "familyCode", {}, GenControlType::dropdown, "@familyCode", GenValue(0),
         GenValue(0)},
        {"C with the caller's map", "itemId", {.map = colours}, GenControlType::dropdown, "@itemId", text("IT1"),
         text("")},
        {"C with its own map", "supplierReference", {}, GenControlType::dropdown, "@supplierReference", text("B"),
         text("")},
        {"C plain", "itemId", {}, GenControlType::textField, "@itemId", text("IT1"), text("")},
        {"M", "comment", {.maxLines = 5}, GenControlType::textField, "@comment", text("a note"), text("")},
        {"I with map", "expensesMethod", {}, GenControlType::dropdown, "!expensesMethod", text("2"), text("0")},
        {"I plain", "purchaseDelayInDay", {}, GenControlType::textField, "!purchaseDelayInDay", text("7"), text("")},
        {"F with decimals", "salePrice", {}, GenControlType::textField, "€salePrice", text("1.50"), text("")},
        {"F without decimals", "intrastatWeightKg", {}, GenControlType::textField, "€intrastatWeightKg", text("2"),
         text("")},
        {"D", "sysCreationDateTime", {}, GenControlType::dateTimePicker, "@sysCreationDateTime",
         GenValue(DateTime::local(2024, 3, 1)), GenValue()},
        {"T", "sysModificationDateTime", {}, GenControlType::dateTimePicker, "@sysModificationDateTime",
         GenValue(DateTime::local(2024, 3, 2, 10, 30)), GenValue()},
        {"L", "isHidden", {}, GenControlType::switchBox, "@isHidden", GenValue(true), GenValue(false)},
        {"repeating with index", "names", {.index = 1, .label = "Other"}, GenControlType::textField, "@names[1",
         text("Chemise"), text("")},
    };
    VariantItemDic dic;
    for (bool withRecord : {true, false}) {
        // Declared inside the loop but before fd, which gets a pointer to it, so the record
        // outlives the object that reads it.
        Item it = item();
        FieldDictionary fd(dic, withRecord ? &it : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withRecord ? " with record" : " without record"));
            GenControlPtr control = fd.control(c.field, c.args);
            EXPECT_EQ(control->controlType, c.type);
            EXPECT_EQ(control->fieldName, c.fieldName);
            // A label given by the caller replaces the one from the dictionary; the row with the
            // label "Other" is the one that takes this path.
            EXPECT_EQ(control->label, c.args.label ? *c.args.label : dic.field(c.field)->label);
            // The empty value in the table's last column is not compared for the two date rows,
            // since a picker built without a record starts at the present moment.
            if (c.type == GenControlType::dateTimePicker && !withRecord) {
                // The current local date and time.
                ASSERT_TRUE(control->value.is<DateTime>());
                // wallMicros counts microseconds, so the tolerance is one minute between building
                // the control and this check.
                EXPECT_LT(std::abs(control->value.get<DateTime>().wallMicros() - DateTime::now().wallMicros()),
                          60'000'000);
            } else {
                EXPECT_EQ(control->value, withRecord ? c.withRecord : c.withoutRecord);
            }
            // A new control starts with both values equal. isValueChanged compares against
            // previousValue, so a fresh form reports no change.
            EXPECT_EQ(control->previousValue, control->value);
            EXPECT_FALSE(control->isNotEmpty);
        }
        EXPECT_EQ(fd.errorCount(), 0);
    }

    Item it = item();
    FieldDictionary fd(dic, &it);
    GenControlPtr unit = fd.control("unit");
    EXPECT_EQ(unit->childTableName, "UNIT");
    // Reading is the reverse of building: the control holds the id kg and the reader gives back
    // the code "KG" that the record stores. The id 0 of the empty family below gives an empty
    // code.
    EXPECT_EQ(std::get<std::string>(fd.getValueControlDicField(*unit, *dic.field("unit"))), "KG");
    GenControlPtr family = fd.control("familyCode");
    EXPECT_EQ(std::get<std::string>(fd.getValueControlDicField(*family, *dic.field("familyCode"))), "");
    GenControlPtr itemId = fd.control("itemId");
    EXPECT_EQ(itemId->maxLength, 20);
    EXPECT_EQ(fd.control("itemId", {.map = colours})->dropdownDisplayList, GenDropdownDisplay::name);
    GenControlPtr memo = fd.control("comment", {.maxLines = 5});
    EXPECT_TRUE(memo->isMultiline);
    EXPECT_EQ(memo->maxLines, 5);
    EXPECT_EQ(memo->textStyle->fontSize, 13);
    EXPECT_EQ(fd.control("comment")->maxLines, 3);
    EXPECT_EQ(fd.control("salePrice", {.widthPc = 50})->widthPercentage, 50);
    // A decimal without decimals is a whole-number field whose reading is a real.
    GenControlPtr weight = fd.control("intrastatWeightKg");
    EXPECT_TRUE(weight->isInt);
    weight->value = std::string("4");
    // std::get throws if another alternative is held, so this line checks the kind of the result
    // as well as its value: a double, even though the control takes whole numbers.
    EXPECT_EQ(std::get<double>(fd.getValueControlDicField(*weight, *dic.field("intrastatWeightKg"))), 4.0);

    // Fields that give no control: each error control numbered by this object.
    struct ErrorCase {
        const char* field;
        std::optional<int64_t> index;
        const char* text;
    };
    // The same field stands first twice on purpose. The second failure gets a number of its own,
    // error1, so two error controls of one form never share a name here.
    const ErrorCase errors[] = {
        {"names", std::nullopt, "ERROR: field Item.names needs an index"},
        {"names", std::nullopt, "ERROR: field Item.names needs an index"},
        {"nope", std::nullopt, "ERROR: field Item.nope not found"},
        {"warrantyDuration", std::nullopt, "ERROR: field Item.warrantyDuration type X not supported"},
    };
    for (int i = 0; i < 4; ++i) {
        GenControlPtr c = fd.control(errors[i].field, {.index = errors[i].index});
        EXPECT_EQ(c->controlType, GenControlType::text);
        EXPECT_EQ(c->label, errors[i].text);
        EXPECT_EQ(c->fieldName, "error" + std::to_string(i));
    }
    // A lookup whose conversion gives nothing is treated differently from a field that cannot be
    // built: the control is also plain text, but its name is empty and its label shows the lookup
    // and the code that were tried.
    GenControlPtr null = fd.control("intrastatCode");
    EXPECT_EQ(null->controlType, GenControlType::text);
    EXPECT_EQ(null->label, "intrastatCode: get_idFromCode(Nowhere, 8471) returned null");
    EXPECT_EQ(null->fieldName, "");
}

TEST_F(FieldDictionaryTest, ReadersGiveTheEmptyValueOfAWrongKindAndLogIt) {
    VariantItemDic dic;
    // No record is given, because these readers work from the control's value and the dictionary
    // field alone.
    FieldDictionary fd(dic, nullptr);
    struct Case {
        const char* field;
        GenValue value;
        FieldValue expected;
        const char* logged;
    };
    // A value that cannot be read does not throw: the reader returns the empty value of the
    // field's type, such as 0, false or an empty text, and logs the reason. A date and the
    // unsupported type give an empty FieldValue. "12,5" is refused for a whole number, although
    // "12.9" in the list further down is cut to 12.
    const Case cases[] = {
        {"itemId", GenValue(12), std::string(), "getValueControlDicField('@x', 'itemId') : control.value 12 is not a String"},
        {"unit", text("KG?"), std::string(), "is not an int"},  // a lookup control holding text
        {"purchaseDelayInDay", GenValue(true), int64_t{0}, "is not a String"},
        {"purchaseDelayInDay", text("12,5"), int64_t{0}, "cannot be parsed to int"},
        {"salePrice", text("abc"), 0.0, "cannot be parsed to double"},
        {"isHidden", text("yes"), false, "is not a boolean"},
        {"sysCreationDateTime", text("2024-01-01"), FieldValue(), "is not a DateTime?"},
        {"warrantyDuration", text("2Y"), FieldValue(),
         "ERROR: getValueControlDicField('@x', 'warrantyDuration') type 'X' not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        GenControlPtr control = Field::stringControl("@x", "x", 0, "");
        // The table name on the control is what makes the reader expect an id. With "UNIT" set,
        // the text "KG?" is refused as not being an int.
        control->childTableName = std::string(c.field) == "unit" ? "UNIT" : "";
        control->value = c.value;
        EXPECT_EQ(fd.getValueControlDicField(*control, *dic.field(c.field)), c.expected);
        EXPECT_NE(logText().find(c.logged), std::string::npos) << c.logged;
    }

    struct Good {
        const char* field;
        GenValue value;
        FieldValue expected;
    };
    // Short text is trimmed, but the multi-line comment keeps its leading and trailing spaces. In
    // "1.234,567" the dot groups the thousands and the comma marks the decimals, which gives
    // 1234.567 and then 1234.57 at two decimals. The text "null" counts as 0.
    const Good good[] = {
        {"itemId", text("  IT9 "), std::string("IT9")},
        {"comment", text("  kept "), std::string("  kept ")},
        {"purchaseDelayInDay", text("12.9"), int64_t{12}},
        {"purchaseDelayInDay", text("null"), int64_t{0}},
        {"salePrice", text("1.234,567"), 1234.57},
        {"sysCreationDateTime", GenValue(), FieldValue()},
        // A drop-down of the lookup table's codes holds the code itself.
        {"unit", text(" PC "), std::string("PC")},
    };
    for (const Good& c : good) {
        SCOPED_TRACE(c.field);
        GenControlPtr control = Field::stringControl("@x", "x", 0, "");
        control->value = c.value;
        EXPECT_EQ(fd.getValueControlDicField(*control, *dic.field(c.field)), c.expected);
    }

    GenControls list{fd.control("salePrice")};
    list[0]->value = std::string("2,5");
    EXPECT_EQ(fd.getValueControl(list, "salePrice"), FieldValue(2.5));
    // Reading also tidies the control: the comma the user typed has become a dot in the control's
    // own text.
    EXPECT_EQ(list[0]->value, text("2.5"));
    // No control of that name is in the list, so the result is nullopt. That differs from an empty
    // FieldValue, which stands for a control that is there but has no value.
    EXPECT_EQ(fd.getValueControl(list, "finalPrice"), std::nullopt);
}

TEST_F(FieldDictionaryTest, ControlIfFollowsTheFieldsOption) {
    // The options are stored before the dictionary object is made. ART_MEMO is off, so the comment
    // gives an empty list, and ART_UNIT is on, so the unit is built.
    ASSERT_EQ(Use::saveSync("ART_MEMO", false), "");
    ASSERT_EQ(Use::saveSync("ART_UNIT", true), "");
    VariantItemDic dic;
    Item it = item();
    FieldDictionary fd(dic, &it);
    EXPECT_TRUE(fd.controlIf("comment").empty());

    // The extra arguments end up on the control itself: the prefix in its name, the mandatory mark
    // and the validation function.
    GenControls unit = fd.controlIf("unit", {.isNotEmpty = true,
                                             .prefix = "+",
                                             .validate = [](GenControls, PageRef) -> Task<std::string> { co_return ""; }});
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(unit[0]->fieldName, "+@unit");
    EXPECT_TRUE(unit[0]->isNotEmpty);
    EXPECT_TRUE(unit[0]->validate);
    // No option key: always built; an option key unknown to the options: built and logged.
    EXPECT_EQ(fd.controlIf("itemId").size(), 1u);
    EXPECT_EQ(fd.controlIf("isTemplate").size(), 1u);
    EXPECT_NE(logText().find("controlIf(isTemplate) : "), std::string::npos);
    // An error control gets the arguments too.
    GenControls missing = fd.controlIf("nope", {.isNotEmpty = true});
    // An unknown field is not silently left out, as a field with its option off is; the form gets
    // one visible error control.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]->fieldName, "error0");
}

TEST_F(FieldDictionaryTest, ValueChangesAndSettingFromCode) {
    VariantItemDic dic;
    Item it = item();
    FieldDictionary fd(dic, &it);
    GenControls list{fd.control("purchaseDelayInDay"), fd.control("unit"), fd.control("salePrice"),
                     fd.control("isHidden"), fd.control("sysCreationDateTime"), fd.control("expensesMethod"),
                     fd.control("intrastatWeightKg")};

    EXPECT_FALSE(FieldDictionary::isValueChanged(list, "purchaseDelayInDay"));
    list[0]->value = std::string("8");
    // The call that reports the change also takes the new value over as previousValue, so asking
    // again gives false. Code that needs the answer twice has to keep it.
    EXPECT_TRUE(FieldDictionary::isValueChanged(list, "purchaseDelayInDay"));
    EXPECT_FALSE(FieldDictionary::isValueChanged(list, "purchaseDelayInDay"));
    // A control that is not in the list counts as unchanged.
    EXPECT_FALSE(FieldDictionary::isValueChanged(list, "absent"));

    // Set from code: the value as the builder shows it, previousValue kept.
    EXPECT_EQ(fd.setValueControl(list, "purchaseDelayInDay", int64_t{3}), "");
    EXPECT_EQ(list[0]->value, text("3"));
    EXPECT_EQ(list[0]->previousValue, text("8"));
    // A value set from code leaves "8" as the previous value next to the new "3", so the next
    // question still reports the change.
    EXPECT_TRUE(FieldDictionary::isValueChanged(list, "purchaseDelayInDay"));

    // The caller passes the code, as the record has it, and the control receives the id. An empty
    // code sets id 0.
    EXPECT_EQ(fd.setValueControl(list, "unit", std::string("PC")), "");
    EXPECT_EQ(list[1]->value, GenValue(pc));
    EXPECT_EQ(fd.setValueControl(list, "unit", std::string()), "");
    EXPECT_EQ(list[1]->value, GenValue(0));
    EXPECT_EQ(fd.setValueControl(list, "salePrice", 0.1235), "");
    EXPECT_EQ(list[2]->value, text("0.12"));
    // The control shows "0.12", yet reading gives the full 0.1235, because the text has not been
    // edited since it was set. The weight below works the same way: shown as "7", read as 7.5.
    EXPECT_EQ(fd.getValueControl(list, "salePrice"), FieldValue(0.1235));
    EXPECT_EQ(fd.setValueControl(list, "isHidden", false), "");
    EXPECT_EQ(list[3]->value, GenValue(false));
    EXPECT_EQ(fd.setValueControl(list, "sysCreationDateTime", FieldValue()), "");
    EXPECT_EQ(list[4]->value, GenValue());
    EXPECT_EQ(fd.setValueControl(list, "expensesMethod", int64_t{0}), "");
    EXPECT_EQ(list[5]->value, text("0"));
    EXPECT_EQ(fd.setValueControl(list, "intrastatWeightKg", 7.5), "");
    EXPECT_EQ(list[6]->value, text("7"));
    EXPECT_EQ(fd.getValueControl(list, "intrastatWeightKg"), FieldValue(7.5));

    // A value of another kind is refused and changes nothing.
    const std::string refused = fd.setValueControl(list, "isHidden", std::string("yes"));
    EXPECT_NE(refused.find("setValueControlDicField('@isHidden', 'isHidden', yes)"), std::string::npos) << refused;
    EXPECT_EQ(list[3]->value, GenValue(false));
    GenControlPtr odd = Field::stringControl("@warrantyDuration", "W", 0, "2Y");
    EXPECT_EQ(fd.setValueControlDicField(*odd, *dic.field("warrantyDuration"), std::string("3Y")),
              "ERROR: setValueControlDicField('@warrantyDuration', 'warrantyDuration', 3Y) type 'X' not supported");
    EXPECT_EQ(odd->value, text("2Y"));
    // Setting a control that is not in the list is no error: the result is empty, as it is after a
    // success.
    EXPECT_EQ(fd.setValueControl(list, "absent", int64_t{1}), "");

    FieldDictionary::setControlVisible(list, "unit", false);
    EXPECT_FALSE(list[1]->isVisible);
}

// The number in a setting is one higher than the index of its name: TESTLANG_1 belongs to
// names[0]. The value of the setting becomes part of the label.
TEST_F(FieldDictionaryTest, NamesPerConfiguredLanguage) {
    DicItem dic;
    Item it;
    it.names = {"", "", ""};
    FieldDictionary fd(dic, &it);
    GenControls one = fd.controlsLanguage(3, "TESTLANG_");
    ASSERT_EQ(one.size(), 1u) << "the first language is always built";
    EXPECT_EQ(one[0]->fieldName, "@names[0");

    setSetting("TESTLANG_1", DynValue("EN"));
    setSetting("TESTLANG_2", DynValue("FR"), true);
    GenControls list = fd.controlsLanguage(3, "TESTLANG_");
    // Three languages are allowed, but TESTLANG_3 is not set, so there is no control for names[2].
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"@names[0", "@names[1"}));
    EXPECT_EQ(list[0]->label, "Name EN");
    EXPECT_EQ(list[1]->label, "Name FR");

    FieldDictionary::setControlsLanguage(list, 3, "TESTLANG_", "  sHIRT ");
    // The text is trimmed and its case put right, from "  sHIRT " to "Shirt". One empty name is
    // filled by this call and the second stays empty. previousValue is not touched, so the form
    // can still see the change.
    EXPECT_EQ(list[0]->value, text("Shirt"));
    EXPECT_EQ(list[0]->previousValue, text(""));
    EXPECT_EQ(list[1]->value, text(""));
    FieldDictionary::setControlsLanguage(list, 3, "TESTLANG_", "other");
    // The first name is already filled, so the text "other" goes unused and the next empty name
    // takes "Shirt".
    EXPECT_EQ(list[1]->value, text("Shirt")) << "the name of the language before";
}

// Takes one custom field of each type from its definition to a control and on to the saved JSON.
// The order of the calls to custom() matters, because the checks address the controls by position.
TEST_F(FieldDictionaryTest, CustomFieldsOfEachType) {
    custom("Colour", "C");
    custom("Unit", "C", 0, "UNIT");
    custom("Note", "M");
    custom("Count", "N", 0);
    custom("Weight", "N", 2);
    custom("Ratio", "F", 1);
    custom("Since", "D");
    custom("At", "T");
    custom("Active", "L");
    custom("Sold", "L");
    custom("Padded", "C");
    custom("Sizes", "C", 0, "", "SIZE");  // repeating: not shown
    custom("Odd", "Z");
    custom("Other", "C", 0, "", "", "cust");
    Item it = item();
    // The keys are the field names in lower case. There is no key for At, and "kept" belongs to no
    // custom field, so it shows whether a save leaves foreign keys alone.
    it.customs = R"({"colour":"Red","unit":"PC","note":"line","count":4,"weight":3.456,"ratio":0.25,)"
                 R"("since":"2024-05-01T00:00:00.000","active":"true","sold":"yes","padded":"  a b  ","kept":[1,2]})";
    DicItem dic;
    FieldDictionary fd(dic, &it);
    GenControls list = fd.customControls();
    // Type N gives "!" without decimals and "€" with them. The repeating Sizes and the unknown
    // type Z each take a place as an error control, and Other is absent because it belongs to
    // another table.
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"", "@customs.colour", "@customs.unit", "@customs.note",
                                                       "!customs.count", "€customs.weight", "€customs.ratio",
                                                       "@customs.since", "@customs.at", "@customs.active",
                                                       "@customs.sold", "@customs.padded", "error0", "error1"}));
    EXPECT_EQ(list[0]->controlType, GenControlType::separator);
    EXPECT_EQ(list[0]->label, "Custom fields");
    EXPECT_EQ(list[1]->label, "Colour label");
    EXPECT_EQ(list[1]->value, text("Red"));
    EXPECT_EQ(list[1]->maxLength, 20);
    EXPECT_EQ(list[2]->value, GenValue(pc));
    EXPECT_EQ(list[2]->childTableName, "UNIT");
    EXPECT_TRUE(list[3]->isMultiline);
    EXPECT_EQ(list[4]->value, text("4"));
    EXPECT_EQ(list[5]->value, text("3.46"));
    // 0.25 at one decimal becomes "0.3", and 3.456 at two decimals became "3.46".
    EXPECT_EQ(list[6]->value, text("0.3"));
    EXPECT_EQ(list[7]->value, GenValue(DateTime::local(2024, 5, 1)));
    // The record has no value for At, so the picker is empty. The current time is used as a start
    // only when there is no record at all.
    EXPECT_EQ(list[8]->value, GenValue());
    EXPECT_EQ(list[9]->value, GenValue(true));
    EXPECT_EQ(list[10]->value, GenValue(false)) << "only the text true is on";
    EXPECT_EQ(list[12]->label, "ERROR: field Item.Sizes needs an index");
    EXPECT_EQ(list[13]->label, "ERROR: field Item.Odd type Z not supported");
    EXPECT_EQ(fd.customControl("Missing")->label, "ERROR: custom field art.Missing not found");
    // The key in customs is the lower-case name, so "MixedCase" is stored under "mixedcase". The
    // call also stores a definition, for the table "doc", which does not affect the item's list.
    EXPECT_EQ(FieldDictionary::customFieldName(custom("MixedCase", "C", 0, "", "", "doc")), "customs.mixedcase");

    const CustomField* weight = fd.getCustomFieldOfControl(*list[5]);
    ASSERT_TRUE(weight);
    EXPECT_EQ(weight->apiFieldName, "Weight");
    EXPECT_EQ(fd.getCustomFieldOfControl(*fd.control("itemId")), nullptr);
    EXPECT_EQ(fd.getValueCustomControlCustomField(*list[2], *fd.getCustomFieldOfControl(*list[2])),
              FieldValue(std::string("PC")));

    // Saved unchanged: the stored forms are kept, other keys untouched.
    Item target = item();
    target.customs = R"({"kept":[1,2],"colour":"Blue"})";
    FieldDictionary save(dic, &target);
    EXPECT_EQ(save.saveControlsToObj(list), "");
    // Keys already in the target keep their places and the new ones follow in the order of the
    // controls. Custom numbers are written as shown, 3.46 and 0.3. The empty date becomes null,
    // and the switch that was read from "yes" is written as "false".
    EXPECT_EQ(target.customs,
              R"({"kept":[1,2],"colour":"Red","unit":"PC","note":"line","count":4,"weight":3.46,"ratio":0.3,)"
              R"("since":"2024-05-01T00:00:00.000","at":null,"active":"true","sold":"false","padded":"  a b  "})");

    // Changed texts: numbers rounded to the field's decimals, a switch turned on saves "true".
    list[4]->value = std::string("12.7");
    list[5]->value = std::string("1,256");
    list[10]->value = true;
    list[11]->value = std::string(" x ");
    // "12.7" is cut to 12 for the field without decimals, and "1,256" is rounded to 1.26. The
    // spaces around "x" stay, unlike those of a short text of the dictionary, which is trimmed.
    EXPECT_EQ(save.saveControlsToObj(list), "");
    EXPECT_NE(target.customs.find(R"("count":12,"weight":1.26,)"), std::string::npos) << target.customs;
    EXPECT_NE(target.customs.find(R"("sold":"true","padded":" x ")"), std::string::npos) << target.customs;
}

TEST_F(FieldDictionaryTest, CustomFieldsWithoutRecordOrOfOtherTables) {
    custom("Since", "D");
    custom("Label", "C");
    custom("Flag", "L");
    DicItem items;
    FieldDictionary fd(items, nullptr);
    GenControls list = fd.customControls();
    // One separator and three fields. The indexes used below start at 1 for that reason.
    ASSERT_EQ(list.size(), 4u);
    ASSERT_TRUE(list[1]->value.is<DateTime>());
    EXPECT_LT(std::abs(list[1]->value.get<DateTime>().wallMicros() - DateTime::now().wallMicros()), 60'000'000);
    EXPECT_EQ(list[2]->value, text(""));
    EXPECT_EQ(list[3]->value, GenValue(false));

    // A table without custom fields adds nothing, not even the separator; a table of the local
    // database has none (not those of every table).
    DicThirdParty thirdParties;
    EXPECT_TRUE(FieldDictionary(thirdParties, nullptr).customControls().empty());
    DicSynchronization local;
    EXPECT_TRUE(FieldDictionary(local, nullptr).customControls().empty());

    // Read once per object: a field added later is seen by the next one only.
    custom("Later", "C");
    EXPECT_EQ(fd.customControls().size(), 4u);
    EXPECT_EQ(FieldDictionary(items, nullptr).customControls().size(), 5u);
}

TEST_F(FieldDictionaryTest, CustomControlsOfAVanishedFieldOrADamagedCustoms) {
    custom("Colour", "C");
    DicItem dic;
    Item it = item();
    it.customs = R"({"colour":"Red"})";
    // The object that builds the list is gone after this line, while the controls live on through
    // their shared pointers.
    GenControls list = FieldDictionary(dic, &it).customControls();
    list.push_back(Field::stringControl("@customs.oldfield", "Old", 0, "x"));
    list[1]->value = std::string("Green");

    Item target = item();
    target.customs = R"({"colour":"Red"})";
    // A control whose custom field has no definition is skipped and logged, and the save still
    // succeeds with the new colour.
    EXPECT_EQ(FieldDictionary(dic, &target).saveControlsToObj(list), "");
    EXPECT_EQ(target.customs, R"({"colour":"Green"})");
    EXPECT_NE(logText().find("getCustomFieldOfControl('@customs.oldfield') : customField 'oldfield' not found"),
              std::string::npos);

    // A customs text that does not decode is kept: the save is refused, the form shows why.
    Item damaged = item();
    damaged.customs = "{broken";
    damaged.itemId = "OLD";
    // An ordinary field is added so that the refusal can be seen to cover the whole record: the
    // code stays "OLD" although this control could have been saved.
    list.push_back(Field::stringControl("@itemId", "Code", 0, "NEW"));
    const std::string refused = FieldDictionary(dic, &damaged).saveControlsToObj(list);
    EXPECT_NE(refused.find("ERROR: saveControlsToObj() : customField 'Colour' : customs: invalid JSON"),
              std::string::npos)
        << refused;
    EXPECT_EQ(damaged.customs, "{broken");
    EXPECT_EQ(damaged.itemId, "OLD");
    GenControls shown = FieldDictionary(dic, &damaged).customControls();
    // The separator and one error control, since Colour is the single custom field defined so far.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->fieldName, "error0");
    EXPECT_NE(shown[1]->label.find("ERROR: custom field art.Colour : customs: invalid JSON"), std::string::npos)
        << shown[1]->label;

    // A control of a custom field of an unsupported type refuses the save.
    custom("Odd", "Z");
    // Here a definition exists but its type is unknown, so the save is refused. For the missing
    // definition above, the control was skipped.
    GenControls odd{Field::stringControl("@customs.odd", "Odd", 0, "x")};
    EXPECT_EQ(FieldDictionary(dic, &target).saveControlsToObj(odd),
              "ERROR: saveControlsToObj() : customField 'Odd' type 'Z' not supported");
}

TEST_F(FieldDictionaryTest, SaveWritesTheFormIntoTheRecord) {
    VariantItemDic dic;
    Item it = item();
    GenControls list;
    {
        // This object exists only while the controls are built; the saves below use new ones. The
        // family titles and the row start belong to no field, and a save passes over them.
        FieldDictionary fd(dic, &it);
        for (const char* name : {"itemId", "unit", "supplierThirdPartyId", "comment", "purchaseDelayInDay",
                                 "expensesMethod", "salePrice", "isHidden", "sysCreationDateTime"})
            list.push_back(fd.control(name));
        list.push_back(fd.control("names", {.index = 1}));
        list.push_back(FieldDictionary::family("Sale"));
        list.push_back(FieldDictionary::subFamily("Prices"));
        Field::beginRow(list);
    }
    // Field::getControl wants the full name with its type character, while
    // FieldDictionary::getControl finds a control by the plain field name.
    Field::getControl(list, "@itemId")->value = std::string("  IT2 ");
    Field::getControl(list, "@unit")->value = pc;
    Field::getControl(list, "@supplierThirdPartyId")->value = int64_t{0};
    Field::getControl(list, "@comment")->value = std::string(" memo ");
    Field::getControl(list, "!purchaseDelayInDay")->value = std::string("");
    Field::getControl(list, "!expensesMethod")->value = std::string("1");
    Field::getControl(list, "€salePrice")->value = std::string("2,345");
    Field::getControl(list, "@isHidden")->value = false;
    Field::getControl(list, "@sysCreationDateTime")->value = GenValue();
    Field::getControl(list, "@names[1")->value = std::string("Hemd");
    Field::setVisible(list, "@comment", false);

    EXPECT_EQ(FieldDictionary(dic, nullptr).saveControlsToObj(list), "ERROR: saveControlsToObj() : _obj is null");

    Item onlyVisible = item();
    // By default a save covers visible controls only, so the hidden comment keeps its old text.
    // The rest is converted back: the id pc to "PC", id 0 to an empty code, an empty number to 0
    // and "2,345" to 2.35.
    EXPECT_EQ(FieldDictionary(dic, &onlyVisible).saveControlsToObj(list), "");
    EXPECT_EQ(onlyVisible.itemId, "IT2");
    EXPECT_EQ(onlyVisible.unit, "PC");
    EXPECT_EQ(onlyVisible.supplierThirdPartyId, "");
    EXPECT_EQ(onlyVisible.comment, "a note") << "hidden: untouched";
    EXPECT_EQ(onlyVisible.purchaseDelayInDay, 0);
    EXPECT_EQ(onlyVisible.expensesMethod, 1);
    EXPECT_EQ(onlyVisible.salePrice, 2.35);
    EXPECT_FALSE(onlyVisible.isHidden);
    EXPECT_FALSE(onlyVisible.sysCreationDateTime);
    // The control with index 1 replaces that entry alone; the entries before and after it stay.
    EXPECT_EQ(onlyVisible.names, (std::vector<std::string>{"Shirt", "Hemd", ""}));

    Item all = item();
    // With false as the second argument hidden controls are saved too. The memo keeps its spaces,
    // while the item's code was trimmed.
    EXPECT_EQ(FieldDictionary(dic, &all).saveControlsToObj(list, false), "");
    EXPECT_EQ(all.comment, " memo ");
}

TEST_F(FieldDictionaryTest, ARefusedSaveLeavesTheRecordAsItWas) {
    custom("Colour", "C");
    DicItem dic;
    struct Case {
        const char* what;
        GenControlPtr last;
        const char* refusal;
    };
    // Each case ends with a control that must be refused after several good ones. The index 7 is
    // valid as a name and fails only when it is written, so a check made before the writing would
    // not be enough to keep the record whole.
    const Case cases[] = {
        {"a repeating field without index", Field::stringControl("@names", "Name", 0, "x"),
         "saveControlsToObj() : control @names has no index while field needs one"},
        {"a number that does not read", Field::stringControl("€salePrice", "Sale", 0, "1.2.x"),
         "cannot be parsed to double"},
        {"an index outside the list, refused when written", Field::stringControl("@names[7", "Name", 0, "x"),
         "ERROR: saveControlsToObj() : @names[7 : "},
        {"a lookup id that does not read", Field::stringControl("@unit", "Unit", 0, "KG"),
         "is not an int"},
    };
    // Turns the text "KG" into a faulty lookup id, because the table name makes the reader expect
    // a number. The position is fixed, so this line has to follow if the cases are put in another
    // order.
    cases[3].last->childTableName = "UNIT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item it = item();
        it.customs = R"({"colour":"Red"})";
        GenControls list;
        {
            FieldDictionary fd(dic, &it);
            list = {fd.control("itemId"), fd.control("names", {.index = 0}), fd.control("salePrice"),
                    fd.control("unit")};
            GenControls customs = fd.customControls();
            list.insert(list.end(), customs.begin(), customs.end());
        }
        list[0]->value = std::string("IT2");
        list[1]->value = std::string("Hemd");
        list[2]->value = std::string("9");
        list[3]->value = pc;
        // The custom controls were added last, so back() is the one of Colour. This has to come
        // before the refused control is appended.
        list.back()->value = std::string("Green");
        list.push_back(c.last);
        const std::string refused = FieldDictionary(dic, &it).saveControlsToObj(list);
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        // A fresh item() stands for the state before the save. customs is compared with its
        // literal instead, because this test set it by hand.
        const Item before = item();
        EXPECT_EQ(it.itemId, before.itemId);
        EXPECT_EQ(it.names, before.names);
        EXPECT_EQ(it.salePrice, before.salePrice);
        EXPECT_EQ(it.unit, before.unit);
        EXPECT_EQ(it.customs, R"({"colour":"Red"})");
    }
}

TEST_F(FieldDictionaryTest, AnUnchangedNumberSavesTheStoredValue) {
    VariantItemDic dic;
    Item it = item();  // saleQty 0.125 and tariffQtys[0] 0.1235 at 3 decimals, a weight of 2.5 shown as 2
    GenControls list;
    {
        FieldDictionary fd(dic, &it);
        list = {fd.control("saleQty"), fd.control("tariffQtys", {.index = 0}), fd.control("intrastatWeightKg"),
                fd.control("salePrice")};
    }
    EXPECT_EQ(list[0]->value, text("0.125"));
    EXPECT_EQ(list[1]->value, text("0.123"));  // 0.1235 is just below the half in binary
    EXPECT_EQ(list[2]->value, text("2"));
    Item target = item();
    // The target's numbers are cleared and the object that built the controls is gone, so a saved
    // 0.1235 can come neither from the record nor from the text "0.123". An unedited control saves
    // the value it was built from.
    target.saleQty = target.tariffQtys[0] = target.intrastatWeightKg = 0;
    EXPECT_EQ(FieldDictionary(dic, &target).saveControlsToObj(list), "");
    EXPECT_EQ(target.saleQty, 0.125);
    EXPECT_EQ(target.tariffQtys[0], 0.1235);
    EXPECT_EQ(target.intrastatWeightKg, 2.5);

    // A changed text is rounded to the field's decimals.
    list[1]->value = std::string("0.1236");
    list[2]->value = std::string("3");
    EXPECT_EQ(FieldDictionary(dic, &target).saveControlsToObj(list), "");
    // Once the text differs from what was shown, the typed number counts: 0.1236 at three decimals
    // is saved as 0.124.
    EXPECT_EQ(target.tariffQtys[0], 0.124);
    EXPECT_EQ(target.intrastatWeightKg, 3.0);
}

// Three fields of the record share the lookup table VAT, which shows that the first lookup also
// serves the others.
TEST_F(FieldDictionaryTest, ALookupTablesCodesAreReadOncePerObject) {
    LookupCodeLDAO vat("VAT");
    ASSERT_EQ(vat.createIfNotExist("21", "21 %"), "");
    ASSERT_EQ(vat.createIfNotExist("6", "6 %"), "");
    const int64_t v21 = test::must(vat.getByCode("21"))->id;
    const int64_t v6 = test::must(vat.getByCode("6"))->id;
    DicItem dic;
    Item it = item();
    it.saleVatCodeNational = "21";
    it.saleVatCodeCommunity = "6";
    it.purchaseVatCodeNational = "21";
    FieldDictionary fd(dic, &it);
    EXPECT_EQ(fd.control("saleVatCodeNational")->value, GenValue(v21));

    // The codes of the record were read with the first: a code deleted since is still known here.
    LookupCode six = *test::must(vat.getByCode("6"));
    // The row is deleted between two lookups of the same fd, which makes it visible whether the
    // second one reads the database again.
    ASSERT_EQ(vat.softDelete(six), "");
    EXPECT_EQ(fd.control("saleVatCodeCommunity")->value, GenValue(v6));
    EXPECT_EQ(fd.control("purchaseVatCodeNational")->value, GenValue(v21));
    // A code the record does not hold is looked for on its own; a missing one gives 0, logged.
    EXPECT_EQ(fd.setValueControl({fd.control("purchaseVatCodeCommunity")}, "purchaseVatCodeCommunity",
                                 std::string("0")),
              "");
    EXPECT_NE(logText().find("get_idFromCode('VAT', '0') : lookupCode not found"), std::string::npos);
    // A new object reads the codes afresh, no longer finds the deleted "6" and shows id 0, while
    // fd above still gave v6.
    EXPECT_EQ(FieldDictionary(dic, &it).control("saleVatCodeCommunity")->value, GenValue(0));

    // Saved, the ids give their codes as a read by id does: a deleted code still its own, a code
    // of another lookup table none.
    GenControls list{fd.control("saleVatCodeNational"), fd.control("saleVatCodeCommunity"),
                     fd.control("purchaseVatCodeNational")};
    list[0]->value = v6;
    // kg is a real id, but of a unit. The save finds that it is not a VAT code, writes an empty
    // code and logs it instead of storing "KG".
    list[2]->value = kg;
    Item target = item();
    EXPECT_EQ(FieldDictionary(dic, &target).saveControlsToObj(list), "");
    EXPECT_EQ(target.saleVatCodeNational, "6");
    EXPECT_EQ(target.saleVatCodeCommunity, "6");
    EXPECT_EQ(target.purchaseVatCodeNational, "");
    EXPECT_NE(logText().find("belongs to another lookup table"), std::string::npos);
}

}  // namespace field_dictionary_test
}  // namespace neska
