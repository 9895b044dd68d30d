#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_value.h"

namespace neska::plugin_vm {

// What one call may spend, and what one runtime may hold. A call that goes past a limit fails with
// a text naming the plug-in's line; the plug-in cannot catch it, and the runtime stays usable.
struct Limits {
    int64_t steps = 100'000'000;          // instructions of one call, with the work of core-library
                                          // calls and operators on texts, lists and maps (one step
                                          // per 8 characters or items walked, compared or made, and
                                          // per 8 repetitions asked) and of host calls
                                          // (kHostCallSteps each)
    int32_t recursion = 1000;             // nested calls
    int64_t memoryBytes = 256LL << 20;    // what the runtime's values hold, its value stack too
    int64_t millis = 30'000;              // wall-clock time of one call, host calls included
};
inline constexpr int64_t kHostCallSteps = 10'000;

// A host function's failure; it reaches the plug-in as an Exception it may catch.
class HostCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Runtime;
class Machine;

// A host function as bound in a runtime: the values the plug-in passed, one per declared parameter
// (null for one left out); its answer, or HostCallError. It runs on the thread of the call.
using HostBinding = std::function<Value(Runtime& runtime, const std::vector<Value>& values)>;

// One loaded plug-in: its program, its globals and its bound host functions. Calls run one at a
// time (a second caller waits), on the caller's thread, which should not be the window's.
class Runtime {
public:
    explicit Runtime(Program program, Limits limits = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Program& program() const { return program_; }
    const Limits& limits() const { return limits_; }
    // Binds the host function of that name (an import of the program, or one it may import later).
    void bind(const std::string& name, HostBinding binding);
    bool has(const std::string& function) const { return program_.functionIndex(function) >= 0; }

    // Runs the function ("f" or "Class.m") with the values; a future's value when it answers one.
    // The failure's text names the error and the plug-in's line; lastStackTrace() gives the trace.
    // The values and the answer belong to the caller, who must not touch them while another
    // thread calls the runtime: the host's side uses callForHost.
    Result<Value> call(const std::string& function, std::vector<Value> values);
    // The same for the host's trees, under the runtime's lock from the wrapping of the values
    // (charged to the runtime) to the unwrapping of the answer and the freeing of what is left.
    Result<HostValue> callForHost(const std::string& function, const std::vector<HostValue>& values);
    std::string lastStackTrace() const;

    // The heap of the runtime's values, to make values charged to it.
    const std::shared_ptr<Heap>& heap() const { return heap_; }

private:
    friend class Machine;
    Result<Value> callLocked(const std::string& function, std::vector<Value> values);
    Program program_;
    Limits limits_;
    std::shared_ptr<Heap> heap_;
    std::vector<HostBinding> importBindings_;
    std::vector<std::pair<std::string, HostBinding>> bindings_;
    std::unique_ptr<Machine> machine_;
    mutable std::mutex mutex_;
    std::string lastTrace_;
};

}  // namespace neska::plugin_vm
