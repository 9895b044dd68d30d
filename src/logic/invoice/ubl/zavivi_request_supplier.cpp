/*
 * Maps the supplier operations to REST calls and their answers back to supplier records. An
 * operation on an existing supplier first passes its id through checkId(), as the id goes into the
 * path. A status the operation does not accept goes to refuse(), and an accepted body is decoded
 * by readData() or, for the list, in getList(). Decoding failures are caught there and reported
 * both in errorMessage and in the log, with the reason but without the body.
 */
#include "logic/invoice/ubl/zavivi_request_supplier.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/services/log_service.h"
#include "base/tools/json_depth.h"

namespace neska {

namespace {

std::string dataBody(Json data) {
    Json body = Json::object();
    body["data"] = std::move(data);
    // Names and addresses come from the settings: a byte that is not UTF-8 must not throw here.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The result refers into body, which must stay alive as long as the reference is used.
const Json& dataOf(const Json& body) {
    if (!body.is_object()) throw std::runtime_error("the answer is not an object");
    auto data = body.find("data");
    if (data == body.end()) throw std::runtime_error("missing member \"data\"");
    return *data;
}

}  // namespace

std::string ZaviviRequestSupplier::createBody(const ZaviviSupplier& supplier) { return dataBody(supplier.toJson()); }

std::string ZaviviRequestSupplier::updateBody(const ZaviviSupplier& supplier) {
    Json data = supplier.toJson();
    // The member is erased from the serialised copy, so the caller's supplier keeps it. Erasing a
    // key that is absent does nothing.
    data["attributes"].erase("enterpriseIdentification");
    return dataBody(std::move(data));
}

// The outcome of an earlier request is cleared before the tests, so after a false result
// statusCode is 0, which tells that nothing was sent.
bool ZaviviRequestSupplier::checkId(const std::string& id) {
    errorMessage.clear();
    statusCode = 0;
    if (id.empty()) {
        errorMessage = "The supplier has no id at the access point.";
        return false;
    }
    // The id becomes part of the path: anything else could name another resource.
    if (!isPathSegment(id)) {
        errorMessage = "The supplier id at the access point is not valid.";
        return false;
    }
    return true;
}

// An empty body would leave the user without any reason, so the status is put into a sentence
// instead, for example "The access point answered status 503."
bool ZaviviRequestSupplier::refuse(const HttpResponse& answer) {
    const std::string body = jsonText(answer);
    errorMessage = body.empty() ? "The access point answered status " + std::to_string(answer.statusCode) + "."
                                : maskedBody(body);
    return false;
}

// The text in what names the request in the log line; callers pass a literal "<id>" in it, so the
// supplier's real id does not come from there.
std::optional<ZaviviSupplier> ZaviviRequestSupplier::readData(const char* what, const HttpResponse& answer) {
    try {
        // The parsed JSON is a temporary that lives until the end of this full expression, so the
        // reference from dataOf() is still valid while fromJson() reads it. Keeping that reference
        // in a variable for a later statement would leave it dangling; getList() therefore stores
        // the body first.
        return ZaviviSupplier::fromJson(dataOf(parseJson<Json>(jsonText(answer), "the answer")));
    } catch (const std::exception& e) {
        // The reason only: a JSON syntax error would quote the body.
        const std::string reason = readErrorForLog(e);
        errorMessage = "The access point's answer is not a supplier: " + reason;
        LogService::error(std::string(what) + ": the access point's answer is not a supplier: " + reason);
        return std::nullopt;
    }
}

std::optional<std::vector<ZaviviSupplier>> ZaviviRequestSupplier::getList() {
    std::optional<HttpResponse> answer = iGet("suppliers");
    if (!answer) return std::nullopt;
    if (answer->statusCode != 200) {
        refuse(*answer);
        return std::nullopt;
    }
    try {
        const Json body = parseJson<Json>(jsonText(*answer), "the answer");
        const Json& data = dataOf(body);
        if (!data.is_array()) throw std::runtime_error("\"data\" is not a list");
        std::vector<ZaviviSupplier> list;
        // An exception from one element drops those already read, so the caller gets the full list
        // or nothing.
        for (const Json& item : data) list.push_back(ZaviviSupplier::fromJson(item));
        return list;
    } catch (const std::exception& e) {
        const std::string reason = readErrorForLog(e);
        errorMessage = "The access point's answer is not a list of suppliers: " + reason;
        LogService::error("GET suppliers: the access point's answer is not a list of suppliers: " + reason);
        return std::nullopt;
    }
}

std::optional<ZaviviSupplier> ZaviviRequestSupplier::getSupplier(const std::string& id) {
    if (!checkId(id)) return std::nullopt;
    std::optional<HttpResponse> answer = iGet("suppliers/" + id);
    if (!answer) return std::nullopt;
    if (answer->statusCode >= 300) {
        refuse(*answer);
        return std::nullopt;
    }
    return readData("GET suppliers/<id>", *answer);
}

std::optional<ZaviviSupplier> ZaviviRequestSupplier::create(const ZaviviSupplier& supplier) {
    std::optional<HttpResponse> answer = iPost("suppliers", createBody(supplier));
    if (!answer) return std::nullopt;
    // Only 201 counts as created; even a 200 is passed to refuse() and its body becomes the error
    // text.
    if (answer->statusCode != 201) {
        refuse(*answer);
        return std::nullopt;
    }
    return readData("POST suppliers", *answer);
}

std::optional<ZaviviSupplier> ZaviviRequestSupplier::update(const ZaviviSupplier& supplier) {
    if (!checkId(supplier.id)) return std::nullopt;
    std::optional<HttpResponse> answer = iPatch("suppliers/" + supplier.id, updateBody(supplier));
    if (!answer) return std::nullopt;
    if (answer->statusCode != 200 && answer->statusCode != 201) {
        refuse(*answer);
        return std::nullopt;
    }
    return readData("PATCH suppliers/<id>", *answer);
}

std::optional<ZaviviSupplier> ZaviviRequestSupplier::remove(const ZaviviSupplier& supplier) {
    if (!checkId(supplier.id)) return std::nullopt;
    std::optional<HttpResponse> answer = iDelete("suppliers/" + supplier.id);
    if (!answer) return std::nullopt;
    if (answer->statusCode != 200 && answer->statusCode != 204 && answer->statusCode != 404) {
        refuse(*answer);
        return std::nullopt;
    }
    // The answer is not decoded, since a 204 has no body and a 404 does not describe a supplier.
    // The caller gets back a copy of its argument.
    return supplier;
}

std::string TestZavivi::run() { return getListSuppliers(); }

std::string TestZavivi::getListSuppliers() {
    ZaviviRequestSupplier request;
    std::optional<std::vector<ZaviviSupplier>> list = request.getList();
    // An empty list is still a success and gives "0 suppliers"; the status is looked at only when
    // there is no list.
    if (list) return std::to_string(list->size()) + " suppliers";
    if (request.statusCode == 404) return "Suppliers not found";
    return "Request failed: " + request.errorMessage;
}

}  // namespace neska
