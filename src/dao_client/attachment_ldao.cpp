/*
 * Finds, creates and saves the attachments that belong to a record, which is identified by its
 * table name and key. The database work goes through AttachmentOps, which adapts TableLDAO to this
 * table, and errors come back as a failed Result or as text. Deleted attachments are filtered out
 * of both lookups.
 */
#include "dao_client/attachment_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "services/store/right_service.h"

namespace neska {

namespace {

struct AttachmentOps : TableLDAO<AttachmentOps, Attachment, AttachmentSDAO> {
    static constexpr const char* kClassName = "AttachmentLDAO";
    static constexpr const char* kCollection = "attachments";
};

}  // namespace

std::string AttachmentLDAO::canDelete(const BaseOM& record) { return RightService::canDeleteObj(record); }

// Adds a line only when the local and server values are equal; otherwise the text comes back
// unchanged. Starting from "", label "Name" with "a" on both sides gives "- Name = a", and a
// further match follows on a new line. Two empty values also count as equal.
std::string AttachmentLDAO::_add(const std::string& text, const std::string& localValue,
                                 const std::string& serverValue, const std::string& label) {
    if (localValue != serverValue) return text;
    return text + (text.empty() ? "" : "\n") + "- " + label + " = " + localValue;
}

Result<Attachment> AttachmentLDAO::create() {
    Result<Attachment> made = AttachmentOps::createBase();
    if (!made.ok()) return made;
    // The attachment id is drawn separately from the base record, and if that fails the
    // half-filled record is not returned.
    Result<std::string> id = AttachmentOps::drawId();
    if (!id.ok()) return failure(id.error());
    made.value().attachmentId = std::move(id).value();
    return made;
}

Result<std::vector<Attachment>> AttachmentLDAO::getListByTableKeySync(const std::string& table,
                                                                      const std::string& key) {
    return AttachmentOps::list("getListByTableKeySync", [&](const AttachmentSDAO& s) {
        // The id settles the order of attachments with equal names.
        return s.getListFilterSync({.filters = {{"table", table}, {"key", key}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::asc("name"), SqlSortProperty::asc("id")}});
    });
}

Result<std::optional<Attachment>> AttachmentLDAO::getByTableKeyNameSync(const std::string& table,
                                                                        const std::string& key,
                                                                        const std::string& name) {
    // The return type is spelled out because the lambda returns a failure, nullopt or an
    // attachment, from which no single type can be deduced.
    return AttachmentOps::read("getByTableKeyNameSync", [&](const AttachmentSDAO& s) -> Result<std::optional<Attachment>> {
        Result<std::vector<Attachment>> found = s.getListFilterSync(
            {.count = 1,
             .filters = {{"table", table}, {"key", key}, {"name", name}, {"deleted", false}},
             .sortProperties = {SqlSortProperty::asc("id")}});
        if (!found.ok()) return failure(found.error());
        // No match is a successful result holding nothing, so callers must check for the error
        // first and then for the value.
        if (found.value().empty()) return std::nullopt;
        return std::move(found.value().front());
    });
}

std::string AttachmentLDAO::justSaveSync(Attachment& attachment) { return AttachmentOps::justSaveSync(attachment); }

std::string AttachmentLDAO::justSaveAllSync(std::vector<Attachment>& attachments) {
    return AttachmentOps::justSaveAllSync(attachments);
}

}  // namespace neska
