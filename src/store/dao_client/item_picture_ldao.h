#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/attachment.h"

namespace neska {

// The pictures of an item: attachments of the owner table "@picture-art" keyed by the item id,
// named "KEY", "KEY/KEY-1", "KEY/KEY-2"... in a sequence kept without gaps.
class ItemPictureLDAO {
public:
    static constexpr const char* kTable = "@picture-art";
    // The longest key part and attachment id that a path base holds, in characters: with an id
    // character written in up to four hex digits, a name stays well below 255 bytes.
    static constexpr int64_t kMaxKeyPart = 24;
    static constexpr int64_t kMaxIdPart = 32;

    // A new unsaved picture: named after the file name (upper case, "/" as separator), to upload.
    static Result<Attachment> create(const std::string& itemId, const std::string& fileName);
    // A new unsaved picture named after the next free index.
    static Result<Attachment> add(const std::string& itemId);
    // Index 0: the key; index n: the key, "/", the key, "-" and n.
    static std::string getFileName(const std::string& key, int64_t index);
    // The item's pictures in sequence order, renamed (and stored) where a name left the sequence.
    static Result<std::vector<Attachment>> getListByItemIdSync(const std::string& itemId, bool logRename = true);
    static Result<std::optional<Attachment>> getByItemIdAndFileNameSync(const std::string& itemId,
                                                                        const std::string& fileName);
    // The picture's file name without extension: its key (upper case, every character that could
    // change a path mapped to "_", cut to kMaxKeyPart), "-" and its attachment id in hexadecimal.
    // Empty when the id is empty or longer than kMaxIdPart.
    static std::string getPathWithoutExtension(const Attachment& picture);
    // The path base and the extension of the picked file (1 to 5 ASCII letters or digits), or why not.
    static Result<std::string> getPath(const Attachment& picture, const std::string& pickedFile);
    // The picture's file in the attachment folder; an error when its path is not a plain file name.
    static Result<std::filesystem::path> getFile(const std::filesystem::path& attachmentFolder,
                                                 const Attachment& picture);

    // The picture name as it is stored: upper case, "\" turned into "/".
    static std::string storedName(const std::string& fileName);
};

// The logo pictures: the same rules in the owner table "@logo".
class LogoPictureLDAO {
public:
    static constexpr const char* kTable = "@logo";

    static Result<Attachment> create(const std::string& key, const std::string& fileName);
    static Result<Attachment> add(const std::string& key);
    static Result<std::vector<Attachment>> getListByItemIdSync(const std::string& key, bool logRename = true);
};

}  // namespace neska
