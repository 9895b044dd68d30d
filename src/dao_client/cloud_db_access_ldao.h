#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/base/cloud_db_access.h"

namespace neska {

// Where the list of folder accesses of this installation is kept.
class ICloudDbAccessStorage {
public:
    virtual ~ICloudDbAccessStorage() = default;
    // Empty after a successful operation.
    const std::string& lastError() const { return lastError_; }
    // Only accesses with a dbName and a prefixId, in stored order; failures give an empty list.
    virtual std::vector<CloudDbAccess> getList() = 0;
    // "" or the error text.
    virtual std::string saveList(const std::vector<CloudDbAccess>& list) = 0;

protected:
    std::string lastError_;
};

// "db_access.dat" in the working folder: the encrypted JSON array of the accesses.
class IsolateCloudDbAccessImpl : public ICloudDbAccessStorage {
public:
    static constexpr const char* kFileName = "db_access.dat";
    static std::string filePath();

    std::vector<CloudDbAccess> getList() override;
    std::string saveList(const std::vector<CloudDbAccess>& list) override;
};

// The plain JSON array under "NSDBALST" in protected storage; read only.
class SharedCloudDbAccessImpl : public ICloudDbAccessStorage {
public:
    static constexpr const char* kKey = "NSDBALST";

    std::vector<CloudDbAccess> getList() override;
    std::string saveList(const std::vector<CloudDbAccess>& list) override;
};

// The folder accesses kept on this device. The list holds access tokens: never log it.
class CloudDbAccessLDAO {
public:
    // Selects a new file store; start-up calls it once.
    static void init();
    static std::string lastError();
    // The file store's list, or when that is empty the protected-storage copy.
    static std::vector<CloudDbAccess> getListLocal();
    static std::optional<CloudDbAccess> getByDbNameLocal(const std::string& dbName);
    static std::string saveListLocal(const std::vector<CloudDbAccess>& list);
};

}  // namespace neska
