// The item preview's picture area, shown under the code line while the picture icon is on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/session_service.h"
#include "base/tools/result.h"
#include "model/om_api/attachment.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_item/item_picture.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_picture_ldao.h"

namespace neska {

namespace {

// The item's pictures, then the preview built again: a picture added or removed there shows.
Task<std::string> previewOpenPictures(PageRef context, std::int64_t itemId) {
    std::shared_ptr<GenListForm> screen = GenListForm::get(GenListForms::itemPicture);
    std::string title;
    if (screen) {
        GenRequest r;
        r.objectId = itemId;
        r.parentTableName = GenListForms::item;
        r.args = GenArgs{};
        r.context = context;
        title = co_await screen->genFormGetTitle(std::move(r));
    }
    if (!context.mounted()) co_return std::string();
    GenListForm::OpenFormArgs args;
    args.objectId = itemId;
    args.parentId = 0;
    args.parentTableName = GenListForms::item;
    args.args = GenArgs{};
    args.title = std::move(title);
    co_await GenListForm::openForm(context, GenListForms::itemPicture, std::move(args));
    co_return std::string("{CMD:REFRESH}");
}

Task<std::string> previewAddPicture(PageRef context, std::string source, PictureOwner owner) {
    const std::string error = co_await PictureCards::addFromSource(context, std::move(source), std::move(owner));
    co_return error.empty() ? std::string("{CMD:REFRESH}") : error;
}

}  // namespace

void UiGenItemPreview::addPicture(GenControls& list, const Item& item) {
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) return;
    Result<std::optional<Attachment>> first = ItemPictureLDAO::getByItemIdAndFileNameSync(item.itemId, item.itemId);
    if (!first.ok()) {
        GenControls error = UiTools::genFormError(first.error());
        list.insert(list.end(), error.begin(), error.end());
        return;
    }
    const std::int64_t id = item.id;
    if (first.value()) {
        // The record's path came from the server: only a name inside the attachment folder is
        // ever opened; any other shows as a picture without a file.
        const std::string file = AttachmentLDAO::localFileOf(first.value()->path.value_or("")).value_or("");
        list.push_back(GenControl::image(
            file, [id](GenControls, PageRef context) { return previewOpenPictures(std::move(context), id); },
            "picture"));
        return;
    }
    const PictureOwner owner{false, item.itemId, PictureCards::attachDirSlash()};
    PictureCards::addButton(list, [owner](std::string source, PageRef context) {
        return previewAddPicture(std::move(context), std::move(source), owner);
    });
}

}  // namespace neska
