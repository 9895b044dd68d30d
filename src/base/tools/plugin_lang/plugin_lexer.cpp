#include "base/tools/plugin_lang/plugin_lexer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace neska::plugin_lang {

LineMap::LineMap(std::string_view text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts_.push_back(static_cast<int>(i + 1));
}

int LineMap::lineOf(int offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<int>(it - starts_.begin());
}

int LineMap::columnOf(int offset) const { return offset - starts_[lineOf(offset) - 1] + 1; }

int invalidUtf8At(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return static_cast<int>(i);
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size()) return static_cast<int>(i);
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return static_cast<int>(i);
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return static_cast<int>(i);
        i += n + 1;
    }
    return -1;
}

namespace {

constexpr int kMaxNesting = 32;

// Longest first, so that the first match is the longest.
constexpr std::array<std::string_view, 44> kOperators = {
    "...?", "?..", "?\?=", "~/=", "<<=", "...", "..", "??", "?.", "~/", "<<", "<=", "==", "=>", "!=", "&&",
    "&=", "||", "|=", "^=", "+=", "++", "-=", "--", "*=", "/=", "%=", "?", "~", ">", "<", "=", "!", "&",
    "|", "^", "+", "-", "*", "/", "%", "@", "#", ":"};
constexpr std::string_view kSingles = "()[]{},;.";

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentPart(char c) { return isIdentStart(c) || isDigit(c); }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Lexer {
public:
    Lexer(std::string_view text, int begin, int end, int nesting)
        : s_(text), pos_(begin), end_(end), nesting_(nesting) {
        if (nesting_ > kMaxNesting) throw SyntaxError(begin, "strings nested too deep");
    }

    Token next() {
        const int doc = skipBlanks();
        Token t;
        t.docOffset = doc;
        t.offset = pos_;
        if (pos_ >= end_) {
            t.end = pos_;
            return t;
        }
        const char c = s_[pos_];
        if (c == 'r' && pos_ + 1 < end_ && (s_[pos_ + 1] == '\'' || s_[pos_ + 1] == '"')) {
            ++pos_;
            scanString(t, true);
        } else if (c == '\'' || c == '"') {
            scanString(t, false);
        } else if (isIdentStart(c)) {
            while (pos_ < end_ && isIdentPart(s_[pos_])) ++pos_;
            t.kind = TokenKind::Identifier;
        } else if (isDigit(c) || (c == '.' && pos_ + 1 < end_ && isDigit(s_[pos_ + 1]))) {
            scanNumber(t);
        } else {
            scanOperator(t);
        }
        t.end = pos_;
        if (t.kind != TokenKind::String) t.text = s_.substr(t.offset, t.end - t.offset);
        return t;
    }

    int pos() const { return pos_; }

private:
    // Skips white space and comments; answers the start of the documentation comment right before
    // the next token, or -1. A run of /// lines is one comment: it starts at its first line.
    int skipBlanks() {
        int doc = -1;
        bool prevLineDoc = false;
        while (pos_ < end_) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                ++pos_;
                continue;
            }
            if (c == '/' && pos_ + 1 < end_ && s_[pos_ + 1] == '/') {
                const bool isDoc = pos_ + 2 < end_ && s_[pos_ + 2] == '/';
                if (!isDoc) doc = -1;
                else if (!prevLineDoc) doc = pos_;
                prevLineDoc = isDoc;
                while (pos_ < end_ && s_[pos_] != '\n') ++pos_;
                continue;
            }
            if (c == '/' && pos_ + 1 < end_ && s_[pos_ + 1] == '*') {
                const int start = pos_;
                const bool isDoc = pos_ + 2 < end_ && s_[pos_ + 2] == '*' && !(pos_ + 3 < end_ && s_[pos_ + 3] == '/');
                pos_ += 2;
                int depth = 1;
                while (pos_ < end_ && depth > 0) {
                    if (s_[pos_] == '/' && pos_ + 1 < end_ && s_[pos_ + 1] == '*') depth++, pos_ += 2;
                    else if (s_[pos_] == '*' && pos_ + 1 < end_ && s_[pos_ + 1] == '/') depth--, pos_ += 2;
                    else ++pos_;
                }
                if (depth > 0) throw SyntaxError(start, "unclosed comment");
                doc = isDoc ? start : -1;
                prevLineDoc = false;
                continue;
            }
            break;
        }
        return doc;
    }

    void scanNumber(Token& t) {
        t.kind = TokenKind::Integer;
        if (s_[pos_] == '0' && pos_ + 1 < end_ && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
            pos_ += 2;
            const int digits = pos_;
            while (pos_ < end_ && isHex(s_[pos_])) ++pos_;
            if (pos_ == digits) throw SyntaxError(t.offset, "hexadecimal number without digits");
            return;
        }
        while (pos_ < end_ && isDigit(s_[pos_])) ++pos_;
        if (pos_ + 1 < end_ && s_[pos_] == '.' && isDigit(s_[pos_ + 1])) {
            t.kind = TokenKind::Double;
            ++pos_;
            while (pos_ < end_ && isDigit(s_[pos_])) ++pos_;
        }
        if (pos_ < end_ && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            int p = pos_ + 1;
            if (p < end_ && (s_[p] == '+' || s_[p] == '-')) ++p;
            if (p < end_ && isDigit(s_[p])) {
                t.kind = TokenKind::Double;
                pos_ = p;
                while (pos_ < end_ && isDigit(s_[pos_])) ++pos_;
            }
        }
        if (pos_ < end_ && isIdentStart(s_[pos_])) throw SyntaxError(t.offset, "bad number");
    }

    void scanOperator(Token& t) {
        t.kind = TokenKind::Operator;
        if (kSingles.find(s_[pos_]) != std::string_view::npos) {
            // "." alone, but "..", "..." and "...?" come first.
            if (!(s_[pos_] == '.' && pos_ + 1 < end_ && s_[pos_ + 1] == '.')) {
                ++pos_;
                return;
            }
        }
        for (std::string_view op : kOperators) {
            if (op[0] != s_[pos_]) continue;
            if (s_.substr(pos_, op.size()) == op && pos_ + static_cast<int>(op.size()) <= end_) {
                pos_ += static_cast<int>(op.size());
                return;
            }
        }
        throw SyntaxError(pos_, "unexpected character " + describeCharacter());
    }

    // The character at pos_ for a message, which must stay UTF-8 whatever the source holds: the
    // whole sequence and its code point, or the byte in hexadecimal when it starts none.
    std::string describeCharacter() const {
        const auto c = static_cast<unsigned char>(s_[pos_]);
        char code[16];
        if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
        if (c < 0x80) {
            std::snprintf(code, sizeof code, "U+%04X", c);
            return code;
        }
        const std::string_view rest = s_.substr(pos_, std::min<size_t>(4, static_cast<size_t>(end_ - pos_)));
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (c >= 0xC2 && rest.size() >= n && invalidUtf8At(rest.substr(0, n)) == -1) {
            uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(rest[k]) & 0x3F);
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            return "'" + std::string(rest.substr(0, n)) + "' (" + code + ")";
        }
        std::snprintf(code, sizeof code, "0x%02X", c);
        return std::string("byte ") + code + " (not UTF-8)";
    }

    void scanString(Token& t, bool raw) {
        t.kind = TokenKind::String;
        const char q = s_[pos_];
        const bool triple = pos_ + 2 < end_ && s_[pos_ + 1] == q && s_[pos_ + 2] == q;
        pos_ += triple ? 3 : 1;
        // A triple-quoted string drops a first line break right after its quotes.
        if (triple) {
            if (pos_ < end_ && s_[pos_] == '\n') ++pos_;
            else if (pos_ + 1 < end_ && s_[pos_] == '\r' && s_[pos_ + 1] == '\n') pos_ += 2;
        }
        std::string lit;
        auto flush = [&] {
            if (!lit.empty()) t.parts.push_back(StringPart{false, std::move(lit), 0, 0});
            lit.clear();
        };
        for (;;) {
            if (pos_ >= end_) throw SyntaxError(t.offset, "unclosed string");
            const char c = s_[pos_];
            if (c == q && (!triple || (pos_ + 2 < end_ && s_[pos_ + 1] == q && s_[pos_ + 2] == q))) {
                pos_ += triple ? 3 : 1;
                break;
            }
            if (!triple && (c == '\n' || c == '\r')) throw SyntaxError(t.offset, "unclosed string");
            if (c == '\\' && !raw) {
                scanEscape(lit, t.offset);
                continue;
            }
            if (c == '$' && !raw) {
                if (pos_ + 1 < end_ && s_[pos_ + 1] == '{') {
                    flush();
                    const int begin = pos_ + 2;
                    Lexer inner(s_, begin, end_, nesting_ + 1);
                    int depth = 0;
                    for (;;) {
                        Token it = inner.next();
                        if (it.kind == TokenKind::End) throw SyntaxError(t.offset, "unclosed string");
                        if (it.kind == TokenKind::Operator && it.text == "{") ++depth;
                        if (it.kind == TokenKind::Operator && it.text == "}") {
                            if (depth == 0) {
                                t.parts.push_back(StringPart{true, {}, begin, it.offset});
                                pos_ = it.end;
                                break;
                            }
                            --depth;
                        }
                    }
                    continue;
                }
                if (pos_ + 1 < end_ && isIdentStart(s_[pos_ + 1]) && s_[pos_ + 1] != '$') {
                    flush();
                    const int begin = pos_ + 1;
                    int p = begin;
                    while (p < end_ && isIdentPart(s_[p]) && s_[p] != '$') ++p;
                    t.parts.push_back(StringPart{true, {}, begin, p});
                    pos_ = p;
                    continue;
                }
                throw SyntaxError(pos_, "a '$' in a string must start an interpolation (write \\$)");
            }
            lit += c;
            ++pos_;
        }
        flush();
    }

    void scanEscape(std::string& out, int stringStart) {
        ++pos_;
        if (pos_ >= end_) throw SyntaxError(stringStart, "unclosed string");
        const char e = s_[pos_++];
        switch (e) {
        case 'n': out += '\n'; return;
        case 't': out += '\t'; return;
        case 'r': out += '\r'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'v': out += '\v'; return;
        case 'x': {
            if (pos_ + 2 > end_ || !isHex(s_[pos_]) || !isHex(s_[pos_ + 1])) throw SyntaxError(pos_ - 2, "bad \\x escape");
            appendUtf8(out, static_cast<uint32_t>(std::stoul(std::string(s_.substr(pos_, 2)), nullptr, 16)));
            pos_ += 2;
            return;
        }
        case 'u': {
            int b = pos_, n = 0;
            if (pos_ < end_ && s_[pos_] == '{') {
                b = ++pos_;
                while (pos_ < end_ && isHex(s_[pos_]) && n < 7) ++pos_, ++n;
                if (n == 0 || n > 6 || pos_ >= end_ || s_[pos_] != '}') throw SyntaxError(b - 3, "bad \\u escape");
                ++pos_;
            } else {
                while (n < 4 && pos_ < end_ && isHex(s_[pos_])) ++pos_, ++n;
                if (n != 4) throw SyntaxError(b - 2, "bad \\u escape");
            }
            const auto cp = static_cast<uint32_t>(std::stoul(std::string(s_.substr(b, n)), nullptr, 16));
            if (cp > 0x10FFFF) throw SyntaxError(b - 2, "bad \\u escape");
            appendUtf8(out, cp);
            return;
        }
        case '\n': throw SyntaxError(stringStart, "unclosed string");
        default: out += e; return;  // \\ \' \" \$ and any other character stand for themselves
        }
    }

    std::string_view s_;
    int pos_;
    int end_;
    int nesting_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text, int begin, int end, int nesting) {
    Lexer lexer(text, begin, end, nesting);
    std::vector<Token> out;
    out.reserve(static_cast<size_t>(end - begin) / 4 + 8);
    for (;;) {
        out.push_back(lexer.next());
        if (out.back().kind == TokenKind::End) break;
    }
    return out;
}

}  // namespace neska::plugin_lang
