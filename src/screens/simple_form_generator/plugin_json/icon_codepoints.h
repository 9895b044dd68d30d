#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace neska {

// The code point of an icon font glyph by its name ("edit"), from the code-point list of the
// installed icon font; none for a name the list does not hold.
std::optional<std::uint32_t> iconCodePoint(const std::string& name);
// The name of a code point (the first name the list gives it); none for an unknown code point.
std::optional<std::string> iconNameOf(std::uint32_t codePoint);
// How many names the table holds (0 when the build found no list).
std::size_t iconCodePointCount();

}  // namespace neska
