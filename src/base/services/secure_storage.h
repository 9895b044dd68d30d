#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace neska {

// The platform's protected storage of secrets, one text per key.
class ISecureStore {
public:
    virtual ~ISecureStore() = default;
    // Sets value to the stored text, or to nothing when the key is absent. Returns "" or the error.
    [[nodiscard]] virtual std::string read(const std::string& key, std::optional<std::string>& value) = 0;
    [[nodiscard]] virtual std::string write(const std::string& key, const std::string& value) = 0;
};

// Linux: one JSON object in a file only its user can read (0600), in a folder only its user
// can enter (0700). Looser modes are tightened; a file or folder of another user, or one that
// is a link, is refused. The file is read anew on each access.
class FileSecureStore : public ISecureStore {
public:
    static constexpr const char* kFileName = "secrets.json";

    // Without a folder: (configuration folder)/secure, looked up at each access.
    explicit FileSecureStore(std::optional<std::filesystem::path> folder = std::nullopt);

    std::filesystem::path folder() const;
    std::filesystem::path filePath() const { return folder() / kFileName; }

    [[nodiscard]] std::string read(const std::string& key, std::optional<std::string>& value) override;
    [[nodiscard]] std::string write(const std::string& key, const std::string& value) override;

private:
    std::optional<std::filesystem::path> folder_;
};

// Front of the protected storage. Process-wide and guarded: used from the main thread only.
class SecureStorage {
public:
    // The stored text, or "" when absent or on failure (then lastError() tells why).
    static std::string get(const std::string& key);
    // "" or the error text (also kept in lastError()).
    [[nodiscard]] static std::string save(const std::string& key, const std::string& value);
    static std::string lastError();

    // Replaces the store (nullptr: back to the platform's).
    static void setStore(std::unique_ptr<ISecureStore> store);

    // Whether a setting's key may name a secret (a password, a token, a key), in either case:
    // such a value is never written out, printed or handed to an expression.
    static bool isSecretKey(std::string_view key);
};

}  // namespace neska
