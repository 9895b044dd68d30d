#pragma once

#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/task.h"

namespace neska {

// Writing a text to a file the user chooses. The window installs the dialog that asks where; the
// screens only await its answer. Without one, every choice counts as cancelled.
class FileSavePrompt {
public:
    // Asks for the path to write, proposing the plain file name; none when the user cancelled.
    using Dialog = std::function<Task<std::optional<std::string>>(std::string proposedName)>;
    static void install(Dialog dialog);

    struct Answer {
        bool cancelled = false;
        std::string path;   // the file written
        std::string error;  // "" unless the file could not be written
    };
    // Asks, then writes the text (UTF-8, as it stands) to the chosen path.
    static Task<Answer> saveStringToFilePrompt(std::string text, std::string proposedName);

    // The name with every character but ASCII letters, digits, "_" and "." dropped, and no
    // leading dots: it can never name another folder.
    static std::string plainFileName(const std::string& name);
};

}  // namespace neska
