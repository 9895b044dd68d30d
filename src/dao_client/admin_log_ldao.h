#pragma once

#include <functional>
#include <string>

namespace neska {

struct AdminLog;

// Local store of the administration log.
//
// An entry asked for while a transaction is open on this thread (a unit of work, a store's
// batch) is kept and stored once the transaction has ended, committed or rolled back: rolling
// back the work must not roll back the log of its failure.
class AdminLogLDAO {
public:
    // Stores the entry, or raises the count of an identical entry of today not yet seen.
    // Returns "" in every case.
    static std::string saveOrUpdateCountSync(const AdminLog& entry);

    // Test seam: what stores one entry (the table store is not attached yet: by default the
    // entry is dropped); an empty function restores that.
    static void setStoreForTest(std::function<void(const AdminLog&)> store);
};

}  // namespace neska
