#pragma once

#include <string>
#include <string_view>

namespace neska {

// Layouts are user and server data: lists and maps nested deeper than this, far past what a page
// can show, are refused before anything walks them (the readers, fillers and drawers recurse).
// Every road from a layout's text to a PDF, a drawing or a preview asks layoutTextTooDeep first.
inline constexpr int kMaxLayoutDepth = 200;
// Whether a layout's text nests them deeper than kMaxLayoutDepth, found before anything is built.
bool layoutTextTooDeep(std::string_view text);
// The refusal's text, of the layout or of a part of it ("The define 'x'").
std::string layoutTooDeepText(std::string_view what = "The layout");

}  // namespace neska
