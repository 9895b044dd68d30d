#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/dyn_value.h"

namespace neska {

// Text operations. Texts are UTF-8; lengths, positions and cuts count UTF-16 code units,
// as stored lengths and field sizes do.
class StringTools {
public:
    // --- UTF-16 code-unit view of UTF-8 texts ---
    static std::u16string toUtf16(std::string_view utf8);
    static std::string fromUtf16(std::u16string_view utf16);
    static int64_t length(std::string_view utf8);
    // Code units [start, start+count) (count < 0: to the end), clamped to the text.
    static std::string substring(std::string_view utf8, int64_t start, int64_t count = -1);
    static std::string left(std::string_view utf8, int64_t count) { return substring(utf8, 0, count); }
    static std::string right(std::string_view utf8, int64_t count);
    // Blanks after (padRight) or before (padLeft) the text up to width code units; a text as long
    // or longer stays as it is.
    static std::string padRight(std::string_view utf8, int64_t width);
    static std::string padLeft(std::string_view utf8, int64_t width);
    // Unicode upper and lower case.
    static std::string toUpper(std::string_view utf8);
    static std::string toLower(std::string_view utf8);
    static std::string trim(std::string_view utf8);
    static std::string trimRight(std::string_view utf8);
    static bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
    static bool endsWith(std::string_view text, std::string_view suffix) {
        return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
    }
    static bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
    static std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
    static std::vector<std::string> split(std::string_view text, std::string_view separator);
    static std::string join(const std::vector<std::string>& parts, std::string_view separator);

    // --- Operations of the application ---
    static std::string dynamicToString(const DynValue& value, std::optional<int> width = std::nullopt,
                                       bool leftAlign = false);
    static std::string _left(std::string_view text, int n);
    static std::string concatenate(const std::vector<std::optional<std::string>>& texts,
                                   std::string_view separator = " - ");
    static std::string toProper(std::string_view text);
    static bool containsAny(std::string_view text);
    static bool containsIgnoreCase(std::string_view text, std::string_view search);
    static bool isOnlyDigits(std::string_view text);
    static bool isValidEmail(std::string_view text);
    static bool isValidIBAN(std::string_view text);
    static std::string encodeBase64(std::string_view text);
    // Writes the Base64 of bytes at out ((size + 2) / 3 * 4 characters) and answers the end;
    // pieces whose sizes are multiples of 3 join into the Base64 of the whole.
    static char* encodeBase64To(char* out, std::string_view bytes);
    static std::string decodeBase64(std::string_view base64);
    static std::string encodeBytesBase64(const std::vector<uint8_t>& bytes);
    static std::string asciiToHex(std::string_view text);
    static std::string unQuote(std::string_view text);
    static std::string firstNotEmpty(const std::vector<std::string>& texts);
    static std::string removeSeparators(std::string_view text);
    static std::string separatorToCrlf(const std::optional<std::string>& text);
    static std::string crlfToSeparator(const std::optional<std::string>& text);
    static std::string extractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);
    static std::string hideValue(std::string_view text);
};

}  // namespace neska
