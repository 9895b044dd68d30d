#pragma once

#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// The fixed rules of a form field and the input rules of a text field, without any drawing.
// The messages are English whatever the user's language, as the form toolkit's were.
namespace FieldRules {

inline constexpr const char* kRequiredMessage = "This field cannot be empty.";
inline constexpr const char* kEmailMessage = "This field requires a valid email address.";
// "Value must have a words count less than or equal to N."
std::string wordCountMessage(int limit);

// A rule on a field's text (none: no text at all): its message, or none when it passes.
using TextRule = std::function<std::optional<std::string>(const std::optional<std::string>& text)>;

// Missing or only blanks.
bool isBlank(const std::optional<std::string>& text);
std::optional<std::string> required(const std::optional<std::string>& text);
// An empty text passes; any other is lower-cased and must read as an address.
std::optional<std::string> email(const std::optional<std::string>& text);
// The trimmed text split at runs of white space has at most limit words.
std::optional<std::string> wordCount(const std::optional<std::string>& text, int limit);

// The one composed rule of a text field (the first failing rule speaks), or an empty function
// when the control has none: the required rule, the e-mail rule, the word count by maxLength.
TextRule textValidators(const GenControl& control);

// A yes-or-no or date field's required rule fails only when there is no value at all.
std::optional<std::string> requiredValue(bool hasValue);

// What the platform is told of the text that will be typed.
enum class KeyboardKind { text, multiline, number, decimal };
KeyboardKind keyboardKind(const GenControl& control);

// The text a field keeps of what was typed or pasted. A text field cuts at maxLength characters
// (0: no limit). A whole-number field keeps the longest start that reads "-"? digits; a decimal
// field the longest start that reads "-"? digits ("." digits)?, where a "," typed as the decimal
// mark counts as "." (the kept text holds "."). Numbers have no length limit of their own.
std::string filterInput(const GenControl& control, const std::string& text);

// Whether a change to a text of that length runs the control's onChanged (else the fixed rules
// run instead): always when maxLength is 0, else up to and including maxLength characters.
bool reachesOnChanged(const GenControl& control, const std::string& text);

// The text after a "-" (delta -1) or "+" (delta +1) press: a whole number, or a decimal number
// always written with its decimal part ("3.0"); a text that is not a number counts as 0.
std::string stepNumber(const GenControl& control, const std::string& text, int delta);

// The label as a field draws it: the label, or, in error, the label, ": " and the error text.
std::string labelText(const std::string& label, bool hasError, const std::string& errorText);

}  // namespace FieldRules

}  // namespace neska
