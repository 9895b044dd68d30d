#pragma once

#include <string>

namespace neska {

struct AdminLog;

// Local store of the administration log.
class AdminLogLDAO {
public:
    // Stores the entry, or raises the count of an identical entry of today not yet seen.
    // Returns "" in every case.
    static std::string saveOrUpdateCountSync(const AdminLog& entry);
};

}  // namespace neska
