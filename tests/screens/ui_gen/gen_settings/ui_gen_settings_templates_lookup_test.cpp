/*
 * Checks the two lookup pages that offer print templates: one lists the built-in templates, the
 * other puts the stored layouts in front of them. Requests are sent straight to the pages and
 * their answers unwrapped with answerOf. One object id leads through cards, previews, forms and
 * saves; Store::templateId(n) gives the id of a built-in, and a stored layout goes by its row id.
 * The save tests take the controls of a form, change the designer's text, send them back and read
 * the store again, where a refused save answers 0 and leaves its reason in lastError.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_templates_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/layout/layout_template.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "settings_fixture.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/answer_of.h"
#include "support/must.h"

namespace neska {
namespace ui_gen_settings_templates_lookup_test {

using test::answerOf;
using test::must;
using Store = SettingsLayoutStore;

// A template that parses, with one text element. The designer is expected for layouts that hold
// it, so a text that does not parse would change those results.
constexpr const char* kValidTemplate = R"([{"type":"text","text":"Hello","x":10,"y":10}])";

// Saves a layout with a chosen kind and text. An empty layoutText gives a row that exists and has
// a name but no template to show, which is a case of its own below.
LookupCode storeLayout(const std::string& code, const std::string& name, const std::string& kind = "PDF",
                       const std::string& layoutText = kValidTemplate) {
    Store store;
    LookupCode c = LookupCodeLDAO::create();
    c.valueAlphas.resize(6);
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueAlphas[4] = kind;
    c.valueComment = layoutText;
    EXPECT_EQ(store.save(c), "");
    return c;
}

// The title is the first control of the second column. at() throws when a card is built
// differently, so the test fails instead of reading past the end.
std::string cardTitle(const GenCard& card) { return card.columns.at(1).controls.at(0)->label; }

// The tag is recognised by its whole label, including the space on either side; a change in that
// padding makes this answer false.
bool hasStandardTag(const GenCard& card) {
    for (const GenControlPtr& c : card.columns.at(1).controls)
        if (c->label == " " + TS::l("480^Standard") + " ") return true;
    return false;
}

GenRequest request(std::int64_t id) {
    GenRequest r;
    r.objectId = id;
    return r;
}

// Offset and count are 0 unless given, and a count of 0 leaves the page to apply its own limit.
GenCards cardsOf(GenListForm& page, const std::string& filter = "", int offset = 0, int count = 0) {
    GenRequest r;
    r.filter = filter;
    r.offset = offset;
    r.count = count;
    return answerOf(page.genListGetCards(r));
}

class TemplatesLookupTest : public test::SettingsPageTest {
protected:
    void TearDown() override {
        // The phone test replaces the screen size for the whole process; an empty source takes
        // that away again for the tests that follow.
        setScreenMetricsSource({});
        test::SettingsPageTest::TearDown();
    }
    std::shared_ptr<UiGenInvoiceTemplatesLookup> builtIns = std::make_shared<UiGenInvoiceTemplatesLookup>();
    std::shared_ptr<UiGenAllInvoiceTemplatesLookup> all = std::make_shared<UiGenAllInvoiceTemplatesLookup>();
};

TEST_F(TemplatesLookupTest, TheBuiltInListHasOnePage) {
    // Neither the search text nor the count of 1 narrows this list: the three built-ins come back
    // together.
    GenCards first = cardsOf(*builtIns, "anything", 0, 1);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first.front()->objectId, Store::templateId(0));
    EXPECT_FALSE(hasStandardTag(*first.front()));
    // Any further page has to be empty. If the built-ins were repeated at offset 1, a list that
    // loads as it scrolls would show them twice.
    EXPECT_TRUE(cardsOf(*builtIns, "", 1, 20).empty());
    EXPECT_EQ(answerOf(builtIns->genListGetTitle({})), TS::l("2956^Pick a template"));
}

// Layouts come first in code order, so A_ONE leads although it was stored second, and the three
// built-ins follow: 2 + 3 = 5 cards. A search leaves the built-ins out altogether, so one that
// matches no layout gives an empty list.
TEST_F(TemplatesLookupTest, ASearchHidesTheBuiltInsAndNarrowsTheLayouts) {
    storeLayout("B_TWO", "Second");
    storeLayout("A_ONE", "First");
    GenCards whole = cardsOf(*all);
    ASSERT_EQ(whole.size(), 5u);
    EXPECT_EQ(cardTitle(*whole[0]), "First");
    EXPECT_EQ(cardTitle(*whole[1]), "Second");
    EXPECT_EQ(whole[2]->objectId, Store::templateId(0));
    EXPECT_TRUE(hasStandardTag(*whole[2]));
    GenCards searched = cardsOf(*all, "Second");
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(cardTitle(*searched[0]), "Second");
    EXPECT_TRUE(cardsOf(*all, "nothing like it").empty());
    EXPECT_EQ(answerOf(all->genGetSearchCode(request(whole[0]->objectId))), "");
}

TEST_F(TemplatesLookupTest, WithoutCountOrSearchAtMost500LayoutsAreListed) {
    // One layout more than the limit, so that the cut can be seen.
    for (int i = 0; i < UiGenAllInvoiceTemplatesLookup::kDefaultCount + 1; ++i) {
        char code[16];
        // The zeros keep text order equal to number order; without them L10 would sort before L2
        // and the card at index 499 would be another one.
        std::snprintf(code, sizeof code, "L%04d", i);
        storeLayout(code, code);
    }
    GenCards cards = cardsOf(*all);
    // The limit counts layouts and not cards. Of the 501 stored, L0000 to L0499 fill indexes 0 to
    // 499, L0500 is left out, and the built-ins start at index 500. A count of 20 gives 20 + 3 in
    // the same way.
    ASSERT_EQ(cards.size(), 500u + 3u);
    EXPECT_EQ(cardTitle(*cards[499]), "L0499");
    EXPECT_EQ(cards[500]->objectId, Store::templateId(0));
    EXPECT_EQ(cardsOf(*all, "", 0, 20).size(), 20u + 3u);
}

TEST_F(TemplatesLookupTest, ATicketLayoutAndAStandardOneShowThePdfIcon) {
    // A stored layout can carry the Standard tag too, and its ticket kind does not change the
    // icon.
    storeLayout("STD_TICKET", "Ticket", "ESC/POS");
    GenCards cards = cardsOf(*all);
    ASSERT_FALSE(cards.empty());
    const GenControlPtr icon = cards[0]->columns.at(0).controls.at(0);
    // The type is asserted first, because the next line reads the value as an icon.
    ASSERT_TRUE(icon->value.is<GenIcon>());
    EXPECT_EQ(icon->value.get<GenIcon>().name, "picture_as_pdf");
    EXPECT_TRUE(hasStandardTag(*cards[0]));
}

TEST_F(TemplatesLookupTest, APhoneCardCarriesItsOwnPreviewButton) {
    EXPECT_EQ(cardsOf(*builtIns).front()->columns.size(), 2u);
    // With the default screen a card has two columns. A screen 400 wide adds a third one holding
    // the preview button.
    setScreenMetricsSource([] { return ScreenMetrics{400, 800}; });
    const GenCardPtr card = cardsOf(*all).front();
    ASSERT_EQ(card->columns.size(), 3u);
    EXPECT_EQ(card->columns[2].controls.at(0)->label, TS::l("3000^Preview"));
}

TEST_F(TemplatesLookupTest, PreviewsFormsAndDisplaysOfEachId) {
    const LookupCode layout = storeLayout("MINE", "Mine");
    const LookupCode empty = storeLayout("EMPTY", "Empty", "PDF", "");
    const std::string unknown = TS::l("3003^Unknown");
    const std::string notFound = TS::l("3001^Template not found");
    // The expected texts for one id, for the page with all templates and for the one with
    // built-ins.
    struct Case {
        std::int64_t id;
        std::string allPreview, allForm, builtInForm, allDisplay, builtInDisplay;
    };
    // "designer": one read-only designer control; "": no control.
    const std::vector<Case> cases{
        {Store::templateId(0), "designer", "designer", "designer", "", ""},
        {Store::templateId(7), "", unknown, unknown, unknown, unknown},
        {layout.id, "designer", "designer", unknown, "Mine", unknown},
        {empty.id, notFound, unknown, unknown, "Empty", unknown},
        {999, notFound, unknown, unknown, unknown, unknown},
    };
    // Reduces a set of controls to one word or label that can be compared. A designer that can be
    // edited gets a word of its own, so losing the read-only flag fails the test.
    const auto shown = [](const GenControls& controls) -> std::string {
        if (controls.empty()) return "";
        if (controls.size() != 1u) return "several";
        if (controls[0]->controlType == GenControlType::layout_designer)
            return controls[0]->isReadOnly ? "designer" : "editable designer";
        return controls[0]->label;
    };
    const std::string firstName = Store::templates().front()->name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(shown(answerOf(all->genPreviewGetControls(request(c.id)))), c.allPreview);
        EXPECT_EQ(shown(answerOf(all->genFormGetControls(request(c.id)))), c.allForm);
        EXPECT_EQ(shown(answerOf(builtIns->genFormGetControls(request(c.id)))), c.builtInForm);
        // An empty display in the table stands for the first template's name, which is read from
        // the store; in the form and preview columns it means that there is no control.
        const std::string builtInDisplay = c.builtInDisplay.empty() ? firstName : c.builtInDisplay;
        const std::string allDisplay = c.id == Store::templateId(0) ? firstName : c.allDisplay;
        EXPECT_EQ(answerOf(all->genGetDropdownDisplay(request(c.id))), allDisplay);
        EXPECT_EQ(answerOf(builtIns->genGetDropdownDisplay(request(c.id))), builtInDisplay);
    }
    // Id 0 means nothing is picked, so the dropdown stays blank instead of saying Unknown.
    EXPECT_EQ(answerOf(all->genGetDropdownDisplay(request(0))), "");
    EXPECT_EQ(answerOf(builtIns->genGetDropdownDisplay(request(0))), "");
    // The name goes into the title when the page knows the id; otherwise the title is the plain
    // Preview.
    EXPECT_EQ(answerOf(all->genFormGetTitle(request(layout.id))), TS::lArgs("3002^Template '{0}'", {DynValue("Mine")}));
    EXPECT_EQ(answerOf(all->genFormGetTitle(request(999))), TS::l("3000^Preview"));
    EXPECT_EQ(answerOf(builtIns->genFormGetTitle(request(layout.id))), TS::l("3000^Preview"));
    // In a light folder the designer of all templates lets the images be changed.
    const GenControls form = answerOf(all->genFormGetControls(request(layout.id)));
    // The designer is read-only and still allows image changes, so the two flags are independent.
    EXPECT_TRUE(form.at(0)->allowImageEditing);
    // The save tests reach the designer by this field name, so it has to stay the same on both
    // sides.
    EXPECT_EQ(form.at(0)->fieldName, "template_preview_form");
}

class TemplatesLookupSaveTest : public TemplatesLookupTest {
protected:
    // Goes the way a user does: build the form, change the designer's value, send the same
    // controls back as if from the save button. Without an edited text the form is sent as it was
    // shown. The answer is the id of the stored row, or 0.
    std::int64_t save(std::int64_t id, const std::optional<std::string>& edited) {
        GenControls controls = answerOf(all->genFormGetControls(request(id)));
        if (edited) Field::setControlValue(controls, *edited, "template_preview_form");
        GenRequest r = request(id);
        r.controls = controls;
        r.fromSaveButton = true;
        return answerOf(all->genFormSave(r));
    }
    std::vector<LookupCode> stored() { return must(Store().list()); }
};

// Built-ins are not rows, so an edit of one has to become a new row. The test checks the id, the
// generated code and the missing name.
TEST_F(TemplatesLookupSaveTest, AnEditedBuiltInIsStoredAsACustomLayout) {
    const std::string edited = R"([{"type":"image","x":1,"y":2}])";
    const std::int64_t id = save(Store::templateId(1), edited);
    EXPECT_EQ(all->lastError, "");
    std::vector<LookupCode> layouts = stored();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].id, id);
    // rfind with position 0 tests for a prefix: it can match at the very start and nowhere else.
    EXPECT_TRUE(layouts[0].code.rfind("custom_layout_", 0) == 0) << layouts[0].code;
    // The prefix custom_layout_ is 14 characters long, so substr(14) is the number behind it.
    // stoll throws if no digits follow, and the value is too large for 32 bits.
    EXPECT_GT(std::stoll(layouts[0].code.substr(14)), 1'700'000'000'000LL);
    EXPECT_EQ(layouts[0].valueAlphas.at(0), layouts[0].code);
    EXPECT_EQ(layouts[0].valueComment.value_or(""), edited);
    // The row was saved without a name, so its title falls back to the code.
    EXPECT_EQ(Store::title(layouts[0]), layouts[0].code);
    EXPECT_EQ(Store::kind(layouts[0]), "PDF");
    // The list shows it first, titled by its code.
    EXPECT_EQ(cardTitle(*cardsOf(*all).front()), layouts[0].code);
}

TEST_F(TemplatesLookupSaveTest, AnEditedStoredLayoutReplacesItsTemplate) {
    const LookupCode layout = storeLayout("MINE", "Mine");
    const std::string edited = R"([{"type":"image","x":5,"y":5}])";
    // The same id comes back and the store still holds one row, so the edit replaced the text in
    // place and left the name alone.
    EXPECT_EQ(save(layout.id, edited), layout.id);
    std::vector<LookupCode> layouts = stored();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].valueComment.value_or(""), edited);
    EXPECT_EQ(Store::title(layouts[0]), "Mine");
}

TEST_F(TemplatesLookupSaveTest, BadTemplatesAreRefusedAndNothingIsStored) {
    const LookupCode layout = storeLayout("MINE", "Mine");
    struct Case {
        std::int64_t id;
        std::string text, error;
    };
    // Three ways to fail: text the parser rejects, whose expected message is built from the
    // parser's own error; an empty array, which is refused although it is valid JSON; and no text
    // at all.
    const std::vector<Case> cases{
        {Store::templateId(0), "not a layout",
         unreadableLayoutText(InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables("not a layout").error)},
        {Store::templateId(0), "[]", "Invalid template data"},
        {layout.id, "", "No template data available to save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GenControls controls = answerOf(all->genFormGetControls(request(c.id)));
        // Value and layoutJson are set alike, so the bad text is what the save sees whichever of
        // the two it reads.
        controls.at(0)->value = GenValue(c.text);
        controls.at(0)->layoutJson = c.text;
        GenRequest r = request(c.id);
        r.controls = controls;
        EXPECT_EQ(answerOf(all->genFormSave(r)), 0);
        EXPECT_EQ(all->lastError, c.error);
    }
    // A request without controls has no designer to read, which is reported as an error of its
    // own.
    GenRequest none = request(Store::templateId(0));
    EXPECT_EQ(answerOf(all->genFormSave(none)), 0);
    EXPECT_EQ(all->lastError, "Error saving template: Layout designer control not found");
    std::vector<LookupCode> layouts = stored();
    ASSERT_EQ(layouts.size(), 1u);
    // The layout used in the last case still holds its first text, so the refused save did not
    // empty it.
    EXPECT_EQ(layouts[0].valueComment.value_or(""), kValidTemplate);
}

TEST_F(TemplatesLookupSaveTest, ACloudFolderOnlyShowsItsTemplates) {
    EXPECT_EQ(cardsOf(*all).size(), 3u);
    // This folder kind has six built-ins against three before, which is why index 5 is a valid
    // template below.
    setFolderKind("logistics");
    EXPECT_EQ(cardsOf(*all).size(), 6u);
    const GenControls form = answerOf(all->genFormGetControls(request(Store::templateId(5))));
    ASSERT_EQ(form.size(), 1u);
    EXPECT_FALSE(form[0]->allowImageEditing);
    // The form goes back unchanged, so it is the folder kind and not the content that gets the
    // save refused.
    GenRequest r = request(Store::templateId(5));
    r.controls = form;
    EXPECT_EQ(answerOf(all->genFormSave(r)), 0);
    EXPECT_EQ(all->lastError, "You can only edit templates in light mode");
    setFolderKind("local-only");
    // Read as a local folder again, to show that the refused save left no row behind.
    EXPECT_TRUE(stored().empty());
}

}  // namespace ui_gen_settings_templates_lookup_test
}  // namespace neska
