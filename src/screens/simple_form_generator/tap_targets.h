#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screens/simple_form_generator/task.h"

namespace neska {

// The tap actions of drawn controls by the opaque key of their control, so that a screen can
// press a control from code (open a pop-up form) without reaching for a widget. A renderer
// registers its action while it is shown; window thread only.
class TapTargets {
public:
    using Action = std::function<Task<void>()>;

    // Removes its action when it goes, unless a later registration took the key.
    class Registration {
    public:
        Registration() = default;
        Registration(std::string key, std::uint64_t serial) : key_(std::move(key)), serial_(serial) {}
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        Registration(Registration&& other) noexcept { *this = std::move(other); }
        Registration& operator=(Registration&& other) noexcept;
        ~Registration() { release(); }
        void release();

    private:
        std::string key_;
        std::uint64_t serial_ = 0;
    };

    // A later registration of the same key takes it.
    [[nodiscard]] static Registration add(std::string key, Action action);
    // The action registered under the key; empty when none.
    static Action find(const std::string& key);
};

}  // namespace neska
