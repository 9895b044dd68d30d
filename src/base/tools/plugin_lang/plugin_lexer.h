#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace neska::plugin_lang {

// Line starts of a text, to turn an offset into a line and column (both from 1; the column
// counts bytes of the line, which is what an editor of ASCII source shows).
class LineMap {
public:
    explicit LineMap(std::string_view text);
    int lineOf(int offset) const;
    int columnOf(int offset) const;

private:
    std::vector<int> starts_;
};

// A syntax error at an offset of the text; the parser stops at the first one.
struct SyntaxError : std::runtime_error {
    SyntaxError(int offset, const std::string& message) : std::runtime_error(message), offset(offset) {}
    int offset;
};

enum class TokenKind { End, Identifier, Integer, Double, String, Operator };

// One piece of a string literal: decoded text, or an interpolated expression given by its range in
// the text (the parser reads it again from there, so its positions stay those of the source).
struct StringPart {
    bool isExpression = false;
    std::string text;
    int begin = 0;
    int end = 0;
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;  // the word, the operator, the number as written (in the source text)
    int offset = 0;
    int end = 0;
    // Offset of the documentation comment right before the token (-1 when there is none): a
    // declaration starts there.
    int docOffset = -1;
    std::vector<StringPart> parts;  // strings only
};

// Splits [begin, end) of the text into tokens. ">" is always a token of its own (the parser joins
// ">>" and ">=" where they are operators), so that nested type arguments close cleanly.
// Throws SyntaxError.
std::vector<Token> tokenize(std::string_view text, int begin, int end, int nesting = 0);

// Where the first byte that is not UTF-8 lies, or -1.
int invalidUtf8At(std::string_view text);

}  // namespace neska::plugin_lang
