/*
 * Checks how a list of generated controls becomes widgets: the renderer chosen for a control, its
 * place and width, what a new list keeps or rebuilds, and how focus, shortcuts, commands and
 * dropped cards travel. Many tests call the fixture's form(), which joins a controller with mostly
 * empty answers to a recording page, and then look up widgets by field name through renderer() and
 * slotFrame(). buildCount() tells an update in place from a rebuild, and fitCount() shows whether
 * a layout has come to rest. Small coroutines play the screens' callbacks and report through
 * shared counters and logs. The renderer registry is shared by the process, so TearDown resets it
 * after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "base/services/translation_service.h"
#include "screens/simple_form_generator/gen_card.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/card_band.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/drag_n_drop_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/layout/widget_from_future.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"

using namespace neska;

namespace form_layout_test {

// A controller that answers every operation with nothing and records the preview requests.
class PreviewController : public GenController {
public:
    // Object ids in the order they were asked for, which lets a test check both which previews
    // were requested and that no other was.
    std::vector<std::int64_t> previewIds;
    Task<std::string> genListGetTitle(std::string, GenRequest) override { co_return std::string(); }
    Task<GenControls> genListFirstControls(std::string, GenRequest) override { co_return GenControls{}; }
    Task<GenCards> genListGetCards(std::string, GenRequest) override { co_return GenCards{}; }
    Task<GenCardPtr> genListGetCard(std::string, GenRequest) override { co_return GenCardPtr{}; }
    Task<std::string> genListNavigateBack(std::string, GenRequest) override { co_return std::string(); }
    Task<std::string> genFormGetTitle(std::string, GenRequest) override { co_return std::string(); }
    Task<GenControls> genFormGetControls(std::string, GenRequest) override { co_return GenControls{}; }
    Task<std::int64_t> genFormSave(std::string, GenRequest) override { co_return 0; }
    Task<std::int64_t> genFormDelete(std::string, GenRequest) override { co_return 0; }
    Task<std::string> genFormNavigateBack(std::string, GenRequest) override { co_return std::string(); }
    Task<GenControls> genPreviewGetControls(std::string, GenRequest r) override {
        previewIds.push_back(r.objectId);
        // One control and not an empty list, so a recorded size of 1 proves that this answer was
        // passed on.
        co_return GenControls{GenControl::text("preview")};
    }
    Task<std::string> genGetDropdownDisplay(std::string, GenRequest) override { co_return std::string(); }
    Task<std::string> genGetSearchCode(std::string, GenRequest) override { co_return std::string(); }
    GenProperty genGetProperty(const std::string&) override { return {}; }
    std::string genLastError(const std::string&) override { return {}; }
};

// The pointer is taken by value, so the coroutine holds its own share of the counter for as long
// as it exists.
Task<std::string> countCall(std::shared_ptr<int> calls) {
    ++*calls;
    co_return std::string();
}

// A validate callback that counts its calls and answers nothing.
GenValidate counting(std::shared_ptr<int> calls) {
    // A plain lambda that calls a coroutine. Were the lambda itself the coroutine, its capture
    // would live in the lambda object and could be gone when the flow resumes; as an argument the
    // pointer is copied into the coroutine.
    return [calls](GenControls, PageRef) { return countCall(calls); };
}

// Counts its call, then waits until release is clicked.
Task<std::string> heldCall(std::shared_ptr<int> calls, QPointer<QPushButton> release) {
    // Counted before the wait, so a test can see the call while its flow is still held.
    ++*calls;
    // With the button already gone there is nothing to wait for and the flow ends at once.
    if (release) co_await qCoro(release.data(), &QPushButton::clicked);
    co_return std::string();
}

// Stands in for a card's drop callback. Dropping card 1 on card 3 logs "card3<-1"; a null dragged
// card logs "card3<-none". The answer is what the page then has to treat as a message or a
// command.
Task<std::string> dropAnswer(std::shared_ptr<std::vector<std::string>> log, std::string target, GenCardPtr dragged,
                             std::string answer) {
    log->push_back(target + "<-" + (dragged ? std::to_string(dragged->objectId) : std::string("none")));
    co_return answer;
}

Task<void> recordPreview(std::shared_ptr<std::vector<std::string>> seen, GenControls controls, std::int64_t id,
                         std::string command) {
    // Joins command, object id and number of controls: a refresh of object 7 with one control is
    // logged as "REFRESH/7/1".
    seen->push_back(command + "/" + std::to_string(id) + "/" + std::to_string(controls.size()));
    co_return;
}

// The name serves as field name and as label, so a test can find the control again by the text it
// passed here.
GenControlPtr field(const std::string& name, const std::string& value = {}) {
    GenControl::TextFieldArgs args;
    args.initialValue = GenValue(value);
    return GenControl::textField(name, name, args);
}

// The control, the log entries and the card text all carry the id: id 2 gives a control named
// "card2" showing "card 2". The answer is fixed when the card is made.
GenControlPtr draggableCard(std::int64_t id, std::shared_ptr<std::vector<std::string>> log, std::string answer) {
    GenCard::Args args;
    args.isDraggable = true;
    GenCardPtr card = GenCard::make({GenCardColumn::variableWidth({GenControl::text("card " + std::to_string(id))}, 100)},
                                    id, args);
    const std::string name = "card" + std::to_string(id);
    // Set on the card that receives the drop, with the moved card as argument; hence the logged
    // name is the target's and the id is the dragged card's.
    card->onDrop = [log, name, answer](GenCardPtr dragged) { return dropAnswer(log, name, dragged, answer); };
    return GenControl::genCardControl(card, name);
}

// A desktop-sized screen, wider than maxWidth by default; tests about other screens pass their own
// width.
LayoutOptions wideOptions(double width = 1200) {
    LayoutOptions o;
    o.screen = {width, 800};
    o.maxWidth = 1000;
    o.embedded = true;
    return o;
}

class FormLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }
    // Undoes the renderers a test may have set, then gives the event loop a turn for what the
    // closed widgets posted. Forms held in a test's locals are gone by now, since those end before
    // TearDown runs.
    void TearDown() override {
        RendererRegistry::instance().reset();
        QTest::qWait(0);
    }

    // A form page's layout with the recording page as its page.
    std::unique_ptr<FormLayoutWidget> form(GenControls controls, LayoutOptions options = wideOptions()) {
        FormLayoutContext context;
        context.controller = controller;
        // Popups, pushes and closes asked for by the form end up in the recording page, where the
        // tests count them.
        context.page = page.ref();
        auto w = std::make_unique<FormLayoutWidget>(context, std::move(options));
        // This first list is build number 1. Tests that look for a rebuild compare with the count
        // taken after it.
        w->setControls(std::move(controls));
        return w;
    }

    std::shared_ptr<PreviewController> controller = std::make_shared<PreviewController>();
    test::RecordingPageHost page;
};

// Looks for the Qt widget inside each renderer instead of the renderer's class, so the check holds
// for whichever renderer the registry gives.
TEST_F(FormLayoutTest, EachKindGetsTheRendererOfItsFactoryAndAHiddenControlAnEmptyOne) {
    GenControlPtr hidden = field("hidden");
    hidden->isVisible = false;
    GenControlPtr coming = field("coming");
    coming->isVisible = false;
    // Invisible for now but announced: unlike "hidden", it gets its real renderer, and the table
    // below expects a line edit for it.
    coming->willShow = true;
    GenControls controls = {field("name", "Dupont"),
                            GenControl::checkBox("active", true, "Active"),
                            GenControl::buttonFunction("Go", {}, {.fieldName = "go"}),
                            GenControl::text("Hello", {.fieldName = "hello"}),
                            hidden,
                            coming};
    auto w = form(controls);
    struct Case {
        const char* name;
        // The four flags say which kind of widget must be found inside the renderer; a false flag
        // demands that it is absent.
        bool lineEdit, checkBox, button, label;
    };
    for (const Case& c : {Case{"name", true, false, false, false}, Case{"active", false, true, false, false},
                          Case{"go", false, false, true, false}, Case{"hello", false, false, false, true},
                          Case{"coming", true, false, false, false}}) {
        ControlRenderer* r = w->renderer(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->findChild<QLineEdit*>() != nullptr, c.lineEdit) << c.name;
        EXPECT_EQ(r->findChild<QCheckBox*>() != nullptr, c.checkBox) << c.name;
        EXPECT_EQ(r->findChild<QPushButton*>() != nullptr, c.button) << c.name;
        // Text fields and check boxes are left out because a caption of theirs could be a label
        // too. For "hello" the expression is true through its own label; for "name" it is false
        // whatever caption stands beside the input.
        EXPECT_EQ(r->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr && !c.lineEdit && !c.checkBox,
                  c.label)
            << c.name;
    }
    EXPECT_EQ(w->renderer("name")->findChild<QLineEdit*>()->text(), "Dupont");
    // A pop-up group's placeholder shows the group's opening control only, and opens nothing.
    auto group = form({GenControl::popupFormBegin("contacts", "Contacts"), field("phone"), GenControl::popupFormEnd(),
                       field("after")});
    // "phone" lies between the group's begin and end, so it has no renderer on the page itself,
    // while "after" follows the end and is laid out as usual.
    EXPECT_EQ(group->renderer("phone"), nullptr);
    ASSERT_NE(group->renderer("contacts"), nullptr);
    ASSERT_NE(group->renderer("after"), nullptr);
    group->renderer("contacts")->findChild<QPushButton*>()->click();
    EXPECT_TRUE(page.pushes.empty());
    // Hidden: nothing drawn, no height, but its slot keeps its width.
    ControlRenderer* empty = w->renderer("hidden");
    // A hidden control still has a renderer object, so looking it up by name does not give null;
    // it just has no child widgets.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->findChildren<QWidget*>().empty());
    EXPECT_EQ(w->slotFrame("hidden")->sizeHint().height(), 0);
    EXPECT_GT(w->slotFrame("hidden")->sizeHint().width(), 0);

    // A kind's real renderer replaces its placeholder alone.
    auto made = std::make_shared<int>(0);
    // Replaces the factory of the text kind. The lambda shares the counter by value, because the
    // registry keeps it beyond this statement.
    RendererRegistry::instance().set(GenControlType::text, [made](const RendererInput& in, QWidget* parent) {
        ++*made;
        auto* r = new ControlRenderer(in.slot.control, in.state, parent);
        r->setObjectName("replaced");
        return r;
    });
    auto again = form(controls);
    // "hello" is the one text control in the list, and the form built earlier keeps the renderers
    // it has, so the new factory runs once.
    EXPECT_EQ(*made, 1);
    EXPECT_EQ(again->renderer("hello")->objectName(), "replaced");
    EXPECT_NE(again->renderer("name")->findChild<QLineEdit*>(), nullptr);
}

Task<void> nothingLeft() { co_return; }
// Takes the text by value so that it lives in the coroutine and not in a temporary of the caller.
Task<std::string> answerText(std::string text) { co_return text; }

// Covers a click handler that ends up replacing the button being clicked: deleting that button at
// once would pull it away from under its own signal.
TEST_F(FormLayoutTest, AButtonWhoseAnswerRebuildsThePageIsLeftAliveUntilItsClickEnds) {
    GenControlPtr more = GenControl::buttonFunction(
        "More", [](GenControls, PageRef) { return answerText("{CMD:UPDATE_CONTROLS}"); }, {.fieldName = "more"});
    // The handler is needed before the widget can be constructed, so it captures this pointer by
    // reference and finds the widget through it once the pointer is set below.
    FormLayoutWidget* shown = nullptr;
    FormLayoutContext context;
    context.controller = controller;
    context.page = page.ref();
    context.onCommand = [&shown](std::optional<std::int64_t>, std::optional<std::string> command, GenControlPtr) {
        // Puts a new field before the existing button. The list has another structure, so this is
        // a rebuild and not an update in place. The old record is taken from the plan and used
        // again.
        if (command == "UPDATE_CONTROLS") shown->setControls({field("added"), shown->plan().controls[0]});
        return nothingLeft();
    };
    FormLayoutWidget w(context, wideOptions());
    shown = &w;
    w.setControls({more});
    QPointer<QPushButton> button = w.renderer("more")->findChild<QPushButton*>();
    // The whole chain runs inside this call: validate answers the command, onCommand sets the new
    // controls and the page is built a second time.
    button->click();
    EXPECT_EQ(w.buildCount(), 2);
    ASSERT_NE(w.renderer("added"), nullptr);
    // The replaced button is still there, hidden, because its deletion has been posted and not
    // carried out.
    EXPECT_FALSE(button.isNull());
    EXPECT_FALSE(button->isVisible());
    // Sends the deferred deletions by hand, since the test is not inside an event loop that would
    // do so on its return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
}

Task<std::string> throwingAnswer() {
    throw std::runtime_error("the screen broke");
    // Not reached, but its co_return makes this function a coroutine: the exception is then kept
    // in the task and comes out where the task is awaited, instead of at the plain call.
    co_return std::string();
}

// The exception has to stop at the page: its text is shown, nothing is closed, and the page does
// not stay blocked by the failed flow.
TEST_F(FormLayoutTest, AFlowThatThrowsIsShownInAPopupAndThePageStays) {
    GenControlPtr broken = GenControl::buttonFunction(
        "Broken", [](GenControls, PageRef) { return throwingAnswer(); }, {.fieldName = "broken"});
    FormLayoutContext context;
    context.controller = controller;
    context.page = page.ref();
    FormLayoutWidget w(context, wideOptions());
    w.setControls({broken});
    w.renderer("broken")->findChild<QPushButton*>()->click();
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_NE(page.popups[0].message.find("the screen broke"), std::string::npos);
    EXPECT_TRUE(page.closes.empty());
    EXPECT_TRUE(page.mounted());
    // The page is free again: a second click runs (and fails) again.
    w.renderer("broken")->findChild<QPushButton*>()->click();
    // Had the first failure left the page busy, this click would be dropped and the count would
    // stay at 1.
    EXPECT_EQ(page.popups.size(), 2u);
}

// Finishes without waiting, so the view made from it can be filled as soon as it is created.
Task<std::optional<int>> maybeNumber(std::optional<int> value) { co_return value; }

// Takes three cases in turn: a value that is there, an empty optional, and a value that comes
// after its view was deleted.
TEST_F(FormLayoutTest, AViewOfAValueOnItsWayIsEmptyUntilItComes) {
    int built = 0;
    auto builder = [&built](const std::optional<int>& value) -> QWidget* {
        ++built;
        // Dereferenced without a check, which relies on the builder not being called for an empty
        // optional; the count of 1 after both views confirms it.
        return new QLabel(QString::number(*value));
    };
    std::unique_ptr<QWidget> answered(widgetFromFuture<std::optional<int>>(maybeNumber(7), builder));
    ASSERT_NE(answered->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(answered->findChild<QLabel*>()->text(), "7");
    std::unique_ptr<QWidget> none(widgetFromFuture<std::optional<int>>(maybeNumber(std::nullopt), builder));
    EXPECT_EQ(none->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(built, 1);

    // A view that went before its value came builds nothing when the value comes.
    page.holdNextWait();
    int late = 0;
    // The popup is the slow value here: the page holds its answer back until answerHeldPopup, so
    // the view starts out empty.
    QWidget* gone = widgetFromFuture<std::string>(page.ref().popup(PopupRequest{"", "?", {"OK"}, true}),
                                                  [&late](const std::string&) -> QWidget* {
                                                      ++late;
                                                      return new QLabel("late");
                                                  });
    EXPECT_EQ(gone->findChild<QLabel*>(), nullptr);
    delete gone;
    // Deleting the view does not end the wait, which is still held by the page. Its answer below
    // finds no view left and must not call the builder.
    ASSERT_EQ(page.heldCount(), 1u);
    page.answerHeldPopup("OK");
    EXPECT_EQ(late, 0);
}

// The button has both a field name and a shortcut, so it shows which of the two wins in either
// mode; the plain field has no shortcut and hence no tooltip outside developer mode.
TEST_F(FormLayoutTest, TooltipsShowTheFieldNameInDeveloperModeElseTheShortcut) {
    GenControlPtr login = GenControl::buttonFunction("Sign in", {}, {.fieldName = "btnLogin"});
    login->shortcut = ShortCut{"Enter"};
    GenControls controls = {field("user"), login};
    auto plain = form(controls);
    EXPECT_EQ(plain->slotFrame("btnLogin")->toolTip(), "Enter");
    // Zero goes with the normal tooltip; developer mode sets a colour of its own, so the two kinds
    // can be told apart.
    EXPECT_EQ(plain->slotFrame("btnLogin")->tooltipBackground(), 0u);
    EXPECT_EQ(plain->slotFrame("user")->toolTip(), "");

    LayoutOptions dev = wideOptions();
    dev.developerMode = true;
    auto developer = form(controls, dev);
    for (const char* name : {"user", "btnLogin"}) {
        EXPECT_EQ(developer->slotFrame(name)->toolTip(), name);
        EXPECT_EQ(developer->slotFrame(name)->tooltipBackground(), kDeveloperTooltipColor);
    }
}

TEST_F(FormLayoutTest, ARowWrapsWhenTheWidthRunsOutAndBoxesTakeTheirWidths) {
    // Row marks before and after put the four fields into one row that may wrap.
    GenControls controls = {GenControl::row()};
    for (const char* name : {"a", "b", "c"}) {
        GenControlPtr c = field(name);
        c->maxWidth = 240;
        c->widthPercentage = 10;
        controls.push_back(c);
    }
    GenControlPtr small = field("abc");
    // This field is sized from its name and not from maxWidth; its three letters give the step
    // checked below.
    small->isSmall = true;
    controls.push_back(small);
    controls.push_back(GenControl::row());
    auto w = form(controls);
    w->resize(1000, 400);
    w->show();
    // Applies the pending layout now; without it the geometry read below could still be that of
    // the old width.
    w->layout()->activate();
    QTest::qWait(0);
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(w->slotFrame(name)->width(), 240) << name;
    // Natural width in steps of 16 per character of the field name.
    const int smallWidth = w->slotFrame("abc")->width();
    // Three characters of 16 make steps of 48, so the width may be 48, 96, 144 and so on: a whole
    // number of steps and no less than the renderer asks for.
    EXPECT_EQ(smallWidth % 48, 0);
    EXPECT_GE(smallWidth, w->slotFrame("abc")->renderer()->sizeHint().width());
    // Three boxes of 240 take 720 of the 1000, so they stand on one line.
    EXPECT_EQ(w->slotFrame("a")->y(), w->slotFrame("c")->y());

    w->resize(500, 400);
    w->layout()->activate();
    QTest::qWait(0);
    // At 500 two boxes take 480 and a third would need 720, so "c" moves to the next line and
    // starts at the left edge under "a".
    EXPECT_EQ(w->slotFrame("a")->y(), w->slotFrame("b")->y());
    EXPECT_GT(w->slotFrame("c")->y(), w->slotFrame("a")->y());
    EXPECT_EQ(w->slotFrame("c")->x(), w->slotFrame("a")->x());
}

TEST_F(FormLayoutTest, ARowLineIsAsTallAsItsItemsNeedAtTheirWidths) {
    // A slot 120 wide holding a wrapped text beside a box 200 wide: the line takes the slot's
    // height at 120, and the box stands on the line's vertical middle.
    QWidget row;
    // Uses the layout on a bare widget, away from a form, so that the numbers depend on these two
    // items alone.
    auto* flow = new FlowLayout(&row);
    auto* slot = new QWidget();
    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel("Deliveries before noon only; the workshop is closed on Mondays and on the last Friday.");
    note->setWordWrap(true);
    column->addWidget(note);
    // Fixes the width but leaves the height free, so the height follows from how the text wraps at
    // 120.
    slot->setFixedWidth(120);
    auto* box = new QWidget();
    box->setFixedSize(200, 20);
    flow->addWidget(slot);
    flow->addWidget(box);
    const int noteHeight = slot->heightForWidth(120);
    // Guards the premise: if the text did not wrap over several lines, the box could set the
    // line's height and the checks below would prove little.
    ASSERT_GT(noteHeight, 3 * note->fontMetrics().height());
    // 120 and 200 make 320, which fits in 400, so there is a single line as tall as the wrapped
    // text.
    EXPECT_EQ(flow->heightForWidth(400), noteHeight);
    row.resize(400, flow->heightForWidth(400));
    row.show();
    flow->activate();
    EXPECT_EQ(slot->geometry(), QRect(0, 0, 120, noteHeight));
    // Centred on the line: with a note 100 high the box, 20 high, would start at (100 - 20) / 2 =
    // 40.
    EXPECT_EQ(box->geometry(), QRect(120, (noteHeight - 20) / 2, 200, 20));
    // Too narrow for both: two lines, the box on the second.
    EXPECT_EQ(flow->heightForWidth(300), noteHeight + 20);
}

TEST_F(FormLayoutTest, TheFrameExampleGetsItsInsetsAndSticks) {
    // Two nested frames between a pair of sticks: the outer one holds A to F, the inner one holds
    // the row with C and D.
    GenControls controls = {GenControl::stick(), GenControl::startRow(), field("A"), field("B"), GenControl::startRow(),
                            GenControl::row(),   field("C"),             field("D"), GenControl::row(),
                            GenControl::endRow(), field("E"),            field("F"), GenControl::endRow(),
                            GenControl::stick()};
    auto w = form(controls);
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        SlotFrame* f = w->slotFrame(name);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->stick().inStick) << name;
        // Just the first line of the outer frame, A and B, is moved down by 14; the lines after it
        // get no top inset, the inner frame's included.
        const int top = (std::string(name) == "A" || std::string(name) == "B") ? 14 : 0;
        EXPECT_EQ(f->layout()->contentsMargins().top(), top) << name;
    }
    // The stick is one box drawn by several slots: the first slot carries the top edge and its
    // left corner, the last one the bottom edge and its right corner.
    EXPECT_EQ(w->slotFrame("A")->stick().border.top, externalBorder());
    EXPECT_GT(w->slotFrame("A")->stick().borderRadius.topLeft, 0);
    EXPECT_EQ(w->slotFrame("F")->stick().border.bottom, externalBorder());
    EXPECT_GT(w->slotFrame("F")->stick().borderRadius.bottomRight, 0);
}

// A page is often given its controls again while the user is typing, so a list of the same
// structure must change the values without touching the widgets.
TEST_F(FormLayoutTest, UnchangedStructureIsTakenInPlaceKeepingFocusCaretAndScroll) {
    // Makes new records on every call, with the same names and kinds but other values; what stays
    // on the page is therefore the widgets and not the controls.
    const auto controlsWith = [](const std::string& suffix) {
        GenControls out;
        for (int i = 0; i < 30; ++i) out.push_back(field("f" + std::to_string(i), "value " + suffix));
        // Both lists hold the same text for this field, as when the typed value comes back from
        // the screen, so taking it in gives no reason to move the caret.
        out[5]->value = GenValue(std::string("typed text"));
        return out;
    };
    QScrollArea area;
    area.resize(400, 200);
    // Released because the scroll area takes ownership in setWidget; a unique_ptr would delete the
    // form a second time.
    auto* w = form(controlsWith("one")).release();
    area.setWidget(w);
    area.setWidgetResizable(true);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    QLineEdit* edit = w->renderer("f5")->findChild<QLineEdit*>();
    edit->setFocus();
    edit->setCursorPosition(3);
    // Thirty fields are far taller than the 200 of the area, so 60 is within the scroll range and
    // a jump back to the top would show.
    area.verticalScrollBar()->setValue(60);
    // Read after the page is shown, so that only what the next setControls does is counted.
    const int builds = w->buildCount();

    w->setControls(controlsWith("two"));
    EXPECT_EQ(w->buildCount(), builds);
    EXPECT_EQ(w->renderer("f5")->findChild<QLineEdit*>(), edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(area.verticalScrollBar()->value(), 60);
    EXPECT_EQ(w->renderer("f6")->findChild<QLineEdit*>()->text(), "value two");
    // The renderer holds the new record.
    EXPECT_EQ(w->renderer("f6")->control(), w->plan().controls[6]);

    GenControls hidden = controlsWith("three");
    // Hiding one control swaps its renderer for an empty one, and that is enough to count as
    // another structure.
    hidden[8]->isVisible = false;
    w->setControls(hidden);
    EXPECT_EQ(w->buildCount(), builds + 1);
}

// A row of tab icons over the selected tab's content: another tab's content is another structure,
// and the icon pressed keeps the keyboard.
TEST_F(FormLayoutTest, ARebuildKeepsTheKeyboardAtItsPlaceInTheTabOrder) {
    // The icon buttons need their real renderers to be tab stops; TearDown takes them out again.
    registerImageControls();
    const auto pressed = std::make_shared<int>(0);
    // The three icons are the same in both lists and only the last control differs, which makes
    // the list another structure while the first three places in the tab order stay comparable.
    const auto tabs = [pressed](int selected) {
        GenControls out;
        for (int i = 0; i < 3; ++i) out.push_back(GenControl::iconFunction(GenIcon{"tab", {}}, counting(pressed)));
        if (selected == 1) out.push_back(GenControl::text("one line"));
        else out.push_back(GenControl::buttonFunction("Edit", counting(pressed), {.fieldName = "edit"}));
        return out;
    };
    auto w = form(tabs(1));
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_GE(w->tabOrder().size(), 3u);
    // The middle icon is chosen so that a rebuild falling back to the first or the last tab stop
    // would be noticed.
    w->tabOrder()[1]->setFocus(Qt::TabFocusReason);
    const int builds = w->buildCount();

    w->setControls(tabs(2));
    ASSERT_EQ(w->buildCount(), builds + 1);
    // Three icons and the Edit button, which replaced a text.
    ASSERT_EQ(w->tabOrder().size(), 4u);
    // The place in the order is kept and not the widget: the rebuild made new icons, and the one
    // now at index 1 has the focus.
    EXPECT_EQ(QApplication::focusWidget(), w->tabOrder()[1]);
    // From index 1 two Tabs pass the third icon and arrive at Edit, which shows that the new order
    // is really in use.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->renderer("edit")->focusTarget());
}

// Counts the paint events of each widget.
class PaintLog : public QObject {
public:
    // Filled through a filter on the application object, so it sees the paint events of every
    // widget without subclassing any of them. A widget that is not in the map was not painted
    // since the last clear.
    std::map<QObject*, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        // False lets the event go on to its widget; the log only watches.
        return false;
    }
};

// A card that cannot be dragged, with its id in the control's name so that a line can be found
// again after the list changes.
GenControlPtr lineCard(int id, const std::string& text) {
    GenCardPtr card = GenCard::make({GenCardColumn::variableWidth({GenControl::text(text)}, 100)}, id);
    return GenControl::genCardControl(card, "card" + std::to_string(id));
}

// A picture that keeps its proportions: it takes the height of the width it was given, so the
// wider its box, the taller the page.
class ProportionalPicture : public ControlRenderer {
public:
    // The ratio is height divided by width: at 0.75 a box 200 wide asks for a height of 150.
    ProportionalPicture(const RendererInput& input, double ratio, QWidget* parent)
        : ControlRenderer(input.slot.control, input.state, parent), ratio_(ratio) {}
    // No height of its own; what the page must provide comes from the minimum height set on every
    // resize.
    QSize sizeHint() const override { return {100, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        ControlRenderer::resizeEvent(event);
        // Raising the minimum height from within a resize makes the layout run again. This is the
        // loop from width to height to scroll bar and back to width that the settling test needs.
        setMinimumHeight(static_cast<int>(std::lround(width() * ratio_)));
    }

private:
    double ratio_;
};

// Turns of the event loop, each taking what is posted (the layouts' requests among them); no clock.
int turnsCountingFits(const FormLayoutWidget& form, int turns) {
    // Gives the number of fits during these turns and not the total, so 0 means that the layout
    // has come to rest.
    const int before = form.fitCount();
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
    return form.fitCount() - before;
}

// A page whose content needs the scroll bar at the width without it and not at the width the bar
// leaves: the boxes settle on the narrower width in a few fits however many turns follow, and the
// page grown (the window keeping its size) gives them the full width again.
TEST_F(FormLayoutTest, ABarThatTheWiderWidthBringsSettlesOnTheNarrowerAndAGrownPageTakesTheFullWidth) {
    constexpr int kWidth = 400;
    constexpr int kView = 300;
    QWidget window;
    // Taller than the view in all its sizes here, so the area can grow from 300 to 400 without the
    // window being resized.
    window.resize(kWidth, 700);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* area = new QScrollArea();
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFixedHeight(kView);
    column->addWidget(area);
    column->addStretch(1);
    const int bar = area->verticalScrollBar()->sizeHint().width();
    // The premise of the ratio below: with a bar of hardly any width the two heights would lie too
    // close together around the view's height to be told apart after rounding.
    ASSERT_GT(bar, 4);
    // The picture stands 8 in from both sides under 10 of space: taller than the view when the box
    // is the whole width, shorter when the bar takes its part.
    const double ratio = (kView - 10.0) / (kWidth - 16 - bar / 2.0);
    // With a bar of 16 the ratio is 290 / 376. At full width the picture is 384 wide and 296 high,
    // which with the 10 above it exceeds 300; beside the bar it is 368 wide and 284 high, which
    // fits. Neither state is stable by itself.
    RendererRegistry::instance().set(GenControlType::image, [ratio](const RendererInput& input, QWidget* parent) {
        return static_cast<ControlRenderer*>(new ProportionalPicture(input, ratio, parent));
    });
    FormLayoutWidget* w = form({GenControl::image("", {}, "picture")}, wideOptions(kWidth)).release();
    area->setWidget(w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SlotFrame* picture = w->slotFrame("picture");
    ASSERT_NE(picture, nullptr);

    const int settling = turnsCountingFits(*w, 200);
    // Takes the total since the form was made, so the fits from before the window was exposed
    // count as well.
    EXPECT_LE(w->fitCount(), 4) << "fits while settling: " << settling;
    // The few fits above could still be a slow flicker; another 200 turns without one show that
    // the layout has stopped.
    EXPECT_EQ(turnsCountingFits(*w, 200), 0);
    // The narrower width stays: no bar, and a bar's width of blank at the right.
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // The form keeps the whole width and only its boxes are narrower. Had the form itself shrunk,
    // there would be no blank strip at the right.
    EXPECT_EQ(w->width(), kWidth);
    EXPECT_EQ(picture->width(), kWidth - bar);

    // Taller, the page has room for the picture at its full width.
    area->setFixedHeight(kView + 100);
    // With a view of 400 the full-width picture fits without a bar, so the reason for the narrower
    // width is gone.
    EXPECT_LE(turnsCountingFits(*w, 200), 2);
    EXPECT_EQ(turnsCountingFits(*w, 200), 0);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(picture->width(), kWidth);

    // Back to the short page: it settles again.
    area->setFixedHeight(kView);
    EXPECT_LE(turnsCountingFits(*w, 200), 3);
    EXPECT_EQ(turnsCountingFits(*w, 200), 0);
    // Asks only that the picture does not reach past the visible width, whichever way the page
    // settled this time.
    EXPECT_LE(picture->x() + picture->width(), area->viewport()->width());
}

TEST_F(FormLayoutTest, ALineAddedOrTakenFromACardListKeepsTheOtherLinesAndPaintsOnlyWhatChanged) {
    const auto ticket = [](std::vector<int> ids, const std::string& changed = {}) {
        GenControls out = {field("customer")};
        for (int id : ids) out.push_back(lineCard(id, id == 2 && !changed.empty() ? changed : "line " + std::to_string(id)));
        out.push_back(field("total", std::to_string(ids.size())));
        return out;
    };
    // Layout, then painting: a few turns of the event loop.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QTest::qWait(5);
    };
    auto w = form(ticket({1, 2, 3, 4}));
    w->resize(600, 400);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    settle();
    const int builds = w->buildCount();
    std::map<int, ControlRenderer*> before;
    // Keeps the addresses of the first renderers; finding the same address later shows that the
    // line was kept and not made again.
    for (int id : {1, 2, 3, 4}) before[id] = w->renderer("card" + std::to_string(id));
    ControlRenderer* total = w->renderer("total");
    PaintLog log;
    // Installed after the first painting has settled, so the log starts empty and records what the
    // changes cause.
    qApp->installEventFilter(&log);
    // Looks the renderer up at the time of the call, so for a line that was made again it counts
    // the new widget's paints.
    const auto paintedNow = [&](int id) { return log.paints[w->renderer("card" + std::to_string(id))]; };
    // Mapped to the form because the cards may sit in a container of their own, where a plain y()
    // would not compare with the fields around them.
    const auto topOf = [&](const std::string& name) { return w->slotFrame(name)->mapTo(w.get(), QPoint(0, 0)).y(); };
    const auto expectOrder = [&](std::vector<std::string> names) {
        // Compares neighbours from top to bottom, then checks that the total still closes the tab
        // order: lines put in later must not land behind it.
        for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(topOf(names[i - 1]), topOf(names[i])) << names[i];
        std::vector<QWidget*> tabs = w->tabOrder();
        EXPECT_EQ(tabs.back(), w->renderer("total")->focusTarget());
    };

    // A fifth line: the first three stay and are not painted again; the old last one, which
    // loses its bottom line, is made again.
    w->setControls(ticket({1, 2, 3, 4, 5}));
    settle();
    // The count is unchanged, so the line was inserted into the standing page and not gained by a
    // rebuild.
    EXPECT_EQ(w->buildCount(), builds);
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(w->renderer("card" + std::to_string(id)), before[id]) << id;
        EXPECT_EQ(paintedNow(id), 0) << id;
    }
    EXPECT_NE(w->renderer("card4"), before[4]);
    EXPECT_GT(paintedNow(5), 0);
    EXPECT_EQ(w->renderer("total"), total);
    // The total keeps its renderer and takes the new value, 5, in place.
    EXPECT_EQ(qobject_cast<QLineEdit*>(total->focusTarget())->text(), "5");
    expectOrder({"customer", "card1", "card2", "card3", "card4", "card5", "total"});

    // A line taken out of the middle.
    log.paints.clear();
    // This line is last before and after the removal, so it keeps its bottom line and has no
    // reason to be made again.
    ControlRenderer* fifth = w->renderer("card5");
    w->setControls(ticket({1, 2, 4, 5}));
    settle();
    EXPECT_EQ(w->buildCount(), builds);
    // A removed line must also leave the lookup by name, or a caller would get a widget that is no
    // longer on the page.
    EXPECT_EQ(w->renderer("card3"), nullptr);
    EXPECT_EQ(w->renderer("card1"), before[1]);
    EXPECT_EQ(w->renderer("card5"), fifth);
    EXPECT_EQ(paintedNow(1), 0);
    expectOrder({"customer", "card1", "card2", "card4", "card5", "total"});

    // A line whose text changes is painted again, alone of the lines.
    log.paints.clear();
    w->setControls(ticket({1, 2, 4, 5}, "line 2, twice"));
    settle();
    EXPECT_GT(paintedNow(2), 0);
    // The lines around it keep their content and their place, so a repaint here would mean that
    // the change spread too far.
    for (int id : {1, 4, 5}) EXPECT_EQ(paintedNow(id), 0) << id;
    qApp->removeEventFilter(&log);

    // Any other change builds the page again.
    GenControls other = ticket({1, 2, 4, 5});
    // A row mark in front changes the grouping of the controls, which goes beyond adding, removing
    // or changing card lines.
    other.insert(other.begin(), GenControl::row());
    w->setControls(other);
    EXPECT_EQ(w->buildCount(), builds + 1);
}

TEST_F(FormLayoutTest, TabFollowsTheFocusOrderFromTheNamedField) {
    GenControls controls = {GenControl::text("Title"), field("x"), field("y"),
                            GenControl::buttonFunction("Go", {}, {.fieldName = "z"}), field("w")};
    LayoutOptions o = wideOptions();
    // Focus starts at this field although "x" comes before it.
    o.focusFieldName = "y";
    auto w = form(controls, o);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const auto target = [&](const char* name) { return w->renderer(name)->focusTarget(); };
    EXPECT_EQ(QApplication::focusWidget(), target("y"));
    // Goes on from "y" to the end, wraps round to "x" and closes the circle at "y". The title is a
    // text and not a stop on the way.
    for (const char* next : {"z", "w", "x", "y"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), target(next)) << next;
    }
}

// A page of the stack: a ControlsToWidget whose login button acts on Enter, and a function
// button whose flow waits for release.
class ShortcutPage : public QWidget {
public:
    ShortcutPage(std::shared_ptr<GenController> controller, QPushButton* release, const std::string& key) {
        // The two counters are declared further down, but their initialisers run before this body,
        // so they can already be shared here.
        GenControlPtr login = GenControl::buttonFunction("Sign in", counting(enters), {.fieldName = "btnLogin"});
        login->shortcut = ShortCut{key};
        GenControlPtr held = GenControl::buttonFunction("Held", {}, {.fieldName = "btnHeld"});
        // Held weakly, so a flow started after the release button is gone would end instead of
        // waiting on it.
        QPointer<QPushButton> r = release;
        auto calls = heldCalls;
        // The counter and the pointer are copied into locals first, so the callback does not
        // capture this page and can be kept by the control without regard to the page's life.
        held->validate = [calls, r](GenControls, PageRef) { return heldCall(calls, r); };
        ControlsToWidgetArgs args;
        args.controller = std::move(controller);
        args.tableName = "item";
        args.objectId = 7;
        args.screen = {1200, 800};
        args.controls = {field("user"), login, held};
        view = new ControlsToWidget(args, this);
        // The page has no layout to give its child a size, so it is set by hand.
        view->resize(800, 300);
    }
    std::shared_ptr<int> enters = std::make_shared<int>(0);
    std::shared_ptr<int> heldCalls = std::make_shared<int>(0);
    ControlsToWidget* view;
};

TEST_F(FormLayoutTest, ShortcutsActOnTheTopPageOnlyAndAHeldButtonTakesNoSecondPress) {
    // Declared before the stack and therefore destroyed after it: the pages and their waiting
    // flows go while the button still exists.
    QPushButton release;
    std::vector<ShortcutPage*> pages;
    PageStack stack(
        [&](const RouteSettings& s) -> std::optional<PageRoute> {
            PageRoute route;
            route.settings = s;
            // The lower page answers F2, the top one Enter.
            auto* p = new ShortcutPage(controller, &release, s.name == "/lower" ? "F2" : "Enter");
            pages.push_back(p);
            route.page = p;
            route.ownsPage = true;
            return route;
        });
    stack.resize(800, 400);
    stack.show();
    QApplication::setActiveWindow(&stack);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stack));
    // The order of the pushes decides the order in the vector: index 0 is the covered page and
    // index 1 the one on top.
    ASSERT_TRUE(stack.pushNamed("/lower"));
    ASSERT_TRUE(stack.pushNamed("/top"));
    ASSERT_EQ(pages.size(), 2u);
    ShortcutPage* lower = pages[0];
    ShortcutPage* top = pages[1];
    QLineEdit* user = top->view->layoutWidget()->renderer("user")->findChild<QLineEdit*>();
    user->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), user);

    // The shortcut is plain Enter; with Shift it is another key and must not sign in.
    QTest::keyClick(user, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(*top->enters, 0);
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(*top->enters, 1);
    EXPECT_EQ(*lower->enters, 0);
    // The lower page's shortcut does nothing while it is covered, nor a key sent to its own field.
    QTest::keyClick(user, Qt::Key_F2);
    // Sent straight to the covered page's field, past the focus, so that the page itself has to
    // refuse the shortcut because it is not on top.
    QTest::keyClick(lower->view->layoutWidget()->renderer("user")->findChild<QLineEdit*>(), Qt::Key_F2);
    EXPECT_EQ(*lower->enters, 0);
    EXPECT_EQ(*top->enters, 1);

    // Space on a function button whose flow still runs does nothing.
    QPushButton* held = top->view->layoutWidget()->renderer("btnHeld")->findChild<QPushButton*>();
    held->setFocus();
    QTest::keyClick(held, Qt::Key_Space);
    // The first press starts the flow, which now waits for release; the next two, by key and by
    // mouse, must not start another.
    EXPECT_EQ(*top->heldCalls, 1);
    QTest::keyClick(held, Qt::Key_Space);
    QTest::mouseClick(held, Qt::LeftButton);
    EXPECT_EQ(*top->heldCalls, 1);
    // Enter while it runs is dropped as well.
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    // The login button is not the one being held, so what drops the key is the page being busy and
    // not the button's own state.
    EXPECT_EQ(*top->enters, 1);
    release.click();
    // The click on release does not finish the flow on the spot, so the test waits until the page
    // reports that it is no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !top->view->layoutWidget()->isHidden() && !PageStack::hostFor(held)->actions().busy(); }, 2000));
    held->setFocus();
    QTest::keyClick(held, Qt::Key_Space);
    // The earlier presses were dropped and not queued: otherwise the count would be higher than
    // this one new press explains.
    EXPECT_EQ(*top->heldCalls, 2);
    // The click resumes the flow through the event loop: it ends before the test does.
    release.click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PageStack::hostFor(held)->actions().busy(); }, 2000));
}

TEST_F(FormLayoutTest, ControlsToWidgetCommandsGoToItsOwner) {
    auto seen = std::make_shared<std::vector<std::string>>();
    ControlsToWidgetArgs args;
    args.controller = controller;
    args.tableName = "item";
    args.objectId = 7;
    args.page = page.ref();
    args.controls = {GenControl::text("x")};
    // Captures the log by value and passes it on to a coroutine, so the log stays alive while a
    // recording is under way.
    args.onPreviewControls = [seen](GenControls controls, std::int64_t id, std::string command) {
        return recordPreview(seen, std::move(controls), id, std::move(command));
    };
    ControlsToWidget view(args);
    // The space under the controls is capped at 20 on a page and at 0 inside a card, as the second
    // view below shows.
    EXPECT_EQ(view.findChild<QWidget*>("spaceUnder")->maximumHeight(), 20);
    const GenCommandHandler& handler = view.commandHandler();
    // The handler is called directly with three kinds of command: one without an id, one about a
    // single object and one about the whole view.
    spawn(handler(std::nullopt, std::string("go_back"), nullptr), {});
    spawn(handler(std::int64_t{3}, std::string("UPDATE_SINGLE_GEN_CARD"), nullptr), {});
    spawn(handler(std::int64_t{3}, std::string("REFRESH"), nullptr), {});
    QTest::qWait(0);
    // go_back is passed on with id 0 and no controls. The single update is fetched for the given
    // id 3. REFRESH was also given 3 but is fetched for the view's own object, 7.
    EXPECT_EQ(*seen, (std::vector<std::string>{"go_back/0/0", "UPDATE_SINGLE_GEN_CARD/3/1", "REFRESH/7/1"}));
    // Two requests for three commands: go_back reached the owner without asking the controller for
    // a preview.
    EXPECT_EQ(controller->previewIds, (std::vector<std::int64_t>{3, 7}));

    args.inCard = true;
    ControlsToWidget column(args);
    EXPECT_EQ(column.findChild<QWidget*>("spaceUnder")->maximumHeight(), 0);
}

// Uses three cards with different answers, a message, nothing and a command, and moves them by
// mouse, by direct call and by keyboard.
TEST_F(FormLayoutTest, AMovedCardIsDroppedOnItsTargetAndTheMessageShown) {
    auto log = std::make_shared<std::vector<std::string>>();
    GenControls controls = {field("name"), draggableCard(1, log, "Moved"), draggableCard(2, log, ""),
                            draggableCard(3, log, "{CMD:UPDATE_CONTROLS}")};
    auto w = form(controls);
    w->resize(900, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The cards standing next to each other share one drag column; the name field is outside it,
    // hence the count of 3.
    auto* column = w->findChild<DragNDropWidget*>();
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->count(), 3);

    // With the mouse: card 1 dragged down onto card 3.
    QWidget* first = column->child(0);
    QWidget* last = column->child(2);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 5));
    // Mouse events go to the card that was pressed, so the point over the last card has to be
    // given in the first card's coordinates.
    QTest::mouseMove(first, first->mapFrom(column, last->geometry().center()));
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFrom(column, last->geometry().center()));
    QTest::qWait(0);
    // It is the target's callback that runs, with the dragged card as its argument.
    ASSERT_EQ(*log, (std::vector<std::string>{"card3<-1"}));
    // Its answer was a command: nothing shown; the page is asked for its controls.
    EXPECT_TRUE(page.popups.empty());

    // The column itself reorders nothing.
    EXPECT_EQ(column->child(0), first);
    column->moveCard(1, 0);
    // The drop runs as a flow, so a turn of the event loop is given before its log entry and popup
    // are read.
    QTest::qWait(0);
    EXPECT_EQ(log->back(), "card1<-2");
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].message, "Moved");
    // Compared through the translation call, so the check does not depend on the language in use.
    EXPECT_EQ(page.popups[0].buttons, (std::vector<std::string>{TS::l("377^OK")}));

    // By keyboard: Ctrl+Up on the focused third card drops it on the second.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QWidget* third = w->renderer("card3")->focusTarget();
    ASSERT_NE(third, nullptr);
    third->setFocus();
    QTest::keyClick(third, Qt::Key_Up, Qt::ControlModifier);
    QTest::qWait(0);
    // Up means a drop on the card above. Card 2 answers with an empty text, which calls for no
    // message.
    EXPECT_EQ(log->back(), "card2<-3");
    QTest::keyClick(third, Qt::Key_Down, Qt::ControlModifier);
    // The third card has none below it, so Ctrl+Down does nothing and the log keeps its three
    // entries.
    EXPECT_EQ(log->size(), 3u);
}

TEST_F(FormLayoutTest, ACardControlIsABandOfItsColumnsWithTheBottomLineOnTheLastOfItsRun) {
    auto log = std::make_shared<std::vector<std::string>>();
    // The field between the cards ends the first run after card 2; the single card after it is a
    // run of its own.
    GenControls controls = {draggableCard(1, log, ""), draggableCard(2, log, ""), field("after"),
                            GenControl::genCardControl(GenCard::make({}, 9), "lone")};
    LayoutOptions dev = wideOptions();
    dev.developerMode = true;
    auto w = form(controls, dev);
    struct Case {
        const char* name;
        // False for card 1 alone: it is followed by another card of its run, while card 2 and the
        // lone one close theirs.
        bool bottomLine;
        const char* tooltip;
    };
    for (const Case& c : {Case{"card1", false, "objectId: 1"}, Case{"card2", true, "objectId: 2"},
                          Case{"lone", true, "objectId: 9"}}) {
        auto* band = qobject_cast<CardBand*>(w->renderer(c.name));
        ASSERT_NE(band, nullptr) << c.name;
        EXPECT_EQ(band->logic()->look().bottomLine, c.bottomLine) << c.name;
        EXPECT_EQ(band->toolTip().toStdString(), c.tooltip) << c.name;
        // The band itself takes the keyboard and not a widget inside it, so a card is one tab
        // stop.
        EXPECT_EQ(band->focusTarget(), band);
    }
    // The columns share the card's own box.
    auto* first = qobject_cast<CardBand*>(w->renderer("card1"));
    const CardWidths widths = first->logic()->widths();
    ASSERT_EQ(widths.columns.size(), 1u);
    EXPECT_GT(widths.columns[0].width, 0);
    // The single column may use up to the width of the slot but not go past it.
    EXPECT_LE(widths.columns[0].width, w->plan().controlSlots[0].width);
}

// Beside a preview, laid out for a wider and a narrower window: the same widgets take the new
// widths (a card's columns too); a window small enough to end the split is another structure.
TEST_F(FormLayoutTest, AnotherScreenWidthIsTakenInPlaceUnlessItChangesTheStructure) {
    GenControls controls = {field("name"),
                            GenControl::genCardControl(
                                GenCard::make({GenCardColumn::variableWidth({GenControl::text("line")}, 100)}, 9), "lone")};
    LayoutOptions split = wideOptions(1280);
    // In a split view the form gets half of the screen: 1280 gives 640 here and 1920 gives 960
    // below.
    split.splitView = true;
    auto w = form(controls, split);
    const int builds = w->buildCount();
    QPointer<ControlRenderer> name = w->renderer("name");
    auto* band = qobject_cast<CardBand*>(w->renderer("lone"));
    ASSERT_NE(band, nullptr);
    // Copied out as a number before the screen changes, because the same band is given new widths
    // afterwards.
    const double narrowColumn = band->logic()->widths().columns.at(0).width;
    EXPECT_EQ(w->plan().controlSlots[0].width, 640);

    w->setScreen({1920, 1080});
    EXPECT_EQ(w->buildCount(), builds);
    EXPECT_EQ(w->renderer("name"), name.data());
    // Same address as before: the card was given other widths and not made again.
    EXPECT_EQ(w->renderer("lone"), band);
    EXPECT_EQ(w->plan().controlSlots[0].width, 960);
    EXPECT_EQ(w->options().screen.width, 1920);
    // The slot grows from 640 to 960, and the one column takes the whole gain of 320; the
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(band->logic()->widths().columns.at(0).width - narrowColumn, 320, 1);

    // A phone: no more split, the card's padding changes; the page is built again.
    w->setScreen({400, 800});
    EXPECT_EQ(w->buildCount(), builds + 1);
    // Without the split the form has the entire 400, not the 200 that half of it would be.
    EXPECT_EQ(w->plan().controlSlots[0].width, 400 * 1.0);
}

}  // namespace form_layout_test
