/*
 * Reads and stores document heads through the table operations that DocOps takes from TableLDAO,
 * and builds the short label of a document. Store errors come back as text or as a failed Result.
 */
#include "dao_client/doc_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

namespace neska {

namespace {

struct DocOps : TableLDAO<DocOps, Doc, DocSDAO> {
    static constexpr const char* kClassName = "DocLDAO";
    static constexpr const char* kCollection = "docs";
};

}  // namespace

std::string DocLDAO::getJnlNumber(const Doc& doc) {
    if (doc.number != 0) return doc.journalId + " " + std::to_string(doc.number);
    return doc.journalId + " #" + std::to_string(doc.id);
}

Result<std::optional<Doc>> DocLDAO::getSync(int64_t id) { return DocOps::getSync(id); }

Result<std::optional<Doc>> DocLDAO::getByJournalIdNumberSync(const std::string& journalId, int64_t number) {
    return DocOps::read("getByJournalIdNumberSync", [&](const DocSDAO& s) -> Result<std::optional<Doc>> {
        // At most one head is asked for, and an empty answer becomes nullopt, so that a missing
        // document stays distinct from a failed read.
        Result<std::vector<Doc>> found = s.getListFilterSync(
            {.count = 1, .filters = {{"journalId", journalId}, {"number", number}, {"deleted", false}}});
        if (!found.ok()) return failure(found.error());
        if (found->empty()) return std::nullopt;
        return std::move(found->front());
    });
}

std::string DocLDAO::justSaveSync(Doc& doc) { return DocOps::justSaveSync(doc); }

std::string DocLDAO::save(Doc& doc) { return DocOps::save(doc, true, true); }

}  // namespace neska
