#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/tools/result.h"

namespace neska {

enum class MethodType { topLevelFunction, classMethod };

// "MethodType.topLevelFunction", "MethodType.classMethod".
std::string toString(MethodType type);

// One function or method declared in plug-in source.
struct MethodInfo {
    std::string name;
    std::string sourceText;  // the whole declaration, printed back from the tree
    bool isStatic = false;   // always false for a function
    bool isAsync = false;    // the body is marked async
    int line = 0;            // from 1; where the declaration begins, its documentation comment included
    std::string returnType;  // as written, "dynamic" when none is
    MethodType type = MethodType::topLevelFunction;
    std::string className;   // the class, mixin or extension of a method; "" for functions

    // The name a registration gives to run it: "Class.method" for a static method, so that a bare
    // method name never matches.
    std::string registeredName() const;
    std::string toString() const;
    bool operator==(const MethodInfo&) const = default;
};

class MethodParser {
public:
    // The functions (top level and local) and methods of the source in the order the tree walk
    // meets them, each local function after the declaration that holds it. Fails with the
    // diagnostics (line, column, message) when the source does not parse. The answer for a text
    // is kept, keyed by its SHA-256, so that asking again for the same text costs no parse.
    static Result<std::vector<MethodInfo>> extractMethods(std::string_view source);
};

// The same parser, under the name the plug-in screens use.
using PluginMethodParser = MethodParser;

}  // namespace neska
