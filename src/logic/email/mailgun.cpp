/*
 * Sends an e-mail through Mailgun's HTTP interface and reports the outcome as text, where an empty
 * string means success. A send first resolves the account from the list of e-mail services, then
 * prepares the message and its attachments, builds one POST request and judges the answer by its
 * status code. Failures on the way come back as a text for the user instead of an exception.
 * Nothing is cached here, so each send asks EmailProvider for the list again.
 */
#include "logic/email/mailgun.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/services/http_form.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_provider.h"

namespace neska {

namespace {

std::string mailgunList(const std::vector<std::string>& addresses) { return StringTools::join(addresses, ","); }

}  // namespace

Result<MailgunCredentials> Mailgun::loadCredentials() {
    Result<std::vector<EmailProviderEntry>> list = EmailProvider::load();
    if (!list.ok()) return failure(list.error());
    // Captures list by reference, so the lambda is usable only while list lives and after the ok()
    // check above.
    const auto property = [&](const char* key) { return EmailProvider::getProperty(list.value(), EmailProvider::kMailgun, key); };
    const auto missing = [](const char* key) {
        const std::string text = TS::lArgs(EmailProvider::kCredentialEmpty, {DynValue(key), DynValue(EmailProvider::kMailgun)});
        LogService::error(text);
        return failure(text);
    };
    // An empty "provider" is taken as no Mailgun entry at all. The checks run in the order
    // provider, token, url, and the first gap is the one logged and returned.
    if (property("provider").empty()) return missing("provider");
    MailgunCredentials account;
    account.apiKey = property("token");
    if (account.apiKey.empty()) return missing("token");
    account.url = property("url");
    if (account.url.empty()) return missing("url");
    return account;
}

std::string Mailgun::getDomain() {
    Result<MailgunCredentials> account = loadCredentials();
    // The failure text is dropped, so a caller can't tell a missing account from a URL without a
    // domain. A URL ending in "/" also gives "".
    if (!account.ok()) return {};
    const std::string& url = account.value().url;
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? std::string() : url.substr(slash + 1);
}

std::string Mailgun::authHeader(const std::string& apiKey) {
    std::string key = apiKey;
    if (const size_t at = key.find("api:"); at != std::string::npos) key.erase(at, 4);
    return "Basic " + StringTools::encodeBase64("api:" + key);
}

HttpRequest Mailgun::request(const OutgoingEmail& mail, const MailgunCredentials& account) {
    const EmailMessage& m = mail.message;
    HttpForm::Fields fields;
    fields.emplace_back("from", m.from);
    // Mailgun takes extra mail headers as form fields whose names start with "h:".
    if (!m.replyTo.empty()) fields.emplace_back("h:Reply-To", m.replyTo);
    fields.emplace_back("to", mailgunList(m.to));
    fields.emplace_back("subject", m.subject);
    if (!m.cc.empty()) fields.emplace_back("cc", mailgunList(m.cc));
    if (!m.bcc.empty()) fields.emplace_back("bcc", mailgunList(m.bcc));
    fields.emplace_back(m.isHtml ? "html" : "text", m.body);

    HttpRequest request;
    request.method = "POST";
    request.url = account.url + "/messages";
    request.headers.emplace_back("Authorization", authHeader(account.apiKey));
    if (mail.files.empty()) {
        request.headers.emplace_back("Content-Type", HttpForm::kUrlEncodedType);
        request.body = HttpForm::urlEncoded(fields);
        return request;
    }
    MultipartBody body;
    for (auto& [name, value] : fields) body.addField(name, value);
    // The callback keeps a reference to an element of mail.files. That holds because body is local
    // and is turned into the request's text before this method returns.
    for (const EmailFile& file : mail.files)
        body.addFile("attachment", file.name, "application/octet-stream", file.size,
                     [&file](std::string& out) { appendEmailFile(out, file); });
    request.body = body.body();
    // The type comes from the body object because a multipart header must name the same boundary
    // that separates the parts.
    request.headers.emplace_back("Content-Type", body.contentType());
    return request;
}

std::string sendEmailWithMailgun(const EmailMessage& message) {
    Result<MailgunCredentials> account = Mailgun::loadCredentials();
    if (!account.ok()) return account.error();
    Result<OutgoingEmail> mail = prepareOutgoingEmail(message);
    if (!mail.ok()) return TS::lArgs(Mailgun::kError, {DynValue(mail.error())});
    NetworkGuard::enter("Mailgun", "sendEmailWithMailgun");
    try {
        // The request is built inside the try because reading an attachment can throw, and that
        // must end as a returned text like a network failure.
        const HttpResponse response = HttpClient::send(Mailgun::request(mail.value(), account.value()));
        LogService::info("sendEmailWithMailgun: statusCode = " + std::to_string(response.statusCode));
        if (response.statusCode == 200) return "";
        return TS::lArgs(Mailgun::kStatusError, {DynValue(int64_t{response.statusCode}), DynValue(response.bodyText())});
    } catch (const std::exception& e) {
        return TS::lArgs(Mailgun::kError, {DynValue(std::string(e.what()))});
    }
}

}  // namespace neska
