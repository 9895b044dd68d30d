/*
 * Lists the received documents and downloads a single one by id, both as GET requests through the
 * base class. Each call first resets errorMessage and statusCode, then checks the id before it
 * becomes part of the URL, so a refused id costs no request. The list is decoded by local helpers
 * that throw on an unexpected shape, and list() turns the exception into errorMessage in one
 * place. One unreadable element therefore rejects the whole list. get() returns the body without
 * decoding it.
 */
#include "logic/invoice/ubl/zavivi_request_inbound_document.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"

namespace neska {

namespace {

using Json = nlohmann::ordered_json;

// An absent member and a null both read as "", but a number, list or object throws, so a changed
// answer format shows up as an error instead of an empty field.
std::string text(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return "";
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + name + "\" is not a text");
    return it->get<std::string>();
}

// The pointer refers into the given object and is valid only while that JSON lives. An absent
// optional member gives nullptr; a JSON null is present without being an object, so it throws even
// when the member is optional, unlike in text().
const Json* objectOf(const Json& object, const char* name, bool required) {
    auto it = object.find(name);
    if (it == object.end()) {
        if (required) throw std::runtime_error(std::string("missing object \"") + name + "\"");
        return nullptr;
    }
    if (!it->is_object()) throw std::runtime_error(std::string("\"") + name + "\" is not an object");
    return &*it;
}

ZaviviInboundDocument inboundOf(const Json& item) {
    if (!item.is_object()) throw std::runtime_error("an element of \"data\" is not an object");
    ZaviviInboundDocument doc;
    doc.id = text(item, "id");
    doc.type = text(item, "type");
    if (const Json* a = objectOf(item, "attributes", false)) {
        ZaviviInboundDocumentAttribute attributes;
        // An absent date is accepted and leaves createdAt unset, but once the member is there its
        // text must parse, or the exception ends the whole list.
        if (a->contains("createdAt")) {
            const std::string created = text(*a, "createdAt");
            attributes.createdAt = DateTime::parseIso8601(created);
            if (!attributes.createdAt) throw std::runtime_error("\"createdAt\" is not a date: " + created);
        }
        attributes.transmissionId = text(*a, "transmissionId");
        doc.attributes = std::move(attributes);
    }
    if (const Json* r = objectOf(item, "relationships", false)) {
        ZaviviInboundDocumentRelationships relationships;
        if (const Json* b = objectOf(*r, "businessStatus", false)) {
            ZaviviInboundDocumentBusinessStatus status;
            if (const Json* d = objectOf(*b, "data", false)) status.data = {text(*d, "id"), text(*d, "type")};
            relationships.businessStatus = std::move(status);
        }
        if (const Json* s = objectOf(*r, "supplier", false)) {
            // A supplier must carry its data object, whereas a business status without one is kept
            // with default data.
            const Json* d = objectOf(*s, "data", true);
            relationships.supplier = ZaviviInboundDocumentRelationshipsSupplier{{text(*d, "id"), text(*d, "type")}};
        }
        doc.relationships = std::move(relationships);
    }
    return doc;
}

}  // namespace

std::string ZaviviRequestInboundDocument::fromCreatedAtText(const DateTime& from) {
    // The conversion to UTC has to come first because the Z is appended as plain text: 14:00 at
    // offset +02:00 must become 12:00:00.000Z, not 14:00:00.000Z.
    return from.toUtc().format("yyyy-MM-dd'T'HH:mm:ss.SSS") + "Z";
}

std::optional<std::vector<ZaviviInboundDocument>> ZaviviRequestInboundDocument::list(const std::string& supplierId,
                                                                                    const DateTime& from) {
    errorMessage.clear();
    statusCode = 0;
    if (!isPathSegment(supplierId)) {
        errorMessage = "The supplier id '" + supplierId + "' is not valid for the access point.";
        return std::nullopt;
    }
    LogService::info("DateTime " + DateTime::now().toIso8601() + ", UTC DateTime " + DateTime::nowUtc().toIso8601());
    std::optional<HttpResponse> answer =
        iGet("peppol/inbound-documents?fromCreatedAt=" + fromCreatedAtText(from) + "&supplierId=" + supplierId);
    // Without an answer there is no status or body to describe, so errorMessage stays as the
    // exchange left it.
    if (!answer) return std::nullopt;
    if (answer->statusCode != 200) {
        errorMessage = TS::lArgs("3623^Error getting the list of documents to import (status {0}):\n{1}",
                                 {answer->statusCode, maskedBody(jsonText(*answer))});
        return std::nullopt;
    }
    try {
        const Json body = parseJson<Json>(jsonText(*answer), "the answer");
        if (!body.is_object()) throw std::runtime_error("the answer is not an object");
        auto data = body.find("data");
        if (data == body.end() || !data->is_array()) throw std::runtime_error("\"data\" is not a list");
        std::vector<ZaviviInboundDocument> out;
        out.reserve(data->size());
        for (const Json& item : *data) out.push_back(inboundOf(item));
        return out;
    } catch (const std::exception& e) {
        errorMessage =
            TS::lArgs("3624^Error while decoding the list of documents to import:\n{0}", {readErrorForLog(e)});
        return std::nullopt;
    }
}

std::optional<std::string> ZaviviRequestInboundDocument::get(const std::string& id) {
    errorMessage.clear();
    statusCode = 0;
    if (!isPathSegment(id)) {
        errorMessage = "The received document id '" + id + "' is not valid for the access point.";
        return std::nullopt;
    }
    std::optional<HttpResponse> answer = iGet("peppol/inbound-documents/" + id);
    if (!answer) return std::nullopt;
    if (answer->statusCode != 200) {
        errorMessage = "Error downloading the received document " + id + " (status " +
                       std::to_string(answer->statusCode) + "):\n" + maskedBody(jsonText(*answer));
        return std::nullopt;
    }
    // The bytes as sent: an XML document names its own encoding (UTF-8 when it names none).
    return answer->body;
}

}  // namespace neska
