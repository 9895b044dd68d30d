/*
 * Keeps one process-wide dialog behind a mutex and uses it to save a text to a chosen path. A save
 * copies the dialog, awaits the path, then writes the file in one go. Cancellation and write
 * failure come back in the answer.
 */
#include "screens/ui_gen/file_save_prompt.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>

namespace neska {

namespace {

std::mutex& dialogMutex() {
    static std::mutex m;
    return m;
}

FileSavePrompt::Dialog& installedDialog() {
    static FileSavePrompt::Dialog dialog;
    return dialog;
}

}  // namespace

void FileSavePrompt::install(Dialog dialog) {
    const std::lock_guard<std::mutex> lock(dialogMutex());
    installedDialog() = std::move(dialog);
}

std::string FileSavePrompt::plainFileName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // Compared by ASCII range, so the locale has no influence. "../my file.txt" becomes
        // "myfile.txt": the dots come while the result is still empty.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter || c == '_' || (c == '.' && !out.empty())) out.push_back(c);
    }
    return out;
}

Task<FileSavePrompt::Answer> FileSavePrompt::saveStringToFilePrompt(std::string text, std::string proposedName) {
    Dialog dialog;
    {
        // The lock covers only the copy; it must not be held across the co_await below.
        const std::lock_guard<std::mutex> lock(dialogMutex());
        dialog = installedDialog();
    }
    Answer answer;
    std::optional<std::string> path;
    if (dialog) path = co_await dialog(plainFileName(proposedName));
    if (!path || path->empty()) {
        answer.cancelled = true;
        co_return answer;
    }
    std::ofstream out(std::filesystem::u8path(*path), std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a late write error also shows in the test below.
    out.close();
    if (!out) {
        answer.error = "The file '" + *path + "' could not be written.";
        co_return answer;
    }
    answer.path = *path;
    co_return answer;
}

}  // namespace neska
