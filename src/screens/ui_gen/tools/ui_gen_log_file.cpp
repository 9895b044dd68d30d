/*
 * Lists the .log files found beside the current daily log, and shows, copies, mails or deletes the
 * one selected. Asking for the list's title is what reads the folder, so it has to come before the
 * cards; cards, preview, form and delete then look their file up by id in that stored list. File
 * contents are not stored: the preview and the form each read the end of the file when they are
 * built, and their buttons work on the text read then.
 */
#include "screens/ui_gen/tools/ui_gen_log_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_sender.h"
#include "logic/email/email_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

TextStyle fixedSmall() {
    return TextStyle{.color = 0xFF000000, .fontSize = 11, .fontWeight = 400, .fontFamily = "Consolas"};
}

// The control can outlive the screen, so it holds a weak pointer; if the screen is gone the choice
// is simply dropped.
Task<std::string> setPreview(std::weak_ptr<UiGenLogFile> me, GenControls list) {
    if (std::shared_ptr<UiGenLogFile> s = me.lock()) s->isPreview = Field::booleanGet(list, "preview");
    // The file shown beside the list is read again with the new choice.
    co_return std::string("{CMD:UPDATE_CONTROLS}{CMD:REFRESH_PREVIEW}");
}

// The content is the text captured when the form was built, so what is copied matches what is
// shown, including the notice about left-out bytes for a large file.
Task<std::string> copyText(std::string content, PageRef context) {
    UiGenSettingsLayout::writeClipboard(content);
    context.toast(TS::l("123^LOG file copied to clipboard"));
    co_return std::string();
}

}  // namespace

// The division drops the remainder: 1023 bytes show as 0 KB and 2048 as 2 KB. loadFiles also sorts
// by this text.
std::string UiGenLogFile::Entry::text() const { return fileName + "  (" + std::to_string(size / 1024) + " KB)"; }

UiGenLogFile::UiGenLogFile() : GenListForm(GenListForms::logFile) {
    listSearch = false;
    listPreview = true;
    listAdd = false;
    listForm = true;
    formDelete = true;
    formSave = false;  // the screen saves nothing: no button that can only fail
    formMaxWidth = 2000;
}

std::string UiGenLogFile::logDir() { return fs::path(LogService::dailyLogFilePath()).parent_path().string(); }

// Rebuilds entries_ from the folder but leaves ids_ alone, which is what keeps a file's id the
// same from one reading to the next.
void UiGenLogFile::loadFiles() {
    entries_.clear();
    std::error_code ec;
    const fs::path dir = logDir();
    // The error_code forms are used throughout, so a folder that is missing or cannot be read
    // gives an empty list and no exception.
    if (!fs::is_directory(dir, ec)) return;
    // A successful increment clears ec, so trouble with one file does not stop the loop; a failure
    // of the increment itself ends it with the files found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        // The length is tested first because size() - 4 would wrap around for a shorter name. The
        // comparison is case-sensitive, so "a.log" is listed and "a.LOG" is not.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0) continue;
        const auto size = it->file_size(ec);
        // A name seen before gets its old id back. If files A and B hold 0 and 1 and A is deleted,
        // a new file C gets 2, and A would get 0 again if it reappeared.
        auto [at, isNew] = ids_.try_emplace(name, nextId_);
        if (isNew) ++nextId_;
        // On an error file_size returns the largest unsigned value, so 0 is stored in its place.
        entries_.push_back({name, ec ? 0 : static_cast<std::int64_t>(size), at->second});
    }
    // Descending text order puts the newest first for names that start with the date:
    // "2024-03-10.log" comes before "2024-03-02.log".
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.text() > b.text(); });
}

// The pointer leads into entries_ and is invalid after the next loadFiles, so callers use it at
// once or copy the entry. An unknown id gives null.
const UiGenLogFile::Entry* UiGenLogFile::entryAt(std::int64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

std::string UiGenLogFile::outOfRange(std::int64_t id) const {
    return "objectId " + std::to_string(id) + " out of range (0-" +
           std::to_string(static_cast<std::int64_t>(entries_.size()) - 1) + ")";
}

// Errors are returned as text too, and appear where the content would have been.
std::string UiGenLogFile::readTail(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return TS::lArgs("2890^File '{0}' not found", {DynValue(path)});
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(path, ec));
    if (ec) return ec.message();
    std::ifstream in(path, std::ios::binary);
    if (!in) return TS::lArgs("2890^File '{0}' not found", {DynValue(path)});
    // A file of 3145728 bytes is read from 2097152 on; one of up to 1048576 bytes is read from its
    // start.
    const std::int64_t from = std::max<std::int64_t>(0, size - kPreviewBytes);
    in.seekg(from);
    std::string text(static_cast<size_t>(size - from), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The file may have shrunk since its size was taken, so only the bytes really read are kept.
    text.resize(static_cast<size_t>(in.gcount()));
    if (from == 0) return text;
    // Start at a whole line so that no character is cut in two.
    const size_t nl = text.find('\n');
    if (nl != std::string::npos) text.erase(0, nl + 1);
    // The count includes the partial first line dropped above. With 3145728 bytes and 100 dropped,
    // 1048476 are shown and 2097252 are reported as left out.
    return TS::lArgs("3745^Only the end of the file is shown: its first {0} bytes are left out.",
                     {DynValue(static_cast<std::int64_t>(size) - static_cast<std::int64_t>(text.size()))}) +
           "\n" + text;
}

std::string UiGenLogFile::mailBody(const std::string& text) {
    // Masking comes before the cut, so hideValue sees values whole and not halved at the limit.
    std::string body = StringTools::hideValue(text);
    if (body.size() <= kMailBodyBytes) return body;
    // body[cut] is the first byte to go. If a three-byte character starts at 16383, byte 16384 is
    // a continuation byte, so cut steps back to 16383 and the character is left out whole. The
    // notice is added on top of the limit.
    size_t cut = kMailBodyBytes;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    body.resize(cut);
    return body + "\n" + TS::l("3746^The text is cut here: the whole file is attached.");
}

Task<std::string> UiGenLogFile::genListGetTitle(GenRequest) {
    loadFiles();
    co_return TS::l("117^LOG files");
}

Task<GenControls> UiGenLogFile::genListFirstControls(GenRequest) {
    // shared_from_this throws unless a shared_ptr owns the screen, so it must not be created on
    // the stack when this is called.
    std::weak_ptr<UiGenLogFile> me = std::static_pointer_cast<UiGenLogFile>(shared_from_this());
    auto preview = Field::booleanControl(isPreview, "preview", TS::l("118^Preview content of file"));
    preview->validate = [me](GenControls list, PageRef) { return setPreview(me, std::move(list)); };
    co_return GenControls{preview};
}

Task<GenCards> UiGenLogFile::genListGetCards(GenRequest r) {
    GenCards cards;
    const std::int64_t n = static_cast<std::int64_t>(entries_.size());
    // The page runs from offset to offset + count - 1, cut off at the end of the list: offset 10
    // and count 5 give entries 10 to 14.
    for (std::int64_t i = std::max(r.offset, 0); i < r.offset + r.count && i < n; ++i) {
        const Entry& e = entries_[static_cast<size_t>(i)];
        GenControls text{Field::textControl(e.text(), {.fieldName = "file" + std::to_string(e.id),
                                                       .textStyle = fixedSmall()})};
        cards.push_back(GenCard::make({GenCardColumn::variableWidth(std::move(text), 100)}, e.id));
    }
    co_return cards;
}

Task<GenCardPtr> UiGenLogFile::genListGetCard(GenRequest r) {
    const Entry* e = entryAt(r.objectId);
    if (!e) co_return UiTools::genCardError(outOfRange(r.objectId));
    GenControls text{Field::textControl(e->text(), {.fieldName = "file" + std::to_string(r.objectId),
                                                    .textStyle = fixedSmall()})};
    co_return GenCard::make({GenCardColumn::variableWidth(std::move(text), 100)}, r.objectId);
}

Task<GenControls> UiGenLogFile::genPreviewGetControls(GenRequest r) {
    const Entry* e = entryAt(r.objectId);
    if (!e) co_return GenControls{};
    // Copied because the email button's callback keeps it, and a later loadFiles would leave a
    // pointer dangling.
    const Entry entry = *e;
    const std::string content =
        isPreview ? readTail((fs::path(logDir()) / entry.fileName).string()) : TS::l("119^Preview is not activated");
    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonEdit({.isIcon = false}));
    controls.push_back(GenControl::buttonDelete({.isIcon = false}));
    controls.push_back(GenControl::buttonFunction(
        TS::l("120^Email"), [entry, content](GenControls, PageRef) { return email(entry, content); },
        {.fieldName = "email"}));
    Field::finishRow(controls);
    controls.push_back(Field::textControl(content, {.fieldName = "message", .textStyle = fixedSmall()}));
    co_return controls;
}

Task<std::string> UiGenLogFile::email(Entry entry, std::string body) {
    EmailMessage message;
    message.from = StringTools::dynamicToString(Settings::get(SettingsCompany::keyEmail(), true));
    // The recipient is optional: a blank setting leaves the message without one.
    const std::string to = StringTools::dynamicToString(Settings::get("log_file_email_recipient", true));
    if (!StringTools::trim(to).empty()) message.to.push_back(StringTools::trim(to));
    message.subject = entry.text();
    message.body = mailBody(body);
    message.attachments.push_back(fs::path(logDir()) / entry.fileName);
    co_return EmailService::sendEmailMessage(message);
}

Task<std::string> UiGenLogFile::genFormGetTitle(GenRequest) { co_return TS::l("121^LOG file"); }

// The form reads the file whatever the preview choice is.
Task<GenControls> UiGenLogFile::genFormGetControls(GenRequest r) {
    const Entry* e = entryAt(r.objectId);
    if (!e) co_return GenControls{};
    const std::string content = readTail((fs::path(logDir()) / e->fileName).string());
    GenControls controls;
    controls.push_back(GenControl::buttonFunction(
        TS::l("122^Copy to clipboard"),
        [content](GenControls, PageRef context) { return copyText(content, std::move(context)); },
        {.fieldName = "copy", .isSmall = true}));
    controls.push_back(Field::textControl(content, {.fieldName = "message", .textStyle = fixedSmall()}));
    co_return controls;
}

Task<std::int64_t> UiGenLogFile::genFormDelete(GenRequest r) {
    const Entry* e = entryAt(r.objectId);
    if (!e) {
        lastError = "UiGenLogFile.genFormDelete: " + outOfRange(r.objectId);
        co_return 0;
    }
    // The file the card named, never whatever now sits at its position.
    lastError = FileTools::deleteFile((fs::path(logDir()) / e->fileName).string());
    // The answer is 1 and not the id, because ids start at 0 and 0 reports a failure. The entry
    // stays in the list until the folder is read again.
    co_return lastError.empty() ? 1 : 0;
}

}  // namespace neska
