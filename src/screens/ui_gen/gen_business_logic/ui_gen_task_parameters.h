#pragma once

#include <string>

#include "logic/services/isolate_tools.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The parameters of the tasks of each kind: the controls shown above Start and the argument map
// the task reads from them. A code the family does not know has no controls; its map holds the
// set values by field name. Building a map remembers the values for the next opening.
class UiGenProcessBL {
public:
    static GenControls getParametersControls(const std::string& taskCode);
    static IsolateArgs getParametersMap(const GenControls& controls, const std::string& taskCode);
};

class UiGenReportBL {
public:
    static GenControls getParametersControls(const std::string& taskCode);
    static IsolateArgs getParametersMap(const GenControls& controls, const std::string& taskCode);
};

class UiGenToolBL {
public:
    static GenControls getParametersControls(const std::string& taskCode);
    static IsolateArgs getParametersMap(const GenControls& controls, const std::string& taskCode);
    // "" when the tool may start; the server is asked off the window thread.
    static Task<std::string> canStart(std::string taskCode, PageRef context);
    static Task<std::string> afterFinish(std::string taskCode, PageRef context);
};

// The map of a code without a builder: every set parameter value by its field name.
IsolateArgs genericParametersMap(const GenControls& controls);

}  // namespace neska
