#include "ui/simple_form_generator/gen/ui/control_widget/folder_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

#include "base/services/translation_service.h"
#include "screens/simple_form_generator/until_signal.h"
#include "screens/ui_gen/start/ui_gen_dbf_initialize.h"

namespace neska {

Task<std::optional<std::string>> pickFolder(PageRef context) {
    if (!context.mounted()) co_return std::nullopt;
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString::fromStdString(TS::l("2897^Path to Zuzuridur")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    FolderPickerAnswer answer;
    QObject::connect(dialog, &QFileDialog::fileSelected, &answer,
                     [&answer](const QString& folder) { answer.path = folder.toStdString(); });
    QObject::connect(dialog, &QDialog::finished, &answer, &FolderPickerAnswer::given);
    // A dialog destroyed still open (its window went) answers nothing.
    QObject::connect(dialog, &QObject::destroyed, &answer, &FolderPickerAnswer::given);
    dialog->open();
    co_await untilSignal(&answer, &FolderPickerAnswer::given);
    if (!context.mounted()) co_return std::nullopt;
    co_return answer.path;
}

void installFolderPicker() {
    UiGenDbfInitialize::folderPicker = [](PageRef context) { return pickFolder(std::move(context)); };
}

}  // namespace neska
