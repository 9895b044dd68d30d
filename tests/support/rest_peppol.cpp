/*
 * Stores each JSON object posted to "registerpeppol" in a list that handler and caller share.
 */
#include "support/rest_peppol.h"

namespace neska::test {

std::shared_ptr<PeppolCopies> installPeppolRoutes(RestServer& rest) {
    auto copies = std::make_shared<PeppolCopies>();
    rest.addTableRoute("POST", "registerpeppol", [copies](const httplib::Request& req, httplib::Response& res) {
        // With exceptions off, malformed text gives a discarded value, so is_object() refuses it
        // just as it does an array.
        PeppolCopies::Json body = PeppolCopies::Json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            res.status = 400;
            res.set_content("Exception: the copy is not a JSON object", "text/plain");
            return;
        }
        copies->add(std::move(body));
        res.status = 200;
        res.set_content("true", "application/json");
    });
    return copies;
}

}  // namespace neska::test
