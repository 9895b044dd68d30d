#pragma once

#include <memory>
#include <string>

namespace neska {

// One synchronisation run at a time per folder in this process, whatever the stored run records
// say: the run holds its folder's lease from its decision to its end.
class SyncGuard {
public:
    // Released when the last copy of the handle goes.
    class Lease {
    public:
        explicit Lease(std::string key) : key_(std::move(key)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        const std::string& key() const { return key_; }

    private:
        std::string key_;
    };

    // The folder's lease; none when another run holds it.
    static std::shared_ptr<const Lease> tryAcquire(const std::string& key);
    static bool isHeld(const std::string& key);
    // The key of the session's folder: its database file.
    static std::string folderKey();
};

}  // namespace neska
