#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/attachment.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the attachments (server table "attach"): what the local deletes and undeletes ask.
class AttachmentDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's attachments that match the where text; deleted ones come back as empty
    // attachments with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Attachment>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the attachment on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for an attachment without server id. Throws DaoException.
    static void deleteOne(const Attachment& attachment);
};

}  // namespace neska
