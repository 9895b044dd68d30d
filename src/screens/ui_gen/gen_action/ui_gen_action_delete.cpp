// Deleting an action: the data layer's soft delete, which undeletes a deleted action. It may ask
// the server first (an action it holds), so it runs as a background job of the page.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_ldao.h"

namespace neska {

namespace {

std::string actionDeleteJob(std::int64_t id) {
    // Read again on the worker: the window's copy may be stale by the time the job runs.
    Result<std::optional<Action>> found = ActionLDAO::getSync(id);
    if (!found.ok()) return found.error();
    if (!found.value()) return TS::lArgs("924^Action id {0} not found", {DynValue(id)});
    return ActionLDAO::delete_(*found.value());
}

}  // namespace

Task<std::int64_t> UiGenActionDelete::remove(std::shared_ptr<GenListForm> screen, GenRequest r) {
    screen->lastError.clear();
    if (r.objectId == 0) {
        screen->lastError = "ERROR: genFormDelete requires objectId != 0";
        LogService::error(screen->lastError);
        co_return 0;
    }
    const std::int64_t id = r.objectId;
    Result<std::optional<Action>> found = ActionLDAO::getSync(id);
    if (!found.ok()) {
        screen->lastError = found.error();
        co_return 0;
    }
    if (!found.value()) {
        screen->lastError = TS::lArgs("924^Action id {0} not found", {DynValue(id)});
        co_return 0;
    }
    std::string answer;
    if (r.context.get()) answer = co_await r.context.background<std::string>([id] { return actionDeleteJob(id); });
    else answer = actionDeleteJob(id);
    screen->lastError = answer;
    co_return answer.empty() ? id : 0;
}

}  // namespace neska
