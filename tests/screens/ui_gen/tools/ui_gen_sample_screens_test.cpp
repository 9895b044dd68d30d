#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/om_api/agent_pos.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/menu/ui_gen_menu_tools.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/tools/ui_gen_chart_examples.h"
#include "screens/ui_gen/tools/ui_gen_file_sync_example.h"
#include "screens/ui_gen/tools/ui_gen_test_form.h"
#include "screens/ui_gen/tools/ui_gen_test_form_devneska.h"
#include "screens/ui_gen/ui_gen.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_sample_screens_test {

using test::answerOf;
using test::must;

class SampleScreensTest : public test::FolderTest {
protected:
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }

    static GenControlPtr control(const GenControls& controls, const std::string& name) {
        GenControlPtr c = Field::getControl(controls, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static std::string textOf(const GenControls& controls, const std::string& name) {
        GenControlPtr c = Field::getControl(controls, name);
        if (!c) return "<none>";
        return c->value.is<std::string>() ? c->value.get<std::string>() : "<not a text>";
    }
    static double numberOf(const GenControls& controls, const std::string& name) {
        GenControlPtr c = Field::getControl(controls, name);
        if (!c) return -1;
        return c->value.is<double>() ? c->value.get<double>() : -2;
    }
    test::RecordingPageHost page;
};

// --- What the Developer menu opens ---

TEST_F(SampleScreensTest, TheDeveloperMenuOpensEachSampleAsAFormOfItsOwnTitleThatSavesAndDeletesNothing) {
    RegisterGenListForm::folder();
    struct Case {
        const char* table;
        const char* label;  // of the menu entry
        const char* title;  // of the form
    };
    const std::vector<Case> cases = {
        {"TestForm", "Test form only", "Test form only"},
        {"TestFormDevNeSka", "Test form only DevNeSka", "Test form only Dev NeSka"},
        {"ChartExamples", "Chart Examples", "Chart Examples"},
        {"FileSyncExample", "File Sync", "File Sync Example"},
    };
    const std::vector<GenMenuItem> menu = UiGenMenuDeveloper::getItems();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        bool listed = false;
        for (const GenMenuItem& item : menu)
            if (item.childTableName == c.table) {
                listed = true;
                EXPECT_EQ(item.title, c.label);
            }
        EXPECT_TRUE(listed);
        std::shared_ptr<GenListForm> screen = GenListForm::getRegistered(c.table);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(answerOf(screen->genFormGetTitle({})), c.title);
        EXPECT_TRUE(screen->isFolderSpecific);
        EXPECT_TRUE(screen->listSearch);
        EXPECT_FALSE(screen->listPreview);
        EXPECT_TRUE(screen->listAdd);
        EXPECT_TRUE(screen->listForm);
        EXPECT_EQ(screen->listMaxWidth, 1000);
        EXPECT_FALSE(screen->formDelete);
        EXPECT_FALSE(screen->formSave);
        EXPECT_EQ(screen->formMaxWidth, 1000);
        // A real form: no "not implemented" on the way.
        const GenControls controls = answerOf(screen->genFormGetControls({}));
        EXPECT_FALSE(controls.empty());
        for (const GenControlPtr& k : controls) EXPECT_EQ(k->label.find("not implemented"), std::string::npos) << k->label;
    }
}

// --- The quantity sample ---

TEST_F(SampleScreensTest, TheQuantitySampleShowsTwoPlainRowsAndOneRowPerSizeOfTheSizedItem) {
    UiGenTestForm screen;
    const GenControls controls = answerOf(screen.genFormGetControls({}));
    // Titles: the non-empty parts joined with " - ", bold 14 points.
    std::vector<std::string> titles;
    for (const GenControlPtr& c : controls)
        if (c->controlType == GenControlType::text && c->textStyle && c->textStyle->fontSize == 14) titles.push_back(c->label);
    EXPECT_EQ(titles, (std::vector<std::string>{"ANNEAUBASQUET - BLANC - Anneau basquet", "ANOTHERBROL - ROUGE - Another brol",
                                                "SIZED_ITEM - ROUGE - Size item"}));
    struct Case {
        std::string suffix;  // of ord, dlv, bo, stock
        std::string qty;     // the quantity's field name
        std::string label;   // the quantity's label
        std::string ord, dlv, bo, stock, initial;
    };
    const std::vector<Case> cases = {
        {"1", "qty-1", "deliv", "10", "5", "5", "5", "10"},
        {"2", "qty-2", "deliv", "20", "10", "10", "5", "20"},
        // The sized row: three sizes S, M, L whose back orders are 1, 1 and 2.
        {"30", "qty-3#0", "S", "2", "1", "1", "5", "2"},
        {"31", "qty-3#1", "M", "2", "1", "1", "5", "2"},
        {"32", "qty-3#2", "L", "2", "", "2", "5", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(textOf(controls, "ord" + c.suffix), c.ord);
        EXPECT_EQ(textOf(controls, "dlv" + c.suffix), c.dlv);
        EXPECT_EQ(textOf(controls, "bo" + c.suffix), c.bo);
        EXPECT_EQ(textOf(controls, "stock" + c.suffix), c.stock);
        for (const char* figure : {"ord", "dlv", "bo", "stock"}) {
            GenControlPtr f = control(controls, figure + c.suffix);
            if (!f) continue;
            EXPECT_TRUE(f->isReadOnly);
            EXPECT_EQ(f->widthPercentage, 17);
            ASSERT_TRUE(f->textStyle);
            EXPECT_EQ(f->textStyle->fontSize, 14);
        }
        GenControlPtr q = control(controls, c.qty);
        if (!q) continue;
        EXPECT_EQ(q->label, c.label);
        EXPECT_EQ(textOf(controls, c.qty), c.initial);
        EXPECT_FALSE(q->isReadOnly);
        EXPECT_TRUE(q->isButtons);
        EXPECT_TRUE(q->isInt);
        EXPECT_EQ(q->maxLength, 10);
        EXPECT_EQ(q->widthPercentage, 31);
        ASSERT_TRUE(q->textStyle);
        EXPECT_EQ(q->textStyle->fontWeight, 700);
    }
    EXPECT_EQ(Field::integerGet(controls, "bo32"), 2);
    // No fourth size, no per-size row on the plain rows.
    EXPECT_EQ(Field::getControl(controls, "qty-3#3"), nullptr);
    EXPECT_EQ(Field::getControl(controls, "ord10"), nullptr);
    EXPECT_EQ(Field::getControl(controls, "qty-3"), nullptr);
    // The sample has names for five sizes; a sixth is named by its index.
    EXPECT_EQ(UiGenTestForm::sizeName(4), "XXL");
    EXPECT_EQ(UiGenTestForm::sizeName(5), "5");
}

// --- The controls sample ---

TEST_F(SampleScreensTest, TheControlsSampleStartsThePaymentModeLookupOnCode01OrOnNone) {
    struct Case {
        const char* name;
        bool addCode01;
    };
    for (const Case& c : {Case{"no code 01", false}, Case{"code 01 stored", true}}) {
        SCOPED_TRACE(c.name);
        std::int64_t expected = 0;
        if (c.addCode01) {
            LookupCode code = LookupCodeLDAO::create();
            code.code = "01";
            code.valueAlphas[0] = "01";
            code.valueAlphas[1] = "Cash";
            ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(code), "");
            expected = code.id;
            ASSERT_NE(expected, 0);
        }
        UiGenTestFormDevNeSka screen;
        const GenControls controls = answerOf(screen.genFormGetControls({}));
        EXPECT_EQ(Field::lookupGet(controls, "lookuppaymode1"), expected);
        EXPECT_EQ(control(controls, "lookuppaymode1")->label, "lookup paymodes");
    }
}

TEST_F(SampleScreensTest, TheControlsSampleHoldsOneControlOfEachKindAndItsButtonShowsTheTypedText) {
    AgentPos agent = must(AgentPosLDAO::create());
    agent.agentPosId = "A1";
    agent.agentCode = "ANN";
    agent.name = "Ann";
    ASSERT_EQ(AgentPosLDAO::save(agent), "");

    UiGenTestFormDevNeSka screen;
    const GenControls controls = answerOf(screen.genFormGetControls({}));
    struct Case {
        const char* field;
        GenControlType type;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"result", GenControlType::textField, "Zone de saisie libre"},
        {"date", GenControlType::dateTimePicker, "saisie date"},
        {"textcontrol", GenControlType::text, "label text"},
        {"bolean", GenControlType::switchBox, "Boolean select"},
        {"dropdown", GenControlType::dropdown, "Champs select"},
        {"dropdownname", GenControlType::dropdown, "Champs select from name in the map"},
        {"explanations", GenControlType::text, "Explications"},
        {"integerc1", GenControlType::textField, "entier"},
        {"lookuppaymode1", GenControlType::dropdown, "lookup paymodes"},
        {"mselect1", GenControlType::popupForm, "multiselect"},
        {"mselect2", GenControlType::popupForm, "multiselect agent"},
        {"button1", GenControlType::button, "Button 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        GenControlPtr k = control(controls, c.field);
        if (!k) continue;
        EXPECT_EQ(k->controlType, c.type);
        EXPECT_EQ(k->label, c.label);
    }
    EXPECT_EQ(control(controls, "result")->maxLength, 100);
    EXPECT_EQ(Field::dropdownGet(controls, "dropdown"), "01");
    EXPECT_EQ(control(controls, "dropdown")->dropdownDisplayControl, GenDropdownDisplay::codeAndName);
    EXPECT_EQ(control(controls, "dropdownname")->dropdownDisplayControl, GenDropdownDisplay::name);
    EXPECT_EQ(*control(controls, "dropdown")->dropdownItems, UiGenTestFormDevNeSka::sampleMap());
    EXPECT_FALSE(Field::booleanGet(controls, "bolean"));
    EXPECT_TRUE(Field::dateGet(controls, "date").has_value());
    EXPECT_TRUE(control(controls, "button1")->isSmall);
    // The choices of the sample map (four) and of the one agent, none chosen.
    EXPECT_EQ(textOf(controls, "mselect1"), "");
    EXPECT_NE(Field::getControl(controls, "mselect1#3"), nullptr);
    EXPECT_EQ(Field::getControl(controls, "mselect1#4"), nullptr);
    ASSERT_NE(Field::getControl(controls, "mselect2#0"), nullptr);
    EXPECT_EQ(control(controls, "mselect2#0")->label, "ANN - Ann");
    EXPECT_EQ(Field::getControl(controls, "mselect2#1"), nullptr);

    for (const char* typed : {"", "bonjour"}) {
        SCOPED_TRACE(typed);
        Field::stringSet(controls, typed, "result");
        page.answerPopup("OK");
        EXPECT_EQ(answerOf(control(controls, "button1")->validate(controls, page.ref())), "");
        ASSERT_FALSE(page.popups.empty());
        EXPECT_EQ(page.popups.back().message,
                  std::string("Valeur du contrôle 'Zone de saisie libre' que je veux contrôler : ") + typed);
        EXPECT_EQ(page.popups.back().buttons, std::vector<std::string>{"OK"});
    }
}

// --- The chart sample ---

TEST_F(SampleScreensTest, TheUploadBarCountsToAHundredInAHundredAndOneTicksThenStartsAgain) {
    auto screen = std::make_shared<UiGenChartExamples>();
    const GenControls controls = answerOf(screen->genFormGetControls({}));
    GenControlPtr timer = control(controls, "base.timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->controlType, GenControlType::timer);
    EXPECT_EQ(timer->initialValue, GenValue(std::int64_t{1000}));
    EXPECT_EQ(numberOf(controls, "base.progress"), 0);
    struct Case {
        int ticks;     // in all, from the start
        double shown;  // by the bar after the last of them
    };
    int done = 0;
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{100, 99}, Case{101, 100}, Case{102, 0}, Case{103, 1}}) {
        SCOPED_TRACE(c.ticks);
        for (; done < c.ticks; ++done) ASSERT_EQ(answerOf(timer->validate(controls, page.ref())), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
        EXPECT_EQ(numberOf(controls, "base.progress"), c.shown);
    }
    // The count goes on in a form opened again, until the next login makes the screen anew.
    const GenControls again = answerOf(screen->genFormGetControls({}));
    ASSERT_EQ(answerOf(control(again, "base.timer")->validate(again, page.ref())), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
    EXPECT_EQ(numberOf(again, "base.progress"), 2);
    // Without the bar a tick changes nothing.
    const int before = screen->progressValue;
    EXPECT_EQ(screen->tick({}), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
    EXPECT_EQ(screen->progressValue, before);
}

TEST_F(SampleScreensTest, TheChartSampleShowsItsSheetBarsAndChartsInOrder) {
    auto screen = std::make_shared<UiGenChartExamples>();
    const GenControls controls = answerOf(screen->genFormGetControls({}));
    std::vector<std::string> separators;
    for (const GenControlPtr& c : controls)
        if (c->controlType == GenControlType::separator) separators.push_back(c->label);
    EXPECT_EQ(separators, (std::vector<std::string>{"String and DateTime Examples", "Line Charts", "Custom Styled Line Chart",
                                                    "Advanced Line Chart", "Pie Charts", "Pie Chart with Side Legend",
                                                    "Donut Chart"}));
    int charts = 0;
    for (const GenControlPtr& c : controls) charts += c->controlType == GenControlType::chart;
    EXPECT_EQ(charts, 6);
    GenControlPtr sheet = control(controls, "string_datetime_test");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->neskaSheet, nullptr);
    EXPECT_EQ(sheet->neskaSheet->titles(), (std::vector<std::string>{"Name", "Date"}));
    EXPECT_EQ(sheet->neskaSheet->rowCount(), 2u);
    EXPECT_EQ(sheet->neskaSheet->columnsPixelWidths.size(), 2u);
    EXPECT_EQ(textOf(controls, "heading"), "Progress Bar Examples");
    EXPECT_NE(Field::getControl(controls, "downloadProgress"), nullptr);
    EXPECT_NE(Field::getControl(controls, "taskProgress"), nullptr);
    GenControlPtr bar = control(controls, "base.progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->label, "File Upload Progress");
    EXPECT_EQ(bar->widthPercentage, 80);
}

// --- The cloud file list sample ---

TEST_F(SampleScreensTest, TheFileListSampleIsOneFullWidthFileSyncControl) {
    UiGenFileSyncExample screen;
    const GenControls controls = answerOf(screen.genFormGetControls({}));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->controlType, GenControlType::fileSync);
    EXPECT_EQ(controls[0]->fieldName, "fileSyncField");
    EXPECT_EQ(controls[0]->widthPercentage, 100);
    EXPECT_EQ(textOf(controls, "fileSyncField"), "");
}

}  // namespace ui_gen_sample_screens_test
}  // namespace neska
