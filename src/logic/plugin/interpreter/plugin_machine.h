#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_value.h"
#include "logic/plugin/interpreter/plugin_vm.h"

namespace neska::plugin_vm {

// Sizes of what a call is about to make, in characters, items or bytes: their sum and product, or
// -1 when a value is negative or the result passes 64 bits (need() and work() refuse it).
inline int64_t sizePlus(int64_t a, int64_t b) {
    int64_t r;
    return a < 0 || b < 0 || __builtin_add_overflow(a, b, &r) ? -1 : r;
}
inline int64_t sizeTimes(int64_t a, int64_t b) {
    int64_t r;
    return a < 0 || b < 0 || __builtin_mul_overflow(a, b, &r) ? -1 : r;
}

// A thrown plug-in value on its way to a handler; fatal ones (limits, broken code) pass every handler.
struct Thrown {
    Value value;
    std::string trace;
    bool fatal = false;
};

struct Handler {
    size_t pc;
    size_t height;
};

struct Frame {
    const Function* fn = nullptr;
    size_t at = 0;  // the instruction running
    size_t pc = 0;  // the next one
    size_t base = 0;
    size_t popTo = 0;
    std::shared_ptr<FunctionObj> closure;
    std::vector<Handler> handlers;
    bool entry = false;
};

// The interpreter of one runtime (internal: the runtime and the core library use it).
class Machine {
public:
    explicit Machine(Runtime& runtime);

    // Runs a plug-in function value or a bound core method with the values (positional, then
    // named ones as the names say).
    Value callValue(const Value& function, std::vector<Value> values, const std::vector<std::string>& names = {});
    Value callFunction(int function, std::shared_ptr<FunctionObj> closure, std::vector<Value> values,
                       const std::vector<std::string>& names = {});

    [[noreturn]] void raise(const std::string& type, const std::string& message);
    [[noreturn]] void fatal(const std::string& message);
    [[noreturn]] void throwValue(Value v);
    std::string traceText() const;
    std::string placeOfTop() const;

    // Makes sure that bytes more fit in the runtime's memory limit before they are allocated
    // (values that hold one another in a circle only are freed first when they would not). A
    // negative count is a size past 64 bits (sizePlus, sizeTimes): always past the limit.
    void need(int64_t bytes);
    // need() for a text of that many characters or a list of that many items, with its object.
    void needText(int64_t chars);
    void needList(int64_t items);
    // Counts steps of work of the core library or a host function, and ends the call past its
    // step budget; the clock is read every kTimeCheckSteps steps, of code or of work, so that a
    // long library loop that charges as it goes meets the time limit too. Negative: past 64 bits.
    void work(int64_t steps);
    // work() for n characters or items walked, compared or made: one step per 8.
    void walk(int64_t n);
    void checkTime();
    // == of the language, its texts' comparison counted as work.
    bool equal(const Value& a, const Value& b);
    // before, then piece times times (none when times <= 0), then after; charged before it is
    // made: the text against the memory limit, its characters as work (made by doubling, so a
    // repetition of nothing costs nothing, whatever the count).
    std::u16string repeated(const std::u16string& piece, int64_t times, const std::u16string& before,
                            const std::u16string& after);
    // Appends a text, or a value's text form, to out, checked against the memory limit before
    // out grows and counted as work.
    void append(std::u16string& out, const std::u16string& piece);
    void append(std::u16string& out, const Value& v);
    // The text form of a value, its characters counted as work; a text that would pass the
    // memory limit ends the call.
    std::string text(const Value& v);
    std::u16string text16(const Value& v);
    Value str(std::u16string s);
    Value str8(const std::string& s);
    Value newList(std::vector<Value> items = {});
    Value newMap();
    void listPush(ListObj& l, Value v);
    void mapSet(MapObj& m, const Value& k, Value v);
    Value future(Value v);
    // A value a host function made, charged to the runtime (its texts, lists and maps).
    void adopt(const Value& v);

    void startCall();
    void reset();
    void dropGlobals();

    Runtime& runtime;
    const Program& program;

private:
    friend class Runtime;
    Value execute();
    void loop();
    void enter(int function, std::shared_ptr<FunctionObj> closure, size_t argc, const std::vector<std::string>* names,
               size_t popTo, bool entry);
    void doReturn(Value v, bool& leave);
    void chargeStack(size_t slots);
    void collectNow();
    [[noreturn]] void overMemory();
    [[noreturn]] void overSteps();
    void callHost(int import, size_t argc);
    Value loadGlobal(int g);
    void arith(Op op);
    bool compare(Op op, const Value& a, const Value& b);
    bool isType(const Value& v, const std::string& type);
    Value iterate(const Value& v);

    std::vector<Value> stack_;
    std::vector<Frame> frames_;
    std::vector<Value> globals_;
    std::vector<uint8_t> globalState_;
    std::vector<Value> constValues_;
    std::vector<std::vector<std::string>> constNames_;  // names of named values per constant
    std::vector<int> methodIds_;                        // core method per text constant
    int64_t steps_ = 0;
    int64_t nextTimeCheck_ = 0;  // the count of steps at which the clock is read next
    static constexpr int64_t kTimeCheckSteps = 65536;
    std::chrono::steady_clock::time_point deadline_{};
    int64_t stackCharged_ = 0;  // bytes of the value stack charged to the heap
    int64_t madeAtCollect_ = 0;  // what the heap had made at the last walk for circles
    int nativeDepth_ = 0;
    static constexpr int kMaxNativeDepth = 150;
    Value leaving_;
};

// Bytes of a temporary copy (a list's items walked while callbacks may change the list) charged
// to the runtime while the copy lives.
class Scratch {
public:
    Scratch(Machine& m, int64_t bytes) : heap_(*m.runtime.heap()), bytes_(bytes) {
        m.need(bytes);
        heap_.live += bytes_;
    }
    ~Scratch() { heap_.live -= bytes_; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

private:
    Heap& heap_;
    int64_t bytes_;
};

// The core library (plugin_core_lib.cpp).
int coreMethodId(const std::string& name);
Value callCoreMethod(Machine& m, const Value& receiver, int method, const std::string& name, std::vector<Value>& args,
                     const std::vector<std::string>& names);
Value getCoreProperty(Machine& m, const Value& receiver, int method, const std::string& name);
Value callBuiltin(Machine& m, int builtin, std::vector<Value>& args, const std::vector<std::string>& names);
// jsonEncode of a value; raises for what JSON cannot hold.
std::string jsonText(Machine& m, const Value& v);
Value fromJsonText(Machine& m, const std::string& text);

}  // namespace neska::plugin_vm
