/*
 * Turns a filter text in the style of an SQL WHERE condition into a tree and tests JSON records
 * against it. ServerWhere::parse runs tokenize and then WhereParser, whose methods call each other
 * from the loosest binding to the tightest: OR, AND, NOT, parentheses, single predicate. The
 * outcome is a tree, an error text, or neither for an empty filter. matches walks the tree with
 * evaluate and changes nothing in it. Column names are lower-cased while parsing, because
 * columnValue expects them so.
 */
#include "stand_ins/rest_server/server_where.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "base/tools/json_depth.h"

namespace neska::stand_in {

namespace where_syntax {

// Keywords have no kind of their own: they arrive as Word and the parser tells them apart by
// position. A bracketed name is a Column, so [And] can be used as a column name.
enum class TokKind { Word, Column, Text, Number, Op, LParen, RParen, Comma, Dot, End };

struct Token {
    TokKind kind;
    std::string text;  // as written; a text without its quotes, a column without its brackets
};

}  // namespace where_syntax

using where_syntax::Token;
using where_syntax::TokKind;

namespace {

using WhereJson = nlohmann::ordered_json;

std::string upperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts only a text that is a number to its last character: "12a" gives none. from_chars ignores
// the locale but takes no leading plus, so that is skipped first.
std::optional<double> numberOf(const std::string& s) {
    if (s.empty()) return std::nullopt;
    double v = 0;
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Splits the text into tokens; an empty error means it could.
std::string tokenize(const std::string& s, std::vector<Token>& out) {
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        if (c == '(') { out.push_back({TokKind::LParen, "("}); ++i; continue; }
        if (c == ')') { out.push_back({TokKind::RParen, ")"}); ++i; continue; }
        if (c == ',') { out.push_back({TokKind::Comma, ","}); ++i; continue; }
        if (c == '.') { out.push_back({TokKind::Dot, "."}); ++i; continue; }
        if (c == '[') {
            // The name runs to the next closing bracket and may hold spaces: [a b] gives the
            // column "a b".
            size_t close = s.find(']', i);
            if (close == std::string::npos) return "unclosed [ at " + std::to_string(i);
            out.push_back({TokKind::Column, s.substr(i + 1, close - i - 1)});
            i = close + 1;
            continue;
        }
        if (c == '\'') {
            std::string text;
            ++i;
            while (true) {
                if (i >= s.size()) return "unclosed text";
                if (s[i] == '\'') {
                    // A doubled quote stands for one quote within the text: 'it''s' gives it's. It
                    // has to be tested before a single quote is taken as the end.
                    if (i + 1 < s.size() && s[i + 1] == '\'') { text += '\''; i += 2; continue; }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.push_back({TokKind::Text, text});
            continue;
        }
        if (c == '=' ) { out.push_back({TokKind::Op, "="}); ++i; continue; }
        if (c == '<' || c == '>' || c == '!') {
            std::string op(1, c);
            // "=" can follow any of the three characters, ">" only "<".
            if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) op += s[i + 1];
            if (op == "!") return "lone ! at " + std::to_string(i);
            // Both spellings of "not equal" become "<>", so evaluate has to know just one.
            out.push_back({TokKind::Op, op == "!=" ? "<>" : op});
            i += op.size();
            continue;
        }
        // A sign belongs to a number only directly before a digit: "a=-5" gives the word a, the
        // operator = and the number -5. A sign anywhere else is reported as unexpected.
        bool sign = (c == '-' || c == '+') && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]));
        if (std::isdigit(static_cast<unsigned char>(c)) || sign) {
            size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            out.push_back({TokKind::Number, s.substr(i, j - i)});
            i = j;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i + 1;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back({TokKind::Word, s.substr(i, j - i)});
            i = j;
            continue;
        }
        return std::string("unexpected '") + c + "' at " + std::to_string(i);
    }
    // The parser relies on this last token: peek stops at it instead of running past the end.
    out.push_back({TokKind::End, ""});
    return {};
}

// The word has to be given in upper case. Quoted texts and bracketed names never match, as their
// kind is not Word.
bool isKeyword(const Token& t, const char* word) { return t.kind == TokKind::Word && upperAscii(t.text) == word; }

}  // namespace

// One step of the parsed filter. Or and And have at least two children and Not exactly one; the
// other kinds have a column instead. Compare and Like hold one value, Between the low and the high
// one, IsNull none.
struct ServerWhere::Node {
    enum class Kind { Or, And, Not, Compare, Like, Between, IsNull } kind;
    std::vector<std::shared_ptr<const Node>> children;
    std::string column;       // lower case
    std::string op;           // for Compare
    std::vector<Token> values;  // literals
    bool negated = false;     // NOT LIKE, NOT BETWEEN, IS NOT NULL
};

namespace {

using NodePtr = std::shared_ptr<const ServerWhere::Node>;
using Node = ServerWhere::Node;

// A recursive descent parser for one token list, used once. After an error its methods may return
// null or half-filled nodes, so error_ decides whether the tree counts, and parseAll then drops
// it.
class WhereParser {
public:
    explicit WhereParser(std::vector<Token> tokens) : toks_(std::move(tokens)) {}

    NodePtr parseAll(std::string& error) {
        NodePtr n = parseOr();
        // Tokens left after a complete condition are an error: "a = 1 b" stops at b.
        if (error_.empty() && peek().kind != TokKind::End) fail("unexpected '" + peek().text + "'");
        error = error_;
        return error_.empty() ? n : nullptr;
    }

private:
    // Clamped to the End token, so looking ahead is valid at any position as long as the list is
    // not empty.
    const Token& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    // Does not step past End, so a method that keeps reading after the text ran out gets End
    // again.
    const Token& next() { const Token& t = peek(); if (pos_ < toks_.size() - 1) ++pos_; return t; }
    // Keeps the first error, since later ones mostly follow from it.
    void fail(const std::string& why) { if (error_.empty()) error_ = why; }
    // Moves on only when the word matches, so callers can try one keyword after another.
    bool acceptWord(const char* w) { if (isKeyword(peek(), w)) { next(); return true; } return false; }

    // A chain "a OR b OR c" is one node of its terms, so that a long chain nests nothing.
    NodePtr parseOr() {
        // Terms are whole AND chains, which makes AND bind tighter: "a=1 OR b=2 AND c=3" becomes
        // Or(a=1, And(b=2, c=3)).
        std::vector<NodePtr> terms{parseAnd()};
        while (error_.empty() && acceptWord("OR")) terms.push_back(parseAnd());
        return chain(Node::Kind::Or, std::move(terms));
    }
    NodePtr parseAnd() {
        std::vector<NodePtr> terms{parseNot()};
        while (error_.empty() && acceptWord("AND")) terms.push_back(parseNot());
        return chain(Node::Kind::And, std::move(terms));
    }
    static NodePtr chain(Node::Kind kind, std::vector<NodePtr> terms) {
        // A single term is passed up as it is, so plain predicates get no wrapper nodes.
        if (terms.size() == 1) return terms.front();
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->children = std::move(terms);
        return n;
    }
    NodePtr parseNot() {
        // Takes just the next NOT or primary, so "NOT a=1 AND b=2" is And(Not(a=1), b=2).
        if (acceptWord("NOT")) {
            if (!deeper()) return nullptr;
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Not;
            n->children = {parseNot()};
            --depth_;
            return n;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary() {
        if (peek().kind == TokKind::LParen) {
            if (!deeper()) return nullptr;
            next();
            NodePtr inner = parseOr();
            // Gives the level back, so only nested parentheses add up; "(a=1) AND (b=2)" is never
            // more than one level deep.
            --depth_;
            if (peek().kind != TokKind::RParen) fail("missing )");
            else next();
            return inner;
        }
        return parsePredicate();
    }
    // One more level of parentheses or NOT: each costs the parser a few calls, so the text may
    // nest them only as deep as a JSON text from outside may nest.
    bool deeper() {
        if (depth_ >= kMaxJsonDepth) {
            fail("the filter is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
            return false;
        }
        ++depth_;
        return true;
    }
    std::string parseColumn() {
        Token t = next();
        // The prefix is dropped without being checked, so "T.Name" and "x.[Name]" both give
        // "name".
        if (t.kind == TokKind::Word && peek().kind == TokKind::Dot) {  // "T." or any alias
            next();
            t = next();
        }
        if (t.kind == TokKind::Column) return lowerAscii(t.text);
        // Only these three are barred as bare names, because they join or negate conditions.
        if (t.kind == TokKind::Word && !isKeyword(t, "AND") && !isKeyword(t, "OR") && !isKeyword(t, "NOT"))
            return lowerAscii(t.text);
        fail("a column is expected, not '" + t.text + "'");
        return {};
    }
    // Just quoted texts and numbers are values: another column or NULL after an operator is an
    // error.
    Token parseValue() {
        Token t = next();
        if (t.kind != TokKind::Text && t.kind != TokKind::Number) fail("a value is expected, not '" + t.text + "'");
        return t;
    }
    NodePtr parsePredicate() {
        auto n = std::make_shared<Node>();
        n->column = parseColumn();
        // Without a column the rest makes no sense, so nothing more is read and the first error
        // stands.
        if (!error_.empty()) return n;
        if (peek().kind == TokKind::Op) {
            n->kind = Node::Kind::Compare;
            n->op = next().text;
            n->values = {parseValue()};
            return n;
        }
        if (acceptWord("IS")) {
            n->kind = Node::Kind::IsNull;
            n->negated = acceptWord("NOT");
            if (!acceptWord("NULL")) fail("NULL is expected after IS");
            return n;
        }
        // This NOT stands after the column, as in "a NOT LIKE 'x%'", and is kept as a flag in the
        // node; the one before a condition is read by parseNot.
        n->negated = acceptWord("NOT");
        if (acceptWord("LIKE")) {
            n->kind = Node::Kind::Like;
            n->values = {parseValue()};
        } else if (acceptWord("BETWEEN")) {
            n->kind = Node::Kind::Between;
            Token low = parseValue();
            // The AND of BETWEEN is used up here, so parseAnd does not see it: "a BETWEEN 1 AND 5
            // AND b=2" is And(a BETWEEN 1 AND 5, b=2).
            if (!acceptWord("AND")) fail("AND is expected in BETWEEN");
            n->values = {low, parseValue()};
        } else {
            fail("an operator is expected after " + n->column + ", not '" + peek().text + "'");
        }
        return n;
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    // Levels of parentheses and NOT open at the moment, not the total in the text.
    int depth_ = 0;
    std::string error_;
};

// The record's value of a column: none when missing or null.
std::string textOf(const WhereJson& v) {
    if (v.is_string()) return v.get<std::string>();
    // As 1 and 0, so that a filter such as "flag = 1" finds a JSON true.
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return v.dump();
}

// -1, 0, 1: as numbers when both read as numbers, else as texts without regard to case.
int compareValues(const WhereJson& v, const Token& literal) {
    // Whether the literal was quoted makes no difference. The value 9 against '10' is compared as
    // numbers and is smaller; "9a" against '10' is compared as texts and is greater.
    std::string left = textOf(v);
    auto ln = v.is_number() ? std::optional<double>(v.get<double>()) : numberOf(left);
    auto rn = numberOf(literal.text);
    if (ln && rn) return *ln < *rn ? -1 : (*ln > *rn ? 1 : 0);
    int c = lowerAscii(left).compare(lowerAscii(literal.text));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Without recursion, whatever the count of "%": on a mismatch the last "%" takes one more
// character and the pattern goes on after it.
bool likeMatch(const std::string& s, const std::string& p) {
    constexpr size_t kNone = std::string::npos;
    // star is the place of the last "%" in the pattern, taken the place in the text where the part
    // after it is being tried. For "abcb" and "%b" the first b matches too early, so taken moves
    // on from 1 to 2 and 3, where the last b ends both.
    size_t si = 0, pi = 0, star = kNone, taken = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            star = pi++;
            taken = si;
        } else if (pi < p.size() && (p[pi] == '_' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (star != kNone) {
            pi = star + 1;
            si = ++taken;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    // A match needs the whole pattern used up; any "%" at its end has just been skipped, as it
    // also stands for nothing.
    return pi == p.size();
}

bool evaluate(const Node& n, const WhereJson& record) {
    switch (n.kind) {
        case Node::Kind::Or:
            for (const auto& c : n.children)
                if (evaluate(*c, record)) return true;
            return false;
        case Node::Kind::And:
            for (const auto& c : n.children)
                if (!evaluate(*c, record)) return false;
            return true;
        case Node::Kind::Not: return !evaluate(*n.children[0], record);
        default: break;
    }
    // A null value counts as a missing one.
    const WhereJson* v = columnValue(record, n.column);
    if (v && v->is_null()) v = nullptr;
    // IS NULL is true without a value, IS NOT NULL with one.
    if (n.kind == Node::Kind::IsNull) return (v != nullptr) == n.negated;
    // Without a value the remaining predicates are false, the negated forms too: neither "a <> 1"
    // nor "a NOT LIKE 'x%'" accepts a record that has no a.
    if (!v) return false;
    switch (n.kind) {
        case Node::Kind::Compare: {
            int c = compareValues(*v, n.values[0]);
            if (n.op == "=") return c == 0;
            if (n.op == "<>") return c != 0;
            if (n.op == "<") return c < 0;
            if (n.op == "<=") return c <= 0;
            if (n.op == ">") return c > 0;
            // Only ">=" is left, since the tokenizer produces no other operators.
            return c >= 0;
        }
        case Node::Kind::Like:
            // Both sides are lower-cased because likeMatch itself compares exact characters.
            return likeMatch(lowerAscii(textOf(*v)), lowerAscii(n.values[0].text)) != n.negated;
        case Node::Kind::Between:
            // Both ends belong to the range: BETWEEN 1 AND 5 accepts 1 and 5. The comparison with
            // negated turns the result round for NOT BETWEEN.
            return (compareValues(*v, n.values[0]) >= 0 && compareValues(*v, n.values[1]) <= 0) != n.negated;
        default: return false;
    }
}

}  // namespace

// A bad text is not thrown but kept in the result, so callers have to look at error() before using
// the filter.
ServerWhere ServerWhere::parse(const std::string& text) {
    ServerWhere w;
    std::vector<Token> tokens;
    w.error_ = tokenize(text, tokens);
    if (!w.error_.empty()) return w;
    if (tokens.size() == 1) return w;  // nothing but the end: every record
    WhereParser parser(std::move(tokens));
    w.root_ = parser.parseAll(w.error_);
    return w;
}

bool ServerWhere::matches(const nlohmann::ordered_json& record) const {
    // Must come before the test of root_: a failed filter has no tree either and would otherwise
    // accept every record.
    if (!error_.empty()) return false;
    return !root_ || evaluate(*root_, record);
}

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// column must already be in lower case. The keys are tried in the record's order, so of two that
// differ only in case the first wins. The pointer leads into the record and is valid only while
// that record lives unchanged; a null field gives a pointer to a JSON null, not nullptr.
const nlohmann::ordered_json* columnValue(const nlohmann::ordered_json& record, const std::string& column) {
    if (!record.is_object()) return nullptr;
    for (auto it = record.begin(); it != record.end(); ++it)
        if (lowerAscii(it.key()) == column) return &it.value();
    return nullptr;
}

}  // namespace neska::stand_in
