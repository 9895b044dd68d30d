#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/network_guard.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"

namespace neska::text_field_test {
namespace {

// The child table of the pick tests: its search code is "J" and the id.
class TextFieldJournalScreen : public GenListForm {
public:
    TextFieldJournalScreen() : GenListForm("TextFieldJournal") {}
    Task<std::string> genGetSearchCode(GenRequest r) override { co_return "J" + std::to_string(r.objectId); }
};

Task<std::optional<std::string>> textFieldCount(std::shared_ptr<std::vector<std::string>> log, GenControlPtr control) {
    log->push_back(control->value.isNull() ? std::string() : control->value.toText());
    co_return std::optional<std::string>();
}

Task<std::string> textFieldAnswer(std::string answer, GenControlPtr control, bool upper) {
    if (upper && control->value.is<std::string>()) {
        std::string v = control->value.get<std::string>();
        for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
        control->value = GenValue(v);
    }
    co_return answer;
}

Task<std::optional<std::string>> textFieldRefresh(GenControlPtr control, std::int64_t id) {
    control->value = GenValue("picked " + std::to_string(id));
    co_return std::optional<std::string>("{CMD:REFRESH}Check the journal");
}

Task<void> textFieldRecordCommand(std::shared_ptr<std::vector<std::string>> log, std::optional<std::string> command) {
    log->push_back(command.value_or(""));
    co_return;
}

class TextFieldTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        FolderTest::SetUp();
        TextReplacementConfig::instance().clear();
        // The fixture's codes are written as the settings screen would, not from a field.
        NetworkGuard::setFailOnWindowThreadForTest(false);
        ASSERT_EQ(TextReplacementLDAO::save(0, "adr", "", "Rue de la Station 12"), "");
        ASSERT_EQ(TextReplacementLDAO::save(0, "ad", "", "Avenue"), "");
        ASSERT_EQ(TextReplacementLDAO::save(0, "tva", "VAT number", "BE0123456789"), "");
        NetworkGuard::setFailOnWindowThreadForTest(true);
        installControlRenderers();
        GenListForm::registerForm(std::make_shared<TextFieldJournalScreen>());
        form = std::make_shared<GenFormFields>();
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        RendererRegistry::instance().reset();
        GenListForm::clearRegisteredAll();
        TextReplacementConfig::instance().clear();
        FolderTest::TearDown();
    }

    GenControlPtr counted(GenControlPtr c) {
        auto log = changes;
        GenControlPtr self = c;
        std::weak_ptr<GenControl> weak = c;
        c->onChanged = [log, weak](GenControls, PageRef) { return textFieldCount(log, weak.lock()); };
        return c;
    }

    // Lays the controls out in a shown window, on the recording page, with the form key.
    FormLayoutWidget* show(GenControls controls) {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        FormLayoutContext context;
        context.formKey = form;
        context.page = page.ref();
        context.controller = std::make_shared<GenControllerImpl>();
        auto log = commands;
        context.onCommand = [log](std::optional<std::int64_t>, std::optional<std::string> command, GenControlPtr) {
            return textFieldRecordCommand(log, std::move(command));
        };
        LayoutOptions options;
        options.screen = {900, 700};
        options.embedded = true;
        options.arguments.tableName = "Customer";
        options.arguments.objectId = 7;
        options.arguments.parentTableName = "Company";
        layout = new FormLayoutWidget(std::move(context), options, window.get());
        layout->setControls(std::move(controls));
        layout->resize(900, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return layout;
    }
    TextFieldRenderer* field(const std::string& name) {
        return qobject_cast<TextFieldRenderer*>(layout->renderer(name));
    }
    QLineEdit* edit(const std::string& name) { return field(name)->lineEdit(); }
    static void focus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // The field asks for the folder's replacements on a worker when it gets the focus.
    static void focusAndLoad(QWidget* w) {
        focus(w);
        EXPECT_TRUE(QTest::qWaitFor([] { return TextReplacementConfig::instance().isLoaded(); }, 3000));
    }
    static std::string text(QLineEdit* e) { return e->text().toStdString(); }

    std::shared_ptr<GenFormFields> form;
    test::RecordingPageHost page;
    std::unique_ptr<QWidget> window;
    FormLayoutWidget* layout = nullptr;
    std::shared_ptr<std::vector<std::string>> changes = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> commands = std::make_shared<std::vector<std::string>>();
};

TEST_F(TextFieldTest, ReplacementsByKeysWithThePopupAtTheCaret) {
    show({counted(GenControl::textField("street", "Street")), GenControl::textField("city", "City")});
    QLineEdit* e = edit("street");
    focusAndLoad(e);
    QTest::keyClicks(e, "see :adr");
    TextReplacementPopup* popup = field("street")->replacements()->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->text(), "Rue de la Station 12");
    // Just under the field's frame, its left edge 20 px before the caret.
    BorderDecorator* box = field("street")->frame();
    EXPECT_EQ(popup->y(), box->mapTo(window.get(), QPoint(0, box->height())).y());
    const QPoint caretAt = e->mapTo(window.get(), QPoint(0, 0));
    EXPECT_GT(popup->x(), caretAt.x() + 20);
    const size_t before = changes->size();
    QTest::keyClick(e, Qt::Key_Space);
    EXPECT_EQ(text(e), "see Rue de la Station 12");
    EXPECT_EQ(e->cursorPosition(), 24);
    EXPECT_EQ(field("street")->replacements()->popup(), nullptr);
    // One report of the accepted text, and the value follows.
    ASSERT_EQ(changes->size(), before + 1);
    EXPECT_EQ(changes->back(), "see Rue de la Station 12");
    EXPECT_EQ(field("street")->control()->value, GenValue(std::string("see Rue de la Station 12")));
    // Tab moves on when no pop-up shows.
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_TRUE(edit("city")->hasFocus());
}

TEST_F(TextFieldTest, NoLetterIsLostAndEscapeTypesNothing) {
    show({GenControl::textField("street", "Street")});
    QLineEdit* e = edit("street");
    focusAndLoad(e);
    QTest::keyClicks(e, ":ad");
    ASSERT_NE(field("street")->replacements()->popup(), nullptr);
    EXPECT_EQ(field("street")->replacements()->popup()->text(), "Avenue");
    QTest::keyClick(e, Qt::Key_R);
    EXPECT_EQ(text(e), ":adr");
    ASSERT_NE(field("street")->replacements()->popup(), nullptr);
    EXPECT_EQ(field("street")->replacements()->popup()->text(), "Rue de la Station 12");
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(text(e), ":adr");
    EXPECT_EQ(field("street")->replacements()->popup(), nullptr);
    // Tab with no pop-up, a comma without one: typed as usual.
    QTest::keyClicks(e, ",");
    EXPECT_EQ(text(e), ":adr,");
}

TEST_F(TextFieldTest, TheRulesComeFromAWorkerAndALoadOfAnEndedSessionIsDropped) {
    show({GenControl::textField("street", "Street")});
    QLineEdit* e = edit("street");
    // Typed before the worker's answer is in (no event is handled between the keys): nothing
    // yet, then the check runs again on what the field holds.
    e->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TextReplacementConfig::instance().isLoading());
    QTest::keyClicks(e, ":adr");
    EXPECT_EQ(field("street")->replacements()->popup(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("street")->replacements()->popup() != nullptr; }, 3000));
    EXPECT_EQ(field("street")->replacements()->popup()->text(), "Rue de la Station 12");

    // A sign-out while a load runs: what it read is not taken.
    TextReplacementConfig::instance().clear();
    TextReplacementConfig::instance().loadInBackground({});
    ASSERT_TRUE(TextReplacementConfig::instance().isLoading());
    TextReplacementConfig::instance().clear();
    QTest::qWait(300);
    EXPECT_FALSE(TextReplacementConfig::instance().isLoaded());
    EXPECT_TRUE(TextReplacementConfig::instance().rules().empty());
}

TEST_F(TextFieldTest, AnObscuredTextIsNeverRewritten) {
    GenControl::TextFieldArgs args;
    args.obscureText = true;
    show({GenControl::textField("password", "Password", args)});
    QLineEdit* e = edit("password");
    focus(e);
    QTest::keyClicks(e, ":adr");
    EXPECT_EQ(field("password")->replacements()->popup(), nullptr);
    QTest::keyClick(e, Qt::Key_Space);
    EXPECT_EQ(text(e), ":adr ");
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    // The eye shows and hides it.
    ASSERT_NE(field("password")->eyeButton(), nullptr);
    field("password")->eyeButton()->click();
    EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
}

TEST_F(TextFieldTest, TheListOfReplacementsInsertsTheChosenOne) {
    show({counted(GenControl::textField("note", "Note"))});
    QLineEdit* e = edit("note");
    focusAndLoad(e);
    QTest::keyClicks(e, "VAT :?");
    ASSERT_NE(field("note")->replacements()->popup(), nullptr);
    EXPECT_EQ(field("note")->replacements()->popup()->text(), "Text replacements...");
    auto tva = TextReplacementLDAO::get("tva");
    ASSERT_TRUE(tva.ok() && tva.value());
    page.answerPush(PageResult{tva.value()->id});
    const size_t before = changes->size();
    QTest::keyClick(e, Qt::Key_Return);
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].name, "/gen_list");
    const auto& list = std::get<GenListArguments>(page.pushes[0].arguments);
    EXPECT_EQ(list.tableName, "TextReplacement");
    EXPECT_TRUE(list.isSelect);
    EXPECT_EQ(text(e), "VAT BE0123456789");
    EXPECT_EQ(changes->size(), before + 1);
    // Closed without a choice: ":?" stays, no pop-up.
    e->clear();
    QTest::keyClicks(e, ":?");
    QTest::keyClick(e, Qt::Key_Space);
    EXPECT_EQ(text(e), ":?");
    EXPECT_EQ(field("note")->replacements()->popup(), nullptr);
}

TEST_F(TextFieldTest, FiltersStepsAndTheLengthBound) {
    GenControl::TextFieldArgs integer;
    integer.isNumeric = true;
    integer.isInt = true;
    GenControlPtr qty = GenControl::textField("qty", "Quantity", integer);
    qty->isButtons = true;
    GenControl::TextFieldArgs decimal;
    decimal.isNumeric = true;
    decimal.initialValue = GenValue(std::string("2"));
    GenControlPtr price = GenControl::textField("price", "Price", decimal);
    price->isButtons = true;
    GenControl::TextFieldArgs shortText;
    shortText.maxLength = 3;
    show({qty, price, counted(GenControl::textField("code", "Code", shortText))});

    QTest::keyClicks(edit("qty"), "12a");
    EXPECT_EQ(text(edit("qty")), "12");
    edit("price")->clear();
    QTest::keyClicks(edit("price"), "2,5");
    EXPECT_EQ(text(edit("price")), "2.5");
    EXPECT_EQ(price->value, GenValue(std::string("2.5")));

    edit("price")->setText("2");
    field("price")->plusButton()->click();
    QTest::qWait(0);
    EXPECT_EQ(text(edit("price")), "3.0");
    EXPECT_EQ(price->value, GenValue(std::string("3.0")));
    edit("qty")->clear();
    // Space on "-", as the keyboard reaches it.
    focus(field("qty")->minusButton());
    QTest::keyClick(field("qty")->minusButton(), Qt::Key_Space);
    QTest::qWait(0);
    EXPECT_EQ(text(edit("qty")), "-1");

    // maxLength 3: the change that reaches 3 characters reaches onChanged, nothing goes past it.
    QTest::keyClicks(edit("code"), "abcd");
    EXPECT_EQ(text(edit("code")), "abc");
    EXPECT_EQ(*changes, (std::vector<std::string>{"a", "ab", "abc"}));
}

// A field takes no more than its limit, and says what it left out of a typed or pasted text; a
// field without a limit takes a long paste whole.
TEST_F(TextFieldTest, TheLengthLimitNeverCutsWithoutAWord) {
    GenControl::TextFieldArgs name;
    name.maxLength = 40;
    GenControlPtr nameControl = GenControl::textField("name", "Name", name);
    GenControlPtr note = GenControl::textField("comment", "Comment", {.maxLength = 250});
    note->isMultiline = true;
    note->maxLines = 2;
    GenControlPtr memo = GenControl::textField("memo", "Memo", {});
    memo->isMultiline = true;
    memo->maxLines = 3;
    show({nameControl, note, memo});
    const auto cutSaying = [](int limit, int cut) {
        return TS::lArgs(TextFieldRenderer::kLengthCut, {DynValue(std::to_string(limit)), DynValue(std::to_string(cut))});
    };
    const auto paste = [](QWidget* to, const QString& text) {
        QApplication::clipboard()->setText(text);
        to->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    };

    // A paste of 60 characters into a name of 40: its first 40, and the field says so.
    paste(edit("name"), QString(60, QChar('n')));
    EXPECT_EQ(text(edit("name")), std::string(40, 'n'));
    EXPECT_EQ(nameControl->value, GenValue(std::string(40, 'n')));
    EXPECT_TRUE(field("name")->check().hasError);
    EXPECT_EQ(field("name")->labelShown(), "Name: " + cutSaying(40, 20));
    // A key typed at the limit is left out with a word too.
    edit("name")->setText(QString(39, QChar('m')));
    QTest::keyClicks(edit("name"), "xy");
    EXPECT_EQ(text(edit("name")), std::string(39, 'm') + "x");
    EXPECT_EQ(field("name")->labelShown(), "Name: " + cutSaying(40, 1));

    // A note of 5,000 characters into a comment of 250: cut, and said, before anything is saved.
    paste(field("comment")->plainEdit(), QString(5000, QChar('c')));
    EXPECT_EQ(field("comment")->plainEdit()->toPlainText().size(), 250);
    EXPECT_EQ(note->value, GenValue(std::string(250, 'c')));
    EXPECT_EQ(field("comment")->labelShown(), "Comment: " + cutSaying(250, 4750));
    // Characters beyond one byte count as one each.
    field("comment")->plainEdit()->clear();
    paste(field("comment")->plainEdit(), QString(251, QChar(0x00E9)));
    EXPECT_EQ(field("comment")->plainEdit()->toPlainText().size(), 250);
    EXPECT_EQ(field("comment")->labelShown(), "Comment: " + cutSaying(250, 1));

    // Without a limit the whole note is taken, without a word.
    paste(field("memo")->plainEdit(), QString(5000, QChar('m')));
    EXPECT_EQ(field("memo")->plainEdit()->toPlainText().size(), 5000);
    EXPECT_EQ(memo->value, GenValue(std::string(5000, 'm')));
    EXPECT_FALSE(field("memo")->check().hasError);
    EXPECT_EQ(field("memo")->labelShown(), "Memo");
}

// A field's text style names its font: a source text in the fixed font at its size; a field
// without a family keeps the window's.
TEST_F(TextFieldTest, TheEditorTakesTheFontFamilyOfItsStyle) {
    GenControl::TextFieldArgs multi;
    multi.isMultiline = true;
    multi.maxLines = 5;
    GenControlPtr source = GenControl::textField("source", "Source", multi);
    source->textStyle = TextStyle{.fontSize = 12, .fontFamily = std::string(kFixedFontFamily)};
    GenControlPtr plain = GenControl::textField("plain", "Plain", {});
    show({source, plain});
    ASSERT_TRUE(field("source")->plainEdit());
    const QFont fixed = field("source")->plainEdit()->font();
    EXPECT_EQ(fixed.family(), QString(kFixedFontFamily));
    EXPECT_EQ(fixed.pixelSize(), 12);
    EXPECT_NE(edit("plain")->font().family(), QString(kFixedFontFamily));
}

TEST_F(TextFieldTest, LeavingTheFieldRunsItsRulesAndCallbacks) {
    GenControl::TextFieldArgs required;
    required.isNotEmpty = true;
    GenControlPtr name = GenControl::textField("name", "Name", required);
    GenControlPtr code = GenControl::textField("code", "Code");
    std::weak_ptr<GenControl> weakCode = code;
    code->validate = [weakCode](GenControls, PageRef) { return textFieldAnswer("", weakCode.lock(), true); };
    GenControlPtr vat = GenControl::textField("vat", "VAT");
    vat->validate = [](GenControls, PageRef) { return textFieldAnswer("{CMD:REFRESH}Unknown VAT number", nullptr, false); };
    GenControl::TextFieldArgs withColumn;
    withColumn.labelWidth = 120;
    withColumn.isNotEmpty = true;
    GenControlPtr city = GenControl::textField("city", "City", withColumn);
    show({name, code, vat, city});

    focus(edit("name"));
    QTest::keyClicks(edit("name"), "   ");
    focus(edit("code"));
    QTest::qWait(0);
    EXPECT_EQ(field("name")->labelShown(), "Name: This field cannot be empty.");
    EXPECT_TRUE(field("name")->frame()->look().captionColor == 0xFFD32F2F);

    // A callback that upper-cases the value: the field shows that, the caret at the end.
    QTest::keyClicks(edit("code"), "c042");
    focus(edit("vat"));
    QTest::qWait(0);
    EXPECT_EQ(text(edit("code")), "C042");
    EXPECT_EQ(edit("code")->cursorPosition(), 4);

    QTest::keyClicks(edit("vat"), "BE1");
    focus(edit("city"));
    QTest::qWait(0);
    EXPECT_EQ(field("vat")->labelShown(), "VAT: Unknown VAT number");
    EXPECT_EQ(*commands, (std::vector<std::string>{"REFRESH"}));

    // The save pass: the rules of every field, the first failing one focused, the error line of
    // the label column written under it.
    EXPECT_FALSE(form->validateAndSave());
    EXPECT_TRUE(edit("name")->hasFocus());
    EXPECT_EQ(field("city")->errorLine()->text().toStdString(), "This field cannot be empty.");
    edit("name")->setText("Dupont");
    edit("city")->setText("Liège");
    EXPECT_TRUE(form->validateAndSave());
}

TEST_F(TextFieldTest, PickingAChildRecordWithAndWithoutRefresh) {
    GenControl::TextFieldArgs plain;
    plain.childTableName = "TextFieldJournal";
    GenControlPtr journal = GenControl::textField("journal", "Journal", plain);
    GenControlPtr other = GenControl::textField("other", "Other", plain);
    std::weak_ptr<GenControl> weak = other;
    other->refresh = [weak](std::int64_t id) { return textFieldRefresh(weak.lock(), id); };
    show({journal, other});

    page.answerPush(PageResult{std::int64_t{42}});
    field("journal")->arrowButton()->click();
    QTest::qWait(0);
    ASSERT_EQ(page.pushes.size(), 1u);
    const auto& list = std::get<GenListArguments>(page.pushes[0].arguments);
    EXPECT_EQ(list.tableName, "TextFieldJournal");
    EXPECT_EQ(list.parentTableName, "Company");
    EXPECT_EQ(list.parentId, 7);
    EXPECT_TRUE(list.isSelect);
    EXPECT_EQ(text(edit("journal")), "J42");
    EXPECT_EQ(journal->value, GenValue(std::string("J42")));

    // Closed without a choice: nothing changes.
    page.answerPush(PageResult{});
    field("journal")->arrowButton()->click();
    QTest::qWait(0);
    EXPECT_EQ(text(edit("journal")), "J42");

    // With refresh (and by the keyboard, Alt+Down): the callback sets the value and its
    // message shows as the field's error, its command obeyed.
    page.answerPush(PageResult{std::int64_t{5}});
    focus(edit("other"));
    QTest::keyClick(edit("other"), Qt::Key_Down, Qt::AltModifier);
    QTest::qWait(0);
    EXPECT_EQ(text(edit("other")), "picked 5");
    EXPECT_EQ(field("other")->labelShown(), "Other: Check the journal");
    EXPECT_EQ(*commands, (std::vector<std::string>{"REFRESH"}));
}

TEST_F(TextFieldTest, WithoutAFormTheControlsOwnRulesJudge) {
    // A card's columns are laid out with no form: a missing form is no error of the field's.
    form.reset();
    GenControl::TextFieldArgs required;
    required.isNotEmpty = true;
    required.initialValue = GenValue(std::string("Dupont"));
    GenControlPtr box = GenControl::checkBox("done", false, "Done");
    show({GenControl::textField("name", "Name", required), box});
    focus(edit("name"));
    focus(layout->renderer("done")->focusTarget());
    QTest::qWait(0);
    EXPECT_FALSE(field("name")->check().hasError);
    QTest::keyClick(layout->renderer("done")->focusTarget(), Qt::Key_Space);
    QTest::qWait(0);
    EXPECT_EQ(box->value, GenValue(true));
    auto* done = qobject_cast<YesNoControl*>(layout->renderer("done"));
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->hasError());
    // An emptied required field is in error by its own rule.
    edit("name")->clear();
    focus(edit("name"));
    focus(layout->renderer("done")->focusTarget());
    QTest::qWait(0);
    EXPECT_EQ(field("name")->labelShown(), "Name: This field cannot be empty.");
}

TEST_F(TextFieldTest, ANewerRecordIsTakenInPlaceKeepingFocusAndCaret) {
    GenControl::TextFieldArgs args;
    args.initialValue = GenValue(std::string("Dupont"));
    show({counted(GenControl::textField("name", "Name", args)), GenControl::textField("city", "City")});
    QLineEdit* e = edit("name");
    focus(e);
    e->setCursorPosition(3);
    ASSERT_EQ(layout->buildCount(), 1);
    // The page redraws with the same controls and a changed value (after UPDATE_CONTROLS).
    GenControls again = layout->plan().controls;
    again[0]->value = GenValue(std::string("Dupont SA"));
    layout->setControls(again);
    EXPECT_EQ(layout->buildCount(), 1);
    EXPECT_EQ(text(e), "Dupont SA");
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->cursorPosition(), 3);
    // The page's own value is no change of the user's: onChanged does not run, nothing loops.
    EXPECT_TRUE(changes->empty());
    // A hidden field passes the focus on.
    again[0]->isVisible = false;
    again[0]->willShow = true;
    layout->setControls(again);
    focus(edit("name"));
    EXPECT_FALSE(edit("name")->hasFocus());
}

}  // namespace
}  // namespace neska::text_field_test
