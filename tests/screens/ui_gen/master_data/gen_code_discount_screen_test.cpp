// The screen that the screen code generator writes for the discounts, compiled as it stands and
// run on a real folder. The tree has its own UiGenDiscount: the generated one is renamed here.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/services/count.h"
#include "master_data_fixture.h"
#include "model/om_api/discount.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "store/dao_client/discount_ldao.h"
#include "support/answer_of.h"
#include "support/must.h"

// The macro renames the class while the next include is read. It stands after the other headers,
// which must keep the name they declare, and is dropped right after. The preprocessor does not
// touch string literals, so the generated messages still read "UiGenDiscount", as the delete test
// expects.
#define UiGenDiscount GeneratedUiGenDiscount
#include "model/dictionary/gen_code/ui_gen_discount.expected"
#undef UiGenDiscount

namespace neska {
namespace gen_code_discount_screen_test {

using test::answerOf;
using test::must;

class GeneratedDiscountScreenTest : public master_data_fixture::MasterDataTest {
protected:
    // The count is stored before a form is built, since it decides how many criteria the form
    // shows: 2 gives the indexes 0 and 1.
    void SetUp() override {
        MasterDataTest::SetUp();
        ASSERT_EQ(Count::saveSync("CRIT_DISC", 2), "");
    }

    GenControls form(std::int64_t id) { return answerOf(screen->genFormGetControls(request(id))); }
    // Sends a form under any id, even one it was not built for. The answer is the record's id, or
    // 0 when the save is refused, with the reason in screen->lastError.
    std::int64_t save(const GenControls& controls, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = controls;
        return answerOf(screen->genFormSave(r));
    }
    static GenControlPtr control(const GenControls& controls, const std::string& name,
                                 std::optional<std::int64_t> index = std::nullopt) {
        return FieldDictionary::getControl(controls, name, index);
    }
    static void setText(const GenControls& controls, const std::string& name, std::string text,
                        std::optional<std::int64_t> index = std::nullopt) {
        // The list is const but its controls are reached through pointers, so the new value lands
        // in the caller's form. When the control is missing, ASSERT leaves this helper alone and
        // the calling test runs on.
        const GenControlPtr c = control(controls, name, index);
        ASSERT_TRUE(c) << name;
        c->value = GenValue(std::move(text));
    }
    // A new discount through the generated form: its key and its first criterion value.
    std::int64_t add(const std::string& key, const std::string& firstValue) {
        const GenControls controls = form(0);
        setText(controls, "discountId", key);
        setText(controls, "fieldValues", firstValue, 0);
        return save(controls, 0);
    }
    // Hides the fixture's function of the same name, which reads a third party. The record is
    // dereferenced at once, so the id must exist.
    static Discount stored(std::int64_t id) { return *must(DiscountLDAO::get(id)); }
    std::vector<std::string> cardTexts(const std::string& filter) {
        std::vector<std::string> out;
        // The cards go into one flat list, so at(0) is the first text of the first card: its key.
        for (const GenCardPtr& card : answerOf(screen->genListGetCards(listRequest(filter))))
            for (const std::string& text : textsOf(card)) out.push_back(text);
        return out;
    }

    // gtest builds a new fixture for each test, so a lastError does not carry over from one test
    // to the next.
    std::shared_ptr<GeneratedUiGenDiscount> screen = std::make_shared<GeneratedUiGenDiscount>();
};

TEST_F(GeneratedDiscountScreenTest, TheFormShowsEveryFieldTheKeyReadOnlyOnceStored) {
    const GenControls fresh = form(0);
    EXPECT_EQ(screen->lastError, "");
    // The key, the type, two criteria with their maxima (the count of "CRIT_DISC") and six more.
    EXPECT_EQ(fieldNamesOf(fresh).size(), 12u);
    // Indexes start at 0: with a count of 2, index 1 is the last criterion and index 2 has no
    // control. The total above is 1 + 1 + 2 * 2 + 6 = 12.
    ASSERT_TRUE(control(fresh, "fieldValueMaxs", 1));
    EXPECT_FALSE(control(fresh, "fieldValues", 2));
    EXPECT_FALSE(control(fresh, "discountId")->isReadOnly);
    EXPECT_EQ(answerOf(screen->genFormGetTitle(request(0))), "add");

    const std::int64_t id = add("R1", "SHOES");
    ASSERT_GT(id, 0) << screen->lastError;
    const GenControls shown = form(id);
    EXPECT_TRUE(control(shown, "discountId")->isReadOnly);
    EXPECT_EQ(textOf(shown, control(shown, "discountId")->fieldName), "R1");
    EXPECT_EQ(answerOf(screen->genFormGetTitle(request(id))), "modify discount");
    EXPECT_EQ(answerOf(screen->genListGetTitle(request())), "discounts");
}

TEST_F(GeneratedDiscountScreenTest, SaveAddsModifiesAndRefusesADuplicateOrAChangedKey) {
    const std::int64_t id = add("R1", "SHOES");
    ASSERT_GT(id, 0) << screen->lastError;
    EXPECT_EQ(stored(id).discountId, "R1");
    EXPECT_EQ(stored(id).fieldValues.at(0), "SHOES");

    GenControls shown = form(id);
    setText(shown, "fieldValues", "BAGS", 0);
    EXPECT_EQ(save(shown, id), id) << screen->lastError;
    EXPECT_EQ(stored(id).fieldValues.at(0), "BAGS");

    struct Case {
        std::string what;
        std::int64_t objectId;
        std::string key;
        std::string error;
    };
    const std::vector<Case> cases{
        {"a new record with a stored key", 0, "R1", "The Discount 'R1' already exist"},
        {"a stored record whose key was changed", id, "R2",
         "ERROR: Discount " + std::to_string(id) + ": the discountId 'R1' is modified by 'R2'"},
        {"a record that does not exist", 999, "R9", "ERROR: Discount id 999: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A form for id 999 would hold one error text and no key control, so that case fills an
        // empty form and sends it under 999.
        const GenControls controls = form(c.objectId == 999 ? 0 : c.objectId);
        // The key of a stored record is read-only in the form, but setText writes the value
        // regardless, so it is the check in the save itself that gets tested.
        setText(controls, "discountId", c.key);
        setText(controls, "fieldValues", "CHANGED", 0);
        EXPECT_EQ(save(controls, c.objectId), 0);
        EXPECT_EQ(screen->lastError, c.error);
    }
    // A refused save must leave no trace: "CHANGED" is not stored, and the list still has one
    // record, so the cases with the ids 0 and 999 added nothing.
    EXPECT_EQ(stored(id).discountId, "R1");
    EXPECT_EQ(stored(id).fieldValues.at(0), "BAGS");
    EXPECT_EQ(must(DiscountLDAO::getList()).size(), 1u);
}

TEST_F(GeneratedDiscountScreenTest, CardsShowTheKeyInBoldThenTheTypeAndTheFirstCriterion) {
    const std::int64_t id = add("R1", "SHOES");
    ASSERT_GT(id, 0) << screen->lastError;
    const GenCards cards = answerOf(screen->genListGetCards(listRequest("")));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->objectId, id);
    ASSERT_EQ(cards[0]->columns.size(), 1u);
    const GenControls& texts = cards[0]->columns[0].controls;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->label, "R1");
    ASSERT_TRUE(texts[0]->textStyle);
    EXPECT_EQ(texts[0]->textStyle->fontWeight, 700);
    EXPECT_EQ(texts[2]->label, "SHOES");
    // A missing style and a style without a weight both count as not bold.
    EXPECT_FALSE(texts[1]->textStyle && texts[1]->textStyle->fontWeight);

    GenRequest drop = request(id);
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(drop)), "R1");
    // Id 0 gives an empty text, whereas an id with no record gives a message.
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(0))), "");
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(999))), "Discount 999 not found");
}

TEST_F(GeneratedDiscountScreenTest, DeleteInvertsTheDeletedFlagAndTheDeletedKeywordListsIt) {
    const std::int64_t id = add("R1", "SHOES");
    ASSERT_GT(id, 0) << screen->lastError;
    EXPECT_EQ(answerOf(screen->genFormDelete(request(id))), id) << screen->lastError;
    EXPECT_TRUE(stored(id).deleted);
    EXPECT_TRUE(cardTexts("").empty());
    EXPECT_EQ(cardTexts("deleted").at(0), "R1");
    // A second delete brings it back.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(id))), id) << screen->lastError;
    EXPECT_FALSE(stored(id).deleted);
    EXPECT_TRUE(cardTexts("deleted").empty());

    struct Case {
        std::int64_t objectId;
        std::string error;
    };
    // Zero is refused with a message of its own, apart from the one for an id that has no record.
    for (const Case& c : std::vector<Case>{{0, "ERROR: UiGenDiscount.genFormDelete requires objectId != 0"},
                                           {999, "Discount id 999 not found"}}) {
        SCOPED_TRACE(c.objectId);
        EXPECT_EQ(answerOf(screen->genFormDelete(request(c.objectId))), 0);
        EXPECT_EQ(screen->lastError, c.error);
    }
}

TEST_F(GeneratedDiscountScreenTest, AFormOfAMissingRecordIsOneTextTellingSo) {
    const GenControls controls = form(999);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->label, "ERROR genFormGetControls: the Discount id 999 does not exist");
    EXPECT_EQ(screen->lastError, controls[0]->label);
    // The next form starts with no error.
    form(0);
    EXPECT_EQ(screen->lastError, "");
}

}  // namespace gen_code_discount_screen_test
}  // namespace neska
