#pragma once

#include <string>
#include <vector>

namespace neska {

// One ready-made plug-in source that the source screen inserts into an empty source.
struct PluginExample {
    std::string functionType;  // "validate", "afterBuildUI", "buildMenu", "canSave", "beforeSave", "function", "ListForm"
    std::string source;
};

// The examples, one for each kind of plug-in function, in the order the screen offers them. Each is
// written to the values the runners pass and the answers they read back.
const std::vector<PluginExample>& pluginExamples();

// The example of a function type, or null.
const PluginExample* pluginExample(const std::string& functionType);

}  // namespace neska
