/*
 * Plays the mail side of the servers a test needs: a provider-list route on a REST server, and two
 * sending services on one HTTP server of its own. Each mail posted to the services is turned into
 * a plain Post and stored before the set answer goes out, so a test can read it once its call has
 * returned. Handlers and tests meet only in state kept under a mutex.
 */
#include "support/mail_services.h"

#include <httplib.h>

namespace neska::test {

namespace {

// The URL-encoded fields of a body, in order.
std::vector<std::pair<std::string, std::string>> mailFormFields(const std::string& body) {
    // Splits at & and = before decoding, so an encoded separator stays within its value:
    // "a=1%262&b" gives (a, "1&2") and (b, ""). An empty body gives no pair, a trailing & one
    // empty pair.
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at <= body.size() && !body.empty()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(at, end - at);
        const size_t eq = pair.find('=');
        // The true also turns a plus sign into a space, as form encoding has it.
        const auto decode = [](const std::string& s) { return httplib::detail::decode_url(s, true); };
        out.emplace_back(decode(pair.substr(0, eq)), eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1)));
        at = end + 1;
    }
    return out;
}

MailServiceServers::Post mailPostOf(const httplib::Request& req) {
    MailServiceServers::Post p;
    p.path = req.path;
    p.authorization = req.get_header_value("Authorization");
    p.contentType = req.get_header_value("Content-Type");
    p.body = req.body;
    // A prefix test, since a charset may follow the type.
    if (p.contentType.rfind("application/x-www-form-urlencoded", 0) == 0) p.fields = mailFormFields(req.body);
    for (const auto& [name, part] : req.files) {
        if (part.filename.empty())
            p.fields.emplace_back(name, part.content);
        else
            p.files.push_back({name, part.filename, part.content_type, part.content});
    }
    return p;
}

}  // namespace

EmailProviderRoute::EmailProviderRoute(RestServer& rest) {
    // The handler owns the state too, so it stays valid when this object goes before the server.
    std::shared_ptr<State> state = state_;
    rest.addTableRoute("GET", "emailprovider", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        // Counted before the check, so a query answered with 400 counts as well.
        ++state->asked;
        if (req.target.find('?') == std::string::npos || req.get_param_value("list") != "true" || req.params.size() != 1) {
            res.status = 400;
            res.set_content("Exception: the list is asked with list=true", "text/plain");
            return;
        }
        res.status = state->status;
        res.set_content(state->body, "application/json");
    });
}

void EmailProviderRoute::answer(int status, std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->status = status;
    state_->body = std::move(body);
}

int EmailProviderRoute::asked() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked;
}

MailServiceServers::MailServiceServers() {
    // Takes one path segment as the domain, as in /v3/mg.acme.test/messages.
    http_.post("/v3/[^/]+/messages", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        mailgunPosts_.push_back(mailPostOf(req));
        res.status = mailgunStatus_;
        res.set_content(mailgunBody_, "application/json");
    });
    http_.post("/v1/email", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        mailerSendPosts_.push_back(mailPostOf(req));
        res.status = mailerSendStatus_;
        res.set_content(mailerSendBody_, "application/json");
    });
    http_.start();
}

// Stopped here, while the lock and the lists that the handlers use still exist.
MailServiceServers::~MailServiceServers() { http_.stop(); }

MailServiceServers::Json MailServiceServers::mailgunEntry(const std::string& token) const {
    return Json{{"provider", "Mailgun"}, {"token", token}, {"url", mailgunUrl()}};
}

MailServiceServers::Json MailServiceServers::mailerSendEntry(const std::string& token) const {
    return Json{{"provider", "MailerSend"}, {"token", token}, {"url", mailerSendUrl()}, {"domain", "acme.test"}};
}

void MailServiceServers::answerMailgun(int status, std::string body) {
    // Status and body change under one lock, so no request gets the new status with the old body.
    std::lock_guard lock(mutex_);
    mailgunStatus_ = status;
    mailgunBody_ = std::move(body);
}

void MailServiceServers::answerMailerSend(int status, std::string body) {
    std::lock_guard lock(mutex_);
    mailerSendStatus_ = status;
    mailerSendBody_ = std::move(body);
}

std::vector<MailServiceServers::Post> MailServiceServers::mailgunPosts() const {
    std::lock_guard lock(mutex_);
    return mailgunPosts_;
}

std::vector<MailServiceServers::Post> MailServiceServers::mailerSendPosts() const {
    std::lock_guard lock(mutex_);
    return mailerSendPosts_;
}

}  // namespace neska::test
