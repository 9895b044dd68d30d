#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// What the folder dialog answered, kept by the flow that waits on it (the dialog may be gone).
class FolderPickerAnswer : public QObject {
    Q_OBJECT
public:
    std::optional<std::string> path;
signals:
    void given();
};

// The platform's folder picker: a file dialog of folders over the active window, opened and
// awaited; the chosen folder's path, none when cancelled, closed, or when the page is gone.
Task<std::optional<std::string>> pickFolder(PageRef context);

// Makes pickFolder the folder picker of the screens that ask for one.
void installFolderPicker();

}  // namespace neska
