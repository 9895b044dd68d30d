#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The daily log files of the open folder, newest first, with a preview, a form to copy a file's
// text, a delete and a hand-off to the mail program. Each card keeps its file's name: an action
// on a card always reaches that file, whatever the folder holds when it runs.
class UiGenLogFile : public GenListForm {
public:
    UiGenLogFile();

    struct Entry {
        std::string fileName;
        std::int64_t size = 0;
        // The card's id: the file's for the life of the screen, so that a list read again (after
        // midnight, or another delete) never gives it to another file.
        std::int64_t id = 0;
        // "2024-03-02.log  (2 KB)".
        std::string text() const;
    };

    // The most of a file that a preview or form shows: its end.
    static constexpr std::int64_t kPreviewBytes = 1024 * 1024;
    // The most of a file that a mail body carries.
    static constexpr std::size_t kMailBodyBytes = 16 * 1024;

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // Reads the folder again.
    void loadFiles();
    static std::string logDir();
    // The file's last kPreviewBytes as text, with a line saying what was left out; or the
    // reading error.
    static std::string readTail(const std::string& path);
    // The body of a mail: masked, cut to kMailBodyBytes with a line saying so.
    static std::string mailBody(const std::string& text);
    // "120^Email" of the preview of that file.
    static Task<std::string> email(Entry entry, std::string body);

    const std::vector<Entry>& entries() const { return entries_; }
    bool isPreview = false;

private:
    const Entry* entryAt(std::int64_t id) const;
    std::string outOfRange(std::int64_t id) const;
    std::vector<Entry> entries_;
    std::map<std::string, std::int64_t> ids_;
    std::int64_t nextId_ = 0;
};

}  // namespace neska
