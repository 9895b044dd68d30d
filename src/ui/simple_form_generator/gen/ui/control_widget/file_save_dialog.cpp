#include "ui/simple_form_generator/gen/ui/control_widget/file_save_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "screens/simple_form_generator/until_signal.h"
#include "screens/ui_gen/file_save_prompt.h"

namespace neska {

namespace {

// The save dialog once: the path chosen, none when cancelled or gone.
Task<std::optional<std::string>> askOnce(QPointer<QWidget> over, QString proposed) {
    auto* dialog = new QFileDialog(over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own question would run a loop of its own inside accept(): the flow asks instead.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->selectFile(proposed);
    FileSaveDialogAnswer answer;
    QObject::connect(dialog, &QFileDialog::fileSelected, &answer,
                     [&answer](const QString& file) { answer.path = file.toStdString(); });
    QObject::connect(dialog, &QDialog::finished, &answer, &FileSaveDialogAnswer::given);
    // A dialog destroyed still open (its window went) answers nothing.
    QObject::connect(dialog, &QObject::destroyed, &answer, &FileSaveDialogAnswer::given);
    dialog->open();
    co_await untilSignal(&answer, &FileSaveDialogAnswer::given);
    co_return answer.path;
}

// Whether the existing file may be replaced; no when the question went unanswered.
Task<bool> askReplace(QPointer<QWidget> over, QString path) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                QString::fromStdString(TS::lArgs("3601^The file '{0}' already exists. Do you want to replace it?",
                                                                 {DynValue(path.toStdString())})),
                                QMessageBox::Yes | QMessageBox::No, over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    FileSaveDialogAnswer answer;
    QObject::connect(box, &QMessageBox::buttonClicked, &answer, [&answer, box](QAbstractButton* button) {
        answer.replace = box->standardButton(button) == QMessageBox::Yes;
    });
    QObject::connect(box, &QDialog::finished, &answer, &FileSaveDialogAnswer::given);
    QObject::connect(box, &QObject::destroyed, &answer, &FileSaveDialogAnswer::given);
    box->open();
    co_await untilSignal(&answer, &FileSaveDialogAnswer::given);
    co_return answer.replace;
}

}  // namespace

Task<std::optional<std::string>> askSavePath(QPointer<QWidget> over, std::string proposedPath) {
    QString proposed = QString::fromStdString(proposedPath);
    const bool hadWindow = !over.isNull();
    for (;;) {
        std::optional<std::string> path = co_await askOnce(over, proposed);
        if (!path || path->empty()) co_return std::nullopt;
        const QString chosen = QString::fromStdString(*path);
        if (!QFileInfo::exists(chosen)) co_return path;
        if (co_await askReplace(over, chosen)) co_return path;
        // The window went while the question was open: nothing more is asked over it.
        if (hadWindow && over.isNull()) co_return std::nullopt;
        proposed = chosen;
    }
}

void installFileSaveDialog() {
    FileSavePrompt::install([](std::string proposedName) {
        return askSavePath(QPointer<QWidget>(QApplication::activeWindow()),
                           QDir::home().filePath(QString::fromStdString(proposedName)).toStdString());
    });
}

}  // namespace neska
