/*
 * Prepares one picture of the item preview with the item's own picture switched on. The opener
 * opens the demo folder, presents it as a logistics folder, stores an item with a drawn PNG file,
 * sets the preview's static switches and then pushes the item list. A failing step throws, so a
 * window is returned only once the data is in place.
 */
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/use.h"
#include "model/om_api/attachment.h"
#include "model/om_api/item.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace item_preview_picture_states {

// Turns the error text of a save call into an exception; empty text passes. The enclosing
// namespace keeps this function apart from others of the same name in the program.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The item's first picture: a green box with a white circle, in the attachment folder.
void storePicture() {
    // The picture is attached by item code, so this must stay the code that openPreview gives its
    // item.
    Result<Attachment> made = ItemPictureLDAO::add("AB12");
    if (!made.ok()) throw std::runtime_error("a picture: " + made.error());
    Attachment a = std::move(made).value();
    // The path is set before the save, and the same value names the file below, so that record and
    // file match. It is relative: the attachment folder is put in front only for writing.
    a.path = ItemPictureLDAO::getPathWithoutExtension(a) + ".png";
    must(AttachmentLDAO::justSaveSync(a), "a picture");
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(0x43, 0xA0, 0x47));
    QPainter p(&image);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(80, 40, 80, 80);
    // Ends the painting before the image is read for saving.
    p.end();
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + *a.path;
    if (!image.save(QString::fromStdString(file), "PNG")) throw std::runtime_error("cannot write " + file);
}

// The item list of a folder served by the server, its first item previewed with the picture
// switch on: the picture stands under the code line.
std::unique_ptr<QWidget> openPreview() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // A copy is taken, changed and set back. It exists only once a folder is open, which is why
    // openFirstFolder comes first.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    access->dbType = "logistics";
    SessionService::setCloudDbAccess(access);
    must(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})), "no export");
    must(Use::save("BARCODE", true), "the barcode option");
    Result<Item> made = ItemLDAO::create();
    if (!made.ok()) throw std::runtime_error("an item: " + made.error());
    Item item = std::move(made).value();
    item.itemId = "AB12";
    item.names = {"Blue chair"};
    must(ItemLDAO::justSaveSync(item), "the item");
    // The item is saved before its picture, and both before the window is built.
    storePicture();
    // Static switches that stay set after this picture is made, so they are given here explicitly
    // before the preview can read them. Leaving them out would make the picture depend on which
    // state ran earlier.
    UiGenItemPreview::showItemPicture = true;
    UiGenItemPreview::itemPreviewPage = ItemPreviewPage::none;
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1100, 760);
    GenListArguments args;
    args.tableName = GenListForms::item;
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

}  // namespace item_preview_picture_states

std::vector<ScreenState> itemPreviewPictureStates() {
    using namespace item_preview_picture_states;
    // The wait asks for one card, matching the single item stored by the opener.
    return {
        {"item-preview-picture", "an item's preview with its picture under the code line (the picture icon blue)",
         openPreview, [](QWidget& w) { return waitForShownCards(w, 1, true); }},
    };
}

}  // namespace neska
