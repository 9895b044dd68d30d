#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/email/email_sender.h"

namespace neska {

// One attached file, read.
struct EmailFile {
    std::string name;  // the last component of its path
    std::string bytes;
};

// A message as the mail-sending services take it: checked, its subject on one line, each
// attachment read once.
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

// The message ready for a service, or why it cannot go: an address the SMTP transport would
// refuse, no recipient, an attachment that is missing or unreadable. Nothing goes out without its
// attachments.
Result<OutgoingEmail> prepareOutgoingEmail(const EmailMessage& message);

}  // namespace neska
