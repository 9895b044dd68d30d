#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace neska {

// The records a user has open for editing, by record class and local id, so that an import
// running in a worker never replaces a record under the user's hands. Process-wide, guarded.
class OpenRecords {
public:
    // While the handle lives, the record counts as open (the same record may be open twice).
    class Handle {
    public:
        Handle() = default;
        Handle(std::string className, int64_t id);
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&& other) noexcept;
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle();
        void release();

    private:
        std::string className_;
        int64_t id_ = 0;
        bool held_ = false;
    };

    static Handle open(const std::string& className, int64_t id) { return Handle(className, id); }
    static bool isOpen(std::string_view className, int64_t id);
};

}  // namespace neska
