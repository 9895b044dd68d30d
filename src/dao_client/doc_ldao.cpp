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

}  // namespace neska
