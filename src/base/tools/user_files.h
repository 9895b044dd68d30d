#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace neska {

// Files of this user that live outside the company folders: preferences, protected storage.
class UserFiles {
public:
    // ($XDG_CONFIG_HOME or ~/.config)/neska; a relative $XDG_CONFIG_HOME is ignored, as the
    // base-directory rules ask.
    static std::filesystem::path configDir();

    // Writes the text to a temporary file beside the target (created with the given mode),
    // flushes it and renames it over the target, so a crash leaves either the old or the new
    // file, never half of one. The target's folder must exist. Returns "" or the error text.
    [[nodiscard]] static std::string writeAtomic(const std::filesystem::path& path, std::string_view text,
                                                 unsigned mode);
};

}  // namespace neska
