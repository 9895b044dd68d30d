#pragma once

#include <functional>
#include <string>

namespace neska {

// What the local data access asks of the cloud file share. The share client lives in a higher
// layer and installs these at start-up; before that each call answers kNotInstalled.
class FileShareHooks {
public:
    static constexpr const char* kNotInstalled = "The cloud file share is not available.";

    // Both answer "" on success, else the text of the failure.
    using Transfer = std::function<std::string(const std::string& companyCode, const std::string& path,
                                               const std::string& localFile, const std::string& dbName)>;
    struct Functions {
        Transfer uploadFile;
        Transfer downloadFile;
    };

    // Set once at start-up, before any worker starts.
    static void install(Functions functions);
    static bool installed();

    [[nodiscard]] static std::string uploadFile(const std::string& companyCode, const std::string& path,
                                  const std::string& localFile, const std::string& dbName);
    [[nodiscard]] static std::string downloadFile(const std::string& companyCode, const std::string& path,
                                    const std::string& localFile, const std::string& dbName);
};

}  // namespace neska
