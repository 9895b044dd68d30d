#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/attachment.h"
#include "tools/result.h"

namespace neska {

struct BaseOM;

// The attachments of records. Every table's delete asks canDelete, and the server same-key
// messages are built with _add.
class AttachmentLDAO {
public:
    // The rights check of every delete: "" when allowed, else the refusal.
    static std::string canDelete(const BaseOM& record);
    // The text with one more line "- label = value" when the local and server values agree,
    // else the text unchanged.
    static std::string _add(const std::string& text, const std::string& localValue, const std::string& serverValue,
                            const std::string& label);

    // A new unsaved attachment with an attachmentId and a sysUId not yet stored.
    static Result<Attachment> create();
    // The owner's attachments that are not deleted, sorted by name.
    static Result<std::vector<Attachment>> getListByTableKeySync(const std::string& table, const std::string& key);
    // The owner's attachment of that name that is not deleted, or none.
    static Result<std::optional<Attachment>> getByTableKeyNameSync(const std::string& table, const std::string& key,
                                                                   const std::string& name);
    // Stored as they are: no checks, no time stamp, no export. "" or the error text.
    static std::string justSaveSync(Attachment& attachment);
    // All of them in one transaction, or none.
    static std::string justSaveAllSync(std::vector<Attachment>& attachments);
};

}  // namespace neska
