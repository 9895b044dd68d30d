#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/attachment.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

struct ApiParam;
struct BaseOM;

// The attachments of records: the owner is a table name and a key ("DOCHEAD" and a document's
// attachment key, "@picture-art" and an item's id, "@logo"). The file lies in the company
// folder's attachment folder under `path`; in a cloud folder it is also kept on the cloud file
// share. Every table's delete asks canDelete, and the server same-key messages are built with
// _add.
//
// A `path` comes from outside: one that is absolute or steps out of the attachment folder
// ("..") is never read, written, deleted or transferred.
class AttachmentLDAO {
public:
    // The rights check of every delete: "" when allowed, else the refusal.
    [[nodiscard]] static std::string canDelete(const BaseOM& record);
    // The text with one more line "- label = value" when the local and server values agree,
    // else the text unchanged.
    static std::string _add(const std::string& text, const std::string& localValue, const std::string& serverValue,
                            const std::string& label);

    // A new unsaved attachment with an attachmentId and a sysUId not yet stored, sized.
    static Result<Attachment> create();
    [[nodiscard]] static std::string resize(Attachment& attachment);

    // A found attachment comes sized.
    static Result<std::optional<Attachment>> get(int64_t id);
    static Result<std::optional<Attachment>> getSync(int64_t id);
    // The not-deleted attachment of that business key.
    static Result<std::optional<Attachment>> getByAttachmentIdSync(const std::string& attachmentId);
    // The local attachment that an imported one must overwrite: by server id, then attachmentId.
    static Result<std::optional<Attachment>> getLocalObject(const Attachment& imported);

    // The owner's attachments that are not deleted, sorted by name.
    static Result<std::vector<Attachment>> getListByTableKeySync(const std::string& table, const std::string& key);
    // The owner's attachment of that name, ignoring case, that is not deleted (the first by local
    // id), or none.
    static Result<std::optional<Attachment>> getByTableKeyNameSync(const std::string& table, const std::string& key,
                                                                   const std::string& name);
    // The item picture of that item and file name (upper case, "\" read as "/"), or none.
    static Result<std::optional<Attachment>> getByTableKeyNameSync(const std::string& key,
                                                                   const std::string& fileName);

    // Stored as they are: no checks, no export; with timeStamp the record is stamped first (and
    // so marked for export in a cloud folder). "" or the error text.
    [[nodiscard]] static std::string justSaveSync(Attachment& attachment, bool timeStamp = false);
    // All of them in one transaction, or none.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Attachment>& attachments);
    // The rights check, then the attachmentId.
    [[nodiscard]] static std::string canSave(const Attachment& attachment);
    // Checked, stamped (with timeStamp), stored, and in a cloud folder exported ("attach").
    [[nodiscard]] static std::string save(Attachment& attachment, bool callCanSave = true, bool isToSynchronize = true,
                            bool timeStamp = true);

    static Result<std::optional<Attachment>> getSameKeyObject(const Attachment& attachment);
    // Soft delete; the file stays where it is.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Attachment& attachment);
    [[nodiscard]] static std::string cloudDelete(const Attachment& attachment);
    [[nodiscard]] static std::string undelete(Attachment& attachment);
    [[nodiscard]] static std::string canRecreateOnCloud(const Attachment& attachment);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Attachment>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    // The first attachment with that server id, deleted or not, or none.
    static Result<std::optional<Attachment>> getByExternalIdSync(int64_t externalIntId);
    // The server ids above 0 of the attachments that are not deleted.
    static Result<std::vector<int64_t>> getExternalIds();
    static void deleteAllSync();
    // Every attachment the filter map selects (deleted ones too unless filtered), by table then key.
    static Result<std::vector<Attachment>> getListFilter(const SqlFilterMap& filters);

    // --- The file share ---

    // Brings the imported attachment's file before it is stored (`local`: the matching local
    // record, if any). A deleted import removes only the local record's own file.
    static void importBeforeSave(Attachment& imported, const std::optional<Attachment>& local,
                                 const ApiParam& apiParam);
    // The same without any transfer: only whether the file is to download (missing or moved;
    // never for an empty path), and the file of a deleted import removed.
    static void markImported(Attachment& imported, const std::optional<Attachment>& local);
    // True when the file is on the share (or was not to upload); false otherwise, logged.
    // Network: may call the server; run it as a background job.
    static bool uploadFile(Attachment& attachment, const ApiParam& apiParam);
    // True when the file was brought, or when the share does not have it: the attachment then
    // stays, marked as not to download on this device (its record is never deleted for that).
    // Network: may call the server; run it as a background job.
    static bool downloadFile(Attachment& attachment, const ApiParam& apiParam);
    // For the picture screens: a fresh run of counts, one download, the flag cleared once the
    // file is here. A file the share does not hold yet stays asked for.
    // Network: may call the server; run it as a background job.
    static void downloadOrDelete(Attachment& attachment);
    // The same for a list, under one run of counts (the stop rule holds across it); the flag is
    // cleared on the record as stored now, unless it was moved or deleted meanwhile.
    // Network: may call the server; run it as a background job.
    static void downloadOrDelete(std::vector<Attachment>& attachments, const ApiParam& apiParam,
                                 const std::atomic<bool>* cancelled = nullptr);
    // Every live attachment still asking for its file, through downloadOrDelete: what the
    // import runs after its pages, outside their transactions.
    // Network: may call the server; run it as a background job.
    static void downloadPending(const ApiParam& apiParam, const std::atomic<bool>* cancelled = nullptr);

    // The attachment folder of the open company folder with a trailing separator; kept per
    // worker, computed again when another company folder is opened.
    static std::string _getDirAttachSlash();
    // The local file of that path, or none when the path is empty, absolute or leaves the folder.
    static std::optional<std::string> localFileOf(const std::string& path);
    static bool isSafePath(const std::string& path);
    // A path the server may name: relative, made of plain names (see FileTools::isPlainName)
    // and without ':' (no drive, no stream).
    static bool isPlainPath(const std::string& path);

    // The transfers of this worker: failed and successful, uploads and downloads together.
    struct TransferCounts {
        int failures = 0;
        int successes = 0;
    };
    static TransferCounts transferCounts();
    static void resetTransferCounts();
    // Drops this worker's cached folder path.
    static void clearCache();
};

}  // namespace neska
