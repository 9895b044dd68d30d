/*
 * Translates between the code a user knows and the local id of its record, in both directions and
 * through the table's name. Seven tables are found by their own business key, and an upper-case
 * name is taken as a lookup table. The two directions report trouble differently: a code that is
 * not found gives 0 and a table name that is not handled gives nullopt, while the way back from an
 * id gives an empty text for either. Where the answers coincide, the log tells the cases apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/ui_gen/field/field_setting.h"
#include "store/dao_client/action_folder_ldao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"

namespace neska {
namespace field_setting_codes_test {

using test::must;

class FieldSettingCodesTest : public test::FolderTest {};

// A record of the LDAO's table stored under the business key, and its local id.
template <typename LDAO, typename Record>
std::int64_t stored(std::string Record::*key, const std::string& code) {
    // Record is deduced from the member pointer, so a call names only the LDAO. A function that
    // returns a value cannot use ASSERT_EQ, hence EXPECT_EQ here and the check for a positive id
    // in the caller.
    Record record = must(LDAO::create());
    record.*key = code;
    EXPECT_EQ(LDAO::justSaveSync(record), "") << code;
    return record.id;
}

TEST_F(FieldSettingCodesTest, TheSevenTablesGoByTheirBusinessKey) {
    const std::pair<const char*, std::int64_t> tables[] = {
        {"Item", stored<ItemLDAO>(&Item::itemId, "I1")},
        {"ThirdParty", stored<ThirdPartyLDAO>(&ThirdParty::thirdPartyId, "T1")},
        {"Journal", stored<JournalLDAO>(&Journal::journalId, "J1")},
        {"SizeGrid", stored<SizeGridLDAO>(&SizeGrid::sizeGridId, "S1")},
        {"ColorGrid", stored<ColorGridLDAO>(&ColorGrid::colorGridId, "C1")},
        {"ActionFolder", stored<ActionFolderLDAO>(&ActionFolder::actionFolderId, "F1")},
        {"ActionType", stored<ActionTypeLDAO>(&ActionType::actionTypeId, "A1")},
    };
    // Same order as the tables above: the loop pairs the two arrays by index.
    const char* codes[] = {"I1", "T1", "J1", "S1", "C1", "F1", "A1"};
    for (size_t i = 0; i < std::size(tables); ++i) {
        const auto& [table, id] = tables[i];
        SCOPED_TRACE(table);
        ASSERT_GT(id, 0);
        EXPECT_EQ(must(FieldSetting::get_idFromCode(table, codes[i])), std::optional<std::int64_t>(id));
        EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync(table, id)), codes[i]);
        EXPECT_EQ(must(FieldSetting::get_idFromCode(table, "NONE")), std::optional<std::int64_t>(0));
        // Only one record per table was stored here, so an id 1000 higher belongs to none.
        EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync(table, id + 1000)), "");
        EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync(table, 0)), "");
    }
}

TEST_F(FieldSettingCodesTest, LookupTablesAndOtherNames) {
    LookupCodeLDAO units("UNIT");
    ASSERT_EQ(units.createIfNotExist("KG", "Kilogram"), "");
    LookupCodeLDAO modes("PAYMODE");
    ASSERT_EQ(modes.createIfNotExist("01", "Cash"), "");
    const std::int64_t kg = must(units.getByCode("KG"))->id;
    const std::int64_t cash = must(modes.getByCode("01"))->id;

    // An empty code is 0 before the table name is looked at; an empty name is no table.
    EXPECT_EQ(must(FieldSetting::get_idFromCode("", "")), std::optional<std::int64_t>(0));
    EXPECT_EQ(must(FieldSetting::get_idFromCode("", "KG")), std::nullopt);

    EXPECT_EQ(must(FieldSetting::get_idFromCode("UNIT", "KG")), std::optional<std::int64_t>(kg));
    EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync("UNIT", kg)), "KG");
    EXPECT_EQ(must(FieldSetting::get_idFromCode("UNIT", "LB")), std::optional<std::int64_t>(0));
    // An upper-case name that no table bears is still treated as a lookup table, so the answer is
    // "code not found" and not "not handled", unlike "Unit" below.
    EXPECT_EQ(must(FieldSetting::get_idFromCode("NOTABLE", "KG")), std::optional<std::int64_t>(0));

    // A code of another lookup table is not this table's code.
    EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync("UNIT", cash)), "");
    EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync("PAYMODE", cash)), "01");
    // The sum is larger than either id, so it cannot hit one of the two codes by chance.
    EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync("UNIT", cash + kg + 1000)), "");

    // A name that is neither one of the seven nor upper case is not handled.
    EXPECT_EQ(must(FieldSetting::get_idFromCode("Unit", "KG")), std::nullopt);
    EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync("Customer", 3)), "");

    // Read once, after all the calls, because the log collects the lines of each of them.
    const std::string log = logText();
    for (const char* line : {"get_idFromCode('UNIT', 'LB') : lookupCode not found",
                             "get_idFromCode('NOTABLE', 'KG') : lookupCode not found",
                             "belongs to another lookup table",
                             "get_idFromCode('Unit', 'KG') : tableName Unit not implemented",
                             "getCodeFrom_id(Customer, 3) : tableName Customer not implemented"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace field_setting_codes_test
}  // namespace neska
