/*
 * Turns suppliers into JSON:API text and back, and creates or deletes them at the access point
 * through the sending methods of the base class. Creation wraps the supplier's object in "data",
 * posts it and reads the answer with the same reader that fromJsonText uses; deletion puts the id
 * into the path. A failure comes back as an empty optional, with the reason in errorMessage of the
 * same request object.
 */
#include "invoice/ubl/zavivi_request_supplier.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "services/base/log_service.h"

namespace neska {

namespace {

using SupplierJson = nlohmann::ordered_json;

SupplierJson idValuesJson(const std::vector<ZaviviIdValue>& list) {
    SupplierJson out = SupplierJson::array();
    for (const ZaviviIdValue& v : list) {
        SupplierJson item = SupplierJson::object();
        // An entry without an id is written with its value alone, without an empty "id".
        if (!v.id.empty()) item["id"] = v.id;
        item["value"] = v.value;
        out.push_back(std::move(item));
    }
    return out;
}

// Reads leniently: a field that is missing, null or of another type gives "", so one odd field
// does not make the whole answer unreadable.
std::string supplierText(const SupplierJson& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

std::vector<ZaviviIdValue> idValuesOf(const SupplierJson& attributes, const char* name) {
    std::vector<ZaviviIdValue> out;
    auto it = attributes.find(name);
    if (it == attributes.end() || !it->is_array()) return out;
    for (const SupplierJson& item : *it) {
        // Entries that are not objects are dropped, while an object without "value" stays in the
        // list with an empty value.
        if (!item.is_object()) continue;
        out.push_back({supplierText(item, "id"), supplierText(item, "value")});
    }
    return out;
}

SupplierJson supplierJson(const ZaviviSupplier& s) {
    SupplierJson data = SupplierJson::object();
    // A supplier that has no id yet is sent without the member.
    if (!s.id.empty()) data["id"] = s.id;
    data["type"] = s.type;
    data["attributes"]["enterpriseIdentification"]["vatNumber"] = s.attributes.vatNumber;
    data["attributes"]["ibans"] = idValuesJson(s.attributes.ibans);
    data["attributes"]["names"] = idValuesJson(s.attributes.names);
    return data;
}

ZaviviSupplier supplierOf(const SupplierJson& data) {
    // The one shape error this reader raises itself; missing attributes just leave the supplier's
    // defaults.
    if (!data.is_object()) throw std::runtime_error("\"data\" is not an object");
    ZaviviSupplier s;
    s.id = supplierText(data, "id");
    s.type = supplierText(data, "type");
    auto a = data.find("attributes");
    if (a != data.end() && a->is_object()) {
        auto e = a->find("enterpriseIdentification");
        if (e != a->end() && e->is_object()) s.attributes.vatNumber = supplierText(*e, "vatNumber");
        s.attributes.ibans = idValuesOf(*a, "ibans");
        s.attributes.names = idValuesOf(*a, "names");
    }
    return s;
}

}  // namespace

// The texts must be valid UTF-8, because dump() throws on anything else.
std::string ZaviviRequestSupplier::toJsonText(const ZaviviSupplier& supplier) { return supplierJson(supplier).dump(); }

ZaviviSupplier ZaviviRequestSupplier::fromJsonText(const std::string& dataObjectText) {
    return supplierOf(SupplierJson::parse(dataObjectText));
}

std::optional<ZaviviSupplier> ZaviviRequestSupplier::create(const ZaviviSupplier& supplier) {
    SupplierJson body;
    body["data"] = supplierJson(supplier);
    std::optional<HttpResponse> answer = iPost("suppliers", body.dump());
    if (!answer) return std::nullopt;
    // iPost also hands over 200, 202, 204 and 404, so the one status that means "created" is
    // checked here.
    if (answer->statusCode != 201) {
        errorMessage = "The access point did not create the supplier (status " + std::to_string(answer->statusCode) + ")";
        return std::nullopt;
    }
    try {
        // A body that is not JSON, or has no "data", throws here and ends in the catch below.
        return supplierOf(SupplierJson::parse(answer->bodyText()).at("data"));
    } catch (const std::exception& e) {
        errorMessage = std::string("The access point's answer is not a supplier: ") + e.what();
        LogService::error("POST suppliers: the access point's answer is not a supplier: " + readErrorForLog(e));
        return std::nullopt;
    }
}

std::optional<ZaviviSupplier> ZaviviRequestSupplier::remove(const ZaviviSupplier& supplier) {
    // With an empty id the path would be "suppliers/", which names no single supplier.
    if (supplier.id.empty()) {
        errorMessage = "The supplier has no id at the access point.";
        return std::nullopt;
    }
    // The id becomes part of the path: anything but letters, digits, "-" and "_" could name
    // another resource.
    for (char c : supplier.id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) {
            errorMessage = "The supplier id at the access point is not valid.";
            return std::nullopt;
        }
    }
    std::optional<HttpResponse> answer = iDelete("suppliers/" + supplier.id);
    if (!answer) return std::nullopt;
    if (answer->statusCode != 200 && answer->statusCode != 204 && answer->statusCode != 404) {
        errorMessage = "The access point did not delete the supplier (status " + std::to_string(answer->statusCode) + ")";
        return std::nullopt;
    }
    // Gives back the caller's own supplier, as the answer's body is not read.
    return supplier;
}

}  // namespace neska
