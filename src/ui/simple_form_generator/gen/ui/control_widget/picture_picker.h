#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "screens/ui_gen/gen_item/picture_tools.h"

namespace neska {

// The window's picture picker: a file dialog opened over the active window and awaited; the
// gallery is that dialog in the user's pictures folder.
class QtPicturePicker : public PicturePicker {
public:
    // fallback: the window to open over when none is active.
    explicit QtPicturePicker(QPointer<QWidget> fallback) : fallback_(std::move(fallback)) {}
    Task<std::optional<std::string>> pick(PictureSource source) override;

private:
    QPointer<QWidget> fallback_;
};

// Any files, several at once, in a file dialog opened over the active window and awaited: their
// paths, or none when cancelled.
Task<std::optional<std::vector<std::string>>> pickFilesDialog(QPointer<QWidget> fallback);

}  // namespace neska
