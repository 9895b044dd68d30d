/*
 * Turns a compiled plug-in program into bytes and back, and proves its code well formed before it
 * is handed out. writeEvc lays the program out with Writer and ends it with a SHA-256 sum. readEvc
 * checks length, magic, sum and versions in that order, reads the parts with Reader in the order
 * they were written, and returns the program only if verifyProgram accepts it. A change of layout
 * therefore has to be made in both the writer and the reader. The small lookups for core
 * functions, instruction widths and source lines serve the same program form.
 */
#include "logic/plugin/interpreter/plugin_program.h"

#include <openssl/sha.h>

#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace neska::plugin_vm {

namespace {

// Eight separate characters with no closing zero, so sizeof gives exactly the bytes written and
// compared.
constexpr char kMagic[8] = {'N', 'E', 'S', 'K', 'A', 'E', 'V', 'C'};
// Bounds both the parameters a function declares and the values one call instruction passes.
constexpr int kMaxArgs = 255;

// A name's position is the number that CallBuiltin carries as its first operand: "print" is 0,
// "int.parse" is 2. Inserting or moving a name changes the meaning of code already compiled, so
// new names belong at the end, or the compiler version must change with the table.
const std::vector<std::string>& builtinTable() {
    static const std::vector<std::string> names = {
        "print", "identical", "int.parse", "int.tryParse", "double.parse", "double.tryParse", "num.parse",
        "num.tryParse", "DateTime", "DateTime.now", "DateTime.parse", "DateTime.tryParse", "DateTime.utc",
        "DateTime.fromMillisecondsSinceEpoch", "Exception", "FormatException", "ArgumentError", "StateError",
        "RangeError", "Error", "UnsupportedError", "jsonEncode", "jsonDecode", "json.encode", "json.decode",
        "min", "max", "sqrt", "pow", "sin", "cos", "tan", "log", "exp", "Future.value", "List.from", "Map.from",
        "List.filled", "List.empty", "List.of", "Map.of", "StackTrace.current", "utf8.encode", "utf8.decode",
        "base64Encode", "base64Decode", "String.fromCharCode", "String.fromCharCodes"};
    return names;
}

}  // namespace

const std::vector<std::string>& builtinNames() { return builtinTable(); }

// The map is built once, at the first call, from the table's positions; emplace would keep the
// first position of a name listed twice. An unknown name gives -1.
int builtinIndex(const std::string& name) {
    static const std::unordered_map<std::string, int> byName = [] {
        std::unordered_map<std::string, int> m;
        for (size_t i = 0; i < builtinTable().size(); ++i) m.emplace(builtinTable()[i], static_cast<int>(i));
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

// Counts the operand words that follow an instruction, without the instruction's own word.
// MakeClosure counts as 2 although its capture words come after those, so code that walks
// instructions has to add them. An instruction with operands must be listed here, since the
// default is 0.
int opWidthOf(Op op) {
    switch (op) {
    case Op::Const:
    case Op::LoadLocal:
    case Op::StoreLocal:
    case Op::NewCell:
    case Op::LoadCell:
    case Op::StoreCell:
    case Op::LoadCapture:
    case Op::StoreCapture:
    case Op::LoadGlobal:
    case Op::StoreGlobal:
    case Op::Jump:
    case Op::JumpIfFalse:
    case Op::JumpIfTrue:
    case Op::JumpIfNull:
    case Op::JumpIfNotNull:
    case Op::As:
    case Op::GetProp:
    case Op::MakeList:
    case Op::ListSpread:
    case Op::MakeMap:
    case Op::MapSpread:
    case Op::Interpolate:
    case Op::TryBegin:
    case Op::Iterator: return 1;
    case Op::Is:
    case Op::CallValue:
    case Op::CallHost:
    case Op::MakeClosure:
    case Op::IterNext:
    case Op::IncLocal:
    case Op::JumpIfPresent: return 2;
    case Op::Call:
    case Op::CallMethod:
    case Op::CallBuiltin: return 3;
    default: return 0;
    }
}

int Function::lineAt(size_t pc) const {
    int line = this->line;
    for (const LineEntry& e : lines) {
        if (static_cast<size_t>(e.pc) > pc) break;
        line = e.line;
    }
    return line;
}

// A linear search; the first function wins when two share a name, and -1 means there is none.
int Program::functionIndex(const std::string& name) const {
    for (size_t i = 0; i < functions.size(); ++i)
        if (functions[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Program::placeOfLine(int joinedLine) const {
    size_t k = 0;
    while (k + 1 < sources.size() && sources[k + 1].line <= joinedLine) ++k;
    if (sources.empty()) return "line " + std::to_string(joinedLine);
    const int line = joinedLine - sources[k].line + 1;
    return (sources[k].name.empty() ? "" : "source '" + sources[k].name + "' ") + "line " + std::to_string(line);
}

// --- writing ---

namespace {

// Numbers go out lowest byte first, whatever the machine's own byte order: 0x01020304 becomes 04
// 03 02 01. Reader puts them together the same way.
class Writer {
public:
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) u8(static_cast<uint8_t>(v >> (8 * k)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v) {
        for (int k = 0; k < 8; ++k) u8(static_cast<uint8_t>(v >> (8 * k)));
    }
    // The length comes first, in 32 bits, so a text may hold zero bytes.
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        out += s;
    }
    std::string out;
};

// Reads from a view without copying it, so the bytes must outlive the reader. Each read checks
// what is left first and returns false when it falls short, leaving the caller to stop.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    size_t left() const { return b_.size() - at_; }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = static_cast<uint8_t>(b_[at_++]);
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        // The inner cast to uint8_t keeps a byte of 0x80 or more from being sign-extended and
        // setting the higher bits.
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(b_[at_ + k])) << (8 * k);
        at_ += 4;
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool u64(uint64_t& v) {
        if (left() < 8) return false;
        v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_ + k])) << (8 * k);
        at_ += 8;
        return true;
    }
    bool str(std::string& s) {
        uint32_t n;
        // The length is compared with what is left before anything is copied, so a false length
        // cannot cause a large allocation.
        if (!u32(n) || n > left()) return false;
        s.assign(b_.substr(at_, n));
        at_ += n;
        return true;
    }
    // A count of elements of at least minSize bytes each, that the rest can hold.
    bool count(uint32_t& n, size_t minSize) { return u32(n) && static_cast<uint64_t>(n) * minSize <= left(); }

private:
    std::string_view b_;
    size_t at_ = 0;
};

// Gives the 32 raw bytes of the digest, not text; sha256Hex makes the readable form.
std::string sha256(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH);
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Taking the bytes as unsigned keeps c >> 4 within 0 to 15, so 0xA7 gives "a7"; a negative
    // char would index before the digits.
    for (unsigned char c : sha256(bytes)) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each group of elements is preceded by its count, and each element has a fixed field order that
// readEvc repeats. The same program gives the same bytes.
std::string writeEvc(const Program& p) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.u32(kFormatVersion);
    w.u32(kCompilerVersion);
    w.str(p.code);
    w.str(p.library);
    w.u32(static_cast<uint32_t>(p.sources.size()));
    for (const SourceStart& s : p.sources) {
        w.i32(s.line);
        w.str(s.name);
    }
    w.u32(static_cast<uint32_t>(p.constants.size()));
    for (const Constant& c : p.constants) {
        w.u8(static_cast<uint8_t>(c.kind));
        if (c.kind == ConstKind::Int) {
            w.u64(static_cast<uint64_t>(c.i));
        } else if (c.kind == ConstKind::Double) {
            // The bit pattern is stored instead of a printed number, so negative zero, NaN and the
            // last digit come back unchanged.
            uint64_t bits;
            std::memcpy(&bits, &c.d, sizeof bits);
            w.u64(bits);
        } else {
            w.str(c.s);
        }
    }
    w.u32(static_cast<uint32_t>(p.globals.size()));
    for (const Global& g : p.globals) {
        w.str(g.name);
        w.i32(g.initializer);
    }
    w.u32(static_cast<uint32_t>(p.imports.size()));
    for (const HostImport& h : p.imports) {
        w.str(h.library);
        w.str(h.name);
        w.u32(static_cast<uint32_t>(h.kinds.size()));
        // optional runs parallel to kinds and must have an entry for each of them.
        for (size_t k = 0; k < h.kinds.size(); ++k) {
            w.u8(static_cast<uint8_t>(h.kinds[k]));
            w.u8(h.optional[k] ? 1 : 0);
        }
    }
    w.u32(static_cast<uint32_t>(p.functions.size()));
    for (const Function& f : p.functions) {
        w.str(f.name);
        w.u32(static_cast<uint32_t>(f.params.size()));
        for (const Parameter& q : f.params) {
            w.str(q.name);
            // One bit per property: a named, optional parameter without a default is 1 | 2 = 3,
            // and one with a default is 7.
            w.u8(static_cast<uint8_t>((q.named ? 1 : 0) | (q.optional ? 2 : 0) | (q.hasDefault ? 4 : 0)));
        }
        w.i32(f.localCount);
        w.i32(f.captures);
        w.u8(f.isAsync ? 1 : 0);
        w.i32(f.line);
        w.u32(static_cast<uint32_t>(f.code.size()));
        for (int32_t word : f.code) w.i32(word);
        w.u32(static_cast<uint32_t>(f.lines.size()));
        for (const LineEntry& e : f.lines) {
            w.i32(e.pc);
            w.i32(e.line);
        }
    }
    // The sum covers everything before it, magic and versions included, so it has to be added
    // last. It is computed in full before the text grows.
    w.out += sha256(w.out);
    return w.out;
}

// Once a read fails, ok stays false and the later reads and loops are skipped. A half-read element
// may still be added to p, which does no harm because p is dropped when ok is tested after the
// last part.
Result<Program> readEvc(const std::string& bytes, const std::vector<plugin_lang::HostFunction>& hosts) {
    auto refused = [](const std::string& why) { return failure("the compiled plug-in file is refused: " + why); };
    // The least length is 8 bytes of magic, 8 of versions and 32 of sum, 48 in all. It keeps the
    // subtraction for body from wrapping and makes sure that both version numbers can be read.
    if (bytes.size() < sizeof kMagic + 8 + SHA256_DIGEST_LENGTH) return refused("it is too short");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return refused("it is not a compiled plug-in");
    const std::string_view body(bytes.data(), bytes.size() - SHA256_DIGEST_LENGTH);
    if (sha256(body) != std::string_view(bytes).substr(body.size())) return refused("its check sum does not match (the file is cut or altered)");
    Reader r(body.substr(sizeof kMagic));
    uint32_t format = 0, compiler = 0;
    r.u32(format);
    r.u32(compiler);
    // Versions must match exactly; an older file is refused as well as a newer one, since nothing
    // here converts between them.
    if (format != kFormatVersion) return refused("format version " + std::to_string(format) + " is not " + std::to_string(kFormatVersion));
    if (compiler != kCompilerVersion) return refused("it was made by compiler version " + std::to_string(compiler) + "; compile the plug-in again");
    Program p;
    bool ok = r.str(p.code) && r.str(p.library);
    uint32_t n = 0;
    // The second argument is the least size of one element, here a 4-byte line and a 4-byte text
    // length. A count that the remaining bytes could not hold fails before the loop starts to
    // allocate.
    ok = ok && r.count(n, 8);
    for (uint32_t k = 0; ok && k < n; ++k) {
        SourceStart s;
        ok = r.i32(s.line) && r.str(s.name);
        p.sources.push_back(std::move(s));
    }
    // The shortest constant is a kind byte and the length of an empty text: 5 bytes.
    ok = ok && r.count(n, 5);
    for (uint32_t k = 0; ok && k < n; ++k) {
        Constant c;
        uint8_t kind = 0;
        ok = r.u8(kind);
        // Leaving here with ok false reports a file cut short, rather than judging a kind that was
        // never read.
        if (!ok) break;
        c.kind = static_cast<ConstKind>(kind);
        uint64_t bits = 0;
        if (c.kind == ConstKind::Int) {
            ok = r.u64(bits);
            c.i = static_cast<int64_t>(bits);
        } else if (c.kind == ConstKind::Double) {
            ok = r.u64(bits);
            std::memcpy(&c.d, &bits, sizeof bits);
        } else if (c.kind == ConstKind::String) {
            ok = r.str(c.s);
        } else {
            // The kind decides how many bytes follow, so reading cannot go on past an unknown one.
            return refused("constant " + std::to_string(k) + " has an unknown kind");
        }
        p.constants.push_back(std::move(c));
    }
    ok = ok && r.count(n, 8);
    for (uint32_t k = 0; ok && k < n; ++k) {
        Global g;
        ok = r.str(g.name) && r.i32(g.initializer);
        p.globals.push_back(std::move(g));
    }
    ok = ok && r.count(n, 12);
    for (uint32_t k = 0; ok && k < n; ++k) {
        HostImport h;
        uint32_t kinds = 0;
        ok = r.str(h.library) && r.str(h.name) && r.count(kinds, 2);
        for (uint32_t j = 0; ok && j < kinds; ++j) {
            uint8_t kind = 0, opt = 0;
            ok = r.u8(kind) && r.u8(opt);
            // Tested before the cast, so that an out-of-range number never becomes a
            // HostValueKind. After a failed read of the kind it is still 0, which passes, and ok
            // then ends the loop.
            if (kind > static_cast<uint8_t>(plugin_lang::HostValueKind::Any)) return refused("an import has an unknown kind");
            h.kinds.push_back(static_cast<plugin_lang::HostValueKind>(kind));
            h.optional.push_back(opt != 0);
        }
        p.imports.push_back(std::move(h));
    }
    // A function with empty parts takes 29 bytes: seven 4-byte fields (name length, parameter
    // count, locals, captures, line, word count, line count) and the async byte.
    ok = ok && r.count(n, 29);
    for (uint32_t k = 0; ok && k < n; ++k) {
        Function f;
        uint32_t params = 0, words = 0, lines = 0;
        ok = r.str(f.name) && r.count(params, 5);
        for (uint32_t j = 0; ok && j < params; ++j) {
            Parameter q;
            uint8_t flags = 0;
            ok = r.str(q.name) && r.u8(flags);
            // Mirrors the bits set in writeEvc: flags 5 is a named parameter with a default that
            // is not marked optional.
            q.named = flags & 1;
            q.optional = flags & 2;
            q.hasDefault = flags & 4;
            f.params.push_back(std::move(q));
        }
        uint8_t async = 0;
        ok = ok && r.i32(f.localCount) && r.i32(f.captures) && r.u8(async) && r.i32(f.line) && r.count(words, 4);
        f.isAsync = async != 0;
        for (uint32_t j = 0; ok && j < words; ++j) {
            int32_t word = 0;
            ok = r.i32(word);
            f.code.push_back(word);
        }
        ok = ok && r.count(lines, 8);
        for (uint32_t j = 0; ok && j < lines; ++j) {
            LineEntry e{};
            ok = r.i32(e.pc) && r.i32(e.line);
            f.lines.push_back(e);
        }
        p.functions.push_back(std::move(f));
    }
    if (!ok) return refused("a part of it is cut short");
    // Leftover bytes mean that the counts and the content disagree, even though the sum matched.
    if (r.left() != 0) return refused("it has bytes after its last part");
    // Reading settles only the layout; the indexes, jumps and stack use inside the code are
    // checked here, after all parts are present, because they refer to one another.
    std::string why = verifyProgram(p, hosts);
    if (!why.empty()) return refused(why);
    return p;
}

// --- checking ---

std::string verifyProgram(const Program& p, const std::vector<plugin_lang::HostFunction>& hosts) {
    const int nConst = static_cast<int>(p.constants.size());
    const int nFn = static_cast<int>(p.functions.size());
    // Tests the range before the kind, so callers may pass an operand straight from the code,
    // negative ones included.
    auto isString = [&](int32_t k) { return k >= 0 && k < nConst && p.constants[static_cast<size_t>(k)].kind == ConstKind::String; };
    for (size_t g = 0; g < p.globals.size(); ++g) {
        const int32_t init = p.globals[g].initializer;
        // -1 stands for a global without an initializer function; any other value must index the
        // functions.
        if (init < -1 || init >= nFn) return "global " + std::to_string(g) + " names a function that is not there";
    }
    for (size_t k = 0; k < p.imports.size(); ++k) {
        const HostImport& imp = p.imports[k];
        const plugin_lang::HostFunction* declared = nullptr;
        for (const auto& h : hosts)
            if (h.name == imp.name) declared = &h;
        // An import has to agree with the host's declaration in library, number of parameters, and
        // the kind and optional mark of each one. A host function whose signature changed thus
        // refuses programs compiled against the old one.
        bool same = declared && imp.library == plugin_lang::kHostLibrary && declared->parameters.size() == imp.kinds.size();
        for (size_t j = 0; same && j < imp.kinds.size(); ++j)
            same = declared->parameters[j].kind == imp.kinds[j] && declared->parameters[j].optional == imp.optional[j];
        if (!same) return "it imports '" + imp.library + "' " + imp.name + ", which is not a host function of this program";
    }
    for (size_t fi = 0; fi < p.functions.size(); ++fi) {
        const Function& f = p.functions[fi];
        const std::string where = "function '" + f.name + "'";
        // Parameters are counted among the locals, so a function with 3 parameters needs a
        // localCount of at least 3.
        if (f.localCount < static_cast<int32_t>(f.params.size()) || f.localCount > 65535 || f.captures < 0 || f.captures > 65535)
            return where + " has a wrong count of locals";
        if (f.params.size() > static_cast<size_t>(kMaxArgs)) return where + " has too many parameters";
        const auto& c = f.code;
        const size_t size = c.size();
        if (size == 0) return where + " has no code";
        // Marks where instructions begin, so that a jump into the operands of another instruction
        // can be told from a proper one.
        std::vector<int> start(size, 0);  // 1: an instruction begins here
        size_t last = 0;
        // The first pass goes straight through the code, unreachable parts too, and fixes the
        // instruction boundaries. The second pass relies on it to read operands without testing
        // the size again.
        for (size_t pc = 0; pc < size;) {
            const int32_t word = c[pc];
            if (word < 0 || word >= static_cast<int32_t>(Op::Count_)) return where + " has an unknown instruction at " + std::to_string(pc);
            const Op op = static_cast<Op>(word);
            size_t width = static_cast<size_t>(opWidth(op));
            if (pc + 1 + width > size)
                return where + " ends inside an instruction";
            // The fixed width was checked just above, so the count word can be read; the capture
            // words it announces then extend the width.
            if (op == Op::MakeClosure) {
                const int32_t count = c[pc + 2];
                if (count < 0 || pc + 3 + static_cast<size_t>(count) > size) return where + " ends inside an instruction";
                width += static_cast<size_t>(count);
            }
            start[pc] = 1;
            last = pc;
            pc += 1 + width;
        }
        // Only the last instruction can fall off the end, so it must be one that never continues
        // to the next word.
        const Op lastOp = static_cast<Op>(c[last]);
        if (lastOp != Op::Return && lastOp != Op::Jump && lastOp != Op::Throw && lastOp != Op::ThrowWithTrace)
            return where + " may run past its end";
        // Operands, targets, and the height of the value stack at each instruction.
        std::vector<int> height(size, -1);
        // Holds instructions whose height is known but whose effect is not yet followed. Each one
        // enters once, when first reached, so loops in the code end the walk too.
        std::deque<size_t> work;
        auto reach = [&](size_t at, int h, std::string& err) {
            // A negative target turns into a huge size_t in the callers' casts and is refused by
            // this same test.
            if (at >= size || !start[at]) {
                err = where + " jumps to " + std::to_string(at) + ", where no instruction begins";
                return;
            }
            if (height[at] == -1) {
                height[at] = h;
                work.push_back(at);
            } else if (height[at] != h) {
                // Every path to an instruction must bring the same number of values, so one height
                // per instruction describes the whole function. If one branch pushes a value and
                // the other does not, their meeting point is refused here.
                err = where + " reaches " + std::to_string(at) + " with two stack heights";
            }
        };
        std::string err;
        reach(0, 0, err);
        while (err.empty() && !work.empty()) {
            const size_t pc = work.front();
            work.pop_front();
            const Op op = static_cast<Op>(c[pc]);
            const int h = height[pc];
            auto a = [&](int k) { return c[pc + static_cast<size_t>(k)]; };
            int pops = 0, pushes = 0;
            bool falls = true;
            auto slot = [&](int32_t s) {
                if (s < 0 || s >= f.localCount) err = where + " uses local " + std::to_string(s) + " of " + std::to_string(f.localCount);
            };
            auto args = [&](int32_t n) {
                if (n < 0 || n > kMaxArgs) err = where + " passes " + std::to_string(n) + " values";
            };
            auto names = [&](int32_t k) {
                if (k != -1 && !isString(k)) err = where + " names its values with a constant that is no text";
            };
            switch (op) {
            case Op::Const:
                if (a(1) < 0 || a(1) >= nConst) err = where + " uses constant " + std::to_string(a(1)) + " of " + std::to_string(nConst);
                pushes = 1;
                break;
            case Op::Null:
            case Op::True:
            case Op::False: pushes = 1; break;
            case Op::Pop: pops = 1; break;
            case Op::Dup: pops = 1, pushes = 2; break;
            case Op::Dup2: pops = 2, pushes = 4; break;
            case Op::LoadLocal:
            case Op::LoadCell: slot(a(1)); pushes = 1; break;
            case Op::StoreLocal:
            case Op::StoreCell: slot(a(1)); pops = 1, pushes = 1; break;
            case Op::NewCell: slot(a(1)); pops = 1; break;
            case Op::LoadCapture:
            case Op::StoreCapture:
                if (a(1) < 0 || a(1) >= f.captures) err = where + " uses capture " + std::to_string(a(1));
                pops = op == Op::StoreCapture ? 1 : 0;
                pushes = 1;
                break;
            case Op::LoadGlobal:
            case Op::StoreGlobal:
                if (a(1) < 0 || a(1) >= static_cast<int32_t>(p.globals.size())) err = where + " uses global " + std::to_string(a(1));
                pops = op == Op::StoreGlobal ? 1 : 0;
                pushes = 1;
                break;
            case Op::Jump:
                falls = false;
                // The height guards on the jumps keep a negative height from being recorded; where
                // a value is lacking, the h < pops test below reports it.
                if (h >= 0) reach(static_cast<size_t>(a(1)), h, err);
                break;
            case Op::JumpIfFalse:
            case Op::JumpIfTrue:
                pops = 1;
                if (h >= 1) reach(static_cast<size_t>(a(1)), h - 1, err);
                break;
            case Op::JumpIfNull:
                // The tested value stays on the stack whether or not the jump is taken.
                pops = 1, pushes = 1;
                if (h >= 1) reach(static_cast<size_t>(a(1)), h, err);
                break;
            case Op::JumpIfNotNull:
                // The value stays when the jump is taken and is dropped otherwise: from height 3,
                // the target has 3 and the next instruction 2.
                pops = 1;
                if (h >= 1) reach(static_cast<size_t>(a(1)), h, err);
                break;
            case Op::JumpIfPresent:
                slot(a(1));
                reach(static_cast<size_t>(a(2)), h, err);
                break;
            case Op::CheckBool:
            case Op::Neg:
            case Op::Not:
            case Op::BitNot:
            case Op::NotNull:
            case Op::Await:
            case Op::GetProp:
            case Op::As:
            case Op::Is:
                if ((op == Op::GetProp || op == Op::As || op == Op::Is) && !isString(a(1))) err = where + " names a member or type with a constant that is no text";
                pops = 1, pushes = 1;
                break;
            case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::TruncDiv: case Op::Mod:
            case Op::BitAnd: case Op::BitOr: case Op::BitXor: case Op::Shl: case Op::Shr:
            case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
            case Op::Identical: case Op::GetIndex: case Op::ListAppend: case Op::ListSpread: case Op::MapSpread:
                pops = 2, pushes = 1;
                break;
            case Op::SetIndex:
            case Op::MapPut: pops = 3, pushes = 1; break;
            case Op::Call:
                if (a(1) < 0 || a(1) >= nFn) err = where + " calls function " + std::to_string(a(1)) + ", which is not there";
                // A bad count sets err, and the test after the switch stops before the count is
                // used for the height.
                args(a(2));
                names(a(3));
                pops = a(2), pushes = 1;
                break;
            case Op::CallValue:
                args(a(1));
                names(a(2));
                // One more than the passed values, for the function value itself; CallMethod does
                // the same for its receiver.
                pops = a(1) + 1, pushes = 1;
                break;
            case Op::CallMethod:
                if (!isString(a(1))) err = where + " calls a method named by a constant that is no text";
                args(a(2));
                names(a(3));
                pops = a(2) + 1, pushes = 1;
                break;
            case Op::CallBuiltin:
                if (a(1) < 0 || a(1) >= static_cast<int32_t>(builtinNames().size())) err = where + " calls core function " + std::to_string(a(1)) + ", which is not there";
                args(a(2));
                names(a(3));
                pops = a(2), pushes = 1;
                break;
            case Op::CallHost:
                if (a(1) < 0 || a(1) >= static_cast<int32_t>(p.imports.size())) err = where + " calls import " + std::to_string(a(1)) + ", which is not there";
                args(a(2));
                pops = a(2), pushes = 1;
                break;
            case Op::MakeClosure: {
                if (a(1) < 0 || a(1) >= nFn) {
                    err = where + " makes a closure of function " + std::to_string(a(1)) + ", which is not there";
                    // Leaves the switch before the index is used on p.functions.
                    break;
                }
                // The callee's capture instructions are checked against its own captures, so a
                // closure with fewer would let it read past what it was given.
                if (a(2) != p.functions[static_cast<size_t>(a(1))].captures) err = where + " gives a closure the wrong count of captures";
                for (int32_t k = 0; err.empty() && k < a(2); ++k) {
                    // A capture word holds its kind in the top 8 bits and an index in the low 24:
                    // 0x00000002 takes local 2 of this function, 0x01000002 its own capture 2. A
                    // negative word yields a negative kind and is refused.
                    const int32_t w = a(3 + k), kind = w >> 24, index = w & 0xFFFFFF;
                    if (kind == 0) slot(index);
                    else if (kind != 1 || index >= f.captures) err = where + " captures what it does not hold";
                }
                pushes = 1;
                break;
            }
            case Op::MakeList:
                if (a(1) < 0 || a(1) > 100000) err = where + " makes a list of " + std::to_string(a(1));
                pops = a(1), pushes = 1;
                break;
            case Op::MakeMap:
                if (a(1) < 0 || a(1) > 50000) err = where + " makes a map of " + std::to_string(a(1));
                // A key and a value for each entry.
                pops = 2 * a(1), pushes = 1;
                break;
            case Op::Interpolate:
                if (a(1) < 0 || a(1) > 100000) err = where + " joins " + std::to_string(a(1)) + " texts";
                pops = a(1), pushes = 1;
                break;
            case Op::Return:
            case Op::Throw: pops = 1, falls = false; break;
            case Op::ThrowWithTrace: pops = 2, falls = false; break;
            case Op::TryBegin:
                // The handler starts with two values more than the stack held at TryBegin, as many
                // as ThrowWithTrace takes. From height 1 it is entered at 3, while the guarded
                // code goes on at 1.
                reach(static_cast<size_t>(a(1)), h + 2, err);
                break;
            case Op::TryEnd: break;
            case Op::Iterator:
                // The iteration uses two neighbouring locals, this one and the next, and both must
                // exist; IterNext checks the same pair.
                slot(a(1));
                slot(a(1) + 1);
                pops = 1;
                break;
            case Op::IterNext:
                slot(a(1));
                slot(a(1) + 1);
                // The jump leaves the height as it was, while going on to the next instruction
                // adds the one value pushed.
                reach(static_cast<size_t>(a(2)), h, err);
                pushes = 1;
                break;
            case Op::IncLocal: slot(a(1)); break;
            case Op::Count_: err = where + " has an unknown instruction"; break;
            }
            if (!err.empty()) break;
            // Pops are tested apart from pushes, since an instruction that takes two values and
            // gives one would otherwise pass at height 1 with a result of 0.
            if (h < pops) {
                err = where + " takes more values than it has at " + std::to_string(pc);
                break;
            }
            const int next = h - pops + pushes;
            // Caps the height after an instruction, and so the values that one function can pile
            // up.
            if (next > 4096) {
                err = where + " needs too deep a stack";
                break;
            }
            // Steps over the operands and, for MakeClosure, its capture words: at 20 with 2
            // captures the next instruction is at 20 + 1 + 2 + 2 = 25.
            if (falls) reach(pc + 1 + static_cast<size_t>(opWidth(op)) + (op == Op::MakeClosure ? static_cast<size_t>(a(2)) : 0), next, err);
        }
        if (!err.empty()) return err;
    }
    // An empty text means that the program is accepted; readEvc takes any other as the reason for
    // refusal.
    return "";
}

}  // namespace neska::plugin_vm
