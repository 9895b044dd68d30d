/*
 * Names the pictures of items and logos, keeps each owner's names in an unbroken sequence and
 * builds the file names they are stored under. Both public classes forward to one shared struct
 * that differs only in table and class name. Listing an owner's pictures sorts them, renames those
 * out of sequence and saves the renamed ones, so it can write as well as read. Adding a picture
 * relies on this, because the list length is then the next free number. The path methods work on
 * text alone and do not touch the disk.
 */
#include "store/dao_client/item_picture_ldao.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "store/dao_client/attachment_ldao.h"

namespace neska {

namespace {

// One code point of UTF-8 text from position at (moved past it); -1 for a byte that does not
// start a valid sequence (it is skipped alone).
int32_t pictureNextCodePoint(const std::string& text, size_t& at) {
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and pass the
    // test for ASCII below.
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t extra = 0;
    int32_t cp = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The high bits of the first byte tell how many bytes follow. For C3 A9 one follows: C3 leaves
    // 3, A9 adds 0x29, and 3 * 64 + 41 is 233, the letter é.
    if ((lead & 0xE0) == 0xC0) extra = 1, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) extra = 2, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) extra = 3, cp = lead & 0x07;
    else {
        ++at;
        return -1;
    }
    // The text ends inside the sequence. Only the first byte is skipped, and as each path moves at
    // least one byte on, the callers' loops come to an end.
    if (at + extra >= text.size()) {
        ++at;
        return -1;
    }
    for (size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Skipping just one byte keeps the character that broke the sequence: C3 followed by
            // "A" gives -1 and then "A".
            ++at;
            return -1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    at += extra + 1;
    return cp;
}

// Characters that would make a file name mean another place, or that a file system refuses.
bool pictureIsPathCharacter(int32_t cp) {
    // Control characters: those below the space, DEL, and the second block from 0x80 to 0x9F.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;
    switch (cp) {
        case '\\': case '/': case '.': case ':': case '<': case '>': case '"': case '|': case '?': case '*':
            return true;
        default:
            return false;
    }
}

// The key part of a path base: every path character mapped to "_", at most max characters.
std::string pictureKeyPart(const std::string& key, int64_t max) {
    std::string out;
    int64_t count = 0;
    // The limit counts characters, not bytes, so the cut never splits a multi-byte one. With a
    // limit of 3, "AB/1.2" becomes "AB_"; without one, "AB_1_2".
    for (size_t at = 0; at < key.size() && count < max; ++count) {
        const size_t start = at;
        const int32_t cp = pictureNextCodePoint(key, at);
        if (cp < 0 || pictureIsPathCharacter(cp)) out += '_';
        else out.append(key, start, at - start);
    }
    return out;
}

// The place of a stored name in the owner's sequence: its index when it is one of the
// sequence's names (in any case), else none.
std::optional<int64_t> pictureIndexOf(const std::string& storedKey, const std::string& name) {
    // Only the name is upper-cased here; storedKey must already have gone through storedName. For
    // the key AB12, "ab12" gives 0, "ab12/ab12-3" gives 3 and "AB12/AB12-03" gives none.
    const std::string upper = StringTools::toUpper(name);
    if (upper == storedKey) return 0;
    const std::string prefix = storedKey + "/" + storedKey + "-";
    if (!StringTools::startsWith(upper, prefix)) return std::nullopt;
    const std::string_view digits = std::string_view(upper).substr(prefix.size());
    // A leading zero is refused because getFileName never writes one, so no two spellings share a
    // number. Nine digits at most keep the value far inside the range of n.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The end must be reached, or "3A" would pass as 3.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

// The operations shared by item and logo pictures.
struct PictureOwner {
    const char* table;
    const char* className;

    // Fills in the owner and the normalised name but does not save these values; storing the
    // record is up to the caller.
    Result<Attachment> create(const std::string& key, const std::string& fileName) const {
        Result<Attachment> made = AttachmentLDAO::create();
        if (!made.ok()) return made;
        Attachment& picture = made.value();
        picture.table = table;
        picture.key = key;
        picture.name = ItemPictureLDAO::storedName(fileName);
        picture.isToUpload = true;
        return made;
    }

    Result<Attachment> add(const std::string& key) const {
        // Listing first closes gaps in the numbering. With three pictures, the key, -1 and -2 are
        // then taken, so the length 3 is the free number.
        Result<std::vector<Attachment>> list = getList(key, true);
        if (!list.ok()) return failure(list.error());
        return create(key, ItemPictureLDAO::getFileName(key, static_cast<int64_t>(list.value().size())));
    }

    Result<std::vector<Attachment>> getList(const std::string& key, bool logRename) const {
        Result<std::vector<Attachment>> found = AttachmentLDAO::getListByTableKeySync(table, key);
        if (!found.ok()) return found;
        std::vector<Attachment> list = std::move(found).value();

        // Numbered names in the order of their numbers ("-10" after "-2"), then the others by name.
        const std::string storedKey = ItemPictureLDAO::storedName(key);
        std::vector<std::pair<std::optional<int64_t>, size_t>> order;
        order.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) order.emplace_back(pictureIndexOf(storedKey, list[i].name), i);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            // Two names without a number compare as equal, and the stable sort leaves them in the
            // order in which they were read.
            if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
            return a.first.has_value() && *a.first < *b.first;
        });
        std::vector<Attachment> sorted;
        sorted.reserve(list.size());
        // Each position occurs once in order, so every record is moved exactly once; list must not
        // be read after this.
        for (const auto& [index, at] : order) sorted.push_back(std::move(list[at]));

        std::vector<Attachment> renamed;
        std::vector<std::pair<std::string, std::string>> names;
        for (size_t i = 0; i < sorted.size(); ++i) {
            // The position alone decides the name: "AB", "AB/AB-2" and "X" become "AB", "AB/AB-1"
            // and "AB/AB-2".
            const std::string expected =
                ItemPictureLDAO::storedName(ItemPictureLDAO::getFileName(key, static_cast<int64_t>(i)));
            Attachment& picture = sorted[i];
            // An exact comparison, so a name in lower case is rewritten even when its number is
            // right.
            if (picture.name == expected) continue;
            names.emplace_back(picture.name, expected);
            picture.name = expected;
            // Only a cloud folder sends records out; a local folder keeps its marks.
            if (SessionService::isDbCloud()) picture.isToSynchronize = true;
            renamed.push_back(picture);
        }
        // Nothing is written when the names already fit, so repeated listing costs only the read.
        if (renamed.empty()) return sorted;
        // The whole sequence or none of it: a half-renamed owner could hold one name twice.
        if (std::string error = AttachmentLDAO::justSaveAllSync(renamed); !error.empty()) return failure(error);
        // Logged only once the save has succeeded, so the log shows no rename that did not take
        // place.
        for (const auto& [from, to] : names) {
            LogService::debugPrint(std::string(className) + ".getListByItemIdSync: rename " + from + " to " + to);
            if (logRename) LogService::error(TS::lArgs("1294^Item picture name changed from {0} to {1}", {from, to}));
        }
        return sorted;
    }
};

constexpr PictureOwner kItemPictures{ItemPictureLDAO::kTable, "ItemPictureLDAO"};
constexpr PictureOwner kLogoPictures{LogoPictureLDAO::kTable, "LogoPictureLDAO"};

}  // namespace

std::string ItemPictureLDAO::storedName(const std::string& fileName) {
    // Names are written and looked up in this form: "ab12\ab12-1" becomes "AB12/AB12-1".
    std::string name = StringTools::toUpper(fileName);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

Result<Attachment> ItemPictureLDAO::create(const std::string& itemId, const std::string& fileName) {
    return kItemPictures.create(itemId, fileName);
}

Result<Attachment> ItemPictureLDAO::add(const std::string& itemId) { return kItemPictures.add(itemId); }

std::string ItemPictureLDAO::getFileName(const std::string& key, int64_t index) {
    // The first picture bears the bare key, the third "AB/AB-2". pictureIndexOf reads this pattern
    // back, so the two must change together.
    if (index <= 0) return key;
    return key + "/" + key + "-" + std::to_string(index);
}

Result<std::vector<Attachment>> ItemPictureLDAO::getListByItemIdSync(const std::string& itemId, bool logRename) {
    return kItemPictures.getList(itemId, logRename);
}

Result<std::optional<Attachment>> ItemPictureLDAO::getByItemIdAndFileNameSync(const std::string& itemId,
                                                                              const std::string& fileName) {
    return AttachmentLDAO::getByTableKeyNameSync(kTable, itemId, storedName(fileName));
}

std::string ItemPictureLDAO::getPathWithoutExtension(const Attachment& picture) {
    // Every id character is written as hex digits, so only its length can hurt the name.
    const std::string& id = picture.attachmentId;
    // The empty text stands for an unusable id, and getPath turns it into a failure.
    if (id.empty() || StringTools::length(id) > kMaxIdPart) return "";
    // Mapped before the upper case, which would turn a broken byte into a character of its own.
    const std::string key = StringTools::toUpper(pictureKeyPart(picture.key, INT64_MAX));
    // Cut after the upper-casing, so the limit holds for the final text. Keys such as "A/B" and
    // "A.B" both map to "A_B"; the id part keeps their files apart.
    return pictureKeyPart(key, kMaxKeyPart) + "-" + StringTools::asciiToHex(id);
}

Result<std::string> ItemPictureLDAO::getPath(const Attachment& picture, const std::string& pickedFile) {
    // Either separator ends the folder part, so a dot in a folder name is not taken for the start
    // of an extension.
    const size_t slash = pickedFile.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? pickedFile : pickedFile.substr(slash + 1);
    const size_t dot = base.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : base.substr(dot + 1);
    // "photo" and "photo." both yield an empty extension and are refused, as is anything over five
    // characters or outside ASCII letters and digits.
    const bool plain = !extension.empty() && extension.size() <= 5 &&
                       std::all_of(extension.begin(), extension.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                       });
    if (!plain) return failure("ItemPictureLDAO.getPath: the picture file has no usable extension: " + pickedFile);
    const std::string pathBase = getPathWithoutExtension(picture);
    if (pathBase.empty())
        return failure("ItemPictureLDAO.getPath: the picture has no usable attachmentId: " + picture.attachmentId);
    return pathBase + "." + extension;
}

Result<std::filesystem::path> ItemPictureLDAO::getFile(const std::filesystem::path& attachmentFolder,
                                                       const Attachment& picture) {
    // A picture without a path becomes the empty name and fails the test below.
    const std::string name = picture.path.value_or("");
    bool plain = !name.empty() && name != "." && name != "..";
    for (size_t at = 0; plain && at < name.size();) {
        const int32_t cp = pictureNextCodePoint(name, at);
        // The dot is allowed here, since the names built by getPath have one before the extension;
        // "." and ".." alone were excluded above.
        if (cp < 0 || (cp != '.' && pictureIsPathCharacter(cp))) plain = false;
    }
    if (!plain) return failure("ItemPictureLDAO.getFile: not a plain file name: " + name);
    std::filesystem::path root = attachmentFolder.lexically_normal();
    // A folder given with a trailing slash has an empty last part. Without dropping it, the parent
    // of the file would not equal root and every name would be refused.
    if (root.filename().empty()) root = root.parent_path();
    const std::filesystem::path file = (root / std::filesystem::path(name)).lexically_normal();
    // The file must lie directly in the folder, not in one below it. Only the text of the paths is
    // compared, so the file need not exist.
    if (root.empty() || file.parent_path() != root)
        return failure("ItemPictureLDAO.getFile: the file leaves the attachment folder: " + name);
    return file;
}

Result<Attachment> LogoPictureLDAO::create(const std::string& key, const std::string& fileName) {
    return kLogoPictures.create(key, fileName);
}

Result<Attachment> LogoPictureLDAO::add(const std::string& key) { return kLogoPictures.add(key); }

Result<std::vector<Attachment>> LogoPictureLDAO::getListByItemIdSync(const std::string& key, bool logRename) {
    // Logos follow the same sequence rules, so this call too may rename and save records.
    return kLogoPictures.getList(key, logRename);
}

}  // namespace neska
