// The document form's delete: the data layer's soft delete, or the restore of a deleted document
// (the editor's Undelete), whose refusals (a document the server already has, attachments, a key
// taken meanwhile) are passed on as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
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
    Doc gone = std::move(*found.value());
    const bool restore = gone.deleted;
    std::string error;
    if (!restore) {
        error = DocLDAO::softDelete(gone);
    } else if (SessionService::isDbCloud() && r.context.get()) {
        // The restore asks the server whether the keys are still free.
        error = co_await r.context.background<std::string>([gone]() mutable { return DocLDAO::undelete(gone); });
    } else {
        error = DocLDAO::undelete(gone);
    }
    if (!error.empty()) {
        lastError = error;
        co_return 0;
    }
    LogService::info(std::string("UiGenDocDelete: ") + (restore ? "undeleted " : "deleted ") + logIds(gone));
    // The editor holds no copy of before: the next build reads the document again.
    if (doc && doc->id == r.objectId) doc.reset();
    co_return r.objectId;
}

}  // namespace neska
