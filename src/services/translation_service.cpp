// Placeholder: the full translation service replaces this file.
#include "services/translation_service.h"

#include "tools/string_tools.h"

namespace neska {

// Cuts the text at the first U+00A8 mark, then drops all up to the first caret: "893^English text"
// gives "English text". Without a caret the cut text comes back whole.
std::string TS::l(std::string_view literal) {
    std::string s(literal);
    auto c = s.find("\xC2\xA8");
    if (c != std::string::npos) s = s.substr(0, c);
    auto caret = s.find('^');
    return caret == std::string::npos ? s : s.substr(caret + 1);
}
std::string TS::format(std::string_view text, const std::vector<DynValue>& values) {
    std::string s(text);
    for (size_t i = 0; i < values.size(); ++i)
        s = StringTools::replaceAll(s, "{" + std::to_string(i) + "}", values[i].isString() ? values[i].asString() : values[i].isInt() ? std::to_string(values[i].asInt()) : std::string("?"));
    return s;
}
// The number prefix goes before the values are filled in, so a caret inside a value survives.
std::string TS::lArgs(std::string_view literal, const std::vector<DynValue>& values) { return format(l(literal), values); }
std::string TS::l3(const std::string&, const std::string&) { return {}; }
void TS::setLanguage(const std::string&, bool) {}
const std::string& TS::loadedLanguage() {
    // Static, so that the returned reference stays valid after the call.
    static const std::string e = "E";
    return e;
}
size_t TS::translationCount() { return 0; }

}  // namespace neska
