/*
 * Takes posted documents and writes each head, its rows and its payments into three tables of the
 * server's store. A handler checks the shape of the body first, then takes the lock, and storeDoc
 * settles which record is updated and which number the document bears. The head has to be stored
 * before its rows and payments, because they copy the number, and where needed the journal, from
 * the stored head. installDocRowPay makes the tables known and hangs both handlers on the server.
 */
#include "stand_ins/rest_server/rest_docrowpay.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace neska::stand_in {

namespace {

using Json = RestServer::Json;

// Absent, null, text and fractional values all read as 0, so callers test for > 0: {"sqlid": "7"}
// counts as having no id.
int64_t intOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

std::string textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The live record held under that sqlid, or (when matching by uuid) the one with that uuid.
std::optional<ServerTablesStore::Stored> heldOf(const ServerTablesStore& tables, const std::string& table,
                                                const Json& record, bool byUuid) {
    // A positive sqlid decides alone: when that record is gone or deleted, the uuid is not tried,
    // even with byUuid.
    if (int64_t id = intOf(record, "sqlid"); id > 0) {
        auto found = tables.find(table, id);
        if (found && !found->deleted) return found;
        return std::nullopt;
    }
    const std::string uuid = textOf(record, "uuid");
    // Without the test for an empty uuid, a record lacking one would match the first held record
    // that lacks one too.
    if (!byUuid || uuid.empty()) return std::nullopt;
    return tables.findIf(table, [&uuid](const ServerTablesStore::Stored& s) {
        return !s.deleted && textOf(s.data, "uuid") == uuid;
    });
}

void badRequest(httplib::Response& res, const std::string& text) {
    res.status = 400;
    res.set_content("Exception: " + text, "text/plain");
}

}  // namespace

// The caller holds mutex_ and passes an empty error: success leaves it untouched, and callers tell
// failure by its text.
Json DocRowPayRoutes::storeDoc(ServerTablesStore& tables, Json doc, bool safe, std::string& error) {
    std::optional<ServerTablesStore::Stored> held = heldOf(tables, "dochead", doc, safe);
    if (intOf(doc, "sqlid") > 0 && !held) {
        error = "record " + std::to_string(intOf(doc, "sqlid")) + " not found";
        return Json();
    }
    // A number once given stays; a new document takes the next one of its journal.
    int64_t number = held ? intOf(held->data, "number") : 0;
    // The held number beats the posted one: held 12 and posted 40 gives 12, held 0 and posted 40
    // gives 40.
    if (number <= 0) number = intOf(doc, "number");
    if (number <= 0) {
        const std::string journal = textOf(doc, "jnl");
        // With 3 and 7 in the journal the next number is 8; a journal with no documents starts at
        // 1.
        int64_t last = 0;
        for (const auto& s : tables.all("dochead"))
            if (textOf(s.data, "jnl") == journal) last = std::max(last, intOf(s.data, "number"));
        number = last + 1;
    }
    doc["number"] = number;
    // A match by uuid gets its id here, so the put becomes an update; 0 asks for an insert.
    doc["sqlid"] = held ? held->sqlid : 0;
    std::optional<Json> stored = tables.put("dochead", doc);
    if (!stored) {
        error = "document not stored";
        return Json();
    }
    return *stored;
}

void DocRowPayRoutes::postList(RestServer& rest, const httplib::Request& req, httplib::Response& res) {
    const std::optional<Json> body = RestServer::bodyJson(req, res);
    if (!body) return;
    const Json& list = *body;
    if (!list.is_array()) return badRequest(res, "the body is not a list");
    // The whole list is checked before the first write, so a malformed last element leaves nothing
    // stored from those before it.
    for (const Json& e : list)
        if (!e.is_object() || !e.contains("doc") || !e["doc"].is_object() || !e.contains("docrows") ||
            !e["docrows"].is_array() || !e.contains("docpayments") || !e["docpayments"].is_array())
            return badRequest(res, "an element is not a document with rows and payments");
    const bool safe = req.get_param_value("safe") == "true";
    ServerTablesStore& tables = rest.tables();

    std::lock_guard lock(mutex_);
    Json reply = Json::array();
    for (const Json& e : list) {
        Json element = Json::object();
        std::string error;
        Json doc = storeDoc(tables, e["doc"], safe, error);
        if (!error.empty()) {
            // A failed document goes back as posted, its rows and payments unstored, and keeps its
            // place in the reply while the loop goes on.
            Json answer = e;
            answer["doc"]["s_moduid"] = "@error:" + error;
            reply.push_back(answer);
            continue;
        }
        const int64_t number = intOf(doc, "number");
        element["doc"] = doc;
        for (const auto& [key, table] : {std::pair<const char*, const char*>{"docrows", "docdet"},
                                         std::pair<const char*, const char*>{"docpayments", "docpay"}}) {
            Json stored = Json::array();
            for (Json child : e[key]) {
                // Unlike a head, a row or payment whose sqlid is not held is no error: it falls to
                // 0 and is inserted as new.
                auto held = heldOf(tables, table, child, safe);
                child["sqlid"] = held ? held->sqlid : 0;
                child["number"] = number;
                // Rows and payments are found again by their document's journal and number.
                if (textOf(child, "jnl").empty()) child["jnl"] = textOf(doc, "jnl");
                std::optional<Json> put = tables.put(table, child);
                if (!put) {
                    // An id of 0 marks the refused row in the answer, even if it was an update of
                    // a held one.
                    child["sqlid"] = 0;
                    stored.push_back(child);
                } else {
                    stored.push_back(*put);
                }
            }
            element[key] = stored;
        }
        reply.push_back(element);
    }
    // Runs with mutex_ held, so the callback must not call setTamper, which takes the same
    // non-recursive lock.
    if (tamper_) tamper_(reply);
    res.set_content(reply.dump(), "application/json");
}

void DocRowPayRoutes::postOne(RestServer& rest, const httplib::Request& req, httplib::Response& res) {
    const std::optional<Json> body = RestServer::bodyJson(req, res);
    if (!body) return;
    const Json& doc = *body;
    if (!doc.is_object()) return badRequest(res, "the body is not a document");
    std::lock_guard lock(mutex_);
    std::string error;
    // A new document each time: the server does not look for one with the same uuid.
    Json stored = storeDoc(rest.tables(), doc, false, error);
    // Here a failure fails the request itself, while the list route reports it inside the element.
    if (!error.empty()) return badRequest(res, error);
    res.set_content(stored.dump(), "application/json");
}

std::shared_ptr<DocRowPayRoutes> installDocRowPay(RestServer& rest) {
    auto routes = std::make_shared<DocRowPayRoutes>();
    // A table already known, perhaps with seeded records, is left as it is.
    for (const char* table : {"dochead", "docdet", "docpay"})
        if (!rest.tables().hasTable(table)) rest.addTable(table);
    RestServer* server = &rest;
    // This path also fits the store's pattern for <code>/list; it wins because it is added later.
    // The handlers share ownership of routes, so the caller may drop the returned pointer.
    rest.addTableRoute("POST", "docrowpay/list", [routes, server](const httplib::Request& req, httplib::Response& res) {
        routes->postList(*server, req, res);
    });
    rest.addTableRoute("POST", "docrowpay", [routes, server](const httplib::Request& req, httplib::Response& res) {
        routes->postOne(*server, req, res);
    });
    return routes;
}

}  // namespace neska::stand_in
