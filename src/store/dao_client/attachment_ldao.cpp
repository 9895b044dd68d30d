/*
 * Stores attachment records locally and moves their files between the attachment folder and the
 * cloud file share. The public methods are mostly thin forwards to AttachmentOps, which plugs this
 * table into the shared TableLDAO operations. A path passes through localFileOf before a transfer
 * or a deletion, so one that leaves the folder stops there. For imports, markImported sets
 * isToDownload, downloadPending collects the records that still carry it, and downloadOrDelete
 * clears it once the file is on disk. Transfer counts and the folder path are kept per thread; the
 * counts end a run that mostly fails, so a new run starts with resetTransferCounts.
 */
#include "store/dao_client/attachment_ldao.h"

#include <chrono>

#include "base/services/file_tools.h"
#include "base/services/network_guard.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_attachment.h"
#include "store/dao/attachment_dao.h"
#include "store/dao_client/file_share_hooks.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/attachment_idao.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

constexpr const char* kPictureTable = "@picture-art";
constexpr const char* kDefaultCompanyCode = "NESKA_01";

// Passes itself to TableLDAO as the first template argument, so that the shared operations can
// call the static functions below without virtual calls. The lambdas given to read and list take
// the store as `const auto& s`, because the same query has to compile for the SQLite store and for
// the object store.
struct AttachmentOps : TableLDAO<AttachmentOps, Attachment, AttachmentSDAO, AttachmentIDAO> {
    static constexpr const char* kClassName = "AttachmentLDAO";
    static constexpr const char* kCollection = "attachments";

    // Asks for one row sorted by local id, so that when several records match, the lowest id wins
    // each time. No match is a success holding nullopt; only a failed read is a failure, and
    // callers must test the two separately.
    static Result<std::optional<Attachment>> firstOf(const char* operation, const SqlFilterMap& filters) {
        return read(operation, [&](const auto& s) -> Result<std::optional<Attachment>> {
            Result<std::vector<Attachment>> found = s.getListFilterSync(
                {.count = 1, .filters = filters, .sortProperties = {SqlSortProperty::asc("id")}});
            if (!found.ok()) return failure(found.error());
            if (found.value().empty()) return std::nullopt;
            return std::move(found.value().front());
        });
    }

    // Goes through the public lookup by attachmentId, which leaves deleted records out: a deleted
    // local record with the same attachmentId is not matched here.
    static Result<std::optional<Attachment>> getLocalByKey(const Attachment& imported) {
        return AttachmentLDAO::getByAttachmentIdSync(imported.attachmentId);
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("table"), BaseLDAO::sqlSortAsc("key")};
    }
    // The rights come first, so a user without them gets the refusal and not a message about a
    // missing field. An empty string means the record may be saved.
    static std::string canSave(const Attachment& attachment) {
        if (std::string m = RightService::canSaveObj(attachment); !m.empty()) return m;
        if (attachment.attachmentId.empty()) return DicAttachment().required("attachmentId");
        return "";
    }
    // Checks, stamps, stores and then asks for the export, in that order. The stamp has to precede
    // the store to be part of what is written, and a failed check or store returns before the
    // export is requested. justSaveSync here is the one of TableLDAO, which takes no stamp
    // argument, so the record is not stamped a second time.
    static std::string save(Attachment& attachment, bool callCanSave = true, bool isToSynchronize = true,
                            bool timeStamp = true) {
        if (callCanSave) {
            if (std::string m = canSave(attachment); !m.empty()) return m;
        }
        if (timeStamp) SessionService::updateTimeStamp(attachment, isToSynchronize);
        if (std::string error = justSaveSync(attachment); !error.empty()) return error;
        if (isToSynchronize) UnitOfWork::requestExport(Attachment::recordSchema().serverTable);
        return "";
    }
    static std::string sameKeyMessage(const Attachment& attachment) {
        return TS::lArgs("1121^Another attachment with the same key '{0}' already exists", {attachment.attachmentId});
    }
    static std::optional<std::vector<Attachment>> serverGetList(const std::string& where) {
        return AttachmentDAO::getList(SessionService::apiParam(), where);
    }
    // The line is added only when both sides carry the same attachmentId, since _add returns the
    // text unchanged for different values.
    static std::string sameKeyLines(const std::string& text, const Attachment& local, const Attachment& server) {
        return AttachmentLDAO::_add(text, local.attachmentId, server.attachmentId, "attachmentId/attachid");
    }
    static std::string serverName(const Attachment& server) { return server.attachmentId; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("3615^Another attachment with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Attachment& attachment) { AttachmentDAO::deleteOne(attachment); }
};

// Per worker: the transfers of the running export, import or synchronisation.
thread_local AttachmentLDAO::TransferCounts transfers;

// Per worker: the attachment folder, with the company folder it belongs to.
struct AttachDirCache {
    // Tells an empty cache from one filled for a company folder whose name is the empty string;
    // comparing dbName alone could not.
    bool known = false;
    std::string dbName;
    std::string dirSlash;
};
thread_local AttachDirCache attachDir;

// Stops a run once it has at least three failures and fewer successes than failures. With 3
// failures and 2 successes it stops; with 3 and 3 it goes on, and so does a run with 2 failures
// and no success. Both directions share the counts, so failed uploads also hold back downloads on
// the same thread until the counts are reset.
bool tooManyErrors() { return transfers.failures > 2 && transfers.successes < transfers.failures; }

// Falls back to the default code both when there is no cloud access and when the access has an
// empty company code, so the file share calls get a non-empty code in either case.
std::string companyCodeOf(const ApiParam& apiParam) {
    std::string code = apiParam.cloudDbAccess ? apiParam.cloudDbAccess->companyCode : std::string();
    return code.empty() ? kDefaultCompanyCode : code;
}
std::string dbNameOf(const ApiParam& apiParam) {
    return apiParam.cloudDbAccess ? apiParam.cloudDbAccess->dbName : std::string();
}

int64_t millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::string AttachmentLDAO::canDelete(const BaseOM& record) { return RightService::canDeleteObj(record); }

std::string AttachmentLDAO::_add(const std::string& text, const std::string& localValue,
                                 const std::string& serverValue, const std::string& label) {
    // Only agreeing values are listed, because the text explains which keys clash. With an empty
    // text, both values "A1" and the label "key" the result is "- key = A1"; a second agreeing
    // value follows on a new line, with no line break before the first.
    if (localValue != serverValue) return text;
    return text + (text.empty() ? "" : "\n") + "- " + label + " = " + localValue;
}

// Nothing is stored here. The id is drawn before resize, so that resize sees the complete record,
// and a failure in either step returns the error in place of a half-made attachment.
Result<Attachment> AttachmentLDAO::create() {
    Result<Attachment> made = AttachmentOps::createBase();
    if (!made.ok()) return made;
    Result<std::string> id = AttachmentOps::drawId();
    if (!id.ok()) return failure(id.error());
    made.value().attachmentId = std::move(id).value();
    if (std::string e = resize(made.value()); !e.empty()) return failure(e);
    return made;
}

std::string AttachmentLDAO::resize(Attachment& attachment) { return DicAttachment().resize(attachment, {}); }

Result<std::optional<Attachment>> AttachmentLDAO::get(int64_t id) { return getSync(id); }

Result<std::optional<Attachment>> AttachmentLDAO::getSync(int64_t id) {
    Result<std::optional<Attachment>> found = AttachmentOps::getSync(id);
    // A failed read and a missing record both go back untouched; only a record that was found is
    // resized. If resizing fails, the whole call fails, so a caller does not receive an unsized
    // record.
    if (!found.ok() || !found.value()) return found;
    if (std::string e = resize(*found.value()); !e.empty()) return failure(e);
    return found;
}

Result<std::optional<Attachment>> AttachmentLDAO::getByAttachmentIdSync(const std::string& attachmentId) {
    return AttachmentOps::firstOf("getByAttachmentIdSync", {{"attachmentId", attachmentId}, {"deleted", false}});
}

Result<std::optional<Attachment>> AttachmentLDAO::getLocalObject(const Attachment& imported) {
    return AttachmentOps::getLocalObject(imported);
}

// The local id is the second sort key, so attachments with equal names keep the same order from
// one call to the next.
Result<std::vector<Attachment>> AttachmentLDAO::getListByTableKeySync(const std::string& table,
                                                                      const std::string& key) {
    return AttachmentOps::list("getListByTableKeySync", [&](const auto& s) {
        return s.getListFilterSync({.filters = {{"table", table}, {"key", key}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::asc("name"), SqlSortProperty::asc("id")}});
    });
}

Result<std::optional<Attachment>> AttachmentLDAO::getByTableKeyNameSync(const std::string& table,
                                                                        const std::string& key,
                                                                        const std::string& name) {
    // The owner's attachments through its index, then the name ignoring case, the same on both
    // engines: the first by local id.
    Result<std::vector<Attachment>> owned = AttachmentOps::list("getByTableKeyNameSync", [&](const auto& s) {
        return s.getListFilterSync({.filters = {{"table", table}, {"key", key}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::asc("id")}});
    });
    // A failed read must not look like "no such attachment", so the error is passed on before the
    // names are compared.
    if (!owned.ok()) return failure(owned.error());
    const std::string wanted = StringTools::toLower(name);
    for (Attachment& attachment : owned.value()) {
        if (StringTools::toLower(attachment.name) == wanted) return std::optional<Attachment>(std::move(attachment));
    }
    return std::optional<Attachment>();
}

// Brings the file name to the form used for item pictures before the search: "img\cat.jpg" becomes
// "IMG/CAT.JPG". The overload it calls ignores case but not the kind of slash, so without the
// replacement a name with "\" would not match one stored with "/".
Result<std::optional<Attachment>> AttachmentLDAO::getByTableKeyNameSync(const std::string& key,
                                                                        const std::string& fileName) {
    std::string name = StringTools::toUpper(fileName);
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return getByTableKeyNameSync(kPictureTable, key, name);
}

// The public way to store without a rights check. The stamp comes before the store so that it is
// written with the record; uploadFile asks for it, while downloadOrDelete leaves it out because
// its change concerns this device alone.
std::string AttachmentLDAO::justSaveSync(Attachment& attachment, bool timeStamp) {
    if (timeStamp) SessionService::updateTimeStamp(attachment);
    return AttachmentOps::justSaveSync(attachment);
}

std::string AttachmentLDAO::justSaveAllSync(std::vector<Attachment>& attachments) {
    return AttachmentOps::justSaveAllSync(attachments);
}

std::string AttachmentLDAO::canSave(const Attachment& attachment) { return AttachmentOps::canSave(attachment); }

std::string AttachmentLDAO::save(Attachment& attachment, bool callCanSave, bool isToSynchronize, bool timeStamp) {
    return AttachmentOps::save(attachment, callCanSave, isToSynchronize, timeStamp);
}

Result<std::optional<Attachment>> AttachmentLDAO::getSameKeyObject(const Attachment& attachment) {
    return AttachmentOps::getSameKeyObject(attachment);
}
std::string AttachmentLDAO::delete_(Attachment& attachment) { return AttachmentOps::delete_(attachment); }
std::string AttachmentLDAO::cloudDelete(const Attachment& attachment) { return AttachmentOps::cloudDelete(attachment); }
std::string AttachmentLDAO::undelete(Attachment& attachment) { return AttachmentOps::undelete(attachment); }
std::string AttachmentLDAO::canRecreateOnCloud(const Attachment& attachment) {
    return AttachmentOps::canRecreateOnCloud(attachment);
}

Result<int64_t> AttachmentLDAO::countAll() { return AttachmentOps::countAll(); }
Result<int64_t> AttachmentLDAO::countToSynchronize() { return AttachmentOps::countToSynchronize(); }
Result<std::vector<Attachment>> AttachmentLDAO::getToSynchronize() { return AttachmentOps::getToSynchronize(); }
Result<int64_t> AttachmentLDAO::getLastExternalIntId() { return AttachmentOps::getLastExternalIntId(); }

Result<std::optional<Attachment>> AttachmentLDAO::getByExternalIdSync(int64_t externalIntId) {
    return AttachmentOps::getByExternalIdSync(externalIntId);
}

Result<std::vector<int64_t>> AttachmentLDAO::getExternalIds() { return AttachmentOps::getExternalIds(); }
void AttachmentLDAO::deleteAllSync() { AttachmentOps::deleteAllSync(); }

Result<std::vector<Attachment>> AttachmentLDAO::getListFilter(const SqlFilterMap& filters) {
    // Count 0 and offset 0 set no limit and skip nothing, so all the matching records come back in
    // one list.
    return AttachmentOps::getListFilter(0, filters, 0);
}

// --- Files ---

std::string AttachmentLDAO::_getDirAttachSlash() {
    const std::string dbName = SessionService::dbName();
    // Worked out again when the thread has no entry yet or another company folder has been opened
    // since; otherwise files of one company would be looked for in the folder of another.
    if (!attachDir.known || attachDir.dbName != dbName) {
        std::string dir = FileTools::getDbDataAttachDir(dbName).string();
        // Callers append a relative path directly, so the folder must end in exactly the separator
        // they expect; it is added only when missing.
        if (dir.empty() || dir.back() != FileTools::kSep) dir += FileTools::kSep;
        attachDir = {true, dbName, dir};
    }
    return attachDir.dirSlash;
}

void AttachmentLDAO::clearCache() { attachDir = {}; }

// Judges the text alone and does not look at the disk. It refuses an empty path, a leading slash
// of either kind, a drive letter and any part that is exactly "..". So "a/../b" is refused, while
// "a/..b" passes because "..b" is an ordinary name. Both slashes count as separators on every
// platform, since a path may have been written on another one.
bool AttachmentLDAO::isSafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("/\\", start);
        // Compares one whole part, from start up to the next slash or to the end of the text.
        // Searching for ".." anywhere would also refuse harmless names such as "a..b".
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool AttachmentLDAO::isPlainPath(const std::string& path) {
    // Plain parts and no ':' leave no root, drive or "..": a plain path is also a safe one.
    if (path.find(':') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("/\\", start);
        // The part after the last slash is tested too, before the loop ends, and one refused part
        // refuses the whole path.
        if (!FileTools::isPlainName(path.substr(start, end == std::string::npos ? std::string::npos : end - start)))
            return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Uploads, downloads and deletions in this file get their disk path from here, so the check on the
// path cannot be left out by one of them. Slashes of both kinds become the platform's separator. A
// result says only that the path is acceptable, not that the file exists.
std::optional<std::string> AttachmentLDAO::localFileOf(const std::string& path) {
    if (!isSafePath(path)) return std::nullopt;
    std::string relative = path;
    for (char& c : relative) {
        if (c == '/' || c == '\\') c = FileTools::kSep;
    }
    return _getDirAttachSlash() + relative;
}

AttachmentLDAO::TransferCounts AttachmentLDAO::transferCounts() { return transfers; }
void AttachmentLDAO::resetTransferCounts() { transfers = {}; }

// Sends one file and keeps the counts and the isToUpload flag in line with the outcome. The cheap
// checks (flag, stop rule, path, local file) come before the transfer, and each failed one is
// logged and counted, except the stop rule itself.
bool AttachmentLDAO::uploadFile(Attachment& attachment, const ApiParam& apiParam) {
    NetworkGuard::enter("AttachmentLDAO", "uploadFile");
    const std::string path = attachment.path.value_or("");
    // Nothing to send counts as a success, and it is tested before the stop rule, so such a record
    // returns true even in a run that has been stopped.
    if (!attachment.isToUpload) {
        LogService::synchro("UploadFile: " + attachment.name + " (" + path + ") is not to upload");
        ++transfers.successes;
        return true;
    }
    if (tooManyErrors()) {
        LogService::synchro("UploadFile: too many errors (" + std::to_string(transfers.failures) + "/" +
                            std::to_string(transfers.successes) + "), stopping upload");
        // Not counted as a failure: no transfer was tried, and the counts keep showing the real
        // attempts.
        return false;
    }
    if (path.empty()) {
        ++transfers.failures;
        LogService::error("UploadFile: attachment path is empty for '" + attachment.name + "'");
        return false;
    }
    const std::optional<std::string> local = localFileOf(path);
    if (!local) {
        ++transfers.failures;
        LogService::error("UploadFile: attachment path '" + path + "' is outside the attachment folder for '" +
                          attachment.name + "'");
        return false;
    }
    if (!FileTools::fileExists(*local)) {
        ++transfers.failures;
        LogService::error("UploadFile: local file '" + path + "' does not exist in " + _getDirAttachSlash());
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string error = FileShareHooks::uploadFile(companyCodeOf(apiParam), path, *local, dbNameOf(apiParam));
    if (!error.empty()) {
        ++transfers.failures;
        LogService::error("UploadFile: error uploading file '" + path + "' to the cloud:\n" + error);
        return false;
    }
    ++transfers.successes;
    // Cleared only after the share has accepted the file, and before the save so that the stored
    // record carries the change.
    attachment.isToUpload = false;
    // A failed save is logged but the result stays true, because the file is on the share by now.
    // The success was counted above and is not taken back.
    if (std::string e = justSaveSync(attachment, true); !e.empty()) {
        LogService::error("UploadFile: uploaded '" + path + "' but the attachment could not be stored: " + e);
    }
    LogService::synchro("UploadFile: OK " + attachment.name + " uploaded in " + std::to_string(millisSince(start)) +
                        " ms");
    return true;
}

// Fetches one file and changes only the record in memory; storing the flag is left to the caller.
// On an ordinary success the flag is not touched here: importBeforeSave sets it from the return
// value, and downloadOrDelete clears it on the stored record.
bool AttachmentLDAO::downloadFile(Attachment& attachment, const ApiParam& apiParam) {
    NetworkGuard::enter("AttachmentLDAO", "downloadFile");
    if (tooManyErrors()) {
        LogService::synchro("DownloadFile: too many errors (" + std::to_string(transfers.failures) + "/" +
                            std::to_string(transfers.successes) + "), stopping download");
        return false;
    }
    const std::string path = attachment.path.value_or("");
    if (path.empty()) {
        ++transfers.failures;
        LogService::error("DownloadFile: path is empty for " + attachment.attachmentId);
        // Without a path there is no file to ask for, so the flag goes off in this record although
        // the call fails.
        attachment.isToDownload = false;
        return false;
    }
    const std::optional<std::string> local = localFileOf(path);
    if (!local) {
        ++transfers.failures;
        LogService::error("DownloadFile: path '" + path + "' of " + attachment.attachmentId +
                          " is outside the attachment folder");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string error = FileShareHooks::downloadFile(companyCodeOf(apiParam), path, *local, dbNameOf(apiParam));
    if (error.empty()) {
        LogService::synchro("DownloadFile: OK " + attachment.name + " downloaded in " +
                            std::to_string(millisSince(start)) + " ms");
        ++transfers.successes;
        return true;
    }
    // The kind of error is known only from its text. This case returns true and counts as a
    // success, so a series of missing files does not trigger the stop rule; the caller must look
    // on the disk to learn whether a file came.
    if (error.find("ResourceNotFound") != std::string::npos) {
        // The share misses the file for this device only: the record stays for every other
        // device, here it is no longer asked for.
        LogService::warning("DownloadFile: file '" + path + "' not found in the cloud, " + attachment.attachmentId +
                            " kept without its file on this device");
        attachment.isToDownload = false;
        ++transfers.successes;
        return true;
    }
    ++transfers.failures;
    LogService::error("DownloadFile: error downloading file '" + path + "' from the cloud:\n" + error);
    return false;
}

void AttachmentLDAO::downloadOrDelete(Attachment& attachment) {
    NetworkGuard::enter("AttachmentLDAO", "downloadOrDelete");
    // A list of one sends the single record through the same steps as a list. It is copied back
    // whatever the outcome, so the caller sees the flag as the run left it.
    std::vector<Attachment> one{attachment};
    downloadOrDelete(one, SessionService::apiParam());
    attachment = std::move(one.front());
}

void AttachmentLDAO::downloadOrDelete(std::vector<Attachment>& attachments, const ApiParam& apiParam,
                                      const std::atomic<bool>* cancelled) {
    NetworkGuard::enter("AttachmentLDAO", "downloadOrDelete");
    // Failures of an earlier run on this thread would otherwise stop this one before its first
    // file.
    resetTransferCounts();
    for (Attachment& attachment : attachments) {
        // Looked at between files only, so a transfer already under way runs to its end. Files
        // finished before that keep their cleared flag; a null pointer means the run cannot be
        // cancelled.
        if (cancelled && cancelled->load()) return;
        if (!downloadFile(attachment, apiParam)) continue;
        const std::optional<std::string> file = localFileOf(attachment.path.value_or(""));
        // downloadFile also returns true when the share lacks the file and has then switched the
        // flag off, so only the disk tells the two cases apart.
        if (!file || !FileTools::fileExists(*file)) {
            // The share does not hold it yet: another device may still send it.
            attachment.isToDownload = true;
            continue;
        }
        // Only the device's own flag changes, on the record as it is now: nothing for the server.
        Result<std::optional<Attachment>> now = getSync(attachment.id);
        // A transfer can take long, and the list may be out of date by now. If the record was
        // deleted or given another path meanwhile, the file just fetched is not the one it asks
        // for, and its flag must stay as it is.
        if (!now.ok() || !now.value() || now.value()->deleted || now.value()->path != attachment.path) continue;
        Attachment stored = std::move(*now.value());
        stored.isToDownload = false;
        // Saves the freshly read record and not the one from the list, which could overwrite newer
        // changes to other fields. Without a stamp, the save does not mark the record as changed
        // for the server.
        if (std::string e = justSaveSync(stored); !e.empty()) {
            LogService::error("DownloadFile: " + attachment.attachmentId + " could not be stored: " + e);
            continue;
        }
        attachment = std::move(stored);
    }
}

void AttachmentLDAO::downloadPending(const ApiParam& apiParam, const std::atomic<bool>* cancelled) {
    NetworkGuard::enter("AttachmentLDAO", "downloadPending");
    // Picks up what earlier runs left behind too, since a file that could not be fetched keeps its
    // flag in the store.
    Result<std::vector<Attachment>> pending = getListFilter({{"isToDownload", true}, {"deleted", false}});
    if (!pending.ok()) {
        LogService::error("DownloadFile: the attachments to download cannot be read: " + pending.error());
        return;
    }
    if (pending.value().empty()) return;
    LogService::synchro("DownloadFile: " + std::to_string(pending.value().size()) + " attachment(s) to download");
    downloadOrDelete(pending.value(), apiParam, cancelled);
}

// Has to run before the imported record is stored, while `local` still holds the old path and the
// old file can be told from the new one.
void AttachmentLDAO::markImported(Attachment& imported, const std::optional<Attachment>& local) {
    if (!imported.deleted) {
        const std::optional<std::string> file = localFileOf(imported.path.value_or(""));
        bool toDownload = !imported.path.value_or("").empty();
        // The same path as before needs a download only when the file is missing on disk. A
        // changed path, or a record new to this device, is asked for even if a file of that name
        // already lies there, as it may belong to something else.
        if (toDownload && local && local->path == imported.path) toDownload = !(file && FileTools::fileExists(*file));
        imported.isToDownload = toDownload;
        return;
    }
    // Only the file this device's record names goes: an imported record may name any path.
    if (!local || local->path.value_or("").empty()) return;
    const std::optional<std::string> file = localFileOf(*local->path);
    if (!file) {
        LogService::error("importBeforeSave: path '" + *local->path + "' of " + local->attachmentId +
                          " is outside the attachment folder, no file deleted");
        return;
    }
    // A file already gone is not an error. A failed deletion is only logged, so it does not hold
    // up the import of the record.
    if (FileTools::fileExists(*file)) {
        if (std::string error = FileTools::deleteFile(*file); !error.empty())
            LogService::error("importBeforeSave: " + local->attachmentId + ": " + error);
    }
}

void AttachmentLDAO::importBeforeSave(Attachment& imported, const std::optional<Attachment>& local,
                                      const ApiParam& apiParam) {
    markImported(imported, local);
    // Marks first, then tries the transfer for a live record that needs its file. A download that
    // returns true switches the flag off; a failed one leaves it on, so that downloadPending can
    // try again later.
    if (!imported.deleted && imported.isToDownload) imported.isToDownload = !downloadFile(imported, apiParam);
}

}  // namespace neska
