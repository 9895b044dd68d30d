/*
 * Prepares two screen pictures of the picture form: one for an item and one for the company logo.
 * The list at the end pairs an opener with a wait function. An opener does its work only when
 * called: it opens the demo folder, stores the records, writes the PNG files and then shows the
 * form, in that order, because the form is opened on data that must already be there. Failures on
 * the way are thrown as std::runtime_error, so no window is returned from a half-filled folder.
 */
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/attachment.h"
#include "model/om_api/item.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "screens/simple_form_generator/page_host.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace item_picture_states {

// The save calls report by text, and an empty text means success; what names the failed step at
// the front of the exception message.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// A picture file of the attachment folder drawn here: a coloured box with a circle.
void drawPicture(const std::string& path, QColor color) {
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(80, 40, 80, 80);
    // Painting is finished before the image is saved, instead of waiting for the painter's
    // destructor at the end of the function.
    p.end();
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + path;
    if (!image.save(QString::fromStdString(file), "PNG")) throw std::runtime_error("cannot write " + file);
}

// Takes the result of add unopened, so a failure there is reported here for both kinds of picture.
// The record is saved with a path ending in .png even when withFile is false; no file is drawn
// then and color is not used, which gives the picture that the form shows as missing.
Attachment storePicture(Result<Attachment> made, bool withFile, QColor color) {
    if (!made.ok()) throw std::runtime_error("a picture: " + made.error());
    Attachment a = std::move(made).value();
    a.path = ItemPictureLDAO::getPathWithoutExtension(a) + ".png";
    must(AttachmentLDAO::justSaveSync(a), "a picture");
    if (withFile) drawPicture(*a.path, color);
    return a;
}

// The flag is captured by value because the returned function runs after this call has ended.
std::function<std::unique_ptr<QWidget>()> openPictures(bool logo) {
    return [logo]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        GenFormArguments args;
        if (logo) {
            storePicture(LogoPictureLDAO::add("COMPANY_LOGO"), true, QColor(0x19, 0x67, 0xD2));
            storePicture(LogoPictureLDAO::add("COMPANY_LOGO"), true, QColor(0xE5, 0x39, 0x35));
            args.tableName = "LogoPicture";
            args.title = "Logo Pictures";
            args.getArgs = GenArgs{{"itemId", DynValue(std::string("COMPANY_LOGO"))}};
        } else {
            Result<Item> made = ItemLDAO::create();
            if (!made.ok()) throw std::runtime_error("an item: " + made.error());
            Item item = std::move(made).value();
            item.itemId = "AB12";
            item.names = {"Blue chair"};
            must(ItemLDAO::justSaveSync(item), "the item");
            storePicture(ItemPictureLDAO::add("AB12"), true, QColor(0x43, 0xA0, 0x47));
            storePicture(ItemPictureLDAO::add("AB12"), false, QColor());
            // The form is opened by record id, so the item is read back by the code it was saved
            // under; an absent item stops the run here.
            Result<std::optional<Item>> stored = ItemLDAO::getByItemIdSync("AB12");
            if (!stored.ok() || !stored.value()) throw std::runtime_error("the item is not stored");
            args.objectId = stored.value()->id;
            args.tableName = "ItemPicture";
            args.title = "Item Picture";
        }
        args.hasTitleBar = true;
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(900, 760);
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace item_picture_states

std::vector<ScreenState> itemPictureStates() {
    using namespace item_picture_states;
    return {
        {"item-pictures", "an item's pictures: one shown with its delete icon, one missing with its download "
                          "icon, then the add-picture button",
         openPictures(false), waitForShownForm},
        {"logo-pictures", "the company logo's pictures after the add-picture button",
         openPictures(true), waitForShownForm},
    };
}

}  // namespace neska
