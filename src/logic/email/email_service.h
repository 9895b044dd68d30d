#pragma once

#include <functional>
#include <string>
#include <vector>

namespace neska {

struct EmailMessage;

// The program's plain-text messages (no attachments) and the hand-off to the system's mail
// program.
class EmailService {
public:
    // Opens a "mailto:" link with the system's mail program, on the window thread; true when it
    // opened. Installed by the window; without one no program opens.
    using LinkOpener = std::function<bool(const std::string& link)>;
    static void setLinkOpener(LinkOpener opener);

    // Bodies always go out as plain text.
    static bool isBodyHtml();
    // A plain-text message from the service sender address "email_setting_service_from", sent by
    // the route of the e-mail settings: "" or the route's text. A failure is logged without any
    // address or subject.
    [[nodiscard]] static std::string sendEmail(const std::string& body, const std::vector<std::string>& recipients,
                                               const std::string& subject);
    // The message in the system's mail program: "" when it opened with everything the message
    // holds, else the text saying that it did not open or what a link cannot carry and was left
    // out (the other recipients, copies, blind copies, reply-to address, attachments).
    [[nodiscard]] static std::string sendEmailMessage(const EmailMessage& message);
    // Opens the link of the first recipient, the subject and the body; true when it opened.
    static bool sendEmailMacOSWindowsLinux(const std::string& body, const std::vector<std::string>& to,
                                           const std::string& subject);
    // "mailto:" + first recipient + "?subject=" + subject + "&body=" + body, each part
    // percent-encoded; the subject on one line.
    static std::string mailtoLink(const std::string& body, const std::vector<std::string>& to,
                                  const std::string& subject);

    static constexpr const char* kNotHandedOver = "The message was not handed to the mail program: {0}";
    static constexpr const char* kNotOpened = "The mail program could not be opened.";
    static constexpr const char* kLeftOut = "The mail program has only the first recipient, the subject and the body: {0} must be added there.";
    static constexpr const char* kOtherRecipients = "the other recipients ({0})";
    static constexpr const char* kCopies = "the copies ({0})";
    static constexpr const char* kBlindCopies = "the blind copies ({0})";
    static constexpr const char* kReplyTo = "the reply-to address ({0})";
    static constexpr const char* kAttachments = "the attachments ({0})";
};

}  // namespace neska
