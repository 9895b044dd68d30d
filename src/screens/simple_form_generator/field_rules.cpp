#include "screens/simple_form_generator/field_rules.h"

#include <cctype>

#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska::FieldRules {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest start of text that reads "-"? digits, and with decimals ("." digits)?.
std::string numericPrefix(const std::string& text, bool decimals) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (decimals && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    return text.substr(0, i);
}

}  // namespace

std::string wordCountMessage(int limit) {
    return "Value must have a words count less than or equal to " + std::to_string(limit) + ".";
}

bool isBlank(const std::optional<std::string>& text) {
    if (!text) return true;
    for (char c : *text)
        if (!isSpace(c)) return false;
    return true;
}

std::optional<std::string> required(const std::optional<std::string>& text) {
    if (isBlank(text)) return std::string(kRequiredMessage);
    return std::nullopt;
}

std::optional<std::string> email(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    if (StringTools::isValidEmail(StringTools::toLower(*text))) return std::nullopt;
    return std::string(kEmailMessage);
}

std::optional<std::string> wordCount(const std::optional<std::string>& text, int limit) {
    if (!text) return std::nullopt;
    int words = 0;
    bool inWord = false;
    for (char c : *text) {
        if (isSpace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    if (words > limit) return wordCountMessage(limit);
    return std::nullopt;
}

TextRule textValidators(const GenControl& control) {
    if (!control.isNotEmpty && !control.isEmail) return {};
    if (!control.isNotEmpty) return [](const std::optional<std::string>& text) { return email(text); };
    const bool isEmail = control.isEmail;
    const int limit = control.maxLength;
    return [isEmail, limit](const std::optional<std::string>& text) -> std::optional<std::string> {
        if (std::optional<std::string> m = required(text)) return m;
        if (isEmail)
            if (std::optional<std::string> m = email(text)) return m;
        if (limit != 0) return wordCount(text, limit);
        return std::nullopt;
    };
}

std::optional<std::string> requiredValue(bool hasValue) {
    if (hasValue) return std::nullopt;
    return std::string(kRequiredMessage);
}

KeyboardKind keyboardKind(const GenControl& control) {
    if (control.isNumeric) return control.isInt ? KeyboardKind::number : KeyboardKind::decimal;
    return control.isMultiline ? KeyboardKind::multiline : KeyboardKind::text;
}

std::string filterInput(const GenControl& control, const std::string& text) {
    if (control.isNumeric) {
        if (control.isInt) return numericPrefix(text, false);
        // A Belgian keyboard's keypad types "," as its decimal mark: taken as the point it means,
        // not a cut of "2,5" to "2".
        return numericPrefix(StringTools::replaceAll(text, ",", "."), true);
    }
    if (control.maxLength <= 0 || StringTools::length(text) <= control.maxLength) return text;
    return StringTools::left(text, control.maxLength);
}

bool reachesOnChanged(const GenControl& control, const std::string& text) {
    return control.maxLength <= 0 || StringTools::length(text) <= control.maxLength;
}

std::string stepNumber(const GenControl& control, const std::string& text, int delta) {
    if (control.isInt) {
        const std::int64_t value = NumericTools::parseInt(text).value_or(0);
        return std::to_string(value + delta);
    }
    const double value = NumericTools::parseDouble(text).value_or(0.0);
    // A decimal field always shows its decimal part: 2 gives "3.0".
    return GenValue(value + double(delta)).toText();
}

std::string labelText(const std::string& label, bool hasError, const std::string& errorText) {
    return hasError ? label + ": " + errorText : label;
}

}  // namespace neska::FieldRules
