/*
 * Checks an outgoing message and reads its attachments for the mail-sending services.
 * prepareOutgoingEmail runs the checks first and then lists the files with their sizes; the append
 * functions later stream those files into a request body. The checks return a text, empty for
 * success, while the streaming functions throw, since a file can still vanish or fail between the
 * check and the reading.
 */
#include "logic/email/email_outgoing.h"

#include <cstddef>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "base/tools/string_tools.h"

namespace neska {

// An entry holding another kind of value adds nothing, so the result can be shorter than the
// attachment list.
std::vector<std::filesystem::path> emailAttachmentPaths(const EmailMessage& message) {
    std::vector<std::filesystem::path> out;
    for (const EmailAttachment& entry : message.attachments) {
        if (const auto* text = std::get_if<std::string>(&entry))
            out.emplace_back(*text);
        else if (const auto* file = std::get_if<std::filesystem::path>(&entry))
            out.push_back(*file);
        else if (const auto* value = std::get_if<DynValue>(&entry); value && value->isString())
            out.emplace_back(value->asString());
    }
    return out;
}

namespace {

std::string outgoingBadRecipient(const EmailMessage& message) {
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& a : *list)
            if (!isEmailAddressValid(a)) return "a recipient address is not valid";
    return {};
}

// The error code keeps a bad path from throwing. The regular-file test turns away directories, and
// opening the stream shows whether the file may be read.
std::string outgoingUnreadableFile(const EmailMessage& message) {
    for (const std::filesystem::path& path : emailAttachmentPaths(message)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary))
            return "cannot read the attachment " + emailOneLine(path.filename().string());
    }
    return {};
}

}  // namespace

// The first failure wins, and the file system is touched last. Unlike the SMTP check below, a
// message with only copy recipients is refused.
std::string checkOutgoingEmail(const EmailMessage& message) {
    if (!isEmailAddressValid(message.from)) return "the sender address is not valid";
    if (!message.replyTo.empty() && !isEmailAddressValid(message.replyTo)) return "the reply-to address is not valid";
    if (std::string bad = outgoingBadRecipient(message); !bad.empty()) return bad;
    if (message.to.empty()) return "the message has no recipient";
    return outgoingUnreadableFile(message);
}

std::string checkSmtpRecipientsAndFiles(const EmailMessage& message) {
    if (std::string bad = outgoingBadRecipient(message); !bad.empty()) return bad;
    if (message.to.empty() && message.cc.empty() && message.bcc.empty()) return "the message has no recipient";
    return outgoingUnreadableFile(message);
}

Result<OutgoingEmail> prepareOutgoingEmail(const EmailMessage& message) {
    if (std::string error = checkOutgoingEmail(message); !error.empty()) return failure(error);
    OutgoingEmail out;
    out.message = message;
    out.message.subject = emailOneLine(message.subject);
    for (const std::filesystem::path& path : emailAttachmentPaths(message)) {
        // The name is put on one line here, while path stays as given for opening the file.
        EmailFile file{emailOneLine(path.filename().string()), path, 0};
        std::error_code ec;
        file.size = std::filesystem::file_size(path, ec);
        if (ec) return failure("cannot read the attachment " + file.name);
        out.files.push_back(std::move(file));
    }
    return out;
}

namespace {

// A multiple of 3, so that the Base64 of the pieces is that of the whole; small enough to stay
// in the cache and below the allocator's mapping threshold.
constexpr size_t kEmailFilePiece = 3 * 16 * 1024;

// Hands each piece of the file to take, in order.
template <typename Take>
void readEmailFile(const EmailFile& file, Take take) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the attachment " + file.name);
    const auto piece = std::make_unique_for_overwrite<char[]>(kEmailFilePiece);
    // The last read usually comes up short and ends the loop, yet its bytes still count. A file of
    // 100000 bytes gives pieces of 49152, 49152 and 1696; an exact multiple ends with a read of 0
    // bytes, which is not handed on.
    while (in) {
        in.read(piece.get(), static_cast<std::streamsize>(kEmailFilePiece));
        const auto got = static_cast<size_t>(in.gcount());
        if (got > 0) take(std::string_view(piece.get(), got));
    }
    if (in.bad()) throw std::runtime_error("cannot read the attachment " + file.name);
}

}  // namespace

void appendEmailFile(std::string& out, const EmailFile& file) {
    out.reserve(out.size() + file.size);
    readEmailFile(file, [&](std::string_view bytes) { out.append(bytes); });
}

void appendEmailFileBase64(std::string& out, const EmailFile& file) {
    // Four characters for each started group of three bytes: 100 bytes need 102 / 3 * 4 = 136.
    out.reserve(out.size() + (file.size + 2) / 3 * 4);
    // One buffer of 65536 characters, the Base64 of a full piece, serves all pieces. Padding can
    // appear only in the last one.
    const auto text = std::make_unique_for_overwrite<char[]>(kEmailFilePiece / 3 * 4);
    readEmailFile(file, [&](std::string_view bytes) {
        out.append(text.get(), StringTools::encodeBase64To(text.get(), bytes));
    });
}

}  // namespace neska
