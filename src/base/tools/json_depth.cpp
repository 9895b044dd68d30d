/*
 * One pass over the bytes, without recursion, tracks how deep brackets outside strings nest, and
 * jsonDepthError turns a depth above the limit into a message, or an empty string when it fits.
 */
#include "base/tools/json_depth.h"

#include <cstring>

namespace neska {

int jsonDepth(std::string_view text, int limit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0;
    int deepest = 0;
    while (p < end) {
        switch (*p++) {
            case '"':
                // To the closing quote: a backslash takes the character after it along.
                while (p < end) {
                    const char* stop = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
                    if (!stop) return deepest;
                    // An even run of backslashes before the quote closes the string, an odd one
                    // escapes it: \\" ends it, \" does not.
                    const char* q = stop;
                    while (q > p && q[-1] == '\\') --q;
                    p = stop + 1;
                    if ((stop - q) % 2 == 0) break;
                }
                break;
            case '[':
            case '{':
                // Stops at the first level past the limit: with limit 2, "[[[[" returns 3, not 4.
                if (++depth > deepest && (deepest = depth) > limit) return deepest;
                break;
            case ']':
            case '}':
                // A stray closer can't push the depth below zero and hide later nesting.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::string jsonDepthError(std::string_view text, std::string_view source, int limit) {
    if (jsonDepth(text, limit) <= limit) return {};
    return std::string(source) + " is nested more than " + std::to_string(limit) + " levels deep";
}

}  // namespace neska
