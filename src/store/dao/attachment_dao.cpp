/*
 * Reads, imports, posts and deletes attachments by handing the table's shared descriptor to
 * ServerTableEngine, and adds the handling of their files around it. An import parks its
 * parameters in a thread-local pointer, which the descriptor's save hook reads back when a record
 * is about to be stored. An export runs the upload callback first and passes on only the records
 * that need no upload or whose upload went through. The callbacks in files() have to be installed
 * beforehand: without them, imported records that are not deleted get marked for download, and
 * those waiting for an upload are held back.
 */
#include "store/dao/attachment_dao.h"

#include "base/services/log_service.h"
#include "model/dictionary/tables/dic_attachment.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

namespace {

// The parameters of the import running on this thread: the engine's save hook has no room
// for them.
thread_local const ApiParam* importingApiParam = nullptr;

// Sets the thread's import parameters for one block and puts the earlier value back at its end,
// also when an exception leaves the block. Restoring that value instead of null lets an outer
// import keep its parameters after a nested one.
struct ImportingScope {
    explicit ImportingScope(const ApiParam* apiParam) : previous(importingApiParam) { importingApiParam = apiParam; }
    ~ImportingScope() { importingApiParam = previous; }
    ImportingScope(const ImportingScope&) = delete;
    ImportingScope& operator=(const ImportingScope&) = delete;
    const ApiParam* previous;
};

}  // namespace

AttachmentDAO::Files& AttachmentDAO::files() {
    static Files f;
    return f;
}

const ServerTable& AttachmentDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Attachment::recordSchema());
    return table;
}

ServerTableDescriptor<Attachment>& AttachmentDAO::descriptor() {
    static ServerTableDescriptor<Attachment> d = [] {
        ServerTableDescriptor<Attachment> x;
        x.table = &AttachmentDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicAttachment()); };
        // The pointer is set only while importInStore below runs on this thread. An import with a
        // null args.apiParam therefore takes the first branch too.
        x.beforeSave = [](Attachment& imported, const std::optional<Attachment>& local) {
            const Files& f = files();
            if (!f.beforeImportSave || !importingApiParam) {
                // Nothing can be brought: the record keeps asking for its file.
                if (!imported.deleted) imported.isToDownload = true;
                return;
            }
            f.beforeImportSave(imported, local, *importingApiParam);
        };
        return x;
    }();
    return d;
}

std::optional<std::vector<Attachment>> AttachmentDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<Attachment>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Attachment>> AttachmentDAO::getList(const ApiParam& apiParam,
                                                              std::optional<int64_t> ctVersion,
                                                              std::optional<std::string> where) {
    return ServerTableEngine<Attachment>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> AttachmentDAO::importInStore(ImportArgs& args) {
    // This needs a name: an unnamed temporary would end at the semicolon, and the save hook would
    // find no parameters.
    ImportingScope scope(args.apiParam);
    return ServerTableEngine<Attachment>::importInStore(descriptor(), args);
}

std::optional<std::vector<Attachment>> AttachmentDAO::postList(const ApiParam& apiParam, bool fix,
                                                               std::vector<Attachment> attachments,
                                                               Synchronization& sync) {
    const Files& f = files();
    if (f.resetCounts) f.resetCounts();
    // A record goes to the server only once its file is on the share: a record without its file
    // would make every other device ask for a file that never comes.
    std::vector<Attachment> sendable;
    sendable.reserve(attachments.size());
    for (Attachment& attachment : attachments) {
        // A deleted attachment goes out without its file, even with the upload mark still set.
        if (!attachment.deleted && attachment.isToUpload) {
            const bool uploaded = f.upload && f.upload(attachment, apiParam);
            // Both tests count: the callback gets the record by reference, and one that returns
            // true but leaves the mark set does not release the record.
            if (!uploaded || attachment.isToUpload) {
                LogService::warning("attachment " + attachment.toString(true) +
                                    " not sent: its file is not on the share yet");
                continue;
            }
        }
        sendable.push_back(std::move(attachment));
    }
    // An empty list is passed on as well, so the result comes from the engine even when every
    // record was held back.
    return ServerTableEngine<Attachment>::postList(descriptor(), apiParam, fix, std::move(sendable), sync);
}

bool AttachmentDAO::deleteOne(const Attachment& attachment) {
    return ServerTableEngine<Attachment>::deleteOne(descriptor(), attachment);
}

}  // namespace neska
