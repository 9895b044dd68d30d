#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/plugin_lang/plugin_checker.h"
#include "base/tools/result.h"

namespace neska::plugin_vm {

// The instructions; each is one word of code followed by its operand words (count in opWidth).
enum class Op : int32_t {
    Const,        // k
    Null,
    True,
    False,
    Pop,
    Dup,
    Dup2,         // a b -> a b a b
    LoadLocal,    // slot
    StoreLocal,   // slot (keeps the value)
    NewCell,      // slot: the slot gets a fresh cell holding the popped value
    LoadCell,     // slot
    StoreCell,    // slot (keeps)
    LoadCapture,  // index
    StoreCapture,  // index (keeps)
    LoadGlobal,   // global
    StoreGlobal,  // global (keeps)
    Jump,         // target
    JumpIfFalse,  // target (pops a boolean)
    JumpIfTrue,   // target (pops a boolean)
    JumpIfNull,   // target (keeps the null when jumping, else keeps the value)
    JumpIfNotNull,  // target (keeps the value when jumping, else pops the null)
    JumpIfPresent,  // slot, target: jumps when the parameter in the slot was passed
    CheckBool,
    Add, Sub, Mul, Div, TruncDiv, Mod, Neg, Not, BitAnd, BitOr, BitXor, BitNot, Shl, Shr,
    Eq, Ne, Lt, Le, Gt, Ge,
    Identical,
    Is,           // type constant k, negate flag
    As,           // type constant k
    NotNull,
    GetProp,      // name k
    GetIndex,
    SetIndex,     // target index value -> value
    Call,         // function, argc, names k or -1
    CallValue,    // argc, names k or -1 (callee below the values)
    CallMethod,   // name k, argc, names k or -1 (receiver below the values)
    CallBuiltin,  // builtin, argc, names k or -1
    CallHost,     // import, argc
    MakeClosure,  // function, count, then count words: kind<<24 | index (0 a local's cell, 1 a capture)
    MakeList,     // count
    ListAppend,   // list value -> list
    ListSpread,   // nullable flag: list iterable -> list
    MakeMap,      // count of pairs
    MapPut,       // map key value -> map
    MapSpread,    // nullable flag
    Interpolate,  // count
    Return,
    Throw,        // value -> (unwinds)
    ThrowWithTrace,  // value trace -> (rethrow)
    TryBegin,     // handler target
    TryEnd,
    Await,
    Iterator,     // slot: iterable -> the slot and the next hold a copy of its items and an index
    IterNext,     // slot, target when done: pushes the next item
    IncLocal,     // slot, delta: a number in a local (not a cell) grows by delta, nothing pushed
    Count_
};

// Operand words of each instruction (MakeClosure has its capture words beyond).
int opWidthOf(Op op);
struct OpWidths {
    int8_t width[static_cast<int>(Op::Count_) + 1];
    OpWidths() {
        for (int k = 0; k <= static_cast<int>(Op::Count_); ++k) width[k] = static_cast<int8_t>(opWidthOf(static_cast<Op>(k)));
    }
};
// The table: the machine reads it for every instruction.
inline const OpWidths kOpWidths{};
inline int opWidth(Op op) { return kOpWidths.width[static_cast<int>(op)]; }

// Core-library functions called by name (int.parse, print, jsonEncode, ...).
int builtinIndex(const std::string& name);
const std::vector<std::string>& builtinNames();

struct LineEntry {
    int32_t pc;
    int32_t line;  // of the joined sources
};

struct Parameter {
    std::string name;
    bool named = false;
    bool optional = false;  // optional positional or named
    bool hasDefault = false;  // its default is computed when it is left out
};

struct Function {
    std::string name;  // "f", "Class.m", "f.<closure>"
    std::vector<Parameter> params;
    int32_t localCount = 0;     // locals, parameters first
    int32_t captures = 0;  // cells a closure of it takes
    bool isAsync = false;
    int32_t line = 0;
    std::vector<int32_t> code;
    std::vector<LineEntry> lines;  // pc ascending
    int lineAt(size_t pc) const;
};

enum class ConstKind : uint8_t { Int = 1, Double = 2, String = 3 };

struct Constant {
    ConstKind kind = ConstKind::Int;
    int64_t i = 0;
    double d = 0;
    std::string s;  // UTF-8
};

struct HostImport {
    std::string library;
    std::string name;
    std::vector<plugin_lang::HostValueKind> kinds;
    std::vector<bool> optional;
};

struct Global {
    std::string name;
    int32_t initializer = -1;  // function computing its first value; -1: null
};

// Where each source begins in the joined text, so that a line names its source.
struct SourceStart {
    int32_t line;
    std::string name;
};

// A compiled plug-in.
struct Program {
    std::string code;     // the plug-in code
    std::string library;  // "package:neska_plugin/<code>.dart"
    std::vector<Constant> constants;
    std::vector<Function> functions;
    std::vector<HostImport> imports;
    std::vector<Global> globals;
    std::vector<SourceStart> sources;

    int functionIndex(const std::string& name) const;
    // "line 3" or "source 'a' line 3" of a joined line.
    std::string placeOfLine(int joinedLine) const;
};

inline constexpr uint32_t kFormatVersion = 1;
inline constexpr uint32_t kCompilerVersion = 1;

// The ".evc" bytes: magic, versions, the program's parts, and a SHA-256 of all before it.
std::string writeEvc(const Program& program);
// Reads and checks everything before anything runs: the digest, every length, every index, every
// jump and call target, each import a declared host function. A text when refused.
Result<Program> readEvc(const std::string& bytes, const std::vector<plugin_lang::HostFunction>& hosts);
// The SHA-256 of bytes in lower-case hexadecimal.
std::string sha256Hex(std::string_view bytes);
// The same checks on a program in memory (the compiler's output is checked too).
std::string verifyProgram(const Program& program, const std::vector<plugin_lang::HostFunction>& hosts);

}  // namespace neska::plugin_vm
