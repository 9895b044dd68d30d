/*
 * Gathers a document with its changed rows and payments from local data, and converts the bundle
 * to and from JSON. The public constructor does the loading, whereas fromJson starts from the
 * private empty constructor, so local data never mixes with what was received.
 */
#include "model/om_api/doc_rows_payments.h"

#include "model/om_api/record_json.h"

namespace neska {

// Reads doc, not d, because d has been moved from. With updateType 1 only docRows is loaded, so an
// empty docPayments can also mean "not loaded".
DocRowsPayments::DocRowsPayments(Doc d) : doc(std::move(d)) {
    bool rows = doc.updateType == 0 || doc.updateType == 1;
    bool payments = doc.updateType == 0 || doc.updateType == 2;
    if (payments) docPayments = DocLookups::loadPayments(doc);
    if (rows && rowsOfDoc) docRows = rowsOfDoc(doc);
}

Json DocRowsPayments::toJson() const {
    Json j = Json::object();
    j["doc"] = recordToJson(doc);
    // Starting from an array makes an empty list go out as [], which fromJson accepts; it refuses
    // null.
    Json rows = Json::array();
    for (const DocRow& r : docRows) rows.push_back(recordToJson(r));
    j["docrows"] = std::move(rows);
    Json payments = Json::array();
    for (const DocPayment& p : docPayments) payments.push_back(recordToJson(p));
    j["docpayments"] = std::move(payments);
    return j;
}

namespace {

// The result refers into object and must not outlive it.
const Json& required(const Json& object, const char* key) {
    const Json* v = BaseConvert::member(object, key);
    if (!v || v->is_null()) throw TypeError(std::string("DocRowsPayments: key '") + key + "' is missing or null");
    return *v;
}

template <typename R>
std::vector<R> readList(const Json& object, const char* key) {
    const Json& list = required(object, key);
    if (!list.is_array()) BaseConvert::typeError(key, "an array of objects", list);
    std::vector<R> out;
    out.reserve(list.size());
    for (const Json& e : list) {
        BaseConvert::requireObject(e, key);
        out.push_back(neska::fromJson<R>(e));
    }
    return out;
}

}  // namespace

DocRowsPayments DocRowsPayments::fromJson(const Json& object) {
    BaseConvert::requireObject(object, "DocRowsPayments");
    DocRowsPayments out;
    const Json& doc = required(object, "doc");
    BaseConvert::requireObject(doc, "doc");
    out.doc = neska::fromJson<Doc>(doc);
    out.docRows = readList<DocRow>(object, "docrows");
    out.docPayments = readList<DocPayment>(object, "docpayments");
    return out;
}

}  // namespace neska
