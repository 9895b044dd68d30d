/*
 * Turns source text into a syntax tree by recursive descent and stops at the first error.
 * parseUnit hands the text to a Parser, which tokenizes it up front and then reads declarations,
 * statements and expressions through one index into the tokens. Where a type, a call, a function
 * and a comparison can begin alike, const scanning methods look ahead without moving that index,
 * and the building methods consume tokens once the case is settled. Errors travel as exceptions up
 * to parseUnit, which turns them into a message and, for syntax errors, an offset. The same few
 * node fields serve different purposes for different kinds, so the method that builds a kind
 * defines what its fields hold.
 */
#include "base/tools/plugin_lang/plugin_parser.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/plugin_lang/plugin_tree.h"

namespace neska::plugin_lang {

namespace {

// Recursion of the parser (each level is a dozen C++ frames) and depth of the tree (chains of
// operators and selectors make it deep without recursion; the walks over it recurse).
constexpr int kMaxRecursion = 200;
// Compared with the open recursion levels plus the links of the chains still being read, so a long
// a + b + c uses up this limit and not the smaller one above.
constexpr int kMaxTreeDepth = 2000;
// Past this depth scanType answers false instead of raising an error, so the caller goes on as if
// no type stood there.
constexpr int kMaxTypeDepth = 50;

// Words that can never be names. Words such as "as", "get", "set", "on", "async", "late" and
// "static" are left out, so they stay usable as names and the parser recognizes them by their
// position. The views point at string literals, which outlive the set.
const std::unordered_set<std::string_view>& reservedWords() {
    static const std::unordered_set<std::string_view> words = {
        "assert", "break", "case", "catch", "class", "const", "continue", "default", "do", "else", "enum",
        "extends", "false", "final", "finally", "for", "if", "in", "is", "new", "null", "rethrow", "return",
        "super", "switch", "this", "throw", "true", "try", "var", "void", "while", "with", "await", "yield"};
    return words;
}

// ">>=" is missing because the lexer delivers each ">" alone; expression() joins it from three
// tokens. The backslash in "?\?=" keeps the characters from being read as a trigraph, which would
// turn them into "#".
bool isAssignmentOp(std::string_view op) {
    return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "~/=" || op == "%=" ||
           op == "?\?=" || op == "&=" || op == "|=" || op == "^=" || op == "<<=";
}

// A reading method starts at the current token and leaves i_ just past what it has read. Errors
// are thrown and end the parse, so no method restores state on failure, and an instance that has
// thrown is not used again.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Tokenizing comes first for the whole text, so an error found by the lexer near the end is
    // reported even when a grammar error lies before it.
    NodePtr unit() {
        toks_ = tokenize(text_, 0, static_cast<int>(text_.size()));
        auto u = std::make_unique<Node>(NodeKind::Unit, 0);
        while (!atEnd()) u->list.push_back(topLevel());
        return u;
    }

private:
    // --- tokens ---
    const Token& tok(int k = 0) const {
        // Lookahead past the end answers the last token, so callers peek ahead without a bounds
        // check. This needs toks_ to be non-empty, and the loops that test atEnd() need its last
        // token to be End. A negative k is valid only after a token has been consumed.
        const size_t at = static_cast<size_t>(i_ + k);
        return at < toks_.size() ? toks_[at] : toks_.back();
    }
    bool atEnd() const { return tok().kind == TokenKind::End; }
    bool isOp(std::string_view op, int k = 0) const { return tok(k).kind == TokenKind::Operator && tok(k).text == op; }
    bool isWord(std::string_view w, int k = 0) const { return tok(k).kind == TokenKind::Identifier && tok(k).text == w; }
    // Contextual words count as names here, so code that gives such a word a meaning has to test
    // for it before it asks for a name.
    bool isName(int k = 0) const { return tok(k).kind == TokenKind::Identifier && !isReservedWord(tok(k).text); }
    // True when nothing, not even a space, lies between token k and the one before it. In "a >> b"
    // the first ">" ends at 3 and the second starts at 3, so they join; in "a > > b" they do not.
    bool adjacent(int k) const { return tok(k).offset == tok(k - 1).end; }
    int offset() const { return tok().offset; }

    // Reports at the current token, so the position depends on whether the offending token was
    // already consumed. Places that must point elsewhere throw SyntaxError themselves.
    [[noreturn]] void fail(const std::string& message) const { throw SyntaxError(offset(), message); }
    [[noreturn]] void unexpected() const {
        if (atEnd()) fail("unexpected end of text");
        fail("unexpected '" + std::string(tok().text) + "'");
    }
    void expectOp(std::string_view op) {
        if (!isOp(op)) {
            if (atEnd()) fail("expected '" + std::string(op) + "' before the end of text");
            fail("expected '" + std::string(op) + "' before '" + std::string(tok().text) + "'");
        }
        ++i_;
    }
    // Takes one token exactly; functionOrVariables relies on that when it steps back over a name.
    // The argument what is the phrase put after "expected" in the message.
    std::string name(const char* what) {
        if (!isName()) {
            if (atEnd()) fail(std::string("expected ") + what + " before the end of text");
            fail(std::string("expected ") + what + ", found '" + std::string(tok().text) + "'");
        }
        return std::string(toks_[i_++].text);
    }
    bool takeOp(std::string_view op) {
        if (!isOp(op)) return false;
        ++i_;
        return true;
    }
    bool takeWord(std::string_view w) {
        if (!isWord(w)) return false;
        ++i_;
        return true;
    }

    // Held as a local by the recursive methods, it counts a level for as long as the call runs. A
    // pair of parentheses costs two levels, one in expression() and one in unary(), so about 100
    // nested pairs reach the limit of 200. When the constructor throws, the destructor does not
    // run and depth_ stays raised, which no longer matters because the parse is over.
    struct Deeper {
        explicit Deeper(Parser& p) : p(p) {
            if (++p.depth_ > kMaxRecursion || p.depth_ + p.chain_ > kMaxTreeDepth) p.fail("nesting too deep");
        }
        ~Deeper() { --p.depth_; }
        Parser& p;
    };
    // One more link of a chain (a + b + c, a.b.c): deepens the tree without recursion.
    void link(int& links) {
        // The caller's links remembers how much this chain added, so that the caller can take the
        // same amount off chain_ when its loop ends. Without that, separate short chains would add
        // up over the whole text.
        ++chain_;
        ++links;
        if (depth_ + chain_ > kMaxTreeDepth) fail("nesting too deep");
    }

    NodePtr make(NodeKind k, int at) { return std::make_unique<Node>(k, at); }

    // --- types ---
    // Whether a type starts at token k; answers the token after it in end (no tree is built).
    bool scanType(int k, int& end, int depth = 0) const {
        if (depth > kMaxTypeDepth) return false;
        // "void" is the one reserved word that may begin a type. type() makes the same test and
        // the two must agree, because callers run type() on the strength of a successful scan.
        if (!(tok(k).kind == TokenKind::Identifier && (!isReservedWord(tok(k).text) || tok(k).text == "void")))
            return false;
        ++k;
        // One prefix at most, as in lib.Name; a second "." is left for the caller to judge.
        if (isOp(".", k) && isName(k + 1)) k += 2;
        if (isOp("<", k)) {
            if (!scanTypeArgs(k, k, depth)) return false;
        }
        // The start of a conditional passes as a nullable type: "a ? b : c;" scans as the type a?
        // with b after it. Callers therefore check what follows the scanned type; here the ":"
        // after b shows that it was no declaration.
        if (isOp("?", k)) ++k;
        end = k;
        return true;
    }
    // Starts at the "<" and answers the token after the matching ">". For Map<String, List<int>>
    // the "<" is token 1, the inner list takes the ">" at 7, the outer one the ">" at 8, and end
    // becomes 9. This works because ">>" arrives as two tokens.
    bool scanTypeArgs(int k, int& end, int depth) const {
        ++k;
        for (;;) {
            int e = 0;
            if (!scanType(k, e, depth + 1)) return false;
            k = e;
            if (isOp(",", k)) {
                ++k;
                continue;
            }
            if (!isOp(">", k)) return false;
            end = k + 1;
            return true;
        }
    }

    // The consuming counterpart of scanType: it builds the node and throws where the scan would
    // answer false. Type arguments go into the node's own list, and a prefix is joined into the
    // text, as in "lib.Name".
    NodePtr type() {
        Deeper d(*this);
        auto t = make(NodeKind::Type, offset());
        if (!(tok().kind == TokenKind::Identifier && (!isReservedWord(tok().text) || tok().text == "void")))
            fail(atEnd() ? "expected a type before the end of text" : "expected a type, found '" + std::string(tok().text) + "'");
        t->text = toks_[i_++].text;
        // Caught by name here, since otherwise the "(" would lead to a less helpful message about
        // whatever the caller expected next.
        if (t->text == "Function" && isOp("(")) fail("function types are not supported");
        if (isOp(".") && isName(1)) {
            ++i_;
            t->text += "." + std::string(toks_[i_++].text);
        }
        if (isOp("<")) {
            ++i_;
            do t->list.push_back(type());
            while (takeOp(","));
            expectOp(">");
        }
        if (takeOp("?")) t->nullable = true;
        return t;
    }
    // Type arguments that belong to a call or a literal and not to a type name, so they get a list
    // node of their own.
    NodePtr typeArgs() {
        auto l = make(NodeKind::TypeList, offset());
        expectOp("<");
        do l->list.push_back(type());
        while (takeOp(","));
        expectOp(">");
        return l;
    }

    // --- declarations ---
    std::vector<NodePtr> annotations() {
        std::vector<NodePtr> out;
        while (isOp("@")) {
            auto n = make(NodeKind::Annotation, offset());
            ++i_;
            n->text = name("an annotation name");
            if (isOp(".") && isName(1)) {
                ++i_;
                n->text += "." + std::string(toks_[i_++].text);
            }
            if (isOp("(")) {
                // Marks that parentheses were written, so that @A() and @A stay distinguishable
                // although both have an empty argument list.
                n->keyword = "(";
                arguments(*n);
            }
            out.push_back(std::move(n));
        }
        return out;
    }

    // Where a declaration begins: its documentation comment when it has one.
    int declStart() const { return tok().docOffset >= 0 ? tok().docOffset : tok().offset; }

    NodePtr topLevel() {
        // Read before the annotations are consumed: the documentation comment hangs on the first
        // token of the declaration, which is the "@" when there are annotations.
        const int start = declStart();
        auto notes = annotations();
        NodePtr n;
        if (isWord("import")) {
            n = make(NodeKind::Import, offset());
            ++i_;
            // The name must be a single literal without interpolation. An empty literal has no
            // parts at all, which is why the next step tests for that before it reads parts[0].
            if (tok().kind != TokenKind::String || tok().parts.size() > 1 || (tok().parts.size() == 1 && tok().parts[0].isExpression))
                fail("expected the library's name in quotes after 'import'");
            n->text = tok().parts.empty() ? "" : tok().parts[0].text;
            ++i_;
            if (isWord("as") || isWord("show") || isWord("hide") || isWord("deferred"))
                fail("'" + std::string(tok().text) + "' in an import is not supported");
            expectOp(";");
        } else if (isWord("export") || isWord("part") || isWord("library") || isWord("typedef")) {
            fail("'" + std::string(tok().text) + "' is not supported");
        } else if (isWord("class") || (isWord("abstract") && isWord("class", 1))) {
            n = classDecl();
        } else if (isWord("mixin") && isName(1)) {
            // "mixin" and "extension" are not reserved, so they open a declaration only when a
            // fitting word follows. "mixin() { }" still parses as a function called mixin.
            n = mixinDecl();
        } else if (isWord("extension") && (isName(1) || isWord("on", 1))) {
            n = extensionDecl();
        } else if (isWord("enum")) {
            n = enumDecl();
        } else {
            n = functionOrVariables("", true);
        }
        n->startOffset = start;
        // Annotations stay in the tree on functions only. Before other declarations they are
        // checked for syntax and then dropped.
        if (n->kind == NodeKind::Function)
            for (auto& a : notes) n->list.push_back(std::move(a));
        return n;
    }

    // Reads the braces of a class, mixin or extension into owner.list. className is what tells a
    // constructor from other members, so the owner's name must be read before this is called.
    void members(Node& owner, const std::string& className) {
        expectOp("{");
        while (!isOp("}")) {
            if (atEnd()) fail("expected '}' to close '" + owner.text + "'");
            const int start = declStart();
            auto notes = annotations();
            NodePtr m;
            const bool isStatic = takeWord("static");
            // The class name opens a constructor only before "(" or ".". In class Point,
            // "Point(this.x);" and "Point.zero();" are constructors, while in "Point other;" the
            // word is the type of a field.
            const bool named = isWord(className) && (isOp("(", 1) || isOp(".", 1));
            // The same test one token later, to separate "const Point(this.x);" from a constant
            // whose type is the class.
            const bool constNamed = isWord("const") && isWord(className, 1) && (isOp("(", 2) || isOp(".", 2));
            if (!isStatic && (isWord("factory") || named || constNamed)) {
                m = constructor(className);
            } else {
                m = functionOrVariables(className, false);
                m->isStatic = isStatic;
            }
            m->startOffset = start;
            if (m->kind == NodeKind::Function)
                for (auto& a : notes) m->list.push_back(std::move(a));
            owner.list.push_back(std::move(m));
        }
        ++i_;
    }

    // The superclass goes into a, the mixins into b, the interfaces into c and the members into
    // list; a clause that is absent leaves its field unset. The clauses are accepted in this order
    // alone, because members() then insists on "{".
    NodePtr classDecl() {
        auto c = make(NodeKind::Class, offset());
        if (takeWord("abstract")) c->isAbstract = true;
        ++i_;
        c->text = name("a class name");
        if (isOp("<")) fail("generic classes are not supported");
        if (takeWord("extends")) c->a = type();
        if (isWord("with")) {
            ++i_;
            c->b = typeList();
        }
        if (takeWord("implements")) c->c = typeList();
        members(*c, c->text);
        return c;
    }
    NodePtr typeList() {
        auto l = make(NodeKind::TypeList, offset());
        do l->list.push_back(type());
        while (takeOp(","));
        return l;
    }
    // The types after "on" go into b, the field that holds the mixins in a class node, so code
    // that reads b has to look at the kind first.
    NodePtr mixinDecl() {
        auto m = make(NodeKind::Mixin, offset());
        ++i_;
        m->text = name("a mixin name");
        if (takeWord("on")) m->b = typeList();
        members(*m, m->text);
        return m;
    }
    NodePtr extensionDecl() {
        auto e = make(NodeKind::Extension, offset());
        ++i_;
        // The name is optional. Since "on" is tested first, an extension cannot itself be named
        // on.
        if (!isWord("on")) e->text = name("an extension name");
        if (!takeWord("on")) fail("expected 'on' in the extension");
        e->a = type();
        members(*e, e->text);
        return e;
    }
    NodePtr enumDecl() {
        auto e = make(NodeKind::Enum, offset());
        ++i_;
        e->text = name("an enum name");
        expectOp("{");
        // A comma may follow the last value: after it the loop sees "}" and ends. Without a comma
        // the loop stops, and the closing brace is then required.
        while (!isOp("}")) {
            auto v = make(NodeKind::Identifier, offset());
            v->text = name("an enum value");
            e->list.push_back(std::move(v));
            if (!takeOp(",")) break;
        }
        expectOp("}");
        return e;
    }

    // Parameters go into b, the body into c and the initializers into d, which stays unset when
    // there is no ":". A named constructor keeps its full name in text, such as "Point.zero".
    NodePtr constructor(const std::string& className) {
        auto c = make(NodeKind::Constructor, offset());
        if (takeWord("factory")) c->keyword = "factory";
        else if (takeWord("const")) c->keyword = "const";
        c->text = name("the class name");
        if (c->text != className) fail("a constructor must be named after its class");
        if (takeOp(".")) c->text += "." + name("a constructor name");
        c->b = parameters();
        if (takeOp(":")) {
            // Initializers are read as ordinary expressions, so ": x = 1, y = 2" gives two
            // Assignment nodes.
            c->d = make(NodeKind::TypeList, offset());
            do c->d->list.push_back(expression());
            while (takeOp(","));
        }
        c->c = body(true);
        return c;
    }

    // A function, getter, setter or variables, after the annotations and "static".
    NodePtr functionOrVariables(const std::string& className, bool topLevel) {
        const int at = offset();
        if (isWord("external") || isWord("abstract") || isWord("covariant")) fail("'" + std::string(tok().text) + "' is not supported");
        // The word can come first, after a plain return type as in "bool operator ==", or after a
        // nullable one as in "T? operator ==", where the "?" is a token too. With "(" right after
        // it at the second place, operator is taken as an ordinary name.
        if (isWord("operator") || (isWord("operator", 1) && !isOp("(", 2)) || isWord("operator", 2))
            fail("operator declarations are not supported");
        if (isWord("var") || isWord("final") || isWord("const") || isWord("late")) {
            auto v = variables();
            expectOp(";");
            return v;
        }
        NodePtr returnType;
        int afterType = 0;
        // A name alone also scans as a type, so the following token decides. In "int f()" an
        // identifier follows int, which makes int the return type; in "f()" a "(" follows and f is
        // the name itself.
        if (scanType(0, afterType) && tok(afterType).kind == TokenKind::Identifier) returnType = type();
        auto f = make(NodeKind::Function, at);
        // The word marks an accessor only when a name follows it. In "int get size => 3;" it does;
        // in "int get() { }" the method is called get.
        if ((isWord("get") || isWord("set")) && isName(1)) {
            (tok().text == "get" ? f->isGetter : f->isSetter) = true;
            ++i_;
        }
        f->text = name(topLevel ? "a declaration" : "a member name");
        if (!className.empty() && f->text == className && !f->isGetter && !f->isSetter) fail("a constructor cannot have a return type");
        // Without "(" this was a variable after all. A type is required for it, and the error
        // points at the start of the declaration, since by now the name has been consumed.
        if (!isOp("(") && !f->isGetter) {
            if (f->isSetter) expectOp("(");
            if (!returnType) throw SyntaxError(at, "expected 'var', 'final', 'const' or a type before '" + f->text + "'");
            // Variables with a type: "int a = 1, b;".
            auto v = make(NodeKind::Variables, at);
            v->a = std::move(returnType);
            // Steps back over the name just read, because declarators() reads the first name
            // itself.
            i_--;
            declarators(*v);
            expectOp(";");
            return v;
        }
        f->a = std::move(returnType);
        // A getter has no parameter list, so b stays unset for it, whereas "f()" has an empty
        // Parameters node.
        if (!f->isGetter) {
            if (isOp("<")) fail("generic functions are not supported");
            f->b = parameters();
        }
        f->c = body(true);
        // body() leaves its modifier in the body's keyword. As the other modifiers are refused
        // there, the value is "async" or empty.
        f->isAsync = f->c->keyword == "async";
        f->keyword = f->c->keyword;
        return f;
    }

    // Does not take the closing ";", so that declarations, statements and the header of a for loop
    // can share it; each caller expects the ";" itself.
    NodePtr variables() {
        auto v = make(NodeKind::Variables, offset());
        // The callers let "late" through to here so that it gets this message and is not mistaken
        // for a type name.
        if (takeWord("late")) fail("'late' is not supported");
        if (isWord("var") || isWord("final") || isWord("const")) v->keyword = toks_[i_++].text;
        int afterType = 0;
        // In "final x = 1" the x scans as a type but "=" follows, so there is none; in "final int
        // x = 1" an identifier follows and int is taken.
        if (scanType(0, afterType) && tok(afterType).kind == TokenKind::Identifier) v->a = type();
        declarators(*v);
        return v;
    }
    // The type belongs to the enclosing Variables node and is shared by all its names; a
    // declarator holds its own name and, in a, its initial value if it has one.
    void declarators(Node& v) {
        do {
            auto d = make(NodeKind::Declarator, offset());
            d->text = name("a variable name");
            if (takeOp("=")) d->a = expression();
            v.list.push_back(std::move(d));
        } while (takeOp(","));
    }

    NodePtr parameters() {
        auto ps = make(NodeKind::Parameters, offset());
        expectOp("(");
        while (!isOp(")")) {
            // The optional group must come last: after its closing bracket one comma may follow,
            // then ")" is required. The opening bracket is kept in each parameter's keyword, so
            // "(int a, {int b = 2})" gives a the keyword "" and b the keyword "{".
            if (isOp("[") || isOp("{")) {
                const std::string group = std::string(toks_[i_++].text);
                const std::string close = group == "[" ? "]" : "}";
                while (!isOp(close)) {
                    ps->list.push_back(parameter(group));
                    if (!takeOp(",")) break;
                }
                expectOp(close);
                takeOp(",");
                break;
            }
            ps->list.push_back(parameter(""));
            if (!takeOp(",")) break;
        }
        expectOp(")");
        return ps;
    }
    NodePtr parameter(const std::string& group) {
        auto p = make(NodeKind::Parameter, offset());
        p->keyword = group;
        if (group == "{" && takeWord("required")) p->isRequired = true;
        if (isWord("final") || isWord("var")) ++i_;
        // A parameter that sets a field keeps the prefix in its text, as "this.x", and has no type
        // of its own.
        if (isWord("this") && isOp(".", 1)) {
            i_ += 2;
            p->text = "this." + name("a field name");
        } else {
            int afterType = 0;
            if (scanType(0, afterType) && tok(afterType).kind == TokenKind::Identifier) p->a = type();
            p->text = name("a parameter name");
        }
        if (isOp("(")) fail("function-typed parameters are not supported");
        // Named parameters accept ":" as well as "=" before the default value. The default is read
        // in either case only inside a group.
        if (takeOp("=") || (group == "{" && takeOp(":"))) {
            if (group.empty()) fail("a default value needs [ ] or { } around the parameter");
            p->b = expression();
        }
        return p;
    }

    // A body: block, "=> expression" (with ";" when it ends a declaration) or ";" alone.
    NodePtr body(bool declaration) {
        std::string modifier;
        if (isWord("async") || isWord("sync")) {
            modifier = toks_[i_++].text;
            // The word was consumed just above, so adjacent(0) compares the "*" with it: "async*"
            // matches and "async *" does not.
            if (isOp("*") && adjacent(0)) {
                ++i_;
                modifier += "*";
                fail("generator functions (" + modifier + ") are not supported");
            }
            if (modifier == "sync") fail("expected a body after 'sync'");
        }
        NodePtr b;
        if (isOp("=>")) {
            b = make(NodeKind::ExpressionBody, offset());
            ++i_;
            b->a = expression();
            // In a function expression the "=>" body ends where its expression ends, at a "," or
            // ")" that belongs to the surrounding code, so no ";" may be demanded there.
            if (declaration) expectOp(";");
        } else if (isOp("{")) {
            b = block();
        } else if (declaration && modifier.empty() && isOp(";")) {
            b = make(NodeKind::EmptyBody, offset());
            ++i_;
        } else {
            fail(atEnd() ? "expected a function body before the end of text" : "expected a function body, found '" + std::string(tok().text) + "'");
        }
        b->keyword = modifier;
        return b;
    }

    // --- statements ---
    NodePtr block() {
        Deeper d(*this);
        auto b = make(NodeKind::Block, offset());
        expectOp("{");
        while (!isOp("}")) {
            if (atEnd()) fail("expected '}' before the end of text");
            b->list.push_back(statement());
        }
        ++i_;
        return b;
    }

    // Whether a local function starts here: [type] name ( ... ) followed by a body.
    bool atLocalFunction(int k) const {
        // A name and "(" also begin a call. What follows the matching ")" decides: "f(x) { }" is a
        // function and "f(x);" is a call.
        if (!isName(k) || !isOp("(", k + 1)) return false;
        const int close = matchingClose(k + 1);
        // matchingClose answers an absolute index while isOp counts from i_. With i_ at 10 and the
        // ")" at 14, the token after it is 14 - 10 + 1 = 5 tokens ahead.
        return close > 0 && (isOp("{", close - i_ + 1) || isOp("=>", close - i_ + 1) || isWord("async", close - i_ + 1));
    }
    // The token index of the ")" that closes the "(" at relative k, or -1.
    int matchingClose(int k) const {
        // The three kinds of bracket share one counter and are not paired with each other. Only
        // the bracket that brings the counter back to 0 is checked, and it must be ")".
        int depth = 0;
        for (size_t j = static_cast<size_t>(i_ + k); j < toks_.size(); ++j) {
            const Token& t = toks_[j];
            if (t.kind == TokenKind::End) return -1;
            if (t.kind != TokenKind::Operator) continue;
            if (t.text == "(" || t.text == "[" || t.text == "{") ++depth;
            else if (t.text == ")" || t.text == "]" || t.text == "}") {
                if (--depth == 0) return t.text == ")" ? static_cast<int>(j) : -1;
            }
        }
        return -1;
    }

    // The order of the tests matters: fixed keywords first, then local functions and typed
    // variables by lookahead, and an expression as the last resort. A "{" here is always a block,
    // so a statement cannot begin with a map or set literal.
    NodePtr statement() {
        Deeper d(*this);
        const int at = offset();
        if (isOp("{")) return block();
        if (isOp(";")) {
            ++i_;
            return make(NodeKind::EmptyStatement, at);
        }
        if (tok().kind == TokenKind::Identifier) {
            const std::string& w = std::string(tok().text);
            if (w == "var" || w == "final" || w == "const" || w == "late") {
                // "const" before "[", "{" or "<" begins a constant literal, which is an
                // expression, so it falls through to the expression statement.
                if (!(w == "const" && (isOp("[", 1) || isOp("{", 1) || isOp("<", 1)))) {
                    auto v = variables();
                    expectOp(";");
                    return v;
                }
            }
            if (w == "if") return ifStatement();
            if (w == "for") return forStatement();
            if (w == "while") {
                auto n = make(NodeKind::While, at);
                ++i_;
                expectOp("(");
                n->a = expression();
                expectOp(")");
                n->b = statement();
                return n;
            }
            if (w == "do") {
                auto n = make(NodeKind::Do, at);
                ++i_;
                n->b = statement();
                if (!takeWord("while")) fail("expected 'while' after the body of 'do'");
                expectOp("(");
                n->a = expression();
                expectOp(")");
                expectOp(";");
                return n;
            }
            if (w == "switch") return switchStatement();
            if (w == "try") return tryStatement();
            if (w == "return") {
                auto n = make(NodeKind::Return, at);
                ++i_;
                if (!isOp(";")) n->a = expression();
                expectOp(";");
                return n;
            }
            if (w == "break" || w == "continue") {
                auto n = make(w == "break" ? NodeKind::Break : NodeKind::Continue, at);
                ++i_;
                if (isName()) fail("labels are not supported");
                expectOp(";");
                return n;
            }
            if (w == "rethrow") {
                ++i_;
                expectOp(";");
                return make(NodeKind::Rethrow, at);
            }
            if (w == "assert" || w == "yield") fail("'" + w + "' is not supported");
            if (isName() && isOp(":", 1)) fail("labels are not supported");
            // A local function, with or without a return type.
            if (atLocalFunction(0)) return localFunction(nullptr, declStart());
            int afterType = 0;
            if (scanType(0, afterType)) {
                const int k = afterType;
                if (atLocalFunction(k)) {
                    // Must be taken before type() moves on, because a documentation comment is
                    // attached to the first token of the return type.
                    const int start = declStart();
                    auto t = type();
                    return localFunction(std::move(t), start);
                }
                // The token after the name confirms the declaration. "as" is not reserved, so "x
                // as T;" looks like a type x and a variable named as until the T after it rules
                // that out.
                if (isName(k) && (isOp("=", k + 1) || isOp(";", k + 1) || isOp(",", k + 1))) {
                    auto v = make(NodeKind::Variables, at);
                    v->a = type();
                    declarators(*v);
                    expectOp(";");
                    return v;
                }
            }
        }
        auto n = make(NodeKind::ExpressionStatement, at);
        n->a = expression();
        expectOp(";");
        return n;
    }

    NodePtr localFunction(NodePtr returnType, int start) {
        // The return type's offset has to be read before the node is moved into f->a two steps
        // below. Without a return type the function is placed at its name.
        auto f = make(NodeKind::Function, returnType ? returnType->offset : offset());
        f->startOffset = start;
        f->a = std::move(returnType);
        f->text = name("a function name");
        f->b = parameters();
        f->c = body(true);
        f->isAsync = f->c->keyword == "async";
        f->keyword = f->c->keyword;
        return f;
    }

    // In "if (a) if (b) x(); else y();" the inner call sees the "else" first, so it belongs to the
    // nearest "if".
    NodePtr ifStatement() {
        auto n = make(NodeKind::If, offset());
        ++i_;
        expectOp("(");
        n->a = expression();
        expectOp(")");
        n->b = statement();
        if (takeWord("else")) n->c = statement();
        return n;
    }

    NodePtr forStatement() {
        const int at = offset();
        ++i_;
        expectOp("(");
        // for (var x in ...), for (T x in ...), for (x in ...)
        int afterType = 0;
        // From here k becomes the index of a possible loop variable: 0 for "x in", 1 for "var x
        // in" or "int x in", 2 for "final int x in". The scan cannot mistake "in" for the variable
        // because it is reserved. When no "in" follows token k, this is the three-part form.
        const bool declared = isWord("var") || isWord("final");
        int k = declared ? 1 : 0;
        if (!declared && scanType(0, afterType) && isName(afterType)) k = afterType;
        else if (declared && scanType(1, afterType) && isName(afterType)) k = afterType;
        if (isName(k) && isWord("in", k + 1)) {
            auto n = make(NodeKind::ForIn, at);
            // A bare name refers to a variable that already exists and becomes an Identifier;
            // otherwise a Variables node with one declarator declares a new one.
            if (k == 0 && !declared) {
                n->a = make(NodeKind::Identifier, offset());
                n->a->text = toks_[i_++].text;
            } else {
                auto v = make(NodeKind::Variables, offset());
                if (declared) v->keyword = toks_[i_++].text;
                // If "in" comes next, the current word is the variable itself; otherwise a type
                // still stands before it.
                if (isName() && !isWord("in", 1)) v->a = type();
                auto dcl = make(NodeKind::Declarator, offset());
                dcl->text = name("a loop variable");
                v->list.push_back(std::move(dcl));
                n->a = std::move(v);
            }
            ++i_;  // in
            n->b = expression();
            expectOp(")");
            n->c = statement();
            return n;
        }
        // The start goes into a, the condition into b, the updates into list and the body into c,
        // which also holds the body in the other form. Parts left out, as in "for (;;)", leave
        // their fields unset.
        auto n = make(NodeKind::For, at);
        if (!isOp(";")) {
            if (isWord("var") || isWord("final")) {
                n->a = variables();
            } else if (scanType(0, afterType) && isName(afterType) &&
                       (isOp("=", afterType + 1) || isOp(";", afterType + 1) || isOp(",", afterType + 1))) {
                n->a = make(NodeKind::Variables, offset());
                n->a->a = type();
                declarators(*n->a);
            } else {
                n->a = expression();
            }
        }
        expectOp(";");
        if (!isOp(";")) n->b = expression();
        expectOp(";");
        if (!isOp(")")) {
            do n->list.push_back(expression());
            while (takeOp(","));
        }
        expectOp(")");
        n->c = statement();
        return n;
    }

    NodePtr switchStatement() {
        auto n = make(NodeKind::Switch, offset());
        ++i_;
        expectOp("(");
        n->a = expression();
        expectOp(")");
        expectOp("{");
        while (!isOp("}")) {
            // A case keeps its value in a; for "default" a stays unset, which is how the two are
            // told apart.
            auto c = make(NodeKind::Case, offset());
            if (takeWord("case")) {
                c->a = expression();
            } else if (!takeWord("default")) {
                fail(atEnd() ? "expected '}' before the end of text" : "expected 'case' or 'default', found '" + std::string(tok().text) + "'");
            }
            expectOp(":");
            // Statements run until the next label or the closing brace, so in "case 1: case 2:
            // f();" the first case has an empty list and the second holds the call.
            while (!isWord("case") && !isWord("default") && !isOp("}")) {
                if (atEnd()) fail("expected '}' before the end of text");
                c->list.push_back(statement());
            }
            n->list.push_back(std::move(c));
        }
        ++i_;
        return n;
    }

    NodePtr tryStatement() {
        auto n = make(NodeKind::Try, offset());
        ++i_;
        n->a = block();
        while (isWord("on") || isWord("catch")) {
            // The type after "on" goes into a, the exception's name into text, the stack trace's
            // name into keyword and the block into b. "on T { }" has no names and "catch (e) { }"
            // has no type.
            auto c = make(NodeKind::Catch, offset());
            if (takeWord("on")) c->a = type();
            if (takeWord("catch")) {
                expectOp("(");
                c->text = name("the exception's name");
                if (takeOp(",")) c->keyword = name("the stack trace's name");
                expectOp(")");
            }
            c->b = block();
            n->list.push_back(std::move(c));
        }
        if (takeWord("finally")) n->b = block();
        if (n->list.empty() && !n->b) fail("expected 'on', 'catch' or 'finally' after the block of 'try'");
        return n;
    }

    // --- expressions ---
    NodePtr expression() {
        Deeper d(*this);
        const int at = offset();
        // A throw is accepted at the start of an expression, which allows "=> throw e", but not as
        // an operand, since unary() does not know the word.
        if (takeWord("throw")) {
            auto t = make(NodeKind::Throw, at);
            t->a = expression();
            return t;
        }
        auto lhs = conditional();
        if (isOp("..") || isOp("?..")) fail("cascades ('..') are not supported");
        std::string op;
        int count = 0;
        if (tok().kind == TokenKind::Operator && isAssignmentOp(tok().text)) {
            op = tok().text;
            count = 1;
        } else if (isOp(">") && isOp(">", 1) && adjacent(1) && isOp("=", 2) && adjacent(2)) {
            op = ">>=";
            count = 3;
        }
        if (count == 0) return lhs;
        // Only names, members and indexed elements can be assigned. Parentheses have a node of
        // their own, so "(a) = 1" is refused.
        if (lhs->kind != NodeKind::Identifier && lhs->kind != NodeKind::Member && lhs->kind != NodeKind::Index)
            fail("cannot assign to this expression");
        i_ += count;
        auto n = make(NodeKind::Assignment, lhs->offset);
        n->text = op;
        n->a = std::move(lhs);
        // Recursing for the right side makes assignment group to the right: "a = b = 1" becomes a
        // = (b = 1).
        n->b = expression();
        return n;
    }

    NodePtr conditional() {
        auto c = binary(0);
        if (!isOp("?")) return c;
        ++i_;
        // The offset is read from c before the next step moves it away. Both branches are full
        // expressions, so "a ? b : c ? d : e" groups as a ? b : (c ? d : e).
        auto n = make(NodeKind::Conditional, c->offset);
        n->a = std::move(c);
        n->b = expression();
        expectOp(":");
        n->c = expression();
        return n;
    }

    // The binary operator at the current token, its level (0 loosest, 10 tightest) and how many
    // tokens it takes; "" when there is none.
    std::string_view binaryOp(int& level, int& count) const {
        // Only the operators joined from two ">" or "=" tokens raise this above 1. level may be
        // set even when no operator is found, so a caller has to test the result for empty before
        // it looks at level.
        count = 1;
        const Token& t = tok();
        if (t.kind == TokenKind::Identifier) {
            level = 4;
            if (t.text == "is") return "is";
            if (t.text == "as") return "as";
            return {};
        }
        if (t.kind != TokenKind::Operator || t.text.empty()) return {};
        const std::string_view op = t.text;
        switch (op[0]) {
        case '?': level = 0; return op == "??" ? op : std::string_view();
        case '|': level = op == "||" ? 1 : 5; return op == "||" || op == "|" ? op : std::string_view();
        case '&': level = op == "&&" ? 2 : 7; return op == "&&" || op == "&" ? op : std::string_view();
        case '=': level = 3; return op == "==" ? op : std::string_view();
        case '!': level = 3; return op == "!=" ? op : std::string_view();
        case '<':
            if (op == "<<") return level = 8, op;
            level = 4;
            return op == "<" || op == "<=" ? op : std::string_view();
        case '>':
            // ">=" and ">>" are put together here from touching tokens. The literals returned
            // cover both of them, while the other operators are views into the source.
            if (isOp("=", 1) && adjacent(1)) return level = 4, count = 2, ">=";
            if (isOp(">", 1) && adjacent(1)) {
                if (isOp("=", 2) && adjacent(2)) return {};  // >>=
                return level = 8, count = 2, ">>";
            }
            return level = 4, op;
        case '^': level = 6; return op == "^" ? op : std::string_view();
        case '+':
        // The size test leaves "++", "--" and "+=" to the methods that handle them.
        case '-': level = 9; return op.size() == 1 ? op : std::string_view();
        case '*':
        case '/':
        case '%': level = 10; return op.size() == 1 ? op : std::string_view();
        case '~': level = 10; return op == "~/" ? op : std::string_view();
        default: return {};
        }
    }

    // Operators by precedence climbing: the operand, then each operator of at least minLevel.
    NodePtr binary(int minLevel) {
        // Recursion on the right operand raises minLevel each time, so one run of binary operators
        // nests only as deep as there are levels. Deeper nesting has to pass through unary(),
        // which counts it.
        auto left = unary();
        int links = 0;
        for (;;) {
            int level = 0, count = 0;
            const std::string op(binaryOp(level, count));
            if (op.empty() || level < minLevel) break;
            // The loop wraps left in one more node on each round, which deepens the tree without a
            // recursive call that Deeper would see.
            link(links);
            // The right side is a type and not an operand, so it is read by type(). The continue
            // also skips the check below, which lets "x as num as int" chain.
            if (op == "is" || op == "as") {
                ++i_;
                auto n = make(op == "is" ? NodeKind::Is : NodeKind::As, left->offset);
                n->keyword = op;
                if (op == "is" && isOp("!")) {
                    ++i_;
                    n->keyword = "is!";
                }
                n->a = std::move(left);
                n->b = type();
                left = std::move(n);
                continue;
            }
            i_ += count;
            auto n = make(NodeKind::Binary, left->offset);
            n->text = op;
            n->a = std::move(left);
            // level + 1 makes equal operators group to the left: in "a - b - c" the right side
            // stops at the second "-" (9 < 10), giving (a - b) - c. In "a + b * c" the "*" has
            // level 10 and stays in the right side, giving a + (b * c).
            n->b = binary(level + 1);
            left = std::move(n);
            // == and the relational operators do not chain.
            if (level == 3 || level == 4) {
                // Looks at the next operator without consuming it. "a < b < c" is refused because
                // both are level 4; "a < b == c" passes, since "==" is level 3.
                int l2 = 0, c2 = 0;
                const std::string_view again = binaryOp(l2, c2);
                if (!again.empty() && l2 == level && again != "is" && again != "as")
                    fail("'" + std::string(again) + "' cannot follow '" + op + "' without parentheses");
            }
        }
        // Gives back what this chain added, so that its siblings start from the depth of their
        // surroundings.
        chain_ -= links;
        return left;
    }

    // Prefix operators bind looser than selectors and tighter than binary operators: "-a.b" is
    // -(a.b) and "-a + b" is (-a) + b. Each one recurses, so "!!x" nests two Prefix nodes.
    NodePtr unary() {
        Deeper d(*this);
        const int at = offset();
        if (isOp("!") || isOp("-") || isOp("~") || isOp("++") || isOp("--")) {
            auto n = make(NodeKind::Prefix, at);
            n->text = toks_[i_++].text;
            n->a = unary();
            return n;
        }
        if (isWord("await")) {
            ++i_;
            auto n = make(NodeKind::Await, at);
            n->a = unary();
            return n;
        }
        return postfix();
    }

    // Wraps the expression read so far in one node for each selector: "a.b(c)[0]" becomes an Index
    // around a Call around a Member around a. All of them take the offset of a, the start of the
    // whole chain.
    NodePtr postfix() {
        auto e = primary();
        int links = 0;
        for (;;) {
            const int at = offset();
            if (isOp(".") || isOp("?.")) {
                link(links);
                auto n = make(NodeKind::Member, e->offset);
                // Keeps "." or "?.", which is what separates a plain access from one that skips
                // null.
                n->keyword = toks_[i_++].text;
                n->text = name("a member name");
                n->a = std::move(e);
                e = std::move(n);
            } else if (isOp("[")) {
                link(links);
                ++i_;
                auto n = make(NodeKind::Index, e->offset);
                n->a = std::move(e);
                n->b = expression();
                expectOp("]");
                e = std::move(n);
            } else if (isOp("(")) {
                link(links);
                auto n = make(NodeKind::Call, e->offset);
                n->a = std::move(e);
                arguments(*n);
                e = std::move(n);
            } else if (int end = 0; isOp("<") && scanTypeArgs(0, end, 0) &&
                                    (isOp("(", end) || (isOp(".", end) && isName(end + 1)))) {
                // The scan got through the type arguments and found "(" or a named member after
                // them, which is what separates "f<int>(x)" from the comparison "a < b". Since end
                // is counted from the current token, it must be used before anything is consumed.
                if (isOp(".", end)) refuseNamedConstructor(*e, end);
                link(links);
                auto n = make(NodeKind::Call, e->offset);
                n->b = typeArgs();
                n->a = std::move(e);
                arguments(*n);
                e = std::move(n);
            } else if (isOp("!") && !(isOp("=", 1) && adjacent(1))) {
                link(links);
                ++i_;
                auto n = make(NodeKind::Postfix, e->offset);
                n->text = "!";
                n->a = std::move(e);
                e = std::move(n);
            } else if (isOp("++") || isOp("--")) {
                link(links);
                auto n = make(NodeKind::Postfix, e->offset);
                n->text = toks_[i_++].text;
                n->a = std::move(e);
                e = std::move(n);
            } else {
                (void)at;
                break;
            }
        }
        chain_ -= links;
        return e;
    }
    // Map<K, V>.from(m), List<T>.filled(n, v): a named constructor with type arguments, which the
    // subset has not. Named here, as a comparison would read it as '<' then '>'. end: the '.'.
    [[noreturn]] void refuseNamedConstructor(const Node& target, int end) const {
        const std::string type = target.kind == NodeKind::Identifier ? target.text : "a type";
        const std::string member(tok(end + 1).text);
        std::string message = "named constructors with type arguments ('" + type + "<…>." + member + "') are not supported";
        if ((member == "from" || member == "of") && (type == "List" || type == "Map" || type == "Set")) {
            // Copies the type arguments from the source as written, from the current "<" up to the
            // ">" before the dot. List<int>.from(m) thus yields "<int>[...x]" as the suggestion,
            // and a Map or Set yields the form with braces.
            const std::string args(text_.substr(tok().offset, tok(end - 1).end - tok().offset));
            message += "; a literal copies: " + args + (type == "List" ? "[...x]" : "{...x}");
        }
        throw SyntaxError(target.offset, message);
    }

    // Shared by calls and annotations. Positional and named arguments go into the one list in the
    // order written, and a name followed by ":" is what makes an argument named. A comma after the
    // last one is accepted.
    void arguments(Node& call) {
        expectOp("(");
        while (!isOp(")")) {
            if (isName() && isOp(":", 1)) {
                auto a = make(NodeKind::NamedArgument, offset());
                a->text = toks_[i_].text;
                i_ += 2;
                a->a = expression();
                call.list.push_back(std::move(a));
            } else {
                call.list.push_back(expression());
            }
            if (!takeOp(",")) break;
        }
        expectOp(")");
    }

    NodePtr primary() {
        const Token& t = tok();
        const int at = t.offset;
        switch (t.kind) {
        case TokenKind::End: fail("expected an expression before the end of text");
        case TokenKind::Integer: {
            auto n = make(NodeKind::Integer, at);
            n->text = toks_[i_++].text;
            return n;
        }
        case TokenKind::Double: {
            auto n = make(NodeKind::Double, at);
            n->text = toks_[i_++].text;
            return n;
        }
        case TokenKind::String: return strings();
        case TokenKind::Identifier: return word();
        case TokenKind::Operator: break;
        }
        if (t.text == "(") {
            // Looks beyond the matching ")" before reading anything: "(a, b) => a" is a function,
            // while "(a + b) * c" is a parenthesized expression.
            const int close = matchingClose(0);
            if (close > 0) {
                const int k = close - i_ + 1;
                if (isOp("=>", k) || isOp("{", k) || isWord("async", k)) return functionExpression();
            }
            ++i_;
            auto n = make(NodeKind::Parenthesized, at);
            n->a = expression();
            expectOp(")");
            return n;
        }
        // A brace reached from an expression is a map or a set, because statement() and body()
        // take the braces of blocks before they ask for an expression.
        if (t.text == "[" || t.text == "{") return collection(nullptr, "");
        if (t.text == "<") {
            auto args = typeArgs();
            if (!isOp("[") && !isOp("{")) fail("expected '[' or '{' after the type arguments");
            return collection(std::move(args), "");
        }
        if (t.text == "#") fail("symbols are not supported");
        if (t.text == "..." || t.text == "...?") fail("a spread ('" + std::string(t.text) + "') belongs in a list or map literal");
        unexpected();
    }

    NodePtr word() {
        const int at = offset();
        const std::string w = std::string(tok().text);
        if (w == "true" || w == "false") {
            ++i_;
            auto n = make(NodeKind::Boolean, at);
            n->text = w;
            return n;
        }
        if (w == "null") {
            ++i_;
            return make(NodeKind::Null, at);
        }
        if (w == "this") {
            ++i_;
            return make(NodeKind::This, at);
        }
        if (w == "const" || w == "new") {
            ++i_;
            // "const" also stands before list, map and set literals, with or without type
            // arguments; the other uses, and every "new", need a constructor call.
            if (w == "const" && (isOp("[") || isOp("{") || isOp("<"))) {
                NodePtr args;
                if (isOp("<")) args = typeArgs();
                if (!isOp("[") && !isOp("{")) fail("expected '[' or '{' after the type arguments");
                return collection(std::move(args), "const");
            }
            auto e = postfix();
            if (e->kind != NodeKind::Call) fail("expected a constructor call after '" + w + "'");
            e->keyword = w;
            return e;
        }
        if (w == "super") fail("'super' is not supported");
        if (w == "if" || w == "for")
            fail("'" + w + "' is a statement, not an expression (collection '" + w + "' is not supported)");
        // The remaining reserved words cannot begin an expression. Any other word becomes an
        // Identifier, contextual ones such as "get" or "on" included.
        if (isReservedWord(w)) fail("unexpected '" + w + "'");
        ++i_;
        auto n = make(NodeKind::Identifier, at);
        n->text = w;
        return n;
    }

    // Called once primary() has seen that a body follows the parentheses. Passing false to body()
    // means no closing ";" is taken and a ";" alone is not accepted as a body.
    NodePtr functionExpression() {
        auto f = make(NodeKind::FunctionExpression, offset());
        f->b = parameters();
        f->c = body(false);
        f->isAsync = f->c->keyword == "async";
        return f;
    }

    // The current token must be the opening bracket; the caller has already read "const" and the
    // type arguments, so the node's offset is that of the bracket.
    NodePtr collection(NodePtr typeArguments, const std::string& keyword) {
        Deeper d(*this);
        const int at = offset();
        const bool isList = isOp("[");
        ++i_;
        const std::string close = isList ? "]" : "}";
        // A brace literal starts out as a set, and its kind is settled after all its items are
        // known.
        NodePtr n = make(isList ? NodeKind::ListLiteral : NodeKind::SetLiteral, at);
        n->keyword = keyword;
        n->a = std::move(typeArguments);
        bool sawEntry = false;
        while (!isOp(close)) {
            if (isWord("if") || isWord("for")) fail("collection '" + std::string(tok().text) + "' is not supported");
            NodePtr item;
            if (isOp("...") || isOp("...?")) {
                item = make(NodeKind::Spread, offset());
                item->text = toks_[i_++].text;
                item->a = expression();
            } else {
                item = expression();
                // A conditional item has already used up its own ":", so one found here separates
                // a key from its value. In a list the ":" stays unread and the closing bracket is
                // reported as missing.
                if (!isList && isOp(":")) {
                    ++i_;
                    auto e = make(NodeKind::MapEntry, item->offset);
                    e->a = std::move(item);
                    e->b = expression();
                    item = std::move(e);
                    sawEntry = true;
                }
            }
            n->list.push_back(std::move(item));
            if (!takeOp(",")) break;
        }
        expectOp(close);
        if (!isList) {
            // {} is a map; a brace literal of entries too; with two type arguments as well.
            bool map = sawEntry || n->list.empty();
            // The number of type arguments overrides the guess made from the items: "{}" is a map,
            // but "<int>{}" is a set.
            if (n->a && n->a->list.size() == 2) map = true;
            if (n->a && n->a->list.size() == 1) map = false;
            for (const auto& item : n->list) {
                const bool entry = item->kind == NodeKind::MapEntry;
                // A spread fits either kind and is exempt. "{1: 2, 3}" counts as a map because of
                // its first item and fails at the 3.
                if (item->kind != NodeKind::Spread && entry != map) {
                    throw SyntaxError(item->offset, map ? "expected 'key: value' in the map literal" : "a set literal holds no 'key: value'");
                }
            }
            if (map) n->kind = NodeKind::MapLiteral;
        }
        return n;
    }

    NodePtr strings() {
        const int at = offset();
        // i_ moves past the literal before string() runs, and string() puts back that same index
        // after each interpolation.
        NodePtr first = string(toks_[i_++]);
        // A lone literal is returned as it is; the AdjacentStrings node appears only when at least
        // two stand side by side.
        if (tok().kind != TokenKind::String) return first;
        auto adj = make(NodeKind::AdjacentStrings, at);
        adj->list.push_back(std::move(first));
        while (tok().kind == TokenKind::String) adj->list.push_back(string(toks_[i_++]));
        return adj;
    }

    NodePtr string(const Token& t) {
        auto n = make(NodeKind::String, t.offset);
        for (const StringPart& p : t.parts) {
            if (!p.isExpression) {
                auto s = make(NodeKind::StringText, t.offset);
                s->text = p.text;
                n->list.push_back(std::move(s));
                continue;
            }
            // The interpolated expression, parsed from its own tokens with the same limits.
            Deeper d(*this);
            // This has to be a move. It hands over the token buffer, so t and p, which refer into
            // it, stay valid while toks_ is replaced; with a copy, the assignment below would
            // destroy the tokens that the loop is walking.
            std::vector<Token> saved = std::move(toks_);
            const int savedAt = i_;
            // The range is given within the whole text and not as a substring, so the offsets of
            // nodes and errors inside the interpolation are those of the source.
            toks_ = tokenize(text_, p.begin, p.end);
            i_ = 0;
            if (atEnd()) throw SyntaxError(p.begin, "empty interpolation in a string");
            auto e = expression();
            // The range must hold exactly one expression; in "${a b}" the b is left over and
            // reported.
            if (!atEnd()) unexpected();
            toks_ = std::move(saved);
            i_ = savedAt;
            n->list.push_back(std::move(e));
        }
        return n;
    }

    // A view, as are the texts of the tokens, so the caller's text must stay alive while the
    // parser works.
    std::string_view text_;
    std::vector<Token> toks_;
    // Index of the current token in toks_. The lookahead methods take positions relative to it,
    // apart from matchingClose, which answers an absolute one.
    int i_ = 0;
    int depth_ = 0;
    // Links of the operator and selector chains still open in the calls now running; depth_ counts
    // the recursion levels in the same way.
    int chain_ = 0;
};

}  // namespace

// The range test spares most other words the hash lookup. It follows the list, which runs from
// "assert" to "yield", so a reserved word outside that range would also need the bounds changed.
bool isReservedWord(std::string_view word) {
    // All of them are lower case.
    if (word.empty() || word[0] < 'a' || word[0] > 'y') return false;
    return reservedWords().count(word) > 0;
}

// Reports failures in the result and does not pass on exceptions derived from std::exception. The
// unit is assigned only after a complete parse, so no partial tree comes out of a failed one.
ParsedUnit parseUnit(std::string_view text) {
    ParsedUnit out;
    try {
        Parser p(text);
        out.unit = p.unit();
    } catch (const SyntaxError& e) {
        out.errorOffset = e.offset;
        out.error = e.what();
    } catch (const std::exception& e) {
        // Failures that are not syntax errors have no place in the text, so errorOffset keeps the
        // value it started with.
        out.error = std::string("cannot read the source: ") + e.what();
    }
    return out;
}

}  // namespace neska::plugin_lang
