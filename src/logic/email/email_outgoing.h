#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/email/email_sender.h"

namespace neska {

// One attached file, checked readable; a body reads it straight into itself.
struct EmailFile {
    std::string name;  // the last component of its path
    std::filesystem::path path;
    uintmax_t size = 0;  // when checked; what a body reserves
};

// A message as the mail-sending services take it: checked, its subject on one line, its
// attachments found readable.
struct OutgoingEmail {
    EmailMessage message;
    std::vector<EmailFile> files;
};

// The file entries of the attachments in order (a text or a file is a path; any other entry is
// skipped).
std::vector<std::filesystem::path> emailAttachmentPaths(const EmailMessage& message);

// Why the message cannot go (an address the SMTP transport would refuse, no recipient, an
// attachment that is missing or unreadable); "" when it can. Reads no file whole.
std::string checkOutgoingEmail(const EmailMessage& message);

// The same for a route that sends through the SMTP transport from its own account: the
// recipients (a copy or a blind copy is enough) and the attachments, the sender left aside.
std::string checkSmtpRecipientsAndFiles(const EmailMessage& message);

// The message ready for a service, or why it cannot go: an address the SMTP transport would
// refuse, no recipient, an attachment that is missing or unreadable. Nothing goes out without its
// attachments. Reads no file whole.
Result<OutgoingEmail> prepareOutgoingEmail(const EmailMessage& message);

// The file's bytes, or their Base64, appended to out as they are read, in pieces (a body of
// megabytes holds the only copy). Throws std::runtime_error "cannot read the attachment NAME"
// when the file cannot be read to its end.
void appendEmailFile(std::string& out, const EmailFile& file);
void appendEmailFileBase64(std::string& out, const EmailFile& file);

}  // namespace neska
