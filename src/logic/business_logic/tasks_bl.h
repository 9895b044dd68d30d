#pragma once

#include <map>
#include <optional>
#include <string>

#include "logic/business_logic/base_bl.h"

namespace neska {

// The long jobs the program offers, by task code ("report.ItemList"): what the menus title their
// task entries with and what the launcher form starts. Filled at start-up and read on the window
// thread only.
class TasksBL {
public:
    static const std::map<std::string, BaseBL>& map();
    // Replaces a task of the same code.
    static void registerTask(BaseBL task);
    static void unregisterTask(const std::string& taskCode);
    // The task's translated label; none when no task of that code is registered, it has no label
    // function or the function fails (logged).
    static std::optional<std::string> label(const std::string& taskCode);
};

}  // namespace neska
