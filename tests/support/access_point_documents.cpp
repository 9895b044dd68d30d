/*
 * Serves the document half of a fake access point: looking up receivers, posting and reading back
 * outbound documents, and listing and downloading inbound ones. Each route goes through guard,
 * which checks the token, and then locks mutex_ and gives answerFailure the first word before it
 * looks at its own data. A posted document is stored under supplier, kind and id, so the outbound
 * GET route can find it again. The setters and getters below share that state with the handlers,
 * under the same mutex, so a test can script answers and read what was asked while the server
 * runs.
 */
#include "support/access_point_server.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace neska::test {

namespace {

using Json = nlohmann::ordered_json;

// The document formats of a receiver as the access point lists them.
std::string formatId(const std::string& kind) {
    if (kind == "BIS3") return "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
    if (kind == "UBL.BE") return "urn:cen.eu:en16931:2017#conformant#urn:UBL.BE:1.0.0.20180214";
    // An unknown kind passes through unchanged, so a test can register a complete format id of its
    // own.
    return kind;
}

// Any kind other than the path word "invoices" gives a credit note. With withAttributes off the
// answer keeps just id, type and supplier, the case of a document without a state.
Json outboundData(const std::string& supplierId, const std::string& kind, const std::string& id,
                  const AccessPointServer::Outbound& o) {
    Json data;
    data["id"] = id;
    data["type"] = kind == "invoices" ? "peppolInvoice" : "peppolCreditNote";
    if (o.withAttributes) {
        Json a = Json::object();
        if (!o.createdAt.empty()) a["createdAt"] = o.createdAt;
        // The text is parsed rather than embedded as a string, so it must be valid JSON; parse
        // throws otherwise.
        if (!o.errorsJson.empty()) a["errors"] = Json::parse(o.errorsJson);
        a["businessStatus"] = o.businessStatus;
        a["status"] = o.status;
        a["technicalStatus"] = o.technicalStatus;
        a["transmissionId"] = o.transmissionId;
        data["attributes"] = a;
    }
    data["relationships"]["supplier"]["data"] = {{"id", supplierId}, {"type", "supplier"}};
    return data;
}

}  // namespace

void AccessPointServer::registerDocumentRoutes() {
    guard("POST", "/einvoicing/peppol/customer-searches", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        std::string reference;
        try {
            // A malformed body, a missing level and a value that is not a string all throw types
            // derived from Json::exception, so the one catch turns them into a 400.
            reference = Json::parse(req.body).at("data").at("attributes").at("customerReference").get<std::string>();
        } catch (const Json::exception&) {
            res.status = 400;
            res.set_content(R"({"errors":[{"code":"invalidRequest"}]})", kJsonApi);
            return;
        }
        // Recorded before the lookup, so a reference that ends in 404 is listed too, while an
        // unreadable request is not.
        searched_.push_back(reference);
        auto it = receivers_.find(reference);
        // A receiver registered with no kinds is still found and gets a 200 with an empty format
        // list; 404 is for a reference that was not registered.
        if (it == receivers_.end()) {
            res.status = 404;
            res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", kJsonApi);
            return;
        }
        Json formats = Json::array();
        for (const std::string& kind : it->second)
            formats.push_back({{"customizationId", formatId(kind)}, {"documentType", "Invoice"}});
        Json body;
        body["data"]["type"] = "peppolCustomerSearch";
        body["data"]["id"] = "search-1";
        body["data"]["attributes"]["customerReference"] = reference;
        body["data"]["attributes"]["supportedDocumentFormats"] = formats;
        res.status = 200;
        res.set_content(body.dump(), kJsonApi);
    });
    guard("GET", "/einvoicing/peppol/suppliers/([^/]+)/([^/]+)/([^/]+)",
                [this](const httplib::Request& req, httplib::Response& res) {
                    std::lock_guard lock(mutex_);
                    if (answerFailure(res)) return;
                    // The three path segments form the key in this order: supplier, kind, id.
                    auto it = outbound_.find({req.matches[1], req.matches[2], req.matches[3]});
                    if (it == outbound_.end()) {
                        res.status = 404;
                        res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", kJsonApi);
                        return;
                    }
                    const Json data = outboundData(std::get<0>(it->first), std::get<1>(it->first),
                                                   std::get<2>(it->first), it->second);
                    res.status = 200;
                    res.set_content(Json{{"data", data}}.dump(), kJsonApi);
                });
    // A posted UBL document of a known supplier.
    guard("POST", "/einvoicing/peppol/suppliers/([^/]+)/(invoices|credit-notes)",
          [this](const httplib::Request& req, httplib::Response& res) {
              std::lock_guard lock(mutex_);
              if (answerFailure(res)) return;
              const std::string supplierId = req.matches[1];
              const std::string kind = req.matches[2];
              // An unknown supplier is refused before anything is stored, so posted() does not
              // show the attempt.
              if (suppliers_.count(supplierId) == 0) {
                  res.status = 404;
                  res.set_content(R"({"errors":[{"code":"supplierNotFound"}]})", kJsonApi);
                  return;
              }
              // Numbered from the documents already stored, so it must be computed before the
              // push_back: the first post gets "out-1", the second "out-2".
              const std::string id = "out-" + std::to_string(posted_.size() + 1);
              posted_.push_back({supplierId, kind, id, req.body, req.get_header_value("Content-Type"),
                                 req.get_header_value("Content-Disposition")});
              // The state is copied per document. A later setSentState changes what following
              // posts get, not this one; setOutbound with the same key can still replace it.
              outbound_[{supplierId, kind, id}] = sentState_;
              res.status = 201;
              res.set_content(Json{{"data", outboundData(supplierId, kind, id, sentState_)}}.dump(), kJsonApi);
          });
    guard("GET", "/einvoicing/peppol/inbound-documents", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        const std::string from = req.get_param_value("fromCreatedAt");
        const std::string supplierId = req.get_param_value("supplierId");
        // Noted ahead of the scripted body, so the query can be checked whichever answer is sent.
        inboundQueries_.push_back("fromCreatedAt=" + from + "&supplierId=" + supplierId);
        if (!inboundListBody_.empty()) {
            res.status = 200;
            res.set_content(inboundListBody_, kJsonApi);
            return;
        }
        Json data = Json::array();
        for (const Inbound& in : inbound_) {
            // The times are compared as text, so both sides need the same fixed-width format:
            // "09:30" sorts before "10:00", but "9:30" would sort after it. A document created
            // exactly at the start time is included, and an empty start time excludes nothing.
            if (in.supplierId != supplierId || in.createdAt < from) continue;
            Json item{{"id", in.id}, {"type", "peppolInboundDocument"}};
            item["attributes"] = {{"createdAt", in.createdAt}, {"transmissionId", "tr-" + in.id}};
            item["relationships"]["supplier"]["data"] = {{"id", supplierId}, {"type", "supplier"}};
            data.push_back(std::move(item));
        }
        res.status = 200;
        res.set_content(Json{{"data", data}}.dump(), kJsonApi);
    });
    guard("GET", "/einvoicing/peppol/inbound-documents/([^/]+)",
          [this](const httplib::Request& req, httplib::Response& res) {
              std::lock_guard lock(mutex_);
              if (answerFailure(res)) return;
              const std::string id = req.matches[1];
              // Counts as a download even if it then fails or the id is unknown.
              downloads_.push_back(id);
              // A scripted failure wins over a stored document and also works for an id that was
              // never added.
              if (auto failed = failedDownloads_.find(id); failed != failedDownloads_.end()) {
                  res.status = failed->second;
                  res.set_content(R"({"errors":[{"code":"scripted"}]})", kJsonApi);
                  return;
              }
              // With duplicate ids the one added first is served; the supplier plays no part here.
              for (const Inbound& in : inbound_) {
                  if (in.id != id) continue;
                  res.status = 200;
                  res.set_content(in.ubl, "application/xml");
                  return;
              }
              res.status = 404;
              res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", kJsonApi);
          });
}

// Returns a copy made while the lock is held, so the caller can go through it while handlers add
// more.
std::vector<AccessPointServer::Posted> AccessPointServer::posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

void AccessPointServer::setSentState(const Outbound& state) {
    std::lock_guard lock(mutex_);
    sentState_ = state;
}

void AccessPointServer::addInbound(const std::string& supplierId, const std::string& id, const std::string& createdAt,
                                   const std::string& ubl) {
    std::lock_guard lock(mutex_);
    inbound_.push_back({supplierId, id, createdAt, ubl});
}

// Status 0 lifts the failure again, and does nothing if none was set for the id.
void AccessPointServer::failDownload(const std::string& id, int status) {
    std::lock_guard lock(mutex_);
    if (status == 0)
        failedDownloads_.erase(id);
    else
        failedDownloads_[id] = status;
}

// A body set here is sent as it stands, without the supplier and time filters, so it may also be
// invalid JSON. An empty one brings back the list built from the added documents.
void AccessPointServer::setInboundListBody(const std::string& body) {
    std::lock_guard lock(mutex_);
    inboundListBody_ = body;
}

std::vector<std::string> AccessPointServer::inboundListQueries() const {
    std::lock_guard lock(mutex_);
    return inboundQueries_;
}

std::vector<std::string> AccessPointServer::downloads() const {
    std::lock_guard lock(mutex_);
    return downloads_;
}

}  // namespace neska::test
