#pragma once

#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

enum class PictureSource { camera, gallery, fileSystem };

// The window's way of letting the user choose a picture file: the window installs one at
// start-up, tests their own. An answer of none is a cancel.
class PicturePicker {
public:
    virtual ~PicturePicker() = default;
    // gallery: the user's pictures; fileSystem: any folder, ".jpg", ".jpeg" and ".png" offered.
    virtual Task<std::optional<std::string>> pick(PictureSource source) = 0;
};

// Lets the user choose a picture and copies it beside the company folder's files.
class PictureTools {
public:
    static void setPicker(std::shared_ptr<PicturePicker> picker);
    static std::shared_ptr<PicturePicker> picker();

    // "CAMERA", "PHOTO", anything else the file system.
    static PictureSource sourceOf(const std::string& text);

    // "" once the chosen picture is copied to pathPrefix followed by its extension (its case
    // kept), else the message to show. The copy runs off the window thread.
    static Task<std::string> addFromSource(PageRef context, std::string pathPrefix, PictureSource source);
};

}  // namespace neska
