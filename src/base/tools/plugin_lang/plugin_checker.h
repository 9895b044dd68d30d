#pragma once

#include <string>
#include <vector>

namespace neska::plugin_lang {

// The kinds of value a host function's parameter takes.
enum class HostValueKind { Text, Integer, Boolean, Map, List, Any };

struct HostParameter {
    std::string name;
    HostValueKind kind = HostValueKind::Any;
    bool optional = false;
};

// A function of the host library that plug-ins import; the runtime hands its declarations in.
struct HostFunction {
    std::string name;
    std::vector<HostParameter> parameters;  // all positional, optional ones last
};

// The library plug-ins import to reach the host functions.
inline constexpr const char* kHostLibrary = "package:neska_plugin/functions.dart";

// The largest source the source field holds, in characters.
inline constexpr int kMaxSourceLength = 100000;

// One named source of a plug-in.
struct SourceText {
    std::string name;
    std::string text;
};

// A finding, placed in the source the user wrote (lines and columns from 1).
struct Diagnostic {
    std::string source;
    int line = 0;
    int column = 0;
    std::string message;
    // "source 'a', line 3, column 5: undeclared name 'x'" (without the source when it has no name).
    std::string toString() const;
};

// Joins the sources with line breaks into one library and checks it: the limits of a source,
// syntax, imports, names, what plug-ins may declare, and calls of plug-in and host functions.
// Never throws; an empty answer means the library is sound.
std::vector<Diagnostic> checkLibrary(const std::vector<SourceText>& sources, const std::vector<HostFunction>& hostFunctions);

// The diagnostics one a line, as compilers list them.
std::string diagnosticsText(const std::vector<Diagnostic>& diagnostics);

}  // namespace neska::plugin_lang
