/*
 * Drives the settings page for field lengths and decimals through its controls, as a user would. A
 * test opens the page to get a set of controls, types text into them by field name, then runs a
 * field's validator or a save and reads the result back through FieldSize. Stored sizes are shared
 * state: what one save writes is what the next open shows, so the order of steps inside a test
 * counts. The last test does the same in a cloud folder and counts the export requests.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_field_sizes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/field_size.h"
#include "logic/services/sync_service_export.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "settings_fixture.h"

namespace neska {
namespace ui_gen_settings_field_sizes_test {

// A missing control or a value that is not a string gives a marker with the field name in it, so a
// failed comparison says which field was at fault and no null control is read.
std::string textOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : "<none " + fieldName + ">";
}

// Both bounds belong to the allowed range: between(30, 240) is the answer to 29 and to 241, while
// 30 is accepted.
std::string between(std::int64_t min, std::int64_t max) {
    return TS::lArgs("290^Must be between {0} and {1}", {DynValue(min), DynValue(max)});
}

class FieldSizesTest : public test::SettingsPageTest {
protected:
    // The value is set as a string even for a number, so that entries such as "3O" can be tried as
    // well.
    static void type(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        Field::setControlValue(controls, GenValue(text), fieldName);
    }
};

TEST_F(FieldSizesTest, AFreshFolderShowsTheDefaults) {
    UiGenSettingsFieldSizes page;
    EXPECT_EQ(title(page), TS::l("613^Settings / Items / Field sizes"));
    const GenControls controls = open(page);
    for (const GenControlPtr& c : controls)
        EXPECT_EQ(c->label.find("not found"), std::string::npos) << c->label;

    struct Shown {
        const char* key;
        const char* label;
        const char* length;
        const char* decimals;  // nullptr for a text kind
    };
    // The order of the rows matters too, since the expected field order is built from this table.
    // Moving a row fails the comparison after the loop.
    const Shown defaults[] = {
        {"ART_NAME", "615^Item name", "40", nullptr}, {"CUSTREF", "616^Supplier/Customer item reference", "20", nullptr},
        {"UNIT", "617^Unit", "8", nullptr},           {"COLOR", "283^Color", "5", nullptr},
        {"SIZE", "470^Size", "10", nullptr},          {"BARCODE", "618^Barcode", "20", nullptr},
        {"LOTSER", "619^Batch/Serial number", "15", nullptr}, {"CUST_NAME", "620^Third party name", "40", nullptr},
        {"STREET", "621^Address street", "40", nullptr},   {"ANA_NAME", "622^Analytics names", "40", nullptr},
        {"SUBJECT", "623^Subject", "120", nullptr},         {"YOURREF", "624^Your reference", "20", nullptr},
        {"QTY", "492^Quantity", "10", "3"},                 {"QTYI", "626^Quantity/size", "10", "3"},
        {"PRICE", "534^Price", "12", "2"},                  {"DISCOUNT", "284^Discount", "5", "2"},
        {"COEF", "627^Coefficient", "6", "2"},              {"MARGIN", "628^Margin", "7", "2"},
        {"KG", "629^Kg", "8", "2"},
    };
    std::vector<std::string> order;
    for (const GenControlPtr& c : controls)
        if (c->fieldName.starts_with("!SIZE_")) order.push_back(c->fieldName);
    std::vector<std::string> expected;
    for (const Shown& s : defaults) {
        SCOPED_TRACE(s.key);
        const GenControlPtr length = Field::getControl(controls, FieldSetting::fieldNameLen(s.key));
        // Has to stop the test here, because the next lines read through the pointer.
        ASSERT_TRUE(length);
        // The label repeats the length in brackets, as in "Item name (40)", while the value of the
        // control is the bare "40".
        EXPECT_EQ(length->label, TS::l(s.label) + " (" + s.length + ")");
        EXPECT_EQ(textOf(controls, FieldSetting::fieldNameLen(s.key)), s.length);
        // A number kind shares its row with a decimals field, so its length takes 60 percent; a
        // text kind has the full width.
        EXPECT_EQ(length->widthPercentage, s.decimals ? 60 : 100);
        expected.push_back(FieldSetting::fieldNameLen(s.key));
        if (s.decimals) {
            EXPECT_EQ(textOf(controls, FieldSetting::fieldNameDec(s.key)), s.decimals);
            // Decimals come directly after their own length, so QTY adds two names before QTYI
            // adds its first.
            expected.push_back(FieldSetting::fieldNameDec(s.key));
        }
    }
    EXPECT_EQ(order, expected);
    // The number kinds sit in rows, the first opened and the last closed by the frame's markers.
    const auto at = [&controls](const std::string& name) {
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i]->fieldName == name) return i;
        // An unknown name gives the size, one past the last valid index.
        return controls.size();
    };
    EXPECT_EQ(controls[at(FieldSetting::fieldNameLen("QTY")) - 1]->controlType, GenControlType::startRow);
    EXPECT_EQ(controls[at(FieldSetting::fieldNameDec("KG")) + 1]->controlType, GenControlType::endRow);
}

struct LimitCase {
    const char* name;
    const char* length;    // typed length (nullptr: left as shown)
    const char* decimals;  // typed decimals (nullptr: left as shown)
    const char* key;
    const char* checked;   // the field whose validator answers
    // Empty means that the validator accepts the entry and that the save must then succeed.
    std::string answer;
};

// Accepted cases are really stored, so later cases start from them: after "item name 30" the page
// opens with 30, and after "quantity 5 with 3 decimals" with 5 and 3.
TEST_F(FieldSizesTest, FieldsAndTheSaveKeepEachKindToItsLimits) {
    // The upper limit for decimals moves with the length: a quantity of 5 allows up to 3 and a
    // discount of 3 up to 1, two less than the length both times. Kg, with its length of 8, stays
    // at 2 to 5.
    const std::vector<LimitCase> cases = {
        {"item name 29", "29", nullptr, "ART_NAME", "len", between(30, 240)},
        {"item name 241", "241", nullptr, "ART_NAME", "len", between(30, 240)},
        {"item name not a number", "3O", nullptr, "ART_NAME", "len", between(30, 240)},
        {"item name 30", "30", nullptr, "ART_NAME", "len", ""},
        {"quantity 5 with 3 decimals", "5", "3", "QTY", "dec", ""},
        {"quantity 5 with 4 decimals", "5", "4", "QTY", "dec", between(0, 3)},
        {"quantity 21", "21", nullptr, "QTY", "len", between(1, 20)},
        {"kg 1 decimal", nullptr, "1", "KG", "dec", between(2, 5)},
        {"kg 6 decimals", nullptr, "6", "KG", "dec", between(2, 5)},
        {"kg 5 decimals", nullptr, "5", "KG", "dec", ""},
        {"discount 3 with 2 decimals", "3", nullptr, "DISCOUNT", "dec", between(0, 1)},
    };
    UiGenSettingsFieldSizes page;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New controls for each case drop the refused text of the case before, which would
        // otherwise make this save fail too.
        const GenControls controls = open(page);
        const std::string len = FieldSetting::fieldNameLen(c.key);
        const std::string dec = FieldSetting::fieldNameDec(c.key);
        if (c.length) type(controls, len, c.length);
        if (c.decimals) type(controls, dec, c.decimals);
        // The field that answers need not be the one typed into: in the discount case the length
        // changes to 3 and the untouched 2 decimals are what gets refused.
        EXPECT_EQ(change(controls, std::string(c.checked) == "len" ? len : dec), c.answer);

        // The save checks again and writes nothing that is out of its limits.
        const int storedLength = FieldSize::getLength(c.key);
        const std::int64_t answer = save(page, controls);
        if (c.answer.empty()) {
            EXPECT_EQ(answer, 1) << page.lastError;
            if (c.length) EXPECT_EQ(FieldSize::getLength(c.key), std::stoi(c.length));
            if (c.decimals) EXPECT_EQ(FieldSize::getDec(c.key), std::stoi(c.decimals));
        } else {
            EXPECT_EQ(answer, 0);
            EXPECT_NE(page.lastError.find(c.answer), std::string::npos) << page.lastError;
            // Drops the cached sizes, so that the length compared next is read anew.
            FieldSize::clearCache();
            EXPECT_EQ(FieldSize::getLength(c.key), storedLength);
        }
    }
}

TEST_F(FieldSizesTest, ARefusedSizeKeepsEveryOtherChangeOut) {
    UiGenSettingsFieldSizes page;
    const GenControls controls = open(page);
    type(controls, FieldSetting::fieldNameLen("ART_NAME"), "60");
    type(controls, FieldSetting::fieldNameLen("PRICE"), "14");
    type(controls, FieldSetting::fieldNameDec("KG"), "1");
    EXPECT_EQ(save(page, controls), 0);
    // The message names the label, then the part that was refused, then its range.
    EXPECT_EQ(page.lastError, TS::l("629^Kg") + " " + TS::l("291^dec") + " : " + between(2, 5));
    FieldSize::clearCache();
    EXPECT_EQ(FieldSize::getLength("ART_NAME"), 40);
    EXPECT_EQ(FieldSize::getLength("PRICE"), 12);

    // The same controls are used again. Only the refused value is corrected, and the 60 and 14
    // typed earlier must still be there to be saved.
    type(controls, FieldSetting::fieldNameDec("KG"), "3");
    EXPECT_EQ(save(page, controls), 1);
    FieldSize::clearCache();
    EXPECT_EQ(FieldSize::getLength("ART_NAME"), 60);
    EXPECT_EQ(FieldSize::getLength("PRICE"), 14);
    EXPECT_EQ(FieldSize::getDec("KG"), 3);
    EXPECT_EQ(textOf(open(page), FieldSetting::fieldNameLen("ART_NAME")), "60");
}

class FieldSizesCloudTest : public test::SettingsCloudTest {};

// The sizes are shared with the server: every save starts an export run, also of an unchanged page.
TEST_F(FieldSizesCloudTest, EverySaveStartsAnExport) {
    UiGenSettingsFieldSizes page;
    const GenControls controls = open(page);
    // Taken after the page is opened, so that only requests made by the saves below are counted.
    const std::int64_t exports = SyncServiceExport::requestCount();
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);
    EXPECT_EQ(save(page, open(page)), 1) << page.lastError;
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 2);
}

}  // namespace ui_gen_settings_field_sizes_test
}  // namespace neska
