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

private:
    // A read asks a few short keys: they are kept in place, without an allocation; more in the map.
    std::array<std::pair<std::string, int64_t>, 8> first_{};
    size_t firstUsed_ = 0;
    std::map<std::string, int64_t, std::less<>> counts_;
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
