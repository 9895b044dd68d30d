/*
 * Runs a compiled plug-in program on a stack machine, within limits on steps, time, memory and
 * nesting. A call from the host takes the runtime's lock, gets a fresh budget from startCall, runs
 * through callFunction and ends in reset, whether it answers or throws. callFunction pushes the
 * arguments, enter lays them out as the callee's locals and pushes a frame, and execute repeats
 * loop, unwinding frames to a handler when something is thrown. Memory is asked for with need
 * before an object is made and is charged to the heap the objects share. Core-library callbacks
 * enter callFunction again, so one machine may have several nested runs over the same stack and
 * frames.
 */
#include "logic/plugin/interpreter/plugin_vm.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logic/plugin/interpreter/plugin_machine.h"

namespace neska::plugin_vm {

// --- runtime ---

namespace {
// Counts the bytes shortText may give; the place that callLocked appends comes on top of it.
constexpr size_t kMaxErrorText = 2000;
}

// The machine is made last, because its constructor reads the program's constants and globals from
// this object. The heap is shared, so values the host keeps can still give their bytes back after
// the runtime is gone.
Runtime::Runtime(Program program, Limits limits) : program_(std::move(program)), limits_(limits), heap_(std::make_shared<Heap>()) {
    heap_->limit = limits_.memoryBytes;
    // One slot per import, empty until bind fills it; callHost indexes it by the import's number
    // and tests for an empty slot.
    importBindings_.resize(program_.imports.size());
    machine_ = std::make_unique<Machine>(*this);
}

Runtime::~Runtime() {
    // The globals and constants go first; then what only the runtime's values held, circles
    // included. Values the host still holds stay as they are.
    machine_.reset();
    collect(heap_);
}

// May be called before or between calls, but not from inside a host function: the call running it
// holds this lock, which cannot be taken twice by one thread.
void Runtime::bind(const std::string& name, HostBinding binding) {
    std::lock_guard<std::mutex> lock(mutex_);
    // There is no break, as a program may import one name in several places. The binding is copied
    // into each matching slot and moved only afterwards, since a moved one would leave the later
    // slots empty. Binding a name again replaces what its slots held.
    for (size_t k = 0; k < program_.imports.size(); ++k)
        if (program_.imports[k].name == name) importBindings_[k] = binding;
    bindings_.emplace_back(name, std::move(binding));
}

// Answers a copy, because the next call may change the text as soon as the lock is released. A
// call that succeeds leaves it empty.
std::string Runtime::lastStackTrace() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastTrace_;
}

// The answer is a live value that shares its objects with the runtime. Circles left by the call
// stay until need, callForHost or the destructor collects.
Result<Value> Runtime::call(const std::string& function, std::vector<Value> values) {
    std::lock_guard<std::mutex> lock(mutex_);
    return callLocked(function, std::move(values));
}

// Wraps the host's values into the runtime's heap, runs the function and turns the answer back
// into a host value, all under one lock. It then collects if more than an eighth of the memory
// limit was charged since the last collection: with a limit of 64 MB, after more than 8 MB.
Result<HostValue> Runtime::callForHost(const std::string& function, const std::vector<HostValue>& values) {
    std::lock_guard<std::mutex> lock(mutex_);
    Result<HostValue> out = failure("");
    {
        // The inner block ends the lives of wrapped and answer before the collection below. Still
        // alive, they would count as holders outside the heap, and circles reached from them would
        // be kept.
        std::vector<Value> wrapped;
        wrapped.reserve(values.size());
        for (const HostValue& v : values) wrapped.push_back(wrapHostValue(v, heap_));
        Result<Value> answer = callLocked(function, std::move(wrapped));
        // The answer is turned into a host value while the lock is held, because its lists and
        // maps may also be reachable from globals that another call could change.
        if (!answer.ok()) out = failure(answer.error());
        else out = unwrapChecked(answer.value(), limits_.memoryBytes < kMaxUnwrapBytes ? limits_.memoryBytes : kMaxUnwrapBytes);
    }
    // What the call left in circles goes before the next call, not with the runtime.
    if (heap_->made - machine_->madeAtCollect_ > (limits_.memoryBytes >> 3)) machine_->collectNow();
    return out;
}

// The caller holds mutex_. Once startCall has run, both the normal end and the two catch blocks
// reset the machine, so no stack, frames or stack charge of one call reach the next. Globals do
// stay between calls, except after the memory limit was hit.
Result<Value> Runtime::callLocked(const std::string& function, std::vector<Value> values) {
    const int index = program_.functionIndex(function);
    if (index < 0) return failure("the plug-in '" + program_.code + "' has no function '" + function + "'");
    Machine& m = *machine_;
    // Comes before any plug-in code runs; initializers of globals read for the first time during
    // the call spend the same budget.
    m.startCall();
    try {
        Value v = m.callFunction(index, nullptr, std::move(values));
        // An async function answers a Future that already holds its value, so the host is given
        // the value inside.
        if (v.kind == Kind::Future) v = static_cast<FutureObj*>(v.obj.get())->value;
        m.reset();
        lastTrace_.clear();
        return v;
    } catch (const Thrown& t) {
        // The whole trace is kept for lastStackTrace; the failure text below gets only the place
        // from its first line.
        lastTrace_ = t.trace;
        // A thrown value's text is cut: it goes to console lines and pop-ups.
        std::string text = shortText(t.value, kMaxErrorText);
        // The first line of the trace names where it happened.
        const auto nl = t.trace.find('\n');
        // With one line, nl is npos and substr takes the whole text. A first line "#0 f (place)"
        // adds " (place)" to the error text; an empty trace adds nothing.
        const std::string first = t.trace.substr(0, nl);
        const auto open = first.find('(');
        if (open != std::string::npos) text += " " + first.substr(open);
        m.reset();
        // Values held by globals outlive the call, so after this error they could keep the heap
        // full and make the next call fail too. They are dropped after reset, when stack and
        // frames no longer hold anything, and the circles this sets free are then collected.
        if (t.fatal && t.value.kind == Kind::Error && static_cast<ErrorObj*>(t.value.obj.get())->type == "MemoryLimit") {
            m.dropGlobals();
            m.collectNow();
        }
        return failure(text);
    } catch (const std::exception& e) {
        // Errors that are not the plug-in's own, such as a failed allocation, become a failure of
        // this call and leave the machine ready for another.
        m.reset();
        return failure(std::string("the plug-in call failed: ") + e.what());
    }
}

// --- machine ---

Machine::Machine(Runtime& rt) : runtime(rt), program(rt.program_) {
    globals_.resize(program.globals.size());
    // States of a global: 0 not made yet, 1 its initializer is running, 2 ready to read.
    globalState_.assign(program.globals.size(), 0);
    // constNames_, methodIds_ and constValues_ run parallel to the program's constants, so that
    // one index from the code serves them all.
    constNames_.resize(program.constants.size());
    methodIds_.assign(program.constants.size(), -1);
    for (size_t k = 0; k < program.constants.size(); ++k) {
        const Constant& c = program.constants[k];
        if (c.kind == ConstKind::Int) constValues_.push_back(Value::integer(c.i));
        else if (c.kind == ConstKind::Double) constValues_.push_back(Value::real(c.d));
        else constValues_.push_back(makeString8(c.s));
        if (c.kind != ConstKind::String) continue;
        // Looked up once here, so that GetProp and CallMethod need no search by name while the
        // program runs.
        methodIds_[k] = coreMethodId(c.s);
        std::string part;
        // A string constant may serve as the list of argument names of a call, so each is split at
        // its commas: "a,b" gives "a" and "b", and a text without a comma gives itself.
        for (char ch : c.s) {
            if (ch == ',') {
                constNames_[k].push_back(part);
                part.clear();
            } else {
                part += ch;
            }
        }
        // The last name has no comma after it and is still waiting in part.
        constNames_[k].push_back(part);
    }
    stack_.reserve(1024);
}

// Sets the budget of one host call. Callbacks and initializers go through callFunction and not
// through here, so they cannot win fresh steps or time.
void Machine::startCall() {
    steps_ = 0;
    nextTimeCheck_ = kTimeCheckSteps;
    stack_.clear();
    frames_.clear();
    // Without a time limit the deadline lies 2^40 ms ahead, about 34 years. INT64_MAX would
    // overflow when the clock turns milliseconds into nanoseconds.
    const int64_t ms = runtime.limits_.millis > 0 ? runtime.limits_.millis : int64_t{1} << 40;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// Lets go of everything the last call left on the machine; globals and constants stay.
void Machine::reset() {
    nativeDepth_ = 0;
    stack_.clear();
    // A stack grown by a deep call gives its memory back; one of the usual size is kept, not
    // freed and allocated again on every call.
    if (stack_.capacity() > 1024) stack_.shrink_to_fit();
    stack_.reserve(1024);
    frames_.clear();
    leaving_ = Value();
    // chargeStack added these bytes to live directly and no object carries them, so nothing else
    // would take them back.
    runtime.heap_->live -= stackCharged_;
    stackCharged_ = 0;
}

// State 0 makes the next read run the initializer again, so a plug-in loses what it had stored in
// its globals but can still be called. Globals without an initializer become null.
void Machine::dropGlobals() {
    for (auto& g : globals_) g = Value();
    std::fill(globalState_.begin(), globalState_.end(), 0);
}

// Uses at, the start of the running instruction, because pc already points past it.
std::string Machine::placeOfTop() const {
    if (frames_.empty()) return "";
    const Frame& f = frames_.back();
    return program.placeOfLine(f.fn->lineAt(f.at));
}

// Goes from the innermost frame outwards, numbered from 0. In the outer frames at still stands on
// the call they are waiting for. At most 50 frames are written, so that deep recursion does not
// make a huge text.
std::string Machine::traceText() const {
    std::string out;
    int k = 0;
    for (auto it = frames_.rbegin(); it != frames_.rend() && k < 50; ++it, ++k) {
        if (!out.empty()) out += "\n";
        out += "#" + std::to_string(k) + " " + it->fn->name + " (" + program.placeOfLine(it->fn->lineAt(it->at)) + ")";
    }
    if (frames_.size() > 50) out += "\n...";
    return out;
}

// Throws an error that the plug-in can catch. The error is made without asking need first; should
// it push the heap past its limit, the check at the head of loop sees it at the next instruction.
void Machine::raise(const std::string& type, const std::string& message) {
    throw Thrown{makeError(type, message, runtime.heap_), traceText(), false};
}

// Throws an error that no handler of the plug-in sees, as execute skips them when the flag is set.
// It is made without a heap, so it costs nothing of a memory budget that may be used up.
void Machine::fatal(const std::string& message) { throw Thrown{makeError("Error", message), traceText(), true}; }

// A thrown null is replaced by a TypeError, so catch code gets a value. Does not return in either
// case.
void Machine::throwValue(Value v) {
    if (v.isNull()) raise("TypeError", "throw of null");
    throw Thrown{std::move(v), traceText(), false};
}

// callLocked knows this error by its type text "MemoryLimit", so the two must change together. The
// shift by 20 turns bytes into MB: 67108864 shows as 64.
void Machine::overMemory() {
    const Heap& h = *runtime.heap_;
    throw Thrown{makeError("MemoryLimit", "the plug-in holds more than " + std::to_string(h.limit >> 20) + " MB of values"),
                 traceText(), true};
}

// Asks whether bytes more would fit and throws if not; it charges nothing, which is left to the
// caller. need(0) asks whether the heap is already past its limit. It may run a collection, so an
// object in use must be held from outside the heap at that moment.
void Machine::need(int64_t bytes) {
    const Heap& h = *runtime.heap_;
    // A negative size marks one that did not fit into 64 bits.
    if (bytes < 0) overMemory();
    // Compared with what is left, so that no sum passes 64 bits.
    if (h.limit <= 0 || bytes <= h.limit - h.live) return;
    // Circles first, when enough was made since the last walk to pay for another.
    if (h.made - madeAtCollect_ > (h.limit >> 3)) collectNow();
    // Asked again, as the collection may have made room. With a limit of 64 MB a full heap is
    // walked again only after more than 8 MB of new charges, so a nearly full heap does not cause
    // a walk at each allocation.
    if (bytes > h.limit - h.live) overMemory();
}

// For 1000 characters it asks for 128 + 2000 = 2128 bytes. The sizes go through sizePlus and
// sizeTimes rather than plain operators, so that a huge count cannot wrap into a small request.
void Machine::needText(int64_t chars) { need(sizePlus(kStringBytes, sizeTimes(chars, 2))); }
void Machine::needList(int64_t items) { need(sizePlus(kListBytes, sizeTimes(items, kItemBytes))); }

// Remembers made at this point, from which need and callForHost measure whether another walk is
// worth it. The runtime's lock must be held.
void Machine::collectNow() {
    collect(runtime.heap_);
    madeAtCollect_ = runtime.heap_->made;
}

// The clock is read once per kTimeCheckSteps steps and not at each instruction. If the next mark
// would pass 64 bits it stays at INT64_MAX.
void Machine::checkTime() {
    nextTimeCheck_ = sizePlus(steps_, kTimeCheckSteps) < 0 ? INT64_MAX : steps_ + kTimeCheckSteps;
    if (std::chrono::steady_clock::now() <= deadline_) return;
    const int64_t ms = runtime.limits_.millis;
    // Whole seconds are shown as such: 2000 gives "2 s", 1500 gives "1500 ms".
    fatal("the plug-in ran longer than " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms") + " in one call");
}

void Machine::overSteps() { fatal("the plug-in ran more than " + std::to_string(runtime.limits_.steps) + " steps in one call"); }

// Charges the work of native code, such as copying a text, to the same budget as instructions;
// without it one instruction could do unbounded work for one step. A negative count stands for an
// overflow and ends the call.
void Machine::work(int64_t steps) {
    if (steps == 0) return;
    // Compared with what is left of the budget, so that no sum passes 64 bits.
    if (steps < 0 || steps > runtime.limits_.steps - steps_) overSteps();
    steps_ += steps;
    if (steps_ >= nextTimeCheck_) checkTime();
}

// Eight items or characters cost one step: 800 cost 100, fewer than eight cost nothing. A negative
// count is handed on as -1, since dividing could round it to 0 and hide the overflow.
void Machine::walk(int64_t n) { work(n < 0 ? -1 : n / 8); }

// Adds the cost in steps to valuesEqual. Texts of different lengths, or one object compared with
// itself, are charged nothing.
bool Machine::equal(const Value& a, const Value& b) {
    // Two texts of one length are compared character by character.
    if (a.kind == Kind::String && b.kind == Kind::String && a.obj != b.obj && plugin_vm::str(a).size() == plugin_vm::str(b).size())
        walk(static_cast<int64_t>(plugin_vm::str(a).size()));
    return valuesEqual(a, b);
}

std::u16string Machine::repeated(const std::u16string& piece, int64_t times, const std::u16string& before,
                                 const std::u16string& after) {
    // A negative count repeats nothing, so the answer is before followed by after.
    if (times < 0) times = 0;
    const int64_t middle = sizeTimes(static_cast<int64_t>(piece.size()), times);
    const int64_t chars = sizePlus(middle, static_cast<int64_t>(before.size() + after.size()));
    // Asked before the reserve below, so that an oversized result is refused before its memory is
    // taken.
    needText(chars);
    // The text is made by doubling: its characters are the work, not the repetitions (nothing
    // repeated any number of times is made at once, as the language answers it).
    walk(chars);
    std::u16string out;
    out.reserve(static_cast<size_t>(chars));
    out += before;
    // Zero must stay out: with an empty piece the doubling loop would not end, and with zero
    // repetitions the first copy would already be too much.
    if (middle > 0) {
        // The repetitions doubled while they fit, then the rest: a few copies, not one per piece.
        const size_t start = out.size(), want = static_cast<size_t>(middle);
        // "ab" five times wants 10 characters: the copies grow from 2 to 4 to 8, doubling again
        // would give 16, so the line after the loop adds the last 2.
        out += piece;
        while ((out.size() - start) * 2 <= want) out.append(out, start, out.size() - start);
        out.append(out, start, want - (out.size() - start));
    }
    out += after;
    return out;
}

// The text being built is not charged until str makes an object of it, so the whole new length is
// checked here and not just the piece. The steps cover the piece alone.
void Machine::append(std::u16string& out, const std::u16string& piece) {
    needText(sizePlus(static_cast<int64_t>(out.size()), static_cast<int64_t>(piece.size())));
    walk(static_cast<int64_t>(piece.size()));
    out += piece;
}

// A text goes in as it is; another value is first put into its text form.
void Machine::append(std::u16string& out, const Value& v) {
    if (v.kind == Kind::String) append(out, plugin_vm::str(v));
    else append(out, text16(v));
}

// The UTF-8 text of a value. It fails as over memory rather than answering a cut text.
std::string Machine::text(const Value& v) {
    if (v.kind == Kind::String) {
        walk(static_cast<int64_t>(plugin_vm::str(v).size()));
        return toU8(plugin_vm::str(v));
    }
    // Takes a third of what is left, as a plain character needs one byte here and two in the wide
    // copy: with 30 MB left the text may take 10 MB. Without a limit the bound is 64 MB.
    const Heap& h = *runtime.heap_;
    // The text and its wide copy must both fit in what is left.
    const int64_t room = h.limit > 0 ? (h.limit - h.live) / 3 : static_cast<int64_t>(kTextCap) * 4;
    std::string out;
    if (!appendText(out, v, room > 0 ? static_cast<size_t>(room) : 0)) overMemory();
    // Charged afterwards, since the length is known only now; the bound above keeps the unpaid
    // work finite.
    walk(static_cast<int64_t>(out.size()));
    return out;
}

std::u16string Machine::text16(const Value& v) {
    if (v.kind == Kind::String) return plugin_vm::str(v);
    return toU16(text(v));
}

// A future is not wrapped in another one, so an async function that returns a future answers that
// same future.
Value Machine::future(Value v) {
    if (v.kind == Kind::Future) return v;
    need(kFutureBytes);
    return makeFuture(std::move(v), runtime.heap_);
}

void Machine::adopt(const Value& answer) {
    // A host function's answer is made fresh for the call: its objects are charged as they are.
    std::vector<Obj*> work{answer.obj.get()};
    // Summed up so that the limit is checked once, after the walk.
    int64_t bytes = 0;
    while (!work.empty()) {
        Obj* o = work.back();
        work.pop_back();
        // An object that has a heap is passed over together with what it holds. This covers
        // objects of the plug-in that the host handed back, and it ends the walk in circles,
        // because attach has given the visited ones a heap.
        if (!o || o->heap) continue;
        // The charge for kinds not told apart below. The others follow the same formulas as the
        // machine's own objects: a list of 3 items is charged 128 + 96 = 224.
        int64_t b = kFutureBytes;
        if (auto* s = dynamic_cast<StringObj*>(o)) b = kStringBytes + static_cast<int64_t>(s->s.size()) * 2;
        else if (auto* l = dynamic_cast<ListObj*>(o)) b = kListBytes + static_cast<int64_t>(l->items.size()) * kItemBytes;
        else if (auto* m = dynamic_cast<MapObj*>(o)) b = kMapBytes + static_cast<int64_t>(m->entries.size()) * kEntryBytes;
        // Attached before its children are walked, or a circle would be walked without end.
        attach(*o, runtime.heap_, b);
        bytes += b;
        o->eachRef([&work](Obj* c) { work.push_back(c); });
    }
    // The objects exist already, so they are charged first and checked then; need(0) throws if
    // they took the heap past its limit.
    if (bytes > 0) need(0);
}

void Machine::chargeStack(size_t slots) {
    // The value stack counts against the memory limit, in steps of 64 KB.
    const int64_t want = static_cast<int64_t>(slots) * static_cast<int64_t>(sizeof(Value));
    // The charge only grows during a call and is given back by reset, so repeated calls at the
    // same depth cost nothing here.
    if (want <= stackCharged_) return;
    // Rounds up to a multiple of 65536: 1 byte more gives 65536, and 70000 gives 131072.
    const int64_t more = ((want - stackCharged_) | 0xFFFF) + 1;
    need(more);
    // Added to live directly, as the stack is no object. made is left alone, so a growing stack
    // does not bring the next collection nearer.
    runtime.heap_->live += more;
    stackCharged_ += more;
}

// Checks the limit, then makes the charged text. Inside the class this name hides the free
// function str, which is why the code here writes plugin_vm::str to read a text.
Value Machine::str(std::u16string s) {
    need(kStringBytes + static_cast<int64_t>(s.size()) * 2);
    return makeString(std::move(s), runtime.heap_);
}
Value Machine::str8(const std::string& s) { return str(toU16(s)); }
Value Machine::newList(std::vector<Value> items) {
    need(kListBytes + static_cast<int64_t>(items.size()) * kItemBytes);
    return makeList(std::move(items), runtime.heap_);
}
Value Machine::newMap() {
    need(kMapBytes);
    return makeMap(runtime.heap_);
}
void Machine::listPush(ListObj& l, Value v) {
    // A list without a heap is not counted, so its items are not either.
    if (l.heap) {
        need(kItemBytes);
        l.charge(kItemBytes);
    }
    l.items.push_back(std::move(v));
}
void Machine::mapSet(MapObj& m, const Value& k, Value v) {
    // A text key is hashed, and compared with the key it meets.
    if (k.kind == Kind::String) walk(static_cast<int64_t>(plugin_vm::str(k).size()));
    // Only set can tell whether a new entry was made, so the charge comes after it; replacing a
    // value costs nothing.
    if (m.set(k, std::move(v)) && m.heap) {
        need(kEntryBytes);
        m.charge(kEntryBytes);
    }
}

// The way for native code to call a function value. names belong to the last values, in the same
// order.
Value Machine::callValue(const Value& function, std::vector<Value> values, const std::vector<std::string>& names) {
    if (function.kind != Kind::Function) raise("TypeError", "'" + shortText(function, 200) + "' is not a function");
    // This copy of the pointer keeps the function and its captures alive while it runs, even if
    // the plug-in drops its own reference meanwhile.
    auto fo = std::static_pointer_cast<FunctionObj>(function.obj);
    // A negative index marks a core method bound to a receiver; it runs natively and gets no
    // frame.
    if (fo->function < 0) {
        Value recv = fo->receiver;
        return callCoreMethod(*this, recv, fo->builtinMethod, "", values, names);
    }
    return callFunction(fo->function, fo, std::move(values), names);
}

Value Machine::callFunction(int function, std::shared_ptr<FunctionObj> closure, std::vector<Value> values,
                            const std::vector<std::string>& names) {
    // Each callback of the core library runs the machine again on the thread's own stack.
    if (nativeDepth_ >= kMaxNativeDepth) fatal("the plug-in nested more than " + std::to_string(kMaxNativeDepth) + " callbacks");
    // Taken before the arguments are pushed, so that leaving the function removes them as well.
    const size_t popTo = stack_.size();
    const size_t argc = values.size();
    for (Value& v : values) stack_.push_back(std::move(v));
    // Counts down again when an exception leaves the function too; otherwise caught errors would
    // use up the allowed depth.
    struct Depth {
        int& d;
        explicit Depth(int& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(nativeDepth_);
    // The entry flag is true, so Return ends this run of loop at this frame instead of going on in
    // the caller's. An empty list of names is passed as null to allow the short way in enter.
    enter(function, std::move(closure), argc, names.empty() ? nullptr : &names, popTo, true);
    return execute();
}

// Turns the values on the stack into the callee's locals and pushes its frame.
void Machine::enter(int function, std::shared_ptr<FunctionObj> closure, size_t argc, const std::vector<std::string>* names,
                    size_t popTo, bool entry) {
    // The top argc values of the stack are the arguments, named ones last. The frame is pushed at
    // the very end, so an error raised for wrong arguments belongs to the caller and can be caught
    // there.
    const Function& fn = program.functions[static_cast<size_t>(function)];
    if (static_cast<int64_t>(frames_.size()) >= runtime.limits_.recursion)
        fatal("the plug-in nested more than " + std::to_string(runtime.limits_.recursion) + " calls");
    // LoadCapture and StoreCapture index the captures without a check of their own and rely on
    // this one.
    if (fn.captures > 0 && (!closure || static_cast<int32_t>(closure->captures.size()) != fn.captures))
        fatal("a closure of '" + fn.name + "' lacks its captures");
    const size_t nParams = fn.params.size();
    // The first argument's place becomes local 0; locals are addressed from here.
    const size_t base = stack_.size() - argc;
    // With plain parameters and as many values, the arguments already lie where the locals belong
    // and nothing is moved.
    bool simple = !names && argc == nParams;
    if (simple)
        for (const Parameter& q : fn.params)
            if (q.named || q.optional) simple = false;
    if (!simple) {
        const size_t nNamed = names ? names->size() : 0;
        const size_t positional = argc - nNamed;
        // Holds the parameters' values in declared order. For parameters a and named b, a call
        // with 1 and b: 2 has the stack 1, 2 and the names "b"; 1 goes to place 0, and 2 is looked
        // up by name and goes to place 1.
        std::vector<Value> localCount(nParams, Value::absent());
        std::vector<bool> given(nParams, false);
        size_t next = 0;
        // Positional values fill the parameters that are not named, from the left.
        for (size_t k = 0; k < positional; ++k) {
            while (next < nParams && fn.params[next].named) ++next;
            if (next >= nParams) raise("ArgumentError", "'" + fn.name + "' takes " + std::to_string(k) + " positional values, " +
                                                             std::to_string(positional) + " given");
            localCount[next] = std::move(stack_[base + k]);
            given[next++] = true;
        }
        // Named values lie behind the positional ones, in the order of names. If a name comes
        // twice, the later value stays.
        for (size_t k = 0; k < nNamed; ++k) {
            size_t q = 0;
            while (q < nParams && !(fn.params[q].named && fn.params[q].name == (*names)[k])) ++q;
            if (q >= nParams) raise("ArgumentError", "'" + fn.name + "' has no parameter named '" + (*names)[k] + "'");
            localCount[q] = std::move(stack_[base + positional + k]);
            given[q] = true;
        }
        for (size_t q = 0; q < nParams; ++q) {
            if (given[q]) continue;
            if (!fn.params[q].optional) raise("ArgumentError", "'" + fn.name + "' needs the value '" + fn.params[q].name + "'");
            // Without a default the parameter is null. With one it stays Absent, which
            // JumpIfPresent can tell from a null that was passed.
            if (!fn.params[q].hasDefault) localCount[q] = Value();
        }
        // Cuts off the emptied arguments, then puts one value per parameter in their place.
        stack_.resize(base);
        for (Value& v : localCount) stack_.push_back(std::move(v));
    }
    // The frame's locals and the deepest operand stack the verifier allows.
    chargeStack(stack_.size() + static_cast<size_t>(fn.localCount) + 4096);
    // The remaining locals start as null, right behind the parameters; the operands of the
    // function come above them.
    for (int32_t k = static_cast<int32_t>(nParams); k < fn.localCount; ++k) stack_.emplace_back();
    Frame f;
    f.fn = &fn;
    f.base = base;
    f.popTo = popTo;
    f.closure = std::move(closure);
    f.entry = entry;
    // May move all frames in memory, so a pointer to a frame taken earlier must be fetched again.
    frames_.push_back(std::move(f));
}

// Runs loop until the entry frame of this run returns. After a caught error it starts loop again,
// which picks up at the handler's place in the top frame. It unwinds no further than its own entry
// frame; older frames belong to an outer run.
Value Machine::execute() {
    for (;;) {
        try {
            loop();
            return std::move(leaving_);
        } catch (Thrown& t) {
            // Handlers are skipped, so a plug-in cannot catch its way past a limit. The frames of
            // this run are removed and the error goes on to the outer run, which does the same.
            if (t.fatal) {
                while (!frames_.empty()) {
                    const bool entry = frames_.back().entry;
                    // The smaller size is taken because resize would otherwise fill a stack that
                    // is already shorter.
                    stack_.resize(std::min(stack_.size(), frames_.back().popTo));
                    frames_.pop_back();
                    if (entry) break;
                }
                throw;
            }
            for (;;) {
                Frame& f = frames_.back();
                if (!f.handlers.empty()) {
                    // Copied, since pop_back destroys it. It is removed before the catch code
                    // runs, so that an error thrown there goes to the next handler outside.
                    const Handler h = f.handlers.back();
                    f.handlers.pop_back();
                    // Drops the operands pushed since TryBegin. The catch code then finds the
                    // trace on top and the error below it.
                    stack_.resize(h.height);
                    stack_.push_back(std::move(t.value));
                    auto st = std::make_shared<StackTraceObj>();
                    st->text = t.trace;
                    stack_.push_back(Value::ofObj(Kind::StackTrace, std::move(st)));
                    f.pc = h.pc;
                    break;
                }
                const bool entry = f.entry;
                stack_.resize(f.popTo);
                frames_.pop_back();
                // Reached with t.value untouched, as it is moved only when a handler was found.
                // The error passes through the native code that made the callback and reaches the
                // outer execute.
                if (entry) throw;
            }
        }
    }
}

// Makes a global at its first read. The initializer runs as a nested call, so frames and stack may
// have moved when this returns.
Value Machine::loadGlobal(int g) {
    const size_t k = static_cast<size_t>(g);
    if (globalState_[k] == 2) return globals_[k];
    // An initializer that reads its own global, directly or through another one, would otherwise
    // recurse until the nesting limit.
    if (globalState_[k] == 1) raise("StateError", "'" + program.globals[k].name + "' is read while its first value is made");
    const int init = program.globals[k].initializer;
    if (init < 0) {
        globalState_[k] = 2;
        return globals_[k];
    }
    globalState_[k] = 1;
    try {
        globals_[k] = callFunction(init, nullptr, {});
    } catch (...) {
        // Back to 0, so that a later read tries again instead of reporting a circle that is not
        // there.
        globalState_[k] = 0;
        throw;
    }
    globalState_[k] = 2;
    return globals_[k];
}

Value Machine::iterate(const Value& v) {
    if (v.kind == Kind::List) {
        // The loop walks a copy, which the body may not change.
        const auto n = static_cast<int64_t>(list(v).items.size());
        // newList checks the same size, but its argument is copied before it runs, so the question
        // must be asked here first.
        needList(n);
        walk(n);
        return newList(list(v).items);
    }
    if (v.kind == Kind::Map) raise("TypeError", "a map is not iterable: use its keys, values or entries");
    raise("TypeError", "'" + kindName(v) + "' is not iterable");
}

// Compares names as plain text. A "?" at the end is cut off and noted, so "int?" takes null and
// whatever "int" takes.
bool Machine::isType(const Value& v, const std::string& typeText) {
    std::string t = typeText;
    const bool nullable = !t.empty() && t.back() == '?';
    if (nullable) t.pop_back();
    if (v.isNull()) return nullable || t == "dynamic" || t == "Null" || t == "void" || t == "Object?";
    if (t == "dynamic" || t == "Object" || t == "void") return true;
    switch (v.kind) {
    case Kind::Bool: return t == "bool";
    case Kind::Int: return t == "int" || t == "num";
    case Kind::Double: return t == "double" || t == "num";
    case Kind::String: return t == "String";
    case Kind::List: return t == "List" || t == "Iterable";
    case Kind::Map: return t == "Map";
    case Kind::Function: return t == "Function";
    case Kind::Future: return t == "Future" || t == "FutureOr";
    case Kind::StackTrace: return t == "StackTrace";
    case Kind::DateTime: return t == "DateTime";
    // The core library's errors form a small tree by name: a FormatException is an Exception, a
    // RangeError is an ArgumentError, and what is neither Exception nor FormatException counts as
    // Error. A RangeError thus matches "RangeError", "ArgumentError" and "Error".
    case Kind::Error: {
        const std::string& type = static_cast<ErrorObj*>(v.obj.get())->type;
        if (type == t) return true;
        if (t == "Exception") return type == "Exception" || type == "FormatException";
        if (t == "Error") return type != "Exception" && type != "FormatException";
        if (t == "ArgumentError") return type == "RangeError";
        return false;
    }
    default: return false;
    }
}

bool Machine::compare(Op op, const Value& a, const Value& b) {
    // Two integers are compared as integers, since as doubles 2^53 and 2^53 + 1 would be equal.
    if (a.kind == Kind::Int && b.kind == Kind::Int) {
        switch (op) {
        case Op::Lt: return a.i < b.i;
        case Op::Le: return a.i <= b.i;
        case Op::Gt: return a.i > b.i;
        default: return a.i >= b.i;
        }
    }
    if (!a.isNum() || !b.isNum()) raise("NoSuchMethodError", "'" + kindName(a) + "' cannot be compared with '" + kindName(b) + "'");
    // One double makes both sides doubles. With NaN all four comparisons are false.
    const double x = a.asDouble(), y = b.asDouble();
    switch (op) {
    case Op::Lt: return x < y;
    case Op::Le: return x <= y;
    case Op::Gt: return x > y;
    default: return x >= y;
    }
}

namespace {

// Goes through unsigned numbers, where overflow wraps; for signed ones it is undefined. INT64_MAX
// + 1 gives INT64_MIN.
int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t wrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t wrapMul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

const char* opText(Op op) {
    switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::TruncDiv: return "~/";
    case Op::Mod: return "%";
    case Op::BitAnd: return "&";
    case Op::BitOr: return "|";
    case Op::BitXor: return "^";
    case Op::Shl: return "<<";
    case Op::Shr: return ">>";
    default: return "?";
    }
}

}  // namespace

// Takes the right operand off the stack and writes the result over the left one. a stays a
// reference into the stack, so nothing may be pushed while it is in use.
void Machine::arith(Op op) {
    Value b = std::move(stack_.back());
    stack_.pop_back();
    Value& a = stack_.back();
    if (a.kind == Kind::Int && b.kind == Kind::Int) {
        const int64_t x = a.i, y = b.i;
        switch (op) {
        case Op::Add: a.i = wrapAdd(x, y); return;
        case Op::Sub: a.i = wrapSub(x, y); return;
        case Op::Mul: a.i = wrapMul(x, y); return;
        // Division of integers gives a double: 7 / 2 is 3.5, and 1 / 0 is infinity, not an error.
        case Op::Div: a = Value::real(static_cast<double>(x) / static_cast<double>(y)); return;
        case Op::TruncDiv:
            if (y == 0) raise("UnsupportedError", "IntegerDivisionByZeroException");
            // This one quotient does not fit into 64 bits, and dividing would be undefined; it
            // wraps to INT64_MIN.
            a.i = (x == INT64_MIN && y == -1) ? INT64_MIN : x / y;
            return;
        case Op::Mod: {
            if (y == 0) raise("UnsupportedError", "IntegerDivisionByZeroException");
            // The remainder by -1 is 0 anyway, and INT64_MIN % -1 is undefined in C++.
            if (y == -1) {
                a.i = 0;
                return;
            }
            int64_t r = x % y;
            // C++ gives the remainder the sign of x, the language does not: -7 % 3 is first -1 and
            // then 2, and -7 % -3 is 2 as well.
            if (r < 0) r += y < 0 ? -y : y;
            a.i = r;
            return;
        }
        case Op::BitAnd: a.i = x & y; return;
        case Op::BitOr: a.i = x | y; return;
        case Op::BitXor: a.i = x ^ y; return;
        case Op::Shl:
            if (y < 0) raise("ArgumentError", "negative shift");
            // Shifting by 64 or more is undefined in C++, so the answer is given directly. The
            // unsigned cast lets bits run out at the top.
            a.i = y >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y);
            return;
        case Op::Shr:
            if (y < 0) raise("ArgumentError", "negative shift");
            // Far right shifts leave only the sign: -1 for negative numbers, 0 for the others.
            a.i = y >= 64 ? (x < 0 ? -1 : 0) : x >> y;
            return;
        default: break;
        }
    }
    if (a.isNum() && b.isNum()) {
        const double x = a.asDouble(), y = b.asDouble();
        switch (op) {
        case Op::Add: a = Value::real(x + y); return;
        case Op::Sub: a = Value::real(x - y); return;
        case Op::Mul: a = Value::real(x * y); return;
        case Op::Div: a = Value::real(x / y); return;
        case Op::TruncDiv: {
            const double q = std::trunc(x / y);
            if (!std::isfinite(q)) raise("UnsupportedError", "Infinity or NaN toInt");
            a = Value::integer(static_cast<int64_t>(q));
            return;
        }
        case Op::Mod: {
            // Follows the integer rule: -5.5 % 2 is first -1.5 and then 0.5. A zero divisor gives
            // NaN, which the comparison below leaves alone.
            double r = std::fmod(x, y);
            if (r < 0) r += std::fabs(y);
            a = Value::real(r);
            return;
        }
        default: break;
        }
    }
    if (op == Op::Add && a.kind == Kind::String && b.kind == Kind::String) {
        std::u16string s;
        const auto chars = static_cast<int64_t>(plugin_vm::str(a).size() + plugin_vm::str(b).size());
        // Memory and steps are settled before the reserve, so that a text doubled over and over is
        // refused before it is built.
        needText(chars);
        walk(chars);
        s.reserve(plugin_vm::str(a).size() + plugin_vm::str(b).size());
        s += plugin_vm::str(a);
        s += plugin_vm::str(b);
        a = this->str(std::move(s));
        return;
    }
    if (op == Op::Mul && a.kind == Kind::String && b.kind == Kind::Int) {
        a = this->str(repeated(plugin_vm::str(a), b.i, {}, {}));
        return;
    }
    // Makes a new list and leaves both operands as they were; the items themselves are shared. The
    // size is asked for here because the items are copied before newList can check.
    if (op == Op::Add && a.kind == Kind::List && b.kind == Kind::List) {
        const auto count = static_cast<int64_t>(list(a).items.size() + list(b).items.size());
        needList(count);
        walk(count);
        std::vector<Value> items = list(a).items;
        items.insert(items.end(), list(b).items.begin(), list(b).items.end());
        a = newList(std::move(items));
        return;
    }
    if (a.kind == Kind::Null) raise("NoSuchMethodError", std::string("the operator '") + opText(op) + "' was called on null");
    raise("TypeError", std::string("'") + kindName(a) + "' " + opText(op) + " '" + kindName(b) + "' is not defined");
}

// Takes the arguments off the stack, checks them against the declared kinds, calls the host and
// pushes its answer.
void Machine::callHost(int import, size_t argc) {
    const HostImport& imp = program.imports[static_cast<size_t>(import)];
    const size_t declared = imp.kinds.size();
    if (argc > declared) raise("ArgumentError", "'" + imp.name + "' takes at most " + std::to_string(declared) + " values");
    // Filled with nulls, so values left out at the end reach the host as null, provided they are
    // optional.
    std::vector<Value> values(declared);
    const size_t base = stack_.size() - argc;
    for (size_t k = 0; k < argc; ++k) values[k] = std::move(stack_[base + k]);
    stack_.resize(base);
    for (size_t k = 0; k < declared; ++k) {
        Value& v = values[k];
        // Absent is internal to the machine, so the host is given null instead.
        if (v.kind == Kind::Absent) v = Value();
        if (v.isNull()) {
            if (!imp.optional[k]) raise("ArgumentError", "'" + imp.name + "' needs value " + std::to_string(k + 1));
            continue;
        }
        using plugin_lang::HostValueKind;
        bool fits = true;
        switch (imp.kinds[k]) {
        case HostValueKind::Text: fits = v.kind == Kind::String; break;
        case HostValueKind::Integer: fits = v.kind == Kind::Int; break;
        case HostValueKind::Boolean: fits = v.kind == Kind::Bool; break;
        case HostValueKind::Map: fits = v.kind == Kind::Map; break;
        case HostValueKind::List: fits = v.kind == Kind::List; break;
        case HostValueKind::Any: break;
        }
        if (!fits) raise("ArgumentError", "value " + std::to_string(k + 1) + " of '" + imp.name + "' is of the wrong kind ('" + kindName(v) + "')");
    }
    const HostBinding& binding = runtime.importBindings_[static_cast<size_t>(import)];
    if (!binding) raise("UnsupportedError", "the host function '" + imp.name + "' is declared but not available");
    Value answer;
    // Paid before the call, so that a plug-in out of steps is stopped before the host function has
    // any effect.
    work(kHostCallSteps);
    // Failures of the host become errors the plug-in can catch. A HostCallError gives its text as
    // it is, and other exceptions get the function's name in front. A Thrown passes unchanged, so
    // a fatal one stays fatal and keeps its trace.
    try {
        answer = binding(runtime, values);
    } catch (const HostCallError& e) {
        raise("Exception", e.what());
    } catch (const Thrown&) {
        throw;
    } catch (const std::exception& e) {
        raise("Exception", std::string("'") + imp.name + "' failed: " + e.what());
    }
    // Brings the objects of the answer under the memory limit before the plug-in can use them.
    adopt(answer);
    // The host's own time counts as well, so the clock is read at once and not at the next mark.
    checkTime();
    stack_.push_back(std::move(answer));
}

// Reads an instruction word and its operands, moves pc past them and acts on them. Plug-in
// functions called by Call and CallValue run in this same loop through a new frame, so their
// nesting uses no native stack.
void Machine::loop() {
    const int64_t stepLimit = runtime.limits_.steps;
    const Heap& heap = *runtime.heap_;
    Frame* f = &frames_.back();
    const int32_t* code = f->fn->code.data();
    auto top = [&]() -> Value& { return stack_.back(); };
    auto pop = [&]() {
        Value v = std::move(stack_.back());
        stack_.pop_back();
        return v;
    };
    // f and code point into the top frame. After something that may have pushed or popped frames,
    // also inside a nested run, they must be fetched again before use.
    auto refresh = [&] {
        f = &frames_.back();
        code = f->fn->code.data();
    };
    for (;;) {
        if (++steps_ > stepLimit) overSteps();
        if (steps_ >= nextTimeCheck_) checkTime();
        // Catches charges made without asking, such as errors from raise. need(0) collects first
        // if enough was made and throws if that does not help.
        if (heap.limit > 0 && heap.live > heap.limit) need(0);
        const size_t at = f->pc;
        // Recorded before anything below can throw, as traces take the line from it.
        f->at = at;
        const Op op = static_cast<Op>(code[at]);
        const int32_t* a = code + at + 1;
        // Set before the instruction acts: a jump overwrites it, and a call resumes here after its
        // return.
        f->pc = at + 1 + static_cast<size_t>(opWidth(op));
        switch (op) {
        case Op::Const: {
            stack_.push_back(constValues_[static_cast<size_t>(a[0])]);
            break;
        }
        case Op::Null: stack_.emplace_back(); break;
        case Op::True: stack_.push_back(Value::boolean(true)); break;
        case Op::False: stack_.push_back(Value::boolean(false)); break;
        case Op::Pop: stack_.pop_back(); break;
        case Op::Dup: stack_.push_back(top()); break;
        case Op::Dup2: {
            const size_t n = stack_.size();
            // Both are copied before the first push, which may move the stack. From x, y it
            // becomes x, y, x, y.
            Value x = stack_[n - 2], y = stack_[n - 1];
            stack_.push_back(std::move(x));
            stack_.push_back(std::move(y));
            break;
        }
        case Op::LoadLocal: stack_.push_back(stack_[f->base + static_cast<size_t>(a[0])]); break;
        // The value stays on the stack as the result of the assignment; the stores to cells,
        // captures and globals do the same.
        case Op::StoreLocal: stack_[f->base + static_cast<size_t>(a[0])] = top(); break;
        // Puts a variable into an object of its own, so that the frame and the closures capturing
        // it see the same changes. Running this again makes a fresh cell, and closures keep the
        // one they captured.
        case Op::NewCell: {
            need(kCellBytes);
            auto cell = std::make_shared<CellObj>();
            attach(*cell, runtime.heap_, kCellBytes);
            cell->value = pop();
            stack_[f->base + static_cast<size_t>(a[0])] = Value::ofObj(Kind::Cell, std::move(cell));
            break;
        }
        case Op::LoadCell:
        case Op::StoreCell: {
            Value& slot = stack_[f->base + static_cast<size_t>(a[0])];
            if (slot.kind != Kind::Cell) fatal("the compiled code reads a variable that has no cell");
            auto* cell = static_cast<CellObj*>(slot.obj.get());
            if (op == Op::LoadCell) stack_.push_back(cell->value);
            else cell->value = top();
            break;
        }
        case Op::LoadCapture: stack_.push_back(f->closure->captures[static_cast<size_t>(a[0])]->value); break;
        case Op::StoreCapture: f->closure->captures[static_cast<size_t>(a[0])]->value = top(); break;
        case Op::LoadGlobal: {
            Value v = loadGlobal(a[0]);
            refresh();
            stack_.push_back(std::move(v));
            break;
        }
        // State 2 also covers a store before the first read: the initializer is then not run at
        // all.
        case Op::StoreGlobal:
            globals_[static_cast<size_t>(a[0])] = top();
            globalState_[static_cast<size_t>(a[0])] = 2;
            break;
        case Op::Jump: f->pc = static_cast<size_t>(a[0]); break;
        case Op::JumpIfFalse:
        case Op::JumpIfTrue: {
            // Conditions must be real booleans, as null and numbers have no truth value here. The
            // condition is taken off the stack whether it jumps or not.
            const Value& v = stack_.back();
            if (v.kind != Kind::Bool) raise("TypeError", "a condition is '" + kindName(v) + "', not bool");
            const bool b = v.b;
            stack_.pop_back();
            if (b == (op == Op::JumpIfTrue)) f->pc = static_cast<size_t>(a[0]);
            break;
        }
        case Op::JumpIfNull:
            if (top().isNull()) f->pc = static_cast<size_t>(a[0]);
            break;
        // When it jumps, the value stays as the result; a null is dropped, so that the code after
        // it can put another value in its place.
        case Op::JumpIfNotNull:
            if (!top().isNull()) f->pc = static_cast<size_t>(a[0]);
            else stack_.pop_back();
            break;
        // Lets code for a parameter's default be skipped when a value was passed, null included.
        case Op::JumpIfPresent:
            if (stack_[f->base + static_cast<size_t>(a[0])].kind != Kind::Absent) f->pc = static_cast<size_t>(a[1]);
            break;
        case Op::CheckBool:
            if (top().kind != Kind::Bool) raise("TypeError", "a condition is '" + kindName(top()) + "', not bool");
            break;
        case Op::Add:
        case Op::Sub: {
            // Integers first: the common case of counters and sums.
            const size_t n = stack_.size();
            Value& x = stack_[n - 2];
            const Value& y = stack_[n - 1];
            if (x.kind == Kind::Int && y.kind == Kind::Int) {
                x.i = op == Op::Add ? wrapAdd(x.i, y.i) : wrapSub(x.i, y.i);
                stack_.pop_back();
                break;
            }
            arith(op);
            break;
        }
        case Op::Mul:
        case Op::Div:
        case Op::TruncDiv:
        case Op::Mod:
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor:
        case Op::Shl:
        case Op::Shr: arith(op); break;
        case Op::Neg: {
            Value& v = top();
            // Subtracting from 0 with wrapping keeps INT64_MIN as it is, where a plain minus would
            // be undefined.
            if (v.kind == Kind::Int) v.i = wrapSub(0, v.i);
            else if (v.kind == Kind::Double) v.d = -v.d;
            else raise("TypeError", "'-' of '" + kindName(v) + "'");
            break;
        }
        case Op::Not: {
            Value& v = top();
            if (v.kind != Kind::Bool) raise("TypeError", "'!' of '" + kindName(v) + "'");
            v.b = !v.b;
            break;
        }
        case Op::BitNot: {
            Value& v = top();
            if (v.kind != Kind::Int) raise("TypeError", "'~' of '" + kindName(v) + "'");
            v.i = ~v.i;
            break;
        }
        case Op::Eq:
        case Op::Ne: {
            Value b = pop();
            Value& x = top();
            const bool eq = equal(x, b);
            x = Value::boolean(op == Op::Eq ? eq : !eq);
            break;
        }
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: {
            const size_t n = stack_.size();
            Value& x = stack_[n - 2];
            const Value& y = stack_[n - 1];
            bool r;
            if (x.kind == Kind::Int && y.kind == Kind::Int) {
                r = op == Op::Lt ? x.i < y.i : op == Op::Le ? x.i <= y.i : op == Op::Gt ? x.i > y.i : x.i >= y.i;
            } else {
                r = compare(op, x, y);
                x.obj.reset();
            }
            // r had to be worked out first, because writing b overwrites the number that shares
            // its place in the union.
            x.kind = Kind::Bool;
            x.b = r;
            stack_.pop_back();
            break;
        }
        case Op::Identical: {
            Value b = pop();
            Value& x = top();
            // Objects are identical if they are the same object, so two texts of equal content are
            // not. Plain values need the same kind too: 1 and 1.0 are equal but not identical.
            const bool same = (x.obj && x.obj == b.obj) || (!x.obj && !b.obj && valuesEqual(x, b) && x.kind == b.kind);
            x = Value::boolean(same);
            break;
        }
        case Op::Is: {
            Value& v = top();
            const bool is = isType(v, program.constants[static_cast<size_t>(a[0])].s);
            // The second operand turns the test round.
            v = Value::boolean(a[1] ? !is : is);
            break;
        }
        case Op::As: {
            const std::string& t = program.constants[static_cast<size_t>(a[0])].s;
            if (!isType(top(), t)) raise("TypeError", "'" + kindName(top()) + "' is not a subtype of '" + t + "'");
            break;
        }
        case Op::NotNull:
            if (top().isNull()) raise("TypeError", "null check operator used on a null value");
            break;
        case Op::GetProp: {
            Value recv = pop();
            const size_t k = static_cast<size_t>(a[0]);
            Value v = getCoreProperty(*this, recv, methodIds_[k], program.constants[k].s);
            refresh();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::GetIndex: {
            Value index = pop();
            Value target = pop();
            std::vector<Value> args{std::move(index)};
            Value v = callCoreMethod(*this, target, coreMethodId("[]"), "[]", args, {});
            refresh();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::SetIndex: {
            // Popped in reverse order of pushing. value is kept beside the copy in args, because
            // it is also the result of the assignment.
            Value value = pop();
            Value index = pop();
            Value target = pop();
            std::vector<Value> args{std::move(index), value};
            callCoreMethod(*this, target, coreMethodId("[]="), "[]=", args, {});
            refresh();
            stack_.push_back(std::move(value));
            break;
        }
        case Op::Call: {
            const size_t argc = static_cast<size_t>(a[1]);
            // The stack is cut back to below the arguments on return, and entry is false, so the
            // loop goes on in this frame afterwards.
            enter(a[0], nullptr, argc, a[2] >= 0 ? &constNames_[static_cast<size_t>(a[2])] : nullptr, stack_.size() - argc, false);
            refresh();
            break;
        }
        case Op::CallValue: {
            const size_t argc = static_cast<size_t>(a[0]);
            const size_t calleeAt = stack_.size() - argc - 1;
            // A copy, because enter may move the stack and the slot with it.
            const Value callee = stack_[calleeAt];
            const std::vector<std::string>* names = a[1] >= 0 ? &constNames_[static_cast<size_t>(a[1])] : nullptr;
            if (callee.kind != Kind::Function) raise("TypeError", "'" + kindName(callee) + "' is not a function");
            auto fo = std::static_pointer_cast<FunctionObj>(callee.obj);
            if (fo->function < 0) {
                std::vector<Value> args(stack_.begin() + static_cast<std::ptrdiff_t>(calleeAt + 1), stack_.end());
                stack_.resize(calleeAt);
                Value v = callCoreMethod(*this, fo->receiver, fo->builtinMethod, "", args, names ? *names : std::vector<std::string>{});
                refresh();
                stack_.push_back(std::move(v));
                break;
            }
            // Cutting back to calleeAt removes the called value together with its arguments.
            enter(fo->function, fo, argc, names, calleeAt, false);
            refresh();
            break;
        }
        case Op::CallMethod: {
            const size_t argc = static_cast<size_t>(a[1]);
            const size_t recvAt = stack_.size() - argc - 1;
            // The arguments are moved out before the resize below destroys their slots. Off the
            // stack, they stay alive in args while the method runs and perhaps calls back.
            std::vector<Value> args(std::make_move_iterator(stack_.begin() + static_cast<std::ptrdiff_t>(recvAt + 1)),
                                    std::make_move_iterator(stack_.end()));
            Value recv = std::move(stack_[recvAt]);
            stack_.resize(recvAt);
            const size_t k = static_cast<size_t>(a[0]);
            static const std::vector<std::string> none;
            Value v = callCoreMethod(*this, recv, methodIds_[k], program.constants[k].s, args,
                                     a[2] >= 0 ? constNames_[static_cast<size_t>(a[2])] : none);
            refresh();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::CallBuiltin: {
            const size_t argc = static_cast<size_t>(a[1]);
            const size_t base = stack_.size() - argc;
            std::vector<Value> args(std::make_move_iterator(stack_.begin() + static_cast<std::ptrdiff_t>(base)),
                                    std::make_move_iterator(stack_.end()));
            stack_.resize(base);
            static const std::vector<std::string> none;
            Value v = callBuiltin(*this, a[0], args, a[2] >= 0 ? constNames_[static_cast<size_t>(a[2])] : none);
            refresh();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::CallHost:
            callHost(a[0], static_cast<size_t>(a[1]));
            refresh();
            break;
        case Op::MakeClosure: {
            // One word per capture follows the fixed operands and is not part of opWidth, so pc
            // must skip them here.
            f->pc += static_cast<size_t>(a[1]);
            const int64_t bytes = kFunctionBytes + 16 * static_cast<int64_t>(a[1]);
            need(bytes);
            auto fo = std::make_shared<FunctionObj>();
            attach(*fo, runtime.heap_, bytes);
            fo->function = a[0];
            for (int32_t k = 0; k < a[1]; ++k) {
                // The top 8 bits tell where the cell comes from, the lower 24 which one:
                // 0x00000003 is local 3 of this frame, 0x01000002 is capture 2 of the running
                // closure.
                const int32_t w = a[2 + k], kind = w >> 24, index = w & 0xFFFFFF;
                if (kind == 0) {
                    Value& slot = stack_[f->base + static_cast<size_t>(index)];
                    if (slot.kind != Kind::Cell) fatal("the compiled code captures a variable that has no cell");
                    // The cell itself is shared, not its value, so later changes are seen on both
                    // sides.
                    fo->captures.push_back(std::static_pointer_cast<CellObj>(slot.obj));
                } else {
                    fo->captures.push_back(f->closure->captures[static_cast<size_t>(index)]);
                }
            }
            stack_.push_back(Value::ofObj(Kind::Function, std::move(fo)));
            break;
        }
        case Op::MakeList: {
            const size_t n = static_cast<size_t>(a[0]);
            // The last n values, in the order they were pushed, become items 0 to n - 1.
            std::vector<Value> items(std::make_move_iterator(stack_.end() - static_cast<std::ptrdiff_t>(n)),
                                     std::make_move_iterator(stack_.end()));
            stack_.resize(stack_.size() - n);
            stack_.push_back(newList(std::move(items)));
            break;
        }
        case Op::ListAppend: {
            Value v = pop();
            // A wrong kind here comes from the code and not from the plug-in's data, so it is
            // fatal and cannot be caught.
            if (top().kind != Kind::List) fatal("the compiled code adds to a '" + kindName(top()) + "' as to a list");
            listPush(list(top()), std::move(v));
            break;
        }
        case Op::ListSpread: {
            Value v = pop();
            if (top().kind != Kind::List) fatal("the compiled code spreads into a '" + kindName(top()) + "' as into a list");
            // With the operand set, a null spreads as nothing; without it, null is a TypeError
            // like other values that are not lists.
            if (v.isNull() && a[0]) break;
            if (v.kind != Kind::List) raise("TypeError", "'" + kindName(v) + "' cannot be spread into a list");
            ListObj& into = list(top());
            walk(static_cast<int64_t>(list(v).items.size()));
            const Scratch held(*this, static_cast<int64_t>(list(v).items.size()) * kItemBytes);
            // A copy, because v may be the very list being added to, and pushing would then move
            // the items under the loop.
            const std::vector<Value> items = list(v).items;
            for (const Value& x : items) listPush(into, x);
            break;
        }
        case Op::MakeMap: {
            const size_t n = static_cast<size_t>(a[0]);
            Value m = newMap();
            MapObj& mo = map(m);
            // Keys and values alternate from here. They stay on the stack until the map is filled,
            // and a key that comes again replaces the earlier value.
            const size_t first = stack_.size() - 2 * n;
            for (size_t k = 0; k < n; ++k) mapSet(mo, stack_[first + 2 * k], stack_[first + 2 * k + 1]);
            stack_.resize(first);
            stack_.push_back(std::move(m));
            break;
        }
        case Op::MapPut: {
            Value v = pop();
            Value k = pop();
            if (top().kind != Kind::Map) fatal("the compiled code puts into a '" + kindName(top()) + "' as into a map");
            mapSet(map(top()), k, std::move(v));
            break;
        }
        case Op::MapSpread: {
            Value v = pop();
            if (top().kind != Kind::Map) fatal("the compiled code spreads into a '" + kindName(top()) + "' as into a map");
            if (v.isNull() && a[0]) break;
            if (v.kind != Kind::Map) raise("TypeError", "'" + kindName(v) + "' cannot be spread into a map");
            MapObj& into = map(top());
            walk(static_cast<int64_t>(map(v).size()));
            const Scratch held(*this, static_cast<int64_t>(map(v).size()) * 2 * kItemBytes);
            // Copied first for the same reason as in ListSpread: v and into may be one map.
            std::vector<std::pair<Value, Value>> entries;
            map(v).each([&](const Value& k, const Value& x) { entries.emplace_back(k, x); });
            for (auto& [k, x] : entries) mapSet(into, k, x);
            break;
        }
        case Op::Interpolate: {
            const size_t n = static_cast<size_t>(a[0]);
            std::u16string s;
            // The pieces are joined from the lowest upwards, which is the order they were pushed,
            // and leave the stack only when the text is done.
            for (size_t k = stack_.size() - n; k < stack_.size(); ++k) append(s, stack_[k]);
            stack_.resize(stack_.size() - n);
            stack_.push_back(this->str(std::move(s)));
            break;
        }
        case Op::Return: {
            // Taken off before the resize below would destroy it. Handlers still open belong to
            // the frame and vanish with it, so a return inside a try block needs no TryEnd.
            Value v = pop();
            if (f->fn->isAsync) v = future(std::move(v));
            // Read before pop_back, after which f points to a frame that is gone.
            const bool entry = f->entry;
            stack_.resize(f->popTo);
            frames_.pop_back();
            if (entry) {
                // The stack is already back at its height before the call, so the answer travels
                // to execute in leaving_.
                leaving_ = std::move(v);
                return;
            }
            stack_.push_back(std::move(v));
            refresh();
            break;
        }
        // throwValue does not return, so control cannot run on into the next case.
        case Op::Throw: throwValue(pop());
        case Op::ThrowWithTrace: {
            Value trace = pop();
            Value v = pop();
            // Throwing an error again with the trace it was caught with keeps the place where it
            // first happened; something else than a trace gives way to the current one.
            throw Thrown{std::move(v), trace.kind == Kind::StackTrace ? static_cast<StackTraceObj*>(trace.obj.get())->text : traceText(), false};
        }
        case Op::TryBegin:
            if (f->handlers.size() > 1000) fatal("too many nested try blocks");
            // Notes where the catch code starts and how high the stack is now, which execute
            // restores before going there.
            f->handlers.push_back(Handler{static_cast<size_t>(a[0]), stack_.size()});
            break;
        case Op::TryEnd:
            if (f->handlers.empty()) fatal("the compiled code ends a try block it did not begin");
            f->handlers.pop_back();
            break;
        case Op::Await: {
            Value& v = top();
            if (v.kind == Kind::Future) {
                // Nothing waits here, as a future already holds its value; other values are left
                // as they are. The value is copied out first, because assigning to v may free the
                // future that holds it.
                Value inner = static_cast<FutureObj*>(v.obj.get())->value;
                v = std::move(inner);
            }
            break;
        }
        case Op::Iterator: {
            Value items = iterate(pop());
            // A loop uses two neighbouring locals: the copied list, and behind it the index of the
            // next item.
            stack_[f->base + static_cast<size_t>(a[0])] = std::move(items);
            stack_[f->base + static_cast<size_t>(a[0]) + 1] = Value::integer(0);
            break;
        }
        case Op::IterNext: {
            const Value& items = stack_[f->base + static_cast<size_t>(a[0])];
            Value& index = stack_[f->base + static_cast<size_t>(a[0]) + 1];
            if (items.kind != Kind::List || index.kind != Kind::Int) fatal("the compiled code iterates over nothing");
            if (static_cast<size_t>(index.i) >= list(items).items.size()) {
                // At the end it jumps out and pushes nothing.
                f->pc = static_cast<size_t>(a[1]);
                break;
            }
            Value next = list(items).items[static_cast<size_t>(index.i)];
            // Raised before the push, which may move the stack and leave items and index pointing
            // nowhere.
            ++index.i;
            stack_.push_back(std::move(next));
            break;
        }
        // Changes the local in place and leaves the stack alone; integers wrap as with Add.
        case Op::IncLocal: {
            Value& v = stack_[f->base + static_cast<size_t>(a[0])];
            if (v.kind == Kind::Int) v.i = wrapAdd(v.i, a[1]);
            else if (v.kind == Kind::Double) v.d += a[1];
            else raise("TypeError", "'" + kindName(v) + "' + 'int' is not defined");
            break;
        }
        case Op::Count_: fatal("unknown instruction");
        }
    }
}

}  // namespace neska::plugin_vm
