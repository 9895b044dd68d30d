#pragma once

#include <cstdint>
#include <string>

#include "model/om_api/attachment.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// Whose pictures a form shows: an item's (key: the item code) or a logo key's.
struct PictureOwner {
    bool logo = false;
    std::string key;
    // The attachment folder with a final separator, as the form was built.
    std::string dirSlash;
};

// What the item and logo picture screens share: the picture cards, the add-picture button and
// the add, download and delete of one picture. Every file name comes from a record's `path`,
// which a server may have sent: it is used only when it stays inside the attachment folder.
class PictureCards {
public:
    static constexpr const char* kCardPrefix = "card#";
    static constexpr const char* kAddPicture = "addPicture";

    // The button "465^Add picture" with its three sources; the callback gets "CAMERA", "PHOTO"
    // or "FILE".
    using SourceCallback = std::function<Task<std::string>(std::string source, PageRef context)>;
    static void addButton(GenControls& controls, SourceCallback callback);

    // Replaces the "card#" controls by the owner's pictures: before the add button for an item,
    // after everything for a logo.
    static void rebuild(GenControls& controls, const PictureOwner& owner, bool logRename = true);
    static GenControlPtr card(const Attachment& picture, const PictureOwner& owner, int index);

    // "" once the chosen picture is copied and its record stored, else the message. The copy
    // lies in the attachment folder only while its record exists.
    static Task<std::string> addFromSource(PageRef context, std::string source, PictureOwner owner);
    // The share's copy brought into the attachment folder; a copy the share lacks keeps its
    // record, still asked for.
    static Task<std::string> download(PageRef context, std::int64_t id);
    // The rights first, then the share's file (cloud folders only), the local file and the record.
    static Task<std::string> remove(PageRef context, std::int64_t id);

    // The attachment folder of the open company folder with a final separator.
    static std::string attachDirSlash();
};

// The pictures of one item.
class UiGenItemPicture : public GenListForm {
public:
    UiGenItemPicture();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // objectId: the item's local id.
    Task<GenControls> genFormGetControls(GenRequest r) override;

    std::string lastDirSlash;
};

// The pictures of one logo key; choosing one closes the form with {"path", "sub_path"} as a JSON
// text.
class UiGenLogoPicture : public GenListForm {
public:
    UiGenLogoPicture();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // args["itemId"]: the key (the layouts use "COMPANY_LOGO").
    Task<GenControls> genFormGetControls(GenRequest r) override;

    std::string lastDirSlash;
};

}  // namespace neska
