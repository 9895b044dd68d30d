/*
 * Turns a syntax tree back into source text by walking it once and appending to a single string.
 * printNode starts a fresh Printer, whose node method picks the layout by node kind and recurses
 * into the slots and the list. Helpers write the pieces that several kinds share, such as comma
 * lists, member blocks, bodies and escaped text. The walk shares two things, the growing output
 * and the current indent level, so the order of the calls is the order of the text.
 */
#include "base/tools/plugin_lang/plugin_printer.h"

#include <cstdio>
#include <string>

#include "base/tools/plugin_lang/plugin_tree.h"

namespace neska::plugin_lang {

namespace {

class Printer {
public:
    std::string out;

    // Slots that may be absent are tested before use; the others are dereferenced outright, so a
    // hand-built tree must fill them. The switch has no default: a kind added to NodeKind without
    // a case here would print nothing.
    void node(const Node& n) {
        switch (n.kind) {
        case NodeKind::Unit:
            for (size_t i = 0; i < n.list.size(); ++i) {
                // Neighbouring imports stay on consecutive lines and any other pair gets a blank
                // line between. Import, import, function thus gives one line break, then two. An
                // empty unit prints as empty text.
                if (i > 0) out += n.list[i]->kind == NodeKind::Import && n.list[i - 1]->kind == NodeKind::Import ? "\n" : "\n\n";
                node(*n.list[i]);
            }
            if (!n.list.empty()) out += "\n";
            return;
        case NodeKind::Import: out += "import "; quoted(n.text); out += ";"; return;
        case NodeKind::Annotation:
            out += "@" + n.text;
            // The keyword, not the argument list, decides on parentheses, so an annotation with an
            // empty argument list can still print "()".
            if (!n.keyword.empty()) args(n);
            return;
        case NodeKind::Function: function(n); return;
        case NodeKind::Constructor:
            if (!n.keyword.empty()) out += n.keyword + " ";
            out += n.text;
            node(*n.b);
            if (n.d) {
                out += " : ";
                commaList(*n.d);
            }
            bodyOf(*n.c, true);
            return;
        case NodeKind::Variables:
            if (n.isStatic) out += "static ";
            // variables() leaves out "static" and the semicolon because a for head uses it too;
            // both are added here for the statement form.
            variables(n);
            out += ";";
            return;
        case NodeKind::Declarator:
            out += n.text;
            if (n.a) { out += " = "; node(*n.a); }
            return;
        case NodeKind::Class:
            if (n.isAbstract) out += "abstract ";
            out += "class " + n.text;
            if (n.a) { out += " extends "; node(*n.a); }
            if (n.b) { out += " with "; commaList(*n.b); }
            if (n.c) { out += " implements "; commaList(*n.c); }
            members(n);
            return;
        case NodeKind::Mixin:
            out += "mixin " + n.text;
            if (n.b) { out += " on "; commaList(*n.b); }
            members(n);
            return;
        case NodeKind::Extension:
            out += "extension ";
            if (!n.text.empty()) out += n.text + " ";
            out += "on ";
            node(*n.a);
            members(n);
            return;
        case NodeKind::Enum:
            out += "enum " + n.text + " { ";
            commaList(n);
            out += " }";
            return;
        case NodeKind::TypeList: commaList(n); return;
        case NodeKind::Type:
            out += n.text;
            if (!n.list.empty()) { out += "<"; commaList(n); out += ">"; }
            if (n.nullable) out += "?";
            return;
        case NodeKind::Parameters: parameters(n); return;
        case NodeKind::Parameter:
            // The bracket that opens an optional or named group is not written here, since it
            // spans several parameters; parameters() does that.
            if (n.isRequired) out += "required ";
            if (n.a) { node(*n.a); out += " "; }
            out += n.text;
            if (n.b) { out += " = "; node(*n.b); }
            return;
        case NodeKind::Block:
            out += "{";
            ++indent_;
            for (const auto& s : n.list) { line(); node(*s); }
            // The level drops before the last line break so that the closing brace lines up with
            // the line that opened the block. An empty block skips the break and prints "{}".
            --indent_;
            if (!n.list.empty()) line();
            out += "}";
            return;
        case NodeKind::ExpressionBody: out += "=> "; node(*n.a); return;
        case NodeKind::EmptyBody: out += ";"; return;
        case NodeKind::ExpressionStatement: node(*n.a); out += ";"; return;
        case NodeKind::If:
            out += "if ("; node(*n.a); out += ") ";
            node(*n.b);
            // An else branch that is itself an If follows on the same line, which gives "else if"
            // without deeper indenting.
            if (n.c) { out += " else "; node(*n.c); }
            return;
        case NodeKind::For:
            out += "for (";
            // Going through node() would end a Variables initializer with its own semicolon, and
            // the head would then have one too many. With all parts absent the head reads "for
            // (;;)".
            if (n.a) { if (n.a->kind == NodeKind::Variables) variables(*n.a); else node(*n.a); }
            out += ";";
            if (n.b) { out += " "; node(*n.b); }
            out += ";";
            if (!n.list.empty()) { out += " "; commaList(n); }
            out += ") ";
            node(*n.c);
            return;
        case NodeKind::ForIn:
            out += "for (";
            if (n.a->kind == NodeKind::Variables) variables(*n.a); else node(*n.a);
            out += " in "; node(*n.b); out += ") ";
            node(*n.c);
            return;
        case NodeKind::While: out += "while ("; node(*n.a); out += ") "; node(*n.b); return;
        case NodeKind::Do: out += "do "; node(*n.b); out += " while ("; node(*n.a); out += ");"; return;
        case NodeKind::Break: out += "break;"; return;
        case NodeKind::Continue: out += "continue;"; return;
        case NodeKind::Return:
            out += "return";
            if (n.a) { out += " "; node(*n.a); }
            out += ";";
            return;
        case NodeKind::Switch:
            out += "switch ("; node(*n.a); out += ") {";
            ++indent_;
            for (const auto& c : n.list) { line(); node(*c); }
            --indent_;
            line();
            out += "}";
            return;
        case NodeKind::Case:
            if (n.a) { out += "case "; node(*n.a); out += ":"; } else { out += "default:"; }
            // Case labels already sit one level inside the switch, so their statements end up two
            // levels in.
            ++indent_;
            for (const auto& s : n.list) { line(); node(*s); }
            --indent_;
            return;
        case NodeKind::Rethrow: out += "rethrow;"; return;
        case NodeKind::Try:
            out += "try "; node(*n.a);
            for (const auto& c : n.list) { out += " "; node(*c); }
            if (n.b) { out += " finally "; node(*n.b); }
            return;
        case NodeKind::Catch:
            if (n.a) { out += "on "; node(*n.a); out += " "; }
            // Without an exception name the clause is only "on T" and its block. The stack name is
            // printed only along with an exception name.
            if (!n.text.empty()) {
                out += "catch (" + n.text;
                if (!n.keyword.empty()) out += ", " + n.keyword;
                out += ") ";
            }
            node(*n.b);
            return;
        case NodeKind::EmptyStatement: out += ";"; return;
        case NodeKind::Identifier: out += n.text; return;
        case NodeKind::This: out += "this"; return;
        case NodeKind::Integer:
        case NodeKind::Double:
        case NodeKind::Boolean: out += n.text; return;
        case NodeKind::Null: out += "null"; return;
        case NodeKind::String: string(n); return;
        case NodeKind::StringText: quoted(n.text); return;
        case NodeKind::AdjacentStrings:
            for (size_t i = 0; i < n.list.size(); ++i) {
                if (i > 0) out += " ";
                node(*n.list[i]);
            }
            return;
        case NodeKind::ListLiteral:
        case NodeKind::MapLiteral:
        case NodeKind::SetLiteral: {
            if (!n.keyword.empty()) out += n.keyword + " ";
            // The type arguments are a TypeList, whose items go straight through commaList. Maps
            // and sets share the braces; their items tell them apart, as a MapEntry prints its own
            // colon.
            if (n.a) { out += "<"; commaList(*n.a); out += ">"; }
            const bool list = n.kind == NodeKind::ListLiteral;
            out += list ? "[" : "{";
            commaList(n);
            out += list ? "]" : "}";
            return;
        }
        case NodeKind::MapEntry: node(*n.a); out += ": "; node(*n.b); return;
        case NodeKind::Spread: out += n.text; node(*n.a); return;
        case NodeKind::Call:
            if (!n.keyword.empty()) out += n.keyword + " ";
            node(*n.a);
            if (n.b) { out += "<"; commaList(*n.b); out += ">"; }
            args(n);
            return;
        case NodeKind::NamedArgument: out += n.text + ": "; node(*n.a); return;
        case NodeKind::Member: node(*n.a); out += n.keyword + n.text; return;
        case NodeKind::Index: node(*n.a); out += "["; node(*n.b); out += "]"; return;
        case NodeKind::Prefix:
            out += n.text;
            // "- -x" and "--x" differ.
            if ((n.text == "-" || n.text == "--") && n.a->kind == NodeKind::Prefix && n.a->text[0] == '-') out += " ";
            node(*n.a);
            return;
        case NodeKind::Postfix: node(*n.a); out += n.text; return;
        // No parentheses are added for precedence here or in the other operators. Grouping comes
        // only from Parenthesized nodes, so a product whose right operand is a bare sum prints as
        // "a * b + c".
        case NodeKind::Binary: node(*n.a); out += " " + n.text + " "; node(*n.b); return;
        case NodeKind::Conditional: node(*n.a); out += " ? "; node(*n.b); out += " : "; node(*n.c); return;
        case NodeKind::Assignment: node(*n.a); out += " " + n.text + " "; node(*n.b); return;
        case NodeKind::Is: node(*n.a); out += " " + n.keyword + " "; node(*n.b); return;
        case NodeKind::As: node(*n.a); out += " as "; node(*n.b); return;
        case NodeKind::Throw: out += "throw "; node(*n.a); return;
        case NodeKind::Await: out += "await "; node(*n.a); return;
        case NodeKind::Parenthesized: out += "("; node(*n.a); out += ")"; return;
        case NodeKind::FunctionExpression:
            node(*n.b);
            bodyOf(*n.c, false);
            return;
        }
    }

private:
    void line() {
        out += "\n";
        out.append(static_cast<size_t>(indent_) * 2, ' ');
    }

    // Looks only at the list, never at the kind of n, so it serves type lists, enum values, call
    // arguments and for updates alike. An empty list adds nothing.
    void commaList(const Node& n) {
        for (size_t i = 0; i < n.list.size(); ++i) {
            if (i > 0) out += ", ";
            node(*n.list[i]);
        }
    }

    void args(const Node& n) {
        out += "(";
        commaList(n);
        out += ")";
    }

    void members(const Node& n) {
        out += " {";
        ++indent_;
        for (const auto& m : n.list) { line(); node(*m); }
        --indent_;
        if (!n.list.empty()) line();
        out += "}";
    }

    // Reads the declarators directly, giving for example "var i = 0, j = 1" with the keyword and
    // type written once for all of them.
    void variables(const Node& n) {
        if (!n.keyword.empty()) out += n.keyword + " ";
        if (n.a) { node(*n.a); out += " "; }
        for (size_t i = 0; i < n.list.size(); ++i) {
            if (i > 0) out += ", ";
            out += n.list[i]->text;
            if (n.list[i]->a) { out += " = "; node(*n.list[i]->a); }
        }
    }

    // Expects plain parameters first and at most one bracketed group after them, because the
    // closing bracket is written only once, at the end. For a plain a and named b and c, the group
    // changes at b, after the comma, giving "(a, {b, c})".
    void parameters(const Node& n) {
        out += "(";
        std::string group;
        for (size_t i = 0; i < n.list.size(); ++i) {
            const Node& p = *n.list[i];
            if (i > 0) out += ", ";
            if (p.keyword != group) {
                group = p.keyword;
                out += group;
            }
            node(p);
        }
        if (group == "[") out += "]";
        if (group == "{") out += "}";
        out += ")";
    }

    void function(const Node& n) {
        for (const auto& a : n.list) {
            // Annotations go above the function, each on its own line at the current indent, so
            // the function itself starts in the right column inside a class.
            if (a->kind != NodeKind::Annotation) continue;
            node(*a);
            line();
        }
        if (n.isStatic) out += "static ";
        if (n.a) { node(*n.a); out += " "; }
        if (n.isGetter) out += "get ";
        if (n.isSetter) out += "set ";
        out += n.text;
        // The parameter list may be absent, and then no parentheses appear. The body may not: a
        // function without one needs an EmptyBody node.
        if (n.b) node(*n.b);
        bodyOf(*n.c, true);
    }

    // A declaration ends an arrow body with its own semicolon, as in "f() => 1;". A function
    // expression must not, since it sits inside a larger expression, as in "g((x) => x);". The
    // word before the body comes from the body's keyword; the isAsync and isGenerator flags are
    // not read.
    void bodyOf(const Node& body, bool declaration) {
        if (body.kind == NodeKind::EmptyBody) {
            out += ";";
            return;
        }
        out += " ";
        if (!body.keyword.empty()) out += body.keyword + " ";
        node(body);
        if (body.kind == NodeKind::ExpressionBody && declaration) out += ";";
    }

    // Text parts are escaped without quotes of their own, as the whole string has one pair.
    // Interpolations get braces even around a bare name, so x followed by the text "s" prints as
    // '${x}s' and the two cannot run together.
    void string(const Node& n) {
        out += "'";
        for (const auto& part : n.list) {
            if (part->kind == NodeKind::StringText) {
                escaped(part->text);
            } else {
                out += "${";
                node(*part);
                out += "}";
            }
        }
        out += "'";
    }

    void quoted(const std::string& text) {
        out += "'";
        escaped(text);
        out += "'";
    }

    // Works in one pass over the decoded text, so the backslashes it adds are not escaped again.
    // The dollar sign is escaped to keep literal text from reading as an interpolation.
    void escaped(const std::string& text) {
        for (const char c : text) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '$': out += "\\$"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Where char is signed, bytes of 0x80 and up are negative and would pass as
                // control characters without the cast. With it, UTF-8 text goes through unchanged,
                // while byte 0x1B becomes \x1B: four characters and the terminator, which fit the
                // buffer.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
            }
        }
    }

    // Counts levels, not blanks; line() doubles it. Each increase needs its matching decrease, or
    // all later lines shift.
    int indent_ = 0;
};

}  // namespace

// Takes any node, not just a whole unit, and starts at indent zero wherever the node sat in its
// tree. Only a non-empty Unit ends with a line break.
std::string printNode(const Node& node) {
    Printer p;
    p.node(node);
    return p.out;
}

}  // namespace neska::plugin_lang
