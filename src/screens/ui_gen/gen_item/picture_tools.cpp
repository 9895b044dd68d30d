/*
 * Lets the user choose a picture file and copies it to a given path, answering with an empty text
 * or the message to show. The picker installed through setPicker sits in one slot shared by the
 * whole process. addFromSource fetches it, awaits the choice and then copies, in the background
 * when there is a page and directly when there is none.
 */
#include "screens/ui_gen/gen_item/picture_tools.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"

namespace neska {

namespace {

// Built at first use, so a picker can be installed however early; until then the slot is null.
std::shared_ptr<PicturePicker>& picturePickerSlot() {
    static std::shared_ptr<PicturePicker> picker;
    return picker;
}

// An exception, such as one from resolving the path, becomes a message here, because the caller
// reports failures as text.
std::string copyPickedPicture(const std::string& picked, const std::string& pathPrefix) {
    try {
        const std::string source = std::filesystem::absolute(std::filesystem::path(picked)).string();
        return FileTools::copyFile(source, pathPrefix + FileTools::getFileExtension(picked));
    } catch (const std::exception& e) {
        return std::string("Failed to compress and save image:\n") + e.what();
    }
}

}  // namespace

void PictureTools::setPicker(std::shared_ptr<PicturePicker> picker) { picturePickerSlot() = std::move(picker); }

std::shared_ptr<PicturePicker> PictureTools::picker() { return picturePickerSlot(); }

PictureSource PictureTools::sourceOf(const std::string& text) {
    if (text == "CAMERA") return PictureSource::camera;
    if (text == "PHOTO") return PictureSource::gallery;
    return PictureSource::fileSystem;
}

Task<std::string> PictureTools::addFromSource(PageRef context, std::string pathPrefix, PictureSource source) {
    switch (source) {
        case PictureSource::camera: co_return TS::lArgs("21^Camera is not supported on {0}.", {std::string("Linux")});
        case PictureSource::gallery:
        case PictureSource::fileSystem: break;
        default: co_return TS::l("18^Unsupported source.");
    }
    // Its own shared hold: replacing the picker during the wait does not destroy the one being
    // awaited.
    std::shared_ptr<PicturePicker> chooser = picker();
    std::optional<std::string> picked;
    if (chooser) picked = co_await chooser->pick(source);
    if (!picked || picked->empty()) co_return TS::l("19^No picture selected.");
    std::function<std::string()> copy = [file = *picked, pathPrefix] { return copyPickedPicture(file, pathPrefix); };
    if (context.get()) co_return co_await context.background<std::string>(std::move(copy));
    co_return copy();
}

}  // namespace neska
