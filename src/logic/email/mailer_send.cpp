#include "logic/email/mailer_send.h"

#include <exception>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/translation_service.h"
#include "logic/email/email_provider.h"

namespace neska {

namespace {

// A JSON string: quotes, backslashes and control characters escaped.
void mailerSendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

std::string mailerSendEmailObject(const std::string& address) {
    std::string out = "{\"email\": ";
    mailerSendString(out, address);
    return out + "}";
}

}  // namespace

Result<MailerSendCredentials> MailerSend::loadCredentials() {
    Result<std::vector<EmailProviderEntry>> list = EmailProvider::load();
    if (!list.ok()) return failure(list.error());
    const auto property = [&](const char* key) {
        return EmailProvider::getProperty(list.value(), EmailProvider::kMailerSend, key);
    };
    const auto missing = [](const char* key) {
        const std::string text =
            TS::lArgs(EmailProvider::kCredentialEmpty, {DynValue(key), DynValue(EmailProvider::kMailerSend)});
        LogService::error(text);
        return failure(text);
    };
    if (property("provider").empty()) return missing("provider");
    MailerSendCredentials account;
    account.token = property("token");
    if (account.token.empty()) return missing("token");
    account.url = property("url");
    if (account.url.empty()) return missing("url");
    account.domain = property("domain");
    if (account.domain.empty()) return missing("domain");
    return account;
}

std::string MailerSend::toCcBcc(const std::vector<std::string>& addresses) {
    std::string out;
    for (const std::string& a : addresses) {
        if (!out.empty()) out += ',';
        out += mailerSendEmailObject(a);
    }
    return out;
}

std::string MailerSend::body(const OutgoingEmail& mail) {
    const EmailMessage& m = mail.message;
    size_t size = m.body.size() + 512;
    for (const EmailFile& f : mail.files) size += (f.size + 2) / 3 * 4 + f.name.size() * 6 + 40;
    std::string out;
    out.reserve(size);
    out += "{\n \"from\": " + mailerSendEmailObject(m.from);
    out += ",\n \"to\": [" + toCcBcc(m.to) + "]";
    if (!m.cc.empty()) out += ",\n \"cc\": [" + toCcBcc(m.cc) + "]";
    if (!m.bcc.empty()) out += ",\n \"bcc\": [" + toCcBcc(m.bcc) + "]";
    if (!m.replyTo.empty()) out += ",\n \"reply_to\": " + mailerSendEmailObject(m.replyTo);
    out += ",\n \"subject\": ";
    mailerSendString(out, emailOneLine(m.subject));
    out += m.isHtml ? ",\n \"html\": " : ",\n \"text\": ";
    mailerSendString(out, m.body);
    if (!mail.files.empty()) {
        out += ",\n \"attachments\": [";
        for (size_t i = 0; i < mail.files.size(); ++i) {
            if (i > 0) out += ',';
            out += "{\"content\": \"";
            appendEmailFileBase64(out, mail.files[i]);
            out += "\", \"filename\": ";
            mailerSendString(out, mail.files[i].name);
            out += '}';
        }
        out += ']';
    }
    out += "\n}";
    return out;
}

HttpRequest MailerSend::request(const OutgoingEmail& mail, const MailerSendCredentials& account) {
    HttpRequest request;
    request.method = "POST";
    request.url = account.url;
    request.headers.emplace_back("Authorization", "Bearer " + account.token);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body(mail);
    return request;
}

std::string sendEmailWithMailerSend(const EmailMessage& message) {
    Result<MailerSendCredentials> account = MailerSend::loadCredentials();
    if (!account.ok()) return account.error();
    Result<OutgoingEmail> mail = prepareOutgoingEmail(message);
    if (!mail.ok()) return TS::lArgs(MailerSend::kError, {DynValue(mail.error())});
    NetworkGuard::enter("MailerSend", "sendEmailWithMailerSend");
    try {
        const HttpResponse response = HttpClient::send(MailerSend::request(mail.value(), account.value()));
        LogService::info("sendEmailWithMailerSend: statusCode = " + std::to_string(response.statusCode));
        if (response.statusCode == 202) return "";
        return TS::lArgs(MailerSend::kStatusError,
                         {DynValue(int64_t{response.statusCode}), DynValue(response.bodyText())});
    } catch (const std::exception& e) {
        return TS::lArgs(MailerSend::kError, {DynValue(std::string(e.what()))});
    }
}

}  // namespace neska
