/*
 * Runs a small SELECT over DBF tables and returns the rows as a JSON array in Latin-1. The text is
 * cut into tokens, parsed into a DbfSelect tree, bound to open tables and column numbers,
 * evaluated row by row and projected to JSON. The order matters: binding fills the indexes that
 * evaluation and projection use unchecked. A refusal at any step throws std::runtime_error, which
 * is not caught here, so the caller gets the whole text or an exception. The DbfRunContext carries
 * the table cache and the deadline through the steps after parsing.
 */
#include "stand_ins/dbf_server/dbf_query.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "stand_ins/dbf_server/dbf_table.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void dbfQueryFail(const std::string& why) { throw std::runtime_error(why); }

// Changes ASCII letters only, without the locale, so bytes of 0x80 and above stay as they are.
// Keywords and aliases are compared through it; column names go to columnIndex as written.
std::string dbfQueryUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Drops the blanks and NUL bytes that pad a fixed-width field. The result is a view into the
// argument, so it must not outlive that text.
std::string_view dbfQueryTrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

// ---- Tokens ----

struct DbfToken {
    enum class Kind { Ident, Text, Number, Date, Symbol, End };
    Kind kind = Kind::End;
    std::string text;  // Ident as written, Text without its quotes, Number, Date "YYYYMMDD", Symbol
    // Zero-based offset in the query; messages add 1 to it, and the End token holds the query's
    // length.
    size_t at = 0;
};

bool dbfQueryIsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool dbfQueryIsDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts the query from left to right, the first character deciding the kind of token. The list
// closes with an End token even for an empty query, and the parser's look-ahead relies on that.
// Numbers carry no sign: -5 stops at the '-', which no branch takes.
std::vector<DbfToken> dbfQueryTokens(const std::string& q) {
    std::vector<DbfToken> out;
    size_t i = 0;
    while (i < q.size()) {
        const char c = q[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        DbfToken t;
        t.at = i;
        if (dbfQueryIsIdentStart(c)) {
            size_t j = i;
            while (j < q.size() && (dbfQueryIsIdentStart(q[j]) || dbfQueryIsDigit(q[j]))) ++j;
            t.kind = DbfToken::Kind::Ident;
            t.text = q.substr(i, j - i);
            i = j;
        } else if (dbfQueryIsDigit(c)) {
            // Digits and points are gathered loosely, so 1.2.3 becomes one token; primary()
            // refuses it when from_chars stops before the end.
            size_t j = i;
            while (j < q.size() && (dbfQueryIsDigit(q[j]) || q[j] == '.')) ++j;
            t.kind = DbfToken::Kind::Number;
            t.text = q.substr(i, j - i);
            i = j;
        } else if (c == '"' || c == '\'') {
            // A text ends at the next quote of the kind that opened it. There is no escape, so a
            // text that holds one kind of quote must be written between quotes of the other kind.
            const size_t close = q.find(c, i + 1);
            if (close == std::string::npos) dbfQueryFail("a text that starts at " + std::to_string(i + 1) + " has no end");
            t.kind = DbfToken::Kind::Text;
            t.text = q.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '{') {
            // Only the strict date literal {^YYYY/MM/DD}.
            const size_t close = q.find('}', i);
            const std::string body = close == std::string::npos ? std::string() : q.substr(i + 1, close - i - 1);
            // Without its braces the literal has 11 characters, with '^' at 0 and slashes at 5 and
            // 8. The token keeps the eight digits as YYYYMMDD, and in that form dates sort as
            // plain text, which compare() relies on. A missing '}' leaves body empty and fails the
            // same test.
            const bool shaped = body.size() == 11 && body[0] == '^' && body[5] == '/' && body[8] == '/' &&
                                std::all_of(body.begin() + 1, body.begin() + 5, dbfQueryIsDigit) &&
                                dbfQueryIsDigit(body[6]) && dbfQueryIsDigit(body[7]) && dbfQueryIsDigit(body[9]) &&
                                dbfQueryIsDigit(body[10]);
            if (!shaped) dbfQueryFail("a date must be written {^YYYY/MM/DD}, at " + std::to_string(i + 1));
            t.kind = DbfToken::Kind::Date;
            t.text = body.substr(1, 4) + body.substr(6, 2) + body.substr(9, 2);
            i = close + 1;
        } else {
            // Longer symbols stand before their prefixes because the first match wins: with '='
            // ahead of '==', a==b would give two '=' tokens. A single '<' or '>' matches nothing
            // and is refused.
            static const char* const symbols[] = {"==", ">=", "<=", "=", "$", "+", "(", ")", ",", ".", "*"};
            bool found = false;
            for (const char* s : symbols) {
                const std::string_view sv(s);
                if (q.compare(i, sv.size(), sv) == 0) {
                    t.kind = DbfToken::Kind::Symbol;
                    t.text = std::string(sv);
                    i += sv.size();
                    found = true;
                    break;
                }
            }
            if (!found) dbfQueryFail("'" + std::string(1, c) + "' at " + std::to_string(i + 1) + " is not taken");
        }
        out.push_back(std::move(t));
    }
    DbfToken end;
    end.at = q.size();
    out.push_back(end);
    return out;
}

// ---- The parsed query ----

struct DbfSelect;

// One node of a condition. Column uses alias and name and, once bound, source and column; Literal
// uses literal; Padr and Str use a and width; In uses a and sub; the remaining operators use a and
// b.
struct DbfExpr {
    enum class Op { Column, Literal, And, Or, Like, Exact, Ge, Le, Contains, Concat, Padr, Str, In };
    Op op = Op::Literal;
    DbfValue literal;
    std::string alias;
    std::string name;
    // Both indexes stay -1 until dbfQueryBindExpr sets them; evaluating a Column node before that
    // would index with -1.
    int source = -1;
    int column = -1;
    std::unique_ptr<DbfExpr> a;
    std::unique_ptr<DbfExpr> b;
    int width = 0;
    std::unique_ptr<DbfSelect> sub;
    // Keys of the sub-query's result, filled on the first evaluation and kept for the remaining
    // rows. This holds because a sub-query is bound to its own sources alone and cannot depend on
    // the outer row.
    std::optional<std::unordered_set<std::string>> subKeys;
};
using DbfExprP = std::unique_ptr<DbfExpr>;

struct DbfSource {
    std::string path;
    std::string alias;
    // Null until dbfQueryBind sets it. It shares ownership with the context's cache, so the table
    // lives as long as the tree does.
    std::shared_ptr<DbfTable> table;
};

// One entry of the SELECT list. An All item names a source and no column. Min and Max come with an
// AS name, since items() demands it; a plain column may leave it empty and then goes out under the
// column's own name.
struct DbfItem {
    enum class Kind { All, Column, Min, Max };
    Kind kind = Kind::Column;
    std::string alias;
    std::string name;
    std::string as;
    int source = -1;
    int column = -1;
};

// Holds one source, or two when there is a JOIN, and on is set exactly in the second case.
struct DbfSelect {
    std::vector<DbfItem> items;
    std::vector<DbfSource> sources;
    DbfExprP on;
    DbfExprP where;
    std::optional<std::pair<std::string, std::string>> groupBy;  // alias, column
    int groupSource = -1;
    int groupColumn = -1;
};

// Recursive descent with one method per grammar rule, from expr() for OR down through AND,
// comparison and '+' to primary(). A rule leaves pos_ just after what it took. A mismatch throws,
// so no rule has to step back; where two forms begin alike, peek() looks further ahead first.
class DbfParser {
public:
    explicit DbfParser(const std::string& q) : tokens_(dbfQueryTokens(q)) {}

    std::unique_ptr<DbfSelect> query() {
        auto s = select();
        // Tokens left over after a complete SELECT are refused, so a clause outside the grammar,
        // such as ORDER BY, fails instead of being ignored.
        if (peek().kind != DbfToken::Kind::End) unexpected();
        return s;
    }

private:
    // Looking past the end gives the End token again, so peek(1) and peek(2) need no length check.
    const DbfToken& peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    DbfToken next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool isWord(const DbfToken& t, const char* word) const {
        return t.kind == DbfToken::Kind::Ident && dbfQueryUpper(t.text) == word;
    }
    bool isSymbol(const DbfToken& t, const char* s) const { return t.kind == DbfToken::Kind::Symbol && t.text == s; }
    [[noreturn]] void unexpected() const {
        const DbfToken& t = peek();
        if (t.kind == DbfToken::Kind::End) dbfQueryFail("the query ends too early");
        dbfQueryFail("'" + t.text + "' at " + std::to_string(t.at + 1) + " is not taken here");
    }
    void word(const char* w) {
        if (!isWord(peek(), w)) unexpected();
        ++pos_;
    }
    void symbol(const char* s) {
        if (!isSymbol(peek(), s)) unexpected();
        ++pos_;
    }
    // Words kept from being table aliases. Without this test, the WHERE that follows a table
    // without an alias would be taken as its alias, and the condition would no longer parse.
    bool isReserved(const DbfToken& t) const {
        for (const char* w : {"SELECT", "FROM", "WHERE", "JOIN", "ON", "AND", "OR", "IN", "GROUP", "BY", "AS", "ORDER",
                              "HAVING", "UNION", "LIMIT", "INTO", "LEFT", "RIGHT", "INNER", "OUTER", "NOT"})
            if (isWord(t, w)) return true;
        return false;
    }
    std::string ident(bool inCondition = false) {
        if (peek().kind != DbfToken::Kind::Ident) unexpected();
        // In a condition a column may bear a word of the clauses ("join" of the attachments).
        const bool taken = inCondition ? !(isWord(peek(), "AND") || isWord(peek(), "OR") || isWord(peek(), "IN") ||
                                           isWord(peek(), "SELECT") || isWord(peek(), "WHERE") ||
                                           isWord(peek(), "GROUP") || isWord(peek(), "NOT"))
                                       : !isReserved(peek());
        if (!taken) unexpected();
        return next().text;
    }
    int integer() {
        if (peek().kind != DbfToken::Kind::Number || peek().text.find('.') != std::string::npos) unexpected();
        const std::string t = next().text;
        int v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // A number too large for int comes back through ec. A width of 0 is taken and makes PADR
        // and STR return an empty text.
        if (ec != std::errc() || v < 0 || v > 255) dbfQueryFail("the width " + t + " is not taken");
        return v;
    }

    // [alias "."] name
    std::pair<std::string, std::string> columnRef(bool inCondition = false) {
        std::string first = ident(inCondition);
        if (isSymbol(peek(), ".")) {
            ++pos_;
            // After the point a name must follow, so the looser rule of conditions applies even in
            // the SELECT list: x.order is taken where a bare order is not.
            return {first, ident(true)};
        }
        return {"", first};
    }

    // Clauses are tried in one fixed order, each at most once and with at most one JOIN; the two
    // sources this allows are what DbfRow has room for. comparison() calls it again for the inside
    // of IN (...).
    std::unique_ptr<DbfSelect> select() {
        auto s = std::make_unique<DbfSelect>();
        word("SELECT");
        items(*s);
        word("FROM");
        s->sources.push_back(source());
        if (isWord(peek(), "JOIN")) {
            ++pos_;
            s->sources.push_back(source());
            word("ON");
            s->on = expr();
        }
        if (isWord(peek(), "WHERE")) {
            ++pos_;
            s->where = expr();
        }
        if (isWord(peek(), "GROUP")) {
            ++pos_;
            word("BY");
            s->groupBy = columnRef();
        }
        return s;
    }

    void items(DbfSelect& s) {
        if (isSymbol(peek(), "*")) {
            ++pos_;
            DbfItem all;
            all.kind = DbfItem::Kind::All;
            s.items.push_back(std::move(all));
            return;
        }
        while (true) {
            DbfItem item;
            // The look at the following '(' keeps columns named min or max usable, because only
            // the word with a parenthesis starts an aggregate.
            if ((isWord(peek(), "MIN") || isWord(peek(), "MAX")) && isSymbol(peek(1), "(")) {
                item.kind = isWord(peek(), "MIN") ? DbfItem::Kind::Min : DbfItem::Kind::Max;
                pos_ += 2;
                std::tie(item.alias, item.name) = columnRef();
                symbol(")");
                word("AS");
                item.as = ident();
            } else if (peek(1).kind == DbfToken::Kind::Symbol && peek(1).text == "." && isSymbol(peek(2), "*")) {
                // Three tokens are looked at before one is taken, because t.* and t.name begin
                // alike.
                item.kind = DbfItem::Kind::All;
                item.alias = ident();
                pos_ += 2;
            } else {
                std::tie(item.alias, item.name) = columnRef();
                if (isWord(peek(), "AS")) {
                    ++pos_;
                    item.as = ident();
                }
            }
            s.items.push_back(std::move(item));
            if (!isSymbol(peek(), ",")) break;
            ++pos_;
        }
    }

    DbfSource source() {
        if (peek().kind != DbfToken::Kind::Text) unexpected();
        DbfSource src;
        src.path = next().text;
        if (peek().kind == DbfToken::Kind::Ident && !isReserved(peek())) src.alias = next().text;
        return src;
    }

    DbfExprP node(DbfExpr::Op op, DbfExprP a, DbfExprP b = nullptr) {
        auto e = std::make_unique<DbfExpr>();
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        return e;
    }

    // OR binds weaker than AND: a OR b AND c becomes Or(a, And(b, c)). Equal operators lean to the
    // left, so the operand written first is also evaluated first, which decides what the short
    // cuts in eval() skip.
    DbfExprP expr() {
        DbfExprP left = conjunction();
        while (isWord(peek(), "OR")) {
            ++pos_;
            left = node(DbfExpr::Op::Or, std::move(left), conjunction());
        }
        return left;
    }
    DbfExprP conjunction() {
        DbfExprP left = comparison();
        while (isWord(peek(), "AND")) {
            ++pos_;
            left = node(DbfExpr::Op::And, std::move(left), comparison());
        }
        return left;
    }
    // Takes at most one comparison, so in a = b = c the second '=' is left over and refused
    // further up. With no operator the bare sum is returned, which lets a logical column stand
    // alone as a condition.
    DbfExprP comparison() {
        DbfExprP left = sum();
        if (isWord(peek(), "IN")) {
            ++pos_;
            symbol("(");
            auto e = node(DbfExpr::Op::In, std::move(left));
            e->sub = select();
            symbol(")");
            return e;
        }
        static const std::pair<const char*, DbfExpr::Op> ops[] = {{"==", DbfExpr::Op::Exact},
                                                                   {"=", DbfExpr::Op::Like},
                                                                   {">=", DbfExpr::Op::Ge},
                                                                   {"<=", DbfExpr::Op::Le},
                                                                   {"$", DbfExpr::Op::Contains}};
        for (const auto& [s, op] : ops)
            if (isSymbol(peek(), s)) {
                ++pos_;
                return node(op, std::move(left), sum());
            }
        return left;
    }
    DbfExprP sum() {
        DbfExprP left = primary();
        while (isSymbol(peek(), "+")) {
            ++pos_;
            left = node(DbfExpr::Op::Concat, std::move(left), primary());
        }
        return left;
    }
    DbfExprP primary() {
        // The reference stays valid across next(), which moves pos_ and returns a copy but leaves
        // tokens_ unchanged.
        const DbfToken& t = peek();
        if (isSymbol(t, "(")) {
            ++pos_;
            DbfExprP e = expr();
            symbol(")");
            return e;
        }
        auto e = std::make_unique<DbfExpr>();
        if (t.kind == DbfToken::Kind::Text) {
            e->literal = DbfValue::ofText(next().text);
            return e;
        }
        if (t.kind == DbfToken::Kind::Date) {
            e->literal = DbfValue::ofDate(next().text);
            return e;
        }
        if (t.kind == DbfToken::Kind::Number) {
            const std::string n = next().text;
            double v = 0;
            auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
            if (ec != std::errc() || p != n.data() + n.size()) dbfQueryFail("'" + n + "' is not a number");
            e->literal = DbfValue::ofNumber(v, n.find('.') == std::string::npos);
            return e;
        }
        // PADR and STR are functions only when '(' follows; otherwise the word is read as a column
        // name.
        if ((isWord(t, "PADR") || isWord(t, "STR")) && isSymbol(peek(1), "(")) {
            e->op = isWord(t, "PADR") ? DbfExpr::Op::Padr : DbfExpr::Op::Str;
            pos_ += 2;
            e->a = expr();
            symbol(",");
            e->width = integer();
            symbol(")");
            return e;
        }
        e->op = DbfExpr::Op::Column;
        std::tie(e->alias, e->name) = columnRef(true);
        return e;
    }

    std::vector<DbfToken> tokens_;
    size_t pos_ = 0;
};

// ---- Binding ----

std::pair<int, int> dbfQueryBindColumn(const DbfSelect& s, const std::string& alias, const std::string& name) {
    // The search goes on after a hit, so a bare name that two tables share is refused rather than
    // taken from the first. A qualified name matches only a source whose alias was written in the
    // query, in whatever letter case.
    int found = -1;
    int column = -1;
    for (size_t i = 0; i < s.sources.size(); ++i) {
        const DbfSource& src = s.sources[i];
        if (!alias.empty() && dbfQueryUpper(alias) != dbfQueryUpper(src.alias)) continue;
        const int c = src.table->columnIndex(name);
        if (c < 0) continue;
        if (found >= 0) dbfQueryFail("the column " + name + " is ambiguous");
        found = static_cast<int>(i);
        column = c;
    }
    if (found < 0) dbfQueryFail("the column " + (alias.empty() ? name : alias + "." + name) + " does not exist");
    return {found, column};
}

void dbfQueryBind(DbfSelect& s, DbfRunContext& ctx);

void dbfQueryBindExpr(DbfExpr& e, DbfSelect& s, DbfRunContext& ctx) {
    if (e.op == DbfExpr::Op::Column) std::tie(e.source, e.column) = dbfQueryBindColumn(s, e.alias, e.name);
    if (e.a) dbfQueryBindExpr(*e.a, s, ctx);
    if (e.b) dbfQueryBindExpr(*e.b, s, ctx);
    // The sub-query is bound to its own sources, not to those of s, so its columns cannot refer to
    // the outer query. The check for one plain column lets subQueryKeys read items[0] alone. It
    // happens before a row is read, so a bad sub-query fails even over empty tables.
    if (e.sub) {
        dbfQueryBind(*e.sub, ctx);
        if (e.sub->items.size() != 1 || e.sub->items[0].kind != DbfItem::Kind::Column || e.sub->groupBy)
            dbfQueryFail("a sub-query must select one column");
    }
}

void dbfQueryBind(DbfSelect& s, DbfRunContext& ctx) {
    // Tables come first, because the column look-ups below ask each source's table. The context
    // returns the same object for a table it already holds.
    for (DbfSource& src : s.sources) src.table = ctx.table(src.path);
    for (DbfItem& item : s.items) {
        if (item.kind == DbfItem::Kind::All) {
            if (item.alias.empty()) {
                if (s.sources.size() > 1) dbfQueryFail("SELECT * over a JOIN is not taken: name the table");
                item.source = 0;
                continue;
            }
            item.source = -1;
            for (size_t i = 0; i < s.sources.size(); ++i)
                if (dbfQueryUpper(s.sources[i].alias) == dbfQueryUpper(item.alias)) item.source = static_cast<int>(i);
            if (item.source < 0) dbfQueryFail("the table " + item.alias + " is not in the query");
            continue;
        }
        std::tie(item.source, item.column) = dbfQueryBindColumn(s, item.alias, item.name);
        if ((item.kind == DbfItem::Kind::Min || item.kind == DbfItem::Kind::Max)) {
            // dbfQueryProject keeps aggregates as doubles, one set per group, hence the numeric
            // column and the need for GROUP BY.
            const char type = s.sources[item.source].table->columns()[item.column].type;
            if (type != 'N' && type != 'F') dbfQueryFail("MIN and MAX take a numeric column");
            if (!s.groupBy) dbfQueryFail("MIN and MAX need GROUP BY");
        }
    }
    if (s.groupBy) {
        std::tie(s.groupSource, s.groupColumn) = dbfQueryBindColumn(s, s.groupBy->first, s.groupBy->second);
        for (const DbfItem& item : s.items) {
            if (item.kind == DbfItem::Kind::All) dbfQueryFail("GROUP BY takes no '*'");
            // With grouping, a plain item must be the grouped column itself: the projection prints
            // the group's key for it and reads no other column.
            if (item.kind == DbfItem::Kind::Column && (item.source != s.groupSource || item.column != s.groupColumn))
                dbfQueryFail("the column " + item.name + " is neither grouped nor aggregated");
        }
    }
    if (s.on) dbfQueryBindExpr(*s.on, s, ctx);
    if (s.where) dbfQueryBindExpr(*s.where, s, ctx);
}

// Which sources an expression reads (bit per source).
unsigned dbfQuerySourcesOf(const DbfExpr& e) {
    // Bit 0 is the first table and bit 1 the joined one, so an expression over both gives 3 and a
    // literal gives 0. The tree must be bound before, since the shift uses source. A sub-query is
    // left out because it reads its own tables, not these.
    unsigned bits = e.op == DbfExpr::Op::Column ? (1u << e.source) : 0u;
    if (e.a) bits |= dbfQuerySourcesOf(*e.a);
    if (e.b) bits |= dbfQuerySourcesOf(*e.b);
    return bits;
}

// ---- Evaluation ----

using DbfRow = std::array<int, 2>;

// Rounds to a whole number and right-aligns it: 42.4 at width 5 gives three blanks and 42, while
// 12345 at width 3 gives three stars. The 1e18 limit keeps the cast to int64_t in range; a larger
// value or NaN leaves digits empty and also ends in stars.
std::string dbfQueryStr(double n, int width) {
    const double rounded = std::round(n);
    std::string digits;
    if (std::fabs(rounded) < 1e18) digits = std::to_string(static_cast<int64_t>(rounded));
    if (digits.empty() || static_cast<int>(digits.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// The form of a value in an IN list and a join key.
std::string dbfQueryKey(const DbfValue& v) {
    // The leading letter keeps the kinds apart: the text 5 becomes T5 and the number 5 becomes N5.
    // Texts lose their padding, so keys from fields of different widths still meet. Null has no
    // key of its own, so callers skip nulls before they come here.
    switch (v.kind) {
        case DbfValue::Kind::Text: return "T" + std::string(dbfQueryTrimRight(v.text));
        case DbfValue::Kind::Date: return "D" + v.text;
        case DbfValue::Kind::Bool: return v.flag ? "LT" : "LF";
        case DbfValue::Kind::Number: {
            char buf[64];
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v.number);
            return "N" + std::string(buf, p);
        }
        case DbfValue::Kind::Null: return "";
    }
    return "";
}

std::string dbfQueryKindName(DbfValue::Kind k) {
    switch (k) {
        case DbfValue::Kind::Text: return "text";
        case DbfValue::Kind::Number: return "number";
        case DbfValue::Kind::Bool: return "logical";
        case DbfValue::Kind::Date: return "date";
        case DbfValue::Kind::Null: return "null";
    }
    return "?";
}

// Evaluates the bound expressions of one select, one row at a time. It holds references, so the
// select and the context must outlive it. A row number of -1 stands for a table not joined yet,
// and an expression that reads that table must not be evaluated with such a row.
class DbfEvaluator {
public:
    DbfEvaluator(DbfSelect& s, DbfRunContext& ctx) : s_(s), ctx_(ctx) {}

    DbfValue eval(DbfExpr& e, const DbfRow& row) {
        switch (e.op) {
            case DbfExpr::Op::Literal: return e.literal;
            case DbfExpr::Op::Column: return s_.sources[e.source].table->value(row[e.source], e.column);
            case DbfExpr::Op::And: {
                // The right side is skipped once the left one settles the result, so an IN
                // standing there may not run its sub-query at all. Null and non-logical values
                // count as false through truth().
                if (!truth(eval(*e.a, row))) return DbfValue::ofBool(false);
                return DbfValue::ofBool(truth(eval(*e.b, row)));
            }
            case DbfExpr::Op::Or: {
                if (truth(eval(*e.a, row))) return DbfValue::ofBool(true);
                return DbfValue::ofBool(truth(eval(*e.b, row)));
            }
            case DbfExpr::Op::Concat: {
                DbfValue a = eval(*e.a, row);
                DbfValue b = eval(*e.b, row);
                // Null is tested before the kinds, so null + 5 gives null and not an error.
                if (a.kind == DbfValue::Kind::Null || b.kind == DbfValue::Kind::Null) return DbfValue::null();
                if (a.kind != DbfValue::Kind::Text || b.kind != DbfValue::Kind::Text)
                    dbfQueryFail("'+' joins texts, not a " + dbfQueryKindName(a.kind) + " and a " +
                                 dbfQueryKindName(b.kind));
                return DbfValue::ofText(a.text + b.text);
            }
            case DbfExpr::Op::Padr: {
                DbfValue a = eval(*e.a, row);
                if (a.kind == DbfValue::Kind::Null) return a;
                if (a.kind != DbfValue::Kind::Text) dbfQueryFail("PADR takes a text");
                // resize cuts as well as pads: ABCD at width 2 becomes AB, and A becomes A with
                // one blank.
                a.text.resize(static_cast<size_t>(e.width), ' ');
                return a;
            }
            case DbfExpr::Op::Str: {
                DbfValue a = eval(*e.a, row);
                if (a.kind == DbfValue::Kind::Null) return a;
                if (a.kind != DbfValue::Kind::Number) dbfQueryFail("STR takes a number");
                return DbfValue::ofText(dbfQueryStr(a.number, e.width));
            }
            case DbfExpr::Op::In: {
                // The sub-query runs once for this node, on the first row that gets here; later
                // rows only look up their key.
                if (!e.subKeys) e.subKeys = subQueryKeys(*e.sub);
                const DbfValue a = eval(*e.a, row);
                if (a.kind == DbfValue::Kind::Null) return DbfValue::ofBool(false);
                return DbfValue::ofBool(e.subKeys->count(dbfQueryKey(a)) > 0);
            }
            // Only the five comparison operators arrive here, and the parser gives them both
            // operands, so a and b are set.
            default: return compare(e, eval(*e.a, row), eval(*e.b, row));
        }
    }

    static bool truth(const DbfValue& v) { return v.kind == DbfValue::Kind::Bool && v.flag; }

    std::unordered_set<std::string> subQueryKeys(DbfSelect& sub);

private:
    static DbfValue compare(const DbfExpr& e, const DbfValue& a, const DbfValue& b) {
        // A comparison with null gives null, which truth() later counts as false. Other mixed
        // kinds are an error, so a text is not silently converted to a number.
        if (a.kind == DbfValue::Kind::Null || b.kind == DbfValue::Kind::Null) return DbfValue::null();
        if (a.kind != b.kind)
            dbfQueryFail("a " + dbfQueryKindName(a.kind) + " cannot be compared with a " + dbfQueryKindName(b.kind));
        if (e.op == DbfExpr::Op::Contains) {
            if (a.kind != DbfValue::Kind::Text) dbfQueryFail("'$' takes texts");
            // The left text is searched for in the right one: BC $ ABCD is true, ABCD $ BC is
            // false.
            return DbfValue::ofBool(b.text.find(a.text) != std::string::npos);
        }
        int order = 0;
        switch (a.kind) {
            case DbfValue::Kind::Number: order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0); break;
            case DbfValue::Kind::Bool: order = a.flag == b.flag ? 0 : (a.flag ? 1 : -1); break;
            case DbfValue::Kind::Text:
                // "=" between texts: the left one starts with the right one.
                if (e.op == DbfExpr::Op::Like) return DbfValue::ofBool(a.text.compare(0, b.text.size(), b.text) == 0);
                // The other operators compare whole texts byte by byte, so trailing blanks count
                // here, unlike in a join key.
                order = a.text.compare(b.text);
                break;
            default: order = a.text.compare(b.text); break;
        }
        switch (e.op) {
            case DbfExpr::Op::Exact:
            case DbfExpr::Op::Like: return DbfValue::ofBool(order == 0);
            case DbfExpr::Op::Ge: return DbfValue::ofBool(order >= 0);
            case DbfExpr::Op::Le: return DbfValue::ofBool(order <= 0);
            default: dbfQueryFail("unknown comparison");
        }
    }

    DbfSelect& s_;
    DbfRunContext& ctx_;
};

// The rows a query selects, before projection: a pair of row numbers per row.
std::vector<DbfRow> dbfQueryRows(DbfSelect& s, DbfRunContext& ctx) {
    DbfEvaluator ev(s, ctx);
    std::vector<DbfRow> out;
    const DbfTable& left = *s.sources[0].table;
    const unsigned whereSources = s.where ? dbfQuerySourcesOf(*s.where) : 0u;
    size_t tick = 0;
    // A missing condition passes the row; a present one must give a logical true, so null drops
    // the row just as false does.
    auto passes = [&](DbfExpr* cond, const DbfRow& row) { return !cond || DbfEvaluator::truth(ev.eval(*cond, row)); };
    if (s.sources.size() == 1) {
        for (int r = 0; r < left.rowCount(); ++r) {
            // The clock is read on every 4096th row, because the low 12 bits of tick are zero only
            // then. This keeps the time check cheap in a long scan.
            if ((++tick & 4095) == 0) ctx.checkTime();
            if (left.isDeleted(r)) continue;
            const DbfRow row{r, -1};
            if (passes(s.where.get(), row)) out.push_back(row);
        }
        return out;
    }
    // A join is a keyed one: ON must compare an expression of each table with "==".
    DbfExpr& on = *s.on;
    if (on.op != DbfExpr::Op::Exact) dbfQueryFail("JOIN ... ON takes one comparison with '=='");
    const unsigned sa = dbfQuerySourcesOf(*on.a);
    const unsigned sb = dbfQuerySourcesOf(*on.b);
    DbfExpr* leftKey = nullptr;
    DbfExpr* rightKey = nullptr;
    // The operands may come in either order, but each side must read exactly one table, because
    // its key is evaluated with -1 in place of the other table's row.
    if (sa == 1u && sb == 2u) leftKey = on.a.get(), rightKey = on.b.get();
    else if (sa == 2u && sb == 1u) leftKey = on.b.get(), rightKey = on.a.get();
    else dbfQueryFail("JOIN ... ON must compare an expression of each table");
    const DbfTable& right = *s.sources[1].table;
    // Maps a key to the rows of the second table that bear it, in table order and with duplicates
    // kept, so a first-table row that matches three of them gives three results. Null keys are
    // left out and join nothing.
    std::unordered_map<std::string, std::vector<int>> index;
    index.reserve(static_cast<size_t>(right.rowCount()));
    for (int r = 0; r < right.rowCount(); ++r) {
        if ((++tick & 4095) == 0) ctx.checkTime();
        if (right.isDeleted(r)) continue;
        const DbfValue key = ev.eval(*rightKey, DbfRow{-1, r});
        if (key.kind != DbfValue::Kind::Null) index[dbfQueryKey(key)].push_back(r);
    }
    // A condition on the first table alone is tested before the join.
    const bool whereOnLeft = whereSources == 1u;
    for (int l = 0; l < left.rowCount(); ++l) {
        if ((++tick & 4095) == 0) ctx.checkTime();
        if (left.isDeleted(l)) continue;
        // Tested once per row of the first table, so the loop over the matches need not test it
        // again. A condition that also reads the second table, or reads no column at all, waits
        // for that loop.
        if (whereOnLeft && !passes(s.where.get(), DbfRow{l, -1})) continue;
        const DbfValue key = ev.eval(*leftKey, DbfRow{l, -1});
        if (key.kind == DbfValue::Kind::Null) continue;
        auto it = index.find(dbfQueryKey(key));
        // A row without a partner is dropped, which makes this an inner join.
        if (it == index.end()) continue;
        for (int r : it->second) {
            const DbfRow row{l, r};
            if (whereOnLeft || passes(s.where.get(), row)) out.push_back(row);
        }
    }
    return out;
}

// Runs the whole sub-query and keeps its distinct keys without the nulls. It stands below
// dbfQueryRows because it calls it, and dbfQueryRows in turn evaluates through this class; an IN
// inside an IN recurses through the two.
std::unordered_set<std::string> DbfEvaluator::subQueryKeys(DbfSelect& sub) {
    std::unordered_set<std::string> keys;
    const DbfItem& item = sub.items[0];
    for (const DbfRow& row : dbfQueryRows(sub, ctx_)) {
        const DbfValue v = sub.sources[item.source].table->value(row[item.source], item.column);
        if (v.kind != DbfValue::Kind::Null) keys.insert(dbfQueryKey(v));
    }
    return keys;
}

// ---- JSON in Latin-1 ----

void dbfJsonText(std::string& out, std::string_view latin1) {
    // Bytes of 0xA0 and above go out as they are, because in Latin-1 such a byte equals its code
    // point.
    out += '"';
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || (c >= 0x80 && c < 0xA0)) {
            // The file is read as Latin-1: the code page's own characters of 0x80 to 0x9F travel escaped.
            static const char hex[] = "0123456789abcdef";
            const char32_t cp = dbfTextCodePoint(c);
            out += "\\u";
            // Writes four hex digits from the highest down: shifts of 12, 8, 4 and 0 turn 0x20AC
            // into 20ac.
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp >> shift) & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

void dbfJsonValue(std::string& out, const DbfValue& v) {
    switch (v.kind) {
        case DbfValue::Kind::Null: out += "null"; return;
        case DbfValue::Kind::Bool: out += v.flag ? "true" : "false"; return;
        case DbfValue::Kind::Text: dbfJsonText(out, dbfQueryTrimRight(v.text)); return;
        case DbfValue::Kind::Date:
            out += '"';
            out += v.text.substr(0, 4) + "-" + v.text.substr(4, 2) + "-" + v.text.substr(6, 2);
            out += '"';
            return;
        case DbfValue::Kind::Number: {
            char buf[64];
            // Below 9e15 a double holds whole numbers exactly, so the integer form loses nothing.
            // A larger one goes on to the shortest text that reads back as the same double.
            if (v.integral && std::fabs(v.number) < 9e15) {
                auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(std::llround(v.number)));
                out.append(buf, p);
                return;
            }
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v.number);
            std::string_view t(buf, static_cast<size_t>(p - buf));
            out += t;
            // A number that is not written as an integer keeps the look of a fraction: 3 goes out
            // as 3.0. A text that already has a point or an exponent is left alone.
            if (t.find_first_of(".en") == std::string_view::npos) out += ".0";
            return;
        }
    }
}

// Turns the row numbers into JSON, one object per row in the given order, or one per group with
// GROUP BY. No rows give an empty array in both cases.
std::string dbfQueryProject(DbfSelect& s, const std::vector<DbfRow>& rows, DbfRunContext& ctx) {
    std::string out = "[";
    // The 256 bytes per row are only a starting size; the string grows when rows need more.
    out.reserve(rows.size() * 256);
    size_t tick = 0;
    auto key = [&](std::string_view name) {
        dbfJsonText(out, name);
        out += ':';
    };
    if (s.groupBy) {
        struct Group {
            DbfValue key;
            // One slot per SELECT item, so its indexes match those of s.items. The slot of the
            // grouped column is not used, and an aggregate's slot stays empty until its first
            // number.
            std::vector<std::optional<double>> values;
        };
        std::map<std::string, Group> groups;  // ordered by the group's stored text
        const DbfTable& gt = *s.sources[s.groupSource].table;
        for (const DbfRow& row : rows) {
            if ((++tick & 4095) == 0) ctx.checkTime();
            // Groups are told apart by the field's stored bytes, while the value printed is read
            // once, from the first row of the group.
            const std::string gk(gt.raw(row[s.groupSource], s.groupColumn));
            auto [it, fresh] = groups.try_emplace(gk);
            Group& g = it->second;
            if (fresh) {
                g.key = gt.value(row[s.groupSource], s.groupColumn);
                g.values.resize(s.items.size());
            }
            for (size_t i = 0; i < s.items.size(); ++i) {
                const DbfItem& item = s.items[i];
                if (item.kind == DbfItem::Kind::Column) continue;
                const DbfValue v = s.sources[item.source].table->value(row[item.source], item.column);
                if (v.kind != DbfValue::Kind::Number) continue;
                auto& slot = g.values[i];
                // An empty slot takes the first number, whatever it is; starting from 0 instead
                // would give a MIN of 0 for positive numbers. For MIN the values 7, 3, 9 leave 7,
                // then 3, then 3.
                if (!slot || (item.kind == DbfItem::Kind::Min ? v.number < *slot : v.number > *slot)) slot = v.number;
            }
        }
        bool firstRow = true;
        for (auto& [gk, g] : groups) {
            out += firstRow ? "{" : ",{";
            firstRow = false;
            for (size_t i = 0; i < s.items.size(); ++i) {
                const DbfItem& item = s.items[i];
                if (i) out += ',';
                key(item.as.empty() ? s.sources[item.source].table->columns()[item.column].name : item.as);
                // An aggregate that met no number in its group goes out as null. For the others
                // the column's decimals decide the form: 3 when it has none, 3.0 otherwise.
                if (item.kind == DbfItem::Kind::Column) dbfJsonValue(out, g.key);
                else if (!g.values[i]) out += "null";
                else
                    dbfJsonValue(out, DbfValue::ofNumber(
                                          *g.values[i],
                                          s.sources[item.source].table->columns()[item.column].decimals == 0));
            }
            out += '}';
        }
        return out + "]";
    }
    bool firstRow = true;
    for (const DbfRow& row : rows) {
        if ((++tick & 4095) == 0) ctx.checkTime();
        out += firstRow ? "{" : ",{";
        firstRow = false;
        bool firstField = true;
        auto field = [&](int source, int column, const std::string& as) {
            const DbfTable& t = *s.sources[source].table;
            if (!firstField) out += ',';
            firstField = false;
            key(as.empty() ? t.columns()[column].name : as);
            // Character columns go out straight from their stored bytes.
            if (t.columns()[column].type == 'C') dbfJsonText(out, dbfQueryTrimRight(t.raw(row[source], column)));
            else dbfJsonValue(out, t.value(row[source], column));
        };
        for (const DbfItem& item : s.items) {
            if (item.kind == DbfItem::Kind::All) {
                const size_t n = s.sources[item.source].table->columns().size();
                // A star spreads into all columns in the order of columns(), and the empty last
                // argument makes each go out under its own name.
                for (size_t c = 0; c < n; ++c) field(item.source, static_cast<int>(c), "");
            } else {
                field(item.source, item.column, item.as);
            }
        }
        out += '}';
    }
    return out + "]";
}

}  // namespace

// Finds, opens and caches the table a query names. A table named twice in a run, say by a query
// and its sub-query, is read through one DbfTable.
std::shared_ptr<DbfTable> DbfRunContext::table(const std::string& latin1Path) {
    const fs::path named(dbfTextToUtf8(latin1Path));
    std::error_code ec;
    // Both folders are resolved before they are compared, so '..' steps and links count for where
    // they lead. With root /data, the folder /data/a/../b gives b, while /other gives ../other,
    // whose first part marks it as outside. A bare file name has no parent folder and is refused.
    const fs::path folder = fs::weakly_canonical(named.parent_path(), ec);
    const fs::path base = fs::weakly_canonical(root, ec);
    const fs::path rel = folder.lexically_relative(base);
    if (named.parent_path().empty() || rel.empty() || *rel.begin() == "..")
        dbfQueryFail("the table '" + named.string() + "' lies outside '" + root.string() + "'");
    const std::optional<fs::path> file = dbfFileNoCase(folder, named.filename().string());
    if (!file) dbfQueryFail("the table '" + named.string() + "' does not exist");
    // Keyed by the path that was found, not the one written, so spellings that lead to the same
    // path share an entry. A failed open throws before the cache is changed.
    const std::string cacheKey = file->string();
    if (auto it = tables.find(cacheKey); it != tables.end()) return it->second;
    Result<std::shared_ptr<DbfTable>> opened = DbfTable::open(*file);
    if (!opened.ok()) dbfQueryFail(opened.error());
    tables[cacheKey] = opened.value();
    return opened.value();
}

void DbfRunContext::checkTime() const {
    // steady_clock does not follow changes of the system time. A run stops only where a loop calls
    // this, so a new long loop over rows needs its own call.
    if (std::chrono::steady_clock::now() > deadline) dbfQueryFail("the run took longer than its time limit");
}

// The query is parsed anew on each call, so the keys cached for a sub-query last for one run,
// while opened tables remain in the context for the next. rows holds only row numbers, so the
// tables must stay open until the projection is done; the tree and the context both hold them.
std::string dbfRunQuery(const std::string& latin1Query, DbfRunContext& context) {
    DbfParser parser(latin1Query);
    std::unique_ptr<DbfSelect> s = parser.query();
    dbfQueryBind(*s, context);
    const std::vector<DbfRow> rows = dbfQueryRows(*s, context);
    return dbfQueryProject(*s, rows, context);
}

}  // namespace neska
