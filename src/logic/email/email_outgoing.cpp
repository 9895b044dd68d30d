#include "logic/email/email_outgoing.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <variant>

namespace neska {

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

std::string checkOutgoingEmail(const EmailMessage& message) {
    if (!isEmailAddressValid(message.from)) return "the sender address is not valid";
    if (!message.replyTo.empty() && !isEmailAddressValid(message.replyTo)) return "the reply-to address is not valid";
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& a : *list)
            if (!isEmailAddressValid(a)) return "a recipient address is not valid";
    if (message.to.empty()) return "the message has no recipient";
    for (const std::filesystem::path& path : emailAttachmentPaths(message)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary))
            return "cannot read the attachment " + emailOneLine(path.filename().string());
    }
    return {};
}

Result<OutgoingEmail> prepareOutgoingEmail(const EmailMessage& message) {
    if (std::string error = checkOutgoingEmail(message); !error.empty()) return failure(error);
    OutgoingEmail out;
    out.message = message;
    out.message.subject = emailOneLine(message.subject);
    for (const std::filesystem::path& path : emailAttachmentPaths(message)) {
        const std::string name = emailOneLine(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        if (!in) return failure("cannot read the attachment " + name);
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        EmailFile file{name, {}};
        if (size > 0) {
            file.bytes.resize(static_cast<size_t>(size));
            in.read(file.bytes.data(), size);
        } else {
            file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (in.bad() || (size > 0 && in.gcount() != size)) return failure("cannot read the attachment " + name);
        out.files.push_back(std::move(file));
    }
    return out;
}

}  // namespace neska
