#pragma once

#include <mutex>
#include <string>

#include "support/rest_server.h"

namespace neska::test {

// The account routes of a RestServer: "myadmincompany" and "myadminuser" answer one object each,
// "log" answers the entries list. Each answers the body text set here (so that a test can send
// one that is not an object, or not JSON); failures come from the server's failRoute.
class RestAccount {
public:
    using Json = RestServer::Json;

    // Adds the three GET routes to the server; this object must outlive it.
    void install(RestServer& rest);

    void setCompanyBody(std::string body);
    void setUserBody(std::string body);
    void setLogBody(std::string body);

    // A company and a user record as the server sends them (the user with a login and password).
    static Json company();
    static Json user();
    static constexpr const char* kLogin = "acct-login-7731";
    static constexpr const char* kPassword = "acct-secret-5519";

private:

    std::mutex mutex_;
    std::string company_ = company().dump();
    std::string user_ = user().dump();
    std::string log_ = "[]";
};

}  // namespace neska::test
