#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace neska::plugin_lang {

// The kinds of node of the syntax tree. The comment says what the slots and the list hold.
enum class NodeKind {
    Unit,         // list: imports and declarations
    Import,       // text: the URI
    Annotation,   // text: the name; list: arguments (none: no parentheses)
    Function,     // text: name; a: return type or none; b: Parameters; c: body; list: annotations
    Constructor,  // text: Class or Class.name; b: Parameters; c: body; d: Initializers
    Variables,    // keyword: var/final/const or ""; a: type or none; list: Declarator
    Declarator,   // text: name; a: initial value or none
    Class,        // text: name; a: extends type; b: with types; c: implements types; list: members
    Mixin,        // text: name; b: on types; list: members
    Extension,    // text: name; a: the extended type; list: members
    Enum,         // text: name; list: Identifier values
    TypeList,     // list: types (or the initializer expressions of a constructor)
    Type,         // text: name; list: type arguments; nullable
    Parameters,   // list: Parameter
    Parameter,    // text: name; keyword: "" positional, "[" optional, "{" named; a: type; b: default
    Block,        // list: statements
    ExpressionBody,  // a: expression
    EmptyBody,       // ";"
    ExpressionStatement,  // a
    If,           // a: condition; b: then; c: else or none
    For,          // a: initializer or none; b: condition or none; c: body; list: updates
    ForIn,        // a: Variables or Identifier; b: iterable; c: body
    While,        // a: condition; b: body
    Do,           // a: condition; b: body
    Break,
    Continue,
    Return,       // a: value or none
    Switch,       // a: value; list: Case
    Case,         // a: constant, none for default; list: statements
    Rethrow,
    Try,          // a: block; b: finally block or none; list: Catch
    Catch,        // a: on type or none; text: exception name or ""; keyword: stack name or ""; b: block
    EmptyStatement,
    Identifier,   // text
    This,
    Integer,      // text as written
    Double,       // text as written
    Boolean,      // text
    Null,
    String,       // list: StringText and interpolated expressions
    StringText,   // text: decoded
    AdjacentStrings,  // list: String
    ListLiteral,  // a: type arguments (TypeList) or none; list: elements; keyword: "const" or ""
    MapLiteral,   // a: type arguments or none; list: MapEntry or Spread; keyword
    SetLiteral,   // a: type arguments or none; list: elements; keyword
    MapEntry,     // a: key; b: value
    Spread,       // text: "..." or "...?"; a
    Call,         // a: callee; b: type arguments or none; list: arguments; keyword: "new", "const" or ""
    NamedArgument,  // text: name; a: value
    Member,       // a: target; text: name; keyword: "." or "?."
    Index,        // a: target; b: index
    Prefix,       // text: operator; a
    Postfix,      // text: operator; a
    Binary,       // text: operator; a; b
    Conditional,  // a ? b : c
    Assignment,   // text: operator; a: target; b: value
    Is,           // keyword: "is" or "is!"; a: value; b: type
    As,           // a: value; b: type
    Throw,        // a
    Await,        // a
    Parenthesized,  // a
    FunctionExpression,  // b: Parameters; c: body
};

struct Node {
    NodeKind kind;
    int offset = 0;      // first token (its documentation comment for declarations: see startOffset)
    int startOffset = 0;  // where the declaration begins, documentation comment and annotations included
    std::string text;
    std::string keyword;
    bool isStatic = false;
    bool isAsync = false;      // body marked async
    bool isGenerator = false;  // async* or sync*
    bool nullable = false;     // types
    bool isRequired = false;   // named parameters
    bool isGetter = false;
    bool isSetter = false;
    bool isAbstract = false;
    std::unique_ptr<Node> a, b, c, d;
    std::vector<std::unique_ptr<Node>> list;

    explicit Node(NodeKind k, int at = 0) : kind(k), offset(at), startOffset(at) {}
    // The slots and the list in tree order, for walks.
    template <class F>
    void forEachChild(F&& f) const {
        for (const auto* slot : {&a, &b, &c, &d})
            if (*slot) f(**slot);
        for (const auto& n : list) f(*n);
    }
};

using NodePtr = std::unique_ptr<Node>;

}  // namespace neska::plugin_lang
