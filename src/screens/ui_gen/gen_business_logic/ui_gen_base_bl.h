#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/services/isolate_tools.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The form from which every registered task is started and followed: opened with the task code
// as parent table name, it shows the task's parameters, starts the run in a worker, polls its
// process record, can ask it to stop, and shows its sheet or summary with the parameters used.
class UiGenBaseBL : public GenListForm {
public:
    UiGenBaseBL();

    // The poll period while a run goes on.
    static constexpr std::int64_t kPollMs = 1000;

    // Ready parameters are handed over under a key, passed to the form as its argument "args";
    // the form takes them once. Their "explanation" (a text) is shown above Start.
    static std::string handOverParameters(IsolateArgs args);
    // The parameters handed over under the key, left in place; none when there are none.
    static std::optional<IsolateArgs> peekParameters(const std::string& key);

    static GenControls getParametersControls(const std::string& taskCode);
    static IsolateArgs getParametersMap(const GenControls& controls, const std::string& taskCode);
    static Task<std::string> canStart(std::string taskCode, PageRef context);
    static Task<std::string> afterFinish(std::string taskCode, PageRef context);

    // The result sheet's visible lines for that window height: what is left under 200 pixels,
    // at least 3.
    static int resultLines(double screenHeight, double rowHeight);

    // The label and value texts of the parameters, as the finished form lists them.
    static std::vector<std::pair<std::string, std::string>> parameterSummary(const GenControls& controls);

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
};

}  // namespace neska
