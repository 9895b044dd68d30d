#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QtPdf/QPdfDocument>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/layout/layout_template.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"
#include "support/folder_test.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_panels.h"
#include "support/pdf_readback.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"

using namespace neska;

namespace layout_designer_control_test {

constexpr const char* kPicture = "[{\"type\": \"image\", \"child\": {\"width\": 40, \"height\": 40}}, "
                                 "{\"type\": \"text\", \"text\": \"{{D.number}}\", \"textStyle\": {\"font\": \"helvetica\", \"size\": 10, \"bold\": false, \"color\": \"#000000\", \"textAlign\": \"left\", \"verticalAlign\": \"center\"}}]";

class LayoutDesignerControlTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::FolderTest::SetUp();
        registerLayoutDesignerControl();
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        UiGenDocPreview::setFileOpener({});
        RendererRegistry::instance().reset();
        QTest::qWait(0);
        test::FolderTest::TearDown();
    }

    std::unique_ptr<FormLayoutWidget> layOut(GenControlPtr control) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        c.page = page.ref();
        LayoutOptions o;
        o.screen = {900, 900};
        o.maxWidth = 800;
        o.embedded = true;
        o.arguments.tableName = "LayoutDesignerControlTest";
        auto w = std::make_unique<FormLayoutWidget>(std::move(c), std::move(o));
        w->setControls({std::move(control)});
        w->resize(800, 900);
        w->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        return w;
    }
    static GenControlPtr designer(const std::string& text, bool readOnly, bool imageEditing) {
        GenControlPtr c = GenControl::layoutDesigner("layout", text, "Preview");
        c->isReadOnly = readOnly;
        c->allowImageEditing = imageEditing;
        return c;
    }

    test::RecordingPageHost page;
    std::vector<std::string> opened;
};

// The read-only page: parsed once per change of the text, not at a redraw or a rebuild with the
// same text; 32 narrower than its space and 1.41 times as high; nothing on it is selected.
TEST_F(LayoutDesignerControlTest, TheReadOnlyPageParsesOncePerChangeAndSelectsNothing) {
    GenControlPtr control = designer(kPicture, true, false);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->readOnlyPage(), nullptr);
    EXPECT_EQ(r->designer(), nullptr);
    EXPECT_TRUE(r->pdfButton()->isVisibleTo(r));
    EXPECT_TRUE(r->fullScreenButton()->isVisibleTo(r));
    LayoutCanvasWidget* canvas = r->readOnlyPage()->canvas();
    EXPECT_EQ(canvas->elements().size(), 2u);
    EXPECT_EQ(canvas->width(), r->readOnlyPage()->viewport()->width() - 32);
    EXPECT_EQ(canvas->height(), static_cast<int>(1.41 * canvas->width()));
    EXPECT_EQ(r->readOnlyParses(), 1);
    canvas->repaint();
    r->update(control);
    EXPECT_EQ(r->readOnlyParses(), 1);
    const GenValue before = control->value;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(control->value == before);  // a tap records nothing
    control->value = GenValue(std::string("[{\"type\": \"text\", \"text\": \"Only\"}]"));
    r->update(control);
    EXPECT_EQ(r->readOnlyParses(), 2);
    EXPECT_EQ(canvas->elements().size(), 1u);
    // An unreadable text gives an empty page, not an error.
    control->value = GenValue(std::string("{not a layout"));
    r->update(control);
    EXPECT_TRUE(canvas->elements().empty());

    // Full screen: the same page, larger, in a dialog of its own.
    control->value = GenValue(std::string(kPicture));
    r->update(control);
    QTest::mouseClick(r->fullScreenButton(), Qt::LeftButton);
    ASSERT_NE(r->fullScreenDialog(), nullptr);
    auto* full = r->fullScreenDialog()->findChild<LayoutReadOnlyPage*>();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->canvas()->elements().size(), 2u);
    EXPECT_EQ(r->fullScreenDialog()->findChild<LayoutDesignerWidget*>(), nullptr);
    r->fullScreenDialog()->close();
}

// "PDF" of a read-only control writes the one preview file of the folder, opens it and says where.
TEST_F(LayoutDesignerControlTest, ThePdfButtonWritesThePreviewFileAndOpensIt) {
    auto w = layOut(designer(InvoiceTemplates::getTemplate(), true, false));
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(r->pdfButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]).filename(), "layout_designer_preview.pdf");
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QString::fromStdString(opened[0])), QPdfDocument::Error::None);
    EXPECT_GE(pdf.pageCount(), 1);
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_NE(page.popups[0].message.find(opened[0]), std::string::npos) << page.popups[0].message;
    EXPECT_TRUE(r->pdfButton()->isEnabled());
}

// A stored layout nested far past the bound, printed through the templates page's PDF button: the
// drawing, which recurses once a level, is never reached; a pop-up says why, no file is opened, and
// the next layout prints.
TEST_F(LayoutDesignerControlTest, ThePdfButtonRefusesALayoutNestedPastTheBound) {
    // Columns in columns, 50,000 deep: each a real element that the drawing would enter.
    std::string columns;
    for (int i = 0; i < 50000; ++i) columns += "{\"type\": \"column\", \"children\": [";
    columns += "{\"type\": \"text\", \"text\": \"x\"}";
    for (int i = 0; i < 50000; ++i) columns += "]}";
    const std::string deepRows = "[" + columns + "]";
    const std::string deepDefine = "define inner = " + columns + "\n[{\"type\": \"column\", \"children\": [@inner]}]";
    for (const std::string& text : {deepRows, deepDefine}) {
        SCOPED_TRACE(text.substr(0, 12));
        page.popups.clear();
        auto w = layOut(designer(text, true, false));
        auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r->pdfButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(page.popups.size(), 1u);
        EXPECT_EQ(page.popups[0].message.rfind("Error generating PDF:", 0), 0u) << page.popups[0].message;
        EXPECT_NE(page.popups[0].message.find("more than 200 levels deep"), std::string::npos) << page.popups[0].message;
        EXPECT_TRUE(r->pdfButton()->isEnabled());
    }
    auto w = layOut(designer(InvoiceTemplates::getTemplate(), true, false));
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(r->pdfButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 1u);
}

// The designer's own PDF button fills the layout's placeholders from the unsaved preview
// document, not from a document of the folder, and opens the one preview file.
TEST_F(LayoutDesignerControlTest, TheDesignersPdfIsFilledFromThePreviewDocument) {
    const std::string style = "\"textStyle\": {\"font\": \"helvetica\", \"size\": 12, \"bold\": false, "
                              "\"color\": \"#000000\", \"textAlign\": \"left\", \"verticalAlign\": \"top\"}";
    const std::string text = "[{\"type\": \"text\", \"text\": \"To {{D.thirdPartyName}}\", " + style +
                             "}, {\"type\": \"text\", \"text\": \"Doc {{D.journalId}}/{{D.journalType}}/{{D.docId}}\", " +
                             style + "}]";
    auto w = layOut(designer(text, false, false));
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->designer(), nullptr);
    auto* pdf = r->designer()->findChild<QPushButton*>("layoutDesignerPdf");
    ASSERT_NE(pdf, nullptr);
    QTest::mouseClick(pdf, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty() || !page.popups.empty(); }, 20000));
    ASSERT_EQ(opened.size(), 1u) << (page.popups.empty() ? "" : page.popups[0].message);
    EXPECT_EQ(std::filesystem::path(opened[0]).filename(), "layout_designer_preview.pdf");
    int status = -1;
    const std::string words =
        test::commandOutput("pdftotext -layout '" + opened[0] + "' - 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(words.find("To Preview Customer"), std::string::npos) << words;
    EXPECT_NE(words.find("Doc FAC/CI/PREVIEW"), std::string::npos) << words;
    EXPECT_EQ(words.find("{{"), std::string::npos) << words;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.popups.empty(); }, 5000));
    EXPECT_NE(page.popups[0].message.find(opened[0]), std::string::npos) << page.popups[0].message;
    EXPECT_TRUE(pdf->isEnabled());
    EXPECT_EQ(r->currentText(), text);  // the preview changes nothing
}

// In a local-only folder with a logo file set, the page shows the logo file in a logo image; the
// value keeps the template's own path.
TEST_F(LayoutDesignerControlTest, TheLogoFileShowsOnTheReadOnlyPageOnly) {
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string("/pictures/our_logo.png")), true);
    const std::string text =
        "[{\"type\": \"image\", \"isLogo\": true, \"child\": {\"path\": \"own.png\", \"width\": 40, \"height\": 40}}]";
    GenControlPtr control = designer(text, true, false);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    const std::vector<Json>& shown = r->readOnlyPage()->canvas()->elements();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["child"]["path"], "/pictures/our_logo.png");
    EXPECT_EQ(r->currentText(), text);
    EXPECT_TRUE(control->value.isNull() || control->value.get<std::string>() == text);
    // A cloud folder draws the template's own picture.
    EXPECT_EQ(readOnlyPageElements(text, "")[0]["child"]["path"], "own.png");
}

TEST_F(LayoutDesignerControlTest, TheDesignersStarterAndEveryBuiltInParse) {
    std::vector<std::string> texts{LayoutDesignerForm::starterTemplate()};
    for (const auto& t : InvoiceTemplates::templates()) texts.emplace_back(t->templateText());
    for (const std::string& text : texts) EXPECT_FALSE(readOnlyPageElements(text, "").empty()) << text.substr(0, 80);
}

TEST_F(LayoutDesignerControlTest, AnEditableControlEditsInlineAndKeepsTheFullScreenEdits) {
    GenControlPtr control = designer("", false, false);
    control->layoutJson = kPicture;  // an empty value falls back to the layout text
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->designer(), nullptr);
    EXPECT_FALSE(r->pdfButton()->isVisibleTo(r));  // the designer's own toolbar previews
    LayoutDesignerWidget* d = r->designer();
    ASSERT_EQ(d->hierarchy()->topLevelItemCount(), 2);
    d->hierarchy()->setCurrentItem(d->hierarchy()->topLevelItem(1));
    auto* content = qobject_cast<QPlainTextEdit*>(d->propertyInput("Text Content"));
    ASSERT_NE(content, nullptr);
    content->setFocus();
    content->moveCursor(QTextCursor::End);
    QTest::keyClicks(content, "AB");
    QApplication::processEvents();
    EXPECT_EQ(content->toPlainText().toStdString(), "{{D.number}}AB");
    EXPECT_EQ(d->state().history.size(), 2u);  // two keystrokes, one entry
    ASSERT_TRUE(control->value.is<std::string>());
    EXPECT_NE(control->value.get<std::string>().find("{{D.number}}AB"), std::string::npos);
    // Full screen: its edit reaches the value, and the inline designer is made again from it.
    QTest::mouseClick(r->fullScreenButton(), Qt::LeftButton);
    ASSERT_NE(r->fullScreenDialog(), nullptr);
    auto* full = r->fullScreenDialog()->findChild<LayoutDesignerWidget*>();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->options().fullScreen);
    full->hierarchy()->setCurrentItem(full->hierarchy()->topLevelItem(1));
    auto* fullContent = qobject_cast<QPlainTextEdit*>(full->propertyInput("Text Content"));
    ASSERT_NE(fullContent, nullptr);
    fullContent->setPlainText("Full");
    QApplication::processEvents();
    r->fullScreenDialog()->close();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(control->value.get<std::string>().find("\"Full\""), std::string::npos);
    ASSERT_NE(r->designer(), nullptr);
    EXPECT_NE(r->designer(), d);
    EXPECT_EQ(r->designer()->state().getCurrentTemplateData(), control->value.get<std::string>());
}

// A layout the reader refuses opens as its reason, inline, pictures only and full screen: no
// panel to edit it, and nothing any edit of the state makes reaches the value the form saves.
TEST_F(LayoutDesignerControlTest, AnUnreadableLayoutShowsWhyAndNothingReachesTheValue) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {deep, std::string("{not a layout"), std::string("define x = 1\n[1, 2]")}) {
        for (const bool imageOnly : {false, true}) {
            SCOPED_TRACE(text.substr(0, 20) + (imageOnly ? " pictures only" : " editable"));
            GenControlPtr control = designer(text, imageOnly, imageOnly);
            auto w = layOut(control);
            auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
            ASSERT_NE(r, nullptr);
            ASSERT_NE(r->designer(), nullptr);
            const std::string why = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text).error;
            ASSERT_FALSE(why.empty());
            const auto showsWhy = [&](LayoutDesignerWidget* d) {
                EXPECT_TRUE(d->loadErrorLabel()->isVisible());
                EXPECT_EQ(d->loadErrorLabel()->text().toStdString(), unreadableLayoutText(why));
                EXPECT_FALSE(d->hierarchy()->isVisible());
                EXPECT_FALSE(d->canvas()->isVisible());
                // An element added behind the hidden panels is not told to the form.
                d->state().updateState([&] { d->state().invoiceData->items.emplace_back(createElementFromTemplate("text")); });
            };
            showsWhy(r->designer());
            QTest::mouseClick(r->fullScreenButton(), Qt::LeftButton);
            ASSERT_NE(r->fullScreenDialog(), nullptr);
            auto* full = r->fullScreenDialog()->findChild<LayoutDesignerWidget*>();
            ASSERT_NE(full, nullptr);
            showsWhy(full);
            r->fullScreenDialog()->close();
            QApplication::processEvents();
            ASSERT_TRUE(control->value.is<std::string>());
            EXPECT_TRUE(control->value.get<std::string>() == text);
            EXPECT_TRUE(r->currentText() == text);
        }
    }
    // A readable layout, even one of no element, opens its panels without a reason.
    for (const std::string& text : {std::string(kPicture), std::string("[]")}) {
        auto w = layOut(designer(text, false, false));
        auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->designer()->loadErrorLabel()->isVisible());
        EXPECT_TRUE(r->designer()->hierarchy()->isVisible());
    }
}

TEST_F(LayoutDesignerControlTest, TheDesignerIsUsedByKeys) {
    GenControlPtr control = designer(kPicture, false, false);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    QApplication::setActiveWindow(w.get());
    d->hierarchy()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->hierarchy(), Qt::Key_Home);
    QTest::keyClick(d->hierarchy(), Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_TRUE(d->state().selectedElement);
    EXPECT_EQ(d->state().selectedElement->text("type"), "text");
    QWidget* content = nullptr;
    for (int i = 0; i < 40 && !content; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->objectName() == "Text Content") content = focused;
        else if (focused) QTest::keyClick(focused, Qt::Key_Tab);
    }
    ASSERT_NE(content, nullptr);
    QTest::keyClick(content, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(content, "X");
    QApplication::processEvents();
    EXPECT_NE(control->value.get<std::string>().find("{{D.number}}X"), std::string::npos);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(d->state().findElementByPath("root[1]")->text("text"), "{{D.number}}");
    // The typed text has no counterpart in the restored tree: nothing is selected, also once the
    // keys went on to the tree.
    EXPECT_FALSE(d->state().selectedElement);
    EXPECT_TRUE(d->hierarchy()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(d->state().findElementByPath("root[1]")->text("text"), "{{D.number}}X");
    EXPECT_NE(control->value.get<std::string>().find("{{D.number}}X"), std::string::npos);
}

// The value the control starts from: a text that is not empty, else the layout text; the same
// text reported twice sets the value both times and makes no new designer.
TEST_F(LayoutDesignerControlTest, TheValueFallsBackToTheLayoutTextAndEveryReportSetsIt) {
    const std::string layout = "[{\"type\": \"text\", \"text\": \"From the layout\"}]";
    const std::string own = "[{\"type\": \"text\", \"text\": \"Own\"}]";
    const struct {
        const char* what;
        GenValue value;
        std::string shown;
        const char* node;
    } cases[] = {
        {"a text", GenValue(own), own, "text: Own"},
        {"the empty text", GenValue(std::string()), layout, "text: From the layout"},
        {"no value", GenValue(), layout, "text: From the layout"},
        {"a number", GenValue(12), layout, "text: From the layout"},
        {"a switch", GenValue(true), layout, "text: From the layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GenControlPtr control = designer(layout, false, false);
        control->value = c.value;
        auto w = layOut(control);
        auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->designer(), nullptr);
        EXPECT_EQ(r->currentText(), c.shown);
        ASSERT_EQ(r->designer()->hierarchy()->topLevelItemCount(), 1);
        EXPECT_EQ(r->designer()->hierarchy()->topLevelItem(0)->text(0).toStdString(), c.node);
    }
    GenControlPtr control = designer(layout, false, false);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    const std::string edited = "[{\"type\":\"text\",\"text\":\"Edited\"}]";
    d->state().onTemplateChanged(edited);
    EXPECT_EQ(control->value.get<std::string>(), edited);
    control->value = GenValue(std::string("elsewhere"));
    d->state().onTemplateChanged(edited);
    EXPECT_EQ(control->value.get<std::string>(), edited);
    EXPECT_EQ(r->currentText(), edited);
    // The form giving the control that same text back keeps the designer.
    r->update(control);
    QApplication::processEvents();
    EXPECT_EQ(r->designer(), d);
}

// A tap on the selected node, or beside every node, clears the selection; a tap in the tree owns
// the selection for 100 ms, during which a tap on the page is ignored. No tap is a history entry.
TEST_F(LayoutDesignerControlTest, ATapOnTheSelectedNodeOrBesideTheNodesClearsTheSelection) {
    auto w = layOut(designer(kPicture, false, false));
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    QTreeWidget* tree = d->hierarchy();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    const size_t entries = d->state().history.size();
    const auto tap = [&](const QPoint& at) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    const auto selected = [&] {
        return d->state().selectedElement ? d->state().pathOf(d->state().selectedElement.get()) : std::string("none");
    };
    const QPoint first = tree->visualItemRect(tree->topLevelItem(0)).center();
    const QPoint second = tree->visualItemRect(tree->topLevelItem(1)).center();
    QElapsedTimer sinceTap;
    sinceTap.start();
    tap(second);
    EXPECT_EQ(selected(), "root[1]");
    d->canvas()->onSelect("root[0]");
    if (sinceTap.elapsed() < 90) EXPECT_EQ(selected(), "root[1]");  // within 100 ms of the tree's tap: ignored
    QTest::qWait(150);
    d->canvas()->onSelect("root[0]");
    EXPECT_EQ(selected(), "root[0]");
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    const struct {
        const char* what;
        QPoint at;
        const char* after;
    } taps[] = {
        {"the selected node", first, "none"},
        {"a node", second, "root[1]"},
        {"another node", first, "root[0]"},
        {"the selected node again", first, "none"},
        {"a node", second, "root[1]"},
        {"beside every node", QPoint(second.x(), tree->viewport()->height() - 3), "none"},
        {"beside every node, nothing selected", QPoint(second.x(), tree->viewport()->height() - 3), "none"},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.what);
        QTest::qWait(150);
        tap(t.at);
        EXPECT_EQ(selected(), t.after);
        if (std::string(t.after) == "none") {
            EXPECT_EQ(tree->currentItem(), nullptr);
            EXPECT_EQ(d->propertyInput("Background Color"), nullptr);
        }
    }
    EXPECT_EQ(d->state().history.size(), entries);
}

// "Edit Text Content" opens the text editor screen on the field's text: its saved text is the
// element's text, one entry; closed without a text, nothing changes.
TEST_F(LayoutDesignerControlTest, TheTextEditorScreenSavesOrCancels) {
    GenControlPtr control = designer(kPicture, false, false);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    d->hierarchy()->setCurrentItem(d->hierarchy()->topLevelItem(1));
    QApplication::processEvents();
    const auto editButton = [&]() -> QPushButton* {
        for (QPushButton* b : d->findChildren<QPushButton*>("layoutEditTextContent"))
            if (b->isVisibleTo(d)) return b;
        return nullptr;
    };
    ASSERT_NE(editButton(), nullptr);
    EXPECT_EQ(editButton()->toolTip(), "Edit Text Content");
    const size_t entries = d->state().history.size();

    page.answerPush(PageResult(std::string("Saved\ntext")));
    QTest::mouseClick(editButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].name, "/gen_form");
    const auto* form = std::get_if<GenFormArguments>(&page.pushes[0].arguments);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->tableName, "TextContentEditorForm");
    EXPECT_EQ(form->parentTableName, "NewDocument");
    EXPECT_EQ(form->objectId, 0);
    EXPECT_EQ(form->parentId, 0);
    EXPECT_EQ(form->title, "Edit Text Content");
    EXPECT_TRUE(form->hasTitleBar);
    ASSERT_TRUE(form->getArgs);
    EXPECT_EQ(form->getArgs->at("currentTextContent").asString(), "{{D.number}}");
    EXPECT_EQ(d->state().selectedElement->text("text"), "Saved\ntext");
    EXPECT_EQ(d->state().history.size(), entries + 1);
    EXPECT_NE(control->value.get<std::string>().find("Saved\\ntext"), std::string::npos);
    auto* content = qobject_cast<QPlainTextEdit*>(d->propertyInput("Text Content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->toPlainText().toStdString(), "Saved\ntext");

    // Cancel, or the page closed another way: no text.
    page.answerPush(PageResult());
    QTest::mouseClick(editButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(page.pushes.size(), 2u);
    const auto* again = std::get_if<GenFormArguments>(&page.pushes[1].arguments);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getArgs->at("currentTextContent").asString(), "Saved\ntext");
    EXPECT_EQ(d->state().selectedElement->text("text"), "Saved\ntext");
    EXPECT_EQ(d->state().history.size(), entries + 1);
}

// A preview that fails says so in a pop-up with "Close" and opens nothing: a file that cannot be
// written is an error of the PDF; a folder that cannot be made is unexpected for the designer.
TEST_F(LayoutDesignerControlTest, AFailedPreviewSaysWhatWentWrong) {
    const std::filesystem::path pdfDir = FileTools::getDbPdfDir("NESKA");
    const struct {
        const char* what;
        bool pdfDirIsAFile;  // else the preview file's place is taken by a folder
        const char* designerSays;
        const char* controlSays;
    } cases[] = {
        {"the file's place taken by a folder", false, "Error generating PDF:\n", "Error generating PDF:\n"},
        {"the folder's place taken by a file", true, "Unexpected error:\n", "Error generating PDF:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(pdfDir);
        if (c.pdfDirIsAFile) std::ofstream(pdfDir) << "not a folder";
        else std::filesystem::create_directories(pdfDir / "layout_designer_preview.pdf");
        const struct {
            bool readOnly;
            const char* button;
            const char* says;
        } faces[] = {{false, "layoutDesignerPdf", c.designerSays}, {true, "layoutPdf", c.controlSays}};
        for (const auto& f : faces) {
            SCOPED_TRACE(f.button);
            page.popups.clear();
            auto w = layOut(designer(kPicture, f.readOnly, false));
            auto* pdf = w->findChild<QPushButton*>(f.button);
            ASSERT_NE(pdf, nullptr);
            QTest::mouseClick(pdf, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page.popups.empty(); }, 20000));
            EXPECT_EQ(page.popups[0].message.rfind(f.says, 0), 0u) << page.popups[0].message;
            EXPECT_GT(page.popups[0].message.size(), std::string(f.says).size());
            EXPECT_EQ(page.popups[0].buttons, (std::vector<std::string>{"Close"}));
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(QTest::qWaitFor([&] { return pdf->isEnabled(); }, 5000));
        }
    }
    std::filesystem::remove_all(pdfDir);
}

// Read-only with the image-editing flag: the designer restricted to pictures, inline and in full
// screen, with the control's "PDF" too; an edit of a picture reaches the value.
TEST_F(LayoutDesignerControlTest, TheImageEditingFaceIsTheDesignerForPicturesOnly) {
    GenControlPtr control = designer(kPicture, true, true);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->readOnlyPage(), nullptr);
    LayoutDesignerWidget* d = r->designer();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->options().imageEditingOnly);
    EXPECT_TRUE(r->pdfButton()->isVisibleTo(r));
    EXPECT_FALSE(d->rightTabs()->isVisibleTo(d));  // nothing selected: no right panel
    d->hierarchy()->setCurrentItem(d->hierarchy()->topLevelItem(0));
    QApplication::processEvents();
    EXPECT_TRUE(d->rightTabs()->isVisibleTo(d));
    EXPECT_EQ(d->rightTabs()->count(), 1);
    auto* url = qobject_cast<QPlainTextEdit*>(d->propertyInput("Image URL"));
    ASSERT_NE(url, nullptr);
    url->setPlainText("http://127.0.0.1:9/logo.png");
    QApplication::processEvents();
    ASSERT_TRUE(control->value.is<std::string>());
    const std::string value = control->value.get<std::string>();
    EXPECT_NE(value.find("\"url\":\"http://127.0.0.1:9/logo.png\""), std::string::npos) << value;
    EXPECT_NE(value.find("{{D.number}}"), std::string::npos) << value;
    // A text gives only the hint.
    d->hierarchy()->setCurrentItem(d->hierarchy()->topLevelItem(1));
    QApplication::processEvents();
    EXPECT_EQ(d->propertyInput("Text Content"), nullptr);
    QTest::mouseClick(r->fullScreenButton(), Qt::LeftButton);
    ASSERT_NE(r->fullScreenDialog(), nullptr);
    auto* full = r->fullScreenDialog()->findChild<LayoutDesignerWidget*>();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->options().imageEditingOnly);
    EXPECT_TRUE(full->options().fullScreen);
    r->fullScreenDialog()->close();
}

// "Select Picture" opens the logo picture screen; its answer is taken only for a file of the
// folder's attachment folder.
TEST_F(LayoutDesignerControlTest, SelectPictureTakesAFileOfTheAttachmentFolder) {
    const std::filesystem::path attach = FileTools::getDbDataAttachDir(SessionService::dbName());
    std::filesystem::create_directories(attach);
    const std::string inside = (attach / "shop_logo.png").string();
    std::ofstream(inside) << "png";
    const std::string outside = (std::filesystem::path(attach).parent_path() / "elsewhere.png").string();
    std::ofstream(outside) << "png";
    GenControlPtr control = designer(kPicture, true, true);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    d->hierarchy()->setCurrentItem(d->hierarchy()->topLevelItem(0));
    QApplication::processEvents();
    auto* select = qobject_cast<QPushButton*>(d->propertyInput("Select Picture"));
    ASSERT_NE(select, nullptr);
    const auto choose = [&](const std::string& path) {
        page.answerPush(PageResult(Json{{"path", path}, {"sub_path", "x.png"}}.dump()));
        QTest::mouseClick(select, Qt::LeftButton);
        QApplication::processEvents();
        select = qobject_cast<QPushButton*>(d->propertyInput("Select Picture"));
    };
    choose(outside);
    ASSERT_EQ(page.pushes.size(), 1u);
    const auto* form = std::get_if<GenFormArguments>(&page.pushes[0].arguments);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->tableName, "LogoPicture");
    EXPECT_EQ(d->state().selectedElement->map("child")->text("path"), "");
    ASSERT_NE(select, nullptr);
    choose(inside);
    EXPECT_EQ(d->state().selectedElement->map("child")->text("path"), inside);
    EXPECT_NE(control->value.get<std::string>().find("shop_logo.png"), std::string::npos);
}

// The hierarchy: the selected node framed in red dashes, a refused size check said in a pop-up,
// Follow opening the ancestors and bringing the node to the top of the list.
TEST_F(LayoutDesignerControlTest, TheHierarchyFramesFollowsAndSaysARefusedSize) {
    // The text deep in the middle of a long list: brought to the top, the list scrolls down.
    std::string text = "[";
    for (int i = 0; i < 120; ++i) text += "{\"type\": \"emptySpace\", \"height\": 5},";
    text += "{\"type\": \"row\", \"children\": [{\"type\": \"column\", \"children\": "
            "[{\"type\": \"text\", \"text\": \"Deep\", \"width\": 50}]}]}";
    for (int i = 0; i < 120; ++i) text += ",{\"type\": \"emptySpace\", \"height\": 5}";
    text += "]";
    GenControlPtr control = designer(text, false, false);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    QTreeWidget* tree = d->hierarchy();
    d->selectPath("root[120][0][0]", false);
    QApplication::processEvents();
    QTreeWidgetItem* deep = tree->topLevelItem(120)->child(0)->child(0);
    d->followSelected();
    EXPECT_TRUE(tree->topLevelItem(120)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(120)->child(0)->isExpanded());
    QTest::qWait(400);
    deep = tree->topLevelItem(120)->child(0)->child(0);
    EXPECT_EQ(deep->text(0).toStdString(), "text: Deep");
    EXPECT_EQ(tree->visualItemRect(deep).top(), 0);
    // Red dashes around the selected node.
    const QImage shot = tree->viewport()->grab().toImage();
    const QRect box = tree->visualItemRect(deep);
    int red = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
        const QColor c = shot.pixelColor(x, box.top() + 1);
        if (c.red() > 200 && c.green() < 120 && c.blue() < 120) ++red;
    }
    EXPECT_GT(red, 10);
    EXPECT_FALSE(deep->icon(0).isNull());

    d->dropped(DropOutcome::refusedSize);
    QApplication::processEvents();
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].message, "Please add height/width to your text/image element");
    d->dropped(DropOutcome::moved);
    EXPECT_EQ(page.popups.size(), 1u);
}

// A dragged node: a raised red card held where the node was pressed, the node faded to 30 % in
// the list, and the gap under the pointer opening into a light-blue "Drop here" band that takes
// the drop.
TEST_F(LayoutDesignerControlTest, ADraggedNodeShowsItsCardFadesAndOpensTheGapUnderThePointer) {
    const std::string text = "[{\"type\": \"text\", \"text\": \"First\"}, {\"type\": \"text\", \"text\": \"Second\"}, "
                             "{\"type\": \"emptySpace\", \"height\": 8}]";
    auto w = layOut(designer(text, false, false));
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    LayoutDesignerWidget* d = r->designer();
    auto* tree = static_cast<LayoutHierarchyTree*>(d->hierarchy());
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* second = tree->topLevelItem(1);
    const QRect box = tree->visualItemRect(second);

    // The card: light red inside a red border, the grab point kept.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, box.topLeft() + QPoint(10, 3));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, box.topLeft() + QPoint(10, 3));
    const QImage card = tree->dragCard(second).toImage();
    ASSERT_FALSE(card.isNull());
    const double ratio = card.devicePixelRatio();
    const QColor inside = card.pixelColor(int(4 * ratio), card.height() / 2);
    EXPECT_GT(inside.red(), 240);
    EXPECT_GT(inside.green(), 210);
    EXPECT_LT(inside.green(), 245);
    const QColor border = card.pixelColor(int(1 * ratio), card.height() / 2);
    EXPECT_GT(border.red(), 200);
    EXPECT_LT(border.green(), 160);
    EXPECT_EQ(tree->grabOffset(second), QPoint(10, 3));

    auto darkest = [&](const QImage& shot) {
        int least = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) least = std::min(least, shot.pixelColor(x, y).lightness());
        return least;
    };
    const int before = darkest(tree->viewport()->grab().toImage());
    LayoutDesignerState& state = d->state();
    HierarchyDrag::start(state, state.findElementByPath("root[1]"), "root[1]");
    tree->viewport()->repaint();
    const int during = darkest(tree->viewport()->grab().toImage());
    EXPECT_LT(before, 100);
    EXPECT_GT(during, 150) << before;

    // Over the node's top quarter: the gap before it; over its middle: none.
    const QRect third = tree->visualItemRect(tree->topLevelItem(2));
    tree->hoverAt(QPoint(third.left() + 20, third.top() + 1));
    EXPECT_EQ(tree->hoveredGap(), "root_insert_2");
    QTest::qWait(250);
    const QImage open = tree->viewport()->grab().toImage();
    int blue = 0;
    for (int x = third.left(); x < tree->viewport()->width(); ++x) {
        const QColor c = open.pixelColor(x, third.top() + 3);
        if (c.blue() > 230 && c.red() < 210 && c.green() > 200) ++blue;
    }
    EXPECT_GT(blue, 20);
    tree->hoverAt(third.center());
    EXPECT_EQ(tree->hoveredGap(), "");

    // A drop in the gap before the first node moves the dragged node to the front.
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    const QPoint at(first.left() + 20, first.top() + 1);
    tree->hoverAt(at);
    EXPECT_EQ(tree->hoveredGap(), "root_insert_0");
    tree->dropAt(at);
    QApplication::processEvents();
    EXPECT_FALSE(state.draggedElement);
    EXPECT_EQ(tree->hoveredGap(), "");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "text: Second");
    EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "text: First");
}

// Outside full screen the designer grows no wider than the "Layout Designer" screen's form width.
TEST_F(LayoutDesignerControlTest, TheDesignersWidthIsTheLayoutDesignerScreensFormWidth) {
    struct Case {
        std::optional<double> screenWidth;  // none: no such screen registered, its default
        double width, left, right, canvas;
    };
    const std::vector<Case> cases{
        {std::nullopt, 782, 172.04, 140.76, 469.2},
        {600, 582, 128.04, 104.76, 349.2},
        {2000, 782, 172.04, 140.76, 469.2},  // the window is narrower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth ? *c.screenWidth : 0);
        GenListForm::clearRegisteredFolderSpecific();
        if (c.screenWidth) {
            auto screen = std::make_shared<GenListForm>(GenListForms::layoutDesignerForm);
            screen->formMaxWidth = *c.screenWidth;
            GenListForm::registerForm(screen);
        }
        auto w = layOut(designer(kPicture, false, false));
        auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->designer()->window()->width(), 800);
        const DesignerSizes sizes = r->designer()->sizes();
        EXPECT_NEAR(sizes.width, c.width, 1e-9);
        EXPECT_NEAR(sizes.left, c.left, 1e-9);
        EXPECT_NEAR(sizes.right, c.right, 1e-9);
        EXPECT_NEAR(sizes.canvas, c.canvas, 1e-9);
        // Full screen takes the window, whatever the screen's width.
        QTest::mouseClick(r->fullScreenButton(), Qt::LeftButton);
        ASSERT_NE(r->fullScreenDialog(), nullptr);
        auto* full = r->fullScreenDialog()->findChild<LayoutDesignerWidget*>();
        ASSERT_NE(full, nullptr);
        EXPECT_NEAR(full->sizes().width, full->window()->width() - 2, 1e-9);
        r->fullScreenDialog()->close();
        QApplication::processEvents();
    }
    GenListForm::clearRegisteredFolderSpecific();
}

}  // namespace layout_designer_control_test
