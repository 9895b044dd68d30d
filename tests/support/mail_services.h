#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/local_http_server.h"
#include "support/rest_server.h"

namespace neska::test {

// GET "emailprovider?list=true" on the REST stand-in (folder headers checked by its guard): the
// status and body set last; any other query answers 400. Faults through failRoute("GET",
// "emailprovider", ...).
class EmailProviderRoute {
public:
    explicit EmailProviderRoute(RestServer& rest);
    void answer(int status, std::string body);
    // The requests that reached the route.
    int asked() const;

private:
    struct State {
        std::mutex mutex;
        int status = 200;
        std::string body = "[]";
        int asked = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Stand-ins of the two mail-sending services on 127.0.0.1, each keeping what it was posted and
// answering the status set: Mailgun on POST /v3/<domain>/messages, MailerSend on POST /v1/email.
class MailServiceServers {
public:
    using Json = nlohmann::ordered_json;

    // One post as the service received it.
    struct Post {
        std::string path;
        std::string authorization;
        std::string contentType;
        std::string body;  // empty for a multipart upload: see fields and files
        std::vector<std::pair<std::string, std::string>> fields;  // form fields (the URL-encoded ones in order)
        struct File {
            std::string name;
            std::string fileName;
            std::string contentType;
            std::string bytes;
        };
        std::vector<File> files;
    };

    MailServiceServers();
    ~MailServiceServers();

    // The list entries of the two services pointing at these stand-ins.
    std::string mailgunUrl() const { return http_.baseUrl() + "v3/mg.acme.test"; }
    std::string mailerSendUrl() const { return http_.baseUrl() + "v1/email"; }
    Json mailgunEntry(const std::string& token = "key-mg-5e5e") const;
    Json mailerSendEntry(const std::string& token = "mlsn.5e5e") const;

    void answerMailgun(int status, std::string body = "{\"message\": \"Queued. Thank you.\"}");
    void answerMailerSend(int status, std::string body = "");
    std::vector<Post> mailgunPosts() const;
    std::vector<Post> mailerSendPosts() const;

private:
    mutable std::mutex mutex_;
    int mailgunStatus_ = 200;
    std::string mailgunBody_ = "{\"message\": \"Queued. Thank you.\"}";
    int mailerSendStatus_ = 202;
    std::string mailerSendBody_;
    std::vector<Post> mailgunPosts_;
    std::vector<Post> mailerSendPosts_;
    LocalHttpServer http_;
};

}  // namespace neska::test
