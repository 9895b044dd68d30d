/*
 * Hands the job to backgroundWithoutFolder and waits for its end.
 */
#include "screens/ui_gen/start/before_login_job.h"

#include <utility>

namespace neska {

Task<void> runBeforeLogin(std::function<void()> job) { co_await backgroundWithoutFolder(std::move(job)); }

}  // namespace neska
