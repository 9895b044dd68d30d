/*
 * Asks the user for files through Qt's file dialog, as coroutines that suspend instead of blocking
 * the event loop. Both functions parent the dialog to the active window or else a fallback widget,
 * connect its signals to a local answer object, open it and wait for that object's signal. With no
 * window to open over they return nullopt at once.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/picture_picker.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/until_signal.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"

namespace neska {

Task<std::optional<std::string>> QtPicturePicker::pick(PictureSource source) {
    QPointer<QWidget> over = QApplication::activeWindow();
    // Members are read only before the wait, so the code after it does not depend on the picker.
    if (!over) over = fallback_;
    if (!over) co_return std::nullopt;
    auto* dialog = new QFileDialog(over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // A .bmp file is offered for the gallery but filtered out for other sources.
    if (source == PictureSource::gallery) {
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        dialog->setNameFilter("Images (*.jpg *.jpeg *.png *.bmp)");
    } else {
        dialog->setNameFilter("Images (*.jpg *.jpeg *.png)");
    }
    ImagePickerAnswer answer;
    // With the answer as receiver, Qt drops these connections when the coroutine frame goes, so a
    // later signal cannot reach a dead local.
    QObject::connect(dialog, &QFileDialog::fileSelected, &answer,
                     [&answer](const QString& file) { answer.path = file.toStdString(); });
    QObject::connect(dialog, &QDialog::finished, &answer, &ImagePickerAnswer::given);
    // A dialog destroyed still open (its window went) answers nothing.
    QObject::connect(dialog, &QObject::destroyed, &answer, &ImagePickerAnswer::given);
    // Returns immediately, so the connections must already be made.
    dialog->open();
    co_await untilSignal(&answer, &ImagePickerAnswer::given);
    co_return answer.path;
}

// Yields nullopt when the dialog closes without a selection. The fallback is taken by value, so
// the frame holds its own guarded pointer.
Task<std::optional<std::vector<std::string>>> pickFilesDialog(QPointer<QWidget> fallback) {
    QPointer<QWidget> over = QApplication::activeWindow();
    if (!over) over = fallback;
    if (!over) co_return std::nullopt;
    auto* dialog = new QFileDialog(over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Stays nullopt until filesSelected fills it, which tells a cancel from a selection.
    auto picked = std::make_shared<std::optional<std::vector<std::string>>>();
    ImagePickerAnswer answer;
    QObject::connect(dialog, &QFileDialog::filesSelected, &answer, [picked](const QStringList& files) {
        std::vector<std::string> paths;
        for (const QString& f : files) paths.push_back(f.toStdString());
        *picked = std::move(paths);
    });
    QObject::connect(dialog, &QDialog::finished, &answer, &ImagePickerAnswer::given);
    QObject::connect(dialog, &QObject::destroyed, &answer, &ImagePickerAnswer::given);
    dialog->open();
    co_await untilSignal(&answer, &ImagePickerAnswer::given);
    std::optional<std::vector<std::string>> paths = *picked;
    co_return paths;
}

}  // namespace neska
