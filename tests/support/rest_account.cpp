/*
 * Serves three account tables from stored text. A setter replaces a body and the next GET of its
 * table answers it unchanged, malformed or not. Setters and handlers share one mutex, as requests
 * may be handled on another thread.
 */
#include "support/rest_account.h"

namespace neska::test {

void RestAccount::install(RestServer& rest) {
    // Captures which member to read, not its text, so a body set after install still shows in the
    // next answer.
    auto route = [this](std::string RestAccount::*member) {
        return [this, member](const httplib::Request&, httplib::Response& res) {
            // Held while set_content copies the text, so a setter cannot change it halfway.
            std::lock_guard lock(mutex_);
            res.set_content(this->*member, "application/json");
        };
    };
    rest.addTableRoute("GET", "myadmincompany", route(&RestAccount::company_));
    rest.addTableRoute("GET", "myadminuser", route(&RestAccount::user_));
    rest.addTableRoute("GET", "log", route(&RestAccount::log_));
}

void RestAccount::setCompanyBody(std::string body) {
    std::lock_guard lock(mutex_);
    company_ = std::move(body);
}
void RestAccount::setUserBody(std::string body) {
    std::lock_guard lock(mutex_);
    user_ = std::move(body);
}
void RestAccount::setLogBody(std::string body) {
    std::lock_guard lock(mutex_);
    log_ = std::move(body);
}

RestAccount::Json RestAccount::company() {
    return {{"sqlId", 12},          {"code", "ACME"},         {"name", "Acme Trading"},
            {"address", "Rue 1"},   {"phone", "+32 2 000"},   {"email", "office@acme.test"},
            {"language", "fr"},     {"vatCountry", "BE"},     {"vatNumber", "0123456789"},
            {"deleted", false},     {"createdBy", "admin"},   {"modifiedBy", "admin"}};
}

RestAccount::Json RestAccount::user() {
    // companyId 12 matches the sqlId in company(): change both together.
    return {{"sqlId", 34},         {"login", kLogin},       {"password", kPassword},
            {"email", "me@acme.test"}, {"language", "fr"},   {"companyId", 12},
            {"deleted", false},    {"createdBy", "admin"},  {"modifiedBy", "admin"}};
}

}  // namespace neska::test
