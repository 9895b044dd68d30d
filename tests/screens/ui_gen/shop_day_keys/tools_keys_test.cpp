/*
 * Drives the table browser and the log file screens end to end through key events sent to
 * whichever widget has the focus, so the tab order is under test as well as the screens. The
 * fixture opens a fresh folder, shows the program window and logs in; each test then opens its
 * tool from the menu and walks the focus to a control before pressing a key. Screens change
 * asynchronously, so the tests poll with a time limit before reading a result or moving on. Test
 * data is written before the tool is opened, so that the screen's first reading finds it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/file_tools.h"
#include "logic/services/login_service.h"
#include "model/om_api/color.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "screens/ui_gen/tools/ui_gen_browse.h"
#include "screens/ui_gen/tools/ui_gen_log_file.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/color_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace tools_keys_test {

QWidget* toolsFocused() { return QApplication::focusWidget(); }

// To the focused widget, else to the active window, as the keyboard's events go.
void toolsPress(Qt::Key key) {
    QWidget* to = toolsFocused() ? toolsFocused() : QApplication::activeWindow();
    if (!to) return;
    QTest::keyClick(to, key);
    // Lets the events that the key caused run now, so the next look at the focus sees their
    // effect.
    QApplication::processEvents();
}

// Tests the focus before each Tab, so nothing is pressed when the target already has it. With
// times = 60 there are at most 60 presses, and the closing test judges where the last one landed.
// The predicate must accept null, since nothing may have the focus.
bool toolsTabUntil(const std::function<bool(QWidget*)>& reached, int times = 60) {
    for (int i = 0; i < times && !reached(toolsFocused()); ++i) toolsPress(Qt::Key_Tab);
    return reached(toolsFocused());
}

// Qt does not count a widget as its own ancestor, hence the separate equality test. Null on either
// side gives false.
bool inside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// The table browser and the log files of a fresh local-only folder, each reached from the main
// menu's Tools and used by the keyboard alone in the program's window.
class ToolsKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        // The window goes first, while the login and the registered forms it uses still exist. The
        // short wait then runs the event loop for what the closing left pending, and background
        // work is waited for before the login and the forms are dropped.
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }
    PageStack* pages() const { return window->pageStack(); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }

    void openFolder(const std::string& name) {
        test::chooseLocalOnlyFolder(name, "TK");
        // A fatal assertion inside a helper returns from that helper only, so each caller has to
        // check and stop by itself.
        if (HasFatalFailure()) return;
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
    }
    // Tools, then the tile of that name on the tools' menu page.
    void openTool(const std::string& label) {
        test::openMenuEntryByKeys(pages(), "Tools");
        if (HasFatalFailure()) return;
        // Searches the current page anew on each call, because the page on top changes while the
        // menu entry opens.
        const auto tiles = [&] { return pages()->currentWidget()->findChildren<QWidget*>("settingsTile"); };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<GenMenuPage*>(pages()->currentWidget()) && !tiles().isEmpty(); }, 10000));
        QWidget* shown = pages()->currentWidget();
        // Tabbing has to start inside the menu page; focus that is already there is left where it
        // is.
        if (!toolsFocused() || !shown->isAncestorOf(toolsFocused())) tiles().first()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(toolsTabUntil([&](QWidget* w) {
            return w && w->objectName() == "settingsTile" && w->accessibleName().toStdString() == label;
        })) << label;
        toolsPress(Qt::Key_Return);
    }
    // When the field is absent, the text returned names it, for example "<no offset>". That can
    // never equal an expected number, and it explains itself in the failure message.
    std::string lineText(const std::string& name) const {
        auto* edit = pages()->currentWidget()->findChild<QLineEdit*>(QString::fromStdString(name + "_edit"));
        return edit ? edit->text().toStdString() : "<no " + name + ">";
    }

    // Declared before the window, so it is destroyed after it.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

// Browse tables: arrows to the colours (250 records), Tab to "Next", Enter: the second page.
TEST_F(ToolsKeysTest, TheBrowserPagesTwoHundredFiftyColoursByTheKeyboard) {
    openFolder("browse");
    if (HasFatalFailure()) return;
    for (int i = 0; i < 250; ++i) {
        Color c = test::must(ColorLDAO::create());
        c.colorGridId = "G";
        c.colorId = "C" + std::to_string(i);
        // An empty text means the save succeeded; otherwise the assertion prints the text
        // returned.
        ASSERT_EQ(ColorLDAO::justSaveSync(c), "");
    }

    // Fixes the window's height before the browser opens; the row count checked at the end is
    // computed from that height.
    window->resize(1280, 700);
    openTool("Browse tables");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == GenListForms::browseTable && field("tableName"); },
                                10000))
        << test::topTableOf(pages());
    ControlRenderer* table = field("tableName");
    ASSERT_TRUE(toolsTabUntil([&](QWidget* w) { return inside(w, table); })) << "the table's drop-down not reached";

    // Down until the colours show; each choice reads its table again.
    const auto shownTable = [&] {
        // The value's type is tested before it is read, so a missing field or a value that is not
        // text gives an empty string and the search goes on.
        ControlRenderer* r = field("tableName");
        return r && r->control()->value.is<std::string>() ? r->control()->value.get<std::string>() : std::string();
    };
    for (int i = 0; i < 40 && shownTable() != "Color"; ++i) {
        toolsPress(Qt::Key_Down);
        // Runs the event loop so that the choice just made can take effect before the shown table
        // is read again.
        QTest::qWait(20);
    }
    ASSERT_EQ(shownTable(), "Color");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineText("number") == "250"; }, 10000))
        << lineText("number") << " value "
        << (field("number") && field("number")->control()->value.is<std::string>() ? field("number")->control()->value.get<std::string>() : "?")
        << " " << (field("number") ? field("number")->metaObject()->className() : "none");

    ButtonControl* next = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        next = pages()->currentWidget()->findChild<ButtonControl*>("next");
        // Waits for visibility too, since Tab skips hidden widgets.
        return next && next->button() && next->button()->isVisible();
    }, 10000));
    ASSERT_TRUE(toolsTabUntil([&](QWidget* w) { return inside(w, next->button()); })) << "Next not reached";
    toolsPress(Qt::Key_Return);
    // One press moves the offset to 100, while the number stays at 250: it counts the table's
    // records, not those of the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineText("offset") == "100"; }, 10000)) << lineText("offset");
    EXPECT_EQ(lineText("number"), "250");
    // The rows shown follow the window's height, given by the window itself.
    ControlRenderer* sheet = field("neskaSheet");
    // Stops here if either pointer is null, as both are followed below.
    ASSERT_TRUE(sheet && sheet->control()->neskaSheet);
    EXPECT_EQ(sheet->control()->maxLines,
              UiGenBrowse::computeMaxLines(window->height(), sheet->control()->neskaSheet->rowHeight));
    EXPECT_NE(window->height(), 900);
}

// LOG files: the preview switched on, Tab to the cards, Down to the older file: its text in the
// preview; its Edit opens its form, whose "Copy to clipboard" copies it.
TEST_F(ToolsKeysTest, TheLogFilesArePreviewedOpenedAndCopiedByTheKeyboard) {
    openFolder("logs");
    if (HasFatalFailure()) return;
    const std::filesystem::path dir = UiGenLogFile::logDir();
    ASSERT_EQ(FileTools::stringToFile("older day\n", (dir / "2020-01-01.log").string()), "");
    ASSERT_EQ(FileTools::stringToFile("newer day\n", (dir / "2020-01-02.log").string()), "");

    openTool("LOG files");
    if (HasFatalFailure()) return;
    GenListPage* files = nullptr;
    CardListView* cards = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        files = test::topTableOf(pages()) == GenListForms::logFile ? listPage() : nullptr;
        GenListWidget* list = files && files->list() ? files->list()->list() : nullptr;
        cards = list ? list->cardView() : nullptr;
        // At least two rather than exactly two, so further log files in the folder do no harm.
        return cards && cards->cardModel()->cardCount() >= 2;
    }, 10000)) << test::topTableOf(pages());

    // The preview switch first: off, the preview only says so.
    const auto previewText = [&] {
        // Reads the text from the page's model, not from a widget; without a "message" control the
        // result is empty.
        for (const GenControlPtr& c : files->model()->previewControls())
            if (c && c->fieldName == "message") return c->label;
        return std::string();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewText() == "Preview is not activated"; }, 5000)) << previewText();
    ControlRenderer* preview = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        preview = files->findChild<ControlRenderer*>("preview");
        return preview != nullptr;
    }, 5000));
    // Puts the starting point of the Tab walk on the list page itself.
    files->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(toolsTabUntil([&](QWidget* w) { return inside(w, preview); })) << "the preview switch not reached";
    toolsPress(Qt::Key_Space);

    // The file already shown beside the list is read again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewText() != "Preview is not activated"; }, 5000)) << previewText();
    ASSERT_TRUE(toolsTabUntil([&](QWidget* w) { return w == cards; })) << "the cards not reached";
    const auto cardText = [&](int row) {
        const GenCardPtr card = cards->cardModel()->cardAt(row);
        // Without a card the text is empty, which matches no file name, so the search below simply
        // continues.
        if (!card) return std::string();
        for (const GenCardColumn& column : card->columns)
            for (const GenControlPtr& c : column.controls)
                if (c) return c->label;
        return std::string();
    };
    // rfind with position 0 can match only at the start, so 0 means "begins with":
    // "2020-01-01.log" followed by more text gives 0, and "2020-01-02.log" gives npos. What a card
    // shows after the name therefore does not matter.
    for (int i = 0; i < 40 && cardText(cards->currentIndex().row()).rfind("2020-01-01.log", 0) != 0; ++i)
        toolsPress(Qt::Key_Down);
    ASSERT_EQ(cardText(cards->currentIndex().row()).rfind("2020-01-01.log", 0), 0u)
        << cardText(cards->currentIndex().row());
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewText() == "older day\n"; }, 5000)) << previewText();

    // The preview's Edit opens the file's form.
    ButtonControl* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Searched under the preview alone, so a button of the same name elsewhere on the page is
        // not taken.
        edit = files->preview() ? files->preview()->findChild<ButtonControl*>("btnEdit") : nullptr;
        return edit && edit->button() && edit->button()->isVisible();
    }, 5000));
    ASSERT_TRUE(toolsTabUntil([&](QWidget* w) { return inside(w, edit->button()); })) << "Edit not reached";
    toolsPress(Qt::Key_Space);
    // The list and the form both report the logFile table, so the table name alone would already
    // pass on the list; the "copy" field shows that the form is on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == GenListForms::logFile && field("copy"); }, 10000))
        << test::topTableOf(pages());
    EXPECT_EQ(field("message")->control()->label, "older day\n");
    // The form may be laid out again once shown: the button is looked up at each step.
    const auto isCopy = [&](QWidget* w) {
        auto* copy = pages()->currentWidget()->findChild<ButtonControl*>("copy");
        return copy && inside(w, copy->button());
    };
    ASSERT_TRUE(toolsTabUntil(isCopy)) << "Copy not reached";
    toolsPress(Qt::Key_Space);
    // The window puts it on the system's clipboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == "older day\n"; }, 5000))
        << QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace tools_keys_test
}  // namespace neska
