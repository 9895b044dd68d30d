#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace neska {

// How deep a JSON text from outside (a server's answer, a file, a request, a plug-in's data) may
// nest its lists and objects. Every reader of such a text and every walk of what it holds
// (copies, dumps, record readers) recurses once per level: a deeper text is refused before
// anything is built from it.
inline constexpr int kMaxJsonDepth = 512;

// The deepest nesting of lists and objects in a JSON text (0 for a scalar), counted in one pass
// that neither recurses nor builds anything; brackets inside strings do not count. The count
// stops as soon as it passes limit. Exact for every text that is JSON; for one that is not, the
// parser refuses it anyway.
int jsonDepth(std::string_view text, int limit = kMaxJsonDepth);

// "" when the text nests at most limit deep, else the refusal, which names where the text came
// from: "<source> is nested more than 512 levels deep".
std::string jsonDepthError(std::string_view text, std::string_view source, int limit = kMaxJsonDepth);

// The refusal of a text nested too deep, thrown by parseJson; its text is jsonDepthError's.
class JsonTooDeep : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// J::parse of a text from outside (J is one of the JSON library's value types): JsonTooDeep
// when it nests deeper than kMaxJsonDepth, else J's own result and failures (J::parse_error).
template <class J>
J parseJson(std::string_view text, std::string_view source) {
    if (std::string refused = jsonDepthError(text, source); !refused.empty()) throw JsonTooDeep(refused);
    return J::parse(text);
}

// The same without exceptions: a discarded value for a text that is no JSON or nests too deep;
// refused then holds the depth refusal (and stays empty for a mere syntax error, which each reader
// words itself).
template <class J>
J parseJson(std::string_view text, std::string_view source, std::string& refused) {
    refused = jsonDepthError(text, source);
    if (!refused.empty()) return J(J::value_t::discarded);
    return J::parse(text, nullptr, false);
}

}  // namespace neska
