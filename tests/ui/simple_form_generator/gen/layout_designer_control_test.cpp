#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>
#include <QtPdf/QPdfDocument>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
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

TEST_F(LayoutDesignerControlTest, TheReadOnlyFaceShowsTheFirstPageOfThePdf) {
    auto w = layOut(designer(InvoiceTemplates::getTemplate(), true, false));
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->drawn());
    EXPECT_EQ(page.backgroundJobs, 1);
    ASSERT_FALSE(r->pageView()->pixmap().isNull()) << r->pageView()->text().toStdString();
    EXPECT_EQ(r->pageView()->pixmap().width(), LayoutDesignerControl::kPageWidth);
    EXPECT_FALSE(r->note()->isVisibleTo(r));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QString::fromStdString(r->shownPdf())), QPdfDocument::Error::None);
    EXPECT_GE(pdf.pageCount(), 1);

    QTest::mouseClick(r->pdfButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{r->shownPdf()});
    QTest::mouseClick(r->fullScreenButton(), Qt::LeftButton);
    ASSERT_NE(r->fullScreenDialog(), nullptr);
    EXPECT_TRUE(r->fullScreenDialog()->isVisible());
    auto* full = r->fullScreenDialog()->findChild<QLabel*>("layoutFullPage");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->pixmap().width(), 2 * LayoutDesignerControl::kPageWidth);
    r->fullScreenDialog()->close();

    // The file goes with its control.
    const std::string file = r->shownPdf();
    w.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LayoutDesignerControlTest, TheDesignersStarterAndEveryBuiltInDraw) {
    std::vector<std::string> texts{LayoutDesignerForm::starterTemplate()};
    for (const auto& t : InvoiceTemplates::templates()) texts.emplace_back(t->templateText());
    for (const std::string& text : texts) {
        const LayoutFace face = drawLayoutFace(text, 200);
        EXPECT_EQ(face.error, "");
        EXPECT_EQ(face.firstPage.width(), 200);
        std::filesystem::remove(face.pdfPath);
    }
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(d->state().findElementByPath("root[1]")->text("text"), "{{D.number}}X");
    EXPECT_NE(control->value.get<std::string>().find("{{D.number}}X"), std::string::npos);
}

TEST_F(LayoutDesignerControlTest, ThePictureFaceChangesTheValue) {
    GenControlPtr control = designer(kPicture, true, true);
    auto w = layOut(control);
    auto* r = qobject_cast<LayoutDesignerControl*>(w->renderer("layout"));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->imageFields().size(), 1u);
    QLineEdit* address = r->imageFields().front();
    address->setText("http://127.0.0.1:9/logo.png");
    emit address->editingFinished();
    const std::string value = control->value.get<std::string>();
    EXPECT_NE(value.find("\"url\":\"http://127.0.0.1:9/logo.png\""), std::string::npos) << value;
    EXPECT_NE(value.find("{{D.number}}"), std::string::npos) << value;
    EXPECT_EQ(control->layoutJson, value);
    EXPECT_EQ(page.backgroundJobs, 2);
}

}  // namespace layout_designer_control_test
