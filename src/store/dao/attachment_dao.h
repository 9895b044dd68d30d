#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/attachment.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the attachments (server table "attach"). An attachment's file travels through
// the cloud file share: it is uploaded before its record is posted, and brought once the
// imported records are stored, outside the import's transactions.
class AttachmentDAO {
public:
    // What the file side of the local data access does for the import and the export; installed
    // with the local side of the table. Unset, no file moves and no attachment to upload is sent.
    struct Files {
        // Before an imported record is stored, inside its page's transaction (local: its local
        // match, if any): no transfer there.
        std::function<void(Attachment& imported, const std::optional<Attachment>& local, const ApiParam&)>
            beforeImportSave;
        // True when the file is on the share (or was not to upload).
        std::function<bool(Attachment&, const ApiParam&)> upload;
        // The transfer counters of this worker back to zero, before an export's uploads.
        std::function<void()> resetCounts;
    };
    static Files& files();

    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<Attachment>& descriptor();

    // The server's attachments that match the where text; deleted ones come back as empty
    // attachments with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Attachment>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Attachment>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                          std::optional<std::string> where);

    // Imports the table's new and changed attachments (or all of them), then brings every file
    // still missing, those that earlier runs could not bring too.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Uploads the files still to upload, then posts the attachments whose file is on the share
    // and writes the answers back. An attachment whose upload failed is not sent: it keeps its
    // export mark and is tried again at the next export. None when the table's export failed.
    static std::optional<std::vector<Attachment>> postList(const ApiParam& apiParam, bool fix,
                                                           std::vector<Attachment> attachments, Synchronization& sync);
    // Deletes the attachment on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for one without server id. True when the server no longer has
    // it. Throws DaoException.
    static bool deleteOne(const Attachment& attachment);
};

}  // namespace neska
