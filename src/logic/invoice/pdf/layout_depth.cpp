/*
 * Guards layout text by its nesting: a depth of exactly 200 from jsonDepth still passes, 201 is
 * refused, and the refusal quotes the same limit.
 */
#include "logic/invoice/pdf/layout_depth.h"

#include <string>
#include <string_view>

#include "base/tools/json_depth.h"

namespace neska {

bool layoutTextTooDeep(std::string_view text) { return jsonDepth(text, kMaxLayoutDepth) > kMaxLayoutDepth; }

std::string layoutTooDeepText(std::string_view what) {
    return std::string(what) + " nests lists and maps more than " + std::to_string(kMaxLayoutDepth) +
           " levels deep, more than a page can show";
}

}  // namespace neska
