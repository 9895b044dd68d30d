/*
 * Sends one message through the services the server lists, falling back from one to the next. The
 * list is loaded first, the message is checked once, the service chosen by sender is tried, and
 * then the remaining supported ones follow in list order. The first success ends the route with an
 * empty text; otherwise the failures are returned together.
 */
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_outgoing.h"
#include "logic/email/email_provider.h"
#include "logic/email/email_sender.h"
#include "logic/email/mailer_send.h"
#include "logic/email/mailgun.h"

namespace neska {

std::string EmailSender::sendEmailWithProvider(const EmailMessage& message, const std::string& sender) {
    Result<std::vector<EmailProviderEntry>> list = EmailProvider::load();
    if (!list.ok()) return list.error();

    // Each service is posted to once per message at most: a time-out after the service took the
    // message would otherwise send it twice. Its failure is named once.
    std::set<std::string> tried;
    const auto attempt = [&](const std::string& name) {
        tried.insert(name);
        // Any name but Mailgun goes to MailerSend, so callers pass only one of these two.
        return name == EmailProvider::kMailgun ? sendEmailWithMailgun(message) : sendEmailWithMailerSend(message);
    };
    // In these two modes the sender setting is ignored and the list order alone decides.
    const bool light = SessionService::isDbLocalOnly() || SessionService::isDbDbf();
    // A message that cannot go fails once, in the words of the service that would take it first,
    // not once per service.
    if (std::string error = checkOutgoingEmail(message); !error.empty()) {
        std::string first;
        if (!light && sender == "3" && EmailProvider::hasProvider(list.value(), EmailProvider::kMailgun))
            first = EmailProvider::kMailgun;
        if (!light && sender == "4" && EmailProvider::hasProvider(list.value(), EmailProvider::kMailerSend))
            first = EmailProvider::kMailerSend;
        // Without a usable preference, the first supported entry of the list provides the wording.
        for (const EmailProviderEntry& entry : list.value()) {
            if (!first.empty()) break;
            for (const auto& [key, value] : entry)
                if (key == "provider" && (value == EmailProvider::kMailgun || value == EmailProvider::kMailerSend))
                    first = value;
        }
        return TS::lArgs(first == EmailProvider::kMailerSend ? MailerSend::kError : Mailgun::kError, {DynValue(error)});
    }

    // Stays unset when no preferred service was tried, which differs from an empty text, the sign
    // of success.
    std::optional<std::string> preferred;
    if (!light) {
        if (sender == "3" && EmailProvider::hasProvider(list.value(), EmailProvider::kMailgun))
            preferred = attempt(EmailProvider::kMailgun);
        else if (sender == "4" && EmailProvider::hasProvider(list.value(), EmailProvider::kMailerSend))
            preferred = attempt(EmailProvider::kMailerSend);
        if (preferred && preferred->empty()) return "";
    }
    std::vector<std::optional<std::string>> failures{preferred};
    for (const EmailProviderEntry& entry : list.value()) {
        std::string name;
        for (const auto& [key, value] : entry)
            if (key == "provider") name = value;
        if (name != EmailProvider::kMailgun && name != EmailProvider::kMailerSend) continue;
        // With sender "4" and the list Mailgun, MailerSend, the order is MailerSend, then Mailgun;
        // the MailerSend entry is skipped here.
        if (tried.count(name)) continue;
        std::string answer = attempt(name);
        if (answer.empty()) return "";
        failures.emplace_back(std::move(answer));
    }
    // A successful load guarantees at least one supported service, so at least one attempt has
    // failed by this point.
    return StringTools::concatenate(failures, "\n");
}

}  // namespace neska
