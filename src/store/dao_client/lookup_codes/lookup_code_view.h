#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"

namespace neska {

// What the typed views of lookup codes (currencies, VAT codes, plug-ins...) share: the values of
// a code by position, the record fields a view carries with its code, and the finding of codes.
class LookupCodeView {
public:
    // Element n of a value list; the default when the list is shorter.
    static std::string alpha(const LookupCode& code, size_t n);
    static double numeric(const LookupCode& code, size_t n, double absent = 0.0);
    static bool flag(const LookupCode& code, size_t n, bool absent = false);
    // A stored real as a whole number, truncated toward zero (NumericTools::toInt).
    static int64_t whole(const LookupCode& code, size_t n, double absent = 0.0);

    // Sets element n, growing the list as needed.
    template <typename T, typename V>
    static void set(std::vector<T>& list, size_t n, V&& value) {
        if (list.size() <= n) list.resize(n + 1);
        list[n] = std::forward<V>(value);
    }

    // The local and server ids, the deleted flag, the sysUId and the creation and modification
    // stamps; the options and customs too when asked.
    static void copyRecordFields(const BaseOM& from, BaseOM& to, bool withOptions);

    // The code with that local id, whatever its table; "LookupCode with id <id> not found".
    static Result<LookupCode> getById(int64_t id);
    // The not-deleted code of the named table; none when there is none or no such table (a look
    // never creates the table).
    static Result<std::optional<LookupCode>> findInTable(const std::string& tableName, const std::string& code);
    // The id of the named table (created from its definition when missing) that a view about to
    // be written belongs to; the error when the view names another table, so that a code of
    // another table is never overwritten through it.
    static Result<int64_t> tableForWrite(const std::string& className, const std::string& tableName,
                                         int64_t viewTableId, const std::string& viewCode,
                                         const std::string& operation);
    // "" when a code of that table is stored under the id, else why not: a view that was never
    // saved, or whose code is gone, is not written back as a deleted code.
    [[nodiscard]] static std::string checkStored(int64_t id, int64_t tableId);
};

}  // namespace neska
