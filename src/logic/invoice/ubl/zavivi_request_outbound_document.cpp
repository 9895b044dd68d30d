/*
 * Posts UBL documents for a supplier and reads back their state, with one decoding path for both:
 * readData() takes the data object out of the answer and fromData() turns it into the record.
 * Supplier id, kind and document id are checked before they go into the URL path. Only status 404
 * gets a message of its own; for any other status the body goes to the decoder. Decoding is
 * lenient with plain fields and strict with the attributes and supplier objects.
 */
#include "logic/invoice/ubl/zavivi_request_outbound_document.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"

namespace neska {

namespace {

using Json = nlohmann::ordered_json;

// A value that is not a string is kept as its JSON text, so 42 reads as "42" and a list as its
// bracketed form. A null would read as "null", which is why member() handles it before calling
// this.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string member(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return "";
    return textOf(*it);
}

// The reference points into the given object, so that JSON must outlive it. A null or a plain
// value counts as missing, because callers go on to look up members in the result.
const Json& required(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_object()) throw std::runtime_error(std::string("missing object \"") + name + "\"");
    return *it;
}

ZaviviOutboundDocument fromData(const Json& data) {
    if (!data.is_object()) throw std::runtime_error("\"data\" is not an object");
    ZaviviOutboundDocument doc;
    doc.id = member(data, "id");
    doc.type = member(data, "type");
    const Json& attributes = required(data, "attributes");
    ZaviviOutboundDocumentAttribute a;
    // An absent or non-string date is skipped, so the rest of the record stays usable.
    if (auto it = attributes.find("createdAt"); it != attributes.end() && it->is_string())
        a.createdAt = DateTime::parseIso8601(it->get<std::string>());
    // Each error becomes a list of texts. For an object the keys are dropped and the values keep
    // the order received, which ordered_json preserves: {"code":"E1","text":"Bad"} gives the entry
    // E1, Bad. A bare element gives an entry of one text. An empty array assigns an empty list,
    // while without an array a.errors is not assigned at all.
    if (auto it = attributes.find("errors"); it != attributes.end() && it->is_array()) {
        std::vector<ZaviviError> errors;
        for (const Json& element : *it) {
            ZaviviError entry;
            if (element.is_object()) {
                for (const auto& [key, value] : element.items()) entry.push_back(textOf(value));
            } else {
                entry.push_back(textOf(element));
            }
            errors.push_back(std::move(entry));
        }
        a.errors = std::move(errors);
    }
    a.businessStatus = member(attributes, "businessStatus");
    a.status = member(attributes, "status");
    a.technicalStatus = member(attributes, "technicalStatus");
    a.transmissionId = member(attributes, "transmissionId");
    doc.attributes = std::move(a);
    // The calls run from the inside out, so the exception names the first absent level of
    // relationships, supplier and data. A record without its supplier is rejected as a whole.
    const Json& supplierData = required(required(required(data, "relationships"), "supplier"), "data");
    doc.supplierId = member(supplierData, "id");
    doc.supplierType = member(supplierData, "type");
    return doc;
}

}  // namespace

ZaviviOutboundDocument ZaviviRequestOutboundDocument::fromJson(const std::string& dataJson) {
    try {
        return fromData(parseJson<Json>(dataJson, "the document's data"));
    } catch (const Json::exception& e) {
        // The exceptions of nlohmann derive from std::exception but not from std::runtime_error,
        // so they are rethrown as the one type callers are promised.
        throw std::runtime_error(e.what());
    }
}

namespace {

// A free function cannot reach the request's members, so the caller passes its errorMessage to be
// filled. logIt is true for get() and false for send(), which leaves the report of an unreadable
// answer to errorMessage alone.
std::optional<ZaviviOutboundDocument> readData(const HttpResponse& answer, std::string& errorMessage, bool logIt) {
    try {
        const Json body = parseJson<Json>(ZaviviRequestBase::jsonText(answer), "the answer");
        if (!body.is_object()) throw std::runtime_error("the answer is not an object");
        auto data = body.find("data");
        if (data == body.end()) throw std::runtime_error("missing object \"data\"");
        return fromData(*data);
    } catch (const std::exception& e) {
        if (logIt)
            LogService::error("ZaviviRequestOutboundDocument.get(): error parsing OutboundDocument:\n" +
                              ZaviviRequestOutboundDocument::readErrorForLog(e));
        errorMessage = std::string("Error parsing OutboundDocument:\n") + e.what();
        return std::nullopt;
    }
}

// The kind is used as a path segment, so only these two exact lower-case texts pass.
bool knownKind(const std::string& kind) { return kind == "invoices" || kind == "credit-notes"; }

}  // namespace

std::optional<ZaviviOutboundDocument> ZaviviRequestOutboundDocument::send(const std::string& supplierId,
                                                                          const std::string& kind,
                                                                          const std::string& xml) {
    errorMessage.clear();
    statusCode = 0;
    if (!isPathSegment(supplierId) || !knownKind(kind)) {
        errorMessage = "The supplier id '" + supplierId + "' or the kind '" + kind + "' is not valid for the access point.";
        return std::nullopt;
    }
    std::optional<HttpResponse> answer = iPost("peppol/suppliers/" + supplierId + "/" + kind, xml);
    if (!answer) return std::nullopt;
    // The path posted to names the supplier, so a 404 is taken as a sender that is not registered.
    // It must be handled before readData(), which would replace this advice with a parsing
    // message.
    if (answer->statusCode == 404) {
        errorMessage = TS::l(
            "3114^Company not found as sender to Peppol.\nPlease go to Settings > Company data and register the sender.");
        return std::nullopt;
    }
    return readData(*answer, errorMessage, false);
}

std::optional<ZaviviOutboundDocument> ZaviviRequestOutboundDocument::get(const std::string& supplierId,
                                                                         const std::string& kind,
                                                                         const std::string& id) {
    errorMessage.clear();
    statusCode = 0;
    if (!isPathSegment(supplierId) || !knownKind(kind) || !isPathSegment(id)) {
        errorMessage = "The supplier id, the kind or the document id is not valid for the access point.";
        return std::nullopt;
    }
    std::optional<HttpResponse> answer = iGet("peppol/suppliers/" + supplierId + "/" + kind + "/" + id);
    if (!answer) return std::nullopt;
    if (answer->statusCode == 404) {
        errorMessage = TS::l("3115^The document was not found on Peppol.");
        return std::nullopt;
    }
    return readData(*answer, errorMessage, true);
}

}  // namespace neska
