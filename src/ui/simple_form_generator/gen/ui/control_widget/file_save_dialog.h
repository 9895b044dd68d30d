#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "screens/simple_form_generator/task.h"

namespace neska {

// What a dialog of the save flow answered, kept by the flow that waits on it (the dialog may be
// gone by then).
class FileSaveDialogAnswer : public QObject {
    Q_OBJECT
public:
    std::optional<std::string> path;
    bool replace = false;
signals:
    void given();
};

// Asks where to save a file: a save dialog over `over`, opened and awaited, proposing
// proposedPath. Choosing a file that exists asks whether to replace it (also opened and
// awaited); "No" shows the save dialog again. The chosen path, or none when cancelled, or when a
// dialog went with its window.
Task<std::optional<std::string>> askSavePath(QPointer<QWidget> over, std::string proposedPath);

// Makes askSavePath, over the active window and proposing the name in the home folder, the
// dialog of the screens' file saves.
void installFileSaveDialog();

}  // namespace neska
