/*
 * Turns the syntax tree of a plug-in into a program of 32-bit instruction words for a stack
 * machine. compilePlugin checks and joins the sources, parses them as one unit, runs a Compiler
 * over the tree and has the result verified before handing it out. The Compiler first gives
 * functions and globals their indexes, so that bodies may refer to things declared later, and then
 * walks the bodies recursively, appending to the function that fn_ points at. An expression leaves
 * one value on the operand stack and a statement leaves none, and the emitting code relies on that
 * balance. Errors travel as a thrown CompileError, which compilePlugin turns into a message with
 * source, line and column.
 */
#include "logic/plugin/interpreter/plugin_compiler.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/plugin_lang/plugin_parser.h"
#include "base/tools/plugin_lang/plugin_tree.h"

namespace neska::plugin_vm {

using plugin_lang::Node;
using plugin_lang::NodeKind;

namespace {

// Thrown to give up on the whole plug-in. The offset is a place in the joined text of all sources,
// and compilePlugin maps it back to one source. It does not derive from std::exception, so it
// needs its own catch clause.
struct CompileError {
    int offset;
    std::string message;
};

[[noreturn]] void fail(const Node& n, const std::string& message) { throw CompileError{n.offset, message}; }

// Names of the core library that are types or hold static members.
const std::unordered_set<std::string>& staticHolders() {
    // These names may stand before a dot without being declared in the plug-in, as in json.decode.
    // json and utf8 are missing from typeNames(), so "x is json" is refused.
    static const std::unordered_set<std::string> names = {"int", "double", "num", "DateTime", "Future", "List",
                                                          "Map", "json", "utf8", "StackTrace", "String"};
    return names;
}

// The core types that typeText() accepts in "is", "as" and catch clauses, next to the plug-in's
// own classes.
const std::unordered_set<std::string>& typeNames() {
    static const std::unordered_set<std::string> names = {
        "int", "double", "num", "String", "bool", "dynamic", "Object", "void", "List", "Map", "Iterable", "Future",
        "DateTime", "Exception", "Error", "FormatException", "ArgumentError", "StateError", "RangeError",
        "UnsupportedError", "StackTrace", "Function", "Null", "Never", "FutureOr"};
    return names;
}

// Searches the whole subtree, the node itself included. Callers pass a body, a default value or an
// initializer, since a Function node passed whole would answer true whatever it holds.
bool containsFunction(const Node& n) {
    if (n.kind == NodeKind::FunctionExpression || n.kind == NodeKind::Function) return true;
    bool found = false;
    n.forEachChild([&](const Node& c) {
        if (!found && containsFunction(c)) found = true;
    });
    return found;
}

// Where a named variable lives. When boxed, the slot holds a cell that closures can share, and the
// value must be reached with the cell instructions instead of LoadLocal and StoreLocal.
struct Local {
    int slot;
    bool boxed;
};

// An enclosing loop or switch while its body compiles. breaks and continues hold the places of
// jump target words still to be patched; tryDepth is the number of try blocks open when the loop
// began, so a jump out of the body knows how many of them it leaves.
struct Loop {
    std::vector<size_t> breaks;
    std::vector<size_t> continues;
    bool isSwitch = false;
    size_t tryDepth = 0;
};

// One try block that encloses the code being compiled. finallyBlock is null when the try has no
// finally.
struct TryContext {
    const Node* finallyBlock = nullptr;
    bool active = true;
};

// The compile-time state of one function. Objects of this type live on the C++ stack of
// compileFunction or globalInitializers, and parent points to the state of the enclosing function,
// which outlives the nested one. It is null for top-level functions, static methods and
// initializers.
struct FnState {
    FnState* parent = nullptr;
    int index = -1;
    // Set when the function holds a closure anywhere. All its named locals are then boxed,
    // captured or not, which spares an analysis of which ones are captured. Hidden temporary slots
    // stay unboxed.
    bool boxAll = false;
    // Innermost scope last. Leaving a scope drops the names but does not give their slots back.
    std::vector<std::unordered_map<std::string, Local>> scopes;
    int nextSlot = 0;
    std::vector<int32_t> captureSources;  // kind<<24 | index, in the enclosing function
    // The capture number by name, so that a variable used repeatedly in a closure is captured
    // once.
    std::unordered_map<std::string, int> captureOf;
    std::vector<Loop> loops;
    std::vector<TryContext> tries;
    // The caught error and trace of each enclosing catch, for rethrow.
    std::vector<std::pair<int, int>> catches;
};

// Compiles one unit into one Program. The tree and the host list are held by pointer or reference,
// so both must outlive run().
class Compiler {
public:
    Compiler(const std::string& text, const std::vector<plugin_lang::HostFunction>& hosts) : map_(text), hosts_(hosts) {}

    // Declares everything first and compiles bodies second. The functions_.at() calls below depend
    // on that order, since they look up indexes that declare() handed out.
    Program run(const std::string& code, const Node& unit, std::vector<SourceStart> sources) {
        p_.code = code;
        p_.library = "package:neska_plugin/" + code + ".dart";
        p_.sources = std::move(sources);
        declare(unit);
        for (const auto& d : unit.list) {
            if (d->kind == NodeKind::Function) {
                compileFunction(*d, functions_.at(d->text), nullptr);
            } else if (d->kind == NodeKind::Variables) {
                globalInitializers(*d, "");
            } else if (d->kind == NodeKind::Class) {
                // While this is set, resolve() also finds the static members of the class by their
                // bare names.
                classScope_ = d.get();
                for (const auto& m : d->list) {
                    if (m->kind == NodeKind::Function) compileFunction(*m, functions_.at(d->text + "." + m->text), nullptr);
                    else if (m->kind == NodeKind::Variables) globalInitializers(*m, d->text + ".");
                }
                classScope_ = nullptr;
            }
        }
        // The program is moved out, so an object can compile just one plug-in.
        return std::move(p_);
    }

private:
    // --- declarations ---
    void declare(const Node& unit) {
        // Static members are registered as "Class.member" in the same maps as top-level names. The
        // dot keeps them apart, because a plain identifier cannot contain one.
        for (const auto& d : unit.list) {
            switch (d->kind) {
            case NodeKind::Import:
                // Host functions can be resolved only after this import was seen.
                if (d->text == plugin_lang::kHostLibrary) hostImported_ = true;
                if (d->text == "dart:async" || d->text == "dart:math" || d->text == "dart:convert") imported_.insert(d->text);
                break;
            case NodeKind::Function: addFunction(d->text, *d); break;
            case NodeKind::Variables:
                for (const auto& v : d->list) addGlobal(v->text);
                break;
            case NodeKind::Class:
                classes_.insert(d->text);
                for (const auto& m : d->list) {
                    if (m->kind == NodeKind::Function) addFunction(d->text + "." + m->text, *m);
                    else if (m->kind == NodeKind::Variables)
                        for (const auto& v : m->list) addGlobal(d->text + "." + v->text);
                }
                break;
            default: fail(*d, "the interpreter does not run this declaration");
            }
        }
    }
    void addFunction(const std::string& name, const Node& f) {
        if (f.isGenerator) fail(f, "generators (async*, sync*) are not supported");
        Function fn;
        fn.name = name;
        fn.isAsync = f.isAsync;
        fn.line = line(f);
        // The index is the position that the push_back below fills, so the two steps belong
        // together.
        functions_[name] = static_cast<int>(p_.functions.size());
        p_.functions.push_back(std::move(fn));
    }
    void addGlobal(const std::string& name) {
        globals_[name] = static_cast<int>(p_.globals.size());
        // An initializer of -1 means that there is none; globalInitializers() replaces it where a
        // value is declared.
        p_.globals.push_back(Global{name, -1});
    }
    // Compiles each initial value into a function of its own without parameters, which returns the
    // value, and stores its index in the global. These functions are not entered in functions_, so
    // plug-in code cannot call them by name.
    void globalInitializers(const Node& vars, const std::string& prefix) {
        for (const auto& v : vars.list) {
            if (!v->a) continue;
            const int index = static_cast<int>(p_.functions.size());
            Function fn;
            fn.name = prefix + v->text;
            fn.line = line(*v);
            p_.functions.push_back(std::move(fn));
            p_.globals[static_cast<size_t>(globals_.at(prefix + v->text))].initializer = index;
            FnState st;
            st.index = index;
            // An initializer such as a list of closures needs boxed locals for the same reason as
            // a function body.
            st.boxAll = containsFunction(*v->a);
            st.scopes.emplace_back();
            FnState* saved = fn_;
            fn_ = &st;
            expression(*v->a);
            put(Op::Return);
            finish();
            fn_ = saved;
        }
    }

    // --- functions ---
    int line(const Node& n) const { return map_.lineOf(n.offset); }
    // Looked up afresh on each call because compiling a closure appends to p_.functions and may
    // move its elements. Do not keep the reference across a call that compiles an expression or a
    // statement.
    Function& cur() { return p_.functions[static_cast<size_t>(fn_->index)]; }
    size_t here() { return cur().code.size(); }

    // Sets the line that the instructions emitted from now on are charged to.
    void at(const Node& n) { line_ = line(n); }
    void put(Op op) { putWords(op, {}); }
    void put(Op op, int32_t a) { putWords(op, {a}); }
    void put(Op op, int32_t a, int32_t b) { putWords(op, {a, b}); }
    void put(Op op, int32_t a, int32_t b, int32_t c) { putWords(op, {a, b, c}); }
    // Appends the opcode and then its operands, one word each.
    void putWords(Op op, std::initializer_list<int32_t> words) {
        Function& f = cur();
        if (f.lines.empty() || f.lines.back().line != line_) f.lines.push_back(LineEntry{static_cast<int32_t>(f.code.size()), line_});
        f.code.push_back(static_cast<int32_t>(op));
        for (int32_t w : words) f.code.push_back(w);
        // The limit applies to a single function. No node is at hand, so the error carries offset
        // 0 and is reported at the start of the first source.
        if (f.code.size() > 4'000'000) throw CompileError{0, "the plug-in is too large to compile"};
    }
    // A jump whose target is set later: answers the place of its target word.
    size_t jump(Op op) {
        // The -1 is a placeholder that patch() or patchTo() has to overwrite. The target is the
        // last operand, so its place is one before the end of the code.
        put(op, -1);
        return here() - 1;
    }
    // As jump(), for instructions that name a slot before the target.
    size_t jumpSlot(Op op, int32_t slot) {
        put(op, slot, -1);
        return here() - 1;
    }
    // Makes a forward jump land on the next instruction to be emitted. Targets are word positions
    // counted from the start of the function.
    void patch(size_t word) { cur().code[word] = static_cast<int32_t>(here()); }
    // For targets already known, such as the top of a loop.
    void patchTo(size_t word, size_t target) { cur().code[word] = static_cast<int32_t>(target); }

    int constant(Constant c) {
        // The kind is part of the key, so that the integer 1 ("1" as text) and the string "1" do
        // not share one constant. Equal constants of the same kind are stored once and share an
        // index.
        std::string key = std::to_string(static_cast<int>(c.kind)) + ":";
        if (c.kind == ConstKind::Int) key += std::to_string(c.i);
        else if (c.kind == ConstKind::Double) key += doubleKey(c.d);
        else key += c.s;
        auto it = constIndex_.find(key);
        if (it != constIndex_.end()) return it->second;
        const int k = static_cast<int>(p_.constants.size());
        p_.constants.push_back(std::move(c));
        constIndex_.emplace(std::move(key), k);
        return k;
    }
    static std::string doubleKey(double d) {
        char buf[40];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so different numbers get different keys. It also keeps -0 apart from 0.
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    int text(const std::string& s) {
        Constant c;
        c.kind = ConstKind::String;
        c.s = s;
        return constant(std::move(c));
    }
    int newSlot() {
        // Slots are not reused, so the limit counts every variable and hidden temporary of the
        // function, including those in scopes already closed.
        const int s = fn_->nextSlot++;
        if (s >= 65535) throw CompileError{0, "a function has too many local variables"};
        return s;
    }
    // Must run after the whole body, when the number of slots and captures is final.
    void finish() {
        Function& f = cur();
        f.localCount = fn_->nextSlot;
        f.captures = static_cast<int32_t>(fn_->captureSources.size());
    }

    // Compiles a function into the entry of p_.functions at index, which must already exist. fn_
    // and line_ are saved and restored because closures are compiled in the middle of their
    // enclosing function.
    void compileFunction(const Node& f, int index, FnState* parent) {
        FnState st;
        st.parent = parent;
        st.index = index;
        // Looks at the body and the default values, not at the function node itself, which would
        // count as a function and box everything.
        st.boxAll = f.c && containsFunction(*f.c);
        if (f.b) for (const auto& prm : f.b->list) if (prm->b && containsFunction(*prm->b)) st.boxAll = true;
        st.scopes.emplace_back();
        FnState* saved = fn_;
        fn_ = &st;
        const int savedLine = line_;
        at(f);
        Function& fn = cur();
        fn.isAsync = f.isAsync;
        if (f.isGenerator) fail(f, "generators (async*, sync*) are not supported");
        std::vector<const Node*> params;
        if (f.b) {
            for (const auto& prm : f.b->list) {
                if (prm->text.rfind("this.", 0) == 0) fail(*prm, "'this.' parameters are not supported");
                Parameter q;
                q.name = prm->text;
                q.named = prm->keyword == "{";
                // In "{required int a, int b = 3}" both are named, but only b is optional, and
                // only b has a default.
                q.optional = !prm->keyword.empty() && !prm->isRequired;
                q.hasDefault = prm->b != nullptr;
                cur().params.push_back(q);
                params.push_back(prm.get());
                // Parameters take their slots before anything else does, so parameter k sits in
                // slot k. The loop below relies on it.
                const int slot = newSlot();
                fn_->scopes.back()[prm->text] = Local{slot, st.boxAll};
            }
        }
        for (size_t k = 0; k < params.size(); ++k) {
            const int slot = static_cast<int>(k);
            if (params[k]->b) {
                // The default is evaluated inside the called function, and only when the caller
                // passed no value for this parameter.
                const size_t skip = jumpSlot(Op::JumpIfPresent, slot);
                expression(*params[k]->b);
                put(Op::StoreLocal, slot);
                put(Op::Pop);
                patch(skip);
            }
            // The argument arrives as a plain value. It is moved into a cell in the same slot,
            // after the default is settled, because the scope already describes the parameter as
            // boxed.
            if (st.boxAll) {
                put(Op::LoadLocal, slot);
                put(Op::NewCell, slot);
            }
        }
        if (!f.c) fail(f, "a function without a body cannot run");
        if (f.c->kind == NodeKind::ExpressionBody) {
            expression(*f.c->a);
            put(Op::Return);
        } else if (f.c->kind == NodeKind::Block) {
            // The body shares the scope opened for the parameters instead of opening another.
            block(*f.c, false);
            // Reached when the body runs off its end without a return statement; such a call
            // answers null.
            put(Op::Null);
            put(Op::Return);
        } else {
            fail(f, "a function without a body cannot run");
        }
        finish();
        // closure() reads this right after the call. Closures nested in the body have set it too,
        // but the outer function writes last.
        lastCaptures_ = st.captureSources;
        fn_ = saved;
        line_ = savedLine;
    }

    // --- names ---
    const Local* findLocal(FnState* st, const std::string& name) {
        // From the innermost scope outwards, so that an inner declaration hides an outer one.
        for (auto it = st->scopes.rbegin(); it != st->scopes.rend(); ++it) {
            auto f = it->find(name);
            if (f != it->end()) return &f->second;
        }
        return nullptr;
    }
    // The capture of an enclosing function's local in st, made on first use; -1 when none.
    int capture(FnState* st, const std::string& name) {
        // Caching by name is enough because the scopes of the enclosing function stand still while
        // this closure compiles, so a name means the same outer variable throughout.
        auto known = st->captureOf.find(name);
        if (known != st->captureOf.end()) return known->second;
        if (!st->parent) return -1;
        int32_t source = -1;
        if (const Local* l = findLocal(st->parent, name)) {
            if (!l->boxed) return -1;  // cannot happen: a function holding a closure boxes its locals
            source = l->slot;
        } else {
            // The variable is further out, so the enclosing function has to capture it as well and
            // pass it on.
            const int outer = capture(st->parent, name);
            if (outer < 0) return -1;
            // Kind 0 is a slot of the enclosing function and kind 1 one of its captures. If f has
            // x in slot 2, a closure g in f captures it with source 2; a closure h inside g then
            // uses (1 << 24) | 0, which is 16777216, for g's capture 0. Slot numbers stay below
            // 65535 and so cannot reach the kind bits.
            source = (1 << 24) | outer;
        }
        const int k = static_cast<int>(st->captureSources.size());
        st->captureSources.push_back(source);
        st->captureOf.emplace(name, k);
        return k;
    }
    Local declareLocal(const std::string& name) {
        const Local l{newSlot(), fn_->boxAll};
        fn_->scopes.back()[name] = l;
        return l;
    }
    // Stores the value on the stack into a new local (popping it).
    void initLocal(const Local& l) {
        if (l.boxed) {
            // NewCell takes the value off the stack itself, while StoreLocal leaves it there and
            // needs the Pop.
            put(Op::NewCell, l.slot);
        } else {
            put(Op::StoreLocal, l.slot);
            put(Op::Pop);
        }
    }

    enum class Ref { Local, Cell, Capture, Global, Function, Host, None };
    // The meaning of index follows ref: a slot, a capture number, or a position in the globals,
    // the functions or hosts_. It is -1 for None.
    struct Resolved {
        Ref ref = Ref::None;
        int index = -1;
    };
    // Finds what a name means, nearest first: locals, variables of enclosing functions, static
    // members of the current class, top-level functions and globals, then host functions. Asking
    // can have an effect, since a name found in an enclosing function is added to the captures of
    // this one.
    Resolved resolve(const std::string& name) {
        if (const Local* l = findLocal(fn_, name)) return {l->boxed ? Ref::Cell : Ref::Local, l->slot};
        if (const int c = capture(fn_, name); c >= 0) return {Ref::Capture, c};
        if (classScope_) {
            const std::string member = classScope_->text + "." + name;
            if (auto f = functions_.find(member); f != functions_.end()) return {Ref::Function, f->second};
            if (auto g = globals_.find(member); g != globals_.end()) return {Ref::Global, g->second};
        }
        if (auto f = functions_.find(name); f != functions_.end()) return {Ref::Function, f->second};
        if (auto g = globals_.find(name); g != globals_.end()) return {Ref::Global, g->second};
        if (hostImported_)
            for (size_t k = 0; k < hosts_.size(); ++k)
                if (hosts_[k].name == name) return {Ref::Host, static_cast<int>(k)};
        return {};
    }
    // Pushes the value of a resolved name. A function used as a value becomes a closure with zero
    // captures.
    void load(const Resolved& r) {
        switch (r.ref) {
        case Ref::Local: put(Op::LoadLocal, r.index); break;
        case Ref::Cell: put(Op::LoadCell, r.index); break;
        case Ref::Capture: put(Op::LoadCapture, r.index); break;
        case Ref::Global: put(Op::LoadGlobal, r.index); break;
        case Ref::Function: put(Op::MakeClosure, r.index, 0); break;
        // Nothing is emitted for Host and None. Callers must refuse these, either beforehand or
        // through the false that store() answers.
        default: break;
        }
    }
    // Writes the top of the stack and leaves it there, so that an assignment can serve as an
    // expression. False means that the name cannot be assigned; nothing is emitted then.
    bool store(const Resolved& r) {
        switch (r.ref) {
        case Ref::Local: put(Op::StoreLocal, r.index); return true;
        case Ref::Cell: put(Op::StoreCell, r.index); return true;
        case Ref::Capture: put(Op::StoreCapture, r.index); return true;
        case Ref::Global: put(Op::StoreGlobal, r.index); return true;
        default: return false;
        }
    }
    // Turns a position in hosts_ into one in the program's import table. A function enters the
    // table on its first call, so the program lists just the host functions it uses.
    int hostImport(int hostIndex) {
        const auto& h = hosts_[static_cast<size_t>(hostIndex)];
        for (size_t k = 0; k < p_.imports.size(); ++k)
            if (p_.imports[k].name == h.name) return static_cast<int>(k);
        HostImport imp;
        imp.library = plugin_lang::kHostLibrary;
        imp.name = h.name;
        for (const auto& q : h.parameters) {
            imp.kinds.push_back(q.kind);
            imp.optional.push_back(q.optional);
        }
        p_.imports.push_back(std::move(imp));
        return static_cast<int>(p_.imports.size() - 1);
    }

    // --- statements ---
    void block(const Node& b, bool scoped = true) {
        if (scoped) fn_->scopes.emplace_back();
        for (const auto& s : b.list) statement(*s);
        if (scoped) fn_->scopes.pop_back();
    }
    // Gives a branch or loop body its own scope even when it is a single declaration without
    // braces.
    void scopedStatement(const Node& s) {
        fn_->scopes.emplace_back();
        statement(s);
        fn_->scopes.pop_back();
    }

    void statement(const Node& s) {
        at(s);
        switch (s.kind) {
        case NodeKind::Block: block(s); return;
        case NodeKind::Variables: variables(s); return;
        case NodeKind::Function: {
            // The cell first, so that the function can call itself.
            const Local l = declareLocal(s.text);
            put(Op::Null);
            initLocal(l);
            // The closure captures the cell while it still holds null. Storing the function
            // through that same cell afterwards is what makes it visible inside its own body; a
            // new cell here would leave the captured one at null.
            closure(s);
            if (l.boxed) put(Op::StoreCell, l.slot);
            else put(Op::StoreLocal, l.slot);
            put(Op::Pop);
            return;
        }
        case NodeKind::ExpressionStatement: effect(*s.a); return;
        case NodeKind::EmptyStatement: return;
        case NodeKind::If: {
            condition(*s.a);
            // The conditional jumps on true and false take the tested value off the stack, so
            // neither branch has to pop it.
            const size_t skip = jump(Op::JumpIfFalse);
            scopedStatement(*s.b);
            if (s.c) {
                const size_t end = jump(Op::Jump);
                patch(skip);
                scopedStatement(*s.c);
                patch(end);
            } else {
                patch(skip);
            }
            return;
        }
        case NodeKind::While: {
            const size_t top = here();
            condition(*s.a);
            const size_t exit = jump(Op::JumpIfFalse);
            loopBody(*s.b, top, {exit});
            return;
        }
        case NodeKind::Do: {
            const size_t top = here();
            beginLoop();
            scopedStatement(*s.b);
            Loop loop = endLoopBody();
            // In a do loop, continue goes on to the condition, whose position is known only after
            // the body.
            for (size_t c : loop.continues) patch(c);
            at(*s.a);
            condition(*s.a);
            const size_t back = jump(Op::JumpIfTrue);
            patchTo(back, top);
            for (size_t b : loop.breaks) patch(b);
            return;
        }
        case NodeKind::For: forStatement(s); return;
        case NodeKind::ForIn: forIn(s); return;
        case NodeKind::Break:
        case NodeKind::Continue: breakOrContinue(s); return;
        case NodeKind::Return:
            if (s.a) expression(*s.a);
            else put(Op::Null);
            // The result is computed before the finally blocks run and parked in a hidden slot. In
            // "try { return x; } finally { x = 2; }" the caller gets the old x.
            if (!fn_->tries.empty()) {
                const int t = newSlot();
                put(Op::StoreLocal, t);
                put(Op::Pop);
                exitTries(0);
                put(Op::LoadLocal, t);
            }
            put(Op::Return);
            return;
        case NodeKind::Switch: switchStatement(s); return;
        case NodeKind::Try: tryStatement(s); return;
        case NodeKind::Rethrow: {
            if (fn_->catches.empty()) fail(s, "'rethrow' belongs in a catch clause");
            // catches belongs to this function alone, so a rethrow in a closure inside a catch
            // clause is refused. The slots hold the original error and trace, so the trace is
            // kept.
            put(Op::LoadLocal, fn_->catches.back().first);
            put(Op::LoadLocal, fn_->catches.back().second);
            put(Op::ThrowWithTrace);
            return;
        }
        default: fail(s, "the interpreter does not run this statement");
        }
    }

    void variables(const Node& v) {
        for (const auto& d : v.list) {
            at(*d);
            if (d->a) expression(*d->a);
            else put(Op::Null);
            // The name is declared after its initial value was compiled, so an x in "var x = x;"
            // is not the new variable.
            initLocal(declareLocal(d->text));
        }
    }

    // A condition: the jump that follows checks that it is a boolean.
    void condition(const Node& e) { expression(e); }
    // An expression whose value is dropped: x++ needs no copy of the old value.
    void effect(const Node& e) {
        const bool step = (e.kind == NodeKind::Postfix || e.kind == NodeKind::Prefix) && (e.text == "++" || e.text == "--");
        if (step && e.a->kind == NodeKind::Identifier) {
            const Resolved r = resolve(e.a->text);
            // IncLocal changes the slot in place and pushes nothing, hence the return before the
            // Pop. A boxed variable does not qualify, because its slot holds a cell.
            if (r.ref == Ref::Local) {
                at(e);
                put(Op::IncLocal, r.index, e.text == "++" ? 1 : -1);
                return;
            }
        }
        if (e.kind == NodeKind::Postfix && (e.text == "++" || e.text == "--")) {
            at(e);
            update(*e.a, e.text == "++" ? Op::Add : Op::Sub, false);
        } else {
            expression(e);
        }
        put(Op::Pop);
    }

    void beginLoop(bool isSwitch = false) {
        Loop l;
        l.isSwitch = isSwitch;
        l.tryDepth = fn_->tries.size();
        fn_->loops.push_back(std::move(l));
    }
    Loop endLoopBody() {
        Loop l = std::move(fn_->loops.back());
        fn_->loops.pop_back();
        return l;
    }
    // The body, a jump back to continueTarget, and the exits patched after it.
    void loopBody(const Node& body, size_t continueTarget, std::vector<size_t> exits) {
        // The condition was compiled by the caller, outside the loop's record. continue and the
        // normal end of the body both go to continueTarget, which tests it again.
        beginLoop();
        scopedStatement(body);
        Loop loop = endLoopBody();
        for (size_t c : loop.continues) patchTo(c, continueTarget);
        const size_t back = jump(Op::Jump);
        patchTo(back, continueTarget);
        for (size_t e : exits) patch(e);
        for (size_t b : loop.breaks) patch(b);
    }

    void forStatement(const Node& s) {
        // This scope holds the loop variable, so the condition, the updates and the body see it
        // and the code after the loop does not.
        fn_->scopes.emplace_back();
        if (s.a) {
            if (s.a->kind == NodeKind::Variables) variables(*s.a);
            else {
                expression(*s.a);
                put(Op::Pop);
            }
        }
        const size_t top = here();
        std::vector<size_t> exits;
        if (s.b) {
            condition(*s.b);
            exits.push_back(jump(Op::JumpIfFalse));
        }
        beginLoop();
        scopedStatement(*s.c);
        Loop loop = endLoopBody();
        // continue must land on the updates, not on the condition; otherwise "i++" would be
        // skipped and the loop might not end.
        for (size_t c : loop.continues) patch(c);
        for (const auto& u : s.list) {
            at(*u);
            effect(*u);
        }
        const size_t back = jump(Op::Jump);
        patchTo(back, top);
        for (size_t e : exits) patch(e);
        for (size_t b : loop.breaks) patch(b);
        fn_->scopes.pop_back();
    }

    void forIn(const Node& s) {
        fn_->scopes.emplace_back();
        // Compiled before the loop variable is declared, so a name in the iterated expression that
        // equals the loop variable's means the outer one.
        expression(*s.b);
        // Reserves two neighbouring slots, while the instructions name just the first. Nothing may
        // take a slot between the two calls.
        const int state = newSlot();
        newSlot();
        put(Op::Iterator, state);
        const size_t top = here();
        // Leaves the loop when there are no more elements; otherwise the next element is on the
        // stack for the variable.
        const size_t done = jumpSlot(Op::IterNext, state);
        fn_->scopes.emplace_back();
        if (s.a->kind == NodeKind::Variables) {
            if (s.a->list.size() != 1) fail(*s.a, "a for-in loop declares one variable");
            // This code runs on each pass, so a boxed loop variable gets a new cell per element,
            // and closures made in different passes keep their own value.
            initLocal(declareLocal(s.a->list[0]->text));
        } else if (s.a->kind == NodeKind::Identifier) {
            if (!store(resolve(s.a->text))) fail(*s.a, "cannot assign to '" + s.a->text + "'");
            put(Op::Pop);
        } else {
            fail(*s.a, "a for-in loop needs a variable");
        }
        beginLoop();
        statement(*s.c);
        Loop loop = endLoopBody();
        fn_->scopes.pop_back();
        for (size_t c : loop.continues) patchTo(c, top);
        const size_t back = jump(Op::Jump);
        patchTo(back, top);
        patch(done);
        for (size_t b : loop.breaks) patch(b);
        fn_->scopes.pop_back();
    }

    void breakOrContinue(const Node& s) {
        const bool isBreak = s.kind == NodeKind::Break;
        if (!s.text.empty()) fail(s, "labels are not supported");
        for (auto it = fn_->loops.rbegin(); it != fn_->loops.rend(); ++it) {
            // A switch takes break but not continue, so a continue inside a switch goes to the
            // loop around it.
            if (!isBreak && it->isSwitch) continue;
            // Must come before the jump, so that the try blocks opened inside the loop are ended
            // and their finally blocks have run. Those opened around the loop stay in force.
            exitTries(it->tryDepth);
            (isBreak ? it->breaks : it->continues).push_back(jump(Op::Jump));
            return;
        }
        fail(s, isBreak ? "'break' outside a loop or switch" : "'continue' outside a loop");
    }

    // Leaves the try blocks above depth: ends their handlers and runs their finally blocks.
    void exitTries(size_t depth) {
        // Only this way out leaves the try blocks; the code compiled after it is still inside
        // them. The list is therefore restored at the end.
        std::vector<TryContext> saved = fn_->tries;
        for (size_t k = saved.size(); k > depth; --k) {
            const TryContext t = saved[k - 1];
            // Shortened before the finally block is compiled, so that a return inside that block
            // unwinds just the try blocks further out and does not run the same finally again.
            fn_->tries.resize(k - 1);
            if (t.active) put(Op::TryEnd);
            if (t.finallyBlock) block(*t.finallyBlock);
        }
        fn_->tries = std::move(saved);
    }

    void switchStatement(const Node& s) {
        expression(*s.a);
        // The value is evaluated once and kept in a hidden slot for the comparisons.
        const int value = newSlot();
        put(Op::StoreLocal, value);
        put(Op::Pop);
        // All comparisons are emitted first, the bodies after them. With "case 1: case 2: a();
        // default: b();" the code tests 1, tests 2, jumps to b() and then holds the two bodies.
        std::vector<size_t> toCase(s.list.size());
        size_t toDefault = static_cast<size_t>(-1);
        for (size_t k = 0; k < s.list.size(); ++k) {
            const Node& c = *s.list[k];
            if (!c.a) {
                // The default has no test of its own, so it is chosen last wherever it stands in
                // the source.
                toDefault = k;
                continue;
            }
            at(c);
            put(Op::LoadLocal, value);
            expression(*c.a);
            put(Op::Eq);
            toCase[k] = jump(Op::JumpIfTrue);
        }
        const size_t noMatch = jump(Op::Jump);
        beginLoop(true);
        std::vector<size_t> ends;
        for (size_t k = 0; k < s.list.size(); ++k) {
            const Node& c = *s.list[k];
            // An empty case emits no body, so its target equals that of the next one: in the
            // example above, 1 and 2 both land on a().
            if (c.a) patch(toCase[k]);
            if (k == toDefault) patch(noMatch);
            fn_->scopes.emplace_back();
            for (const auto& x : c.list) statement(*x);
            fn_->scopes.pop_back();
            // A body does not fall through into the next case, even without a break.
            if (!c.list.empty()) ends.push_back(jump(Op::Jump));
        }
        // Without a default, an unmatched value skips all the bodies.
        if (toDefault == static_cast<size_t>(-1)) patch(noMatch);
        Loop loop = endLoopBody();
        for (size_t e : ends) patch(e);
        for (size_t b : loop.breaks) patch(b);
    }

    // A finally block is compiled anew for each way out: the normal end, an error, and any return,
    // break or continue that leaves the try. "try { return 1; } catch (e) {} finally { f(); }"
    // thus holds the call of f three times.
    void tryStatement(const Node& s) {
        const Node* fin = s.b.get();
        const size_t handler = jump(Op::TryBegin);
        fn_->tries.push_back(TryContext{fin, true});
        block(*s.a);
        fn_->tries.back().active = false;
        put(Op::TryEnd);
        fn_->tries.pop_back();
        const size_t toNormal = jump(Op::Jump);
        patch(handler);
        const int err = newSlot(), trace = newSlot();
        // The handler starts with the error and its trace on the stack, the trace on top, so they
        // are stored in that order.
        put(Op::StoreLocal, trace);
        put(Op::Pop);
        put(Op::StoreLocal, err);
        put(Op::Pop);
        size_t finallyHandler = 0;
        std::vector<size_t> caught;
        if (!s.list.empty()) {
            if (fin) {
                // A second handler covers the catch clauses, so that the finally block also runs
                // when a clause throws, rethrows, or when none of them matches.
                finallyHandler = jump(Op::TryBegin);
                fn_->tries.push_back(TryContext{fin, true});
            }
            for (const auto& c : s.list) {
                at(*c);
                size_t next = static_cast<size_t>(-1);
                if (c->a) {
                    put(Op::LoadLocal, err);
                    // A clause without a type skips this test and takes whatever was thrown.
                    put(Op::Is, text(typeText(*c->a)), 0);
                    next = jump(Op::JumpIfFalse);
                }
                fn_->scopes.emplace_back();
                if (!c->text.empty()) {
                    put(Op::LoadLocal, err);
                    initLocal(declareLocal(c->text));
                }
                if (!c->keyword.empty()) {
                    put(Op::LoadLocal, trace);
                    initLocal(declareLocal(c->keyword));
                }
                // Lets a rethrow in the clause find the error. Pairs are stacked, so a try nested
                // in a catch clause uses its own and the outer pair comes back afterwards.
                fn_->catches.emplace_back(err, trace);
                block(*c->b);
                fn_->catches.pop_back();
                fn_->scopes.pop_back();
                caught.push_back(jump(Op::Jump));
                if (next != static_cast<size_t>(-1)) patch(next);
            }
            // Reached when no clause matched: the error goes on with its original trace.
            put(Op::LoadLocal, err);
            put(Op::LoadLocal, trace);
            put(Op::ThrowWithTrace);
            for (size_t c : caught) patch(c);
            if (fin) {
                // The clauses that finished jump here, so the second handler is ended before the
                // finally block of the normal path. An error in that block then does not run it
                // again.
                put(Op::TryEnd);
                fn_->tries.pop_back();
            }
        } else {
            // try/finally alone: the finally block, then the error goes on.
            block(*fin);
            put(Op::LoadLocal, err);
            put(Op::LoadLocal, trace);
            put(Op::ThrowWithTrace);
        }
        patch(toNormal);
        if (fin) {
            block(*fin);
            if (!s.list.empty()) {
                // The normal path must jump over the error path that follows, which runs the
                // finally block and throws again.
                const size_t end = jump(Op::Jump);
                patch(finallyHandler);
                const int e2 = newSlot(), t2 = newSlot();
                put(Op::StoreLocal, t2);
                put(Op::Pop);
                put(Op::StoreLocal, e2);
                put(Op::Pop);
                block(*fin);
                put(Op::LoadLocal, e2);
                put(Op::LoadLocal, t2);
                put(Op::ThrowWithTrace);
                patch(end);
            }
        }
    }

    // --- expressions ---
    std::string typeText(const Node& t) {
        // Checks a type name and answers the text stored for the Is and As instructions, for
        // example "int" or "int?".
        if (t.kind != NodeKind::Type) fail(t, "expected a type");
        if (!typeNames().count(t.text) && !classes_.count(t.text)) fail(t, "the interpreter has no type '" + t.text + "'");
        return t.text + (t.nullable ? "?" : "");
    }

    void closure(const Node& f) {
        const int index = static_cast<int>(p_.functions.size());
        Function fn;
        fn.name = cur().name + ".<closure>";
        fn.line = line(f);
        p_.functions.push_back(std::move(fn));
        // Adds the captures that the closure needs to its own state and, through capture(), to the
        // functions around it.
        compileFunction(f, index, fn_);
        // The closure's captures were found while its body compiled.
        std::vector<int32_t> words;
        words.push_back(index);
        words.push_back(static_cast<int32_t>(lastCaptures_.size()));
        for (int32_t w : lastCaptures_) words.push_back(w);
        // Fetched only now, because compiling the closure may have moved the functions. The words
        // are appended by hand since their number varies: the function index, the capture count,
        // then one source per capture.
        Function& c = cur();
        if (c.lines.empty() || c.lines.back().line != line_) c.lines.push_back(LineEntry{static_cast<int32_t>(c.code.size()), line_});
        c.code.push_back(static_cast<int32_t>(Op::MakeClosure));
        for (int32_t w : words) c.code.push_back(w);
    }

    void expression(const Node& e) {
        // Bounds the recursion, and with it the use of the C++ stack. The count runs on into
        // closures, as they are compiled within the expression that holds them.
        if (++depth_ > 1500) fail(e, "the expression is nested too deeply");
        struct Down {
            int& d;
            ~Down() { --d; }
        } down{depth_};
        switch (e.kind) {
        case NodeKind::Integer: {
            Constant c;
            c.kind = ConstKind::Int;
            c.i = parseInt(e);
            put(Op::Const, constant(std::move(c)));
            return;
        }
        case NodeKind::Double: {
            Constant c;
            c.kind = ConstKind::Double;
            std::string t;
            // Digit separators are dropped first, so 1_000.5 is read as 1000.5.
            for (char ch : e.text)
                if (ch != '_') t += ch;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), c.d);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) fail(e, "'" + e.text + "' is not a number");
            put(Op::Const, constant(std::move(c)));
            return;
        }
        case NodeKind::Boolean: put(e.text == "true" ? Op::True : Op::False); return;
        case NodeKind::Null: put(Op::Null); return;
        case NodeKind::String: stringLiteral(e); return;
        case NodeKind::AdjacentStrings:
            for (const auto& s : e.list) expression(*s);
            put(Op::Interpolate, static_cast<int32_t>(e.list.size()));
            return;
        case NodeKind::Identifier: identifier(e); return;
        case NodeKind::Parenthesized: expression(*e.a); return;
        case NodeKind::ListLiteral: listLiteral(e); return;
        case NodeKind::MapLiteral: mapLiteral(e); return;
        case NodeKind::SetLiteral: fail(e, "sets are not supported by the interpreter; use a list or a map");
        case NodeKind::Member: member(e); return;
        case NodeKind::Index:
            expression(*e.a);
            expression(*e.b);
            // The operands may stand on other lines and have moved the current line. Setting it
            // again makes a failure of this instruction point at the expression itself; the cases
            // below do the same.
            at(e);
            put(Op::GetIndex);
            return;
        case NodeKind::Call: call(e); return;
        case NodeKind::Prefix: prefix(e); return;
        case NodeKind::Postfix: postfix(e); return;
        case NodeKind::Binary: binary(e); return;
        case NodeKind::Conditional: {
            condition(*e.a);
            // Exactly one of the two branches runs, so the stack holds one value at the end either
            // way.
            const size_t other = jump(Op::JumpIfFalse);
            expression(*e.b);
            const size_t end = jump(Op::Jump);
            patch(other);
            expression(*e.c);
            patch(end);
            return;
        }
        case NodeKind::Assignment: assignment(e); return;
        case NodeKind::Is:
            expression(*e.a);
            at(e);
            put(Op::Is, text(typeText(*e.b)), e.keyword == "is!" ? 1 : 0);
            return;
        case NodeKind::As:
            expression(*e.a);
            at(e);
            put(Op::As, text(typeText(*e.b)));
            return;
        case NodeKind::Throw:
            expression(*e.a);
            at(e);
            put(Op::Throw);
            return;
        case NodeKind::Await:
            expression(*e.a);
            at(e);
            put(Op::Await);
            return;
        case NodeKind::FunctionExpression: closure(e); return;
        case NodeKind::This: fail(e, "'this' is not supported");
        default: fail(e, "the interpreter does not run this expression");
        }
    }

    // Reads decimal and 0x integers without their separators. A literal that does not fit ends the
    // compile.
    int64_t parseInt(const Node& e) {
        std::string t;
        for (char ch : e.text)
            if (ch != '_') t += ch;
        // Read as unsigned, because hexadecimal literals may use all 64 bits: 0xFFFFFFFFFFFFFFFF
        // becomes -1.
        uint64_t v = 0;
        std::from_chars_result r{};
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) r = std::from_chars(t.data() + 2, t.data() + t.size(), v, 16);
        else r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) fail(e, "the integer '" + e.text + "' does not fit in 64 bits");
        const bool hex = t.size() > 2 && t[1] != 0 && (t[1] == 'x' || t[1] == 'X');
        // A decimal may reach 9223372036854775807, or one more directly after a minus sign, since
        // -9223372036854775808 is the smallest 64-bit integer.
        if (!hex && v > static_cast<uint64_t>(INT64_MAX) + (negated_ ? 1 : 0)) fail(e, "the integer '" + e.text + "' does not fit in 64 bits");
        return static_cast<int64_t>(v);
    }

    void stringLiteral(const Node& e) {
        // Plain text needs no work at run time. A literal that consists of one expression, like
        // "$x", does not qualify and still goes through Interpolate.
        if (e.list.size() == 1 && e.list[0]->kind == NodeKind::StringText) {
            put(Op::Const, text(e.list[0]->text));
            return;
        }
        if (e.list.empty()) {
            put(Op::Const, text(""));
            return;
        }
        for (const auto& part : e.list) {
            if (part->kind == NodeKind::StringText) put(Op::Const, text(part->text));
            else expression(*part);
        }
        put(Op::Interpolate, static_cast<int32_t>(e.list.size()));
    }

    void identifier(const Node& e) {
        at(e);
        const Resolved r = resolve(e.text);
        if (r.ref == Ref::Host) fail(e, "host function '" + e.text + "' can only be called");
        if (r.ref != Ref::None) {
            load(r);
            return;
        }
        // Looked at after resolve(), so a variable of the plug-in named e or pi wins over the
        // constant.
        if (e.text == "pi" || e.text == "e") {
            Constant c;
            c.kind = ConstKind::Double;
            c.d = e.text == "pi" ? M_PI : M_E;
            put(Op::Const, constant(std::move(c)));
            return;
        }
        if (builtinIndex(e.text) >= 0) fail(e, "'" + e.text + "' can only be called");
        fail(e, "the interpreter has no '" + e.text + "'");
    }

    void listLiteral(const Node& e) {
        bool spread = false;
        for (const auto& x : e.list) spread = spread || x->kind == NodeKind::Spread;
        if (!spread) {
            // Without a spread the length is known: the values are pushed in source order and
            // gathered by one instruction.
            for (const auto& x : e.list) expression(*x);
            put(Op::MakeList, static_cast<int32_t>(e.list.size()));
            return;
        }
        // With a spread the length is known only at run time. The list starts empty and grows
        // element by element, staying on the stack below each new value.
        put(Op::MakeList, 0);
        for (const auto& x : e.list) {
            if (x->kind == NodeKind::Spread) {
                expression(*x->a);
                put(Op::ListSpread, x->text == "...?" ? 1 : 0);
            } else {
                expression(*x);
                put(Op::ListAppend);
            }
        }
    }

    void mapLiteral(const Node& e) {
        bool spread = false;
        for (const auto& x : e.list) spread = spread || x->kind == NodeKind::Spread;
        if (!spread) {
            for (const auto& x : e.list) {
                expression(*x->a);
                expression(*x->b);
            }
            put(Op::MakeMap, static_cast<int32_t>(e.list.size()));
            return;
        }
        // Grows an empty map entry by entry for the same reason as in listLiteral(). Entries are
        // added in source order.
        put(Op::MakeMap, 0);
        for (const auto& x : e.list) {
            if (x->kind == NodeKind::Spread) {
                expression(*x->a);
                put(Op::MapSpread, x->text == "...?" ? 1 : 0);
            } else {
                expression(*x->a);
                expression(*x->b);
                put(Op::MapPut);
            }
        }
    }

    // Class.field, Type.constant, or a property of a value.
    void member(const Node& e) {
        // The owner is taken for a class or a core type only when no variable or function has that
        // name, so a local called like a class hides it.
        if (e.a->kind == NodeKind::Identifier && resolve(e.a->text).ref == Ref::None) {
            const std::string& owner = e.a->text;
            if (classes_.count(owner)) {
                at(e);
                if (auto g = globals_.find(owner + "." + e.text); g != globals_.end()) {
                    put(Op::LoadGlobal, g->second);
                    return;
                }
                if (auto f = functions_.find(owner + "." + e.text); f != functions_.end()) {
                    put(Op::MakeClosure, f->second, 0);
                    return;
                }
                fail(e, "class '" + owner + "' has no static member '" + e.text + "'");
            }
            if (owner == "double" || owner == "int") {
                Constant c;
                if (e.text == "infinity" || e.text == "nan" || e.text == "negativeInfinity" || e.text == "maxFinite") {
                    c.kind = ConstKind::Double;
                    c.d = e.text == "infinity" ? INFINITY : e.text == "negativeInfinity" ? -INFINITY : e.text == "nan" ? NAN : 1.7976931348623157e308;
                    put(Op::Const, constant(std::move(c)));
                    return;
                }
            }
            if (staticHolders().count(owner) || typeNames().count(owner))
                fail(e, "'" + owner + "." + e.text + "' is not in the interpreter's core library");
        }
        expression(*e.a);
        at(e);
        size_t skip = 0;
        // A null receiver jumps past the access and stays on the stack as the result.
        if (e.keyword == "?.") skip = jump(Op::JumpIfNull);
        put(Op::GetProp, text(e.text));
        if (e.keyword == "?.") patch(skip);
    }

    // The values of a call: positional ones first, then named ones; answers the count and the
    // constant naming the named ones (-1 when there are none).
    std::pair<int, int> arguments(const Node& c) {
        // Set aside and compiled after the positional values, whose order on the stack is the
        // order of the parameters.
        std::vector<const Node*> named;
        int count = 0;
        for (const auto& a : c.list) {
            if (a->kind == NodeKind::NamedArgument) {
                named.push_back(a.get());
                continue;
            }
            if (!named.empty()) fail(*a, "positional values go before named ones");
            expression(*a);
            ++count;
        }
        // For f(1, b: 2, c: 3) the stack gets 1, 2, 3 and the answer is the count 3 with the
        // constant "b,c". The names match the last values on the stack, in this order.
        std::string names;
        for (const Node* n : named) {
            expression(*n->a);
            ++count;
            if (!names.empty()) names += ",";
            names += n->text;
        }
        if (count > 255) fail(c, "a call passes at most 255 values");
        return {count, names.empty() ? -1 : text(names)};
    }

    void call(const Node& c) {
        const Node& callee = *c.a;
        if (c.keyword == "const" || c.keyword == "new") {
            // const Exception('x') and the like: the same as without the word.
        }
        if (callee.kind == NodeKind::Identifier) {
            // The kind of callee picks the instruction. Functions known by index are called
            // directly; variables holding a function have their value pushed below the arguments
            // and go through CallValue.
            const Resolved r = resolve(callee.text);
            if (r.ref == Ref::Function) {
                auto [argc, names] = arguments(c);
                at(c);
                put(Op::Call, r.index, argc, names);
                return;
            }
            if (r.ref == Ref::Host) {
                for (const auto& a : c.list)
                    if (a->kind == NodeKind::NamedArgument) fail(*a, "host function '" + callee.text + "' takes no named values");
                auto [argc, names] = arguments(c);
                (void)names;
                at(c);
                // The operand is the place in the program's import table, not the one in hosts_.
                put(Op::CallHost, hostImport(r.index), argc);
                return;
            }
            // Neither the plug-in nor the host has this name, so it can only be a core library
            // function.
            if (r.ref == Ref::None) {
                if (classes_.count(callee.text)) fail(c, "plug-in classes have no constructors: '" + callee.text + "'");
                builtinCall(c, callee.text);
                return;
            }
            load(r);
            auto [argc, names] = arguments(c);
            at(c);
            put(Op::CallValue, argc, names);
            return;
        }
        if (callee.kind == NodeKind::Member && callee.a->kind == NodeKind::Identifier && resolve(callee.a->text).ref == Ref::None) {
            const std::string& owner = callee.a->text;
            if (classes_.count(owner)) {
                auto f = functions_.find(owner + "." + callee.text);
                if (f != functions_.end()) {
                    auto [argc, names] = arguments(c);
                    at(c);
                    put(Op::Call, f->second, argc, names);
                    return;
                }
                if (globals_.count(owner + "." + callee.text)) {
                    // A static field holding a function: its value is loaded first, then called
                    // like that of a variable.
                    member(callee);
                    auto [argc, names] = arguments(c);
                    at(c);
                    put(Op::CallValue, argc, names);
                    return;
                }
                fail(callee, "class '" + owner + "' has no static member '" + callee.text + "'");
            }
            // Static calls on core types are looked up under their dotted name, such as
            // "json.decode".
            if (staticHolders().count(owner) || typeNames().count(owner)) {
                builtinCall(c, owner + "." + callee.text);
                return;
            }
        }
        if (callee.kind == NodeKind::Member) {
            // The receiver is pushed before the arguments. With "?." a null receiver skips the
            // arguments too, so they are not evaluated.
            expression(*callee.a);
            size_t skip = 0;
            if (callee.keyword == "?.") skip = jump(Op::JumpIfNull);
            auto [argc, names] = arguments(c);
            at(c);
            put(Op::CallMethod, text(callee.text), argc, names);
            if (callee.keyword == "?.") patch(skip);
            return;
        }
        expression(callee);
        auto [argc, names] = arguments(c);
        at(c);
        put(Op::CallValue, argc, names);
    }

    void builtinCall(const Node& c, const std::string& name) {
        // The library that must be imported before a name may be used. Names of the core library
        // that are missing here need no import. Without the import, the error is the same as for
        // an unknown name.
        static const std::unordered_map<std::string, std::string> libraries = {
            {"jsonEncode", "dart:convert"}, {"jsonDecode", "dart:convert"}, {"json.encode", "dart:convert"},
            {"json.decode", "dart:convert"}, {"utf8.encode", "dart:convert"}, {"utf8.decode", "dart:convert"},
            {"base64Encode", "dart:convert"}, {"base64Decode", "dart:convert"}, {"min", "dart:math"},
            {"max", "dart:math"}, {"sqrt", "dart:math"}, {"pow", "dart:math"}, {"sin", "dart:math"},
            {"cos", "dart:math"}, {"tan", "dart:math"}, {"log", "dart:math"}, {"exp", "dart:math"}};
        const int id = builtinIndex(name);
        auto lib = libraries.find(name);
        if (id < 0 || (lib != libraries.end() && !imported_.count(lib->second)))
            fail(c, "'" + name + "' is not in the interpreter's core library");
        auto [argc, names] = arguments(c);
        at(c);
        put(Op::CallBuiltin, id, argc, names);
    }

    void prefix(const Node& e) {
        const std::string& op = e.text;
        if (op == "++" || op == "--") {
            update(*e.a, op == "++" ? Op::Add : Op::Sub, false);
            return;
        }
        if (op == "-" && (e.a->kind == NodeKind::Integer || e.a->kind == NodeKind::Double)) {
            // Folded into one constant because the smallest integer has no positive counterpart to
            // negate at run time. A negated double takes the general way below, with Neg.
            if (e.a->kind == NodeKind::Integer) {
                negated_ = true;
                Constant c;
                c.kind = ConstKind::Int;
                const int64_t v = parseInt(*e.a);
                negated_ = false;
                // Negated as unsigned, where wrap-around is defined: 5 gives -5, and the pattern
                // of 9223372036854775808 gives itself back, which is the smallest integer.
                c.i = static_cast<int64_t>(0ULL - static_cast<uint64_t>(v));
                put(Op::Const, constant(std::move(c)));
                return;
            }
        }
        expression(*e.a);
        at(e);
        if (op == "-") put(Op::Neg);
        else if (op == "!") put(Op::Not);
        else if (op == "~") put(Op::BitNot);
        else fail(e, "unknown operator '" + op + "'");
    }

    void postfix(const Node& e) {
        if (e.text == "!") {
            expression(*e.a);
            at(e);
            put(Op::NotNull);
            return;
        }
        update(*e.a, e.text == "++" ? Op::Add : Op::Sub, true);
    }

    // ++x, x++, --x, x-- on a variable or an index.
    void update(const Node& target, Op op, bool answerOld) {
        Constant one;
        one.kind = ConstKind::Int;
        one.i = 1;
        const int k = constant(std::move(one));
        at(target);
        if (target.kind == NodeKind::Identifier) {
            const Resolved r = resolve(target.text);
            load(r);
            // For x++ the old value is kept below the new one, and the Pop after the store
            // uncovers it. For ++x the stored value is the result.
            if (answerOld) put(Op::Dup);
            put(Op::Const, k);
            put(op);
            if (!store(r)) fail(target, "cannot assign to '" + target.text + "'");
            if (answerOld) put(Op::Pop);
            return;
        }
        if (target.kind == NodeKind::Index) {
            expression(*target.a);
            expression(*target.b);
            // Container and index are evaluated once and duplicated, so in a[f()]++ the function f
            // runs a single time for both the read and the write.
            put(Op::Dup2);
            put(Op::GetIndex);
            const int old = newSlot();
            // The store leaves the value on the stack for the addition. The copy is needed only
            // for the postfix form, whose old value would otherwise lie under the operands of
            // SetIndex.
            put(Op::StoreLocal, old);
            put(Op::Const, k);
            put(op);
            put(Op::SetIndex);
            if (answerOld) {
                put(Op::Pop);
                put(Op::LoadLocal, old);
            }
            return;
        }
        if (target.kind == NodeKind::Member && target.a->kind == NodeKind::Identifier && classes_.count(target.a->text)) {
            auto g = globals_.find(target.a->text + "." + target.text);
            if (g == globals_.end()) fail(target, "class '" + target.a->text + "' has no static field '" + target.text + "'");
            put(Op::LoadGlobal, g->second);
            if (answerOld) put(Op::Dup);
            put(Op::Const, k);
            put(op);
            put(Op::StoreGlobal, g->second);
            if (answerOld) put(Op::Pop);
            return;
        }
        fail(target, "cannot change this expression");
    }

    static Op binaryOp(const std::string& op) {
        static const std::unordered_map<std::string, Op> ops = {
            {"+", Op::Add}, {"-", Op::Sub}, {"*", Op::Mul}, {"/", Op::Div}, {"~/", Op::TruncDiv}, {"%", Op::Mod},
            {"&", Op::BitAnd}, {"|", Op::BitOr}, {"^", Op::BitXor}, {"<<", Op::Shl}, {">>", Op::Shr},
            {"==", Op::Eq}, {"!=", Op::Ne}, {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        auto it = ops.find(op);
        // Count_ stands for "no such operator"; both callers turn it into an error.
        return it == ops.end() ? Op::Count_ : it->second;
    }

    void binary(const Node& e) {
        const std::string& op = e.text;
        if (op == "&&" || op == "||") {
            condition(*e.a);
            // The jump consumes the left value, so the short cut pushes the result again: false
            // for "&&", true for "||".
            const size_t shortCut = jump(op == "&&" ? Op::JumpIfFalse : Op::JumpIfTrue);
            condition(*e.b);
            // The left operand is checked by the jump. The right one becomes the result without a
            // jump, so it needs a check of its own.
            put(Op::CheckBool);
            const size_t end = jump(Op::Jump);
            patch(shortCut);
            put(op == "&&" ? Op::False : Op::True);
            patch(end);
            return;
        }
        if (op == "??") {
            expression(*e.a);
            // On the jump the value stays as the result; otherwise the null is dropped, so that
            // the right side takes its place and the stack holds one value on both paths.
            const size_t end = jump(Op::JumpIfNotNull);
            expression(*e.b);
            patch(end);
            return;
        }
        const Op code = binaryOp(op);
        if (code == Op::Count_) fail(e, "unknown operator '" + op + "'");
        expression(*e.a);
        expression(*e.b);
        at(e);
        put(code);
    }

    void assignment(const Node& e) {
        const Node& target = *e.a;
        const std::string& op = e.text;
        // Compound assignments lose their last character: "+=" gives "+" and "~/=" gives "~/". The
        // backslash in the literal keeps the characters from being read as a trigraph, in which
        // they would mean "#".
        const std::string arith = op == "=" || op == "?\?=" ? "" : op.substr(0, op.size() - 1);
        // Emits the value to store. Except for plain "=", it expects the old value of the target
        // on top of the stack already.
        auto value = [&] {
            if (op == "=") {
                expression(*e.b);
            } else if (op == "?\?=") {
                // When the old value is not null it stays on the stack and is stored back
                // unchanged, so both paths meet before the same store instruction.
                const size_t end = jump(Op::JumpIfNotNull);
                expression(*e.b);
                patch(end);
            } else {
                const Op code = binaryOp(arith);
                if (code == Op::Count_) fail(e, "unknown operator '" + op + "'");
                expression(*e.b);
                at(e);
                put(code);
            }
        };
        at(e);
        if (target.kind == NodeKind::Identifier) {
            const Resolved r = resolve(target.text);
            // Loaded before the right side is compiled, so "x += f()" uses the x from before the
            // call.
            if (op != "=") load(r);
            value();
            if (!store(r)) fail(target, "cannot assign to '" + target.text + "'");
            return;
        }
        if (target.kind == NodeKind::Index) {
            expression(*target.a);
            expression(*target.b);
            if (op != "=") {
                // Keeps one pair of container and index for the write while the other is used up
                // by the read.
                put(Op::Dup2);
                put(Op::GetIndex);
            }
            value();
            at(e);
            put(Op::SetIndex);
            return;
        }
        if (target.kind == NodeKind::Member && target.a->kind == NodeKind::Identifier &&
            resolve(target.a->text).ref == Ref::None && classes_.count(target.a->text)) {
            auto g = globals_.find(target.a->text + "." + target.text);
            if (g == globals_.end()) fail(target, "class '" + target.a->text + "' has no static field '" + target.text + "'");
            if (op != "=") put(Op::LoadGlobal, g->second);
            value();
            put(Op::StoreGlobal, g->second);
            return;
        }
        fail(target, "cannot assign to this member (plug-in values have no fields)");
    }

public:
    // Capture sources of the function compiled last, handed from compileFunction() to closure().
    std::vector<int32_t> lastCaptures_;

private:
    plugin_lang::LineMap map_;
    const std::vector<plugin_lang::HostFunction>& hosts_;
    Program p_;
    std::unordered_map<std::string, int> functions_;
    std::unordered_map<std::string, int> globals_;
    std::unordered_set<std::string> classes_;
    std::unordered_set<std::string> imported_;
    // From the key built in constant() to the position in the constant table.
    std::unordered_map<std::string, int> constIndex_;
    bool hostImported_ = false;
    const Node* classScope_ = nullptr;
    FnState* fn_ = nullptr;
    int line_ = 1;
    int depth_ = 0;
    // True only while the digits directly after a minus sign are parsed.
    bool negated_ = false;
};

}  // namespace

// Answers the verified program, or a failure with a readable message; the CompileError and
// standard exceptions thrown while compiling do not leave it. code becomes part of the program's
// library name.
Result<Program> compilePlugin(const std::string& code, const std::vector<plugin_lang::SourceText>& sources,
                              const std::vector<plugin_lang::HostFunction>& hosts) {
    // Runs on the sources one by one before they are joined, so what it finds is reported without
    // any compiling.
    const auto diagnostics = plugin_lang::checkLibrary(sources, hosts);
    if (!diagnostics.empty()) return failure(plugin_lang::diagnosticsText(diagnostics));
    std::string joined;
    std::vector<SourceStart> starts;
    int line = 1;
    for (size_t k = 0; k < sources.size(); ++k) {
        // Keeps the last line of one source and the first of the next apart.
        if (k > 0) joined += '\n';
        joined += sources[k].text;
        starts.push_back(SourceStart{line, sources[k].name});
        for (char c : sources[k].text)
            if (c == '\n') ++line;
        ++line;
    }
    // Must stay alive during the compile, since the compiler keeps pointers into the tree.
    const plugin_lang::ParsedUnit parsed = plugin_lang::parseUnit(joined);
    if (!parsed.ok()) return failure(parsed.error);
    try {
        Compiler compiler(joined, hosts);
        Program program = compiler.run(code, *parsed.unit, starts);
        // An empty answer means that the program passed. Anything else becomes a failure, so a
        // program that does not verify is not handed out.
        const std::string why = verifyProgram(program, hosts);
        if (!why.empty()) return failure("the compiler made a program that does not check: " + why);
        return program;
    } catch (const CompileError& e) {
        const plugin_lang::LineMap map(joined);
        plugin_lang::Diagnostic d;
        const int joinedLine = map.lineOf(e.offset);
        // Finds the last source that starts at or before the line of the error.
        size_t k = 0;
        while (k + 1 < starts.size() && starts[k + 1].line <= joinedLine) ++k;
        d.source = starts.empty() ? "" : starts[k].name;
        d.line = starts.empty() ? joinedLine : joinedLine - starts[k].line + 1;
        d.column = map.columnOf(e.offset);
        d.message = e.message;
        return failure(d.toString());
    } catch (const std::exception& e) {
        return failure(std::string("cannot compile the plug-in: ") + e.what());
    }
}

}  // namespace neska::plugin_vm
