#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace neska {

// While one lives on a thread, SqliteService::getObj asks each list count of the folder once
// and reuses it for the following rows. Meant around the reading of one answer's rows, which
// are read at one moment: a count stored in between is seen by the next batch. A batch opened
// inside another one keeps the outer one's counts.
class RecordReadBatch {
public:
    RecordReadBatch();
    ~RecordReadBatch();
    RecordReadBatch(const RecordReadBatch&) = delete;
    RecordReadBatch& operator=(const RecordReadBatch&) = delete;

    // The outermost batch of this thread, or null.
    static RecordReadBatch* current();
    // The count of that key, asked of the folder on first use in this batch.
    int64_t count(const std::string& key);
    // The same for the list count at that slot of a kept read plan: the rows of one answer read
    // through one plan, which asks each of its keys once here, then finds them by their slots.
    template <typename Plan>
    int64_t planCount(const std::shared_ptr<Plan>& plan, size_t slot, const std::string& key) {
        if (slot >= planCounts_.size()) return count(key);
        if (countsPlan_.get() != static_cast<const void*>(plan.get())) {
            countsPlan_ = plan;
            planCounted_.fill(false);
        }
        if (!planCounted_[slot]) {
            planCounts_[slot] = count(key);
            planCounted_[slot] = true;
        }
        return planCounts_[slot];
    }

private:
    // A read asks a few short keys: they are kept in place, without an allocation; more in the map.
    std::array<std::pair<std::string, int64_t>, 8> first_{};
    size_t firstUsed_ = 0;
    std::map<std::string, int64_t, std::less<>> counts_;
    // The plan whose counts are kept by slot (held, so that no other plan can come at its place).
    std::shared_ptr<const void> countsPlan_;
    std::array<int64_t, 8> planCounts_{};
    std::array<bool, 8> planCounted_{};
    RecordReadBatch* outer_;
};

// While one lives on a thread, SqliteService::saveObj works out once what it writes of each
// field of a table's records (their columns, the properties it reads) and reuses it for the
// following saves of the same table and record class. Meant around the saves of one batch. A
// batch opened inside another one uses the outer one's.
class RecordWriteBatch {
public:
    RecordWriteBatch();
    ~RecordWriteBatch();
    RecordWriteBatch(const RecordWriteBatch&) = delete;
    RecordWriteBatch& operator=(const RecordWriteBatch&) = delete;

    struct Plan;

private:
    friend class SqliteService;
    std::unique_ptr<Plan> plan_;
    RecordWriteBatch* outer_;
};

}  // namespace neska
