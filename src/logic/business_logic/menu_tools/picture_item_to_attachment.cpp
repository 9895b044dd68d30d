/*
 * Runs a background process that imports picture files as item attachments and reports on them in
 * a three-column sheet. _isolate lists and sorts the files and hands them one by one to
 * _processFile, which derives the item from the relative path and adds, replaces or skips the
 * picture. A file's own failure becomes a sheet row and the loop goes on. A failure to list files,
 * add a row or save progress throws instead and ends the process with 3 rather than 2.
 */
#include "logic/business_logic/menu_tools/picture_item_to_attachment.h"

#include <algorithm>
#include <any>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

namespace fs = std::filesystem;

constexpr int64_t kPictureSaveEvery = 100;

// A row that can't be added throws: nothing in _processFile catches it, so it ends the whole run,
// unlike a failure of one picture.
void pictureRow(ProcessBL& p, const std::string& file, const std::string& action, const std::string& detail) {
    if (std::string e = p.addRow({file, action, detail}); !e.empty()) throw std::runtime_error(e);
}

// The pointer form of any_cast gives null for a wrong type instead of throwing, so a missing,
// non-string or empty value falls back to the default folder.
std::string pictureSourceOf(const IsolateArgs& args) {
    const auto found = args.find("sourcePath");
    if (found != args.end()) {
        if (const auto* text = std::any_cast<std::string>(&found->second); text && !text->empty()) return *text;
    }
    return FileTools::getDbDataPicturesItemDir(SessionService::dbName()).string();
}

}  // namespace

// Label and steps are lambdas, so their texts are translated when asked for, not when the
// definition is built.
BaseBL PictureItemToAttachment::definition() {
    BaseBL bl;
    bl.isolate = &PictureItemToAttachment::_isolate;
    bl.processType = 2;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1551^Copy item pictures to local database"); };
    bl.steps = [] {
        return std::vector<std::string>{TS::l("1552^select files"), TS::l("1553^add files to attachment")};
    };
    return bl;
}

// Skipped files answer "" and leave no row; each error answered here has its row already.
std::string PictureItemToAttachment::_processFile(ProcessBL& p, const std::string& path,
                                                  const std::string& sourceFolder) {
    std::error_code ec;
    // With the error_code a file that vanished or can't be examined is skipped; the other overload
    // would throw.
    if (!fs::is_regular_file(path, ec)) return "";
    const std::string ext = StringTools::toLower(FileTools::getFileExtension(path));
    static const std::vector<std::string> kinds{".jpg", ".jpeg", ".png", ".gif", ".bmp"};
    if (std::find(kinds.begin(), kinds.end(), ext) == kinds.end()) return "";
    // generic_string gives '/' on Windows too, which the search for the item id relies on. Source
    // "/pics" and file "/pics/a100/front.jpg" give rel "A100/FRONT.JPG" and name "A100/FRONT".
    const std::string rel =
        StringTools::toUpper(fs::path(path).lexically_relative(fs::path(sourceFolder)).generic_string());
    // Empty means no relative path exists; a leading ".." means the file lies outside the source
    // folder.
    if (rel.empty() || rel.rfind("..", 0) == 0) return "";
    const std::string name = rel.substr(0, rel.size() - ext.size());
    // The id ends at the first '/' or '.': "A100/FRONT" and "A100.2" both give "A100". Without
    // either, find returns npos and substr keeps the whole name.
    std::string itemId = name.substr(0, name.find('/'));
    itemId = itemId.substr(0, itemId.find('.'));
    if (itemId.empty()) return "";
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemId);
    if (!item.ok()) {
        pictureRow(p, name, "can't read item", item.error());
        return item.error();
    }
    if (!item.value()) return "";

    Result<std::optional<Attachment>> old = ItemPictureLDAO::getByItemIdAndFileNameSync(itemId, name);
    if (!old.ok()) {
        pictureRow(p, name, "can't read attachment", old.error());
        return old.error();
    }
    // Stays empty without an earlier picture or a local file for it; the comparison is then
    // skipped and the import goes on.
    std::optional<std::string> oldFile;
    if (old.value()) {
        oldFile = AttachmentLDAO::localFileOf(old.value()->path.value_or(""));
        // Already imported: the same bytes.
        if (oldFile && FileTools::filesEqual(path, *oldFile)) return "";
    }

    Result<Attachment> created = ItemPictureLDAO::create(itemId, name);
    if (!created.ok()) {
        pictureRow(p, name, "can't create attachment", created.error());
        return created.error();
    }
    Attachment picture = std::move(created).value();
    // The path is built from the created record, so create comes first. The extension is the
    // lower-case one: "FRONT.JPG" is stored with ".jpg".
    picture.path = ItemPictureLDAO::getPathWithoutExtension(picture) + ext;
    const std::optional<std::string> target = AttachmentLDAO::localFileOf(*picture.path);
    if (!target) {
        const std::string e = TS::lArgs("3330^The path '{0}' leaves the attachment folder: refused.", {*picture.path});
        pictureRow(p, name, "can't copy", e);
        return e;
    }
    // The new picture is in place before the old one goes: a failed copy loses nothing.
    if (std::string c = FileTools::copyFile(path, *target); !c.empty()) {
        pictureRow(p, name, "can't copy", c);
        return c;
    }
    // Without a saved record nothing would refer to the copy, so it is removed; the save error is
    // the one reported.
    if (std::string s = AttachmentLDAO::save(picture); !s.empty()) {
        (void)FileTools::deleteFile(*target);
        pictureRow(p, name, "can't save attachment", s);
        return s;
    }
    pictureRow(p, name, "add", "");
    if (old.value()) {
        Attachment previous = *old.value();
        // The record goes before its file, so a failed delete here doesn't leave a record whose
        // file this code has removed. The new picture stays in either case.
        if (std::string r = AttachmentLDAO::delete_(previous); !r.empty()) {
            pictureRow(p, name, "can't delete object attachment", r);
            return r;
        }
        if (oldFile && FileTools::fileExists(*oldFile)) {
            if (std::string t = FileTools::deleteFile(*oldFile); !t.empty()) {
                pictureRow(p, name, "can't delete file " + previous.path.value_or(""), t);
                return t;
            }
        }
        pictureRow(p, name, "delete", "");
    }
    return "";
}

void PictureItemToAttachment::_isolate(IsolateArgs& args) {
    ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
    Result<NeskaSheet> sheet = NeskaSheet::create(
        {.titles = {"file", "action", "detail"},
         .types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::String}});
    if (!sheet.ok()) throw std::runtime_error(sheet.error());
    p.sheet = std::move(sheet).value();
    try {
        const std::string source = pictureSourceOf(args);
        LogService::info("PictureItemToAttachment - sourcePath: " + source);
        ProcessLDAO::startSync(p);
        std::vector<std::string> files = FileTools::getListFilePathSync(source);
        if (std::string e = ProcessLDAO::nextStepSync(p, static_cast<int64_t>(files.size())); !e.empty())
            throw std::runtime_error(e);
        // Ignores case: "a1.jpg" comes before "B1.jpg", which a plain byte order would reverse.
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return StringTools::toUpper(a) < StringTools::toUpper(b);
        });
        {
            // One export of the pictures once the loop is done, not one per picture.
            UnitOfWork::ExportsAtEnd oneExport;
            // The result can be dropped because the failure is already in the sheet. Skipped and
            // failed files count as progress too: counting from 0, 250 files save the process at
            // 100 and 200.
            for (const std::string& path : files) {
                (void)_processFile(p, path, source);
                ++p.subStep;
                if (p.subStep % kPictureSaveEvery == 0) {
                    if (std::string e = ProcessLDAO::saveSync(p); !e.empty()) throw std::runtime_error(e);
                }
            }
        }
        // No rows means that every file was skipped, as unchanged or unsuitable, or that there was
        // none.
        if (p.sheet && !p.sheet->data().empty()) {
            if (std::string e = ProcessLDAO::sheetSave(p); !e.empty()) throw std::runtime_error(e);
        } else {
            p.resultSummary = TS::l("1554^No file to copy ");
        }
        ProcessLDAO::endSync(p, 2);
    } catch (const std::exception& e) {
        LogService::error(std::string("PictureItemToAttachment: ") + e.what());
        // The message is set anew, while the summary keeps its earlier text and gains a line.
        p.errorMessage = e.what();
        p.resultSummary += std::string("\n") + e.what();
        ProcessLDAO::endSync(p, 3);
    }
}

}  // namespace neska
