#include "ui/simple_form_generator/gen/ui/control_widget/file_save_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/file_save_prompt.h"
#include "support/answer_of.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"

using namespace neska;

namespace file_save_dialog_test {

// The open save dialog of the flow, none when there is none.
QFileDialog* openFileDialog() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

QMessageBox* openQuestion() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Runs the step; a loop of its own run inside it (a modal exec) fails the test and is ended by
// closing the open dialogs, rather than waiting forever.
template <typename Step>
void withoutALoopOfItsOwn(Step step) {
    auto inside = std::make_shared<bool>(true);
    QTimer::singleShot(0, [inside] {
        if (!*inside) return;
        ADD_FAILURE() << "a modal loop ran inside the step";
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    });
    step();
    *inside = false;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileSaveDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { window.show(); }
    void TearDown() override {
        // Whatever a failed case left open goes with its window.
        QTest::qWait(0);
    }

    test::TempDir dir;
    QWidget window;
};

// The dialog is opened and awaited: the call comes back at once with the dialog shown and the flow
// waiting; accepting answers the proposed file, cancelling answers none.
TEST_F(FileSaveDialogTest, TheDialogIsOpenedAndAwaited) {
    const std::string proposed = (dir.path() / "backup.txt").string();
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        test::SharedAnswer<std::optional<std::string>> answer;
        withoutALoopOfItsOwn([&] {
            spawn(test::keepAnswer(askSavePath(&window, proposed), answer),
                  [](const std::string& e) { ADD_FAILURE() << e; });
        });
        EXPECT_FALSE(answer) << "the flow waits for the dialog";
        QFileDialog* dialog = openFileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(dialog->selectedFiles().front().toStdString(), proposed);
        if (accept) static_cast<QDialog*>(dialog)->accept();
        else dialog->reject();
        QTest::qWait(0);
        ASSERT_TRUE(answer);
        if (accept) EXPECT_EQ(*answer, std::optional<std::string>(proposed));
        else EXPECT_EQ(*answer, std::nullopt);
        EXPECT_EQ(openFileDialog(), nullptr);
    }
}

// A file that exists is answered only once "Yes" replaces it; "No" shows the save dialog again on
// the same file, and the flow waits throughout.
TEST_F(FileSaveDialogTest, AnExistingFileIsAnsweredOnlyWhenReplaced) {
    const std::filesystem::path existing = dir.path() / "backup.txt";
    std::ofstream(existing) << "kept";
    test::SharedAnswer<std::optional<std::string>> answer;
    spawn(test::keepAnswer(askSavePath(&window, existing.string()), answer),
          [](const std::string& e) { ADD_FAILURE() << e; });
    for (const QMessageBox::StandardButton press : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(static_cast<int>(press));
        QFileDialog* dialog = openFileDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(dialog->selectedFiles().front().toStdString(), existing.string());
        withoutALoopOfItsOwn([&] { static_cast<QDialog*>(dialog)->accept(); });
        QTest::qWait(0);
        EXPECT_FALSE(answer);
        QMessageBox* question = openQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_NE(question->text().toStdString().find(existing.string()), std::string::npos)
            << question->text().toStdString();
        EXPECT_TRUE(question->isModal());
        EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
        question->button(press)->click();
        QTest::qWait(0);
        EXPECT_EQ(openQuestion(), nullptr);
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::optional<std::string>(existing.string()));
    EXPECT_EQ(openFileDialog(), nullptr);
    EXPECT_EQ(fileText(existing), "kept");
}

// A window that goes while its dialog or its question is open answers none, and asks nothing more.
TEST_F(FileSaveDialogTest, AWindowThatGoesAnswersNothing) {
    const std::filesystem::path existing = dir.path() / "backup.txt";
    std::ofstream(existing) << "kept";
    for (const bool duringTheQuestion : {false, true}) {
        SCOPED_TRACE(duringTheQuestion);
        auto over = std::make_unique<QWidget>();
        over->show();
        test::SharedAnswer<std::optional<std::string>> answer;
        spawn(test::keepAnswer(askSavePath(over.get(), existing.string()), answer),
              [](const std::string& e) { ADD_FAILURE() << e; });
        if (duringTheQuestion) {
            ASSERT_NE(openFileDialog(), nullptr);
            static_cast<QDialog*>(openFileDialog())->accept();
            QTest::qWait(0);
            ASSERT_NE(openQuestion(), nullptr);
        }
        over.reset();
        QTest::qWait(0);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, std::nullopt);
        EXPECT_EQ(openFileDialog(), nullptr);
        EXPECT_EQ(openQuestion(), nullptr);
    }
}

// The hook the window installs: the dialog over the active window proposes the plain name in the
// home folder, and the screens' text is written to the file chosen.
TEST_F(FileSaveDialogTest, TheInstalledHookWritesTheTextToTheFileChosen) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", dir.str().c_str(), 1);
    installFileSaveDialog();
    QApplication::setActiveWindow(&window);
    test::SharedAnswer<FileSavePrompt::Answer> answer;
    spawn(test::keepAnswer(FileSavePrompt::saveStringToFilePrompt("Société\n2984", "../backup_BE0123.txt"), answer),
          [](const std::string& e) { ADD_FAILURE() << e; });
    QFileDialog* dialog = openFileDialog();
    const std::filesystem::path expected = dir.path() / "backup_BE0123.txt";
    if (dialog) {
        EXPECT_EQ(dialog->parentWidget(), &window);
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(dialog->selectedFiles().front().toStdString(), expected.string());
        static_cast<QDialog*>(dialog)->accept();
        QTest::qWait(0);
    }
    FileSavePrompt::install({});
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->cancelled);
    EXPECT_EQ(answer->error, "");
    EXPECT_EQ(answer->path, expected.string());
    EXPECT_EQ(fileText(expected), "Société\n2984");
}

}  // namespace file_save_dialog_test
