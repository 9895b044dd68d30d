#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cloud_db_access.h"
#include "base/tools/result.h"

namespace neska {

struct ApiParam;

// Where the list of folder accesses of this installation is kept.
class ICloudDbAccessStorage {
public:
    virtual ~ICloudDbAccessStorage() = default;
    // Empty after a successful operation.
    const std::string& lastError() const { return lastError_; }
    // Only accesses with a dbName and a prefixId, in stored order; failures give an empty list.
    virtual std::vector<CloudDbAccess> getList() = 0;
    // "" or the error text.
    [[nodiscard]] virtual std::string saveList(const std::vector<CloudDbAccess>& list) = 0;
    // True when the store holds a list of its own, even an empty one: then no older copy may
    // stand in for it.
    virtual bool holdsList() const = 0;

protected:
    std::string lastError_;
};

// "db_access.dat" in the working folder: the encrypted JSON array of the accesses.
class IsolateCloudDbAccessImpl : public ICloudDbAccessStorage {
public:
    static constexpr const char* kFileName = "db_access.dat";
    static std::string filePath();

    std::vector<CloudDbAccess> getList() override;
    // An empty list is written too: accesses the server no longer grants must not stay usable.
    [[nodiscard]] std::string saveList(const std::vector<CloudDbAccess>& list) override;
    // The file exists.
    bool holdsList() const override;
};

// The plain JSON array under "NSDBALST" in protected storage; read only.
class SharedCloudDbAccessImpl : public ICloudDbAccessStorage {
public:
    static constexpr const char* kKey = "NSDBALST";

    std::vector<CloudDbAccess> getList() override;
    [[nodiscard]] std::string saveList(const std::vector<CloudDbAccess>& list) override;
    bool holdsList() const override;
};

// The folder accesses kept on this device. The list holds access tokens: never log it.
class CloudDbAccessLDAO {
public:
    // Selects a new file store; start-up calls it once.
    static void init();
    static std::string lastError();
    // The file store's list, or the protected-storage copy while there is no file at all.
    static std::vector<CloudDbAccess> getListLocal();
    static std::optional<CloudDbAccess> getByDbNameLocal(const std::string& dbName);
    [[nodiscard]] static std::string saveListLocal(const std::vector<CloudDbAccess>& list);
    // The login of a server account: the accesses the server grants it, in the server's order.
    // Only over https, or plain http to 127.0.0.1; the password and the tokens never reach the log.
    // Network: may call the server; run it as a background job.
    static Result<std::vector<CloudDbAccess>> getListFromApi(const std::string& userName, const std::string& password,
                                                             const ApiParam& apiParam);
};

}  // namespace neska
