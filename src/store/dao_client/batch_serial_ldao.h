#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/batch_serial.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The known batch and serial numbers of items. A number is known by its item, colour and number
// together: the same number may exist for other items or colours.
//
// Reads answer a Result (a read that cannot run is its error, never "no number"); saves and
// deletes answer "" or the message, the store's error included.
class BatchSerialLDAO {
public:
    // A new unsaved number with a fresh, checked sysUId and the three texts empty.
    static Result<BatchSerial> create();

    static Result<std::optional<BatchSerial>> get(int64_t id);
    static Result<std::optional<BatchSerial>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<BatchSerial>> getByExternalId(int64_t externalIntId) {
        return getByExternalIdSync(externalIntId);
    }
    // The first not-deleted record of the item, colour and number.
    static Result<std::optional<BatchSerial>> getByItemIdColorIdBatchSerialNumberSync(
        const std::string& itemId, const std::string& colorId, const std::string& batchSerialNumber);
    // The first not-deleted record of that number, whatever its item and colour: the oldest one.
    static Result<std::optional<BatchSerial>> getByBatchSerialNumberSync(const std::string& batchSerialNumber);
    // The numbers of the not-deleted records of the item and colour that contain the search text
    // (all for an empty one), ascending.
    static Result<std::vector<std::string>> getByItemIdColorIdSearchOnBatchSerialNumber(const std::string& itemId,
                                                                                        const std::string& colorId,
                                                                                        const std::string& search);

    // By server id (unless held under another sysUId, logged), else by item, colour and number;
    // a deleted import by server id alone.
    static Result<std::optional<BatchSerial>> getLocalObject(const BatchSerial& imported);
    [[nodiscard]] static std::string justSaveSync(BatchSerial& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<BatchSerial>& records);
    // The rights check, then the number, then the item.
    [[nodiscard]] static std::string canSave(const BatchSerial& record);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("lotser").
    [[nodiscard]] static std::string save(BatchSerial& record, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted record with the same item, colour and number.
    static Result<std::optional<BatchSerial>> getSameKeyObject(const BatchSerial& record);
    // Soft delete, on the server first when it has the record; a deleted record is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(BatchSerial& record);
    [[nodiscard]] static std::string cloudDelete(const BatchSerial& record);
    [[nodiscard]] static std::string undelete(BatchSerial& record);
    [[nodiscard]] static std::string canRecreateOnCloud(const BatchSerial& record);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<BatchSerial>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By item, colour and number (count 0: all).
    static Result<std::vector<BatchSerial>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                          int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    struct ListOptions {
        int64_t count = 0;  // below 1: all (the offset then counts for nothing)
        std::string search{};  // a text the number contains, ASCII case ignored
        bool isDeleted = false;
        int64_t offset = 0;
    };
    // The records of the item and colour whose deleted flag is isDeleted, by number.
    static Result<std::vector<BatchSerial>> getList(const std::string& itemId, const std::string& colorId,
                                                    const ListOptions& options);
    static Result<std::vector<BatchSerial>> getList(const std::string& itemId, const std::string& colorId) {
        return getList(itemId, colorId, ListOptions{});
    }
};

}  // namespace neska
