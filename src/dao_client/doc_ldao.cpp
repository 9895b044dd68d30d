#include "dao_client/doc_ldao.h"

namespace neska {

std::string DocLDAO::getJnlNumber(const Doc& doc) {
    if (doc.number != 0) return doc.journalId + " " + std::to_string(doc.number);
    return doc.journalId + " #" + std::to_string(doc.id);
}

}  // namespace neska
