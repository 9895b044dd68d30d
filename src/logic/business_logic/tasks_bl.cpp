/*
 * Keeps the registered tasks in one map shared by all callers and looks up their labels. There is
 * no lock, so access has to stay on one thread.
 */
#include "logic/business_logic/tasks_bl.h"

#include <exception>
#include <utility>

#include "base/services/log_service.h"

namespace neska {

namespace {

// Built on the first call, so it exists whenever a registration comes.
std::map<std::string, BaseBL>& tasks() {
    static std::map<std::string, BaseBL> all;
    return all;
}

}  // namespace

const std::map<std::string, BaseBL>& TasksBL::map() { return tasks(); }

void TasksBL::registerTask(BaseBL task) {
    std::string code = task.taskCode;
    // The index operator creates a missing entry; an existing one is overwritten whole.
    tasks()[std::move(code)] = std::move(task);
}

void TasksBL::unregisterTask(const std::string& taskCode) { tasks().erase(taskCode); }

std::optional<std::string> TasksBL::label(const std::string& taskCode) {
    auto it = tasks().find(taskCode);
    if (it == tasks().end() || !it->second.taskLabel) return std::nullopt;
    // A copy: the label function may register tasks.
    const std::function<std::string()> labelOf = it->second.taskLabel;
    try {
        return labelOf();
    } catch (const std::exception& e) {
        LogService::warning("TasksBL.label: " + taskCode + ": " + e.what());
    } catch (...) {
        LogService::warning("TasksBL.label: " + taskCode + ": unknown error");
    }
    return std::nullopt;
}

}  // namespace neska
