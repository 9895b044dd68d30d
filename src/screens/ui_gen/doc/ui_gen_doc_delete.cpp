// The document form's delete: the data layer's soft delete, whose refusals (a document the
// server already has, attachments) are passed on as they are.

#include <string>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/doc.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "store/dao_client/doc_ldao.h"

namespace neska {

Task<std::int64_t> UiGenDoc::genFormDelete(GenRequest r) {
    lastError.clear();
    if (r.objectId == 0) {
        lastError = "ERROR: genFormDelete requires objectId != 0";
        LogService::error(lastError);
        co_return 0;
    }
    Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
    if (!found.ok()) {
        lastError = found.error();
        co_return 0;
    }
    if (!found.value()) {
        lastError = TS::lArgs("892^NewDocument id {0} not found", {DynValue(r.objectId)});
        co_return 0;
    }
    Doc& gone = *found.value();
    if (std::string e = DocLDAO::softDelete(gone); !e.empty()) {
        lastError = e;
        co_return 0;
    }
    LogService::info("UiGenDocDelete: deleted " + logIds(gone));
    // The editor no longer holds a deleted document.
    if (doc && doc->id == r.objectId) doc.reset();
    co_return r.objectId;
}

}  // namespace neska
