/*
 * Checks the form for one line of a point of sale ticket, from opening it, through its buttons, to
 * saving it. A test gets a list of controls from `rows`, may press buttons or set values in that
 * list, and hands the same list back to be saved. The ticket is the one held by `screen`, and its
 * id travels as the parent id in the requests built here. What was really stored is read back
 * separately, because the controls show a change before the store has it.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "screens/simple_form_generator/dropdown_rules.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "screens/ui_gen/field/field_row.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "ui_gen_pos_screen_fixture.h"

namespace neska {
namespace ui_gen_pos_row_test {

using pos_screen_fixture::PosScreenTest;
using test::answerOf;
using test::must;

// Adds the requests for the row form to the shared fixture: open a new line, open a stored line,
// save. They name "Pos" as parent table and take the parent id from the screen's current ticket,
// so a test that switches tickets also switches the parent.
class PosRowFormTest : public PosScreenTest {
protected:
    // The form of a new line of the item, as the item choice opens it.
    GenControls newLineForm(const std::string& itemId) {
        // Taken by reference because saving must give the screen's own ticket its id. An id below
        // 1 means not stored yet; a second call in the same test finds the id set and skips the
        // save.
        Doc& ticket = *screen->newDoc();
        if (ticket.id < 1) EXPECT_EQ(DocLDAO::save(ticket, false, true), "");
        GenRequest r;
        // Object id 0 asks for a new line; an existing line is opened by its own id, as in
        // lineForm.
        r.objectId = 0;
        r.parentId = ticket.id;
        r.parentTableName = "Pos";
        // The form is told the item's numeric id in the store, not its code such as "PLAIN".
        r.args = GenArgs{{"item_id", DynValue(itemLocalId(itemId))}};
        return answerOf(rows->genFormGetControls(r));
    }
    // Sends no item argument: the row id alone says what to load. The parent is the current
    // ticket, which need not be the one the row belongs to.
    GenControls lineForm(std::int64_t rowId) {
        GenRequest r;
        r.objectId = rowId;
        r.parentId = screen->newDoc()->id;
        r.parentTableName = "Pos";
        return answerOf(rows->genFormGetControls(r));
    }
    // Returns the id of the saved line, or 0 when the form refuses; the reason is then in
    // `rows->lastError`. Pass 0 as `objectId` to add a line and the line's id to change it.
    std::int64_t save(const GenControls& controls, std::int64_t objectId) {
        GenRequest r;
        r.controls = controls;
        r.objectId = objectId;
        r.parentId = screen->newDoc()->id;
        r.parentTableName = "Pos";
        r.context = host.ref();
        return answerOf(rows->genFormSave(r));
    }
    // Keeps the order of the controls, so a comparison also checks the order of the buttons.
    // Buttons of another type than function are left out.
    static std::vector<std::string> buttonLabels(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (c->controlType == GenControlType::button && c->buttonType == GenButtonType::function)
                out.push_back(c->label);
        return out;
    }
    static std::string amountText(const GenControls& controls) { return Field::stringGet(controls, FieldRow::kAmount); }
};

TEST_F(PosRowFormTest, TheFormShowsTheChoicesTheItemNeeds) {
    struct Case {
        const char* itemId;
        std::vector<std::string> names;
        std::vector<std::string> texts;
    };
    const std::vector<std::string> tail = {"rowName", "rowUnitPrice", "rowDiscount", "rowQty", "rowAmount"};
    // Puts the item field before the choices and the common fields after them:
    // `with({"rowSizeId"})` gives rowItem_id, rowSizeId, rowName, rowUnitPrice, rowDiscount,
    // rowQty, rowAmount. `head` is taken by value because it is changed in place.
    const auto with = [&](std::vector<std::string> head) {
        head.insert(head.begin(), "rowItem_id");
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<Case> cases = {
        {"PLAIN", with({}), {}},
        {"SHIRT", with({"rowSizeId", "rowColorId"}), {"Sizes", "Colors"}},
        {"SOCKS", with({"rowSizeId"}), {"Sizes"}},
        {"WINE", with({"rowBatchSerialNumber"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemId);
        const GenControls controls = newLineForm(c.itemId);
        // Stops at a form that failed to open, since the later checks read its controls without
        // testing for null.
        ASSERT_TRUE(rows->lastError.empty()) << rows->lastError;
        std::vector<std::string> names = visibleNames(controls);
        // Save and Delete do not depend on the item's choices, so they are taken out before the
        // names are compared.
        std::erase_if(names, [](const std::string& n) { return n == "btnSave" || n == "btnDelete"; });
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(textsOf(controls), c.texts);
        EXPECT_EQ(buttonLabels(controls), (std::vector<std::string>{"0%", "10%", "20%", "30%", "-", "+"}));
        EXPECT_TRUE(Field::getControl(controls, FieldRow::kItem_id)->isReadOnly);
        // The item field holds the same numeric id that newLineForm sent, and the quantity starts
        // at 1.
        EXPECT_EQ(FieldRow::item_idGet(controls), itemLocalId(c.itemId));
        EXPECT_EQ(FieldRow::qtyGet(controls), 1);
    }
    // The sizes in grid order, the colours by code, shown as buttons by name.
    const GenControls shirt = newLineForm("SHIRT");
    const GenControlPtr sizes = Field::getControl(shirt, "rowSizeId");
    EXPECT_TRUE(sizes->isButtons);
    EXPECT_TRUE(sizes->willShow);
    EXPECT_EQ(sizes->dropdownDisplayControl, GenDropdownDisplay::name);
    // The list is reached through a pointer, so it is asserted before it is dereferenced. It is
    // looked up by code: "M" among the sizes, and "R" giving "Red" among the colours below.
    ASSERT_TRUE(sizes->dropdownItems);
    EXPECT_EQ(sizes->dropdownItems->size(), 3u);
    EXPECT_EQ(sizes->dropdownItems->count("M"), 1u);
    ASSERT_TRUE(Field::getControl(shirt, "rowColorId")->dropdownItems);
    EXPECT_EQ(Field::getControl(shirt, "rowColorId")->dropdownItems->at("R"), "Red");
}

TEST_F(PosRowFormTest, TheSizeButtonsFollowTheGridNotTheNames) {
    // The grid "G3" holds S, M, L: by name they would be L, M, S.
    test::ensureWidgetApplication();
    installControlRenderers();
    const GenControls controls = newLineForm("SOCKS");
    const GenControlPtr sizes = Field::getControl(controls, "rowSizeId");
    ASSERT_TRUE(sizes);
    std::vector<std::string> listed;
    // Reads the entries in the order the dropdown rules give, before any widget exists. A wrong
    // order here lies in the rules or the control, while one seen only further down lies in the
    // drawing.
    for (const DropdownRules::DropdownEntry& e : DropdownRules::entriesOf(*sizes, GenDropdownDisplay::name))
        listed.push_back(e.code);
    EXPECT_EQ(listed, (std::vector<std::string>{"S", "M", "L"}));

    // As the window draws them.
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    FormLayoutContext context;
    context.page = host.ref();
    context.controller = std::make_shared<GenControllerImpl>();
    LayoutOptions options;
    options.screen = {800, 600};
    options.embedded = true;
    options.arguments.tableName = "DocRowPos";
    // Owned by `window` through the Qt parent, so it is not deleted by hand. `context` is moved in
    // and must not be used afterwards.
    auto* layout = new FormLayoutWidget(std::move(context), options, window.get());
    layout->setControls(controls);
    layout->resize(800, 600);
    window->show();
    // The cast gives null if the size field was drawn by another kind of widget, hence the
    // assertion before its buttons are read.
    auto* row = qobject_cast<ButtonRowDropdown*>(layout->renderer("rowSizeId"));
    ASSERT_NE(row, nullptr);
    std::vector<std::string> drawn;
    for (TinyButton* b : row->buttons()) drawn.push_back(b->objectName().toStdString());
    EXPECT_EQ(drawn, (std::vector<std::string>{"SS", "MM", "LL"}));
    // The order matters: the window goes first and takes the layout and its buttons along, then
    // posted events run, and only then is the shared renderer registry reset.
    window.reset();
    QTest::qWait(0);
    RendererRegistry::instance().reset();
}

TEST_F(PosRowFormTest, DiscountAndQuantityButtonsWorkOnTheControlsAlone) {
    GenControls controls = newLineForm("PLAIN");
    // PLAIN has a final price of 10 and a new line has quantity 1, so the amount starts at 10.00.
    EXPECT_EQ(amountText(controls), Field::numberText(10, 2));
    // Two "-" from 1: a return of one.
    EXPECT_EQ(pressLabel(controls, "-"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(pressLabel(controls, "-"), "{CMD:UPDATE_CONTROLS}");
    // The quantity passes through 0 and goes negative: 1, 0, -1. The amount follows its sign, and
    // 20 % off -10.00 leaves -8.00.
    EXPECT_EQ(FieldRow::qtyGet(controls), -1);
    EXPECT_EQ(amountText(controls), Field::numberText(-10, 2));
    EXPECT_EQ(pressLabel(controls, "20%"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(amountText(controls), Field::numberText(-8, 2));

    // 30 % on 10.00 x 3 is 21.00; 0 % gives 30.00 and an empty discount.
    for (int i = 0; i < 4; ++i) pressLabel(controls, "+");
    // Four presses from -1 give 0, 1, 2, 3. A discount button replaces the discount before it, so
    // 30 % counts on the full 30.00 and not on what the earlier 20 % left.
    EXPECT_EQ(FieldRow::qtyGet(controls), 3);
    pressLabel(controls, "30%");
    EXPECT_EQ(amountText(controls), Field::numberText(21, 2));
    pressLabel(controls, "0%");
    EXPECT_EQ(amountText(controls), Field::numberText(30, 2));
    EXPECT_EQ(Field::stringGet(controls, FieldRow::kDiscount), "");

    // Typed by hand: the field's validator computes at once.
    FieldRow::unitPriceSet(controls, 2.5);
    EXPECT_EQ(press(controls, FieldRow::kUnitPrice), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(amountText(controls), Field::numberText(7.5, 2));
    // Nothing is stored before Save.
    EXPECT_TRUE(storedRows(*screen->newDoc()).empty());
}

TEST_F(PosRowFormTest, AStoredLineChangesOnlyAtSaveAndKeepsWhatTheFormDoesNotShow) {
    DocRowPosLDAO::rowAdd(*must(ItemLDAO::getByItemIdSync("PLAIN")), *screen->newDoc()).value();
    DocRow line = storedRows(*screen->newDoc()).at(0);
    // Neither field has a control in the form, so a save that built the line from the controls
    // alone would lose them. They are written straight to the store before the form opens.
    line.comment = "gift wrap";
    line.vatCode = "6";
    ASSERT_EQ(DocRowLDAO::justSaveSync(line), "");

    GenControls controls = lineForm(line.id);
    ASSERT_TRUE(rows->lastError.empty()) << rows->lastError;
    pressLabel(controls, "+");
    pressLabel(controls, "10%");
    // Read from the store again: the two presses changed only the controls, so the line still has
    // quantity 1 and no discount.
    EXPECT_EQ(storedRows(*screen->newDoc()).at(0).qty, 1);
    EXPECT_EQ(storedRows(*screen->newDoc()).at(0).discountPc, 0);

    EXPECT_EQ(save(controls, line.id), line.id) << rows->lastError;
    const DocRow saved = storedRows(*screen->newDoc()).at(0);
    EXPECT_EQ(saved.qty, 2);
    EXPECT_EQ(saved.discountPc, 10);
    EXPECT_EQ(saved.comment.value_or(""), "gift wrap");
    EXPECT_EQ(saved.vatCode, "6");
    // The ticket's total is stored along with the line: 10.00 x 2 less 10 % is 18.00.
    EXPECT_DOUBLE_EQ(stored(screen->newDoc()->id).amountToPay, 18);
}

TEST_F(PosRowFormTest, ASizedItemIsRefusedWithoutItsSize) {
    GenControls controls = newLineForm("SOCKS");
    // The refusal is an answer of 0 with a message, and it leaves no line behind. The same
    // controls can then be completed and saved again.
    EXPECT_EQ(save(controls, 0), 0);
    EXPECT_NE(rows->lastError.find("requires a size"), std::string::npos) << rows->lastError;
    EXPECT_TRUE(storedRows(*screen->newDoc()).empty());

    Field::getControl(controls, "rowSizeId")->value = GenValue(std::string("M"));
    EXPECT_GT(save(controls, 0), 0) << rows->lastError;
    const std::vector<DocRow> lines = storedRows(*screen->newDoc());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size, "M");
    // Positions count from 1 in grid order: in S, M, L the size M is number 2.
    EXPECT_EQ(lines[0].indexOfSize, 2);
}

TEST_F(PosRowFormTest, ARowOfAnotherTicketNeverOpens) {
    DocRowPosLDAO::rowAdd(*must(ItemLDAO::getByItemIdSync("PLAIN")), *screen->newDoc()).value();
    const DocRow line = storedRows(*screen->newDoc()).at(0);
    // From here the screen holds another ticket, which is saved so that it has a real id of its
    // own. lineForm then sends that id with a row of the first ticket, and the mismatch must be
    // refused.
    ASSERT_EQ(screen->startNewTicket(), "");
    ASSERT_EQ(DocLDAO::save(*screen->newDoc(), false, true), "");
    const GenControls controls = lineForm(line.id);
    EXPECT_FALSE(rows->lastError.empty());
    // The refused form must not carry the line's fields either, so the quantity control is looked
    // for and must be absent.
    EXPECT_EQ(Field::getControl(controls, FieldRow::kQty), nullptr);
}

}  // namespace ui_gen_pos_row_test
}  // namespace neska
