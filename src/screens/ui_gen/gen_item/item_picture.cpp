#include "screens/ui_gen/gen_item/item_picture.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/services/sync_service_export.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/gen_item/picture_tools.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kPictureRed = 0xFFFF0000;
constexpr ArgbColor kPictureBlue = 0xFF2196F3;
constexpr ArgbColor kPictureBlack = 0xFF000000;
constexpr const char* kPictureDefaultShare = "NESKA_01";
// The form is fetched again: its callbacks get a copy of the control list, so changing that copy
// and asking for a redraw would show the old cards.
constexpr const char* kPictureUpdate = "{CMD:REFRESH_ALL}";

Task<std::string> pictureText(std::string text) { co_return text; }

Task<std::optional<std::string>> pictureChoice(std::optional<std::string> text) { co_return text; }

// What a delete run off the window thread tells: its error, and the notes to toast.
struct PictureDeleteAnswer {
    std::string error;
    std::vector<std::string> notes;
};

PictureDeleteAnswer deletePictureFiles(Attachment record) {
    PictureDeleteAnswer answer;
    const std::string path = record.path.value_or("");
    const bool safe = AttachmentLDAO::isSafePath(path);
    // Outside a cloud folder the share is never asked: nothing of it is in use there.
    if (safe && SessionService::isDbCloud()) {
        const ApiParam& api = SessionService::apiParam();
        std::string share = api.cloudDbAccess ? api.cloudDbAccess->companyCode : std::string();
        if (share.empty()) share = kPictureDefaultShare;
        const std::string folder = api.cloudDbAccess ? api.cloudDbAccess->dbName : std::string();
        const std::string e = AzureSync::deleteFileCloud(share, path, folder);
        if (e.find("ResourceNotFound") != std::string::npos) {
            answer.notes.push_back(TS::l("459^File not found in the cloud."));
        } else if (!e.empty()) {
            LogService::error("DeletePicture: " + e);
            answer.error = e;
            return answer;
        }
    }
    if (const std::optional<std::string> file = AttachmentLDAO::localFileOf(path)) {
        if (std::string e = FileTools::deleteFile(*file); !e.empty()) answer.notes.push_back(e);
    }
    answer.error = AttachmentLDAO::delete_(record);
    return answer;
}

template <typename T>
Task<T> pictureOffWindow(PageRef context, std::function<T()> job) {
    if (context.get()) co_return co_await context.background<T>(std::move(job));
    co_return job();
}

// The form is fetched again after an add, so that the new card shows.
Task<std::string> addAndShow(PageRef context, std::string source, PictureOwner owner) {
    std::string e = co_await PictureCards::addFromSource(std::move(context), std::move(source), std::move(owner));
    co_return e.empty() ? std::string(kPictureUpdate) : e;
}

}  // namespace

std::string PictureCards::attachDirSlash() { return AttachmentLDAO::_getDirAttachSlash(); }

void PictureCards::addButton(GenControls& controls, SourceCallback callback) {
    GenControlPtr button = GenControl::buttonFunction(
        TS::l("465^Add picture"), [](GenControls, PageRef) { return pictureText(""); },
        {.fieldName = kAddPicture, .icon = GenIcon{"image", kPictureBlue}, .widthPercentage = 100});
    button->expand = true;
    struct Source {
        const char* icon;
        const char* key;
        const char* text;
        const char* source;
    };
    for (const Source& s : {Source{"photo_camera", "camera", "466^CAMERA", "CAMERA"},
                            Source{"photo", "photo", "467^PHOTO", "PHOTO"},
                            Source{"file_copy", "file", "468^FILE", "FILE"}}) {
        button->expandIcons.emplace_back(GenIcon{s.icon, kPictureBlack}, s.key, TS::l(s.text),
                                         [callback, source = std::string(s.source)](GenControls, PageRef context) {
                                             return callback(source, std::move(context));
                                         });
    }
    controls.push_back(std::move(button));
}

GenControlPtr PictureCards::card(const Attachment& picture, const PictureOwner& owner, int index) {
    const std::string path = picture.path.value_or("");
    const std::optional<std::string> file = AttachmentLDAO::localFileOf(path);
    GenControls first;
    GenControls second;
    const std::int64_t id = picture.id;
    if (file && FileTools::fileExists(*file)) {
        first.push_back(GenControl::image(*file, [](GenControls, PageRef) { return pictureText(""); }));
        second.push_back(GenControl::iconFunction(GenIcon{"delete", kPictureRed}, [id](GenControls, PageRef context) {
            return remove(std::move(context), id);
        }));
    } else {
        GenControlPtr missing =
            GenControl::text(TS::lArgs("460^Picture {0} not found in the local storage.\n", {path}) +
                             TS::l("461^Click on the download icon to download it from the cloud.\n") +
                             TS::l("462^If it does not exist in the cloud, it will be deleted from the local database."));
        // Three sentences on their own lines, none cut.
        missing->isMultiline = true;
        first.push_back(std::move(missing));
        second.push_back(GenControl::iconFunction(GenIcon{"download", kPictureBlue}, [id](GenControls, PageRef context) {
            return download(std::move(context), id);
        }));
    }
    std::vector<GenCardColumn> columns;
    columns.push_back(GenCardColumn::variableWidth(std::move(first), owner.logo ? 20 : 100));
    columns.push_back(GenCardColumn::fixedWidth(std::move(second), 40));
    auto genCard = std::make_shared<GenCard>(std::move(columns), id, GenCard::Args{.index = index});
    if (owner.logo) {
        // One choice closes the form once: the taps after it find the page gone or already left.
        auto chosen = std::make_shared<bool>(false);
        nlohmann::json result = {{"path", owner.dirSlash + path}, {"sub_path", path}};
        genCard->select = [chosen, text = result.dump()](PageRef context, std::int64_t) {
            if (!*chosen && context.mounted()) {
                *chosen = true;
                context.close(PageResult{text});
            }
            return pictureChoice(std::string());
        };
    }
    return GenControl::genCardControl(std::move(genCard), kCardPrefix + std::to_string(id));
}

void PictureCards::rebuild(GenControls& controls, const PictureOwner& owner, bool logRename) {
    for (std::size_t i = controls.size(); i-- > 0;) {
        if (controls[i] && controls[i]->fieldName.rfind(kCardPrefix, 0) == 0) controls.erase(controls.begin() + i);
    }
    Result<std::vector<Attachment>> pictures = owner.logo ? LogoPictureLDAO::getListByItemIdSync(owner.key, logRename)
                                                          : ItemPictureLDAO::getListByItemIdSync(owner.key, logRename);
    if (!pictures.ok()) {
        GenControls error = UiTools::genFormError(pictures.error());
        controls.insert(controls.end(), error.begin(), error.end());
        return;
    }
    const std::optional<std::size_t> button = owner.logo ? std::nullopt : Field::getControlIndex(controls, kAddPicture);
    for (std::size_t i = 0; i < pictures.value().size(); ++i) {
        GenControlPtr c = card(pictures.value()[i], owner, static_cast<int>(i));
        if (button) {
            controls.insert(controls.begin() + static_cast<std::ptrdiff_t>(*button + i), std::move(c));
        } else {
            controls.push_back(std::move(c));
        }
    }
}

Task<std::string> PictureCards::addFromSource(PageRef context, std::string source, PictureOwner owner) {
    Result<Attachment> made = owner.logo ? LogoPictureLDAO::add(owner.key) : ItemPictureLDAO::add(owner.key);
    if (!made.ok()) co_return made.error();
    Attachment record = std::move(made).value();
    const std::string stem = ItemPictureLDAO::getPathWithoutExtension(record);
    record.path = stem;
    const std::string target = attachDirSlash() + stem;
    if (std::string e = co_await PictureTools::addFromSource(context, target, PictureTools::sourceOf(source));
        !e.empty())
        co_return e;
    const std::string found = FileTools::getPictureFilePath(target);
    if (found.empty()) {
        // A file whose name has no extension was copied under the bare name: no picture of ours.
        if (FileTools::fileExists(target))
            if (std::string d = FileTools::deleteFile(target); !d.empty()) LogService::error("AddPicture: " + d);
        co_return TS::lArgs("469^No picture found starting with {0}", {target});
    }
    record.path = stem + FileTools::getFileExtension(found);
    record.isToSynchronize = SessionService::isDbCloud();
    if (std::string e = AttachmentLDAO::justSaveSync(record); !e.empty()) {
        // No record names the copy: it would stay in the folder unseen.
        if (std::string d = FileTools::deleteFile(found); !d.empty()) LogService::error("AddPicture: " + d);
        co_return e;
    }
    SyncServiceExport::exportAll(ExportAllOptions{.only = {"attach"}, .startApiName = "attach"});
    co_return std::string();
}

Task<std::string> PictureCards::download(PageRef context, std::int64_t id) {
    context.toast(TS::l("463^Downloading picture ..."));
    Result<std::optional<Attachment>> found = AttachmentLDAO::get(id);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return TS::lArgs("464^Attachment {0} not found in the database.", {id});
    std::function<bool()> job = [record = *found.value()]() mutable {
        AttachmentLDAO::downloadOrDelete(record);
        return true;
    };
    co_await pictureOffWindow<bool>(context, std::move(job));
    co_return std::string(kPictureUpdate);
}

Task<std::string> PictureCards::remove(PageRef context, std::int64_t id) {
    Result<std::optional<Attachment>> found = AttachmentLDAO::get(id);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return TS::lArgs("464^Attachment {0} not found in the database.", {id});
    // A refusal must come before any file is gone, or the record would stay without them.
    if (std::string refused = AttachmentLDAO::canDelete(*found.value()); !refused.empty()) co_return refused;
    context.toast(TS::lArgs("458^Deleting picture {0} ...", {found.value()->name}));
    std::function<PictureDeleteAnswer()> job = [record = *found.value()] { return deletePictureFiles(record); };
    const PictureDeleteAnswer answer = co_await pictureOffWindow<PictureDeleteAnswer>(context, std::move(job));
    for (const std::string& note : answer.notes) context.toast(note);
    if (!answer.error.empty()) co_return answer.error;
    co_return std::string(kPictureUpdate);
}

// --- The screens ---

UiGenItemPicture::UiGenItemPicture() : GenListForm(GenListForms::itemPicture) {
    listPreview = false;
    formSave = false;
    formDelete = false;
}

Task<std::string> UiGenItemPicture::genFormGetTitle(GenRequest) { co_return std::string("Item Picture"); }

Task<GenControls> UiGenItemPicture::genFormGetControls(GenRequest r) {
    lastError.clear();
    Result<std::optional<Item>> found = ItemLDAO::getSync(r.objectId);
    if (!found.ok()) co_return UiTools::genFormError(found.error());
    if (!found.value()) co_return UiTools::genFormError(TS::lArgs("457^Item id {0} not found", {r.objectId}));
    const Item& item = *found.value();
    lastDirSlash = PictureCards::attachDirSlash();
    PictureOwner owner{false, item.itemId, lastDirSlash};
    GenControls controls;
    // The preview's code line (its key icon, and the picture switch where pictures are shared)
    // and its names line, one name per language.
    UiGenItemPreview::addCode(controls, item);
    UiGenItemPreview::addNames(controls, item);
    PictureCards::addButton(controls, [owner](std::string source, PageRef context) {
        return addAndShow(std::move(context), std::move(source), owner);
    });
    PictureCards::rebuild(controls, owner);
    co_return controls;
}

UiGenLogoPicture::UiGenLogoPicture() : GenListForm(GenListForms::logoPicture) {
    listPreview = false;
    formSave = false;
    formDelete = false;
}

Task<std::string> UiGenLogoPicture::genFormGetTitle(GenRequest) { co_return std::string("Logo Pictures"); }

Task<GenControls> UiGenLogoPicture::genFormGetControls(GenRequest r) {
    lastError.clear();
    std::string key;
    if (r.args) {
        const auto at = r.args->find("itemId");
        if (at != r.args->end() && at->second.isString()) key = at->second.asString();
    }
    if (key.empty()) co_return UiTools::genFormError(TS::l("3116^Item id is required"));
    lastDirSlash = PictureCards::attachDirSlash();
    PictureOwner owner{true, key, lastDirSlash};
    GenControls controls;
    PictureCards::addButton(controls, [owner](std::string source, PageRef context) {
        return addAndShow(std::move(context), std::move(source), owner);
    });
    PictureCards::rebuild(controls, owner);
    co_return controls;
}

}  // namespace neska
