/*
 * Builds the program's own plain-text messages and hands messages over to the system's mail
 * program. A plain-text message goes through EmailSender, which may lead back here when the
 * settings choose the mail program. The hand-off checks addresses and attachments first, then
 * opens a mailto link, then reports what the link could not carry. The function that opens links
 * is installed from outside and shared between threads under a mutex. An empty string means
 * complete success.
 */
#include "logic/email/email_service.h"

#include <filesystem>
#include <mutex>
#include <utility>

#include "base/services/http_form.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_outgoing.h"
#include "logic/email/email_sender.h"
#include "logic/services/settings/settings_email.h"

namespace neska {

namespace {

// The mutex guards opener; code that runs the opener takes a copy first.
struct ServiceOpener {
    std::mutex mutex;
    EmailService::LinkOpener opener;
};

ServiceOpener& serviceOpener() {
    static ServiceOpener o;
    return o;
}

std::string serviceJoin(const std::vector<std::string>& list) { return StringTools::join(list, ", "); }

}  // namespace

void EmailService::setLinkOpener(LinkOpener opener) {
    std::lock_guard lock(serviceOpener().mutex);
    serviceOpener().opener = std::move(opener);
}

bool EmailService::isBodyHtml() { return false; }

std::string EmailService::sendEmail(const std::string& body, const std::vector<std::string>& recipients,
                                    const std::string& subject) {
    EmailMessage message;
    const DynValue from = SettingsEmail::getSettingSync("email_setting_service_from", DynValue(std::string()));
    // A stored value that is not text gives an empty sender, which the SMTP route refuses as an
    // invalid address.
    message.from = from.isString() ? from.asString() : std::string();
    message.to = recipients;
    message.subject = subject;
    message.isHtml = isBodyHtml();
    message.body = body;
    std::string error = EmailSender().sendEmail(message);
    // Counts only: an address or a subject typed by a user never goes into the log, not even
    // quoted by a route's answer.
    if (!error.empty()) {
        // Works on a copy, so the caller still gets the full text with the address in it while the
        // log gets the placeholders.
        std::string logged = error;
        for (const std::string& a : recipients)
            if (!a.empty()) logged = StringTools::replaceAll(logged, a, "<recipient>");
        if (!subject.empty()) logged = StringTools::replaceAll(logged, subject, "<subject>");
        LogService::error("EmailService.sendEmail(" + std::to_string(recipients.size()) + " recipient(s)): " + logged);
    }
    return error;
}

// Without a recipient the link starts "mailto:?subject=". Encoding turns "&" into "%26", so a body
// such as "a&b" cannot start a new parameter.
std::string EmailService::mailtoLink(const std::string& body, const std::vector<std::string>& to,
                                     const std::string& subject) {
    return "mailto:" + HttpForm::encodeComponent(to.empty() ? std::string() : to.front()) +
           "?subject=" + HttpForm::encodeComponent(emailOneLine(subject)) + "&body=" + HttpForm::encodeComponent(body);
}

bool EmailService::sendEmailMacOSWindowsLinux(const std::string& body, const std::vector<std::string>& to,
                                              const std::string& subject) {
    LogService::info("sendEmailMacOS");
    LinkOpener opener;
    {
        // The opener is copied under the lock and called after its release, so it may take its
        // time, or install another opener, without blocking on this mutex.
        std::lock_guard lock(serviceOpener().mutex);
        opener = serviceOpener().opener;
    }
    return opener && opener(mailtoLink(body, to, subject));
}

std::string EmailService::sendEmailMessage(const EmailMessage& message) {
    // The link is opened only with addresses the other routes would send to: no text of the user
    // adds a parameter or a header of its own.
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& a : *list)
            if (!isEmailAddressValid(a)) return TS::lArgs(kNotHandedOver, {DynValue("a recipient address is not valid")});
    // Collects every missing file before answering, so one text names them all and no mail program
    // opens.
    std::vector<std::string> missing;
    for (const std::filesystem::path& path : emailAttachmentPaths(message))
        if (!std::filesystem::exists(path))
            missing.push_back(path.filename().string());
    if (!missing.empty())
        return TS::lArgs(kNotHandedOver, {DynValue("cannot read the attachment " + emailOneLine(serviceJoin(missing)))});

    if (!sendEmailMacOSWindowsLinux(message.body, message.to, message.subject)) return TS::l(kNotOpened);
    // From here on the mail program is open, so what follows is a reminder for the user, not a
    // failure to open.
    std::vector<std::string> left;
    if (message.to.size() > 1)
        left.push_back(TS::lArgs(kOtherRecipients, {DynValue(serviceJoin({message.to.begin() + 1, message.to.end()}))}));
    if (!message.cc.empty()) left.push_back(TS::lArgs(kCopies, {DynValue(serviceJoin(message.cc))}));
    if (!message.bcc.empty()) left.push_back(TS::lArgs(kBlindCopies, {DynValue(serviceJoin(message.bcc))}));
    if (!message.replyTo.empty()) left.push_back(TS::lArgs(kReplyTo, {DynValue(message.replyTo)}));
    std::vector<std::string> files;
    for (const std::filesystem::path& path : emailAttachmentPaths(message)) files.push_back(path.filename().string());
    if (!files.empty()) left.push_back(TS::lArgs(kAttachments, {DynValue(serviceJoin(files))}));
    if (left.empty()) return "";
    // Not empty although the program opened; sendEmail therefore logs it like a failure and passes
    // it on.
    return TS::lArgs(kLeftOut, {DynValue(serviceJoin(left))});
}

}  // namespace neska
