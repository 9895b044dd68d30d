/*
 * Picks a route for an outgoing message and carries out the SMTP sending itself. The route follows
 * the sender setting and the kind of session; the SMTP and Google routes end in the same libcurl
 * transfer, one with the stored account, the other with a server description and token handed in
 * through a callback. A transfer checks the host and the addresses, builds the whole MIME text in
 * memory and only then connects, so a message that cannot be built reaches no server. Results
 * travel as text, where an empty string means success. The CA text set for tests is shared between
 * threads and is read and written under its own mutex.
 */
#include "logic/email/email_sender.h"

#include <curl/curl.h>

#include <QMimeDatabase>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>

#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/google_sign_in.h"
#include "logic/email/email_service.h"

namespace neska {

namespace {

// Guards senderTrustedCa(). Readers copy the text out under this lock and send after releasing it,
// so a long transfer does not hold up another sending.
std::mutex& senderCaMutex() {
    static std::mutex m;
    return m;
}

// Process-wide: the test's SMTP server is reached from the background worker of a flow.
std::string& senderTrustedCa() {
    static std::string pem;
    return pem;
}

// Callers pass the bare reason, which fills the {0} of the translated template. _buildMime returns
// bare reasons that its caller wraps here, while _serverOfAccount wraps its own, so a text must
// not pass through twice.
std::string senderSmtpError(const std::string& reason) { return TS::lArgs(EmailSender::kSmtpError, {DynValue(reason)}); }

// A bare address that can go in a header and in the SMTP envelope as it is: no blank, no
// control character (CR and LF would start a new header line or a new SMTP command), none of the
// characters that delimit addresses, one "@" between two non-empty parts.
bool senderAddressOk(const std::string& address) {
    if (address.empty() || address.size() > 254) return false;
    size_t at = std::string::npos;
    for (size_t i = 0; i < address.size(); ++i) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed and would
        // fail the blank test below.
        const auto c = static_cast<unsigned char>(address[i]);
        if (c <= 0x20 || c == 0x7F) return false;
        if (std::string_view("<>()[],;:\"\\").find(static_cast<char>(c)) != std::string_view::npos) return false;
        if (c == '@') {
            if (at != std::string::npos) return false;
            at = i;
        }
    }
    // "a@b" has its "@" at 1 and passes, since 2 < 3; "a@" gives 2 < 2 and "@b" has it at 0, so
    // both fail.
    return at != std::string::npos && at > 0 && at + 1 < address.size();
}

// The header text of one line: a line break or another control character becomes a blank, so
// that no text of the user makes a header line of its own.
std::string senderOneLine(const std::string& text) {
    // Replaces byte for byte, so the length stays the same and UTF-8 sequences, whose bytes all
    // lie above 0x7F, come through whole. "Hi\r\nBcc: x" becomes "Hi", two blanks and "Bcc: x" on
    // one line.
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

// True for an empty text. Tabs and line breaks count as not plain, so callers flatten the text
// with senderOneLine first.
bool senderPlainAscii(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) return false;
    }
    return true;
}

// Base64 in lines of 76 characters, each ended by CRLF.
std::string senderBase64Lines(std::string_view bytes) {
    const std::string b64 = StringTools::encodeBase64(bytes);
    std::string out;
    // Two more bytes for each full line and two for a shorter last one: 100 bytes give 136
    // characters, in lines of 76 and 60, and 136 + 2 + 2 = 140 is the exact size.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (size_t i = 0; i < b64.size(); i += 76) {
        // append stops at the end of the string, so the last line may be shorter than 76 without a
        // check of its own.
        out.append(b64, i, 76);
        out += "\r\n";
    }
    return out;
}

// The subject as one header value: plain when it is short printable ASCII, otherwise UTF-8
// encoded words of whole characters, folded on separate lines.
std::string senderSubjectValue(const std::string& subject) {
    const std::string line = senderOneLine(subject);
    if (senderPlainAscii(line) && line.size() <= 900) return line;
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        // 45 bytes become 60 Base64 characters, and with the 12 characters of the wrapping a word
        // is 72 long, within the 75 that an encoded word may have. If a two-byte character fills
        // bytes 44 and 45, end moves back from 45 to 44 and the character opens the next word.
        size_t end = std::min(line.size(), i + 45);
        // Never cut inside a UTF-8 sequence.
        while (end < line.size() && end > i && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
        // Reached when the text is not valid UTF-8 and stepping back found no character start. The
        // cut is then made at 45 bytes regardless, because an end equal to i would keep the loop
        // from advancing.
        if (end == i) end = std::min(line.size(), i + 45);
        // A line break followed by a blank continues the same header; readers drop that white
        // space between two encoded words, so the subject joins up again without a gap.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + StringTools::encodeBase64(std::string_view(line).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

// The file name parameters of an attachment part: quoted ASCII, or the RFC 2231 form for any
// other name.
std::string senderFileNameParam(const std::string& param, const std::string& name) {
    std::string clean = senderOneLine(name);
    if (senderPlainAscii(clean)) {
        // A quote would end the quoted value early and a backslash would escape the character
        // after it, so both become "_".
        for (char& c : clean)
            if (c == '"' || c == '\\') c = '_';
        return param + "=\"" + clean + "\"";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char ch : clean) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes outside this set are percent-encoded, blanks included: "é.pdf" becomes
        // filename*=UTF-8''%C3%A9.pdf.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == '_') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return param + "*=UTF-8''" + encoded;
}

std::string senderContentType(const std::string& fileName) {
    const QMimeDatabase db;
    // Matching by extension goes by the name alone and does not look into the content. A name
    // without a known extension yields the default type, which is sent as plain binary data.
    const QMimeType type = db.mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toStdString();
}

// Gives two digits for each byte, so 16 bytes make 32 characters. Used where a value must differ
// from message to message: the Message-ID and the multipart boundary.
std::string senderRandomHex(size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(rd() & 0xFF);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// "Thu, 17 Dec 2026 08:19:26 +0000", with English names whatever the locale.
std::string senderDateHeader() {
    // Fixed tables indexed by tm_wday (0 is Sunday) and tm_mon (0 is January). strftime would take
    // the names from the locale, which mail headers do not allow.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // UTC, which is what makes the fixed "+0000" right. The _r form fills the caller's own struct,
    // so sendings on several threads do not overwrite each other's time.
    gmtime_r(&now, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string senderJoin(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The host of the server description as it goes into the URL: a name or an address, nothing
// that would change where the URL points.
bool senderHostOk(const std::string& host) {
    // The colon and the brackets let an IPv6 address such as [::1] through. "/", "?", "#" and "@"
    // are refused because each would end the host part of the URL or turn the text before it into
    // a login.
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// The read position in the MIME text during one transfer. It only views the text, so the string
// behind it must outlive curl_easy_perform. at never passes data.size(), which keeps the
// subtraction in senderRead from wrapping.
struct SenderUpload {
    std::string_view data;
    size_t at = 0;
};

// libcurl calls this again and again for the next piece. Once everything has been handed over n is
// 0, which libcurl takes as the end of the message.
size_t senderRead(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<SenderUpload*>(user);
    const size_t n = std::min(size * count, up->data.size() - up->at);
    std::memcpy(buffer, up->data.data() + up->at, n);
    up->at += n;
    return n;
}

struct SenderCurlFree {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SenderListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A stored value of another type, such as a number, counts as not set and gives the default.
std::string senderSetting(const char* key, const char* defaultValue) {
    const DynValue v = SettingsEmail::getSettingSync(key, DynValue(defaultValue));
    return v.isString() ? v.asString() : std::string(defaultValue);
}

}  // namespace

EmailMessage EmailMessage::copyWith(std::string newFrom) const {
    EmailMessage m = *this;
    m.from = std::move(newFrom);
    return m;
}

bool isEmailAddressValid(const std::string& address) { return senderAddressOk(address); }
std::string emailOneLine(const std::string& text) { return senderOneLine(text); }

void EmailSender::setTrustedCaForTest(std::string pem) {
    std::lock_guard lock(senderCaMutex());
    senderTrustedCa() = std::move(pem);
}

std::string EmailSender::sendEmail(const EmailMessage& message) const {
    const std::string sender = senderSetting("email_setting_sender", "2");
    // Tested before the other routes, so a local-only or DBF session goes to the provider route
    // even when the setting is "1" or "2". The setting is passed on because that route uses it to
    // choose its preferred service.
    if (sender == "3" || sender == "4" || SessionService::isDbLocalOnly() || SessionService::isDbDbf())
        return sendEmailWithProvider(message, sender);
    if (sender == "1") return _sendEmailWithGoogle(message);
    if (sender == "2") return _sendEmailWithSmtp(message);
    return EmailService::sendEmailMessage(message);
}

std::string EmailSender::_sendEmailWithGoogle(const EmailMessage& message) {
    // GoogleSignIn fills in host, login and token, and calls back here for the transfer, possibly
    // twice. The callback returns the full outcome instead of the text because loginDenied decides
    // whether a second try is made.
    return GoogleSignIn::sendEmail(message, [](const SmtpServer& google, const EmailMessage& m) {
        SmtpServer server = google;
        {
            std::lock_guard lock(senderCaMutex());
            server.trustedCaPem = senderTrustedCa();
        }
        return _sendEmailSmtpOutcome(server, m);
    });
}

Result<SmtpServer> EmailSender::_serverOfAccount(const SmtpCredentials& account) {
    SmtpServer server;
    server.host = account.host;
    const std::string port = StringTools::trim(account.port);
    int value = 0;
    // from_chars takes no sign but "-" and skips no blanks, hence the trim before it. "587x"
    // parses as 587 but stops before the end, "70000" parses whole but is out of range, and a
    // number too large for int sets ec; all of them are refused.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
        return failure(senderSmtpError("the port \"" + senderOneLine(account.port) + "\" is not a whole number from 1 to 65535"));
    server.port = value;
    // TLS from the first byte when the account says "ssl" (the submission port 465), else
    // upgraded with STARTTLS; certificates checked either way: the password never goes in the
    // clear.
    server.implicitTls = StringTools::toLower(StringTools::trim(account.encryption)) == "ssl";
    // Set explicitly although these are also the defaults, so the stored account keeps strict
    // certificate and encryption rules even if the defaults change.
    server.acceptBadCertificates = false;
    server.allowUnencrypted = false;
    server.userName = account.user;
    server.password = account.password;
    {
        std::lock_guard lock(senderCaMutex());
        server.trustedCaPem = senderTrustedCa();
    }
    return server;
}

std::string EmailSender::_sendEmailWithSmtp(const EmailMessage& message) {
    Result<SmtpServer> server = _serverOfAccount(SettingsEmail::getSmtp());
    if (!server.ok()) return server.error();
    return _sendEmailSmtpCommon(server.value(), message);
}

Result<std::string> EmailSender::_buildMime(const EmailMessage& message) {
    // Addresses are checked before any file is read. They go into headers and the envelope
    // unescaped, so this check is what keeps a line break out of both.
    if (!senderAddressOk(message.from)) return failure("the sender address is not valid");
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& a : *list)
            if (!senderAddressOk(a)) return failure("a recipient address is not valid");
    // Blind copies alone are enough for a sending, although no header will then name a recipient.
    if (message.to.empty() && message.cc.empty() && message.bcc.empty()) return failure("the message has no recipient");

    struct Part {
        std::string name;
        std::string bytes;
    };
    // All files are read into memory before the first header is written, so an unreadable one ends
    // the build with nothing half made. Memory use grows with the total size of the attachments,
    // and again with their Base64 form.
    std::vector<Part> files;
    for (const EmailAttachment& entry : message.attachments) {
        std::filesystem::path path;
        if (const auto* text = std::get_if<std::string>(&entry)) {
            path = std::filesystem::path(*text);
        } else if (const auto* file = std::get_if<std::filesystem::path>(&entry)) {
            path = *file;
        } else if (const auto* value = std::get_if<DynValue>(&entry); value && value->isString()) {
            path = std::filesystem::path(value->asString());
        } else {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return failure("cannot read the attachment " + senderOneLine(path.filename().string()));
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reaching the end of the file does not set bad(); a read error does. Without this test a
        // file that broke off midway would go out cut short.
        if (in.bad()) return failure("cannot read the attachment " + senderOneLine(path.filename().string()));
        files.push_back({path.filename().string(), std::move(bytes)});
    }

    std::string mime;
    mime += "Date: " + senderDateHeader() + "\r\n";
    mime += "From: " + message.from + "\r\n";
    if (!message.to.empty()) mime += "To: " + senderJoin(message.to) + "\r\n";
    if (!message.cc.empty()) mime += "Cc: " + senderJoin(message.cc) + "\r\n";
    mime += "Subject: " + senderSubjectValue(message.subject) + "\r\n";
    const std::string domain = message.from.substr(message.from.find('@') + 1);
    mime += "Message-ID: <" + senderRandomHex(16) + "@" + domain + ">\r\n";
    mime += "MIME-Version: 1.0\r\n";
    const std::string bodyType = std::string(message.isHtml ? "text/html" : "text/plain") + "; charset=UTF-8";
    // Written to fit two places: without attachments these lines finish the message's own headers,
    // and with them they follow the first boundary as the first part. Base64 keeps the text in
    // short ASCII lines whatever the body holds.
    const std::string bodyPart = "Content-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                 senderBase64Lines(message.body);
    if (files.empty()) return mime + bodyPart;

    // "_" is not in the Base64 alphabet, so no line of an encoded part can look like this
    // boundary. The "=" in it is why the header has to quote the value.
    const std::string boundary = "=_neska_" + senderRandomHex(12);
    mime += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mime += "--" + boundary + "\r\n" + bodyPart;
    for (const Part& f : files) {
        mime += "--" + boundary + "\r\n";
        mime += "Content-Type: " + senderContentType(f.name) + "; " + senderFileNameParam("name", f.name) + "\r\n";
        mime += "Content-Disposition: attachment; " + senderFileNameParam("filename", f.name) + "\r\n";
        mime += "Content-Transfer-Encoding: base64\r\n\r\n";
        mime += senderBase64Lines(f.bytes);
    }
    // The two extra dashes mark the last boundary; without them a reader would expect another
    // part.
    mime += "--" + boundary + "--\r\n";
    return mime;
}

std::string EmailSender::_sendEmailSmtpCommon(const SmtpServer& server, const EmailMessage& message) {
    return _sendEmailSmtpOutcome(server, message).text;
}

SmtpOutcome EmailSender::_sendEmailSmtpOutcome(const SmtpServer& server, const EmailMessage& message) {
    NetworkGuard::enter("EmailSender", "_sendEmailSmtpCommon");
    if (!senderHostOk(server.host)) return {senderSmtpError("no valid SMTP server is set up")};
    // A token goes only over TLS from the first byte; it is never offered to a server in the clear.
    if (server.oauth2Token && !server.implicitTls)
        return {senderSmtpError("a token is only sent over an encrypted connection (port 465)")};
    Result<std::string> mime = _buildMime(message);
    if (!mime.ok()) return {senderSmtpError(mime.error())};

    static std::once_flag once;
    // libcurl's global set-up must run once before any handle is made, and sendings may start on
    // several threads at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, SenderCurlFree> handle(curl_easy_init());
    if (!handle) return {senderSmtpError("the mail client could not start")};
    CURL* h = handle.get();

    curl_slist* raw = nullptr;
    // The envelope takes all three lists, which is how blind-copy recipients get the message
    // although _buildMime writes no header for them. curl_slist_append copies the text, so the
    // temporary string may go.
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& a : *list) raw = curl_slist_append(raw, ("<" + a + ">").c_str());
    std::unique_ptr<curl_slist, SenderListFree> recipients(raw);

    const std::string url = std::string(server.implicitTls ? "smtps://" : "smtp://") + server.host + ":" +
                            std::to_string(server.port);
    const std::string mailFrom = "<" + message.from + ">";
    // Views the text held by mime, which therefore has to stay alive and unchanged until the
    // transfer is over.
    SenderUpload upload{mime.value(), 0};
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which would be unsound in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Without implicit TLS the connection is upgraded with STARTTLS; a server that does not offer
    // it is refused unless unencrypted sending is allowed.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(server.allowUnencrypted ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, server.acceptBadCertificates ? 0L : 1L);
    // 2 demands that the certificate also names the host in the URL, not just that a trusted CA
    // signed it.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, server.acceptBadCertificates ? 0L : 2L);
    if (!server.trustedCaPem.empty()) {
        // libcurl takes its own copy of the bytes, so this local blob may go out of scope before
        // the transfer runs.
        curl_blob blob{const_cast<char*>(server.trustedCaPem.data()), server.trustedCaPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, server.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1 byte per second this ends a transfer that stands still: 60000
    // ms give 60 seconds. The option counts whole seconds and 0 would switch it off, so 500 ms is
    // raised to 1.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, server.stallTimeoutMs / 1000));
    if (server.oauth2Token) {
        // SASL XOAUTH2 only: an empty password is never tried in its place.
        curl_easy_setopt(h, CURLOPT_USERNAME, server.userName.c_str());
        curl_easy_setopt(h, CURLOPT_XOAUTH2_BEARER, server.oauth2Token->c_str());
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=XOAUTH2");
    } else if (!server.userName.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, server.userName.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.c_str());
    // libcurl keeps the pointer and does not copy the list, so recipients has to live until the
    // transfer ends.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, senderRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        // The code only: the server's text may quote an address.
        LogService::warning("EmailSender: SMTP sending failed (" + std::to_string(static_cast<int>(code)) + ")");
        // The buffer stays empty when libcurl has nothing more exact to say; the general text for
        // the code then stands in.
        std::string reason = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        if (code == CURLE_USE_SSL_FAILED)
            reason = "the server does not offer an encrypted connection (STARTTLS); nothing was sent";
        return {senderSmtpError(reason), code == CURLE_LOGIN_DENIED};
    }
    // Empty text and loginDenied false: the server took the message.
    return {};
}

}  // namespace neska
