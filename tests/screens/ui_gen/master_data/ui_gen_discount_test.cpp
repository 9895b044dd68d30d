/*
 * Drives the discount screen through its request methods and checks the answers, the screen's
 * lastError and the rules left in the store. The fixture lays down the criteria, families and
 * brands; a test then stores rules with rule(), opens them with form(), changes the controls,
 * sends them back through save() and reads the result with stored(). The form and the store speak
 * different languages for a family: the control holds a record id, the rule holds the code.
 * Controls are held by pointer, so a value set on a control found in a list is part of what that
 * list later saves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "master_data_fixture.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/discount.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/master_data/ui_gen_discount.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "support/answer_of.h"
#include "support/must.h"

namespace neska {
namespace ui_gen_discount_test {

using test::answerOf;
using test::must;

// Three criteria: the family (a lookup table), the first item analytic level and the item's
// code; families SHOES and BAGS, brands NIKE and PUMA.
class DiscountScreenTest : public master_data_fixture::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The count of three goes with the three DISCOUNT_FIELD settings below. Position 0 of a
        // rule's fieldValues belongs to DISCOUNT_FIELD_1, position 1 to DISCOUNT_FIELD_2 and
        // position 2 to DISCOUNT_FIELD_3.
        ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", true), "");
        ASSERT_EQ(Count::saveSync("CRIT_DISC", 3), "");
        ASSERT_EQ(Settings::save("DISCOUNT_FIELD_1", "art.family"), "");
        ASSERT_EQ(Settings::save("DISCOUNT_FIELD_2", "art.ANA1"), "");
        ASSERT_EQ(Settings::save("DISCOUNT_FIELD_3", "art.artid"), "");
        ASSERT_EQ(Settings::save("COMPANY_CURRID", "EUR"), "");
        code("ARTFAMILY", "SHOES", "Shoes");
        code("ARTFAMILY", "BAGS", "Bags");
        // Entity A at level 1 is the same pair the brands below carry. The name given here is what
        // the second criterion shows in its label, "Item.Brand".
        AnalyticsStructure brand = must(AnalyticsStructureLDAO::create());
        brand.entity = "A";
        brand.level = "1";
        brand.names[0] = "Brand";
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(brand), "");
        for (const char* b : {"NIKE", "PUMA"}) {
            Analytics a = must(AnalyticsLDAO::create());
            a.entity = "A";
            a.level = "1";
            a.analyticsId = b;
            a.names[0] = b;
            ASSERT_EQ(AnalyticsLDAO::save(a), "");
        }
    }

    // Stores a rule and returns it with its id. The values may be fewer than the criteria, as in
    // rule({"SHOES"}), and go through resize before the save. The order is fixed at 5, so a test
    // that needs another one changes the returned rule and saves it again. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    static Discount rule(std::vector<std::string> values, double pc, double unitPrice = 0, double finalPrice = 0) {
        Discount d = must(DiscountLDAO::create());
        d.fieldValues = std::move(values);
        DiscountLDAO::resize(d);
        d.evaluationOrder = 5;
        d.discountPc = pc;
        d.unitPrice = unitPrice;
        d.finalPrice = finalPrice;
        d.type = 2;
        EXPECT_EQ(DiscountLDAO::save(d), "");
        return d;
    }
    // Reads the rule from the store again, so a check on it sees what a save really wrote and not
    // the copy a test still holds.
    static Discount stored(std::int64_t id) { return *must(DiscountLDAO::get(id)); }
    // The family control takes the id of the lookup record, while the rule keeps the code, so a
    // test needs this step to choose a family in the form.
    static std::int64_t familyId(const std::string& family) {
        return must(LookupCodeLDAO("ARTFAMILY").getByCode(family))->id;
    }
    // The card's text table, each line without its padding on the right.
    static std::vector<std::string> cardLines(const GenCardPtr& card) {
        std::vector<std::string> lines;
        for (const std::string& line : StringTools::split(textsOf(card).at(0), "\n"))
            lines.push_back(StringTools::trimRight(line));
        return lines;
    }
    // Id 0 asks for the form of a new rule.
    GenControls form(std::int64_t id) { return answerOf(screen->genFormGetControls(request(id))); }
    // Gives back the id of the saved rule, or 0 when the save is refused; the reason is then in
    // screen->lastError.
    std::int64_t save(const GenControls& controls, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = controls;
        return answerOf(screen->genFormSave(r));
    }
    // Finds a control by its plain dictionary name. Callers read fieldName from the result,
    // because set() and validate() are given that generated name.
    static GenControlPtr dic(const GenControls& controls, const std::string& name) {
        return FieldDictionary::getControl(controls, name);
    }

    // GoogleTest builds a new fixture object for each test, so neither lastError nor anything else
    // the screen remembers passes from one test to the next.
    std::shared_ptr<UiGenDiscount> screen = std::make_shared<UiGenDiscount>();
};

TEST_F(DiscountScreenTest, ACardListsTheFilledCriteriaThePeriodAndWhatTheRuleGives) {
    const DateTime from = DateTime::local(2026, 3, 1, 8);
    const DateTime to = DateTime::local(2026, 3, 31, 18);
    struct Case {
        std::vector<std::string> values;
        double pc, unitPrice, finalPrice;
        std::optional<DateTime> from, to;
        std::vector<std::string> lines;
    };
    // Blank criteria and absent dates give no line, and prices hide the discount: the last rule
    // has 5 % but shows only its two prices. Labels are padded to the longest one and operators to
    // the widest. In that last card "=> Vat excl." has 12 characters, so the operators start after
    // 13 and the values after 16.
    const std::vector<Case> cases = {
        {{"SHOES", "", ""}, 20, 0, 0, {}, {}, {"Item.Family = SHOES", "=> Discount   20.00 %"}},
        {{"SHOES", "NIKE", "12"}, 0, 0, 0, {}, {},
         {"Item.Family = SHOES", "Item.Brand  = NIKE", "Item.Code   = 12", "=> ???        no price, no discount"}},
        {{"", "", ""}, 0, 0, 59.5, {}, to, {"Date         <= 31/03/26 18h", "=> Vat incl.    59.50 EUR"}},
        {{"", "PUMA", ""}, 5, 40, 48.4, from, to,
         {"Item.Brand   =  PUMA", "Date         >= 01/03/26 08h", "             <= 31/03/26 18h",
          "=> Vat excl.    40.00 EUR", "=> Vat incl.    48.40 EUR"}},
    };
    for (const Case& c : cases) {
        Discount d = rule(c.values, c.pc, c.unitPrice, c.finalPrice);
        // rule() takes no dates, so they are put on the returned rule, which is then saved a
        // second time.
        d.dateFrom = c.from;
        d.dateTo = c.to;
        ASSERT_EQ(DiscountLDAO::save(d), "");
        const GenCardPtr card = answerOf(screen->genListGetCard(request(d.id)));
        EXPECT_EQ(card->objectId, d.id);
        EXPECT_EQ(cardLines(card), c.lines) << c.values[0] << c.values[1];
        // The evaluation order in its own narrow column.
        ASSERT_EQ(card->columns.size(), 2u);
        // 5 is the order rule() gives to each rule it stores.
        EXPECT_EQ(textsOf(card).back(), "5");
    }
    // An unknown id still answers with a card, whose only text is the message.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(999)))),
              std::vector<std::string>{"Discount.genListGetCard: discount id 999 not found"});
}

TEST_F(DiscountScreenTest, ANewRuleIsASaleAfterTheHighestOrderDeletedRulesIncluded) {
    // Opens a new form at each call, so the proposed order is worked out again from the rules
    // stored by then.
    const auto fresh = [&] {
        const GenControls controls = form(0);
        return std::pair{Field::getControlValue(controls, dic(controls, "type")->fieldName),
                         Field::integerGet(controls, dic(controls, "evaluationOrder")->fieldName)};
    };
    // With no rule in the store the numbering starts at 1.
    EXPECT_EQ(fresh().second, 1);
    EXPECT_EQ(fresh().first, GenValue(std::string("2")));
    Discount kept = rule({"SHOES"}, 10);
    kept.evaluationOrder = 3;
    ASSERT_EQ(DiscountLDAO::save(kept), "");
    Discount gone = rule({"BAGS"}, 10);
    gone.evaluationOrder = 7;
    gone.deleted = true;
    ASSERT_EQ(DiscountLDAO::justSaveSync(gone), "");
    // The deleted rule holds the highest order, so 7 + 1 = 8 is proposed. Counting live rules only
    // would give 3 + 1 = 4.
    EXPECT_EQ(fresh().second, 8);
}

TEST_F(DiscountScreenTest, CriteriaAreShownAndStoredAsCodes) {
    GenControls controls = form(0);
    // Criterion controls are named by their position from 0, in the order of the DISCOUNT_FIELD
    // settings.
    const GenControlPtr family = Field::getControl(controls, "fieldValue#0");
    const GenControlPtr brand = Field::getControl(controls, "fieldValue#1");
    const GenControlPtr barcode = Field::getControl(controls, "fieldValue#2");
    ASSERT_TRUE(family && brand && barcode);
    EXPECT_EQ(family->label, "Item.Family");
    // Each kind of criterion gets its own control: a lookup table is chosen by record, an analytic
    // level from a list of codes with a blank entry to leave it open, and the item code is plain
    // text.
    EXPECT_EQ(family->childTableName, "ARTFAMILY");
    EXPECT_EQ(brand->label, "Item.Brand");
    ASSERT_TRUE(brand->dropdownItems);
    EXPECT_TRUE(brand->dropdownItems->contains("NIKE") && brand->dropdownItems->contains(""));
    EXPECT_EQ(barcode->controlType, GenControlType::textField);
    family->value = GenValue(familyId("BAGS"));
    brand->value = GenValue(std::string("PUMA"));
    // Compared as stored: the blank is kept.
    barcode->value = GenValue(std::string("12 "));
    set(controls, dic(controls, "discountPc")->fieldName, GenValue(std::string("15")));
    const std::int64_t id = save(controls, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    // The family went in as a record id and comes out as its code; the other two are stored as
    // they were given.
    EXPECT_EQ(stored(id).fieldValues, (std::vector<std::string>{"BAGS", "PUMA", "12 "}));
    EXPECT_EQ(stored(id).discountPc, 15);
    // Shown again by their ids.
    const GenControls again = form(id);
    EXPECT_EQ(Field::getControl(again, "fieldValue#0")->value, GenValue(familyId("BAGS")));
    EXPECT_EQ(Field::getControl(again, "fieldValue#1")->value, GenValue(std::string("PUMA")));
}

// A deleted family must not turn "family SHOES: 20 %" into 20 % on every item.
TEST_F(DiscountScreenTest, ACodeThatNamesNoRecordAnyMoreIsShownReadOnlyAndKept) {
    const Discount shoes = rule({"SHOES", "", ""}, 20);
    LookupCode family = *must(LookupCodeLDAO("ARTFAMILY").getByCode("SHOES"));
    ASSERT_EQ(LookupCodeLDAO::delete_(family), "");

    GenControls controls = form(shoes.id);
    const GenControlPtr kept = Field::getControl(controls, "fieldValue#0");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isReadOnly);
    // The control holds the code itself and not an id, as there is no live record left to point
    // to. The save can therefore write the same text back.
    EXPECT_EQ(kept->value, GenValue(std::string("SHOES")));
    // Changing another field proves below that the save did write the rule, and did not keep the
    // family merely by doing nothing.
    Field::dateSet(controls, DateTime::local(2026, 6, 1), dic(controls, "dateFrom")->fieldName);
    ASSERT_EQ(save(controls, shoes.id), shoes.id) << screen->lastError;
    EXPECT_EQ(stored(shoes.id).fieldValues.at(0), "SHOES");
    EXPECT_TRUE(stored(shoes.id).dateFrom.has_value());
}

TEST_F(DiscountScreenTest, AChosenRecordThatVanishedStopsTheSaveAndChangesNothing) {
    const Discount bags = rule({"BAGS", "", ""}, 20);
    // The form is opened while the family still exists, so its control holds a record id. That id
    // leads nowhere once the record is removed, unlike in the test above, where the deletion comes
    // before the form.
    GenControls controls = form(bags.id);
    LookupCode family = *must(LookupCodeLDAO("ARTFAMILY").getByCode("BAGS"));
    // Gone from the store altogether (an import, another device).
    if (onObjectDb()) LookupCodeIDAO().deleteSync(family.id);
    else LookupCodeSDAO().deleteSync(family.id);
    set(controls, dic(controls, "discountPc")->fieldName, GenValue(std::string("30")));
    EXPECT_EQ(save(controls, bags.id), 0);
    EXPECT_EQ(screen->lastError, "The record chosen for Item.Family no longer exists");
    EXPECT_EQ(stored(bags.id).fieldValues.at(0), "BAGS");
    // The discount typed as 30 is not stored either: one criterion that cannot be resolved refuses
    // the whole save.
    EXPECT_EQ(stored(bags.id).discountPc, 20);
}

TEST_F(DiscountScreenTest, ADiscountAndThePricesClearEachOther) {
    struct Case {
        std::string typed;  // the control given a value
        std::string value;
        std::string answer;
        std::vector<std::string> others;  // the other two amounts afterwards, in the order below
    };
    const std::vector<std::string> amounts = {"discountPc", "unitPrice", "finalPrice"};
    // From 2 %, 3 and 4, a discount clears both prices, while a price clears the discount and
    // leaves the other price alone. A zero or a blank clears nothing and gives an empty answer, so
    // the page is not asked to update. A comma is accepted as the decimal sign.
    const std::vector<Case> cases = {
        {"discountPc", "5", "{CMD:UPDATE_CONTROLS}", {"", ""}},
        {"unitPrice", "9,5", "{CMD:UPDATE_CONTROLS}", {"", "4.00"}},
        {"finalPrice", "12", "{CMD:UPDATE_CONTROLS}", {"", "3.00"}},
        {"discountPc", "0", "", {"3.00", "4.00"}},
        {"unitPrice", "", "", {"2.00", "4.00"}},
    };
    // The store accepts all three amounts together, which gives each case something to clear.
    const Discount both = rule({}, 2, 3, 4);
    for (const Case& c : cases) {
        // Validation changes only the controls, so a form opened again starts from the stored 2, 3
        // and 4 in each case.
        const GenControls controls = form(both.id);
        set(controls, dic(controls, c.typed)->fieldName, GenValue(c.value));
        EXPECT_EQ(validate(controls, dic(controls, c.typed)->fieldName), c.answer) << c.typed << " " << c.value;
        std::vector<std::string> others;
        for (const std::string& name : amounts)
            if (name != c.typed) others.push_back(textOf(controls, dic(controls, name)->fieldName));
        EXPECT_EQ(others, c.others) << c.typed << " " << c.value;
    }
}

TEST_F(DiscountScreenTest, OnlyTheCriteriaBeforeTheFirstUnknownSettingAreShownAndSaved) {
    // The third setting and the count of three stay in place, yet the blank second one ends the
    // criteria after the first.
    ASSERT_EQ(Settings::save("DISCOUNT_FIELD_2", ""), "");
    const Discount d = rule({"SHOES", "NIKE", "12"}, 10);
    GenControls controls = form(d.id);
    EXPECT_TRUE(Field::getControl(controls, "fieldValue#0"));
    EXPECT_FALSE(Field::getControl(controls, "fieldValue#1"));
    EXPECT_FALSE(Field::getControl(controls, "fieldValue#2"));
    EXPECT_EQ(cardLines(answerOf(screen->genListGetCard(request(d.id)))),
              (std::vector<std::string>{"Item.Family = SHOES", "=> Discount   10.00 %"}));
    // A control of a criterion no longer configured is not written.
    controls.push_back(Field::stringControl("fieldValue#2", "x", 10, "99"));
    Field::getControl(controls, "fieldValue#0")->value = GenValue(familyId("BAGS"));
    ASSERT_EQ(save(controls, d.id), d.id) << screen->lastError;
    // Only the first value follows the form. NIKE and 12 come from the stored rule, and the 99 of
    // the added control is ignored.
    EXPECT_EQ(stored(d.id).fieldValues, (std::vector<std::string>{"BAGS", "NIKE", "12"}));
}

TEST_F(DiscountScreenTest, TheListFollowsTheEvaluationOrderAndTheDeletedKeyword) {
    // The rule with order 2 is stored first, so a list in order of creation would fail the check
    // below.
    Discount second = rule({"BAGS"}, 5);
    second.evaluationOrder = 2;
    ASSERT_EQ(DiscountLDAO::save(second), "");
    Discount first = rule({"SHOES"}, 5);
    first.evaluationOrder = 1;
    ASSERT_EQ(DiscountLDAO::save(first), "");
    Discount gone = rule({"SHOES"}, 9);
    gone.deleted = true;
    ASSERT_EQ(DiscountLDAO::justSaveSync(gone), "");
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listRequest("")))), (std::vector<std::int64_t>{first.id, second.id}));
    // A criterion value holds the text as typed: case counts, and no text runs over two values.
    struct Search {
        std::string text;
        std::vector<std::int64_t> ids;
    };
    // "O" is in SHOES but not in BAGS, and the deleted SHOES rule stays out. The percent sign and
    // the underscore find nothing, so they count as plain characters and not as wildcards.
    for (const Search& c : std::vector<Search>{{"BAG", {second.id}}, {"O", {first.id}}, {"bag", {}}, {"S|", {}},
                                               {"%", {}}, {"_", {}}})
        EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listRequest(c.text)))), c.ids) << c.text;
    // This word is a keyword and not a text to look for: it switches the list to the deleted rules
    // alone.
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listRequest("deleted")))), (std::vector<std::int64_t>{gone.id}));
    EXPECT_EQ(answerOf(screen->genListGetTitle(GenRequest{})), "discounts");
}

TEST_F(DiscountScreenTest, TheDropDownShowsTheValuesAsAList) {
    const Discount d = rule({"ABC", "", "12"}, 1);
    struct Case {
        std::int64_t id;
        std::string text;
    };
    // A blank criterion keeps its place between the commas, so the 12 can still be read as the
    // third value. Id 0 means nothing is chosen and gives an empty text, not a message.
    for (const Case& c : std::vector<Case>{{d.id, "[ABC, , 12]"}, {0, ""}, {4242, "Discount 4242 not found"}})
        EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(c.id))), c.text) << c.id;
}

TEST_F(DiscountScreenTest, DeleteThenOnlyTheUndeleteButtonBringsARuleBack) {
    const Discount d = rule({"SHOES"}, 10);
    form(d.id);
    ASSERT_EQ(answerOf(screen->genFormDelete(request(d.id))), d.id) << screen->lastError;
    EXPECT_TRUE(stored(d.id).deleted);
    // The Delete pressed again does not undelete it.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(d.id))), 0);
    EXPECT_TRUE(stored(d.id).deleted);
    // The refused call above and the one that restores the rule below send the same request. What
    // differs is this form, opened in between, which shows the rule as deleted and offers
    // Undelete.
    const GenControls shown = form(d.id);
    EXPECT_EQ(Field::getControl(shown, "btnDelete")->label, "Undelete");
    EXPECT_FALSE(Field::getControl(shown, "btnSave"));
    ASSERT_EQ(answerOf(screen->genFormDelete(request(d.id))), d.id) << screen->lastError;
    EXPECT_FALSE(stored(d.id).deleted);
    // Both a zero id and an unknown one answer 0, each with its own message.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(0))), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenDiscount.genFormDelete requires objectId != 0");
    EXPECT_EQ(answerOf(screen->genFormDelete(request(777))), 0);
    EXPECT_EQ(screen->lastError, "Discount id 777 not found");
}

}  // namespace ui_gen_discount_test
}  // namespace neska
