/*
 * Checks the sources of a plug-in as one library, without running them, and gives a list of
 * diagnostics. checkLibrary tests each text for encoding and length, then joins them for a
 * Checker, which parses the result, records imports and top-level names, and walks functions,
 * variables and classes down to their expressions. The walk keeps a stack of local scopes and the
 * current class, against which names, types and calls are resolved. Places are found in the joined
 * text and turned back into a source name and its own line.
 */
#include "base/tools/plugin_lang/plugin_checker.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/plugin_lang/plugin_parser.h"
#include "base/tools/plugin_lang/plugin_tree.h"

namespace neska::plugin_lang {

std::string Diagnostic::toString() const {
    std::string out;
    if (!source.empty()) out += "source '" + source + "', ";
    out += "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
    return out;
}

std::string diagnosticsText(const std::vector<Diagnostic>& diagnostics) {
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        if (!out.empty()) out += "\n";
        out += d.toString();
    }
    return out;
}

namespace {

constexpr size_t kMaxDiagnostics = 100;

const std::unordered_set<std::string_view>& coreNames() {
    static const std::unordered_set<std::string_view> names = {
        "print", "identical", "int", "double", "num", "String", "bool", "dynamic", "Object", "void", "List", "Map",
        "Set", "Iterable", "Future", "DateTime", "Duration", "Exception", "Error", "FormatException",
        "ArgumentError", "StateError", "RangeError", "StackTrace", "Function", "Null", "Never"};
    return names;
}

// What the allowed libraries besides the core declare.
const std::map<std::string, std::vector<std::string_view>, std::less<>>& libraryNames() {
    // An import is allowed exactly when its address is a key here. dart:core lists nothing because
    // coreNames is accepted without any import; kHostLibrary lists nothing because importing it
    // switches on the caller's host functions instead. A name added to a list is accepted both in
    // expressions and as a type.
    static const std::map<std::string, std::vector<std::string_view>, std::less<>> libs = {
        {"dart:core", {}},
        {"dart:convert", {"jsonEncode", "jsonDecode", "json", "utf8", "base64Encode", "base64Decode"}},
        {"dart:async", {"Completer", "Timer", "FutureOr"}},
        {"dart:math", {"min", "max", "sqrt", "pow", "pi", "e", "Random", "sin", "cos", "tan", "log", "exp"}},
        {kHostLibrary, {}}};
    return libs;
}

std::string allowedImports() {
    std::string out;
    for (const auto& [uri, names] : libraryNames()) {
        if (!out.empty()) out += ", ";
        out += "'" + uri + "'";
    }
    return out;
}

const char* kindName(HostValueKind k) {
    switch (k) {
    case HostValueKind::Text: return "a text";
    case HostValueKind::Integer: return "an integer";
    case HostValueKind::Boolean: return "a boolean";
    case HostValueKind::Map: return "a map";
    case HostValueKind::List: return "a list";
    case HostValueKind::Any: return "any value";
    }
    return "";
}

// The kind of a literal, "" for anything else (its kind is known only when it runs).
std::string literalKind(const Node& n) {
    switch (n.kind) {
    case NodeKind::Integer: return "an integer";
    case NodeKind::Double: return "a number";
    case NodeKind::String:
    case NodeKind::AdjacentStrings: return "a text";
    case NodeKind::Boolean: return "a boolean";
    case NodeKind::ListLiteral: return "a list";
    case NodeKind::MapLiteral: return "a map";
    case NodeKind::SetLiteral: return "a set";
    case NodeKind::Null: return "null";
    case NodeKind::Prefix:
        // A minus sign keeps the kind of a number literal: -5 is "an integer", -1.5 "a number".
        // For -x the kind depends on x, so it stays open.
        if (n.text == "-" && (n.a->kind == NodeKind::Integer || n.a->kind == NodeKind::Double)) return literalKind(*n.a);
        return "";
    default: return "";
    }
}

bool takes(HostValueKind k, const std::string& literal) {
    // Only a literal can be judged before the run, so a variable or a call given to a host
    // function is never reported for its kind. The texts compared below must stay word for word
    // those of literalKind, or right values would be refused.
    if (literal.empty() || k == HostValueKind::Any) return true;
    switch (k) {
    case HostValueKind::Text: return literal == "a text";
    case HostValueKind::Integer: return literal == "an integer";
    case HostValueKind::Boolean: return literal == "a boolean";
    case HostValueKind::Map: return literal == "a map";
    case HostValueKind::List: return literal == "a list";
    case HostValueKind::Any: return true;
    }
    return true;
}

std::string countText(int low, int high) {
    auto values = [](int n) { return std::to_string(n) + (n == 1 ? " value" : " values"); };
    if (low == high) return values(low);
    return std::to_string(low) + " to " + values(high);
}

// Where a top-level name is declared. For a variable, node is the whole Variables declaration it
// stands in, while offset is the variable's own, so that a diagnostic points at the right one of
// several.
struct TopLevel {
    const Node* node = nullptr;
    int offset = 0;
};

// Serves one check: run fills the members and moves the diagnostics out, so checkLibrary makes a
// new Checker for each call. The nodes kept in top_ and classScope_ belong to the tree that run
// holds.
class Checker {
public:
    Checker(const std::vector<SourceText>& sources, const std::vector<HostFunction>& hosts) : hosts_(hosts) {
        int line = 1;
        for (const SourceText& s : sources) {
            starts_.push_back({line, s.name});
            line += static_cast<int>(std::count(s.text.begin(), s.text.end(), '\n')) + 1;
        }
    }

    std::vector<Diagnostic> run(const std::string& text) {
        map_ = std::make_unique<LineMap>(text);
        ParsedUnit parsed = parseUnit(text);
        if (!parsed.ok()) {
            report(parsed.errorOffset, parsed.error);
            return std::move(diags_);
        }
        const Node& unit = *parsed.unit;
        // Top-level names are recorded before any body is looked at, so a function may use one
        // declared further down or in a later source.
        declareTopLevel(unit);
        for (const auto& d : unit.list) declaration(*d);
        return std::move(diags_);
    }

private:
    // --- places ---
    void report(int offset, const std::string& message) {
        if (diags_.size() >= kMaxDiagnostics) return;
        Diagnostic d;
        const int line = map_->lineOf(offset);
        d.column = map_->columnOf(offset);
        place(line, d.source, d.line);
        d.message = message;
        diags_.push_back(std::move(d));
    }
    void place(int joinedLine, std::string& source, int& line) const {
        size_t i = 0;
        while (i + 1 < starts_.size() && starts_[i + 1].first <= joinedLine) ++i;
        source = starts_.empty() ? "" : starts_[i].second;
        line = starts_.empty() ? joinedLine : joinedLine - starts_[i].first + 1;
    }
    std::string where(int offset) const {
        std::string source;
        int line = 0;
        place(map_->lineOf(offset), source, line);
        return (source.empty() ? "" : "source '" + source + "' ") + "line " + std::to_string(line);
    }

    // --- top level ---
    void declareTopLevel(const Node& unit) {
        for (const auto& d : unit.list) {
            if (d->kind == NodeKind::Import) {
                auto lib = libraryNames().find(d->text);
                if (lib == libraryNames().end()) {
                    report(d->offset, "import of '" + d->text + "' is not allowed: a plug-in may import only " + allowedImports());
                    continue;
                }
                if (d->text == kHostLibrary) hostImported_ = true;
                for (std::string_view n : lib->second) imported_.insert(n);
                continue;
            }
            if (d->kind == NodeKind::Variables) {
                for (const auto& v : d->list) declareName(v->text, *d, v->offset);
            } else if (!d->text.empty()) {
                declareName(d->text, *d, d->offset);
            }
        }
    }
    void declareName(const std::string& name, const Node& node, int offset) {
        // emplace leaves the first declaration in place, so a third one is again compared with the
        // first, and calls are checked against the first.
        auto [it, fresh] = top_.emplace(name, TopLevel{&node, offset});
        if (!fresh) {
            report(offset, "'" + name + "' is declared twice: in " + where(it->second.offset) + " and in " + where(offset) +
                               " (the sources of a plug-in make one library)");
        }
    }

    void declaration(const Node& d) {
        switch (d.kind) {
        case NodeKind::Function:
            if (d.isGetter || d.isSetter) report(d.offset, "getters and setters are not supported: '" + d.text + "'");
            function(d);
            return;
        case NodeKind::Variables: variables(d); return;
        case NodeKind::Class: classDecl(d); return;
        // Mixins, extensions and enums are reported here and not entered. Their names stand in
        // top_ all the same, so using one as a type is not reported again as undeclared.
        case NodeKind::Mixin:
            report(d.offset, "mixins are not supported: '" + d.text + "'");
            return;
        case NodeKind::Extension:
            report(d.offset, "extensions are not supported" + (d.text.empty() ? std::string() : ": '" + d.text + "'"));
            return;
        case NodeKind::Enum: report(d.offset, "enums are not supported: '" + d.text + "'"); return;
        default: return;
        }
    }

    void classDecl(const Node& c) {
        if (c.isAbstract) report(c.offset, "abstract classes are not supported: '" + c.text + "'");
        if (c.a) report(c.a->offset, "'extends' is not supported: class '" + c.text + "' holds static members only");
        if (c.b) report(c.b->offset, "'with' is not supported: class '" + c.text + "' holds static members only");
        if (c.c) report(c.c->offset, "'implements' is not supported: class '" + c.text + "' holds static members only");
        // Until the end of the class a bare name also finds its members, in whatever order they
        // stand. It must be cleared afterwards, or names in later top-level functions would
        // resolve to members of this class.
        classScope_ = &c;
        for (const auto& m : c.list) {
            if (m->kind == NodeKind::Constructor) {
                report(m->offset, "constructors are not supported: '" + m->text + "' (a plug-in class holds static members only)");
                continue;
            }
            if (m->kind == NodeKind::Variables) {
                if (!m->isStatic) report(m->offset, "instance fields are not supported: '" + c.text + "." + m->list[0]->text + "'");
                variables(*m);
                continue;
            }
            if (m->isGetter || m->isSetter) {
                report(m->offset, "getters and setters are not supported: '" + c.text + "." + m->text + "'");
            } else if (!m->isStatic) {
                report(m->offset, "instance methods are not supported: '" + c.text + "." + m->text + "' must be static");
            }
            function(*m);
        }
        classScope_ = nullptr;
    }

    // --- scopes ---
    void push() { scopes_.emplace_back(); }
    void pop() { scopes_.pop_back(); }
    // With no scope open the name is dropped: top-level names already stand in top_, and fields
    // are found through classMember.
    void declare(const std::string& name) {
        if (!scopes_.empty()) scopes_.back().insert(name);
    }
    bool isLocal(const std::string& name) const {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
            if (it->count(name)) return true;
        return false;
    }
    // Gives the declaration that holds the name, null when there is none or no class. For a field
    // that is the whole Variables member, so a caller must test the kind before treating the
    // result as a function.
    const Node* classMember(const Node* cls, const std::string& name) const {
        if (!cls) return nullptr;
        for (const auto& m : cls->list) {
            if (m->kind == NodeKind::Variables) {
                for (const auto& v : m->list)
                    if (v->text == name) return m.get();
            } else if (m->text == name) {
                return m.get();
            }
        }
        return nullptr;
    }
    const HostFunction* host(const std::string& name) const {
        // Without the import of kHostLibrary a host function is unknown, even though the caller
        // listed it.
        if (!hostImported_) return nullptr;
        for (const HostFunction& h : hosts_)
            if (h.name == name) return &h;
        return nullptr;
    }
    bool known(const std::string& name) const {
        return isLocal(name) || classMember(classScope_, name) || top_.count(name) || coreNames().count(name) ||
               imported_.count(name) || host(name);
    }

    // --- bodies ---
    void function(const Node& f) {
        if (f.a) type(*f.a);
        // This scope lies on top of the enclosing ones, so a closure or local function still sees
        // the locals around it.
        push();
        if (f.b) {
            for (const auto& p : f.b->list) {
                if (p->a) type(*p->a);
                if (p->b) expression(*p->b);
                if (p->text.rfind("this.", 0) != 0) declare(p->text);
            }
        }
        body(*f.c);
        pop();
    }
    void body(const Node& b) {
        if (b.kind == NodeKind::ExpressionBody) expression(*b.a);
        else if (b.kind == NodeKind::Block) statement(b);
    }

    void variables(const Node& v) {
        if (v.a) type(*v.a);
        for (const auto& d : v.list) {
            // The value is checked before its name is declared: in "var a = 1, b = a;" b finds a,
            // while "var x = x;" in a function is reported unless x is known from elsewhere.
            if (d->a) expression(*d->a);
            declare(d->text);
        }
    }

    void type(const Node& t) {
        if (t.kind != NodeKind::Type) return;
        const auto top = top_.find(t.text);
        const bool ownType = top != top_.end() && top->second.node->kind != NodeKind::Function &&
                             top->second.node->kind != NodeKind::Variables;
        if (!ownType && !coreNames().count(t.text) && !imported_.count(t.text)) report(t.offset, "undeclared type '" + t.text + "'");
        // Type arguments are types themselves: Map<String, List<Foo>> is followed down to Foo,
        // which alone is reported when undeclared.
        for (const auto& a : t.list) type(*a);
    }

    void statement(const Node& s) {
        switch (s.kind) {
        case NodeKind::Block:
            push();
            for (const auto& x : s.list) statement(*x);
            pop();
            return;
        case NodeKind::Variables: variables(s); return;
        case NodeKind::Function:
            // Declared before its body is walked, so that a local function can call itself;
            // statements above it do not see it.
            declare(s.text);
            function(s);
            return;
        case NodeKind::ExpressionStatement: expression(*s.a); return;
        case NodeKind::If:
            expression(*s.a);
            scoped(*s.b);
            if (s.c) scoped(*s.c);
            return;
        case NodeKind::For:
            // One scope spans the whole loop, so a variable of its head is known to the condition,
            // the updates and the body, and gone afterwards.
            push();
            if (s.a) {
                if (s.a->kind == NodeKind::Variables) variables(*s.a);
                else expression(*s.a);
            }
            if (s.b) expression(*s.b);
            for (const auto& u : s.list) expression(*u);
            scoped(*s.c);
            pop();
            return;
        case NodeKind::ForIn:
            // Checked outside the loop's scope: in "for (final x in x)" the second x must be an
            // outer one, not the loop variable.
            expression(*s.b);
            push();
            if (s.a->kind == NodeKind::Variables) variables(*s.a);
            else expression(*s.a);
            scoped(*s.c);
            pop();
            return;
        case NodeKind::While:
        case NodeKind::Do:
            // Do can share this branch because its condition does not see the locals of its body
            // either; the order affects only the order of the diagnostics.
            expression(*s.a);
            scoped(*s.b);
            return;
        case NodeKind::Return:
            if (s.a) expression(*s.a);
            return;
        case NodeKind::Switch:
            expression(*s.a);
            for (const auto& c : s.list) {
                if (c->a) expression(*c->a);
                push();
                for (const auto& x : c->list) statement(*x);
                pop();
            }
            return;
        case NodeKind::Try:
            statement(*s.a);
            for (const auto& c : s.list) {
                if (c->a) type(*c->a);
                push();
                if (!c->text.empty()) declare(c->text);
                if (!c->keyword.empty()) declare(c->keyword);
                statement(*c->b);
                pop();
            }
            if (s.b) statement(*s.b);
            return;
        default: return;
        }
    }
    void scoped(const Node& s) {
        // A branch or loop body without braces may itself be a declaration; this scope keeps its
        // name from reaching the statements after it. A block opens its own scope inside this one,
        // which then stays empty.
        push();
        statement(s);
        pop();
    }

    void expression(const Node& e) {
        switch (e.kind) {
        case NodeKind::Identifier:
            if (!known(e.text)) report(e.offset, "undeclared name '" + e.text + "'");
            return;
        case NodeKind::This: report(e.offset, "'this' is not supported: plug-in classes hold static members only"); return;
        case NodeKind::Member:
            expression(*e.a);
            staticMember(e);
            return;
        case NodeKind::Call:
            expression(*e.a);
            if (e.b) for (const auto& t : e.b->list) type(*t);
            // The label of a named value is not a name in scope, so only the value is walked; call
            // compares the label with the parameters.
            for (const auto& a : e.list) expression(a->kind == NodeKind::NamedArgument ? *a->a : *a);
            call(e);
            return;
        case NodeKind::Is:
        case NodeKind::As:
            expression(*e.a);
            type(*e.b);
            return;
        case NodeKind::ListLiteral:
        case NodeKind::MapLiteral:
        case NodeKind::SetLiteral:
            if (e.a) for (const auto& t : e.a->list) type(*t);
            for (const auto& x : e.list) expression(*x);
            return;
        case NodeKind::FunctionExpression: function(e); return;
        case NodeKind::String:
            // Plain pieces of text hold no names; the other parts are interpolated expressions and
            // are checked like any expression.
            for (const auto& p : e.list)
                if (p->kind != NodeKind::StringText) expression(*p);
            return;
        default:
            e.forEachChild([this](const Node& c) { expression(c); });
            return;
        }
    }

    // The class of ours that a target names, when no local hides it.
    const Node* ownClass(const Node& target) const {
        // A local named like a class means the local, whose type is not known here; null then
        // tells the callers to check nothing.
        if (target.kind != NodeKind::Identifier || isLocal(target.text)) return nullptr;
        auto it = top_.find(target.text);
        if (it == top_.end() || it->second.node->kind != NodeKind::Class) return nullptr;
        return it->second.node;
    }

    void staticMember(const Node& m) {
        const Node* cls = ownClass(*m.a);
        if (!cls) return;
        const Node* member = classMember(cls, m.text);
        if (!member || member->kind == NodeKind::Constructor)
            report(m.offset, "class '" + cls->text + "' has no static member '" + m.text + "'");
    }

    // Counts and kinds of the values of a call whose target is known.
    void call(const Node& c) {
        const Node& callee = *c.a;
        const Node* target = nullptr;
        std::string name;
        // A bare name is looked up as a local first, whose parameters are not known here so that
        // nothing is counted, then in the current class, at the top level and among the host
        // functions. A plug-in function named like a host function is therefore held to its own
        // parameters.
        if (callee.kind == NodeKind::Identifier && !isLocal(callee.text)) {
            name = callee.text;
            if (const Node* m = classMember(classScope_, name); m && m->kind == NodeKind::Function) {
                target = m;
            } else if (auto it = top_.find(name); it != top_.end()) {
                if (it->second.node->kind == NodeKind::Function) target = it->second.node;
                else return;
            } else if (const HostFunction* h = host(name)) {
                hostCall(c, *h);
                return;
            }
        } else if (callee.kind == NodeKind::Member && callee.keyword == ".") {
            // For calls such as Tools.run(1). When the left side is no class of the plug-in, say a
            // list held in a variable, target stays null and nothing is counted.
            if (const Node* cls = ownClass(*callee.a)) {
                const Node* m = classMember(cls, callee.text);
                if (m && m->kind == NodeKind::Function) target = m;
                name = cls->text + "." + callee.text;
            }
        }
        if (!target || !target->b || target->isGetter) return;
        // For f(a, [b, c]) required becomes 1 and optional 2, so one to three positional values
        // pass and a fourth gives "takes 1 to 3 values, 4 given".
        int required = 0, optional = 0;
        std::vector<const Node*> named;
        for (const auto& p : target->b->list) {
            if (p->keyword.empty()) ++required;
            else if (p->keyword == "[") ++optional;
            else named.push_back(p.get());
        }
        int positional = 0;
        std::unordered_set<std::string> given;
        for (const auto& a : c.list) {
            if (a->kind != NodeKind::NamedArgument) {
                ++positional;
                continue;
            }
            // Noted even when no such parameter exists, since the last loop looks only for
            // required names that are absent. A misspelt required name thus gives two diagnostics,
            // one for the unknown label and one for the missing value.
            given.insert(a->text);
            const bool declared = std::any_of(named.begin(), named.end(), [&](const Node* p) { return p->text == a->text; });
            if (!declared) report(a->offset, "'" + name + "' has no parameter named '" + a->text + "'");
        }
        if (positional < required || positional > required + optional)
            report(c.offset, "'" + name + "' takes " + countText(required, required + optional) + ", " +
                                 std::to_string(positional) + " given");
        for (const Node* p : named)
            if (p->isRequired && !given.count(p->text)) report(c.offset, "'" + name + "' needs the named value '" + p->text + "'");
    }

    void hostCall(const Node& c, const HostFunction& h) {
        const int total = static_cast<int>(h.parameters.size());
        const int required = static_cast<int>(std::count_if(h.parameters.begin(), h.parameters.end(),
                                                            [](const HostParameter& p) { return !p.optional; }));
        int positional = 0;
        for (const auto& a : c.list) {
            if (a->kind == NodeKind::NamedArgument) {
                report(a->offset, "host function '" + h.name + "' takes no named values");
                continue;
            }
            if (positional < total) {
                const HostParameter& p = h.parameters[static_cast<size_t>(positional)];
                const std::string kind = literalKind(*a);
                // A literal null may stand for an optional parameter; for a required one it is
                // reported unless the parameter takes any value.
                const bool noneForOptional = kind == "null" && p.optional;
                if (!noneForOptional && !takes(p.kind, kind))
                    report(a->offset, "value " + std::to_string(positional + 1) + " (" + p.name + ") of '" + h.name +
                                          "' must be " + kindName(p.kind) + ", not " + kind);
            }
            ++positional;
        }
        if (positional < required || positional > total)
            report(c.offset, "'" + h.name + "' takes " + countText(required, total) + ", " + std::to_string(positional) + " given");
    }

    // Borrowed from the caller, so the list must outlive the Checker.
    const std::vector<HostFunction>& hosts_;
    std::vector<std::pair<int, std::string>> starts_;  // first joined line of each source, its name
    std::unique_ptr<LineMap> map_;
    std::vector<Diagnostic> diags_;
    std::unordered_map<std::string, TopLevel> top_;
    std::unordered_set<std::string_view> imported_;
    bool hostImported_ = false;
    std::vector<std::unordered_set<std::string>> scopes_;
    const Node* classScope_ = nullptr;
};

// The offset of the first character past the limit, or -1 (characters count UTF-16 units, as the
// source field does).
int overLimitAt(std::string_view text) {
    int units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character already counted and add nothing. A lead
        // byte from 0xF0 starts a four-byte character, which takes two UTF-16 units: a two-byte
        // "é" counts 1, a four-byte emoji 2.
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
        if (units > kMaxSourceLength) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::vector<Diagnostic> checkLibrary(const std::vector<SourceText>& sources, const std::vector<HostFunction>& hostFunctions) {
    try {
        std::vector<Diagnostic> limits;
        for (const SourceText& s : sources) {
            const int bad = invalidUtf8At(s.text);
            // The length is measured only in valid UTF-8, because the count relies on well-formed
            // lead and continuation bytes.
            const int over = bad < 0 ? overLimitAt(s.text) : -1;
            if (bad < 0 && over < 0) continue;
            const LineMap map(s.text);
            const int at = bad >= 0 ? bad : over;
            limits.push_back(Diagnostic{s.name, map.lineOf(at), map.columnOf(at),
                                        bad >= 0 ? "the text is not valid UTF-8"
                                                 : "the source is longer than " + std::to_string(kMaxSourceLength) + " characters"});
        }
        if (!limits.empty()) return limits;
        std::string joined;
        for (size_t i = 0; i < sources.size(); ++i) {
            // Without this newline the end of one source and the start of the next would share a
            // line: a closing line comment would swallow code, and the places worked out from
            // starts_ would be wrong.
            if (i > 0) joined += '\n';
            joined += sources[i].text;
        }
        Checker checker(sources, hostFunctions);
        return checker.run(joined);
    } catch (const std::exception& e) {
        // A standard exception from any step becomes a diagnostic at the start of the first
        // source, so the caller gets a list that is not empty and does not take the plug-in for
        // accepted.
        return {Diagnostic{sources.empty() ? "" : sources.front().name, 1, 1, std::string("cannot check the source: ") + e.what()}};
    }
}

}  // namespace neska::plugin_lang
